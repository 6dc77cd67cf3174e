// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PublishedEntriesDialog.h"

#include "publish/PublishedEntries.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace inkwick {

PublishedEntriesDialog::PublishedEntriesDialog(QList<PublishedEntry> entries, QWidget* parent)
    : QDialog(parent), m_entries(std::move(entries)) {
    setObjectName(QStringLiteral("frmPublished"));
    setWindowTitle(tr("Published Entries"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("&Filter:"), this);
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(tr("Words of the date, title or month"));
    label->setBuddy(txtFilter);
    layout->addWidget(label);
    layout->addWidget(txtFilter);

    lstEntries = new QTreeWidget(this);
    lstEntries->setObjectName(QStringLiteral("lstEntries"));
    lstEntries->setRootIsDecorated(false);
    lstEntries->setHeaderLabels({tr("Date"), tr("Title"), tr("Month"), tr("Note")});
    lstEntries->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(lstEntries, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    cmdEdit = buttons->addButton(tr("&Edit"), QDialogButtonBox::ActionRole);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdDelete = buttons->addButton(tr("&Delete..."), QDialogButtonBox::ActionRole);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    layout->addWidget(buttons);

    connect(txtFilter, &QLineEdit::textChanged, this, [this] { refill(); });
    connect(lstEntries, &QTreeWidget::currentItemChanged, this, [this] {
        const PublishedEntry* e = current();
        cmdEdit->setEnabled(e && e->editable());
        cmdDelete->setEnabled(e && e->editable());
    });
    connect(lstEntries, &QTreeWidget::itemActivated, this, [this] { pick(Choice::Edit); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { pick(Choice::Edit); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { pick(Choice::Delete); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refill();
    resize(720, 460);
}

void PublishedEntriesDialog::refill() {
    m_shown = PublishedEntries::filtered(m_entries, txtFilter->text());
    lstEntries->clear();
    for (const PublishedEntry& e : m_shown) {
        auto* item = new QTreeWidgetItem(lstEntries);
        item->setText(0, e.date.isEmpty() ? e.anchor : e.date);
        item->setText(1, e.title);
        item->setText(2, e.month);
        if (!e.editable())
            item->setText(3, tr("Not editable: %1").arg(e.notEditable));
    }
    if (!m_shown.isEmpty())
        lstEntries->setCurrentItem(lstEntries->topLevelItem(0));
    const PublishedEntry* e = current();
    cmdEdit->setEnabled(e && e->editable());
    cmdDelete->setEnabled(e && e->editable());
}

const PublishedEntry* PublishedEntriesDialog::current() const {
    const int row = lstEntries->indexOfTopLevelItem(lstEntries->currentItem());
    return row >= 0 && row < m_shown.size() ? &m_shown[row] : nullptr;
}

void PublishedEntriesDialog::pick(Choice choice) {
    const PublishedEntry* e = current();
    if (!e || !e->editable())
        return;
    m_chosen = Chosen{choice, *e};
    accept();
}

std::optional<PublishedEntriesDialog::Chosen>
PublishedEntriesDialog::choose(QList<PublishedEntry> entries, QWidget* parent) {
    PublishedEntriesDialog dialog(std::move(entries), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_chosen;
}

} // namespace inkwick
