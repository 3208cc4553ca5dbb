/*
 * Keeps one process-wide atomic flag, off until markTestBinding sets it.
 */
#include "settings/test_binding.h"

#include <atomic>

namespace tavin {

namespace {
std::atomic<bool> testBinding{false};
} // namespace

bool isTestBinding() { return testBinding.load(); }

void markTestBinding(bool on) { testBinding.store(on); }

} // namespace tavin
