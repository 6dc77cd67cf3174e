#include "editor/SpellCheck.h"

#include <enchant.h>

#include <algorithm>

namespace inkwick {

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

    void release() {
        if (broker && dict)
            enchant_broker_free_dict(broker, dict);
        dict = nullptr;
    }
};

SpellCheck::SpellCheck(QObject* parent) : QObject(parent), m_enchant(std::make_unique<Enchant>()) {}

SpellCheck::~SpellCheck() = default;

QStringList SpellCheck::languages() const {
    QStringList found;
    if (!m_enchant->broker)
        return found;
    enchant_broker_list_dicts(
        m_enchant->broker,
        [](const char* tag, const char*, const char*, const char*, void* data) {
            static_cast<QStringList*>(data)->append(QString::fromUtf8(tag));
        },
        &found);
    found.sort();
    found.removeDuplicates();
    return found;
}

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
    m_enchant->release();
    m_known.clear();
    m_language.clear();
    const QByteArray tag = language.toUtf8();
    if (m_enchant->broker && !tag.isEmpty() &&
        enchant_broker_dict_exists(m_enchant->broker, tag.constData()))
        m_enchant->dict = enchant_broker_request_dict(m_enchant->broker, tag.constData());
    if (m_enchant->dict)
        m_language = language;
    Q_EMIT changed();
    return m_enchant->dict != nullptr;
}

bool SpellCheck::isActive() const {
    return m_enchant->dict != nullptr;
}

bool SpellCheck::isCorrect(const QString& word) {
    if (!m_enchant->dict || word.isEmpty())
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
    if (!m_enchant->dict || word.isEmpty())
        return result;
    const QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char** list = enchant_dict_suggest(m_enchant->dict, utf8.constData(), utf8.size(), &count);
    for (size_t i = 0; list && i < count && result.size() < max; ++i)
        result.append(QString::fromUtf8(list[i]));
    if (list)
        enchant_dict_free_string_list(m_enchant->dict, list);
    return result;
}

void SpellCheck::addToDictionary(const QString& word) {
    if (!m_enchant->dict || word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    enchant_dict_add(m_enchant->dict, utf8.constData(), utf8.size());
    m_known.insert(word, true);
    Q_EMIT changed();
}

void SpellCheck::ignore(const QString& word) {
    if (!m_enchant->dict || word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    enchant_dict_add_to_session(m_enchant->dict, utf8.constData(), utf8.size());
    m_known.insert(word, true);
    Q_EMIT changed();
}

} // namespace inkwick
