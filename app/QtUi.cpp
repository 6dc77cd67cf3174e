// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtUi.h"

#include "app/ColourNumber.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace inkwick {

QtUi::QtUi(QWidget* owner, const QString& opener) : m_owner(owner), m_opener(opener) {
    // Told only when it failed: an opened address shows itself.
    QObject::connect(&m_opener, &AddressOpener::settled,
                     [this](const QString& address, const QString& reason) {
                         if (!reason.isEmpty())
                             message(MsgIcon::Exclamation, QStringLiteral("Inkwick"),
                                     notOpenedText(address, reason));
                     });
}

QString QtUi::notOpenedText(const QString& address, const QString& reason) {
    return QStringLiteral("No web browser or mail program could be opened for this address (%1). "
                          "Copy it into one:\n\n%2")
        .arg(reason, address);
}

MsgResult QtUi::message(MsgIcon icon, const QString& title, const QString& text,
                        MsgButtons buttons) {
    QMessageBox::Icon qtIcon = QMessageBox::Information;
    switch (icon) {
    case MsgIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    case MsgIcon::Exclamation:
        qtIcon = QMessageBox::Warning;
        break;
    case MsgIcon::Critical:
        qtIcon = QMessageBox::Critical;
        break;
    case MsgIcon::Question:
        qtIcon = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (buttons) {
    case MsgButtons::Ok:
        break;
    case MsgButtons::OkCancel:
        qtButtons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        qtButtons = QMessageBox::Yes | QMessageBox::No;
        defaultButton = QMessageBox::Yes;
        break;
    }
    // The texts use CR LF line breaks; a message box wants plain LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString linked = linkedText(shown);
    QMessageBox box(qtIcon, title, linked.isEmpty() ? shown : linked, qtButtons, m_owner);
    box.setTextFormat(linked.isEmpty() ? Qt::PlainText : Qt::RichText);
    if (!linked.isEmpty()) {
        box.setTextInteractionFlags(Qt::TextBrowserInteraction);
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setOpenExternalLinks(true);
    }
    box.setDefaultButton(defaultButton);
    // The window closed meanwhile (the program is ending): the box counts as cancelled.
    switch (waitForOwner() ? box.exec() : -1) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Ok:
        return MsgResult::Ok;
    default:
        // Closed by Esc or the close box: whatever cancelling means for these buttons.
        if (buttons == MsgButtons::YesNo)
            return MsgResult::No;
        return buttons == MsgButtons::OkCancel ? MsgResult::Cancel : MsgResult::Ok;
    }
}

QString QtUi::linkedText(const QString& text) {
    // Only a line that is an address from end to end becomes a link; one with other words or a
    // trailing space stays text.
    static const QRegularExpression address(QStringLiteral("^(https?|mailto):\\S+$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool anyLink = false;
    QStringList html;
    for (const QString& line : lines) {
        // Every line is escaped because the result is shown as rich text. The test below uses the
        // raw line and the link the escaped one, so an & or a quote in an address cannot break the
        // href.
        const QString escaped = line.toHtmlEscaped();
        if (address.match(line).hasMatch()) {
            anyLink = true;
            html << QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
        } else {
            html << escaped;
        }
    }
    if (!anyLink)
        return {};
    // pre-wrap keeps the double spaces after a full stop, as the plain text shows them.
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") +
           html.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

int QtUi::choose(MsgIcon icon, const QString& title, const QString& text,
                 const QStringList& buttons) {
    static constexpr QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                  QMessageBox::Critical, QMessageBox::Question};
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icons[static_cast<int>(icon)], title, shown, QMessageBox::NoButton, m_owner);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons)
        added << box.addButton(caption, QMessageBox::AcceptRole);
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
        box.setEscapeButton(added.last());
    }
    box.exec();
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

QString QtUi::prompt(const QString& title, const QString& text, const QString& defaultText) {
    QInputDialog dialog(m_owner);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setTextValue(defaultText);
    // The dialog's layout sets its size from its fields, made when it is first measured:
    // the field's width gives the room.
    (void)dialog.sizeHint();
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        field->setMinimumWidth(roomForTitle(dialog) - margins.left() - margins.right());
    }
    if (!waitForOwner())
        return QString();
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

int QtUi::roomForTitle(const QWidget& dialog) {
    // Measured in the dialog's own font, so the room grows with the font and the scale. The
    // title bar's font is the desktop's and often bold, and its buttons take room too.
    const QFontMetrics metrics(dialog.font());
    const int wanted = qMax(metrics.horizontalAdvance(dialog.windowTitle()) * 3 / 2 +
                                16 * metrics.averageCharWidth(),
                            40 * metrics.averageCharWidth());
    const QScreen* screen = dialog.screen();
    return screen ? qMin(wanted, screen->availableGeometry().width() * 9 / 10) : wanted;
}

