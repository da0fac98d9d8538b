// A port's bytes over TCP to a serial device server: raw, where the server's own settings rule
// the far line, or Telnet with the COM-port control option, which sets the far line's speed
// and framing the way a local port's are set and escapes the byte 0xFF both ways.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/trace.h"
#include "link/portmap.h"
#include "link/porttransport.h"

namespace brevant {
namespace {

using transport::Clock;
using transport::Fail;
using transport::WaitForEvents;
using Deadline = std::optional<Clock::time_point>;

// Telnet's commands and the options this client speaks.
enum : unsigned char {
    SE = 240,
    SB = 250,
    WILL = 251,
    WONT = 252,
    DO = 253,
    DONT = 254,
    IAC = 255,
};
enum : unsigned char {
    OptionBinary = 0,
    OptionEcho = 1,
    OptionSuppressGoAhead = 3,
    OptionComPort = 44,
};
// The COM-port control option's commands from the client; the server answers each with the
// command plus 100 and the value in force.
enum : unsigned char {
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    ServerOffset = 100,
};

// The longest subnegotiation kept; anything longer is no answer of interest and is cut.
constexpr std::size_t LongestSubnegotiation = 64;

class NetworkTransport final : public PortTransport {
public:
    NetworkTransport(int fd, const NetworkAddress& address, int stopFd)
        : fd_(fd), telnet_(address.kind == NetworkAddress::Kind::Rfc2217), stopFd_(stopFd) {}
    ~NetworkTransport() override { Close(); }

    // Offers what this client speaks; called once, after construction, so that a failure
    // here still closes the socket.
    void Begin() {
        if (telnet_) {
            // Binary both ways, so that the server neither adds nor drops bytes after a CR,
            // and the COM-port control option; the server's own offers are answered as they
            // come (see Negotiate).
            for (unsigned char option : {OptionBinary, OptionSuppressGoAhead}) {
                Send3(WILL, option);
                Send3(DO, option);
                local_[option] = remote_[option] = true;
            }
            Send3(WILL, OptionComPort);
            local_[OptionComPort] = true;
            FlushOutputNow();
        }
    }

    int Descriptor() const override { return fd_; }

    long ReadSome(unsigned char* buffer, std::size_t count) override {
        if (!telnet_) return Receive(buffer, count);
        std::size_t done = TakeBuffered(buffer, count);
        // Bytes that were all negotiation bring no data: read on until the socket is empty.
        while (done < count) {
            unsigned char raw[4096];
            const long got = Receive(raw, std::min(count - done, sizeof raw));
            if (got <= 0) return done > 0 ? static_cast<long>(done) : got;
            Decode(raw, static_cast<std::size_t>(got));
            done += TakeBuffered(buffer + done, count - done);
            if (const long answered = SendPending(); answered < 0) return answered;
        }
        return static_cast<long>(done);
    }

    long WriteSome(const unsigned char* bytes, std::size_t count) override {
        const long flushed = SendPending();
        if (flushed < 0) return flushed;
        if (!output_.empty() || count == 0) return 0;
        if (!telnet_) return SendRaw(bytes, count);
        for (std::size_t i = 0; i < count; ++i) {
            output_ += static_cast<char>(bytes[i]);
            if (bytes[i] == IAC) output_ += static_cast<char>(IAC);
        }
        const long sent = SendPending();
        return sent < 0 ? sent : static_cast<long>(count);
    }

    bool OutputPending() const override { return !output_.empty(); }

    void GetState(CSerialPort::SerialSettings& settings) override { settings = settings_; }

    void SetState(const CSerialPort::SerialSettings& settings) override;

    void Purge(bool receive, bool transmit) override {
        if (transmit) output_.clear();
        if (!receive) return;
        input_.clear();
        unsigned char raw[4096];
        for (;;) {
            const long got = Receive(raw, sizeof raw);
            if (got < 0) Fail(transport::PurgeTrace, static_cast<int>(-got));
            if (got == 0) break;
            if (telnet_) Decode(raw, static_cast<std::size_t>(got));
            input_.clear();
        }
    }

