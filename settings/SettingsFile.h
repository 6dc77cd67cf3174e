// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

namespace inkwick {

// The keyed store of settings and session values: texts under keys, held in memory,
// loaded from and saved to one file. The file is a JSON object of texts in UTF-8,
// replaced atomically. Booleans are stored as "True" and "False", numbers in a locale-free
// decimal form.
class SettingsFile {
public:
    // Reads the file. A missing file gives an empty store. A file that cannot be read or
    // does not hold a JSON object of texts is moved aside as "<path>.broken-<date-time>"
    // (never overwritten) and the store starts empty; brokenCopy() then names it.
    void LoadFile(const QString& path);

    QString GetValue(const QString& key, const QString& defaultValue = QString()) const;
    QString GetValue(const QString& key, qint16 defaultValue) const;

    void SetValue(const QString& key, const QString& value);
    void SetValue(const QString& key, const char* value) {
        SetValue(key, QString::fromUtf8(value));
    }
    void SetValue(const QString& key, bool value);
    void SetValue(const QString& key, qint16 value);
    void SetValue(const QString& key, qint32 value);
    void SetValue(const QString& key, float value);

    // Removes the count key and every item key "<itemPrefix><n>".
    void ClearList(const QString& countKey, const QString& itemPrefix);
    // Adds one to the whole number under the key (an absent or non-numeric value counts as 0).
    void IncrementValue(const QString& countKey);
    // Stores value under itemPrefix + the number now under countKey.
    void SetListItem(const QString& countKey, const QString& itemPrefix, const QString& value);

    // Writes the whole store; throws FileError on failure, leaving the old file whole.
    void SaveFile(const QString& path) const;

    bool contains(const QString& key) const { return m_values.contains(key); }
    const QMap<QString, QString>& values() const { return m_values; }
    // Where a damaged file was moved by the last LoadFile; empty when none was.
    const QString& brokenCopy() const { return m_brokenCopy; }
    // Why the last LoadFile could not use the file (and, when it could not be moved aside,
    // why not); empty when it could.
    const QString& brokenReason() const { return m_brokenReason; }

private:
    void moveAside(const QString& path, const QString& reason);

    QMap<QString, QString> m_values;
    QString m_brokenCopy;
    QString m_brokenReason;
};

} // namespace inkwick
