// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SpellCheck.h"

#include <QThread>

#include <enchant.h>

#include <algorithm>

namespace inkwick {

// Checks words against one Enchant dictionary, kept with its broker in m_enchant, and remembers
// the answers in m_known. A background load fills a Loaded on its own thread; finishLoad() takes
// it over, either when the thread's finished signal arrives or earlier through waitForLoad().
// use() then installs the dictionary, empties the cache and emits changed(). setLanguage() waits
// for a running load first, so that a late result cannot replace the language just chosen.
struct SpellCheck::Enchant {
    EnchantBroker* broker = nullptr;
    EnchantDict* dict = nullptr;

    Enchant() : broker(enchant_broker_init()) {}
    ~Enchant() {
        release();
        if (broker)
            enchant_broker_free(broker);
    }
    Enchant(const Enchant&) = delete;
    Enchant& operator=(const Enchant&) = delete;

    // A dictionary is given back to the broker it came from, so this must run before the broker is
    // freed. With dict cleared, a second call does nothing.
    void release() {
        if (broker && dict)
            enchant_broker_free_dict(broker, dict);
        dict = nullptr;
    }
};

namespace {

QStringList dictionariesOf(EnchantBroker* broker) {
    QStringList found;
    if (!broker)
        return found;
    // The lambda captures nothing, so it converts to the C callback Enchant expects; the list
    // reaches it through the data pointer.
    enchant_broker_list_dicts(
        broker,
        [](const char* tag, const char*, const char*, const char*, void* data) {
            static_cast<QStringList*>(data)->append(QString::fromUtf8(tag));
        },
        &found);
    found.sort();
    found.removeDuplicates();
    return found;
}

// Null for an empty or uninstalled language, which turns the check off. A dictionary returned here
// is freed by Enchant::release().
EnchantDict* dictionaryOf(EnchantBroker* broker, const QString& language) {
    const QByteArray tag = language.toUtf8();
    if (!broker || tag.isEmpty() || !enchant_broker_dict_exists(broker, tag.constData()))
        return nullptr;
    return enchant_broker_request_dict(broker, tag.constData());
}

} // namespace

// What a load in the background hands over.
struct SpellCheck::Loaded {
    std::unique_ptr<Enchant> enchant;
    QStringList languages;
    QString language;
};

SpellCheck::SpellCheck(QObject* parent) : QObject(parent) {}

SpellCheck::~SpellCheck() {
    if (m_loader) {
        // A QThread must not be destroyed while it runs.
        m_loader->wait();
        delete m_loader;
    }
}

// During a load only the wish is recorded; finishLoad() sees that it differs from m_loadingFor and
// loads again.
void SpellCheck::loadInBackground(const QString& language, const QString& localeName) {
    m_wanted = language;
    m_localeName = localeName;
    if (!m_loader)
        startLoader();
}

// The thread works on copies and on the shared Loaded, never on members, so the object stays
// usable meanwhile.
void SpellCheck::startLoader() {
    auto loaded = std::make_shared<Loaded>();
    m_loaded = loaded;
    m_loadingFor = m_wanted;
    QThread* thread = QThread::create([loaded, wanted = m_wanted, locale = m_localeName] {
        loaded->enchant = std::make_unique<Enchant>();
        loaded->languages = dictionariesOf(loaded->enchant->broker);
        // A language whose dictionary has gone since it was chosen gives way to the default,
        // rather than leave the check on with no dictionary and no word of it.
        loaded->language = wanted.isEmpty() || !loaded->languages.contains(wanted)
                               ? defaultLanguage(loaded->languages, locale)
                               : wanted;
        loaded->enchant->dict = dictionaryOf(loaded->enchant->broker, loaded->language);
    });
    m_loader = thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (m_loader == thread) // not already taken by waitForLoad
            finishLoad();
    });
    thread->start();
}

