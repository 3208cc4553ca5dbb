#pragma once

// The control set's own texts, for assistive tools.

#include "settings/texts.h"

namespace tavin::ui_texts {

// The name of a scroll bar, which has no label of its own.
inline constexpr Tr4 scrollPosition{"Scroll position", "Позиция прокрутки", "滚动位置", "موضع التمرير"};

} // namespace tavin::ui_texts
