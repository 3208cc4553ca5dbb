#pragma once

// Texts of the helper bridge that reach the user: the answers of the helper
// permission check and the failures to find the helper's files.

namespace tavin::helper_bridge_texts {

inline constexpr char permissionAlreadyConfigured[] = "Права для Linux VPN helper уже настроены.";
inline constexpr char permissionConfirmationNeeded[] = "Нужно подтвердить системное разрешение для Linux VPN helper.";
inline constexpr char pkexecMissing[] = "Не найден pkexec. Установите polkit и повторите попытку.";
inline constexpr char permissionGranted[] = "Права для Linux VPN helper успешно настроены.";
inline constexpr char permissionNotApplied[] =
    "Команда выполнена, но права helper не применились. Проверьте файл VPN helper.";
// Followed by the tool's error output.
inline constexpr char capabilityGrantFailed[] = "Не удалось выдать CAP_NET_ADMIN: ";
inline constexpr char capabilityGrantFailedSilently[] =
    "Не удалось выдать CAP_NET_ADMIN (pkexec завершился с ошибкой).";
// %1 the installed helper, %2 its file system, %3 the application's file
// system, %4 the helper's current capabilities, %5 the quoted helper path.
inline constexpr char setcapNotPermitted[] =
    "setcap вернул Operation not permitted.\nБинарник helper: %1\nФайловая система helper: %2"
    "\nФайловая система app: %3\nТекущие capability: %4"
    "\n\nОбычно это означает, что файл расположен на ФС без поддержки capabilities "
    "(например, squashfs/noexec) или недоступен для изменения.\nПеренесите бинарник на "
    "локальную ext4/xfs ФС и выполните:\n  sudo setcap cap_net_admin+ep %5\n  getcap %5";
// Followed by the printed failure.
inline constexpr char permissionSetupFailed[] = "Не удалось настроить права Linux VPN helper: ";

// %1 the expected path.
inline constexpr char helperMissing[] = "Не найден Linux VPN helper: %1. Пересоберите приложение.";
inline constexpr char coreLibraryMissing[] = "Не найден libXray.so для Linux helper.";

} // namespace tavin::helper_bridge_texts
