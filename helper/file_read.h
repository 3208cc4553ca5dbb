#pragma once

// Reading files and the process's own /proc status.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavin::helper {

// Whole file, or empty when it cannot be opened.
std::string ReadFileToString(const std::string& path);
// Reads a regular file of at most maxBytes into out; false otherwise.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// The value of "key:" in a /proc/<pid>/status text, leading blanks dropped.
std::string ProcStatusValue(std::string_view statusText, std::string_view key);
std::string ReadProcStatusValue(std::string_view key);

}  // namespace tavin::helper
