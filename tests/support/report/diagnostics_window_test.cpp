// The diagnostics progress overlay in a real window under Xvfb, in en, ru, zh
// and ar (mirrored), at the start (indeterminate, 0 %) and at 58 %; Cancel by
// click. Screenshots go to build/artifacts/.
#include "common/quick_item_checks.h"
#include "common/quick_window.h"

#include "settings/appearance_settings.h"
#include "support/report/diagnostic_progress_bar.h"
#include "support/report/diagnostics_send_state.h"
#include "ui/painted_layer.h"
#include "support/report/diagnostics_texts.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)

using namespace tavin;
using namespace tavin::test;

namespace {

class DiagnosticsWindow : public ::testing::TestWithParam<const char *>, protected QuickWindow {
protected:
    void SetUp() override
    {
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language()));
        ASSERT_TRUE(load(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/DiagnosticsWindow.qml")));
    }
    void TearDown() override
    {
        view.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }
    QString language() const { return QString::fromLatin1(GetParam()); }
    QString text(const char *name) const { return find(QString::fromLatin1(name))->property("text").toString(); }
};

} // namespace

TEST_P(DiagnosticsWindow, StartAndMidwayAndCancel)
{
    const AppLocalizations &l = currentAppLocalizations();
    EXPECT_EQ(text("diagnosticReportTitle"), diagnostics_texts::preparingReport.in(l));
    EXPECT_EQ(text("diagnosticReportStage"), diagnostics_texts::stageChecking.in(l));
    EXPECT_EQ(text("diagnosticReportPercent"), "0%");
    EXPECT_TRUE(find("overlay")->property("indeterminate").toBool());
    shot(QStringLiteral("diagnostics_overlay_0_%1").arg(language()));

    root()->setProperty("progress", 0.58);
    root()->setProperty("stageText", DiagnosticsSendState::stageFor(0.58, l));
    EXPECT_EQ(text("diagnosticReportStage"), diagnostics_texts::stageSending.in(l));
    EXPECT_EQ(text("diagnosticReportPercent"), "58%");
    EXPECT_FALSE(find("overlay")->property("indeterminate").toBool());
    shot(QStringLiteral("diagnostics_overlay_58_%1").arg(language()));

    // The card is centred and at most 340 wide; Arabic mirrors the layout.
    QQuickItem *card = find("diagnosticReportCard");
    EXPECT_LE(card->width(), 340);
    EXPECT_EQ(find("diagnosticReportCancelButton")->property("text").toString(), diagnostics_texts::cancel.in(l));
    // The filled part starts at the reading start: the right edge in Arabic.
    QQuickItem *fill = find("diagnosticReportFill");
    QQuickItem *bar = find("diagnosticReportBar");
    if (language() == "ar")
        EXPECT_DOUBLE_EQ(fill->x() + fill->width(), bar->width());
    else
        EXPECT_DOUBLE_EQ(fill->x(), 0);
    click("diagnosticReportCancelButton");
    EXPECT_EQ(root()->property("cancels").toInt(), 1);
    // Input never reaches the screen beneath.
    click("beneath");
    EXPECT_EQ(root()->property("beneathClicks").toInt(), 0);
}

// The sweep moves the fill layer on the mascot's frame clock and draws nothing
// anew; it stops once there is progress to show.
TEST_P(DiagnosticsWindow, TheSweepOnlyMovesItsLayer)
{
    if (language() != "en" && language() != "ar")
        GTEST_SKIP() << "one reading direction each";
    auto *bar = qobject_cast<DiagnosticProgressBar *>(find("diagnosticReportBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->ticking(); }, 2000));
    EXPECT_EQ(bar->mirrored(), language() == "ar");
    QQuickItem *fill = bar->fillLayer();
    EXPECT_DOUBLE_EQ(fill->width(), bar->width() * DiagnosticProgressBar::sweepWidthShare);
    QTest::qWait(100);
    const int painted = bar->fillLayer()->paintCount();
    QList<qreal> starts;
    bar->setRunning(false);
    for (qreal phase : {0.1, 0.4, 0.7}) {
        bar->setPhase(phase);
        QTest::qWait(40);
        // The edge the fill enters from: the left, or the right in Arabic.
        starts << (bar->mirrored() ? bar->width() - fill->x() - fill->width() : fill->x());
    }
    EXPECT_LT(starts[0], starts[1]);
    EXPECT_LT(starts[1], starts[2]);
    EXPECT_EQ(bar->fillLayer()->paintCount(), painted);

    bar->setRunning(true);
    root()->setProperty("progress", 0.42);
    EXPECT_FALSE(bar->ticking());
    EXPECT_DOUBLE_EQ(fill->width(), bar->width() * 0.42);
}

// The backdrop hides the screen beneath: a white row under it shows as the background.
TEST_P(DiagnosticsWindow, TheBackdropIsNearlyOpaque)
{
    QQuickItem *row = find("brightBeneath");
    ASSERT_NE(row, nullptr);
    const QImage picture = shot(QStringLiteral("diagnostics_overlay_backdrop_%1").arg(language()));
    const QPointF at = row->mapToScene(QPointF(8, row->height() / 2)) * view->devicePixelRatio();
    const QColor seen = picture.pixelColor(at.toPoint());
    const QColor background = find("overlay")->property("color").value<QColor>();
    for (const int channel :
         {seen.red() - background.red(), seen.green() - background.green(), seen.blue() - background.blue()})
        EXPECT_LE(std::abs(channel), 8) << seen.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, DiagnosticsWindow, ::testing::Values("en", "ru", "zh", "ar"));
