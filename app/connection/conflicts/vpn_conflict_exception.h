#pragma once

#include "core/app_exception.h"

namespace tavin {

// Another VPN or a system route conflicts with ours; the message lists the
// conflicts and is the whole printed text.
class VpnConflictException : public AppException {
public:
    using AppException::AppException;
    QString textForm() const override;
};

} // namespace tavin
