#pragma once

// Text tables. A Tr4 holds the four versions of one text (UTF-8 literals) and
// is picked by an AppLocalizations at the point of use; Tr2 holds the texts
// that exist in English and Russian only (Russian for the Russian object,
// English for every other one).

#include "settings/app_localizations.h"

#include <QString>

namespace tavin {

// The text-choice rule: Chinese, Russian and English pick their own version,
// any other language the Arabic one.
template <typename T>
const T &chooseByLanguage(const AppLocalizations &l, const T &en, const T &ru, const T &zh, const T &ar)
{
    switch (l.language()) {
    case AppLanguage::zh: return zh;
    case AppLanguage::ru: return ru;
    case AppLanguage::en: return en;
    case AppLanguage::ar: break;
    }
    return ar;
}

namespace texts_detail {
// Reached only while a row is being checked at compile time: a call to it
// there stops the build.
inline void aTextRowLacksALanguage() {}

consteval const char *given(const char *text)
{
    if (text == nullptr || *text == '\0')
        aTextRowLacksALanguage();
    return text;
}
} // namespace texts_detail

// Rows are written as literals and checked while compiling: a row with a
// missing or empty language does not build.
struct Tr4 {
    consteval Tr4(const char *en_, const char *ru_, const char *zh_, const char *ar_)
        : en(texts_detail::given(en_)),
          ru(texts_detail::given(ru_)),
          zh(texts_detail::given(zh_)),
          ar(texts_detail::given(ar_))
    {
    }

    const char *en;
    const char *ru;
    const char *zh;
    const char *ar;

    QString in(const AppLocalizations &l) const { return QString::fromUtf8(chooseByLanguage(l, en, ru, zh, ar)); }
    QString operator()(const AppLocalizations &l) const { return in(l); }
    QString current() const { return in(currentAppLocalizations()); }
};

// Outside text placed in a translated sentence (a file path, an e-mail
// address, a code, a name), in every language: wrapped in directional
// isolates (FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE), so it keeps the
// direction of its own first letter and leaves the sentence's alone. In an
// Arabic sentence "/tmp/a/settings.ini" reads in its order, its slashes in
// place (a right-to-left mark does not do that: the slashes and dots of a path
// are neutral and would follow the sentence). Used as `arg(isolated(path))`.
inline QString isolated(const QString &text) { return QChar(0x2068) + text + QChar(0x2069); }

struct Tr2 {
    consteval Tr2(const char *en_, const char *ru_) : en(texts_detail::given(en_)), ru(texts_detail::given(ru_)) {}

    const char *en;
    const char *ru;

    QString in(const AppLocalizations &l) const { return QString::fromUtf8(l.isRussian() ? ru : en); }
    QString operator()(const AppLocalizations &l) const { return in(l); }
    QString current() const { return in(currentAppLocalizations()); }
};

} // namespace tavin
