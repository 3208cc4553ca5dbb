#pragma once

// The home screen's interfaces over the process-wide services.

#include "home/home_services.h"

namespace tavin {

// The process's services behind HomeServices (the UI host is the default one).
HomeServices processHomeServices();

} // namespace tavin
