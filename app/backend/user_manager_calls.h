#pragma once

// The UserManager calls that are not BackendApi members. The members are
// declared in backend_api.h and defined in user_manager_calls.cpp.

#include "usermanager.pb.h"

#include <QCoroTask>
#include <QString>

namespace tavin {

class BackendApi;

// GetSupportInfo for the support feature: its own channel, only the header
// "x-locale", 8 s, neither client metadata nor the version gate.
QCoro::Task<usermanager::GetSupportInfoResponse> requestSupportInfo(BackendApi &api, QString locale);

// Entry points on the process-wide instance.
QCoro::Task<usermanager::GetSelfInfoResponse> requestSelfInfo();
QCoro::Task<usermanager::GetDiagnosticProbeManifestResponse> requestDiagnosticProbeManifest();

// The path of a UserManager method: "/usermanager.UserManager/<method>".
QString userManagerMethodPath(const char *method);

} // namespace tavin
