/*
 * Opens the transaction history sheet and feeds it from the payment controller.
 * showTransactionHistory creates the state, attaches it to its route and starts the first load;
 * from then on the controller's change signals make the rows model reset and the state announce
 * its count and error text anew. Nothing is copied: rows, count and error are read from the
 * controller on every request. Loading and closing work only between attach and dispose.
 */
#include "billing/history/transaction_history_state.h"

#include "billing/billing_routes.h"
#include "billing/billing_texts.h"
#include "billing/history/transaction_labels.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "settings/appearance_settings.h"

#include <QQmlEngine>

namespace tavin {

// The subtitle joins the reason, the provider and the date with a dot between them.
TransactionRowTexts transactionRowTexts(const AppLocalizations &l10n, const AccountTransaction &transaction)
{
    QStringList parts;
    // A reason of blanks only counts as missing and gets the general text.
    parts << (transaction.reason().trimmed().isEmpty() ? billing_texts::accountTransaction(l10n)
                                                       : transactionReasonLabel(l10n, transaction.reason()));
    parts << transactionProviderLabel(transaction.provider(), billing_texts::serviceName(l10n));
    const QString date = formatTransactionDate(transaction.createdAt());
    // An empty date is left out, so the subtitle does not end in a separator.
    if (!date.isEmpty())
        parts << date;
    // Decided once for both the amount's sign and the debit flag, so the two rest on the same
    // answer.
    const bool debit = isDebitTransaction(transaction);
    return {transactionKindLabel(l10n, transaction.kind()), parts.join(QStringLiteral(" · ")),
            transactionAmountText(transaction, debit), debit};
}

TransactionRowsModel::TransactionRowsModel(PaymentController &payments, QObject *parent)
    : QAbstractListModel(parent), m_payments(payments)
{
    // The model stores no rows, so a reset has nothing to change in between; it only makes views
    // ask for everything again.
    const auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(&m_payments, &PaymentController::transactionsChanged, this, reset);
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this, reset);
}

int TransactionRowsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_payments.transactions().size());
}

QVariant TransactionRowsModel::data(const QModelIndex &index, int role) const
{
    const auto &list = m_payments.transactions();
    // Rows are read live, so a view may still ask for a row that a shorter list no longer has.
    if (!index.isValid() || index.row() >= list.size())
        return {};
    const TransactionRowTexts texts = transactionRowTexts(currentAppLocalizations(), list.at(index.row()));
    switch (role) {
    case TitleRole: return texts.title;
    case SubtitleRole: return texts.subtitle;
    case AmountRole: return texts.amount;
    case DebitRole: return texts.debit;
    default: return {};
    }
}

QHash<int, QByteArray> TransactionRowsModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {AmountRole, "amount"}, {DebitRole, "debit"}};
}

// The rows model connects to the controller while the members are initialised, before the
// connections below, so it resets before listChanged announces the new count.
TransactionHistoryScreenState::TransactionHistoryScreenState(PaymentController &payments, UiHost *ui, QObject *parent)
    : QObject(parent), m_payments(payments), m_ui(ui), m_rows(payments)
{
    connect(&m_payments, &PaymentController::transactionsChanged, this, &TransactionHistoryScreenState::listChanged);
    connect(&m_payments, &PaymentController::errorChanged, this, &TransactionHistoryScreenState::listChanged);
}

QString TransactionHistoryScreenState::errorText() const { return m_payments.error().value_or(QString()).trimmed(); }

// From here on isShown holds, and refresh and close take effect.
void TransactionHistoryScreenState::attach(RouteHandle route)
{
    m_route = std::move(route);
    m_attached = true;
}

void TransactionHistoryScreenState::setLoading(bool on)
{
    setIfChanged(this, m_loading, on, &TransactionHistoryScreenState::loadingChanged);
}

void TransactionHistoryScreenState::refreshAction()
{
    // Loading starts out true, so a tap does nothing until the first load, started directly
    // through refresh, has ended.
    if (!m_loading)
        spawnLogged(refresh(), QStringLiteral("Transaction history"));
}

void TransactionHistoryScreenState::close()
{
    if (m_ui && isShown())
        m_ui->close(m_route);
}

QCoro::Task<> TransactionHistoryScreenState::refresh()
{
    if (!isShown())
        co_return;
    // The state may be deleted while the load runs; the guard is tested before any member is
    // touched again.
    const QPointer<TransactionHistoryScreenState> self(this);
    setLoading(true);
    co_await m_payments.loadTransactions(kTransactionHistoryLimit);
    if (self && isShown())
        setLoading(false);
}

QCoro::Task<> showTransactionHistory(UiHost &ui, PaymentController &payments)
{
    const QPointer<TransactionHistoryScreenState> state = new TransactionHistoryScreenState(payments, &ui);
    // The object has no parent, so QML's garbage collector could otherwise claim it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    const RouteHandle route = ui.openWithState(billing_routes::transactionHistory, QStringLiteral("history"), state,
                                               RouteOptions::contentSheet(0.86));
    // A route that is already finished is never attached and loads nothing.
    if (!route.isFinished()) {
        state->attach(route);
        // Started without waiting, so the sheet's closing is awaited even while the load runs.
        spawnLogged(state->refresh(), QStringLiteral("Transaction history"));
    }
    (void)co_await route.result();
    if (state)
        state->dispose();
}

} // namespace tavin
