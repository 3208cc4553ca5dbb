// Arabic labels of the control set read right to left whatever their first
// letter; other texts and other languages stay as they are.
#include "common/language_window.h"
#include "ui/text_direction.h"

#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace tavin {
namespace {

using namespace test;

// A text gets U+200F, the invisible right-to-left mark, in front only if it contains Arabic and
// its first strong letter is Latin. Digits are not strong, so in "5 GB Telegram Stars: نجوم" the G
// decides and the mark is added. Texts that already start with Arabic or with the mark, have no
// Arabic, or are empty come back unchanged.
TEST(RightToLeftParagraph, MarksArabicTextsThatStartWithLatinLettersOnly)
{
    const QString mark(QChar(0x200F));
    struct Case {
        const char *text;
        bool marked;
    };
    for (const Case &c : std::initializer_list<Case>{
             {"Tavin 5G: لا تتضمن باقة بيانات مدمجة", true},
             {"5 GB Telegram Stars: نجوم", true},
             {"لا تتضمن Tavin 5G", false},
             {"someone@example.com", false},
             {"500 ₽", false},
             {"", false},
             {"\u200FTavin 5G: لا تتضمن", false},
         }) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(rightToLeftParagraph(text), c.marked ? mark + text : text) << c.text;
    }
}

// Compares only the area both images share from the top left corner, so a difference in size adds
// nothing to the count, and an empty image gives 0.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

class DirectionWindow : public LanguageWindow {
protected:
    QImage picture(const char *name)
    {
        QQuickItem *item = find(QString::fromLatin1(name));
        // The grab covers the whole window, so the item's own rectangle is mapped to scene
        // coordinates before cutting it out.
        const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return view->grabWindow().copy(at.toRect());
    }
};

TEST_P(DirectionWindow, AMixedArabicLabelIsLaidOutRightToLeft)
{
    openWindow(QStringLiteral(TAVIN_UI_TEST_QML "/DirectionWindow.qml"));
    ASSERT_TRUE(layoutSettles(view.get()));
    const bool arabic = language == QLatin1String("ar");
    const QString mixed = view->rootObject()->property("mixed").toString();
    EXPECT_EQ(find("label")->property("text").toString(), arabic ? QChar(0x200F) + mixed : mixed);
    // Without Arabic letters the text stays unmarked in both languages.
    EXPECT_EQ(find("latin")->property("text").toString(), QStringLiteral("someone@example.com!"));
    // Laid out as the text with the mark in Arabic, as the text alone in English.
    const QImage label = picture("label");
    const int toRightToLeft = differingPixels(label, picture("rightToLeft"));
    const int toLeftToRight = differingPixels(label, picture("leftToRight"));
    // Both bounds are needed: under 40 shows the label matches the expected layout, and over 400
    // shows the two reference layouts really differ.
    EXPECT_LT(arabic ? toRightToLeft : toLeftToRight, 40) << toRightToLeft << " " << toLeftToRight;
    EXPECT_GT(arabic ? toLeftToRight : toRightToLeft, 400) << toRightToLeft << " " << toLeftToRight;

    // The label's binding stays: a new text comes through, marked in turn.
    view->rootObject()->setProperty("mixed", QStringLiteral("Tavin: نص آخر"));
    EXPECT_EQ(find("label")->property("text").toString(),
              (arabic ? QString(QChar(0x200F)) : QString()) + QStringLiteral("Tavin: نص آخر"));
    // The language suffix gives each run its own name.
    shot(QStringLiteral("mixed_arabic_label_") + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, DirectionWindow, ::testing::Values("en", "ar"));

} // namespace
} // namespace tavin
