#pragma once

// The payment sheet in a real window with the window's host over the
// payment controller and the TLS test server (payment_sheet_peer.h), once per
// language (the test's parameter): opening it, waiting for a step, reading
// and pressing its controls, closing it.

#include "billing/payment_sheet/payment_sheet_peer.h"
#include "common/quick_window.h"
#include "common/wait_until.h"

#include "billing/billing_routes.h"
#include "billing/payment_sheet/payment_sheet.h"
#include "billing/payment_sheet/payment_sheet_state.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include <QQuickItem>

#include <optional>

namespace tavin::test {

inline QCoro::Task<> showAndNote(UiHost *ui, PaymentSheet sheet, bool *closed)
{
    co_await showPaymentSheet(*ui, std::move(sheet));
    *closed = true;
}

class PaymentSheetWindow : public ::testing::TestWithParam<const char *>, protected QuickWindow {
protected:
    void SetUp() override
    {
        language = QString::fromLatin1(GetParam());
        runSync(AppearanceSettings::instance().setLocale(language));
        registerBillingRoutes();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_BILLING_TEST_QML "/PaymentWindow.qml")));
        host = rootObject<QuickUiHost>("host");
        ASSERT_NE(host, nullptr);
        peer.offer({methodInfo("crypto", {"BTC", "ETH", "USDT", "XMR"}), methodInfo("stars", {"XTR"})});
    }

    void TearDown() override
    {
        if (shown) {
            host->clearToRoot();
            runSync(std::move(*shown));
        }
        runSync(AppearanceSettings::instance().setLocale(QString("en")));
    }

    // Opens the sheet; `closed` turns true when showPaymentSheet has completed.
    PaymentSheetState *open(PaymentSheet config)
    {
        config.paymentController = &peer.controller;
        closed = false;
        shown.emplace(showAndNote(host, std::move(config), &closed));
        QQuickItem *content = find("paymentSheet");
        EXPECT_NE(content, nullptr);
        return content ? qobject_cast<PaymentSheetState *>(content->property("sheet").value<QObject *>()) : nullptr;
    }

    // The step's content has faded in (its pane fully opaque).
    bool paneShown(const QString &pane)
    {
        return waitUntil(
            [&] {
                QQuickItem *item = find(pane);
                return item && item->isVisible() && item->opacity() == 1.0;
            },
            3000);
    }

    bool visible(const QString &objectName)
    {
        QQuickItem *item = find(objectName);
        return item && item->isVisible();
    }

    void shotOf(const QString &step) { shot(QStringLiteral("payment_%1_%2").arg(step, language)); }

    QString textOf(const QString &objectName)
    {
        QQuickItem *item = find(objectName);
        return item ? item->property("text").toString() : QString();
    }

    void closeWith(const QString &button)
    {
        click(button);
        ASSERT_TRUE(waitUntil([&] { return closed; }, 5000));
        runSync(std::move(*shown));
        shown.reset();
    }

    QString language;
    PaymentPeer peer;
    QuickUiHost *host = nullptr;
    bool closed = false;
    std::optional<QCoro::Task<>> shown;
};

} // namespace tavin::test
