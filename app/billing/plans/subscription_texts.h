/*
 * Holds the wording of the billing screens as compile-time constants, each row giving its English,
 * Russian, Chinese and Arabic text in that fixed order. A row declared as a reference is another
 * name for a row kept elsewhere, so a change there shows here too. Templates that take a number of
 * days are filled from the inside out: daysCount makes the days text first, then that text goes
 * into accessFor, forDays or the %2 of priceForDays. SubscriptionTexts hands rows without
 * placeholders to QML; the templates stay on the C++ side, where their values can be filled in.
 */
#pragma once

// Texts of the plans sheet, the account screen's subscription section and
// the purchase messages around them. Rows with a value are templates
// ("%1", "%2") filled where they are used; an amount inside a
// sentence is isolated (U+2066…U+2069) so Arabic keeps it whole.

#include "billing/billing_texts.h"
#include "settings/backend_error_texts.h"
#include "settings/payment_texts.h"
#include "settings/plural_texts.h"
#include "settings/shared_texts.h"
#include "settings/texts.h"

namespace tavin::subscription_texts {

// --- the plans sheet ---
inline constexpr Tr4 choosePlanTitle{"Choose a plan", "Выберите тариф", "选择套餐", "اختر خطة"};
// The 3 is part of the wording, not a placeholder, and it is repeated in offerTitle, offerText,
// getFreeDays and the bonus messages below. A bonus of another length means editing them all,
// grammar included: Russian has "3 дня" but "5 дней".
inline constexpr Tr4 subtitleWithOffer{"Connect without limits and get 3 days free",
                                       "Подключайтесь без ограничений и получите 3 дня бесплатно",
                                       "无限制连接，并免费获得 3 天", "اتصل بلا حدود واحصل على 3 أيام مجانًا"};
inline constexpr Tr4 subtitleContinue{"Choose a plan to continue access", "Выберите тариф, чтобы продолжить доступ",
                                      "选择套餐以继续使用", "اختر خطة لمتابعة الوصول"};
// A failed reload only ends the loading, and SubscriptionPlansSheetState carries no error flag. An
// empty list with plansLoading false is the only trace it leaves, and a list whose plans were all
// dropped for their price looks the same.
inline constexpr Tr4 plansLoadFailed{"Could not load plans. Try again.",
                                     "Не удалось загрузить тарифы. Попробуйте ещё раз.", "无法加载套餐，请重试。",
                                     "تعذّر تحميل الخطط. حاول مرة أخرى."};
inline constexpr Tr4 dnsLeakNote{"DNS leak protection is included with every plan.",
                                 "Защита от утечек DNS входит в каждый тариф.", "每个套餐均包含 DNS 泄漏防护。",
                                 "الحماية من تسرّب DNS مضمّنة في كل خطة."};
// A number of days (the Russian form abbreviated, so one for every number;
// the Arabic forms those after a preposition take).
inline constexpr Plural4 daysCount{{"%1 day", "%1 days"},
                                   {"%1 дн.", "%1 дн.", "%1 дн."},
                                   "%1 天",
                                   {"%1 يوم", "يوم واحد", "يومين", "%1 أيام", "%1 يومًا", "%1 يوم"}};
// %1: daysCount.
inline constexpr Tr4 accessFor{"Access for %1", "Доступ на %1", "使用期 %1", "وصول لمدة %1"};
// %1: gigabytes.
inline constexpr Tr4 builtInTraffic{"Built-in traffic package: %1 GB Tavin 5G",
                                    "Встроенный пакет трафика: %1 ГБ Tavin 5G", "内含流量包：%1 GB Tavin 5G",
                                    "باقة بيانات مضمّنة: %1 غيغابايت Tavin 5G"};
// A sentence of its own without a number, so a plan with no package need not read "package: 0 GB"
// from builtInTraffic.
inline constexpr Tr4 noBuiltInTraffic{"Tavin 5G: no built-in traffic package included",
                                      "Tavin 5G: встроенный пакет трафика не входит", "Tavin 5G：不含内置流量包",
                                      "Tavin 5G: لا تتضمن باقة بيانات مدمجة"};
// The mode names are translated inside the sentence, so renaming a mode means editing this row in
// all four languages.
inline constexpr Tr4 trafficNotCharged{"Standard and Gaming modes: traffic is not charged",
                                       "Режимы «Стандарт» и «Игры»: трафик не тарифицируется",
                                       "标准与游戏模式：流量不计费", "وضعا «قياسي» و«الألعاب»: لا تُحتسب البيانات"};
// %1: whole roubles.
inline constexpr Tr4 priceRubles{"%1 ₽", "%1 ₽", "%1 ₽", "%1 ₽"};
// %1: daysCount.
inline constexpr Tr4 forDays{"for %1", "за %1", "%1", "مقابل %1"};
// %1: two decimals.
inline constexpr Tr4 pricePerWeek{"~%1 ₽/week", "~%1 ₽/нед.", "约 %1 ₽/周",
                                  "~\u2066%1 ₽\u2069/أسبوع"};
// The words do not name the plan, so they make sense only on the card itself; choosePlanNamed is
// the form that stands alone.
inline constexpr Tr4 choosePlan{"Choose plan", "Выбрать тариф", "选择此套餐", "اختيار الخطة"};
// A card's button as assistive tools name it: %1 is the plan's title.
inline constexpr Tr4 choosePlanNamed{"Choose plan %1", "Выбрать тариф %1", "选择套餐 %1", "اختيار الخطة %1"};
inline constexpr Tr4 processing{"Processing...", "Обработка...", "处理中...", "جارٍ المعالجة..."};
inline constexpr Tr4 offerTitle{"3 days free", "3 дня бесплатно", "免费 3 天", "3 أيام مجانًا"};
// Lists the steps in the order the user takes them. Of these, the sheet's state looks only at
// Telegram: without it claimTrial runs the linking alone, and openNewsChannel ignores the launch's
// result, so it does not tell whether the user subscribed.
inline constexpr Tr4 offerText{"Subscribe to Tavin News, sign in with Telegram, and claim 3 days of test access.",
                               "Подпишитесь на Tavin News, войдите через Telegram и получите 3 дня тестового доступа.",
                               "订阅 Tavin News，使用 Telegram 登录，即可领取 3 天试用。",
                               "اشترك في Tavin News، وسجّل الدخول عبر Telegram، واحصل على 3 أيام وصول تجريبي."};
inline constexpr Tr4 openChannel{"Open channel", "Открыть канал", "打开频道", "فتح القناة"};
// Names what claimTrial does once Telegram is linked; before that the same call only links, which
// is what linkTelegram says.
inline constexpr Tr4 getFreeDays{"Get 3 free days", "Получить 3 дня", "领取 3 天免费", "احصل على 3 أيام مجانية"};
// An alias, not a copy: editing the row in billing_texts changes every place that reads it. For
// different words here alone, replace the reference with a Tr4 of its own; readers that call in()
// need no change.
inline constexpr const Tr4 &linkTelegram = billing_texts::linkTelegram;
inline constexpr const Tr4 &close = shared_texts::close;

// --- the subscription section and the account page ---
inline constexpr const Tr4 &sectionTitle = billing_texts::subscription;
// Russian and Arabic agree in gender with their word for subscription ("подписка" is feminine,
// hence "Активна"), so this row and inactive do not fit a label with another noun.
inline constexpr Tr4 active{"Active", "Активна", "有效", "نشط"};
inline constexpr Tr4 inactive{"Inactive", "Неактивна", "未激活", "غير نشط"};
inline constexpr Tr4 plan{"Plan", "Тариф", "套餐", "الخطة"};
inline constexpr Tr4 price{"Price", "Цена", "价格", "السعر"};
inline constexpr Tr4 validUntil{"Valid until", "Действует до", "有效期至", "صالح حتى"};
// The same dash in every language, still a Tr4 so that it is read like the rows whose value it
// replaces.
inline constexpr Tr4 noValue{"—", "—", "—", "—"};
// %1: roubles; %2: daysCount.
inline constexpr Tr4 priceForDays{"%1 ₽ for %2", "%1 ₽ за %2", "%1 ₽ / %2", "\u2066%1 ₽\u2069 مقابل %2"};
inline constexpr Tr4 autoRenewal{"Auto-renewal", "Автопродление", "自动续费", "التجديد التلقائي"};
inline constexpr Tr4 loadingStatus{"Loading status...", "Загрузка статуса...", "正在加载状态...",
                                   "جارٍ تحميل الحالة..."};
// This and manualRenewal describe a standing setting; autoRenewOn and autoRenewOff further down
// report that it has just been changed.
inline constexpr Tr4 renewsAutomatically{"Subscription will renew automatically", "Подписка продлится автоматически",
                                         "订阅将自动续费", "سيتجدد الاشتراك تلقائيًا"};
inline constexpr Tr4 manualRenewal{"Manual renewal", "Ручное продление", "手动续费", "تجديد يدوي"};
inline constexpr Tr4 renewSubscription{"Renew subscription", "Продлить подписку", "续订", "تجديد الاشتراك"};
inline constexpr const Tr4 &profile = shared_texts::profile;
// A whole phrase, not "Subscription" joined to the active row: joining would leave a capital in
// the middle ("Подписка Активна") and fix one word order for all languages.
inline constexpr Tr4 subscriptionActive{"Subscription active", "Подписка активна", "订阅有效", "الاشتراك نشط"};
inline constexpr Tr4 subscriptionInactive{"Subscription inactive", "Подписка неактивна", "订阅未激活",
                                          "الاشتراك غير نشط"};
inline constexpr Tr4 buy{"Buy", "Купить", "购买", "شراء"};
// A traffic package's Buy as assistive tools name it: %1 is the package's name.
inline constexpr Tr4 buyNamed{"Buy %1", "Купить %1", "购买 %1", "شراء %1"};
inline constexpr const Tr4 &topUpAccount = billing_texts::topUpAccount;
inline constexpr const Tr4 &back = shared_texts::back;
// The account security card's title.
inline constexpr Tr4 security{"Security", "Безопасность", "安全", "الأمان"};
// The header's name when the account has none worth showing.
inline constexpr Tr4 accountFallbackName{"Account", "Аккаунт", "账户", "الحساب"};
// The balance card.
inline constexpr Tr4 accountBalance{"Account balance", "Баланс счёта", "账户余额", "رصيد الحساب"};
inline constexpr Tr4 history{"History", "История", "历史记录", "السجل"};
// The security card's rows: the state of each way in (statuses, not buttons).
inline constexpr const Tr4 &openSecurity = shared_texts::open;
// The Russian statuses differ in gender and number: "Привязан" is masculine, "Не добавлена"
// feminine, "Настроены" plural. Each fits only a row whose noun agrees, so they cannot be swapped
// even where the English would read well.
inline constexpr Tr4 linked{"Linked", "Привязан", "已关联", "مرتبط"};
inline constexpr Tr4 notLinked{"Not linked", "Не привязан", "未关联", "غير مرتبط"};
inline constexpr Tr4 notAdded{"Not added", "Не добавлена", "未添加", "غير مضاف"};
// English "Set up" could be read as a command; the other languages show that the state is meant.
inline constexpr Tr4 setUp{"Set up", "Настроены", "已设置", "مُعدّ"};
inline constexpr Tr4 notSetUp{"Not set up", "Не настроены", "未设置", "غير مُعدّ"};

// --- messages ---
inline constexpr const Tr4 &notEnoughFunds = billing_texts::notEnoughFunds;
// %1: the plan's display name.
inline constexpr Tr4 paidFromBalance{"Subscription %1 paid from balance", "Подписка «%1» оплачена с баланса",
                                     "已用余额支付订阅「%1」", "تم دفع الاشتراك \u2068%1\u2069 من الرصيد"};
// The home's message when the balance payment failed (the account screen
// shows the failure's own text instead).
inline constexpr Tr4 balancePaymentFailed{"Could not pay for the subscription from the balance.",
                                          "Не удалось оплатить подписку с баланса.", "无法使用余额支付订阅。",
                                          "تعذّر دفع الاشتراك من الرصيد."};
// The target is named without a namespace because it is found in an enclosing one, unlike the rows
// taken from billing_texts and shared_texts. The same goes for bonusFailed and
// versionNoLongerSupported.
inline constexpr const Tr4 &telegramFirst = bonusNeedsTelegramText;
// This and trialActivated are two wordings of success. onClaimChannelReward returns only a bool,
// so the sheet cannot tell them apart; the choice between them has to be made outside it.
inline constexpr Tr4 extendedBy3Days{"Subscription extended by 3 days.", "Подписка продлена на 3 дня.",
                                     "订阅已延长 3 天。", "تم تمديد الاشتراك 3 أيام."};
inline constexpr Tr4 trialActivated{"Trial bonus activated for 3 days.", "Пробный бонус на 3 дня активирован.",
                                    "3 天试用奖励已激活。", "تم تفعيل المكافأة التجريبية لمدة 3 أيام."};
// Not a failure for the sheet: onClaimChannelReward also gives true when the bonus had been issued
// before, so the offer is hidden just as after a fresh grant.
inline constexpr Tr4 bonusAlreadyIssued{"The 3-day channel bonus has already been issued for this account.",
                                        "Бонус за подписку на канал на 3 дня уже выдан этому аккаунту.",
                                        "此账户已领取过 3 天频道奖励。",
                                        "سبق منح مكافأة القناة لمدة 3 أيام لهذا الحساب."};
inline constexpr const Tr4 &bonusFailed = bonusFailedText;
inline constexpr Tr4 autoRenewOn{"Auto-renewal enabled", "Автопродление включено", "已开启自动续费",
                                 "تم تفعيل التجديد التلقائي"};
inline constexpr Tr4 autoRenewOff{"Auto-renewal disabled", "Автопродление выключено", "已关闭自动续费",
                                  "تم إيقاف التجديد التلقائي"};
// Does not say which way the switch was going, so it fits a failed enabling and a failed disabling
// alike.
inline constexpr Tr4 autoRenewFailed{"Could not change auto-renewal. Try again.",
                                     "Не удалось изменить автопродление. Попробуйте ещё раз.",
                                     "无法更改自动续费，请重试。", "تعذّر تغيير التجديد التلقائي. حاول مرة أخرى."};
inline constexpr const Tr4 &versionNoLongerSupported = versionNoLongerSupportedText;

} // namespace tavin::subscription_texts
