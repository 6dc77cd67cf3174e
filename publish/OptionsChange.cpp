// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/OptionsChange.h"

#include "core/BlogPath.h"
#include "core/Legalise.h"

#include <QStringList>

namespace inkwick {

namespace {

// Carries a change of the page extension and index page name through a journal as four notes, so
// that a change cut short can be settled later. note() stores the former and the new pair; form()
// picks one of them by whether the change was finished, and settle() and told() both take their
// names from it. noteFault() vets a single value read back, which settle() itself does not do.
const QString extNote = QStringLiteral("ext");
const QString indexNote = QStringLiteral("index");
const QString formerExtNote = QStringLiteral("formerext");
const QString formerIndexNote = QStringLiteral("formerindex");

} // namespace

void OptionsChange::note(Transaction& t, const Form& former, const Form& now) {
    t.setNote(formerExtNote, former.ext);
    t.setNote(formerIndexNote, former.index);
    t.setNote(extNote, now.ext);
    t.setNote(indexNote, now.index);
}

// One known key is enough; the other three need not be there.
bool OptionsChange::isIn(const Transaction::Notes& notes) {
    for (const auto& note : notes) {
        if (isKey(note.first))
            return true;
    }
    return false;
}

bool OptionsChange::isKey(const QString& key) {
    return key == extNote || key == indexNote || key == formerExtNote || key == formerIndexNote;
}

QString OptionsChange::noteFault(const QString& key, const QString& value) {
    // Cleaned as the options dialog and the settings file clean them, and a page's name
    // made of them is a plain leaf of the folder.
    const bool ext = key == extNote || key == formerExtNote;
    // Legalise works on a copy, which leaves value untouched for the comparison and the message: a
    // name that cleaning would alter is refused, not mended.
    QString legal = value;
    // The part under test is completed to a full leaf: the extension "htm" becomes "index.htm",
    // the index name "home" becomes "home.php".
    const QString page = ext ? QStringLiteral("index.") + value : value + QStringLiteral(".php");
    if (value.isEmpty() || value.size() > 100 || Legalise(legal, ext) != value ||
        !BlogPath::isLeaf(page))
        return QStringLiteral("'%1' is no %2")
            .arg(value.left(80),
                 ext ? QStringLiteral("page extension") : QStringLiteral("index page name"));
    return QString();
}

OptionsChange::Form OptionsChange::form(const Transaction::Notes& notes, bool finished) {
    return finished
               ? Form{Transaction::noteOf(notes, extNote), Transaction::noteOf(notes, indexNote)}
               : Form{Transaction::noteOf(notes, formerExtNote),
                      Transaction::noteOf(notes, formerIndexNote)};
}

void OptionsChange::settle(PublishContext& context, const Transaction::Notes& notes,
                           bool finished) {
    const Form f = form(notes, finished);
    // A journal that lacks a name leaves that setting as it is.
    if (!f.ext.isEmpty()) {
        // The note's key is also the settings key, so renaming extNote would change both.
        context.settings.SetValue(extNote, f.ext);
        context.values.ext = f.ext;
    }
    if (!f.index.isEmpty()) {
        context.settings.SetValue(indexNote, f.index);
        context.values.indx = f.index;
    }
}

QString OptionsChange::told(const Transaction::Notes& notes, bool finished) {
    const Form former = form(notes, false);
    const Form now = form(notes, true);
    QStringList parts;
    if (now.ext != former.ext)
        parts << QStringLiteral("of the page extension to '%1'").arg(now.ext);
    if (now.index != former.index)
        parts << QStringLiteral("of the index page name to '%1'").arg(now.index);
    const QString change =
        parts.isEmpty() ? QStringLiteral("The change of the options")
                        : QStringLiteral("The change ") + parts.join(QStringLiteral(" and "));
    // For a change from php to htm that was undone, parts still names 'htm' as the change, while
    // left holds php, the extension the pages have.
    const Form left = finished ? now : former;
    // This form of arg() fills all places in one pass, so a "%2" within a name is not taken for a
    // place.
    return QStringLiteral("%1 that Inkwick was making in the blog folder when it last stopped has "
                          "been %2: the pages are %3, their names end in '.%4' and the index "
                          "page is '%5.%4', as the settings now say.%6")
        .arg(change, finished ? QStringLiteral("finished") : QStringLiteral("undone"),
             finished ? QStringLiteral("in their new form") : QStringLiteral("as they were before"),
             left.ext, left.index,
             finished ? QStringLiteral("  The changed files are listed for upload.")
                      : QStringLiteral("  Please make the change in Options again."));
}

} // namespace inkwick