void SpellCheck::finishLoad() {
    m_loader->wait();
    m_loader->deleteLater();
    m_loader = nullptr;
    const std::shared_ptr<Loaded> loaded = std::move(m_loaded);
    m_languages = loaded->languages;
    m_listed = true;
    use(std::move(loaded->enchant), loaded->language);
    // Another language was asked for while this one loaded.
    if (m_loadingFor != m_wanted)
        startLoader();
}

// A loop, because finishLoad() may start another load when the wanted language has changed.
void SpellCheck::waitForLoad() {
    while (m_loader)
        finishLoad();
}

// The cached answers belong to the old dictionary. m_enchant must be set before isActive() is
// asked; without a dictionary the language becomes empty.
void SpellCheck::use(std::unique_ptr<Enchant> enchant, const QString& language) {
    m_enchant = std::move(enchant);
    m_known.clear();
    m_language = isActive() ? language : QString();
    Q_EMIT changed();
}

// Before any load has finished, a temporary broker makes the list, which is then kept.
QStringList SpellCheck::languages() const {
    if (!m_listed) {
        const Enchant enchant;
        m_languages = dictionariesOf(enchant.broker);
        m_listed = true;
    }
    return m_languages;
}

// With "de_DE" and "en_US" installed, "de_AT" gives "de_DE" by its language part, while "fr_FR"
// falls through to "en_US".
QString SpellCheck::defaultLanguage(const QStringList& installed, const QString& localeName) {
    if (installed.isEmpty())
        return {};
    if (installed.contains(localeName))
        return localeName;
    const QString language = localeName.section(u'_', 0, 0);
    for (const QString& tag : installed) {
        if (tag.section(u'_', 0, 0) == language)
            return tag;
    }
    for (const char* english : {"en_US", "en_GB"}) {
        if (installed.contains(QLatin1String(english)))
            return QLatin1String(english);
    }
    return installed.first();
}

bool SpellCheck::setLanguage(const QString& language) {
    m_wanted = language;
    waitForLoad();
    // The broker of an earlier load is reused; only its dictionary is exchanged.
    std::unique_ptr<Enchant> enchant =
        m_enchant ? std::move(m_enchant) : std::make_unique<Enchant>();
    enchant->release();
    enchant->dict = dictionaryOf(enchant->broker, language);
    use(std::move(enchant), language);
    return isActive();
}

bool SpellCheck::isActive() const {
    return m_enchant && m_enchant->dict;
}

bool SpellCheck::isCorrect(const QString& word) {
    if (!isActive() || word.isEmpty())
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
    const QByteArray utf8 = word.toUtf8();
    // A negative answer is an error of the dictionary: the word is given the benefit of it.
    const bool right = enchant_dict_check(m_enchant->dict, utf8.constData(), utf8.size()) <= 0;
    m_known.insert(word, right);
    return right;
}

QStringList SpellCheck::suggestions(const QString& word, int max) {
    QStringList result;
    if (!isActive() || word.isEmpty())
        return result;
    const QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char** list = enchant_dict_suggest(m_enchant->dict, utf8.constData(), utf8.size(), &count);
    // The list may be null, and max may cut it short; it is freed whole either way.
    for (size_t i = 0; list && i < count && result.size() < max; ++i)
        result.append(QString::fromUtf8(list[i]));
    if (list)
        enchant_dict_free_string_list(m_enchant->dict, list);
    return result;
}

void SpellCheck::addToDictionary(const QString& word) {
    if (!isActive() || word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    enchant_dict_add(m_enchant->dict, utf8.constData(), utf8.size());
    // Overwrites a cached "wrong", which isCorrect() would otherwise go on returning.
    m_known.insert(word, true);
    Q_EMIT changed();
}

void SpellCheck::ignore(const QString& word) {
    if (!isActive() || word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    enchant_dict_add_to_session(m_enchant->dict, utf8.constData(), utf8.size());
    m_known.insert(word, true);
    Q_EMIT changed();
}

} // namespace inkwick
