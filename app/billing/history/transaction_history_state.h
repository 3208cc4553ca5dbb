#pragma once

// The transaction history sheet: the newest 50 balance movements of the
// account as the payment controller holds them, with a refresh. The rows are
// a list model over PaymentController.transactions; the sheet keeps no copy.

#include "billing/payments/payment_controller.h"

#include "settings/app_localizations.h"
#include "ui/ui_host.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tavin {

inline constexpr int kTransactionHistoryLimit = 50;

// The rows of PaymentController.transactions in the list's order, reset
// whenever the list or the language changes.
class TransactionRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, AmountRole, DebitRole };

    explicit TransactionRowsModel(PaymentController &payments, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    PaymentController &m_payments;
};

// "Top-up", "Bank card · 05.03.2025 09:07" and the like: the texts of one row.
struct TransactionRowTexts {
    QString title;
    QString subtitle;
    QString amount;
    bool debit = false;
};
TransactionRowTexts transactionRowTexts(const AppLocalizations &l10n, const AccountTransaction &transaction);

class TransactionHistoryScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showTransactionHistory")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QAbstractListModel *rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    // PaymentController.error trimmed; empty when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)

public:
    explicit TransactionHistoryScreenState(PaymentController &payments, UiHost *ui = nullptr,
                                           QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QAbstractListModel *rows() { return &m_rows; }
    int count() const { return int(m_payments.transactions().size()); }
    QString errorText() const;

    void attach(RouteHandle route);
    bool isShown() const { return m_attached && !m_disposed; }
    void dispose() { m_disposed = true; }

    Q_INVOKABLE void refreshAction();
    Q_INVOKABLE void close();
    // Loads the newest 50 while the sheet is shown.
    QCoro::Task<> refresh();

signals:
    void loadingChanged();
    void listChanged();

private:
    void setLoading(bool on);

    PaymentController &m_payments;
    UiHost *m_ui;
    TransactionRowsModel m_rows;
    RouteHandle m_route;
    bool m_loading = true;
    bool m_attached = false;
    bool m_disposed = false;
};

// Opens the history as a content-sized sheet (at most 86 % of the window),
// loads it once and awaits its close.
QCoro::Task<> showTransactionHistory(UiHost &ui, PaymentController &payments);

} // namespace tavin
