/*
 * Makes the printed form of a conflict its bare message.
 */
#include "connection/conflicts/vpn_conflict_exception.h"

namespace tavin {

QString VpnConflictException::textForm() const { return message(); }

} // namespace tavin
