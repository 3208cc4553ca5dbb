#pragma once

#include <string>
#include <vector>

namespace tavin::helper {

// Runs the mode that the arguments choose; returns the exit status.
int RunHelper(const std::vector<std::string>& args);

}  // namespace tavin::helper
