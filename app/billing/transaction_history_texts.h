/*
 * Exposes the sheet's strings to QML as read-only properties of one singleton. Each getter asks
 * its Tr4 for the current text at every read, so nothing is cached here; QML bindings read again
 * only when languageChanged is emitted, which all the properties name as their notifier.
 */
#pragma once

// Texts of the transaction history sheet.

#include "settings/shared_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

namespace history_texts {
extern const Tr4 title, refresh, empty;
// A reference, so the shared text is used in place, not copied.
inline constexpr const Tr4 &close = shared_texts::close;
} // namespace history_texts

class HistoryTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(QString refresh READ refresh NOTIFY languageChanged)
    Q_PROPERTY(QString empty READ empty NOTIFY languageChanged)
    Q_PROPERTY(QString close READ close NOTIFY languageChanged)

public:
    explicit HistoryTexts(QObject *parent = nullptr);
    QString title() const { return history_texts::title.current(); }
    QString refresh() const { return history_texts::refresh.current(); }
    QString empty() const { return history_texts::empty.current(); }
    QString close() const { return history_texts::close.current(); }

signals:
    void languageChanged();
};

} // namespace tavin
