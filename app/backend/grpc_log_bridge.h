#pragma once

#include "backend/call_metadata.h"

#include <QString>

#include <vector>

namespace tavin {

// Sends grpc's own log lines into the application log. Idempotent.
void installGrpcLogBridge();

// Keeps the metadata values of one in-flight call out of grpc's log lines
// while the guard lives. Very short values ("1", "linux") are common words
// and carry no secret; they are left alone.
class GrpcLogRedaction {
public:
    explicit GrpcLogRedaction(const CallMetadata &metadata);
    ~GrpcLogRedaction();
    GrpcLogRedaction(const GrpcLogRedaction &) = delete;
    GrpcLogRedaction &operator=(const GrpcLogRedaction &) = delete;

private:
    std::vector<QString> m_values;
};

// A grpc log message with the values of in-flight metadata and any bearer
// token replaced by "[redacted]".
QString redactGrpcLogMessage(const QString &message);

} // namespace tavin
