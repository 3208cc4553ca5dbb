/*
 * Holds a fixed table of presets and selects entries from it by key. cidrsFor and domainsFor share
 * one routine, collect, and differ only in the member pointer they pass. It gets the accepted keys
 * from knownKeys and then walks the table instead of the ids, so the output order does not depend
 * on the caller. Unknown ids add nothing.
 */
#include "connection/split_tunnel/quick_service_presets.h"

namespace tavin {

const QList<QuickServicePreset> &QuickServicePresets::all()
{
    // Built on the first call and kept until the program ends, so returned references stay valid.
    // Keys must be written in lower case, since ids are lower-cased before the comparison. The
    // braces follow the field order of key, domains, ranges; swapping the two lists would still
    // compile.
    static const QList<QuickServicePreset> presets = {
        {QStringLiteral("telegram"),
         {"telegram.org", "web.telegram.org", "api.telegram.org", "desktop.telegram.org", "t.me", "telegram.me",
          "telesco.pe"},
         {"91.108.4.0/22", "91.108.8.0/22", "91.108.12.0/22", "91.108.16.0/22", "91.108.20.0/22", "91.108.56.0/22",
          "95.161.64.0/20", "149.154.160.0/20"}},
        {QStringLiteral("instagram"),
         {"instagram.com", "graph.instagram.com", "cdninstagram.com", "facebook.com", "fbcdn.net"},
         {}},
        {QStringLiteral("ai"),
         {"openai.com", "chatgpt.com", "oaistatic.com", "api.openai.com", "claude.ai", "anthropic.com",
          "gemini.google.com", "generativelanguage.googleapis.com"},
         {}},
        {QStringLiteral("banking"),
         {"sberbank.ru", "online.sberbank.ru", "tbank.ru", "tinkoff.ru", "vtb.ru", "online.vtb.ru", "alfabank.ru",
          "gazprombank.ru", "raiffeisen.ru", "psbank.ru", "rshb.ru", "sovcombank.ru", "nspk.ru", "yoomoney.ru",
          "gosuslugi.ru", "nalog.gov.ru"},
         {}},
        {QStringLiteral("yandex"),
         {"yandex.ru", "ya.ru", "yandex.com", "yandex.net", "yastatic.net", "yandexcloud.net"},
         {}},
    };
    return presets;
}

QSet<QString> QuickServicePresets::knownKeys(const QStringList &ids)
{
    // The ids " Telegram ", "telegram" and "other" give a set with the single key "telegram".
    QSet<QString> known;
    for (const QString &id : ids) {
        const QString key = id.trimmed().toLower();
        for (const QuickServicePreset &preset : all()) {
            if (preset.key == key)
                known.insert(key);
        }
    }
    return known;
}

namespace {
template <typename Member>
QStringList collect(const QStringList &ids, Member member)
{
    const QSet<QString> keys = QuickServicePresets::knownKeys(ids);
    QStringList out;
    for (const QuickServicePreset &preset : QuickServicePresets::all()) {
        if (!keys.contains(preset.key))
            continue;
        for (const QString &item : preset.*member) {
            // An item shared by two chosen presets stays at its first position.
            if (!out.contains(item))
                out << item;
        }
    }
    return out;
}
} // namespace

QStringList QuickServicePresets::cidrsFor(const QStringList &ids) { return collect(ids, &QuickServicePreset::cidrs); }
QStringList QuickServicePresets::domainsFor(const QStringList &ids)
{
    return collect(ids, &QuickServicePreset::domains);
}

} // namespace tavin
