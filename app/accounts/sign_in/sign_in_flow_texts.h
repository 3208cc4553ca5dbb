#pragma once

// The sign-in flows' texts, one file per concern. QML reads them as
// properties of the SignInTexts singleton (sign_in_texts.h).

#include "accounts/device_limit/device_limit_texts.h"
#include "accounts/recovery/recovery_texts.h"
#include "accounts/telegram/telegram_texts.h"
