#pragma once

// Texts of the settings screen's devices panel. Rows with a value are
// templates ("%1") filled by DevicesPanelState; the value is
// isolated (U+2066…U+2069) in Arabic so it keeps its order.

#include "accounts/device_limit/device_limit_texts.h"
#include "settings/texts.h"

namespace tavin::devices_panel_texts {

inline constexpr Tr4 title{"Devices", "Устройства", "设备", "الأجهزة"};
inline constexpr Tr4 trialUnavailable{"Extra devices are unavailable on the trial plan.",
                                      "Дополнительные устройства недоступны на пробном тарифе.",
                                      "试用套餐无法添加额外设备。", "الأجهزة الإضافية غير متاحة في الخطة التجريبية."};
// %1: whole roubles.
inline constexpr Tr4 seatPrice{"2 devices are included. One extra seat for 31 days costs %1 ₽.",
                               "Включено 2 устройства. Одно дополнительное место на 31 день стоит %1 "
                               "₽.",
                               "已包含 2 台设备。一个额外席位 31 天的价格为 %1 ₽。",
                               "يشمل الحساب جهازين. يكلّف المقعد الإضافي الواحد لمدة 31 يومًا \u2066%1 "
                               "₽\u2069."};
inline constexpr Tr4 usedSeats{"Used seats", "Занято мест", "已用席位", "المقاعد المستخدمة"};
inline constexpr Tr4 balanceAttention{
    "Not enough balance for an extra device seat. Top up within 3 days to keep it active.",
    "Недостаточно средств для дополнительного места. Пополните баланс в течение 3 дней, чтобы сохранить его.",
    "余额不足以支付额外设备席位。请在 3 天内充值以保持其有效。",
    "الرصيد غير كافٍ لمقعد الجهاز الإضافي. اشحن الرصيد خلال 3 أيام لإبقائه نشطًا."};
// The seat row's button: cancels the seat's renewal (not a dialog's "Cancel").
inline constexpr Tr4 cancelSeat{"Cancel", "Отменить", "取消续订", "إلغاء"};
// %1: dd.MM.yyyy, or nothing.
inline constexpr Tr4 seatInGrace{"Payment needed, grace until %1", "Нужна оплата, льготный период до %1",
                                 "需要付款，宽限期至 %1", "يلزم الدفع، فترة السماح حتى \u2066%1\u2069"};
inline constexpr Tr4 seatCanceled{"Seat canceled, active until %1", "Место отменено, активно до %1",
                                  "席位已取消，有效期至 %1", "أُلغي المقعد، نشط حتى \u2066%1\u2069"};
inline constexpr Tr4 seatRenews{"Extra seat renews on %1", "Дополнительное место продлится %1", "额外席位将于 %1 续订",
                                "يتجدّد المقعد الإضافي في \u2066%1\u2069"};
inline constexpr Tr4 thisDevice{"This device", "Это устройство", "本设备", "هذا الجهاز"};
inline constexpr Tr4 removeDevice{"Remove", "Удалить", "移除", "إزالة"};
inline constexpr const Tr4 &unknownDevice = device_limit_texts::dlUnknownDevice;
// The accessible names of the rows' buttons, which name the row they act on:
// %1 is the device's title, or the seat's status line.
inline constexpr Tr4 removeNamedDevice{"Remove %1", "Удалить %1", "移除 %1", "إزالة %1"};
inline constexpr Tr4 cancelNamedSeat{"Cancel: %1", "Отменить: %1", "取消续订：%1", "إلغاء: %1"};
inline constexpr Tr4 seatsLocked{"Buy a full subscription to add a seat",
                                 "Оформите полную подписку, чтобы добавить место", "购买完整订阅即可添加席位",
                                 "اشترِ اشتراكًا كاملًا لإضافة مقعد"};
inline constexpr Tr4 addSeat{"Add device seat", "Добавить место", "添加设备席位", "إضافة مقعد جهاز"};
inline constexpr Tr4 cancelSeatFailed{"Could not cancel the device seat. Try again.",
                                      "Не удалось отменить место. Попробуйте ещё раз.", "无法取消设备席位，请重试。",
                                      "تعذّر إلغاء مقعد الجهاز. حاول مرة أخرى."};
// Also the last fallback of a refused removal.
inline constexpr Tr4 removeFailed{"Could not remove the device. Try again.",
                                  "Не удалось удалить устройство. Попробуйте ещё раз.", "无法移除设备，请重试。",
                                  "تعذّر إزالة الجهاز. حاول مرة أخرى."};

} // namespace tavin::devices_panel_texts
