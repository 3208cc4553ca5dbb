#pragma once

// The device-limit dialog: the account's other devices (fixed when it opens),
// one of which the user removes to finish the refused sign-in without typing
// the credentials again. It closes with true once the sign-in went through;
// "Cancel" closes it with false and keeps the pending record.

#include "accounts/device_limit/pending_device_limit.h"

#include "ui/ui_host.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>
#include <vector>

namespace tavin {

class SessionController;

class DeviceLimitDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showDeviceLimitDialog")
    // [{deviceId, title, subtitle}], the non-current devices in the received order.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY textsChanged)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY textsChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

public:
    DeviceLimitDialogState(SessionController &session, UiHost *ui, const PendingDeviceLimit &pending,
                           QObject *parent = nullptr);

    QVariantList devices() const;
    QString bodyText() const;
    QString selectedId() const { return m_selectedId; }
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText.value_or(QString()); }
    bool canConfirm() const { return !m_selectedId.isEmpty() && !m_busy; }

    void attach(RouteHandle route)
    {
        m_route = std::move(route);
        m_shown = true;
    }
    void detach() { m_shown = false; }

    // A row was chosen (ignored while busy).
    Q_INVOKABLE void select(const QString &deviceId);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    QCoro::Task<> removeAndContinue();

signals:
    void changed();
    // The language changed: the texts read anew.
    void textsChanged();

private:
    SessionController &m_session;
    UiHost *m_ui;
    RouteHandle m_route;
    struct Row {
        QString id;
        QString name;
        QString platform;
    };
    std::vector<Row> m_rows;
    int m_effectiveLimit = 0;
    QString m_selectedId;
    bool m_busy = false;
    std::optional<QString> m_errorText;
    bool m_shown = false;
};

// Shows the dialog for the record and awaits it: true when it ended with a session.
QCoro::Task<bool> showDeviceLimitDialog(SessionController &session, UiHost *ui, PendingDeviceLimit pending);

} // namespace tavin
