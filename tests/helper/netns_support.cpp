/*
 * Runs child programs and bash commands for the tests, captures the network state, and sends,
 * accepts or counts traffic across namespaces. ChildProcess is the base: both of its wait methods
 * drive pump(), the one place where output is read, so output is gathered only while a test waits.
 * Sh and ShStatus wrap it, and NetworkSnapshot and UpstreamCounters build on those. Whatever
 * enters the upstream namespace finds it through TAVIN_UPSTREAM_NETNS, which must be set
 * beforehand.
 */
#include "netns_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace tavin::test {

// Uses the steady clock, so a change of the wall clock can't shorten or stretch a deadline. Only
// differences between two values mean anything.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ChildProcess::ChildProcess(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv)
{
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps these descriptors out of the new process; the dup2 copies on 1 and 2
    // lack the flag and survive the exec.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // The test's variables replace inherited ones of the same name.
    std::vector<std::string> envStore = extraEnv;
    auto named = [](const std::string &entry) { return entry.substr(0, entry.find('=') + 1); };
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto &x : extraEnv)
            replaced = replaced || named(x) == named(entry);
        if (!replaced)
            envStore.push_back(entry);
    }
    // Pointers are taken only once envStore is complete, as a later push_back could move the
    // strings and leave them dangling.
    std::vector<char *> env;
    for (auto &e : envStore)
        env.push_back(e.data());
    env.push_back(nullptr);
    int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // Unless the parent drops its write ends, the read ends never report end of file and the
    // draining loop in waitForExit would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    out_ = outPipe[0];
    errFd_ = errPipe[0];
    if (rc != 0)
        throw std::runtime_error("spawn " + argv[0] + ": " + std::strerror(rc));
}

ChildProcess::~ChildProcess()
{
    // A status_ of -2 means not yet reaped. Only then does pid_ still surely belong to this child,
    // and the blocking waitpid keeps it from staying behind as a zombie.
    if (status_ == -2 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
    if (errFd_ >= 0)
        close(errFd_);
}

// Does one round: waits for either pipe, then reads at most 4096 bytes from each that is ready.
// Anything left is reported again by the next poll, so callers loop and check their own deadlines.
void ChildProcess::pump(int timeoutMs)
{
    pollfd fds[2];
    int n = 0;
    if (out_ >= 0)
        fds[n++] = {out_, POLLIN, 0};
    if (errFd_ >= 0)
        fds[n++] = {errFd_, POLLIN, 0};
    // The process may outlive its closed pipes; this short sleep keeps waitForExit from spinning
    // meanwhile.
    if (n == 0) {
        if (timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 20)));
        return;
    }
    if (poll(fds, nfds_t(n), timeoutMs) <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        if (!fds[i].revents)
            continue;
        char buffer[4096];
        ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
        bool isOut = fds[i].fd == out_;
        if (r <= 0) {
            close(fds[i].fd);
            (isOut ? out_ : errFd_) = -1;
            continue;
        }
        if (!isOut) {
            err_.append(buffer, size_t(r));
            continue;
        }
        outBuffer_.append(buffer, size_t(r));
        size_t nl;
        // A read can end in mid-line: "ab\ncd" stores "ab" and keeps "cd", and a following "e\n"
        // completes "cde".
        while ((nl = outBuffer_.find('\n')) != std::string::npos) {
            lines_.push_back(outBuffer_.substr(0, nl));
            outBuffer_.erase(0, nl + 1);
        }
    }
}

bool ChildProcess::waitForLine(std::string_view prefix, int timeoutMs, std::string *line)
{
    long long deadline = NowMs() + timeoutMs;
    for (;;) {
        while (consumed_ < lines_.size()) {
            // consumed_ also moves past lines that don't match, so tests must wait for lines in
            // the order they are printed. If "a" and "b" arrive, waiting for "b" first makes a
            // later wait for "a" miss it, though lines() keeps both.
            const std::string &l = lines_[consumed_++];
            if (l.compare(0, prefix.size(), prefix) == 0) {
                if (line)
                    *line = l;
                return true;
            }
        }
        long long left = deadline - NowMs();
        if (left <= 0 || out_ < 0)
            return false;
        pump(int(left));
    }
}

// A timeout leaves status_ at -2, so the call can be repeated and the destructor still kills the
// process. A status once collected is kept for later calls; death by SIGKILL (9) gives 137.
int ChildProcess::waitForExit(int timeoutMs)
{
    long long deadline = NowMs() + timeoutMs;
    while (status_ == -2) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        long long left = deadline - NowMs();
        if (left <= 0)
            return -1;
        // Reading while waiting is needed: a child that fills a pipe would block on its write and
        // never exit. The 10 ms cap limits how late an exit is noticed.
        pump(int(std::min<long long>(left, 10)));
    }
    // Output written just before the exit may still sit in the pipes, so both are read to their
    // end.
    while (out_ >= 0 || errFd_ >= 0)
        pump(100);
    return status_;
}

