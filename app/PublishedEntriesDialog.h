// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishedEntry.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace inkwick {

// "Published Entries" (frmPublished): every entry on the blog, newest first, with its date,
// first section title and month, filtered as the person types; Edit opens the chosen one in
// the editor, Delete takes it off the blog. Entries that cannot be told apart without doubt
// are listed with the reason and cannot be chosen.
class PublishedEntriesDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Edit, Delete };
    struct Chosen {
        Choice choice;
        PublishedEntry entry;
    };

    PublishedEntriesDialog(QList<PublishedEntry> entries, QWidget* parent);

    // Shows the dialog modally; what was chosen, or nothing when it was closed.
    static std::optional<Chosen> choose(QList<PublishedEntry> entries, QWidget* parent);

private:
    void refill();
    void pick(Choice choice);
    const PublishedEntry* current() const;

    QList<PublishedEntry> m_entries;
    QList<PublishedEntry> m_shown;
    QLineEdit* txtFilter = nullptr;
    QTreeWidget* lstEntries = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    std::optional<Chosen> m_chosen;
};

} // namespace inkwick