bool QtUi::waitForOwner() {
    // A window just shown is placed by the window manager a moment later; a dialog opened
    // before that would be centred on where the window was not.
    const QPointer<QWidget> owner = m_owner ? m_owner->window() : nullptr;
    QWindow* native = owner && owner->isVisible() ? owner->windowHandle() : nullptr;
    if (!native || native->isExposed())
        return true;
    QEventLoop loop;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Two seconds at the most; a window that closed meanwhile ends the wait too.
        if (!owner || !owner->isVisible() || owner->windowHandle()->isExposed() || ++polls >= 200)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return owner && owner->isVisible();
}

// Turns "Pictures (*.gif;*.jpg)|*.gif;*.jpg|All files|*.*" into "Pictures (*.gif *.jpg);;All files
// (*)".
QString QtUi::qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // The parts alternate between name and patterns; a last name without patterns is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // Patterns already written in the name are removed, since the real ones are added in
        // brackets below and would otherwise appear twice.
        name.remove(trailingPatterns);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // In Qt "*.*" matches only names with a dot, whereas "*" also finds files without an
            // extension.
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

// Drops each & that marks an access key and keeps the character after it: "&Open" becomes "Open"
// and "Save && Close" becomes "Save & Close". An & at the very end stays.
QString QtUi::plainCaption(const QString& caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

QString QtUi::openFile(const QString& title, const QString& filter) {
    // Only existing files can be chosen in an open dialog; there is no read-only box.
    const QString chosen =
        QFileDialog::getOpenFileName(m_owner, title, startFolder(title), qtFilter(filter));
    // A cancelled dialog leaves the remembered folder as it was.
    if (!chosen.isEmpty())
        m_lastFolders.insert(title, QFileInfo(chosen).absolutePath());
    return chosen;
}

QString QtUi::startFolder(const QString& title) const {
    // Tries the folder last used under this title, then the pictures folder, then the home folder.
    // The first two are checked on disk, as a remembered folder may have been removed since.
    const QString last = m_lastFolders.value(title);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

QString QtUi::titleOf(const QString& prompt) {
    // Trimmed before the colon is looked for, so a space after it does not hide it, and again at
    // the end for a space before it: "&Folder : " becomes "Folder".
    QString title = plainCaption(prompt).trimmed();
    if (title.endsWith(QLatin1Char(':')))
        title.chop(1);
    return title.trimmed();
}

QString QtUi::pickFolder(const QString& prompt, const QString& startFolder) {
    // A start folder that is empty or does not exist is replaced by the home folder.
    const QString start =
        !startFolder.isEmpty() && QFileInfo(startFolder).isDir() ? startFolder : QDir::homePath();
    return QFileDialog::getExistingDirectory(m_owner, titleOf(prompt), start);
}

std::optional<FontChoice> QtUi::pickFont(const FontChoice& initial) {
    QFont font(initial.name);
    // Qt does not accept a point size of zero or less, so such a size becomes 10.
    font.setPointSizeF(initial.size > 0 ? initial.size : 10.0);
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    font.setUnderline(initial.underline);
    font.setStrikeOut(initial.strikethrough);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, m_owner);
    if (!ok)
        return std::nullopt;
    FontChoice result;
    result.name = chosen.family();
    result.size = float(chosen.pointSizeF());
    result.bold = chosen.bold();
    result.italic = chosen.italic();
    result.underline = chosen.underline();
    result.strikethrough = chosen.strikeOut();
    // Qt's font dialog has no colour: the colour stays as it was.
    result.colour = initial.colour;
    return result;
}

std::optional<qint32> QtUi::pickColour(qint32 initial) {
    const QColor chosen = QColorDialog::getColor(colourFromNumber(initial), m_owner);
    // A cancelled colour dialog returns an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return numberFromColour(chosen);
}

void QtUi::openAddress(const QString& address) {
    // The search address is already percent-encoded; keep its escapes as they are.
    m_opener.open(QUrl(address, QUrl::TolerantMode).toString(QUrl::FullyEncoded));
}

QImage QtUi::clipboardImage() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The clipboard may offer no data at all or only text; both give a null image.
    if (!data || !data->hasImage())
        return {};
    return QApplication::clipboard()->image();
}

void QtUi::status(const QString& text) {
    auto* window = qobject_cast<QMainWindow*>(m_owner.data());
    if (!window)
        return;
    QStatusBar* bar = window->statusBar();
    if (!m_statusWatched) {
        m_statusWatched = true;
        // Once the note has gone the bar hides again, unless a line of its own (a draft
        // that could not be saved) still has something to say.
        QObject::connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& shown) {
            if (!shown.isEmpty())
                return;
            bool said = false;
            for (const QLabel* label : bar->findChildren<QLabel*>())
                said = said || !label->text().isEmpty();
            bar->setVisible(said);
        });
    }
    bar->showMessage(text, statusMs);
    bar->show();
}

void QtUi::showMainWindow() {
    // A window that is already visible is left alone, and without an owner there is nothing to
    // show.
    if (m_owner && !m_owner->isVisible())
        m_owner->show();
}

} // namespace inkwick
