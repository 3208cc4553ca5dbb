// Payment links reach the desktop's handlers: stand-in tg and https handlers
// (desktop entries and mimeapps.list in this process's own XDG directories,
// scripts that record their argument) behind the sheet in a real window.
// Each case runs in a process of its own: GIO reads the handlers once.
#include "billing/payment_sheet/payment_sheet_peer.h"
#include "common/log_capture.h"
#include "common/qt_printers.h"
#include "common/quick_window.h"

#include "billing/billing_routes.h"
#include "billing/payment_sheet/payment_sheet.h"
#include "billing/payment_sheet/payment_sheet_state.h"

#include "ui/quick_ui_host.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Drives the payment sheet in a loaded QML window and checks which URLs leave the process. The
// fixture writes shell scripts as scheme handlers, queues deposit answers on the peer's server and
// hands the test the sheet's state object; the test submits through it and then reads the files
// the scripts append to. Handlers are separate processes, so a launch is awaited by polling its
// file. They have to be installed before the first link is opened, and one sheet has to be ended
// before the next is shown.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

namespace tavin {
namespace {

using namespace tavin::test;

// A macro because GTEST_SKIP returns from the function it is expanded in: inside SetUp it keeps
// the test body from running. TearDown still runs afterwards and finds `shown` empty.
#define REQUIRE_OWN_XDG_DIRS()                                                                                         \
    if (!qEnvironmentVariableIsSet("TAVIN_HARNESS_INNER"))                                                             \
    GTEST_SKIP() << "needs the harness: it writes desktop entries into this process's XDG dirs"

// A handler that has not run yet has left no file, which counts as an empty list, so polling can
// start at once. The script ends each argument with a newline; skipping empty parts makes one
// launch count as 1 and not 2.
QStringList recorded(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

class LinkLaunch : public ::testing::Test, protected QuickWindow {
protected:
    void SetUp() override
    {
        REQUIRE_OWN_XDG_DIRS();
        ASSERT_TRUE(work.isValid());
        // Only this process's data directory holds desktop entries.
        QDir().mkpath(work.filePath("system-data"));
        // Points at an empty directory, so a tg application installed on the machine cannot take
        // the invoice. Otherwise the case without a tg handler would never get to the web link.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(work.filePath("system-data")));
        runSync(AppearanceSettings::instance().setLocale(QString("en")));
        registerBillingRoutes();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_BILLING_TEST_QML "/PaymentWindow.qml")));
        host = rootObject<QuickUiHost>("host");
        peer.offer({methodInfo("stars", {"XTR"})});
    }

    void TearDown() override
    {
        // Clearing the routes first closes the sheet, so that its task can end; awaiting the task
        // of a sheet still open would block here.
        if (shown) {
            host->clearToRoot();
            runSync(std::move(*shown));
        }
    }

