// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include "core/FileBytes.h"
#include "core/FileError.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>

namespace inkwick {

void SettingsFile::LoadFile(const QString& path) {
    m_values.clear();
    m_brokenCopy.clear();
    m_brokenReason.clear();

    if (!QFile::exists(path))
        return;
    QByteArray bytes;
    try {
        bytes = readFileBytes(path);
    } catch (const FileError& e) {
        moveAside(path, e.reason());
        return;
    }

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return moveAside(
            path, QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        return moveAside(path, QStringLiteral("it holds no JSON object"));
    QMap<QString, QString> values;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return moveAside(path, QStringLiteral("the value of '%1' is not a text").arg(it.key()));
        values.insert(it.key(), it.value().toString());
    }
    m_values = std::move(values);
}

void SettingsFile::moveAside(const QString& path, const QString& reason) {
    // The damaged file is kept byte for byte for the person to look at; the next save must
    // not overwrite it, so it gets a name of its own that no earlier copy holds.
    m_brokenReason = reason;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".broken-") + stamp;
    for (int n = 1; QFile::exists(target); ++n)
        target = path + QStringLiteral(".broken-") + stamp + QLatin1Char('-') + QString::number(n);
    QFile file(path);
    if (file.rename(target))
        m_brokenCopy = target;
    else
        m_brokenReason += QStringLiteral("; it could not be moved aside to '%1': %2")
                              .arg(target, file.errorString());
}

QString SettingsFile::GetValue(const QString& key, const QString& defaultValue) const {
    return m_values.value(key, defaultValue);
}

QString SettingsFile::GetValue(const QString& key, qint16 defaultValue) const {
    return m_values.value(key, QString::number(defaultValue));
}

void SettingsFile::SetValue(const QString& key, const QString& value) {
    m_values.insert(key, value);
}

void SettingsFile::SetValue(const QString& key, bool value) {
    m_values.insert(key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void SettingsFile::SetValue(const QString& key, qint16 value) {
    m_values.insert(key, QString::number(value));
}

void SettingsFile::SetValue(const QString& key, qint32 value) {
    m_values.insert(key, QString::number(value));
}

void SettingsFile::SetValue(const QString& key, float value) {
    // The shortest text that reads back as the same float, with a dot in every locale and
    // never in exponent form, which the number conversions do not take ("1e+08").
    char buffer[64];
    // Fixed form needs at most 39 digits before the dot, for the largest float, so 64 characters
    // are enough.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars writes no closing zero, so the length comes from result.ptr.
    m_values.insert(key, QString::fromLatin1(buffer, result.ptr - buffer));
}

void SettingsFile::ClearList(const QString& countKey, const QString& itemPrefix) {
    m_values.remove(countKey);
    for (auto it = m_values.begin(); it != m_values.end();) {
        const QStringView key(it.key());
        bool isItem = false;
        // At least one character must follow the prefix, and all must be digits: with "Upload",
        // "Upload12" goes, while "UploadFolder" and "Uploads2" stay.
        if (key.startsWith(itemPrefix) && key.size() > itemPrefix.size()) {
            const QStringView rest = key.mid(itemPrefix.size());
            isItem = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); });
        }
        // erase returns the following iterator; stepping on from an erased one would be invalid.
        it = isItem ? m_values.erase(it) : std::next(it);
    }
}

void SettingsFile::IncrementValue(const QString& countKey) {
    bool ok = false;
    const qlonglong n = m_values.value(countKey).toLongLong(&ok);
    // An absent key reads as an empty text, which fails to convert, so the first call stores 1.
    m_values.insert(countKey, QString::number(ok ? n + 1 : 1));
}

void SettingsFile::SetListItem(const QString& countKey, const QString& itemPrefix,
                               const QString& value) {
    m_values.insert(itemPrefix + m_values.value(countKey), value);
}

void SettingsFile::SaveFile(const QString& path) const {
    QJsonObject object;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        object.insert(it.key(), it.value());
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // The reader drops a byte order mark that starts a text; escaped, it reads back. Outside
    // texts the writer puts none.
    bytes.replace("\xEF\xBB\xBF", "\\ufeff");

    writeFileBytes(bytes, path);
}

} // namespace inkwick
