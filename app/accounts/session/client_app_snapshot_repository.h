/*
 * Offers the service's snapshot request as fetch(), which returns the service's task directly and
 * keeps no copy of the answer; the service must outlive it.
 */
#pragma once

#include "backend/xray_connection_service.h"

#include <QCoroTask>

namespace tavin {

// XrayManager GetClientAppSnapshot (authorised, 10 s); failures propagate.
class ClientAppSnapshotRepository {
public:
    explicit ClientAppSnapshotRepository(XrayConnectionService &service) : m_service(service) {}

    QCoro::Task<GetClientAppSnapshotResponse> fetch() { return m_service.getClientAppSnapshot(); }

private:
    XrayConnectionService &m_service;
};

} // namespace tavin
