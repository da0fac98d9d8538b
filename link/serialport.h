// The serial port over the POSIX terminal interface. Every failing system call writes a trace
// line and throws CSerialException with the errno value; only Close reports without throwing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

namespace brevant {

class PortTransport;

class CSerialException : public std::exception {
public:
    explicit CSerialException(uint32_t dwError);
    ~CSerialException() override;

    // The system's text for m_dwError, cut to maxChars - 1 characters and zero-terminated.
    // False, with an empty buffer, when the system has no text for the code.
    bool GetErrorMessage(char* buffer, unsigned maxChars, unsigned* pHelpContext = nullptr) const;
    std::string GetErrorMessage() const;

    const char* what() const noexcept override;
    void Dump(std::ostream& out) const;

    uint32_t m_dwError;

private:
    std::string m_message;
};

// Writes the trace line and throws; code 0 stands for the calling thread's errno.
[[noreturn]] void ThrowSerialException(uint32_t dwError = 0);

// Whether the terminal interface has a speed for this rate (50 to 4000000 bits per second, the
// standard ones only).
bool IsStandardBaudRate(uint32_t baud);

// Timeouts in milliseconds. A read returns once the requested count has arrived, or once
// ReadInterval passes without a byte after at least one byte arrived, or once the total
// (ReadTotalConstant plus ReadTotalMultiplier times the count) has passed. Zero switches a
// timeout off, so all zero waits for the full count; ReadInterval = Immediate with both read
// totals 0 makes a read return at once with what has already arrived. A write returns when
// all bytes are handed over or its total (same rule) has passed.
struct SerialTimeouts {
    static constexpr uint32_t Immediate = 0xFFFFFFFFu;
    uint32_t ReadInterval = 0;
    uint32_t ReadTotalMultiplier = 0;
    uint32_t ReadTotalConstant = 0;
    uint32_t WriteTotalMultiplier = 0;
    uint32_t WriteTotalConstant = 0;
};

// Sees every byte a port transfers, on the thread that transfers it, one call per read or
// write that moved any byte. The call runs inside the transfer, so it must be quick.
class SerialTrafficTap {
public:
    virtual void Transferred(bool sent, const unsigned char* bytes, std::size_t count) = 0;

protected:
    ~SerialTrafficTap() = default;
};

class CSerialPort {
public:
    enum FlowControl {
        NoFlowControl = 0,
        CtsRtsFlowControl = 1,
        CtsDtrFlowControl = 2,
        DsrRtsFlowControl = 3,
        DsrDtrFlowControl = 4,
        XonXoffFlowControl = 5,
    };
    enum Parity {
        NoParity = 0,
        OddParity = 1,
        EvenParity = 2,
        MarkParity = 3,
        SpaceParity = 4,
    };
    enum StopBits {
        OneStopBit = 0,
        OnePointFiveStopBits = 1,
        TwoStopBits = 2,
    };
    // Purge actions; the aborts have nothing to cancel, since every transfer is synchronous.
    enum PurgeFlags : uint32_t {
        PurgeTxAbort = 0x0001,
        PurgeRxAbort = 0x0002,
        PurgeTxClear = 0x0004,
        PurgeRxClear = 0x0008,
    };

    // The device settings that GetState reads and SetState writes.
    struct SerialSettings {
        uint32_t BaudRate = 9600;  // a standard terminal speed
        uint8_t ByteSize = 8;      // 5 to 8
        Parity ParityMode = NoParity;
        StopBits StopBitsMode = OneStopBit;  // one and a half only with 5 data bits
        bool HardwareFlow = false;           // CTS gates output, RTS signals room for input
        bool OutX = false;                   // XON/XOFF on output
        bool InX = false;                    // XON/XOFF on input
        unsigned char XonChar = 0x11;
        unsigned char XoffChar = 0x13;
    };

