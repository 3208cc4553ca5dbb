#pragma once

// Texts of the bug report sheet and its outcome on the settings screen. They
// exist in English and Russian only; "Cancel" is the shared row in all four
// languages. The service's own messages and the backend's stay English.

#include "settings/shared_texts.h"
#include "settings/texts.h"

namespace tavin::bug_report_texts {

inline constexpr Tr2 title{"Bug report", "Сообщение об ошибке"};
inline constexpr Tr2 shortTitle{"Short title", "Краткий заголовок"};
inline constexpr Tr2 category{"Category", "Категория"};
inline constexpr Tr2 whatHappened{"What happened", "Что произошло"};
inline constexpr Tr2 send{"Send bug report", "Отправить сообщение об ошибке"};
inline constexpr Tr2 sending{"Sending...", "Отправка..."};
inline constexpr Tr2 addShortTitle{"Add a short title.", "Добавьте краткий заголовок."};
inline constexpr Tr2 describeWhatHappened{"Describe what happened.", "Опишите, что произошло."};
inline constexpr Tr2 sendFailed{"Could not send the bug report. Try again.",
                                "Не удалось отправить сообщение об ошибке. Попробуйте ещё раз."};
// "%1": the ticket key, else the ticket id (isolated).
inline constexpr Tr2 created{"Bug report created: %1", "Сообщение об ошибке создано: %1"};

// The categories in list order, with the value sent.
struct Category {
    const char *value;
    Tr2 label;
};
inline constexpr Category categories[] = {
    {"connection", {"Connection", "Подключение"}},
    {"payment", {"Payment", "Оплата"}},
    {"ui", {"Interface", "Интерфейс"}},
    {"other", {"Other", "Другое"}},
};

inline constexpr const Tr4 &cancel = shared_texts::cancel;

} // namespace tavin::bug_report_texts
