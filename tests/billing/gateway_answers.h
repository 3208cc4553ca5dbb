/*
 * Gives tests the strings under which the server files its scripted answers and call counts, and a
 * short way to build a successful reply. A test passes one of the paths together with an answer to
 * the server. The constants are inline, so all sources that include the header share one object
 * for each.
 */
#pragma once

// The method paths the billing tests' peers script on the TLS test server
// (the payment gateway's and the billing calls of UserManager and
// XrayManager) and a success answer of any response.

#include "common/session_test_support.h"

#include <string>

namespace tavin::test {

// Has the gRPC form "/package.Service/" with the closing slash, so adding "GetStatus" gives a
// complete path. It must stay above the constants built from it.
inline const std::string kGw = "/paymentgateway.PaymentGateway/";
inline const std::string kAccount = kGw + "GetMyAccount";
inline const std::string kStatus = kGw + "GetStatus";
inline const std::string kMethods = kGw + "ListPaymentMethods";
inline const std::string kDeposits = kGw + "ListMyDeposits";
inline const std::string kTransactions = kGw + "ListMyAccountTransactions";
inline const std::string kCard = kGw + "GetCardBindingStatus";
inline const std::string kFiat = kGw + "InitFiatDeposit";
inline const std::string kCrypto = kGw + "InitCryptoDeposit";
inline const std::string kInit = kGw + "InitDeposit";
inline const std::string kPromo = kGw + "ApplyPromoCode";

inline const std::string kUm = "/usermanager.UserManager/";
inline const std::string kPurchase = kUm + "PurchaseSubscriptionWithBalance";
inline const std::string kSetAutoRenew = kUm + "SetAutoRenew";
inline const std::string kAutoRenewStatus = kUm + "GetAutoRenewStatus";
inline const std::string kSetAutoTopUp = kUm + "SetTrafficAutoTopUp";
inline const std::string kAutoTopUpStatus = kUm + "GetTrafficAutoTopUpStatus";
inline const std::string kBuySeat = kUm + "PurchaseExtraDeviceSeat";
inline const std::string kCancelSeat = kUm + "CancelExtraDeviceSeat";
inline const std::string kClaim = kUm + "ClaimChannelSubscriptionReward";
inline const std::string kRewardStatus = kUm + "GetChannelSubscriptionRewardStatus";
inline const std::string kReferral = kUm + "GetReferralInfo";
inline const std::string kDevices = kUm + "ListAccountDevices";

// Written out in full, as this service has no package in front of its name.
inline const std::string kBuyPackage = "/XrayManager/PurchaseTrafficPackageWithBalance";

// Works for any message with a success field. The message is taken by value, so the caller's own
// copy keeps its flag.
template <typename M>
inline ScriptedAnswer ok(M message)
{
    message.set_success(true);
    return ScriptedAnswer::reply(message);
}

} // namespace tavin::test
