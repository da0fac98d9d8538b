// A device tree of a test's own for the port descriptions: the by-id folder and the kernel's
// device folders laid out under a temporary folder, which SystemFolders::Under or
// BREVANTSETUP_SYSTEM_ROOT points at. Pseudo-terminals stand in for the adapters' ttys: the tree
// describes their device numbers as the kernel describes a USB adapter's. And a count of the
// opens of a device, to show that something never opened it.
#pragma once

#include <filesystem>
#include <string>

namespace brevant::test {

struct FakeUsbAdapter {
    std::string ttyName = "ttyUSB0";
    std::string usbPath = "1-2";  // the device's place on the bus, also its folder's name
    std::string vendorId = "0403";
    std::string productId = "6001";
    // Each written only when not empty: many adapters give no serial number.
    std::string manufacturer;
    std::string product;
    std::string serial;
};

class FakeSystemTree {
public:
    explicit FakeSystemTree(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path ByIdFolder() const;

    // Describes the character device at devicePath as the tty of a USB adapter behind a root
    // hub (which has a vendor id of its own, as real ones do).
    void AddUsbTty(const std::string& devicePath, const FakeUsbAdapter& adapter);
    // Describes it as an on-board serial slot; type "0" is a slot without a UART.
    void AddSerialSlot(const std::string& devicePath, const std::string& ttyName,
                       const std::string& type);
    // A link in the by-id folder to target.
    void AddByIdLink(const std::string& name, const std::string& target);

private:
    std::filesystem::path DeviceLink(const std::string& devicePath) const;
    void LinkDevice(const std::string& devicePath, const std::filesystem::path& ttyFolder);

    std::filesystem::path root_;
};

// Counts the opens of a file by anyone, from its construction on.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& path);
    ~OpenCounter();
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // The opens since the last call.
    int Opens();

private:
    int fd_ = -1;
};

}  // namespace brevant::test