    // A handler of `scheme` that appends its argument to the returned file.
    QString installHandler(const QString &scheme)
    {
        const QString record = work.filePath(scheme + ".opened");
        const QString script = work.filePath(scheme + ".sh");
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The quotes around $1 keep a URL with `$`, `?` or `&` in one piece, and `>>` adds a line
        // for each launch, so a second launch shows as a second line instead of replacing the
        // first.
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
        file.close();
        // Exec names the script itself and no shell, so the file needs its execute bit.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
        QDir().mkpath(applications);
        QFile desktop(applications + "/tavin-test-" + scheme + ".desktop");
        EXPECT_TRUE(desktop.open(QIODevice::WriteOnly));
        desktop.write(("[Desktop Entry]\nType=Application\nName=Stand-in " + scheme + "\nExec=" + script
                       + " %u\nMimeType=x-scheme-handler/" + scheme + ";\n")
                          .toUtf8());
        desktop.close();
        // mimeapps.list is truncated at each install, so the defaults of earlier calls are kept
        // here and written again. After "tg" and "https" the file holds two lines, the first being
        // x-scheme-handler/tg=tavin-test-tg.desktop.
        mimeDefaults << "x-scheme-handler/" + scheme + "=tavin-test-" + scheme + ".desktop";
        QFile mimeapps(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
        EXPECT_TRUE(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write(("[Default Applications]\n" + mimeDefaults.join('\n') + "\n").toUtf8());
        mimeapps.close();
        return record;
    }

    // The sheet's task is kept in `shown` for TearDown or the test to await. The result is null
    // when no sheet is found in the window, and the given config's controller is replaced by the
    // peer's.
    PaymentSheetState *open(PaymentSheet config)
    {
        config.paymentController = &peer.controller;
        shown.emplace(showPaymentSheet(*host, std::move(config)));
        QQuickItem *content = find("paymentSheet");
        return content ? qobject_cast<PaymentSheetState *>(content->property("sheet").value<QObject *>()) : nullptr;
    }

    // A sheet of an account with Telegram, on the Telegram Stars form.
    PaymentSheetState *openStarsForm()
    {
        PaymentSheet config;
        config.telegramAvailable = true;
        PaymentSheetState *sheet = open(config);
        if (!sheet)
            return nullptr;
        click("payment_method_telegram_stars");
        // The step changes some time after the click, so it is polled for up to two seconds. Null
        // stands for a sheet that did not open as well as for a form that did not appear.
        return waitUntil([&] { return sheet->step() == PaymentSheetState::Step::form; }, 2000) ? sheet : nullptr;
    }

    QTemporaryDir work;
    QStringList mimeDefaults;
    PaymentPeer peer;
    QuickUiHost *host = nullptr;
    // Declared after `peer`, so it is destroyed first: the task goes before the controller its
    // sheet points to.
    std::optional<QCoro::Task<>> shown;
};

TEST_F(LinkLaunch, AStarsInvoiceReachesTelegramOnceAndACardPageOnlyOnItsTap)
{
    const QString tg = installHandler("tg");
    // Installed here too, so that a Stars invoice opened on the web besides Telegram would be
    // recorded and fail the empty check further down.
    const QString https = installHandler("https");
    LogCapture log;
    PaymentSheetState *sheet = openStarsForm();
    ASSERT_NE(sheet, nullptr);

    peer.server.enqueue(kInit, deposit("https://t.me/$inv-slug"));
    runSync(sheet->submit());
    ASSERT_TRUE(waitUntil([&] { return recorded(tg).size() == 1; }, 10000)) << "the tg handler did not run";
    // The web link is rewritten for the app: the part after `t.me/$` becomes the slug, without the
    // dollar sign.
    EXPECT_EQ(recorded(tg), QStringList({"tg://invoice?slug=inv-slug"}));
    // The same invoice again launches nothing.
    peer.server.enqueue(kInit, deposit("https://t.me/$inv-slug"));
    runSync(sheet->submit());

    // Refused links launch nothing either.
    EXPECT_FALSE(runSync(sheet->openPaymentLink("http://pay.example/i/1", false)));
    EXPECT_FALSE(runSync(sheet->openPaymentLink("javascript:alert(document.cookie)", false)));
    host->clearToRoot();
    runSync(std::move(*shown));
    // Moving the task out leaves the optional engaged, so it is emptied by hand. `sheet` belongs
    // to the closed sheet from here on and is assigned again before its next use.
    shown.reset();

    // A card payment's page opens on the link card's click only.
    sheet = open({});
    ASSERT_NE(sheet, nullptr);
    click("payment_method_card");
    ASSERT_TRUE(waitUntil([&] { return sheet->step() == PaymentSheetState::Step::form; }, 2000));
    peer.server.enqueue(kFiat, deposit("https://pay.example/i/9?token=secret"));
    runSync(sheet->submit());
    // The success step has faded in.
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem *pane = find("success");
            return pane && pane->opacity() == 1.0 && find("paymentLinkCard")->isVisible();
        },
        5000));
    EXPECT_TRUE(recorded(https).isEmpty());
    click("paymentLinkCard");
    ASSERT_TRUE(waitUntil([&] { return recorded(https).size() == 1; }, 10000)) << "the https handler did not run";
    EXPECT_EQ(recorded(https), QStringList({"https://pay.example/i/9?token=secret"}));
    // Launched after the repeated invoice and the refused links: none of them arrived.
    EXPECT_EQ(recorded(tg).size(), 1);
    // The capture began before the first sheet opened, so it covers both payments: neither the
    // page's token nor the invoice's slug may show up in a log line.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("token=") || line.contains("inv-slug")) << line.toStdString();
}

TEST_F(LinkLaunch, WithoutATelegramHandlerTheInvoiceOpensOnTheWeb)
{
    const QString https = installHandler("https");
    PaymentSheetState *sheet = openStarsForm();
    ASSERT_NE(sheet, nullptr);
    peer.server.enqueue(kInit, deposit("https://t.me/$web-slug"));
    runSync(sheet->submit());
    ASSERT_TRUE(waitUntil([&] { return recorded(https).size() == 1; }, 10000)) << "the https handler did not run";
    // The fallback passes the link on as it came, dollar sign included, and not in the rewritten
    // tg form.
    EXPECT_EQ(recorded(https), QStringList({"https://t.me/$web-slug"}));
}

} // namespace
} // namespace tavin
