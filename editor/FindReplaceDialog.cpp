// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FindReplaceDialog.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace inkwick {

namespace {
// Restores the dialog's pointer however Replace All ends.
class BusyPointer {
public:
    explicit BusyPointer(QWidget* widget) : m_widget(widget) {
        m_widget->setCursor(Qt::BusyCursor);
    }
    // unsetCursor drops the widget's own cursor and does not bring back an earlier one, so a
    // second guard nested on the same widget would end the busy pointer too early.
    ~BusyPointer() { m_widget->unsetCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    QWidget* m_widget;
};

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

FindReplaceDialog::FindReplaceDialog(EntryBox& entry, Ui& ui, QWidget* parent)
    : QDialog(parent), m_find(entry, ui) {
    setObjectName(QStringLiteral("frmReplace"));
    setWindowTitle(QStringLiteral("Find and Replace"));

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    lblFind = new QLabel(QStringLiteral("Fi&nd what:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    lblFind->setBuddy(txtFind);
    txtReplace = new QLineEdit(this);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    lblReplace = new QLabel(QStringLiteral("Re&place with:"), this);
    lblReplace->setObjectName(QStringLiteral("lblReplace"));
    lblReplace->setBuddy(txtReplace);
    chkCase = new QCheckBox(QStringLiteral("Match &case"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    cmdFind = button(QStringLiteral("cmdFind"), QStringLiteral("&Find Next"), this);
    cmdReplace = button(QStringLiteral("cmdReplace"), QStringLiteral("&Replace"), this);
    cmdAll = button(QStringLiteral("cmdAll"), QStringLiteral("Replace &All"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    // Enter in either field presses Find Next, as long as that button is enabled.
    cmdFind->setDefault(true);
    // The search text starts empty and textChanged comes only with a change, so the three buttons
    // have to be disabled by hand here; txtFindChanged takes over from the first typed character.
    cmdFind->setEnabled(false);
    cmdReplace->setEnabled(false);
    cmdAll->setEnabled(false);

    auto* fields = new QGridLayout;
    fields->addWidget(lblFind, 0, 0);
    fields->addWidget(txtFind, 0, 1);
    fields->addWidget(lblReplace, 1, 0);
    fields->addWidget(txtReplace, 1, 1);
    fields->addWidget(chkCase, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdFind, cmdReplace, cmdAll, cmdCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(txtFind, txtReplace);
    setTabOrder(txtReplace, chkCase);
    setTabOrder(chkCase, cmdFind);
    setTabOrder(cmdFind, cmdReplace);
    setTabOrder(cmdReplace, cmdAll);
    setTabOrder(cmdAll, cmdCancel);

    txtFind->installEventFilter(this);
    txtReplace->installEventFilter(this);
    connect(txtFind, &QLineEdit::textChanged, this, &FindReplaceDialog::txtFindChanged);
    connect(cmdFind, &QPushButton::clicked, this, [this] { FindIt(true); });
    connect(cmdReplace, &QPushButton::clicked, this, [this] {
        // m_find works on its own copies of the fields, so each handler that calls it directly has
        // to sync first; the Find Next handler leaves that to FindIt.
        sync();
        m_find.Replace();
    });
    connect(cmdAll, &QPushButton::clicked, this, [this] {
        sync();
        // Lives until the handler ends, so the pointer stays busy through the whole of ReplaceAll,
        // its closing message included.
        BusyPointer busy(this);
        m_find.ReplaceAll();
    });
    // Cancel takes the same path as Escape, which QDialog also sends to reject, so the focus is
    // put back in both cases.
    connect(cmdCancel, &QPushButton::clicked, this, &FindReplaceDialog::reject);
}

void FindReplaceDialog::showModal() {
    // A call while the dialog is already up returns at once and starts no second event loop inside
    // the first.
    if (!isVisible())
        exec();
}

// Gives back what FindReplace::FindIt returns: the match's start, or without a match -1 with
// FindMode and 0 without it.
int FindReplaceDialog::FindIt(bool FindMode) {
    sync();
    return m_find.FindIt(FindMode);
}

void FindReplaceDialog::reject() {
    // The next opening starts in the search text; the dialog is only hidden, never closed.
    txtFind->setFocus();
    // Hides the dialog and ends the exec() in showModal.
    QDialog::reject();
}

bool FindReplaceDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            edit->selectAll();
            // A click would place the caret right after the focus came; select after it.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        }
    }
    // The focus event is only watched, not swallowed: the field must still get it to show its
    // caret and selection.
    return QDialog::eventFilter(watched, event);
}

namespace {

// Text copied from the entry and pasted into a field brings its breaks as LF; the entry's
// own breaks are CR LF, and so are those of the text put into it.
QString withCrLf(QString text) {
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // CR LF has to shrink to LF before lone CRs are turned, or each CR LF would count as two
    // breaks. "a\r\nb\rc" becomes "a\nb\nc" here and "a\r\nb\r\nc" at the end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

// Copies the fields and the tick into m_find. Nothing else does, so what is typed has no effect on
// a search until this runs.
void FindReplaceDialog::sync() {
    m_find.findText = withCrLf(txtFind->text());
    m_find.replaceText = withCrLf(txtReplace->text());
    m_find.matchCase = chkCase->isChecked();
}

// Only the search text decides. An empty replacement is allowed and deletes the matches, and a
// search for a single space is a search like any other.
void FindReplaceDialog::txtFindChanged(const QString& text) {
    const bool any = !text.isEmpty();
    cmdFind->setEnabled(any);
    cmdReplace->setEnabled(any);
    cmdAll->setEnabled(any);
}

} // namespace inkwick
