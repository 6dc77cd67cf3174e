// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EditSession.h"

#include "core/FileBytes.h"
#include "core/FileError.h"
#include "publish/EntryChange.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace inkwick {

// Keeps the correction under way both in memory and as one JSON object in a file, so that it
// outlives a crash. begin() and save() change the memory first and then rewrite the whole file;
// end() drops both. load() is static and only hands back a state read from a file, without making
// any session active. The captions are worked out from the state in memory alone, with plain
// wording when there is none.
EditSession::EditSession(QString file) : m_file(std::move(file)) {}

void EditSession::begin(const State& state) {
    m_state = state;
    write();
}

void EditSession::save(const QString& text) {
    // write() dereferences the state unchecked, so a call without an edit under way has to stop
    // here.
    if (!m_state)
        return;
    m_state->text = text;
    write();
}

void EditSession::end() {
    m_state.reset();
    QFile::remove(m_file);
}

void EditSession::write() const {
    const State& s = *m_state;
    const QJsonObject o{{"page", s.entry.page},     {"month", s.entry.month},
                        {"anchor", s.entry.anchor}, {"occurrence", s.entry.occurrence},
                        {"date", s.entry.date},     {"title", s.entry.title},
                        {"opened", s.opened},       {"text", s.text},
                        {"setAside", s.setAside}};
    writeFileBytes(QJsonDocument(o).toJson(), m_file);
}

std::optional<EditSession::State> EditSession::load(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // These six must be present as strings, or the whole file is refused. Occurrence, date and
    // title are not checked: when missing they come back as 0 or empty.
    for (const char* key : {"page", "month", "anchor", "opened", "text", "setAside"}) {
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    State s;
    s.entry.page = o.value("page").toString();
    s.entry.month = o.value("month").toString();
    s.entry.anchor = o.value("anchor").toString();
    s.entry.occurrence = o.value("occurrence").toInt();
    s.entry.date = o.value("date").toString();
    s.entry.title = o.value("title").toString();
    s.opened = o.value("opened").toString();
    s.text = o.value("text").toString();
    s.setAside = o.value("setAside").toString();
    return s;
}

QString EditSession::updateCaption() const {
    QString date = m_state ? m_state->entry.date : QString();
    date.replace(QLatin1Char('&'), QLatin1String("&&")); // no access key of its own
    // An entry without a date gets the same short caption as no session at all.
    return date.isEmpty() ? QStringLiteral("&Update Published Entry")
                          : QStringLiteral("&Update Published Entry of ") + date;
}

QString EditSession::windowTitle() const {
    return m_state ? QStringLiteral("Inkwick - correcting the entry of ") +
                         EntryChange::nameOf(m_state->entry)
                   : QStringLiteral("Inkwick");
}

} // namespace inkwick
