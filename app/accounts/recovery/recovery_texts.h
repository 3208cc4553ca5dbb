/*
 * Holds the texts of the recovery panels, the backup password dialog and the file dialogs as
 * compile-time constants. Entries defined here list English, Russian, Chinese and Arabic in that
 * order, and a swapped pair would show the wrong language without a compile error. The recovery
 * flow calls current() at the moment it shows a text, so it keeps no translated copy. Texts used
 * in two places are references, so a change to the original reaches both.
 */
#pragma once

// Texts of the recovery phrase panels and the backup password dialog.

#include "settings/shared_texts.h"

namespace tavin {

namespace recovery_texts {
// Recovery phrase.
inline constexpr const Tr4 &rpCopy = shared_texts::copy;
// English and Chinese say "backup key" where Russian and Arabic say "recovery key"; rpCopied and
// rpInvalid call the same twelve words the recovery phrase.
inline constexpr Tr4 rpSaveHeading{"Save your backup key:", "Сохраните ключ восстановления:", "请保存你的备份密钥：",
                                   "احفظ مفتاح الاسترداد:"};
inline constexpr Tr4 rpNewPhrase{"New phrase", "Новая фраза", "新短语", "عبارة جديدة"};
inline constexpr Tr4 rpExport{"Export encrypted backup", "Экспорт зашифрованной копии", "导出加密备份",
                              "تصدير نسخة مشفّرة"};
// The file path is appended straight after this text, so the closing colon and space matter. The
// Chinese full-width colon takes no space.
inline constexpr Tr4 rpSavedPath{"Encrypted backup saved: ", "Зашифрованная копия сохранена: ", "加密备份已保存：",
                                 "حُفظت النسخة المشفّرة: "};
inline constexpr Tr4 rpSavedCheckbox{"I saved the backup key", "Я сохранил ключ восстановления", "我已保存备份密钥",
                                     "حفظتُ مفتاح الاسترداد"};
// The word count is written into each translation, spelled out in Arabic, so it must be changed by
// hand together with kRecoveryPhraseLength. The same holds for rpInvalid.
inline constexpr Tr4 rpEnterHeading{"Enter the 12 backup key words:", "Введите 12 слов ключа восстановления:",
                                    "输入备份密钥的 12 个单词：", "أدخل كلمات مفتاح الاسترداد الاثنتي عشرة:"};
inline constexpr Tr4 rpImport{"Import encrypted file", "Импорт зашифрованного файла", "导入加密文件",
                              "استيراد ملف مشفّر"};
inline constexpr Tr4 rpPaste{"Paste phrase", "Вставить фразу", "粘贴短语", "لصق العبارة"};
// The first field matters: a paste spreads from the cell it lands in, and words past the twelfth
// cell are dropped.
inline constexpr Tr4 rpPasteHint{
    "Paste the full phrase into the first field — Tavin will split the words automatically.",
    "Вставьте всю фразу в первое поле — Тавин сам разделит её на слова.",
    "把完整短语粘贴到第一个输入框，Tavin 会自动拆分单词。",
    "الصق العبارة كاملة في الحقل الأول، وسيقسّمها Tavin إلى كلمات تلقائيًا."};
inline constexpr Tr4 rpWordPlaceholder{"word", "слово", "单词", "كلمة"};
// %1: the cell's number, as assistive tools name a word cell.
inline constexpr Tr4 rpWordCell{"Word %1", "Слово %1", "第 %1 个单词", "الكلمة %1"};
// Shown only after the clipboard was set; what was copied is the numbered layout, not the bare
// words.
inline constexpr Tr4 rpCopied{"Recovery phrase copied", "Фраза восстановления скопирована", "恢复短语已复制",
                              "نُسخت عبارة الاسترداد"};
// One text covers both ways validation fails, a count other than 12 and a word outside the list,
// so it has to mention both.
inline constexpr Tr4 rpInvalid{"The recovery phrase must contain 12 words from the Tavin list",
                               "Фраза восстановления должна состоять из 12 слов из списка Тавин",
                               "恢复短语必须由 Tavin 词表中的 12 个单词组成",
                               "يجب أن تتكوّن عبارة الاسترداد من 12 كلمة من قائمة Tavin"};
// Backup file.
inline constexpr Tr4 bkImportTitle{"Open encrypted backup", "Открыть зашифрованную копию", "打开加密备份",
                                   "فتح النسخة المشفّرة"};
inline constexpr Tr4 bkExportTitle{"Protect the backup", "Защитите копию", "保护备份", "احمِ النسخة الاحتياطية"};
inline constexpr Tr4 bkImportText{"Enter the password you used when exporting this backup.",
                                  "Введите пароль, который вы задали при экспорте этой копии.",
                                  "请输入导出此备份时设置的密码。",
                                  "أدخل كلمة المرور التي استخدمتها عند تصدير هذه النسخة."};
inline constexpr Tr4 bkExportText{"Choose a password for this file. Tavin will encrypt the backup before saving it.",
                                  "Придумайте пароль для этого файла. Тавин зашифрует копию перед сохранением.",
                                  "为此文件设置密码。Tavin 会在保存前加密备份。",
                                  "اختر كلمة مرور لهذا الملف. سيشفّر Tavin النسخة قبل حفظها."};
inline constexpr Tr4 bkPasswordLabel{"Backup password", "Пароль копии", "备份密码", "كلمة مرور النسخة"};
inline constexpr Tr4 bkOpenFile{"Open file", "Открыть файл", "打开文件", "فتح الملف"};
inline constexpr Tr4 bkChooseFile{"Choose file", "Выбрать файл", "选择文件", "اختيار الملف"};
// The export flow shows this for a refused password. The 8 repeats the limit in words, and the
// Arabic noun form fits numbers from 3 to 10, so another limit may need new grammar as well as a
// new digit.
inline constexpr Tr4 bkShortPassword{"Use at least 8 characters for the backup password.",
                                     "Пароль копии должен содержать не меньше 8 символов.",
                                     "备份密码至少需要 8 个字符。", "استخدم 8 أحرف على الأقل لكلمة مرور النسخة."};
// Covers the export errors that are neither a cancelled save nor a refused password.
inline constexpr Tr4 bkSaveFailed{"Could not save the encrypted backup. Try again.",
                                  "Не удалось сохранить зашифрованную копию. Попробуйте снова.",
                                  "无法保存加密备份。请重试。", "تعذّر حفظ النسخة المشفّرة. حاول مرة أخرى."};
// Shown as an error when the import ends without a failure but also without a phrase, as when the
// open dialog is closed.
inline constexpr Tr4 bkNotSelected{"Backup file not selected", "Файл копии не выбран", "未选择备份文件",
                                   "لم يُختر ملف النسخة"};
inline constexpr Tr4 bkImported{"Backup key imported", "Ключ восстановления импортирован", "备份密钥已导入",
                                "استُورد مفتاح الاسترداد"};
// The import flow shows this for every failure, a wrong password or a damaged file alike, so the
// wording stays general and offers the password as the thing to check.
inline constexpr Tr4 bkOpenFailed{"Could not open the encrypted backup. Check the password and try again.",
                                  "Не удалось открыть зашифрованную копию. Проверьте пароль и попробуйте снова.",
                                  "无法打开加密备份。请检查密码后重试。",
                                  "تعذّر فتح النسخة المشفّرة. تحقّق من كلمة المرور وحاول مرة أخرى."};
inline constexpr Tr4 bkSaveDialogTitle{"Save the encrypted backup", "Сохранение зашифрованной копии", "保存加密备份",
                                       "حفظ النسخة المشفّرة"};
// The file dialog and the import sheet share one title.
inline constexpr const Tr4 &bkOpenDialogTitle = bkImportTitle;
} // namespace recovery_texts

} // namespace tavin
