#include "tests/support/deviceserver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brevant::test {
namespace {

std::string ProgramOf(DeviceServer::Kind kind) {
    return kind == DeviceServer::Kind::SocatRaw ? "socat" : "ser2net";
}

// The program's path on PATH, or "".
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/usr/sbin:/bin:/sbin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // Debian keeps ser2net in /usr/sbin, which a user's PATH may lack.
    for (const char* fallback : {"/usr/sbin/", "/sbin/"}) {
        const std::string candidate = fallback + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Whether a socket listens on the loopback port, from the kernel's table: no test connection,
// which would open the device.
bool Listening(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted)
            return true;
    }
    return false;
}

}  // namespace

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string DeviceServer::Unavailable(Kind kind) {
    const std::string program = ProgramOf(kind);
    if (FindProgram(program).empty())
        return program + " is not installed (Debian package " + program + ")";
    return "";
}

DeviceServer::DeviceServer(Kind kind, const std::string& device, int baud) {
    const std::string program = FindProgram(ProgramOf(kind));
    if (program.empty()) throw std::runtime_error(Unavailable(kind));
    port_ = FreeLoopbackPort();
    const std::string port = std::to_string(port_);
    std::vector<std::string> arguments{program};
    if (kind == Kind::SocatRaw) {
        address_ = "tcp://127.0.0.1:" + port;
        // fork: one connection after another, as a device server takes them. -t 0: a child
        // whose client has gone ends at once; by default it lingers half a second, reading the
        // line and so taking the replies meant for the next connection.
        arguments.push_back("-t");
        arguments.push_back("0");
        arguments.push_back("TCP-LISTEN:" + port + ",bind=127.0.0.1,reuseaddr,fork,nodelay");
        // No termios options: each forked child puts back the settings it found when its
        // connection ends, which races the next connection's child and can leave the line
        // cooked (echo on) under it. The device's owner sets it raw (the simulator does).
        arguments.push_back("FILE:" + device);
    } else {
        char folder[] = "/tmp/brevant-ser2net-XXXXXX";
        if (::mkdtemp(folder) == nullptr) throw std::runtime_error("no folder for ser2net");
        folder_ = folder;
        const bool telnet = kind == Kind::Ser2netRfc2217;
        address_ = (telnet ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") + port;
        std::ofstream(folder_ + "/ser2net.yaml")
            << "connection: &logger\n"
            << "  accepter: " << (telnet ? "telnet(rfc2217),tcp,127.0.0.1," : "tcp,127.0.0.1,")
            << port << "\n"
            << "  connector: serialdev," << device << "," << baud << "n81,local\n";
        // -n: in the foreground; -u: no lock files; -c, -P: this test's files, not the system's.
        for (const char* option : {"-n", "-u", "-c"}) arguments.push_back(option);
        arguments.push_back(folder_ + "/ser2net.yaml");
        arguments.push_back("-P");
        arguments.push_back(folder_ + "/ser2net.pid");
    }

    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its banner ("Unable to start mdns") is no part of the test's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A group of its own, so that Stop also ends the children socat forks per connection.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned =
        ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error(program + " did not start");
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Listening(port_)) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error(program + " ended at start");
        }
        if (std::chrono::steady_clock::now() > end) {
            Stop();
            throw std::runtime_error(program + " does not listen on port " + port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

DeviceServer::~DeviceServer() {
    Stop();
    if (!folder_.empty()) {
        std::remove((folder_ + "/ser2net.yaml").c_str());
        std::remove((folder_ + "/ser2net.pid").c_str());
        ::rmdir(folder_.c_str());
    }
}

void DeviceServer::Stop() {
    if (pid_ < 0) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace brevant::test
