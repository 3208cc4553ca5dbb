/*
 * Each record with data is filled by its constructor, read through const getters and offered to
 * Qt's meta-object system as read-only properties. There are no setters: a changed record is a new
 * record put in place of the old one. Comparison covers the stored members as they are, so amounts
 * are compared as texts and not as numbers.
 */
#pragma once

// The billing records built from payment gateway messages. Immutable values:
// built once, compared by value, lists copied out of the message.

#include "paymentgateway.pb.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tavin {

// The account with its balance (a decimal rouble text, shown, never computed with).
class PaymentAccount {
    // A gadget has properties but no QObject identity or signals, which is what lets the record be
    // copied and compared. CONSTANT properties announce no change, so a view sees new values only
    // when it is handed a new record.
    Q_GADGET
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString accountId READ accountId CONSTANT)
    Q_PROPERTY(QString balance READ balance CONSTANT)
public:
    PaymentAccount() = default;
    // Three texts of the same type stand side by side, so the compiler can't notice swapped
    // arguments. They are taken by value and moved, so a caller passing temporaries pays for no
    // extra copy.
    PaymentAccount(QString userId, QString accountId, QString balance)
        : m_userId(std::move(userId)), m_accountId(std::move(accountId)), m_balance(std::move(balance))
    {
    }
    // The text getters return references into the record: copy the result if it must outlive the
    // record, above all when the record is a temporary.
    const QString &userId() const { return m_userId; }
    const QString &accountId() const { return m_accountId; }
    const QString &balance() const { return m_balance; }
    // Balances are compared as written: "10" and "10.00" make two accounts unequal.
    bool operator==(const PaymentAccount &) const = default;

private:
    QString m_userId;
    QString m_accountId;
    QString m_balance;
};

class PaymentMethod {
    Q_GADGET
    Q_PROPERTY(QString provider READ provider CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QStringList currencies READ currencies CONSTANT)
    Q_PROPERTY(QStringList channels READ channels CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)
public:
    PaymentMethod() = default;
    // Three texts and then two lists follow one another, so keep the argument order in step with
    // paymentMethodFromProto; a swap inside either group compiles.
    PaymentMethod(QString provider, QString kind, QString displayName, QStringList currencies, QStringList channels,
                  bool active)
        : m_provider(std::move(provider)),
          m_kind(std::move(kind)),
          m_displayName(std::move(displayName)),
          m_currencies(std::move(currencies)),
          m_channels(std::move(channels)),
          m_active(active)
    {
    }
    const QString &provider() const { return m_provider; }
    const QString &kind() const { return m_kind; }
    const QString &displayName() const { return m_displayName; }
    const QStringList &currencies() const { return m_currencies; }
    const QStringList &channels() const { return m_channels; }
    bool active() const { return m_active; }
    // The order inside the lists counts: the same currencies listed in another order make two
    // methods unequal.
    bool operator==(const PaymentMethod &) const = default;

private:
    QString m_provider;
    QString m_kind;
    QString m_displayName;
    QStringList m_currencies;
    QStringList m_channels;
    // A default-constructed method is inactive until a message says otherwise.
    bool m_active = false;
};

// One recent deposit. Nothing reads its fields today; it keeps what tells two
// deposits apart and never the payment link or QR text.
class Deposit {
    Q_GADGET
    Q_PROPERTY(QString depositId READ depositId CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString amountRequestedRub READ amountRequestedRub CONSTANT)
    Q_PROPERTY(qint64 createdAt READ createdAt CONSTANT)
public:
    Deposit() = default;
    Deposit(QString depositId, QString status, QString amountRequestedRub, qint64 createdAt)
        : m_depositId(std::move(depositId)),
          m_status(std::move(status)),
          m_amountRequestedRub(std::move(amountRequestedRub)),
          m_createdAt(createdAt)
    {
    }
    const QString &depositId() const { return m_depositId; }
    const QString &status() const { return m_status; }
    const QString &amountRequestedRub() const { return m_amountRequestedRub; }
    qint64 createdAt() const { return m_createdAt; }
    // The status takes part, so a deposit that has moved on to another status no longer equals its
    // earlier copy, although the id is the same.
    bool operator==(const Deposit &) const = default;

private:
    QString m_depositId;
    QString m_status;
    QString m_amountRequestedRub;
    qint64 m_createdAt = 0;
};

// One balance movement. The amounts are decimal texts that may carry a sign
// and a decimal comma; createdAt is Unix seconds, 0 when the backend sent none.
class AccountTransaction {
    Q_GADGET
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString amountRub READ amountRub CONSTANT)
    Q_PROPERTY(QString amountUsd READ amountUsd CONSTANT)
    Q_PROPERTY(QString provider READ provider CONSTANT)
    Q_PROPERTY(QString reason READ reason CONSTANT)
    Q_PROPERTY(qint64 createdAt READ createdAt CONSTANT)
public:
    AccountTransaction() = default;
    // The rouble amount comes before the dollar amount, and all five texts have one type;
    // accountTransactionFromProto relies on this order.
    AccountTransaction(QString kind, QString amountRub, QString amountUsd, QString provider, QString reason,
                       qint64 createdAt)
        : m_kind(std::move(kind)),
          m_amountRub(std::move(amountRub)),
          m_amountUsd(std::move(amountUsd)),
          m_provider(std::move(provider)),
          m_reason(std::move(reason)),
          m_createdAt(createdAt)
    {
    }
    const QString &kind() const { return m_kind; }
    const QString &amountRub() const { return m_amountRub; }
    const QString &amountUsd() const { return m_amountUsd; }
    const QString &provider() const { return m_provider; }
    const QString &reason() const { return m_reason; }
    qint64 createdAt() const { return m_createdAt; }
    // No transaction id is kept, so two separate movements with the same kind, amounts, provider,
    // reason and second compare equal. Don't use equality to remove duplicates.
    bool operator==(const AccountTransaction &) const = default;

private:
    QString m_kind;
    QString m_amountRub;
    QString m_amountUsd;
    QString m_provider;
    QString m_reason;
    qint64 m_createdAt = 0;
};

// The flag and the amount are copied independently of each other, so amountRub may hold a text
// while alreadyRedeemed is true; read the flag as well as the amount.
class PromoCodeResult {
    Q_GADGET
    Q_PROPERTY(bool alreadyRedeemed READ alreadyRedeemed CONSTANT)
    Q_PROPERTY(QString amountRub READ amountRub CONSTANT)
public:
    PromoCodeResult() = default;
    PromoCodeResult(bool alreadyRedeemed, QString amountRub)
        : m_alreadyRedeemed(alreadyRedeemed), m_amountRub(std::move(amountRub))
    {
    }
    bool alreadyRedeemed() const { return m_alreadyRedeemed; }
    const QString &amountRub() const { return m_amountRub; }
    bool operator==(const PromoCodeResult &) const = default;

private:
    bool m_alreadyRedeemed = false;
    QString m_amountRub;
};

// That the card-binding state was loaded; it carries no data.
class CardBindingStatus {
    Q_GADGET
public:
    // With no members to compare, two of these are equal in every case; only the presence of a
    // value tells anything.
    bool operator==(const CardBindingStatus &) const = default;
};

PaymentMethod paymentMethodFromProto(const paymentgateway::PaymentMethodInfo &info);
Deposit depositFromProto(const paymentgateway::DepositInfo &info);
AccountTransaction accountTransactionFromProto(const paymentgateway::AccountTransactionInfo &info);
PromoCodeResult promoCodeResultFromResponse(const paymentgateway::ApplyPromoCodeResponse &response);

} // namespace tavin
