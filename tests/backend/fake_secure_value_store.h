#pragma once

#include "backend/secure_value_store.h"
#include "core/async.h"

#include <QMap>

#include <chrono>

namespace tavin::test {

// An in-memory secure store. Every read and write takes a turn of the event
// loop, as the keyring does, so concurrent users interleave.
class FakeSecureValueStore : public SecureValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key, bool migrate) override
    {
        ++reads;
        lastReadMigrated = migrate;
        co_await delay(std::chrono::milliseconds(1));
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }

    QCoro::Task<> write(QString key, std::optional<QString> value) override
    {
        ++writes;
        co_await delay(std::chrono::milliseconds(1));
        if (value && !value->trimmed().isEmpty())
            values.insert(key, value->trimmed());
        else
            values.remove(key);
    }

    QMap<QString, QString> values;
    int reads = 0;
    int writes = 0;
    bool lastReadMigrated = false;
};

} // namespace tavin::test
