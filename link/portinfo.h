// What the system tells about the device behind each COM port, so that a person can tell their
// ports apart: the device path, whether the device is there, and for a USB adapter its maker,
// product and serial number (from /dev/serial/by-id and sysfs). Also how the port table follows
// adapters being plugged in and out. Everything here reads files only: it never opens a port,
// so it cannot disturb a port that another program or the live view holds. A port mapped to a
// network address is described from the address alone: no file is looked at and no connection
// made for it.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "model/configurationmodel.h"

namespace brevant {

// Where the system keeps what it knows of serial devices.
struct SystemFolders {
    std::string serialById;  // the links named after each USB adapter
    std::string sysfs;       // the kernel's device tree

    // "/dev/serial/by-id" and "/sys", or the same under the folder that BREVANTSETUP_SYSTEM_ROOT
    // names (read at every call; tests lay out a device tree of their own there).
    static SystemFolders Current();
    static SystemFolders Under(const std::string& root);
};

struct PortInfo {
    int number = 0;
    std::string device;  // the port map's path or address; "" when the map holds no such port
    // The path is a character device and, where the kernel says so, one with hardware behind
    // it (an on-board serial slot without a UART is not). A well-formed network address counts
    // as present: only connecting could tell more, and that is the operation's business.
    bool present = false;
    // The device is a network address ("tcp://..." or "rfc2217://..."), well formed or not.
    bool network = false;
    std::string byIdName;  // the adapter's link in the by-id folder, or ""
    // From the USB device the port belongs to; "" for other ports and where the device does
    // not give them.
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    std::string vendorId;  // four hex digits
    std::string productId;

    // The adapter's maker and product ("FTDI FT232R USB UART"), "USB device 0403:6001" when it
    // names neither, or "" for other ports.
    std::string AdapterName() const;
    // What a person recognises the device by, or "": the adapter's name and serial number
    // ("FTDI FT232R USB UART (serial A50285BI)"), or the by-id link's name when sysfs tells
    // nothing.
    std::string Summary() const;

    bool operator==(const PortInfo& other) const;
    bool operator!=(const PortInfo& other) const { return !(*this == other); }
};

// The port map's device for each port number and what the system tells about it.
PortInfo DescribePort(int number, const SystemFolders& folders = SystemFolders::Current());
std::vector<PortInfo> DescribePorts(const std::vector<int>& numbers,
                                    const SystemFolders& folders = SystemFolders::Current());

// The mapped ports whose device is present (network addresses among them).
std::set<int> PresentPorts(const SystemFolders& folders = SystemFolders::Current());

// Lays what changed between two looks at the present ports over the port table: a port whose
// device appeared becomes available, one whose device went is not; every other port keeps what
// the port probe found. Entry 0 is not a port. True when the table changed.
bool FollowPresentPorts(std::array<int32_t, PortTableSize>& available, const std::set<int>& before,
                        const std::set<int>& now);

// Keeps a port table in step with the devices that come and go, from one look to the next.
class PortChangeTracker {
public:
    // Takes the first look now, at the devices and at the ports that available lists.
    explicit PortChangeTracker(const std::array<int32_t, PortTableSize>& available,
                               SystemFolders folders = SystemFolders::Current());

    // Looks again and lays what changed over available. True when the table changed or the
    // description of a port it lists did (a by-id link may follow its device a moment later).
    bool Update(std::array<int32_t, PortTableSize>& available);

    // The folders whose entries change when a port's device comes or goes: the by-id folder
    // and the folder of every mapped device, each replaced by its nearest existing ancestor
    // while it does not exist (so that its creation is seen). A network address has none.
    std::vector<std::string> FoldersToWatch() const;

private:
    std::vector<PortInfo> DescribeListed(const std::array<int32_t, PortTableSize>& available) const;

    SystemFolders folders_;
    std::set<int> present_;
    std::vector<PortInfo> listed_;
};

}  // namespace brevant
