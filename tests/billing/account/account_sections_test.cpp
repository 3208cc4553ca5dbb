// The account screen's traffic section and referral card as values: the
// quota's thresholds and texts, the package tiles and the bytes a package
// from the balance credits, the invite link, its shortened form and the
// card's content for linked and unlinked accounts.
#include "billing/account/account_referral.h"
#include "billing/account/account_traffic.h"

#include "settings/app_localizations.h"

#include "usermanager.pb.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <limits>

using namespace tavin;

namespace {

// Shifted as a 64-bit value, so that multiples such as 50 * GiB are computed in 64 bits and do not
// overflow an int.
constexpr std::int64_t GiB = std::int64_t(1) << 30;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Only the balance is required. With the defaults, nothing is used, the reported total is zero and
// the limit is not exceeded.
TrafficQuotaSummary quota(std::int64_t balance, std::int64_t used = 0, std::int64_t total = 0, bool exceeded = false)
{
    TrafficQuotaSummary summary;
    summary.routeCode = "TAVIN_5G";
    summary.balanceBytes = balance;
    summary.usedBytes = used;
    summary.totalBytes = total;
    summary.quotaLimitExceeded = exceeded;
    return summary;
}

TEST(TrafficSection, StateAndStatusAtTheThresholds)
{
    struct Row {
        std::int64_t balance;
        bool exceeded;
        const char *state;
        const char *status;
        const char *available;
    };
    // The low state includes exactly 1 GiB and one byte more is normal, although both amounts read
    // "1.0 GB". A negative balance is shown as 0. 125 * GiB / 10 multiplies first, which gives
    // exactly 12.5 GiB in whole bytes.
    const Row rows[] = {
        {0, false, "exhausted", "Traffic ended", "0 GB"},
        {-5, false, "exhausted", "Traffic ended", "0 GB"},
        {GiB, false, "low", "Less than 1 GB left", "1.0 GB"},
        {GiB + 1, false, "normal", "1.0 GB available", "1.0 GB"},
        {GiB / 4, false, "low", "Less than 1 GB left", "0.25 GB"},
        // The limit wins over a large balance, which "Available" still shows.
        {50 * GiB, true, "exhausted", "Traffic ended", "50 GB"},
        {125 * GiB / 10, false, "normal", "12.5 GB available", "12.5 GB"},
    };
    for (const Row &row : rows) {
        const TrafficSectionView view =
            trafficSectionView(quota(row.balance, 0, 0, row.exceeded), lookupAppLocalizations("en"));
        EXPECT_EQ(view.state, row.state) << row.balance;
        EXPECT_EQ(view.statusText, row.status) << row.balance;
        EXPECT_EQ(view.availableText, row.available) << row.balance;
    }
    // Balance, used and total are all zero here, so the fraction must come out as 0 and not as the
    // result of 0 / 0.
    EXPECT_EQ(trafficSectionView(quota(0), lookupAppLocalizations("en")).remainingFraction, 0.0);
}

TEST(TrafficSection, UsedRaisesTheTotalToUsedPlusBalance)
{
    const AppLocalizations &en = lookupAppLocalizations("en");
    // Used 3 plus balance 2 is 5, more than the reported total of 4, so 5.0 is shown. In the next
    // case the reported 20 is larger and stays.
    EXPECT_EQ(trafficUsedText(quota(2 * GiB, 3 * GiB, 4 * GiB), en), "3.0 / 5.0 GB");
    EXPECT_EQ(trafficUsedText(quota(2 * GiB, 3 * GiB, 20 * GiB), en), "3.0 / 20 GB");
    // The sum saturates instead of wrapping to a negative total.
    EXPECT_EQ(trafficUsedText(quota(kMax, kMax), en), "8589934592 / 8589934592 GB");
}

// Every amount of the section writes the gigabyte as the plans sheet does in
// that language, not a Latin "GB" beside Cyrillic or Arabic words.
TEST(TrafficSection, TheGigabyteIsWrittenOneWayPerLanguage)
{
    // The credited amount leads the line and the gift follows as its own part: 10 and 2 are
    // written side by side, not added up to 12.
    TrafficPackage package;
    package.creditedGb = 10;
    package.giftGb = 2;
    struct Row {
        const char *language;
        QString available, used, status, amountLine;
    };
    const Row rows[] = {
        {"en", "2.0 GB", "3.0 / 5.0 GB", "2.0 GB available", "10 GB · +2 GB gift"},
        {"ru", "2.0 ГБ", "3.0 / 5.0 ГБ", "Доступно 2.0 ГБ", "10 ГБ · +2 ГБ в подарок"},
        {"zh", "2.0 GB", "3.0 / 5.0 GB", "可用 2.0 GB", "10 GB · 赠送 +2 GB"},
        {"ar", "\u20662.0\u2069 غيغابايت", "\u20663.0 / 5.0\u2069 غيغابايت", "متاح \u20662.0\u2069 غيغابايت",
         "\u206610\u2069 غيغابايت · \u2066+2\u2069 غيغابايت هدية"},
    };
    for (const Row &row : rows) {
        // Names the language in each failure, as the checks below do not print it.
        SCOPED_TRACE(row.language);
        const AppLocalizations &l10n = lookupAppLocalizations(row.language);
        const TrafficSectionView view = trafficSectionView(quota(2 * GiB, 3 * GiB, 4 * GiB), l10n);
        EXPECT_EQ(view.availableText, row.available);
        EXPECT_EQ(view.usedText, row.used);
        EXPECT_EQ(view.statusText, row.status);
        EXPECT_EQ(packageAmountLine(package, l10n), row.amountLine);
    }
}

TEST(TrafficSection, PackageTiles)
{
    TrafficPackage withGift;
    withGift.packageId = "p10";
    withGift.displayNameEn = "10 GB pack";
    withGift.creditedGb = 10;
    withGift.giftGb = 2;
    withGift.priceRub = 1990;
    withGift.purchaseEnabled = true;
    // Copied from the first package, so name and price are equal and the two differ in id, amounts
    // and availability.
    TrafficPackage plain = withGift;
    plain.packageId = "p5";
    plain.creditedGb = 5;
    plain.giftGb = 0;
    plain.purchaseEnabled = false;

    EXPECT_EQ(packageAmountLine(withGift, lookupAppLocalizations("en")), "10 GB · +2 GB gift");
    // Without a gift the line ends after the credited amount, with no separator and no "+0".
    EXPECT_EQ(packageAmountLine(plain, lookupAppLocalizations("en")), "5 GB");
    EXPECT_EQ(packagePriceText(withGift), "1990 ₽");

    TrafficQuotaSummary summary = quota(3 * GiB);
    // A balance alone makes no offers; they come from the packages in the summary.
    EXPECT_TRUE(trafficSectionView(summary, lookupAppLocalizations("en")).offers.isEmpty());
    summary.packages = {withGift, plain};
    const QVariantList offers = trafficSectionView(summary, lookupAppLocalizations("en")).offers;
    // An ASSERT, as the lines below index into the list.
    ASSERT_EQ(offers.size(), 2);
    const QVariantMap first = offers[0].toMap();
    EXPECT_EQ(first["name"].toString(), "10 GB pack");
    EXPECT_EQ(first["enabled"].toBool(), true);
    // The index is the package's position in the summary's list, counted from zero, and the
    // package that is not on sale keeps its place.
    EXPECT_EQ(offers[1].toMap()["index"].toInt(), 1);
    EXPECT_EQ(offers[1].toMap()["enabled"].toBool(), false);
}

TEST(TrafficSection, FallbackCreditedBytes)
{
    struct Row {
        std::int64_t bytes, creditedGb, purchasedGb, giftGb, expected;
    };
    // The first amount that is set wins: bytes, then credited gigabytes, then purchased plus gift.
    // So {0, 3, 10, 2} gives 3 GiB and not 12, and without the 3 it gives 10 + 2 = 12 GiB. A sum
    // of zero, as in 5 and -5, credits nothing.
    const Row rows[] = {
        {7, 3, 10, 2, 7},
        {0, 3, 10, 2, 3 * GiB},
        {0, 0, 10, 2, 12884901888},
        {0, 0, 0, 0, 0},
        {0, 0, 5, -5, 0},
        // GB × 2^30 and the sum saturate at the largest 64-bit value.
        {0, std::int64_t(1) << 40, 0, 0, kMax},
        {0, 0, kMax, kMax, kMax},
    };
    for (const Row &row : rows) {
        TrafficPackage package;
        package.creditedBytes = row.bytes;
        package.creditedGb = row.creditedGb;
        package.purchasedGb = row.purchasedGb;
        package.giftGb = row.giftGb;
        EXPECT_EQ(packageFallbackCreditedBytes(package), row.expected) << row.creditedGb << " " << row.purchasedGb;
    }
}

TEST(ReferralCard, InviteLinkAndItsShortForm)
{
    // Without an id there is no link at all, not one that ends in a bare "ref_".
    EXPECT_EQ(referralInviteLink("  "), "");
    EXPECT_EQ(referralInviteLink(" 42 "), "https://t.me/TavinVpnBot?start=ref_42");
    // An id is one query value: "&" and "#" add no parameter and no fragment.
    const QUrl hostile(referralInviteLink("7&admin=1#x"));
    // Decoded, the query shows the whole id again. The next line parses the encoded form, where
    // the id's "&" no longer separates parameters and one item is left.
    EXPECT_EQ(hostile.query(QUrl::FullyDecoded), "start=ref_7&admin=1#x");
    EXPECT_EQ(QUrlQuery(hostile).queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_FALSE(hostile.hasFragment());

    EXPECT_EQ(shortenReferralLink("  "), "");
    // The scheme and the fragment are dropped and the query is kept, since it carries the invite.
    EXPECT_EQ(shortenReferralLink("https://t.me/TavinVpnBot?start=ref_42#frag"), "t.me/TavinVpnBot?start=ref_42");
    EXPECT_EQ(shortenReferralLink("not a link"), "not a link");
    // 38 characters once the scheme is gone stay whole; 39 are cut to 24 + "..." + 10.
    const QString at38 = "https://t.me/Bot?start=ref_" + QString(19, 'a');
    ASSERT_EQ(shortenReferralLink(at38).size(), 38);
    EXPECT_EQ(shortenReferralLink(at38), at38.mid(8));
    const QString at39 = at38 + 'b';
    // The head is cut from the text without its scheme, and the tail is the last ten characters of
    // the link.
    EXPECT_EQ(shortenReferralLink(at39), at39.mid(8, 24) + "..." + at39.right(10));
    // 24 + 3 + 10 = 37, so the cut form is shorter than the longest text that stays whole.
    EXPECT_EQ(shortenReferralLink(at39).size(), 37);
}

TEST(ReferralCard, ProgressLabel)
{
    // Below five the label counts towards the goal, as in "4/5". From five on it is the bare
    // count, so 7 never reads "7/5".
    const std::pair<std::uint64_t, const char *> rows[] = {{0, "0/5"}, {4, "4/5"}, {5, "5"}, {7, "7"}};
    for (const auto &[count, label] : rows)
        EXPECT_EQ(referralProgressLabel(count), label) << count;
}

TEST(ReferralCard, ContentLinkedAndUnlinked)
{
    // Code and amount are padded with blanks, so the expected texts below also prove the trimming.
    usermanager::GetReferralInfoResponse info;
    info.set_referral_code("  FRIEND1 ");
    info.set_referrals_total(4);
    info.set_referrals_spent_rub(" 350.00 ");

    ReferralInputs unlinked;
    // The inputs keep a pointer to the response, which therefore has to outlive every view built
    // from them.
    unlinked.info = &info;
    unlinked.profileUserId = "42";
    // Without a linked Telegram account the code and the link are withheld even though both could
    // be built; progress and spending are still shown.
    ReferralSectionView view = referralSectionView(unlinked);
    EXPECT_FALSE(view.telegramLinked);
    EXPECT_EQ(view.code, "");
    EXPECT_EQ(view.inviteLink, "");
    EXPECT_EQ(view.progressLabel, "4/5");
    EXPECT_EQ(view.spendText, "350.00 ₽");

    ReferralInputs linked = unlinked;
    linked.telegramLinked = true;
    view = referralSectionView(linked);
    EXPECT_EQ(view.code, "FRIEND1");
    EXPECT_TRUE(view.inviteLink.endsWith("start=ref_42"));
    EXPECT_EQ(view.shortLink, "t.me/TavinVpnBot?start=ref_42");
    // The payment account's id wins over the profile's; a blank one does not.
    linked.accountUserId = " 7 ";
    EXPECT_TRUE(referralSectionView(linked).inviteLink.endsWith("start=ref_7"));
    linked.accountUserId = "  ";
    EXPECT_TRUE(referralSectionView(linked).inviteLink.endsWith("start=ref_42"));

    // A response with no amount reads the same as having no response at all, which the `nothing`
    // case below checks.
    usermanager::GetReferralInfoResponse noAmount;
    linked.info = &noAmount;
    EXPECT_EQ(referralSectionView(linked).spendText, "0 ₽");

    // Linked but with neither info nor an id: the counters show their zero forms and the link
    // stays empty, because there is nobody to credit.
    ReferralInputs nothing;
    nothing.telegramLinked = true;
    view = referralSectionView(nothing);
    EXPECT_EQ(view.progressLabel, "0/5");
    EXPECT_EQ(view.spendText, "0 ₽");
    EXPECT_EQ(view.inviteLink, "");
    EXPECT_TRUE(view.promoShown);
    nothing.promoDisabled = true;
    EXPECT_FALSE(referralSectionView(nothing).promoShown);
}

} // namespace
