/*
 * Holds the fixed wording of the referral card in English, Russian, Chinese and Arabic, in that
 * order in every row. Texts that other screens use too are references to the shared rows, so their
 * wording is changed at the source. The rest are compile-time constants of this namespace; the one
 * template, added, needs its amount filled in before it is shown.
 */
#pragma once

// Texts of the account screen's referral card and its promo code field. A
// row with an amount is a template ("%1"); Arabic isolates the amount
// (U+2066…U+2069).

#include "billing/billing_texts.h"
#include "settings/payment_texts.h"
#include "settings/shared_texts.h"
#include "settings/texts.h"

namespace tavin::referral_texts {

inline constexpr Tr4 title{"Referral program", "Реферальная программа", "推荐计划", "برنامج الإحالة"};
// Names both conditions, the subscription and the claimed bonus, because a friend who did only one
// is not counted yet; keep the two in each language.
inline constexpr Tr4 intro{
    "Invite friends with your link. Friends count after they subscribe to Tavin News and claim the channel bonus.",
    "Приглашайте друзей по своей ссылке. Друг засчитывается, когда подпишется на Tavin News и получит бонус за канал.",
    "通过您的链接邀请好友。好友订阅 Tavin News 并领取频道奖励后即被计入。",
    "ادعُ أصدقاءك برابطك. يُحتسب الصديق بعد اشتراكه في Tavin News وحصوله على مكافأة القناة."};
// The heading of the card that asks for Telegram (its button reads the same).
inline constexpr const Tr4 &linkTelegramTitle = billing_texts::linkTelegram;
// Adjacent literals without a comma form one string, so the space that ends the first half
// matters. A comma between them would push the later texts one language on.
inline constexpr Tr4 linkTelegramText{
    "The referral program starts working after Telegram is linked. Tavin uses it to confirm your profile, channel "
    "subscription, and invited friends.",
    "Реферальная программа заработает после привязки Telegram. Через него Tavin подтверждает ваш профиль, подписку на "
    "канал и приглашённых друзей.",
    "绑定 Telegram 后推荐计划才会生效。Tavin 通过它确认您的个人资料、频道订阅和受邀好友。",
    "يبدأ برنامج الإحالة بالعمل بعد ربط Telegram. يستخدمه Tavin لتأكيد ملفك الشخصي واشتراكك في القناة والأصدقاء "
    "المدعوّين."};
// A reference, so the label follows the wording in billing_texts.
inline constexpr const Tr4 &promoCode = billing_texts::promoCode;
inline constexpr Tr4 notReady{"Not ready yet", "Пока не готово", "尚未就绪", "غير جاهز بعد"};
inline constexpr Tr4 copyPromoCode{"Copy promo code", "Скопировать промокод", "复制优惠码", "نسخ الرمز الترويجي"};
inline constexpr Tr4 confirmedReferrals{"Confirmed referrals", "Подтверждено", "已确认的推荐", "الإحالات المؤكدة"};
inline constexpr Tr4 referralSpend{"Referral spend", "Траты рефералов", "推荐消费", "إنفاق المُحالين"};
inline constexpr Tr4 inviteLink{"Invite link", "Ссылка", "邀请链接", "رابط الدعوة"};
inline constexpr Tr4 copyLink{"Copy link", "Скопировать ссылку", "复制链接", "نسخ الرابط"};
// The 5 and the +1 are written into the text, not filled in, so a change of the reward means
// editing all four languages; Arabic says the extra month in words.
inline constexpr Tr4 rewardNote{"Reward: 5 confirmed referrals give +1 month of VPN access.",
                                "Награда: 5 подтверждённых рефералов дают +1 месяц доступа к VPN.",
                                "奖励：5 位已确认的推荐可获得 +1 个月 VPN 使用权。",
                                "المكافأة: 5 إحالات مؤكدة تمنحك شهرًا إضافيًا من الوصول إلى VPN."};

// --- the promo code field ---
inline constexpr Tr4 promoTitle{"Apply promo code", "Применить промокод", "使用优惠码", "تطبيق رمز ترويجي"};
inline constexpr Tr4 promoSubtitle{"Enter a code and the bonus will be added to your balance.",
                                   "Введите код, и бонус поступит на ваш баланс.", "输入代码，奖励将添加到您的余额。",
                                   "أدخل الرمز وستُضاف المكافأة إلى رصيدك."};
inline constexpr Tr4 promoHint{"Enter promo code", "Введите промокод", "输入优惠码", "أدخل الرمز الترويجي"};
// Local name for the shared button text. A wording for this card alone would need a Tr4 of its own
// in place of the reference.
inline constexpr const Tr4 &apply = shared_texts::apply;
inline constexpr Tr4 applying{"Applying...", "Применяем...", "正在使用...", "جارٍ التطبيق..."};
inline constexpr const Tr4 &enterCode = promoCodeRequiredText;
inline constexpr Tr4 alreadyApplied{"This promo code has already been applied.", "Этот промокод уже применён.",
                                    "此优惠码已使用过。", "سبق تطبيق هذا الرمز الترويجي."};
// %1: normalizeMoneyAmount of the bonus.
inline constexpr Tr4 added{"+%1 ₽ added to your balance.", "+%1 ₽ зачислено на ваш баланс.",
                           "已向您的余额添加 +%1 ₽。", "أُضيف \u2066+%1 ₽\u2069 إلى رصيدك."};

// --- snack bars ---
inline constexpr Tr4 linkCopied{"Referral link copied", "Реферальная ссылка скопирована", "推荐链接已复制",
                                "تم نسخ رابط الإحالة"};
// Kept apart from linkCopied because the Russian participle agrees with its noun: "скопирована"
// for the link, "скопирован" for the code.
inline constexpr Tr4 codeCopied{"Promo code copied", "Промокод скопирован", "优惠码已复制", "تم نسخ الرمز الترويجي"};

} // namespace tavin::referral_texts
