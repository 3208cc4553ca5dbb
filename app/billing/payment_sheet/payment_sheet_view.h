#pragma once

// What the payment sheet shows, as one value its state publishes whenever
// something shown changed (a step, a field, the methods, the language). QML
// reads it by property; the lists hold plain maps:
//   methods:  {entry: "tile"|"locked"|"note", id, title, subtitle, accent, glyph, action}
//   presets:  {amount, label, selected}
//   cryptoChips: {code, selected}

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavin {

struct PaymentSheetView {
    Q_GADGET
    QML_VALUE_TYPE(paymentSheetView)
    Q_PROPERTY(int step MEMBER step)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool closable MEMBER closable)
    Q_PROPERTY(QVariantList methods MEMBER methods)
    Q_PROPERTY(QString formLabel MEMBER formLabel)
    Q_PROPERTY(bool fixedAmount MEMBER fixedAmount)
    Q_PROPERTY(QString fixedAmountText MEMBER fixedAmountText)
    Q_PROPERTY(QVariantList presets MEMBER presets)
    Q_PROPERTY(bool cryptoShown MEMBER cryptoShown)
    Q_PROPERTY(QVariantList cryptoChips MEMBER cryptoChips)
    Q_PROPERTY(bool starsNoticeShown MEMBER starsNoticeShown)
    Q_PROPERTY(bool submitEnabled MEMBER submitEnabled)
    Q_PROPERTY(QString submitLabel MEMBER submitLabel)
    Q_PROPERTY(QString loadingLine MEMBER loadingLine)
    Q_PROPERTY(bool preparingInvoiceShown MEMBER preparingInvoiceShown)
    Q_PROPERTY(bool successPending MEMBER successPending)
    Q_PROPERTY(QString successTitle MEMBER successTitle)
    Q_PROPERTY(QString successText MEMBER successText)
    Q_PROPERTY(QString linkUrl MEMBER linkUrl)
    Q_PROPERTY(QString linkHost MEMBER linkHost)
    Q_PROPERTY(QString linkError MEMBER linkError)
    Q_PROPERTY(QString errorText MEMBER errorText)

public:
    int step = 0;
    QString title;
    // The header's close button (absent while loading).
    bool closable = true;
    QVariantList methods;
    QString formLabel;
    bool fixedAmount = false;
    QString fixedAmountText;
    QVariantList presets;
    bool cryptoShown = false;
    QVariantList cryptoChips;
    bool starsNoticeShown = false;
    bool submitEnabled = false;
    QString submitLabel;
    QString loadingLine;
    bool preparingInvoiceShown = false;
    bool successPending = false;
    QString successTitle;
    QString successText;
    // The payment link card: shown when linkUrl is not empty.
    QString linkUrl;
    QString linkHost;
    // The launcher could not hand the link to any application; empty otherwise.
    QString linkError;
    QString errorText;

    bool operator==(const PaymentSheetView &) const = default;
};

} // namespace tavin
