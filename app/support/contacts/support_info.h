#pragma once

// What the settings screen's support section shows: the backend's support
// info (GetSupportInfo in the application language), the one-time link to the
// Telegram support bot, and the built-in contacts used when the backend cannot
// be reached.

#include "core/app_exception.h"

#include "usermanager.pb.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <QCoroTask>

namespace tavin {

class BackendApi;

struct SupportContact {
    // "email", "telegram" or "telegram_support_bot" (lower-cased); any other kind is a generic contact.
    QString kind;
    QString label;
    // What the user reads and copies.
    QString value;
    // What Open launches.
    QString url;

    static SupportContact fromLink(const usermanager::SupportInfoLink &link);
    // {kind, label, value, url}; fromMap reads the same keys (missing ones empty).
    QVariantMap toMap() const;
    static SupportContact fromMap(const QVariantMap &map);
    // The value, else the url.
    QString shownValue() const { return value.isEmpty() ? url : value; }
    friend bool operator==(const SupportContact &, const SupportContact &) = default;
};

struct SupportInfo {
    QString title;
    QString description;
    QString workingHours;
    QStringList quickActions;
    QList<SupportContact> contacts;

    // Fields as received, nothing trimmed or filtered.
    static SupportInfo fromResponse(const usermanager::GetSupportInfoResponse &response);
    // {title, description, workingHours, quickActions, contacts: [contact maps]}.
    QVariantMap toMap() const;
    // A contact of kind "telegram_support_bot" (any case) is listed.
    bool hasSupportBot() const;
    friend bool operator==(const SupportInfo &, const SupportInfo &) = default;
};

// A support call answered without success; the message is the backend's.
class SupportRequestException : public AppException {
public:
    explicit SupportRequestException(QString message);
    // The message, else "Support info request failed".
    QString textForm() const override;
};

// The built-in support info: Russian for a code beginning with "ru" (any
// case), English for every other one. Addresses and names are build settings.
SupportInfo fallbackSupportInfo(const QString &languageCode);

// What the support section asks of the backend.
class SupportRepository {
public:
    virtual ~SupportRepository() = default;
    // SupportRequestException for an answer without success; transport errors pass out.
    virtual QCoro::Task<SupportInfo> getSupportInfo(QString languageCode) = 0;
    // The bot's deep link when absolute, else built from the bot name and the
    // link token; SupportRequestException without either.
    virtual QCoro::Task<QUrl> createSupportTelegramLink() = 0;
    SupportInfo fallbackSupportInfo(const QString &languageCode) const
    {
        return tavin::fallbackSupportInfo(languageCode);
    }
};

// The link of a CreateSupportTelegramLink answer (see createSupportTelegramLink).
QUrl supportTelegramLinkOf(const usermanager::CreateSupportTelegramLinkResponse &response);

// Over a BackendApi (the process-wide one by default).
class BackendSupportRepository final : public SupportRepository {
public:
    explicit BackendSupportRepository(BackendApi *api = nullptr) : m_api(api) {}
    QCoro::Task<SupportInfo> getSupportInfo(QString languageCode) override;
    QCoro::Task<QUrl> createSupportTelegramLink() override;

private:
    BackendApi &api() const;
    BackendApi *m_api;
};

} // namespace tavin
