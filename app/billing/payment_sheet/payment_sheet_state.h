#pragma once

// The payment sheet's state: which step is shown, the method and amount the
// user chose, the deposit it started on the payment controller and the
// link that deposit returned. Made by showPaymentSheet for one showing of the
// sheet; after dispose() (the route is gone) no reaction changes it.
//
// The sheet follows the controller's flow only for a deposit it started
// itself, so a flow left over by an earlier sheet (dismissed while a payment
// was awaited) never shows here, nor does its payment link.

#include "billing/payments/payment_controller.h"
#include "billing/payment_sheet/payment_sheet.h"
#include "billing/payment_sheet/payment_sheet_view.h"

#include "settings/live_text.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

#include <QQuickWindow>

namespace tavin {

class AppLocalizations;

// The name of a package in the current language: the English name in
// English, else the local name, else the English one, else the package id.
QString localizedName(const TrafficPackage &package, const AppLocalizations &l10n);

// A method that pays with Telegram Stars: its provider, kind, name,
// currencies and channels mention "telegram_stars", "telegram stars" or
// "stars", or hold "xtr" as a whole word.
bool isTelegramStarsMethod(const PaymentMethod &method);

// What the sheet hands to the desktop: an https link with a host, or a tg
// link to an invoice or a username ("tg://invoice", "tg://resolve").
bool isOpenablePaymentLink(const QUrl &link);

class PaymentSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showPaymentSheet")
    Q_PROPERTY(QString amountField READ amountField WRITE setAmountField NOTIFY amountFieldChanged)
    Q_PROPERTY(int step READ stepIndex NOTIFY stepChanged)
    Q_PROPERTY(tavin::PaymentSheetView view READ view NOTIFY viewChanged)
    // The window the sheet is shown in: the Stars link opens after its next frame.
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    enum class Step { method, form, loading, success, error };
    Q_ENUM(Step)
    enum class Kind { seat, package, plan, topUp };

    // Opens a link; true when it was handed to a handler. Tests replace it;
    // the default goes through the link launcher.
    using LinkOpener = std::function<QCoro::Task<bool>(QUrl)>;
    // Awaits the shown window's next frame.
    using NextFrame = std::function<QCoro::Task<>()>;

    PaymentSheetState(PaymentSheet sheet, PaymentController &payments, QObject *parent = nullptr);
    ~PaymentSheetState() override;

    // Runs the closing of the route (the opener's onClose included).
    void setCloser(std::function<void()> closer) { m_closer = std::move(closer); }
    void setLinkOpener(LinkOpener opener) { m_openLink = std::move(opener); }
    void setNextFrame(NextFrame nextFrame) { m_nextFrame = std::move(nextFrame); }

    // The route is gone: stop listening and reacting.
    void dispose();
    bool shown() const { return m_shown; }

    const QString &amountField() const { return m_amountField; }
    void setAmountField(const QString &text);
    Step step() const { return m_step; }
    int stepIndex() const { return int(m_step); }
    const QString &method() const { return m_method; }
    const QStringList &cryptoCurrencies() const { return m_cryptoCurrencies; }
    const QString &cryptoCurrency() const { return m_cryptoCurrency; }
    QString errorText() const;
    bool pending() const { return m_pending; }
    const std::optional<QString> &lastOpenedPaymentLink() const { return m_lastOpenedPaymentLink; }
    const PaymentSheetView &view() const { return m_view; }
    QQuickWindow *window() const;
    void setWindow(QQuickWindow *window);

    Kind kind() const;
    bool isExtraSeatPurchase() const { return kind() == Kind::seat; }
    bool isTrafficPackagePurchase() const { return kind() == Kind::package; }
    bool hasFixedAmount() const;
    // normalizeMoneyAmount of the trimmed field: two decimals.
    QString amount() const;
    // The amount as a number, 0 when the field does not read as one.
    double amountValue() const;
    bool starsAvailable() const;
    bool canPayFromBalance() const;

    // A method tile: "card", "crypto" or "telegram_stars".
    Q_INVOKABLE void chooseMethod(const QString &method);
    Q_INVOKABLE void back();
    Q_INVOKABLE void choosePreset(int rubles);
    Q_INVOKABLE void chooseCryptoCurrency(const QString &code);
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void close();
    Q_INVOKABLE void linkTelegram();
    Q_INVOKABLE void tapSubmit();
    Q_INVOKABLE void tapBalance();
    Q_INVOKABLE void tapPaymentLink();

    QCoro::Task<> submit();
    QCoro::Task<> payFromBalance();
    // Opens the link (Stars: the native tg form first, then as received);
    // true when a handler took it. A refused link is not opened.
    QCoro::Task<bool> openPaymentLink(QString url, bool telegramStars);
    QCoro::Task<> openPaymentLinkOnce();
    // The card's tap; a link no application took shows the launcher's failure under the card.
    QCoro::Task<> openTappedLink(QString url, bool telegramStars);

signals:
    void amountFieldChanged();
    void stepChanged();
    void viewChanged();
    void windowChanged();

private:
    void prepare();
    void onFlowStateChanged();
    void onCryptoCurrenciesChanged();
    void setStep(Step step);
    void refreshView();
    QString headerTitle(const AppLocalizations &l) const;
    // Each step's part of the view, one file each (payment_<step>_step.cpp),
    // beside the step's QML (Payment<Step>Step.qml).
    void addMethodStep(PaymentSheetView &view, const AppLocalizations &l) const;
    void addFormStep(PaymentSheetView &view, const AppLocalizations &l) const;
    void addLoadingStep(PaymentSheetView &view, const AppLocalizations &l) const;
    void addSuccessStep(PaymentSheetView &view, const AppLocalizations &l) const;
    void addErrorStep(PaymentSheetView &view, const AppLocalizations &l) const;
    void noteLinkOpened(const QString &url, bool opened);
    QCoro::Task<> openLinkAfterNextFrame();

    PaymentSheet m_sheet;
    PaymentController *m_payments;
    std::function<void()> m_closer;
    LinkOpener m_openLink;
    NextFrame m_nextFrame;
    QPointer<QQuickWindow> m_window;
    bool m_shown = true;
    QMetaObject::Connection m_languageConnection;

    QString m_amountField = QStringLiteral("500");
    QString m_method = QStringLiteral("card");
    QStringList m_cryptoCurrencies;
    QString m_cryptoCurrency;
    Step m_step = Step::method;
    LiveText m_error;
    // The link the launcher could not open (no handler, refused), until one opens.
    QString m_failedLink;
    bool m_pending = false;
    std::optional<QString> m_lastOpenedPaymentLink;

    // This sheet's own deposit: started here (flow changes count from then
    // on), still running (a second submit is ignored), and the link and QR
    // text it returned.
    bool m_ownDeposit = false;
    bool m_depositRunning = false;
    QString m_ownPaymentUrl;
    QString m_ownQrCode;

    PaymentSheetView m_view;
};

} // namespace tavin
