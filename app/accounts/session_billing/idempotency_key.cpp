/*
 * Builds purchase keys from the clock and a last-used number shared by all threads of the process.
 */
#include "accounts/session_billing/idempotency_key.h"

#include <algorithm>
#include <atomic>

namespace tavin {

QString makeIdempotencyKey(const QString &prefix, const Clock &clock)
{
    static std::atomic<qint64> last{0};
    const qint64 now = clock.now().toMSecsSinceEpoch();
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        // With 1000 used last and the clock at 990, the next number is 1001. A failed exchange
        // reloads previous, so the number is worked out again.
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return prefix + u'-' + QString::number(next);
}

} // namespace tavin