    CSerialPort();
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens COM port n through the port map: its terminal device, or a connection to its
    // network address (see PortTransport). A number the map does not hold fails with ENOENT.
    // Overlapped transfers are not supported here: bOverlapped true fails with EOPNOTSUPP.
    // The terminal interface has no DSR or DTR flow control, so flow codes 2 to 4 fail in
    // SetState with EINVAL (the port then stays open, as after any refused setting).
    void Open(int nPort, uint32_t dwBaud = 9600, Parity parity = NoParity, uint8_t DataBits = 8,
              StopBits stopBits = OneStopBit, FlowControl fc = NoFlowControl,
              bool bOverlapped = false);
    // Opens the device exclusively, in raw mode with the given settings. Closes the port first
    // if it is open. A failure after the device was opened (settings) leaves the port open.
    void Open(const std::string& devicePath, uint32_t dwBaud = 9600, Parity parity = NoParity,
              uint8_t DataBits = 8, StopBits stopBits = OneStopBit, FlowControl fc = NoFlowControl,
              bool bOverlapped = false);
    // Puts back the terminal settings found by Open and closes. Never throws; closing a closed
    // port does nothing.
    void Close();
    bool IsOpen() const { return m_pTransport != nullptr; }
    // The device the port has or last tried to open; "" before any Open.
    const std::string& DevicePath() const { return m_devicePath; }

    void GetState(SerialSettings& settings);
    // Applies the settings in raw mode. Settings the device refuses (a speed outside the
    // standard ones, framing the driver does not keep) fail with EINVAL.
    void SetState(const SerialSettings& settings);

    void SetTimeouts(const SerialTimeouts& timeouts);
    void GetTimeouts(SerialTimeouts& timeouts);

    void Purge(uint32_t dwFlags);
    void TerminateOutstandingWrites() { Purge(PurgeTxAbort); }
    void TerminateOutstandingReads() { Purge(PurgeRxAbort); }
    void ClearWriteBuffer() { Purge(PurgeTxClear); }
    void ClearReadBuffer() { Purge(PurgeRxClear); }

    // Synchronous transfers bounded by the timeouts. Read and Write return the byte count;
    // ReadEx leaves what arrived in the buffer, WriteEx fails with ETIMEDOUT when the write
    // timeout cut the transfer short. A device that went away fails with EIO.
    std::size_t Read(void* buffer, std::size_t count);
    std::size_t Write(const void* buffer, std::size_t count);
    void ReadEx(void* buffer, std::size_t count);
    void WriteEx(const void* buffer, std::size_t count);

    // A descriptor (an eventfd) that ends a waiting read early, with what has arrived, once it
    // becomes readable: how a stop request reaches a read. -1 for none.
    void SetStopDescriptor(int fd) { m_StopDescriptor = fd; }

    // Attaches the tap that sees the port's traffic, in place of any other. Detach takes it
    // off only when it is still the attached one, and returns once no call of it runs, so the
    // tap may go right after. Both are safe while another thread reads or writes the port.
    void AttachTrafficTap(SerialTrafficTap* tap);
    void DetachTrafficTap(SerialTrafficTap* tap);

    // Waits until the driver has transmitted everything written.
    void Flush();

    void Dump(std::ostream& out) const;

    int m_hComm;  // the open line's descriptor, -1 while closed

private:
    void RequireOpen(const char* traceFormat) const;
    std::size_t ReadBytes(void* buffer, std::size_t count, const char* traceFormat);
    std::size_t WriteBytes(const void* buffer, std::size_t count, const char* traceFormat);
    // The transfers themselves; done counts the bytes moved so far, also when one throws.
    void ReadInto(void* buffer, std::size_t count, const char* traceFormat, std::size_t& done);
    void WriteFrom(const void* buffer, std::size_t count, const char* traceFormat,
                   std::size_t& done);
    void ReportTraffic(bool sent, const void* bytes, std::size_t count);

    SerialTimeouts m_Timeouts;  // kept across Close and Open, as a driver keeps them
    std::unique_ptr<PortTransport> m_pTransport;
    std::string m_devicePath;
    int m_StopDescriptor = -1;
    // Read without the lock on every transfer, so that a port nobody watches pays one load;
    // the call itself happens under the lock, which is what makes detaching safe.
    std::atomic<SerialTrafficTap*> m_pTrafficTap{nullptr};
    std::mutex m_TrafficLock;
};

// The program's one port.
extern CSerialPort LoggerPort;

}  // namespace brevant
