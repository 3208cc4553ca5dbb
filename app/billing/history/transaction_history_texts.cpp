/*
 * Holds the history sheet's title, refresh label and empty-list text, each in English, Russian,
 * Chinese and Arabic, in that order.
 */
#include "billing/history/transaction_history_texts.h"

namespace tavin {

namespace history_texts {
const Tr4 title{"Transaction history", "История операций", "交易记录", "سجل المعاملات"};
const Tr4 refresh{"Refresh", "Обновить", "刷新", "تحديث"};
const Tr4 empty{"No transactions yet.", "Операций пока нет.", "暂无交易记录。", "لا توجد معاملات بعد."};
} // namespace history_texts

} // namespace tavin