// Call this only before waitForExit has returned a status; after that the system may give the pid
// to another process.
void ChildProcess::signal(int sig) { kill(pid_, sig); }

std::string ChildProcess::transcript() const
{
    std::string text;
    for (const auto &l : lines_)
        text += "  out: " + l + "\n";
    text += "  err: " + err_;
    return text;
}

// Error output and exit status are dropped. After 30 seconds the lines read so far are returned
// and the destructor kills bash.
std::string Sh(const std::string &command)
{
    ChildProcess child({"/bin/bash", "-c", command});
    child.waitForExit(30000);
    std::string out;
    for (const auto &l : child.lines())
        out += l + "\n";
    return out;
}

int ShStatus(const std::string &command)
{
    ChildProcess child({"/bin/bash", "-c", command});
    return child.waitForExit(30000);
}

// Needs two passes, because a table shows as empty only once its chains are gone. "*nat", ":OUTPUT
// ACCEPT [0:0]", "COMMIT" loses its middle line in the first pass and the remaining pair in the
// second. A rule or a DROP policy survives the first pass and so keeps its table.
std::string WithoutEmptyBuiltinTables(const std::string &text)
{
    // iptables-save: ":CHAIN ACCEPT [p:b]" declares a built-in chain; a table of
    // nothing else is dropped.
    std::regex builtinSave(R"(^:[A-Z]+ ACCEPT \[\d+:\d+\]$)");
    // nft: a base chain that holds only its hook line with policy accept.
    std::regex hookLine(R"(^\t\ttype \w+ hook \w+ priority [-\w]+; policy accept;$)");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (std::regex_match(l, builtinSave))
            continue;
        if (l.rfind("\tchain ", 0) == 0 && i + 2 < lines.size() && std::regex_match(lines[i + 1], hookLine)
            && lines[i + 2] == "\t}") {
            i += 2;
            continue;
        }
        out.push_back(l);
    }
    std::string result;
    for (size_t i = 0; i < out.size(); ++i) {
        bool emptySave = out[i].size() > 1 && out[i][0] == '*' && i + 1 < out.size() && out[i + 1] == "COMMIT";
        bool emptyNft = out[i].rfind("table ", 0) == 0 && i + 1 < out.size() && out[i + 1] == "}";
        if (emptySave || emptyNft) {
            ++i;
            continue;
        }
        result += out[i] + "\n";
    }
    return result;
}

// Filters out details that differ between otherwise equal moments: the save tools' comment lines,
// which carry the time, and, through nft -s, counter values.
std::string NetworkSnapshot()
{
    return WithoutEmptyBuiltinTables(
        Sh("ip -d -o link show; ip -4 route show table all; ip -6 route show table all | grep -v fe80::; "
           "ip rule; ip -6 rule; "
           "iptables-save | grep -v '^#'; ip6tables-save | grep -v '^#'; nft -s list ruleset; "
           "find /sys/fs/cgroup -mindepth 1 -type d"));
}

ConnectResult TcpConnect(const std::string &address, int port, int timeoutMs)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int rc = connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    int error = rc == 0 ? 0 : errno;
    // The socket turns writable on success and failure alike, so SO_ERROR must be read to tell
    // them apart. Silence until timeoutMs, as when packets are dropped, is timedOut.
    if (error == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, timeoutMs) <= 0) {
            close(fd);
            return ConnectResult::timedOut;
        }
        socklen_t len = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    }
    close(fd);
    if (error == 0)
        return ConnectResult::connected;
    if (error == ECONNREFUSED)
        return ConnectResult::refused;
    return ConnectResult::otherError;
}

// A socket stays in the namespace it was created in, so it goes on listening upstream after the
// thread has ended. The caller owns the descriptor; -1 stands for failure, an unset variable
// included.
int ListenInUpstream(const std::string &address, int port)
{
    int result = -1;
    // setns moves only the calling thread, so a thread of its own enters the namespace.
    std::thread([&] {
        const char *path = std::getenv("TAVIN_UPSTREAM_NETNS");
        int ns = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
        if (ns < 0 || setns(ns, CLONE_NEWNET) != 0)
            return;
        close(ns);
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0 && listen(fd, 16) == 0)
            result = fd;
        else
            close(fd);
    }).join();
    return result;
}

