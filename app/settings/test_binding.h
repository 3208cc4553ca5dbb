#pragma once

// Whether this process is a test program.

namespace tavin {

// True only in test programs that called markTestBinding(); false in the application.
bool isTestBinding();
void markTestBinding(bool on = true);

} // namespace tavin
