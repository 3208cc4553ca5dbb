// tavin_vpn_vpn_helper: the privileged half of the VPN client. It runs the
// proxy core behind a TUN device and owns every change the connection makes
// to the system's routing and packet filter.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "modes.h"

int main(int argc, char** argv) {
  // Never outlive the application that started us, also when it died
  // before the request took effect.
  pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 2;
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tavin::helper::RunHelper(args);
}
