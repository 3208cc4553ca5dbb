#pragma once

// Texts that more than one area shows with the same meaning. Each meaning has
// one row; an area that needs it refers to the row here (its own table may
// give it a local name) rather than writing the words again.

#include "settings/texts.h"

#include <QString>

#include <array>
#include <utility>

namespace tavin::shared_texts {

// The connection's state, as the tray and the home screen's status line tell it.
inline constexpr Tr4 connected{"Connected", "Подключено", "已连接", "متصل"};
inline constexpr Tr4 disconnected{"Disconnected", "Отключено", "未连接", "غير متصل"};
// The action that starts the connection (tray menu, the home's connect control).
inline constexpr Tr4 connect{"Connect", "Подключить", "连接", "اتصال"};
// The action that ends the connection (tray menu, home button).
inline constexpr Tr4 disconnect{"Disconnect", "Отключить", "断开连接", "قطع الاتصال"};
// The settings screen: its title and what opens it.
inline constexpr Tr4 settings{"Settings", "Настройки", "设置", "الإعدادات"};
inline constexpr Tr4 support{"Support", "Поддержка", "支持", "الدعم"};
// The language choice: its label and the option that follows the system.
inline constexpr Tr4 language{"Language", "Язык", "语言", "اللغة"};
inline constexpr Tr4 systemLanguage{"System", "Системный", "跟随系统", "لغة النظام"};
// The account screen: its title and what opens it.
inline constexpr Tr4 profile{"Profile", "Профиль", "个人资料", "الملف الشخصي"};
// A dialog's way out (devices_panel_texts::cancelSeat is the other meaning: ending a seat's renewal).
inline constexpr Tr4 cancel{"Cancel", "Отмена", "取消", "إلغاء"};
inline constexpr Tr4 close{"Close", "Закрыть", "关闭", "إغلاق"};
inline constexpr Tr4 back{"Back", "Назад", "返回", "رجوع"};
inline constexpr Tr4 copy{"Copy", "Копировать", "复制", "نسخ"};
// Puts what was entered or chosen into effect (a promo code, a selection of apps).
inline constexpr Tr4 apply{"Apply", "Применить", "应用", "تطبيق"};
// Loads a list again (the transaction history, the installed apps).
inline constexpr Tr4 refresh{"Refresh", "Обновить", "刷新", "تحديث"};
// Opens the thing it stands beside (a contact, the account security sheet).
inline constexpr Tr4 open{"Open", "Открыть", "打开", "فتح"};
inline constexpr Tr4 russia{"Russia", "Россия", "俄罗斯", "روسيا"};
inline constexpr Tr4 saveSettingsFailed{"Could not save the settings. Try again.",
                                        "Не удалось сохранить настройки. Попробуйте ещё раз.", "无法保存设置。请重试。",
                                        "تعذّر حفظ الإعدادات. حاول مرة أخرى."};

// Failure texts that more than one error table gives.
inline constexpr Tr4 checkEnteredData{"Check the entered data.", "Проверьте введённые данные.", "请检查输入的数据。",
                                      "تحقق من البيانات المدخلة."};
inline constexpr Tr4 paymentServiceUnavailable{"Payment service is temporarily unavailable.",
                                               "Платёжный сервис временно недоступен.", "支付服务暂时不可用。",
                                               "خدمة الدفع غير متاحة مؤقتا."};
// A failure that needs a subscription: the error tables' text for subscription_required.
inline constexpr Tr4 chooseSubscriptionPlan{"Choose a subscription plan.", "Выберите тариф.", "请选择订阅套餐。",
                                            "اختر خطة اشتراك."};
// Asks to link Telegram: the referral card's title and button, the bonus
// offer's button, the name of the account security sheet's "Link".
inline constexpr Tr4 linkTelegram{"Link Telegram", "Привязать Telegram", "关联 Telegram", "ربط Telegram"};
inline constexpr Tr4 couldNotUpdateDevices{"Could not update devices. Try again.",
                                           "Не получилось обновить устройства. Попробуйте ещё раз.",
                                           "无法更新设备。请重试。", "تعذر تحديث الأجهزة. حاول مرة أخرى."};

// A device's platform as the account's device lists (the devices panel, the
// device-limit dialog) name it: the backend's code ("windows", "ios") by the
// name its maker gives it, the same in every language; an unknown code as
// the backend gives it.
inline QString platformName(const QString &platform)
{
    static constexpr std::array<std::pair<const char *, const char *>, 8> names{{
        {"windows", "Windows"},
        {"macos", "macOS"},
        {"mac", "macOS"},
        {"linux", "Linux"},
        {"ios", "iOS"},
        {"ipados", "iPadOS"},
        {"android", "Android"},
        {"chromeos", "ChromeOS"},
    }};
    const QString code = platform.trimmed();
    for (const auto &[key, name] : names) {
        if (code.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(name);
    }
    return code;
}

} // namespace tavin::shared_texts
