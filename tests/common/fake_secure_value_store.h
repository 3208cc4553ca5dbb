#pragma once

#include "backend/secure_value_store.h"
#include "core/async.h"

#include <QMap>

#include <chrono>
#include <memory>

namespace tavin::test {

// An in-memory secure store. Every read and write takes a turn of the event
// loop, as the keyring does, so concurrent users interleave. A call still
// waiting when its store is destroyed (a detached sign-out outliving its
// test) ends without touching it.
class FakeSecureValueStore : public SecureValueStore {
public:
    ~FakeSecureValueStore() override { *m_alive = false; }

    QCoro::Task<std::optional<QString>> read(QString key, bool migrate) override
    {
        ++reads;
        lastReadMigrated = migrate;
        const std::shared_ptr<bool> alive = m_alive;
        ++m_inFlight;
        co_await delay(std::chrono::milliseconds(1));
        if (!*alive)
            co_return std::nullopt;
        --m_inFlight;
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }

    QCoro::Task<> write(QString key, std::optional<QString> value) override
    {
        ++writes;
        const std::shared_ptr<bool> alive = m_alive;
        ++m_inFlight;
        co_await delay(std::chrono::milliseconds(1));
        if (!*alive)
            co_return;
        --m_inFlight;
        if (value && !value->trimmed().isEmpty())
            values.insert(key, value->trimmed());
        else
            values.remove(key);
    }

    QMap<QString, QString> values;
    int reads = 0;
    int writes = 0;
    bool lastReadMigrated = false;
    // Reads and writes that have not answered yet.
    int inFlight() const { return m_inFlight; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_inFlight = 0;
};

} // namespace tavin::test