namespace {

// Computes the Internet checksum; the checksum field inside the data must be zero. The first echo
// request has the nonzero words 0x0800 and 0x7a7a, which sum to 0x827a, so the inverted result is
// 0x7d85, returned in network byte order.
uint16_t Checksum(const uint8_t *data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += uint32_t(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return htons(uint16_t(~sum));
}

} // namespace

TrafficProbe::TrafficProbe(const std::vector<std::string> &targets, int periodMs)
{
    // The targets are captured by copy, as the caller's vector may be gone while the thread runs.
    thread_ = std::thread([this, targets, periodMs] {
        int udp4 = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int udp6 = socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int icmp = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        uint16_t sequence = 0;
        while (!stop_) {
            for (const std::string &t : targets) {
                sockaddr_storage sa{};
                socklen_t len;
                bool v6 = t.find(':') != std::string::npos;
                if (v6) {
                    auto *s6 = reinterpret_cast<sockaddr_in6 *>(&sa);
                    s6->sin6_family = AF_INET6;
                    s6->sin6_port = htons(9);
                    inet_pton(AF_INET6, t.c_str(), &s6->sin6_addr);
                    len = sizeof *s6;
                } else {
                    auto *s4 = reinterpret_cast<sockaddr_in *>(&sa);
                    s4->sin_family = AF_INET;
                    s4->sin_port = htons(9);
                    inet_pton(AF_INET, t.c_str(), &s4->sin_addr);
                    len = sizeof *s4;
                }
                const auto *address = reinterpret_cast<const sockaddr *>(&sa);
                sendto(v6 ? udp6 : udp4, "probe", 5, 0, address, len);
                // A non-blocking connect sends the SYN; closing at once sends nothing more.
                int tcp = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                connect(tcp, address, len);
                close(tcp);
                if (!v6) {
                    // The kernel doesn't fill in the ICMP checksum on a raw IPv4 socket, so it is
                    // computed while bytes 2 and 3 are zero, then copied there. The last two
                    // listed bytes are the sequence number, high byte first: 258 becomes 1, 2.
                    uint8_t echo[16] = {8, 0, 0, 0, 0x7a, 0x7a, uint8_t(sequence >> 8), uint8_t(sequence)};
                    ++sequence;
                    uint16_t sum = Checksum(echo, sizeof echo);
                    std::memcpy(echo + 2, &sum, 2);
                    sendto(icmp, echo, sizeof echo, 0, address, len);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
        }
        close(udp4);
        close(udp6);
        close(icmp);
    });
}

TrafficProbe::~TrafficProbe()
{
    // The flag is checked between rounds, so the join can last for the round in progress plus one
    // period.
    stop_ = true;
    thread_.join();
}

namespace {
// Bash expands the variable, so the result is meant for Sh or ShStatus. nsenter covers a single
// command: anything after a pipe or semicolon would run in the caller's namespace.
std::string InUpstream(const std::string &command) { return "nsenter --net=\"$TAVIN_UPSTREAM_NETNS\" " + command; }
} // namespace

UpstreamCounters::UpstreamCounters(const std::vector<std::pair<std::string, std::string>> &counters)
{
    // Ahead of everything else in the upstream namespace, connection tracking included.
    std::string script = "add table inet tavin_probe\n"
                         "add chain inet tavin_probe in { type filter hook prerouting priority -400; }\n";
    for (const auto &[name, match] : counters) {
        script += "add counter inet tavin_probe " + name + "\n";
        script += "add rule inet tavin_probe in iifname veth1 " + match + " counter name " + name + "\n";
    }
    std::string file = MakeTempDir() + "/counters.nft";
    WriteFile(file, script);
    // nft applies a file as one transaction, so a single rejected match leaves no counter
    // installed. Check ok() before relying on read().
    ok_ = ShStatus(InUpstream("nft -f '" + file + "'")) == 0;
}

// The table name is fixed, so two instances must not overlap: the first to go would remove the
// other's counters.
UpstreamCounters::~UpstreamCounters() { ShStatus(InUpstream("nft delete table inet tavin_probe")); }

std::map<std::string, long long> UpstreamCounters::read() const
{
    std::map<std::string, long long> values;
    std::string listing = Sh(InUpstream("nft list counters table inet tavin_probe"));
    // The \s* spans the line break after the brace. Values are totals since construction, so
    // compare two reads to learn what arrived between them.
    std::regex counter(R"(counter (\w+) \{\s*packets (\d+))");
    for (std::sregex_iterator it(listing.begin(), listing.end(), counter), end; it != end; ++it)
        values[(*it)[1]] = std::stoll((*it)[2]);
    return values;
}

std::string MakeTempDir()
{
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/helper-test-XXXXXX";
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp");
    // mkdtemp creates the directory with mode 0700; this lets processes of other users reach the
    // files in it.
    chmod(templ.c_str(), 0755);
    return templ;
}

void WriteFile(const std::string &path, const std::string &text, int mode)
{
    // The temporary stream is flushed and closed when this statement ends, before the mode
    // changes. chmod then sets the mode exactly, whatever the umask.
    std::ofstream(path, std::ios::trunc) << text;
    chmod(path.c_str(), mode_t(mode));
}

// A file that can't be opened gives an empty string, just like an empty file.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace tavin::test
