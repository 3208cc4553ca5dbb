/*
 * Makes the helper's effective CAP_NET_ADMIN ambient, so that it survives the execve of each tool.
 * The order is fixed: check the effective set, add the inheritable bit, then raise.
 */
#include "capability.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "file_read.h"
#include "options.h"

namespace tavin::helper {

bool PrepareNetAdminCapability() {
  std::string capEff = ReadProcStatusValue("CapEff");
  std::string capPrm = ReadProcStatusValue("CapPrm");
  std::string noNewPrivs = ReadProcStatusValue("NoNewPrivs");
  PrintLine("INFO: helper pid=" + std::to_string(getpid()) + " CapPrm=" + capPrm + " CapEff=" + capEff +
            " NoNewPrivs=" + noNewPrivs);
  if (!CapEffHasNetAdmin(capEff)) {
    PrintLine("ERROR: CAP_NET_ADMIN is not effective in helper process");
    return false;
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  bool ok = syscall(SYS_capget, &header, data) == 0;
  if (ok) {
    // The kernel refuses an ambient raise unless the capability is both permitted and inheritable.
    // capget filled data first, so the other bits go back unchanged through capset.
    data[0].inheritable |= 1u << CAP_NET_ADMIN;
    ok = syscall(SYS_capset, &header, data) == 0;
  }
  if (ok) ok = prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_NET_ADMIN, 0, 0) == 0;
  if (!ok) {
    PrintLine("ERROR: failed to enable ambient CAP_NET_ADMIN");
    return false;
  }
  return true;
}

}  // namespace tavin::helper
