// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace inkwick {

// The spelling check of the entry, over the system's Enchant library and the dictionaries
// it finds (the hunspell ones of the system, and those in the "hunspell" folder of
// $ENCHANT_CONFIG_DIR or ~/.config/enchant). Words added to the dictionary go to the
// person's own Enchant word list of the language, so they stay for later runs; ignored
// words stay for this run.
//
// Without a dictionary the check is simply off: every word counts as right, nothing fails.
class SpellCheck : public QObject {
    Q_OBJECT
public:
    explicit SpellCheck(QObject* parent = nullptr);
    ~SpellCheck() override;

    // Finds the dictionaries and loads the one of the language (empty: the default for the
    // locale) on a thread of its own, since a dictionary takes tens of milliseconds to load;
    // changed() tells when it is in use. Until then every word counts as right.
    void loadInBackground(const QString& language, const QString& localeName);
    bool isLoading() const { return m_loader != nullptr; }
    // Waits for a load in the background to end and takes its dictionary.
    void waitForLoad();

    // The languages of the installed dictionaries ("en_GB", "en_US"), sorted.
    QStringList languages() const;
    // The language to start with for a locale name ("de_AT"): the locale's own, another of
    // its language, English, or the first there is; empty when there are none.
    static QString defaultLanguage(const QStringList& installed, const QString& localeName);

    // Takes the dictionary of a language; false (and the check off) when there is none.
    bool setLanguage(const QString& language);
    QString language() const { return m_language; }
    bool isActive() const;

    bool isCorrect(const QString& word);
    // At most `max` suggestions, best first.
    QStringList suggestions(const QString& word, int max = 8);
    void addToDictionary(const QString& word);
    void ignore(const QString& word);

Q_SIGNALS:
    // The answers may have changed: another language, a word added or ignored.
    void changed();

private:
    struct Enchant;
    struct Loaded;
    void startLoader();
    void finishLoad();
    void use(std::unique_ptr<Enchant> enchant, const QString& language);

    std::unique_ptr<Enchant> m_enchant;
    QString m_language;
    mutable QStringList m_languages;
    mutable bool m_listed = false;
    // The load in the background, what it will bring, and what was asked for meanwhile.
    QThread* m_loader = nullptr;
    std::shared_ptr<Loaded> m_loaded;
    QString m_wanted;
    QString m_loadingFor;
    QString m_localeName;
    // Asking Enchant costs microseconds a word; an entry repeats its words.
    QHash<QString, bool> m_known;
};

} // namespace inkwick
