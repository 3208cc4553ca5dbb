#pragma once

// The helper's modes: the session run, --cleanup, and policy apply, remove
// and validate, each reporting status lines. Bypass prefixes of length 0 or 1
// are dropped with a warning; the TUN name must be a TUN device once the core
// has started.

#include <string>
#include <vector>

namespace tavin::helper {

// Runs the mode that the arguments choose; returns the exit status.
int RunHelper(const std::vector<std::string>& args);

}  // namespace tavin::helper
