#pragma once

// Texts of the account screen's mobile-traffic section. The gigabyte is
// written as the plans sheet writes it in each language ("GB", "ГБ", "GB",
// "غيغابايت"); a row with an amount is a template ("%1") and Arabic isolates
// the number (U+2066…U+2069).

#include "settings/texts.h"

namespace tavin::traffic_texts {

inline constexpr Tr4 title{"Tavin 5G traffic", "Трафик Tavin 5G", "Tavin 5G 流量", "حركة بيانات Tavin 5G"};
inline constexpr Tr4 ended{"Traffic ended", "Трафик закончился", "流量已用完", "انتهت حركة البيانات"};
inline constexpr Tr4 low{"Less than 1 GB left", "Осталось меньше 1 ГБ", "剩余不足 1 GB",
                         "تبقّى أقل من \u20661\u2069 غيغابايت"};
// %1: formatGigabytes of the balance.
inline constexpr Tr4 availableAmount{"%1 GB available", "Доступно %1 ГБ", "可用 %1 GB", "متاح \u2066%1\u2069 غيغابايت"};
// %1: an amount of gigabytes (the used and total amounts, a package's size).
inline constexpr Tr4 gigabytes{"%1 GB", "%1 ГБ", "%1 GB", "\u2066%1\u2069 غيغابايت"};
inline constexpr Tr4 available{"Available", "Доступно", "可用", "المتاح"};
inline constexpr Tr4 used{"Used", "Использовано", "已用", "المستخدم"};
inline constexpr Tr4 note{
    "Mobile traffic packages are spent only in Tavin 5G mode. Standard and Gaming modes are not billed.",
    "Пакеты мобильного трафика расходуются только в режиме Tavin 5G. Режимы «Стандарт» и «Игровой» не тарифицируются.",
    "移动流量包仅在 Tavin 5G 模式下消耗。标准模式和游戏模式不计费。",
    "تُستهلك باقات حركة بيانات الجوّال في وضع Tavin 5G فقط. لا يُحتسب استخدام وضعَي «القياسي» و«الألعاب»."};
inline constexpr Tr4 autoTopUpTitle{"Auto top-up traffic", "Автопополнение трафика", "自动充值流量",
                                    "إعادة تعبئة حركة البيانات تلقائيًا"};
inline constexpr Tr4 autoTopUpOnText{
    "When GB ends, Tavin buys 1 GB for 3 ₽.",
    "Когда ГБ закончатся, Tavin купит 1 ГБ за 3 ₽.",
    "GB 用完时，Tavin 将以 3 ₽ 购买 1 GB。",
    "عند نفاد الرصيد، يشتري Tavin \u20661\u2069 غيغابايت مقابل \u20663 ₽\u2069."};
inline constexpr Tr4 autoTopUpOffText{"Tavin 5G pauses when GB ends.",
                                      "Когда ГБ закончатся, Tavin 5G встанет на паузу.", "GB 用完时，Tavin 5G 将暂停。",
                                      "يتوقف Tavin 5G مؤقتًا عند نفاد الرصيد."};
inline constexpr Tr4 packagesHeading{"Mobile traffic packages", "Пакеты мобильного трафика", "移动流量包",
                                     "باقات حركة بيانات الجوّال"};
// %1: the package's gift gigabytes.
inline constexpr Tr4 gift{"+%1 GB gift", "+%1 ГБ в подарок", "赠送 +%1 GB", "\u2066+%1\u2069 غيغابايت هدية"};

// --- snack bars ---
inline constexpr Tr4 autoTopUpEnabled{"Traffic auto top-up enabled.", "Автопополнение трафика включено.",
                                      "流量自动充值已开启。", "تم تفعيل إعادة تعبئة حركة البيانات تلقائيًا."};
inline constexpr Tr4 autoTopUpDisabled{"Traffic auto top-up disabled.", "Автопополнение трафика выключено.",
                                       "流量自动充值已关闭。", "تم إيقاف إعادة تعبئة حركة البيانات تلقائيًا."};
inline constexpr Tr4 autoTopUpFailed{"Could not change traffic auto top-up. Try again.",
                                     "Не удалось изменить автопополнение трафика. Попробуйте ещё раз.",
                                     "无法更改流量自动充值，请重试。",
                                     "تعذّر تغيير إعادة التعبئة التلقائية لحركة البيانات. حاول مرة أخرى."};

} // namespace tavin::traffic_texts
