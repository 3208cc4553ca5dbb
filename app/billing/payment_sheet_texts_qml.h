#pragma once

// The QML faces of the payment sheet: `import Tavin.Billing` gives the
// singleton PaymentTexts (its fixed texts, following the application
// language; texts with values come in the sheet state's view) and
// PaymentPalette (the methods' accent colours).

#include "billing/payment_sheet_texts.h"

#include "settings/texts_face.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class PaymentTexts : public TextsFace {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString back READ back NOTIFY languageChanged)
    Q_PROPERTY(QString enterAmount READ enterAmount NOTIFY languageChanged)
    Q_PROPERTY(QString paymentCurrency READ paymentCurrency NOTIFY languageChanged)
    Q_PROPERTY(QString starsNotice READ starsNotice NOTIFY languageChanged)
    Q_PROPERTY(QString processingPayment READ processingPayment NOTIFY languageChanged)
    Q_PROPERTY(QString preparingInvoice READ preparingInvoice NOTIFY languageChanged)
    Q_PROPERTY(QString openSecurePayment READ openSecurePayment NOTIFY languageChanged)
    Q_PROPERTY(QString done READ done NOTIFY languageChanged)
    Q_PROPERTY(QString paymentError READ paymentError NOTIFY languageChanged)
    Q_PROPERTY(QString tryAgain READ tryAgain NOTIFY languageChanged)
    Q_PROPERTY(QString close READ close NOTIFY languageChanged)
    Q_PROPERTY(QString telegramStars READ telegramStars NOTIFY languageChanged)
    Q_PROPERTY(QString telegramMustBeLinked READ telegramMustBeLinked NOTIFY languageChanged)
    Q_PROPERTY(QString openAccountSecurity READ openAccountSecurity NOTIFY languageChanged)

public:
    using TextsFace::TextsFace;

    QString back() const { return payment_sheet_texts::back.in(l()); }
    QString enterAmount() const { return payment_sheet_texts::enterAmount.in(l()); }
    QString paymentCurrency() const { return payment_sheet_texts::paymentCurrency.in(l()); }
    QString starsNotice() const { return payment_sheet_texts::starsNotice.in(l()); }
    QString processingPayment() const { return payment_sheet_texts::processingPayment.in(l()); }
    QString preparingInvoice() const { return payment_sheet_texts::preparingInvoice.in(l()); }
    QString openSecurePayment() const { return payment_sheet_texts::openSecurePayment.in(l()); }
    QString done() const { return payment_sheet_texts::done.in(l()); }
    QString paymentError() const { return payment_sheet_texts::paymentError.in(l()); }
    QString tryAgain() const { return payment_sheet_texts::tryAgain.in(l()); }
    QString close() const { return payment_sheet_texts::close.in(l()); }
    QString telegramStars() const { return payment_sheet_texts::telegramStars.in(l()); }
    QString telegramMustBeLinked() const { return payment_sheet_texts::telegramMustBeLinked.in(l()); }
    QString openAccountSecurity() const { return payment_sheet_texts::openAccountSecurity.in(l()); }
};

class PaymentPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor balance READ balance CONSTANT)
    Q_PROPERTY(QColor crypto READ crypto CONSTANT)
    Q_PROPERTY(QColor stars READ stars CONSTANT)

public:
    using QObject::QObject;

    static QColor card() { return QColor(0x25, 0x63, 0xEB); }
    static QColor balance() { return QColor(0x16, 0xA3, 0x4A); }
    static QColor crypto() { return QColor(0xD9, 0x77, 0x06); }
    static QColor stars() { return QColor(0x7C, 0x3A, 0xED); }
    // By the accent name of a method tile ("card", "balance", "crypto", "stars").
    Q_INVOKABLE static QColor accent(const QString &name);
};

} // namespace tavin
