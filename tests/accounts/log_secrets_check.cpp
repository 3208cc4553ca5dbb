// After the whole suite: no line the log wrote carries a secret the tests sent
// or received (passwords, codes, phrases, tickets, challenge secrets, tokens).
#include "common/log_capture.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// An environment's TearDown runs after the last test, which lets one check cover the log of the
// whole run. A failed expectation there still fails the run.
class NoSecretsInTheLog : public ::testing::Environment {
public:
    void SetUp() override { m_capture = std::make_unique<tavin::test::LogCapture>(); }
    void TearDown() override
    {
        // Matching is by case-sensitive substring, so a prefix such as "secret-c-" covers each
        // value that starts with it, and "correct horse" also covers "correct horse battery". A
        // test that brings in a new secret needs an entry here to be covered.
        const QStringList secrets = {"pass-word-1",
                                     "pass-word-2",
                                     "challenge-secret-1",
                                     "access-a",
                                     "access-second",
                                     "access-first",
                                     "refresh-access",
                                     "kr-access",
                                     "kr-refresh",
                                     "new-access",
                                     "old-access",
                                     "access-r",
                                     "access-tg",
                                     "ticket-1",
                                     "123456",
                                     "654321",
                                     "abandon ability able",
                                     "backup-password-1",
                                     "proxy.example",
                                     "secret-c-",
                                     "correct horse",
                                     "secret-password",
                                     "1234567 8"};
        const QStringList lines = m_capture->lines();
        for (const QString &line : lines) {
            // EXPECT rather than ASSERT, so the loop goes on and reports each leaking line.
            for (const QString &secret : secrets)
                EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
        m_capture.reset();
    }

private:
    std::unique_ptr<tavin::test::LogCapture> m_capture;
};

// Registration happens during static initialisation, and GoogleTest then owns and deletes the
// object.
const auto *const g_logCheck = ::testing::AddGlobalTestEnvironment(new NoSecretsInTheLog);

} // namespace
