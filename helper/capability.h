#pragma once

namespace tavin::helper {

// Prints the "INFO: helper pid=" line, checks that CAP_NET_ADMIN is effective
// and raises it into the ambient set so that the tools inherit it. On failure
// the ERROR line is printed and false returned.
bool PrepareNetAdminCapability();

}  // namespace tavin::helper
