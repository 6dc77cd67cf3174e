// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace inkwick::test {

// Points Enchant at a folder of its own with a tiny hunspell dictionary "xx_XX" in it, so
// the person's word lists are never touched. The words the dictionary knows: kWords.
class SpellingFixture : public testing::Test {
public:
    static constexpr const char* Language = "xx_XX";

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_old = qgetenv("ENCHANT_CONFIG_DIR");
        qputenv("ENCHANT_CONFIG_DIR", m_dir.path().toUtf8());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("hunspell")));
        const QStringList words = {"the",   "cat",   "sat",   "on",   "mat",   "café",
                                   "don't", "hello", "world", "word", "words", "code"};
        write(QStringLiteral("hunspell/xx_XX.aff"), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n");
        write(QStringLiteral("hunspell/xx_XX.dic"),
              (QString::number(words.size()) + u'\n' + words.join(u'\n') + u'\n').toUtf8());
    }
    void TearDown() override {
        if (m_old.isNull())
            qunsetenv("ENCHANT_CONFIG_DIR");
        else
            qputenv("ENCHANT_CONFIG_DIR", m_old);
    }

    QString configDir() const { return m_dir.path(); }

private:
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace inkwick::test
