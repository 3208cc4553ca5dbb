#pragma once

// Texts of sending a diagnostics report from the settings screen: the
// progress overlay, its stages and the cancel snack bar. The report itself
// and the services' messages stay English.

#include "settings/shared_texts.h"
#include "settings/texts.h"

namespace tavin::diagnostics_texts {

inline constexpr Tr4 preparingReport{"Preparing report", "Готовим отчёт", "正在准备报告", "جارٍ إعداد التقرير"};
inline constexpr Tr4 preparingReportBody{
    "Checking the connection and preparing a support report.", "Проверяем подключение и готовим отчёт для поддержки.",
    "正在检查连接并准备发送给支持团队的报告。", "نتحقق من الاتصال ونُعدّ تقريرًا لفريق الدعم."};
// Stages of a run, by its progress.
inline constexpr Tr4 stageChecking{"Checking connection", "Проверяем подключение", "正在检查连接",
                                   "جارٍ التحقق من الاتصال"};
inline constexpr Tr4 stageSending{"Sending report", "Отправляем отчёт", "正在发送报告", "جارٍ إرسال التقرير"};
inline constexpr Tr4 stageFinishing{"Finishing", "Завершаем", "即将完成", "جارٍ الإنهاء"};
inline constexpr Tr4 reportCancelled{"Report collection cancelled", "Сбор отчёта отменён", "已取消收集报告",
                                     "تم إلغاء جمع التقرير"};
inline constexpr const Tr4 &cancel = shared_texts::cancel;

} // namespace tavin::diagnostics_texts
