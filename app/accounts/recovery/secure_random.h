#pragma once

#include <QByteArray>

namespace tavin {

// A cryptographically secure source of random bytes; tests script their own.
class SecureRandom {
public:
    virtual ~SecureRandom() = default;
    // `count` random bytes; fails rather than returning weak ones.
    virtual QByteArray bytes(int count) = 0;

    // OpenSSL's RAND_bytes; safe on any thread.
    static SecureRandom &system();
};

} // namespace tavin