    void Drain() override {
        const Deadline end = Clock::now() + ConnectTimeout;
        while (!output_.empty()) {
            const long sent = SendPending();
            if (sent < 0) Fail(transport::FlushTrace, static_cast<int>(-sent));
            if (output_.empty()) break;
            const int revents = WaitForEvents(fd_, POLLOUT, end);
            if (revents <= 0) Fail(transport::FlushTrace, revents < 0 ? errno : ETIMEDOUT);
        }
        // Out of the PC means taken by the far end: wait until the peer has acknowledged it all.
        for (;;) {
            int queued = 0;
            if (::ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued == 0) return;
            if (Clock::now() >= *end) Fail(transport::FlushTrace, ETIMEDOUT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void Close() noexcept override {
        if (fd_ < 0) return;
        if (::close(fd_) != 0) BREVANT_TRACE(transport::CloseTrace, errno);
        fd_ = -1;
    }

private:
    long Receive(unsigned char* buffer, std::size_t count) {
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer, count, MSG_DONTWAIT);
            if (got > 0) {
                // A server that holds back the rest of a reply until its first part is
                // acknowledged (Nagle's rule) would otherwise wait out our delayed
                // acknowledgement, some 40 ms a reply; the kernel drops quick mode on its own.
                const int on = 1;
                ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
                return got;
            }
            if (got == 0) return -EIO;  // the far end closed the connection: a hang-up
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return 0;
            return -errno;
        }
    }

    long SendRaw(const unsigned char* bytes, std::size_t count) {
        for (;;) {
            // MSG_NOSIGNAL: a connection the far end dropped must fail, not end the program.
            const ssize_t put = ::send(fd_, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (put >= 0) return put;
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return 0;
            return errno == EPIPE ? -EIO : -errno;
        }
    }

    // Sends what the queue holds as far as the socket takes it.
    long SendPending() {
        while (!output_.empty()) {
            const long put =
                SendRaw(reinterpret_cast<const unsigned char*>(output_.data()), output_.size());
            if (put < 0) return put;
            if (put == 0) return 0;
            output_.erase(0, static_cast<std::size_t>(put));
        }
        return 0;
    }

    // Negotiation is a few bytes; it goes out whole before anything else is sent.
    void FlushOutputNow() {
        const Deadline end = Clock::now() + ConnectTimeout;
        for (;;) {
            const long sent = SendPending();
            if (sent < 0) Fail(transport::SetStateTrace, static_cast<int>(-sent));
            if (output_.empty()) return;
            const int revents = WaitForEvents(fd_, POLLOUT, end, stopFd_);
            if (revents <= 0) Fail(transport::SetStateTrace, revents < 0 ? errno : ETIMEDOUT);
        }
    }

    std::size_t TakeBuffered(unsigned char* buffer, std::size_t count) {
        const std::size_t taken = std::min(count, input_.size());
        std::memcpy(buffer, input_.data(), taken);
        input_.erase(0, taken);
        return taken;
    }

    void Send3(unsigned char verb, unsigned char option) {
        output_ += static_cast<char>(IAC);
        output_ += static_cast<char>(verb);
        output_ += static_cast<char>(option);
    }

    void SendComPort(unsigned char command, const std::string& value) {
        output_ += static_cast<char>(IAC);
        output_ += static_cast<char>(SB);
        output_ += static_cast<char>(OptionComPort);
        output_ += static_cast<char>(command);
        for (char byte : value) {
            output_ += byte;
            if (static_cast<unsigned char>(byte) == IAC) output_ += static_cast<char>(IAC);
        }
        output_ += static_cast<char>(IAC);
        output_ += static_cast<char>(SE);
    }

    // Sorts received bytes into the logger's data (to input_) and Telnet's own traffic.
    void Decode(const unsigned char* bytes, std::size_t count);
    void Negotiate(unsigned char verb, unsigned char option);
    void Subnegotiation();
    // Reads and decodes until done() holds; false at the deadline.
    template <typename Done>
    bool PumpUntil(const Deadline& end, Done done);

    int fd_;
    const bool telnet_;
    const int stopFd_;
    CSerialPort::SerialSettings settings_;
    std::string input_;   // decoded data not yet read
    std::string output_;  // encoded bytes the socket has not taken yet

    enum class State { Data, Command, Option, Sub, SubCommand };
    State state_ = State::Data;
    unsigned char verb_ = 0;
    std::string sub_;
    bool local_[256] = {};   // options this side has agreed to do
    bool remote_[256] = {};  // options the server has agreed to do
    bool comPortAgreed_ = false;
    bool comPortRefused_ = false;
    // The server's answers to the last settings sent.
    std::optional<std::string> answers_[SetStopSize + 1];
};

void NetworkTransport::Decode(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = bytes[i];
        switch (state_) {
            case State::Data:
                if (byte == IAC)
                    state_ = State::Command;
                else
                    input_ += static_cast<char>(byte);
                break;
            case State::Command:
                state_ = State::Data;
                if (byte == IAC) {
                    input_ += static_cast<char>(IAC);
                } else if (byte >= WILL && byte <= DONT) {
                    verb_ = byte;
                    state_ = State::Option;
                } else if (byte == SB) {
                    sub_.clear();
                    state_ = State::Sub;
                }  // other commands (NOP, a go-ahead, a break) carry nothing for us
                break;
            case State::Option:
                Negotiate(verb_, byte);
                state_ = State::Data;
                break;
            case State::Sub:
                if (byte == IAC)
                    state_ = State::SubCommand;
                else if (sub_.size() < LongestSubnegotiation)
                    sub_ += static_cast<char>(byte);
                break;
            case State::SubCommand:
                if (byte == IAC) {
                    if (sub_.size() < LongestSubnegotiation) sub_ += static_cast<char>(IAC);
                    state_ = State::Sub;
                } else {
                    if (byte == SE) Subnegotiation();
                    state_ = State::Data;
                }
                break;
        }
    }
}

void NetworkTransport::Negotiate(unsigned char verb, unsigned char option) {
    // Each side's state changes only on a request that changes it, and only a change is
    // answered, so that two ends never answer each other in a loop.
    const bool weDo =
        option == OptionBinary || option == OptionSuppressGoAhead || option == OptionComPort;
    const bool theyMay = option == OptionBinary || option == OptionSuppressGoAhead;
    switch (verb) {
        case WILL:
            // The server's echo is refused: an echo of our commands would read as replies.
            if (theyMay && !remote_[option]) {
                remote_[option] = true;
                Send3(DO, option);
            } else if (!theyMay && !remote_[option]) {
                remote_[option] = true;  // refused once, not again
                Send3(DONT, option);
            }
            break;
        case WONT:
            if (remote_[option] && theyMay) Send3(DONT, option);
            remote_[option] = false;
            break;
        case DO:
            if (weDo && !local_[option]) {
                local_[option] = true;
                Send3(WILL, option);
            } else if (!weDo) {
                Send3(WONT, option);
            }
            if (option == OptionComPort) comPortAgreed_ = true;
            break;
        case DONT:
            if (option == OptionComPort) comPortRefused_ = !comPortAgreed_;
            if (local_[option]) {
                local_[option] = false;
                Send3(WONT, option);
            }
            break;
    }
}

void NetworkTransport::Subnegotiation() {
    if (sub_.size() < 2 || static_cast<unsigned char>(sub_[0]) != OptionComPort) return;
    const unsigned command = static_cast<unsigned char>(sub_[1]);
    if (command >= ServerOffset + SetBaudRate && command <= ServerOffset + SetStopSize)
        answers_[command - ServerOffset] = sub_.substr(2);
    // Line and modem state notices and every other answer change nothing here.
}

template <typename Done>
bool NetworkTransport::PumpUntil(const Deadline& end, Done done) {
    unsigned char raw[4096];
    while (!done()) {
        const long got = Receive(raw, sizeof raw);
        if (got < 0) Fail(transport::SetStateTrace, static_cast<int>(-got));
        if (got > 0) {
            Decode(raw, static_cast<std::size_t>(got));
            FlushOutputNow();
            continue;
        }
        const int revents = WaitForEvents(fd_, POLLIN, end, stopFd_);
        if (revents < 0) Fail(transport::SetStateTrace, errno);
        if (revents == 0) {
            if (stopFd_ >= 0) {
                pollfd stop{stopFd_, POLLIN, 0};
                if (::poll(&stop, 1, 0) > 0) Fail(transport::SetStateTrace, ECANCELED);
            }
            return done();
        }
    }
    return true;
}

void NetworkTransport::SetState(const CSerialPort::SerialSettings& settings) {
    const char* const trace = transport::SetStateTrace;
    if (settings.BaudRate == 0 || !FramingFits(settings)) Fail(trace, EINVAL);
    if (!telnet_) {
        // Raw TCP has no way to reach the far line: the server's own settings rule it.
        settings_ = settings;
        return;
    }

    const Deadline end = Clock::now() + ConnectTimeout;
    // The server says whether it takes the COM-port control option before anything is set.
    if (!PumpUntil(end, [this] { return comPortAgreed_ || comPortRefused_; }) || comPortRefused_) {
        Fail(trace, EOPNOTSUPP);
    }

    static constexpr unsigned char ParityCodes[] = {1, 2, 3, 4, 5};  // none, odd, even, mark, space
    static constexpr unsigned char StopCodes[] = {1, 3, 2};          // one, one and a half, two
    std::string baud(4, '\0');
    for (int i = 0; i < 4; ++i)
        baud[static_cast<std::size_t>(i)] =
            static_cast<char>((settings.BaudRate >> (24 - 8 * i)) & 0xFF);
    const std::string wanted[SetStopSize + 1] = {
        "", baud, std::string(1, static_cast<char>(settings.ByteSize)),
        std::string(1, static_cast<char>(ParityCodes[settings.ParityMode])),
        std::string(1, static_cast<char>(StopCodes[settings.StopBitsMode]))};
    for (unsigned command = SetBaudRate; command <= SetStopSize; ++command) {
        answers_[command].reset();
        SendComPort(static_cast<unsigned char>(command), wanted[command]);
    }
    // Flow control: none, XON/XOFF or hardware. Its answer is not waited for: servers on
    // lines without handshake wires may never give one.
    SendComPort(SetControl, std::string(1, static_cast<char>(settings.HardwareFlow ? 3
                                                             : settings.OutX       ? 2
                                                                                   : 1)));
    FlushOutputNow();

    const bool answered = PumpUntil(end, [this] {
        for (unsigned command = SetBaudRate; command <= SetStopSize; ++command) {
            if (!answers_[command]) return false;
        }
        return true;
    });
    if (!answered) Fail(trace, EPROTO);
    // The server answers with what is in force: a line that kept another value refused it.
    for (unsigned command = SetBaudRate; command <= SetStopSize; ++command) {
        if (*answers_[command] != wanted[command]) Fail(trace, EINVAL);
    }
    settings_ = settings;
}

// A socket connected to one of the host's addresses within the time left.
int Connect(const NetworkAddress& address, int stopFd) {
    const Deadline end = Clock::now() + ConnectTimeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
    if (lookup != 0) {
        if (lookup == EAI_SYSTEM) Fail(transport::OpenTrace, errno);
        if (lookup == EAI_MEMORY) Fail(transport::OpenTrace, ENOMEM);
        Fail(transport::OpenTrace, static_cast<int>(HostNotFoundError));
    }

    int error = ETIMEDOUT;
    int fd = -1;
    for (addrinfo* entry = found; entry != nullptr && fd < 0; entry = entry->ai_next) {
        const int candidate =
            ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                     entry->ai_protocol);
        if (candidate < 0) {
            error = errno;
            continue;
        }
        if (::connect(candidate, entry->ai_addr, entry->ai_addrlen) == 0) {
            fd = candidate;
            break;
        }
        if (errno != EINPROGRESS) {
            error = errno;
            ::close(candidate);
            continue;
        }
        const int revents = WaitForEvents(candidate, POLLOUT, end, stopFd);
        int result = 0;
        socklen_t length = sizeof result;
        if (revents > 0 && ::getsockopt(candidate, SOL_SOCKET, SO_ERROR, &result, &length) == 0 &&
            result == 0) {
            fd = candidate;
            break;
        }
        ::close(candidate);
        if (revents < 0) {
            error = errno;
        } else if (revents == 0) {
            pollfd stop{stopFd, POLLIN, 0};
            error = stopFd >= 0 && ::poll(&stop, 1, 0) > 0 ? ECANCELED : ETIMEDOUT;
            break;  // the time is up for every address
        } else {
            error = result != 0 ? result : ECONNREFUSED;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) Fail(transport::OpenTrace, error);

    // Command lines are short and each waits for its reply: send every one at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

std::unique_ptr<PortTransport> OpenNetworkTransport(const std::string& text, int stopFd) {
    const std::optional<NetworkAddress> address = ParseNetworkAddress(text);
    if (!address) Fail(transport::OpenTrace, EINVAL);
    const int fd = Connect(*address, stopFd);
    auto connection = std::make_unique<NetworkTransport>(fd, *address, stopFd);
    connection->Begin();
    return connection;
}

}  // namespace brevant
