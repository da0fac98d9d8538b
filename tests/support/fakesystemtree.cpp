/*
 * Builds a private copy of the kernel's device folders under a root so that port code can describe
 * pseudo-terminals as if they were real adapters. Each description works the same way: stat the
 * device, name a symlink under sys/dev/char after its major:minor number, and point that link at a
 * tty folder laid out like the kernel's, with attribute files written beside it. AddUsbTty and
 * AddSerialSlot both go through LinkDevice, and AddByIdLink fills the by-id folder. OpenCounter
 * uses inotify to count opens of one path, and each Opens call drains the events queued since the
 * previous call.
 */
#include "tests/support/fakesystemtree.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace brevant::test {

namespace fs = std::filesystem;

namespace {

// Writes the value followed by a newline, the way kernel attribute files read. An empty value
// creates no file at all, so the attribute is absent rather than blank. A stream that has failed
// after the write throws.
void WriteAttribute(const fs::path& file, const std::string& value) {
    if (value.empty()) return;
    std::ofstream stream(file);
    stream << value << "\n";
    if (!stream) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// Only sys/dev/char and sys/devices exist from the start; the by-id folder appears with the first
// AddByIdLink.
FakeSystemTree::FakeSystemTree(fs::path root) : root_(std::move(root)) {
    fs::create_directories(root_ / "sys" / "dev" / "char");
    fs::create_directories(root_ / "sys" / "devices");
}

fs::path FakeSystemTree::ByIdFolder() const {
    return root_ / "dev" / "serial" / "by-id";
}

// The link's name is the device number as "major:minor", so a device with major 136 and minor 3
// maps to sys/dev/char/136:3. A failed stat throws system_error with errno, and a file that is not
// a character device throws runtime_error.
fs::path FakeSystemTree::DeviceLink(const std::string& devicePath) const {
    struct stat status {};
    if (::stat(devicePath.c_str(), &status) != 0)
        throw std::system_error(errno, std::generic_category(), "stat " + devicePath);
    if (!S_ISCHR(status.st_mode)) throw std::runtime_error(devicePath + " is no character device");
    return root_ / "sys" / "dev" / "char" /
           (std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev)));
}

// Creates the tty folder first, then points the device's major:minor link at it through a path
// taken relative to sys/dev/char.
void FakeSystemTree::LinkDevice(const std::string& devicePath, const fs::path& ttyFolder) {
    fs::create_directories(ttyFolder);
    const fs::path link = DeviceLink(devicePath);
    // Drops any earlier link for the same device so that describing it again does not fail;
    // fs::remove simply returns false when nothing is there.
    fs::remove(link);
    // Relative, as the kernel's links are.
    fs::create_directory_symlink(fs::relative(ttyFolder, link.parent_path()), link);
}

void FakeSystemTree::AddUsbTty(const std::string& devicePath, const FakeUsbAdapter& adapter) {
    // Every adapter sits under this one fixed hub. Its attributes are rewritten on each call, and
    // ofstream truncates them, so adding a second adapter leaves the hub unchanged.
    const fs::path hub = root_ / "sys" / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1";
    fs::create_directories(hub);
    WriteAttribute(hub / "idVendor", "1d6b");
    WriteAttribute(hub / "idProduct", "0002");
    WriteAttribute(hub / "product", "xHCI Host Controller");

    const fs::path device = hub / adapter.usbPath;
    fs::create_directories(device);
    WriteAttribute(device / "idVendor", adapter.vendorId);
    WriteAttribute(device / "idProduct", adapter.productId);
    WriteAttribute(device / "manufacturer", adapter.manufacturer);
    WriteAttribute(device / "product", adapter.product);
    WriteAttribute(device / "serial", adapter.serial);
    // Interface, the driver's port, then the tty itself.
    const fs::path port = device / (adapter.usbPath + ":1.0") / adapter.ttyName;
    // With the default adapter, the link leads to usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0.
    LinkDevice(devicePath, port / "tty" / adapter.ttyName);
}

void FakeSystemTree::AddSerialSlot(const std::string& devicePath, const std::string& ttyName,
                                   const std::string& type) {
    const fs::path tty =
        root_ / "sys" / "devices" / "pnp0" / "00:05" / ("00:05:" + ttyName) / "tty" / ttyName;
    // The link is made before type is written, because LinkDevice is what creates the tty folder.
    LinkDevice(devicePath, tty);
    WriteAttribute(tty / "type", type);
}

void FakeSystemTree::AddByIdLink(const std::string& name, const std::string& target) {
    fs::create_directories(ByIdFolder());
    // The target is stored exactly as given, without being resolved. A second link with the same
    // name throws, because create_symlink does not replace.
    fs::create_symlink(target, ByIdFolder() / name);
}

OpenCounter::OpenCounter(const std::string& path) {
    // The descriptor is non-blocking so that Opens can drain the queue until read fails with
    // EAGAIN. Opens that happened before the watch was added are never seen.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0)
        throw std::system_error(errno, std::generic_category(), "inotify " + path);
}

OpenCounter::~OpenCounter() {
    ::close(fd_);
}

int OpenCounter::Opens() {
    int opens = 0;
    // The buffer is aligned for inotify_event so that the casts below read properly placed
    // headers.
    alignas(inotify_event) char buffer[4096];
    ssize_t got = 0;
    // The loop ends once read returns -1, which it does with EAGAIN when no events are left, or
    // returns 0.
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
        for (const char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_OPEN) ++opens;
            // Each event is the fixed header plus len bytes of name. For a watch on a single file
            // len is 0, so events are packed back to back.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return opens;
}

}  // namespace brevant::test
