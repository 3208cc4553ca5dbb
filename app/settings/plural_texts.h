#pragma once

// Counted texts: one row holds each language's forms of a text around a
// whole number and picks the form by that language's plural rules (those of
// CLDR for integers): English one / other, Russian one / few / many, Chinese
// one form, Arabic zero / one / two / few / many / other. A form's "%1" takes
// the number; a form may leave it out, as Arabic does for one and two
// ("يوم واحد", "يومين").

#include "settings/texts.h"

#include <QString>
#include <QtGlobal>

namespace tavin {

enum class PluralForm { zero, one, two, few, many, other };

// The form a whole number takes in a language; a negative one as its size.
PluralForm pluralFormOf(AppLanguage language, qint64 count);

struct EnglishPlural {
    const char *one;
    const char *other;
};
// one: 1, 21, 101; few: 2–4, 22–24; many: 0, 5–20, 25–30, 111–114.
struct RussianPlural {
    const char *one;
    const char *few;
    const char *many;
};
// few: 3–10 (and 103–110); many: 11–99 (and 111–199); other: 100–102, 200–202.
struct ArabicPlural {
    const char *zero;
    const char *one;
    const char *two;
    const char *few;
    const char *many;
    const char *other;
};

// Checked while compiling, as Tr4: a row with a missing or empty form does not build.
struct Plural4 {
    consteval Plural4(EnglishPlural en_, RussianPlural ru_, const char *zh_, ArabicPlural ar_)
        : en{texts_detail::given(en_.one), texts_detail::given(en_.other)},
          ru{texts_detail::given(ru_.one), texts_detail::given(ru_.few), texts_detail::given(ru_.many)},
          zh(texts_detail::given(zh_)),
          ar{texts_detail::given(ar_.zero), texts_detail::given(ar_.one),  texts_detail::given(ar_.two),
             texts_detail::given(ar_.few),  texts_detail::given(ar_.many), texts_detail::given(ar_.other)}
    {
    }

    EnglishPlural en;
    RussianPlural ru;
    const char *zh;
    ArabicPlural ar;

    // The form of `count` in the language of `l`, its "%1" filled with the number.
    QString in(const AppLocalizations &l, qint64 count) const;
    QString current(qint64 count) const { return in(currentAppLocalizations(), count); }
};

} // namespace tavin
