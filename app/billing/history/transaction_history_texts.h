#pragma once

// Texts of the transaction history sheet.

#include "settings/shared_texts.h"
#include "settings/texts.h"

namespace tavin {

namespace history_texts {
inline constexpr Tr4 title{"Transaction history", "История операций", "交易记录", "سجل المعاملات"};
inline constexpr const Tr4 &refresh = shared_texts::refresh;
inline constexpr Tr4 empty{"No transactions yet.", "Операций пока нет.", "暂无交易记录。", "لا توجد معاملات بعد."};
} // namespace history_texts

} // namespace tavin
