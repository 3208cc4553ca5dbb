/*
 * Picks the wording that fits a number: pluralFormOf reduces the language and count to a form, and
 * Plural4::in uses that form to select a text and fill in the number.
 */
#include "settings/plural_texts.h"

namespace tavin {

PluralForm pluralFormOf(AppLanguage language, qint64 count)
{
    // Negating after the unsigned conversion also works for the smallest qint64, whose size does
    // not fit in a qint64.
    const quint64 n = count < 0 ? 0 - quint64(count) : quint64(count);
    const quint64 lastTwo = n % 100;
    switch (language) {
    case AppLanguage::en: return n == 1 ? PluralForm::one : PluralForm::other;
    case AppLanguage::ru: {
        const quint64 last = n % 10;
        // So 21 gives one, while 11 falls through to many.
        if (last == 1 && lastTwo != 11)
            return PluralForm::one;
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
            return PluralForm::few;
        return PluralForm::many;
    }
    case AppLanguage::zh: return PluralForm::other;
    case AppLanguage::ar:
        if (n <= 2)
            return n == 0 ? PluralForm::zero : n == 1 ? PluralForm::one : PluralForm::two;
        // 103 has the last two digits 03 and gives few; 111 gives many; 100 gives other.
        if (lastTwo >= 3 && lastTwo <= 10)
            return PluralForm::few;
        if (lastTwo >= 11)
            return PluralForm::many;
        return PluralForm::other;
    }
    return PluralForm::other;
}

QString Plural4::in(const AppLocalizations &l, qint64 count) const
{
    const PluralForm form = pluralFormOf(l.language(), count);
    const char *text = zh;
    switch (l.language()) {
    case AppLanguage::en: text = form == PluralForm::one ? en.one : en.other; break;
    case AppLanguage::ru: text = form == PluralForm::one ? ru.one : form == PluralForm::few ? ru.few : ru.many; break;
    case AppLanguage::zh: break;
    case AppLanguage::ar: {
        // The order must match PluralForm, whose value is the index.
        const char *const forms[] = {ar.zero, ar.one, ar.two, ar.few, ar.many, ar.other};
        text = forms[int(form)];
        break;
    }
    }
    const QString pattern = QString::fromUtf8(text);
    return pattern.contains(QLatin1String("%1")) ? pattern.arg(count) : pattern;
}

} // namespace tavin
