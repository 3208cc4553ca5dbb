#pragma once

// A map of the server catalogue read as a diagnostics server candidate: its
// texts, its capability flag and the endpoint its config connects to.

#include "core/json_readers.h"
#include "settings/diagnostic_server_candidate.h"

#include <optional>

namespace tavin {

// None without an "id". The region falls back to the name, then the code; the
// country to the code; the label to the name, then the code. The capability:
// the first of "diagnosticCapable", "diagnostic_capable", "diagnosticsEnabled",
// "diagnostics_enabled" present decides (a boolean as is, anything else true
// for "true", "1" or "yes"; none present: false). The endpoint comes from
// "config": its "address"/"port", else the first proxy server that has an
// address (its port goes with it). No time.
std::optional<DiagnosticServerCandidate> diagnosticCandidateOfServerMap(const Json &server);

} // namespace tavin
