#pragma once

// The client version policy as a test scripts it: features switched off one
// by one or all at once, the text shown for a refusal, an answer held until
// the test releases it; every feature asked for is recorded. Install it with
// setClientVersionPolicy for the test's run.

#include "backend/client_version_policy.h"
#include "core/async.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace tavin::test {

class FakeVersionPolicy : public ClientVersionPolicy {
public:
    QCoro::Task<> refresh(bool) override
    {
        ++refreshes;
        co_return;
    }
    QCoro::Task<bool> isFeatureAllowed(QString feature) override
    {
        asked << feature;
        if (const auto held = hold)
            co_await held->wait();
        co_return !isFeatureDisabled(feature);
    }
    bool isFeatureDisabled(const QString &feature) const override { return !allowed || disabled.contains(feature); }
    QString userMessage() const override { return message; }

    // False: every feature is switched off (the build is no longer supported).
    bool allowed = true;
    QSet<QString> disabled;
    QString message;
    QStringList asked;
    int refreshes = 0;
    // Set: every answer waits for it.
    std::shared_ptr<SharedResult<>> hold;
};

} // namespace tavin::test
