#include "accounts/device_limit/device_limit_texts.h"

namespace tavin {

namespace device_limit_texts {

const Tr4 dlTitle{"Device limit reached", "Достигнут лимит устройств", "已达到设备上限", "بلغت الحد الأقصى للأجهزة"};
const Tr4 dlUnknownDevice{"Unknown device", "Неизвестное устройство", "未知设备", "جهاز غير معروف"};
const Tr4 dlCancel{"Cancel", "Отмена", "取消", "إلغاء"};
const Tr4 dlConfirm{"Remove and continue", "Удалить и продолжить", "移除并继续", "أزِل وتابع"};
const Tr4 dlFailed{"Could not update devices. Try again.", "Не удалось обновить устройства. Попробуйте снова.",
                   "无法更新设备。请重试。", "تعذّر تحديث الأجهزة. حاول مرة أخرى."};

} // namespace device_limit_texts

QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit)
{
    const QString n = QString::number(effectiveLimit);
    switch (l.language()) {
    case AppLanguage::ru:
        return QStringLiteral("В аккаунт входит устройств: %1. Удалите одно старое устройство, чтобы продолжить на этом.")
            .arg(n);
    case AppLanguage::zh: return QStringLiteral("此账户包含 %1 台设备。请移除一台旧设备，以便在这台设备上继续。").arg(n);
    case AppLanguage::ar:
        return QStringLiteral("يتضمّن هذا الحساب %1 أجهزة. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز.").arg(n);
    case AppLanguage::en: break;
    }
    return QStringLiteral("This account includes %1 devices. Remove one old device to continue on this one.").arg(n);
}

} // namespace tavin
