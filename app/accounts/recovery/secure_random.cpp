/*
 * Supplies random bytes from OpenSSL through one stateless object shared by the whole process. A
 * failed draw throws, so the uninitialised buffer is not handed out unfilled.
 */
#include "accounts/recovery/secure_random.h"

#include "core/app_exception.h"

#include <openssl/rand.h>

namespace tavin {

namespace {
class OpenSslRandom : public SecureRandom {
public:
    QByteArray bytes(int count) override
    {
        QByteArray data(count, Qt::Uninitialized);
        if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(data.data()), count) != 1)
            throw StateError(QStringLiteral("The secure random source failed"));
        return data;
    }
};
} // namespace

SecureRandom &SecureRandom::system()
{
    static OpenSslRandom random;
    return random;
}

} // namespace tavin
