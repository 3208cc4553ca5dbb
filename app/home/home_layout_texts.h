#pragma once

// Texts of the home screen's layout and its locations, in the four languages.

#include "billing/account/traffic_texts.h"
#include "settings/shared_texts.h"

namespace tavin::home_layout_texts {

// Route modes and chips. "Tavin 5G" is the same in every language.
inline constexpr Tr4 modeStandard{"Standard", "Стандартный", "标准", "قياسي"};
inline constexpr Tr4 modeGaming{"Gaming", "Игровой", "游戏", "ألعاب"};
inline constexpr Tr4 notConnectable{"Not connectable", "Недоступно", "不可连接", "غير قابل للاتصال"};
// Between the parts a screen reader hears of one location.
inline constexpr Tr4 partsSeparator{", ", ", ", "，", "، "};
// A location's measured latency as a screen reader reads its badge; %1 milliseconds.
inline constexpr Tr4 latencyOf{"Latency %1 ms", "Задержка %1 мс", "延迟 %1 毫秒", "زمن الاستجابة %1 مللي ثانية"};

// Country names by code.
inline constexpr Tr4 germany{"Germany", "Германия", "德国", "ألمانيا"};
inline constexpr Tr4 unitedKingdom{"United Kingdom", "Великобритания", "英国", "المملكة المتحدة"};
inline constexpr Tr4 france{"France", "Франция", "法国", "فرنسا"};
inline constexpr const Tr4 &russia = shared_texts::russia;

inline constexpr Tr4 loadFailed{"Could not load locations. Try again later.",
                                "Не удалось загрузить локации. Попробуйте позже.", "无法加载服务器列表。请稍后重试。",
                                "تعذّر تحميل قائمة الخوادم. حاول مرة أخرى لاحقًا."};
inline constexpr Tr4 locationsUnavailable{"Locations are temporarily unavailable", "Локации временно недоступны",
                                          "位置暂时不可用", "المواقع غير متاحة مؤقتًا"};
inline constexpr Tr4 reload{"Reload", "Обновить", "重新加载", "إعادة التحميل"};
inline constexpr Tr4 pickerText{"Choose a country to connect.", "Выберите страну для подключения.",
                                "选择要连接的国家。", "اختر دولة للاتصال."};

// Hero card and panel. "Choose location" has two rows (scripts/check-texts
// lists them): the status label is a prompt, the headings are not.
// The hero's status label when no location is chosen.
inline constexpr Tr4 statusChooseLocation{"Choose location", "Выберите локацию", "选择位置", "اختر الموقع"};
inline constexpr Tr4 tapToConnect{"Tap to connect", "Нажмите, чтобы подключиться", "点击连接", "اضغط للاتصال"};
// The heading of the location panel and of the location picker sheet.
inline constexpr Tr4 panelTitle{"Choose location", "Выбрать локацию", "选择位置", "اختيار الموقع"};
inline constexpr Tr4 locationsCount{"Locations: ", "Локации: ", "位置：", "المواقع: "};
inline constexpr Tr4 lineProtected{"Protected", "Защищено", "已保护", "محمي"};
inline constexpr Tr4 lineNotConnected{"Not connected", "Не подключено", "未连接", "غير متصل"};
inline constexpr const Tr4 &disconnectButton = shared_texts::disconnect;
// The connect control's action while not connected (its accessible name).
inline constexpr const Tr4 &connectAction = shared_texts::connect;
inline constexpr const Tr4 &settings = shared_texts::settings;
inline constexpr const Tr4 &profile = shared_texts::profile;
inline constexpr const Tr4 &trafficEnded = traffic_texts::ended;
inline constexpr Tr4 lowGb{"Low GB", "Мало GB", "GB 不足", "رصيد GB منخفض"};
inline constexpr Tr2 ping{"Ping", "Пинг"};
inline constexpr Tr4 download{"Download", "Загрузка", "下载", "التنزيل"};
inline constexpr Tr4 upload{"Upload", "Отдача", "上传", "الرفع"};
inline constexpr Tr2 mbps{" Mbps", " Мбит/с"};
inline constexpr Tr2 kbps{" Kbps", " Кбит/с"};
inline constexpr Tr2 zeroKbps{"0 Kbps", "0 Кбит/с"};

} // namespace tavin::home_layout_texts
