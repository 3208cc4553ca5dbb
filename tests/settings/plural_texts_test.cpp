// The plural rules of the four languages over the numbers where they differ,
// and a counted row read in each: the form its number takes, the number in
// place of "%1", a form without it left as written.
#include "settings/plural_texts.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// Forms stand in the order one, other for English; one, few, many for Russian; zero, one, two,
// few, many, other for Arabic. The Arabic words for one and two days carry no "%1", as the word
// itself tells the number.
constexpr Plural4 sample{{"%1 day", "%1 days"},
                         {"%1 день", "%1 дня", "%1 дней"},
                         "%1 天",
                         {"%1 يوم", "يوم واحد", "يومين", "%1 أيام", "%1 يومًا", "%1 يوم"}};

TEST(PluralTexts, EachLanguagesRules)
{
    using F = PluralForm;
    // Russian goes by the last digits, with 11 to 14 as exceptions: 21 is one, but 11 and 111 are
    // many. Arabic goes by the last two digits for few and many (103 is few, 111 many), while one
    // and two are exact, so 101 and 102 are other. A negative count takes the form of its
    // magnitude: -3 reads as 3.
    const struct {
        qint64 count;
        F en, ru, ar;
    } cases[] = {
        {0, F::other, F::many, F::zero},    {1, F::one, F::one, F::one},       {2, F::other, F::few, F::two},
        {3, F::other, F::few, F::few},      {4, F::other, F::few, F::few},     {5, F::other, F::many, F::few},
        {10, F::other, F::many, F::few},    {11, F::other, F::many, F::many},  {12, F::other, F::many, F::many},
        {14, F::other, F::many, F::many},   {21, F::other, F::one, F::many},   {22, F::other, F::few, F::many},
        {25, F::other, F::many, F::many},   {99, F::other, F::many, F::many},  {100, F::other, F::many, F::other},
        {101, F::other, F::one, F::other},  {102, F::other, F::few, F::other}, {103, F::other, F::few, F::few},
        {111, F::other, F::many, F::many},  {112, F::other, F::many, F::many}, {200, F::other, F::many, F::other},
        {1001, F::other, F::one, F::other}, {-1, F::one, F::one, F::one},      {-3, F::other, F::few, F::few},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(pluralFormOf(AppLanguage::en, c.count), c.en);
        EXPECT_EQ(pluralFormOf(AppLanguage::ru, c.count), c.ru);
        EXPECT_EQ(pluralFormOf(AppLanguage::ar, c.count), c.ar);
        // Chinese has a single form, so it needs no column in the table.
        EXPECT_EQ(pluralFormOf(AppLanguage::zh, c.count), F::other);
    }
}

TEST(PluralTexts, ARowReadInEachLanguage)
{
    const struct {
        AppLanguage language;
        qint64 count;
        const char *text;
    } cases[] = {
        {AppLanguage::en, 1, "1 day"},    {AppLanguage::en, 2, "2 days"},   {AppLanguage::en, 0, "0 days"},
        {AppLanguage::ru, 1, "1 день"},   {AppLanguage::ru, 2, "2 дня"},    {AppLanguage::ru, 5, "5 дней"},
        {AppLanguage::ru, 21, "21 день"}, {AppLanguage::ru, 11, "11 дней"}, {AppLanguage::zh, 7, "7 天"},
        {AppLanguage::ar, 0, "0 يوم"},    {AppLanguage::ar, 1, "يوم واحد"}, {AppLanguage::ar, 2, "يومين"},
        {AppLanguage::ar, 7, "7 أيام"},   {AppLanguage::ar, 30, "30 يومًا"}, {AppLanguage::ar, 100, "100 يوم"},
    };
    // Going through the lookup checks the choice of form and the filling in of the number
    // together: Russian 21 gives "21 день".
    for (const auto &c : cases)
        EXPECT_EQ(sample.in(lookupAppLocalizations(c.language), c.count), QString::fromUtf8(c.text));
}

} // namespace
