#include "link/portinfo.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "link/portmap.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

constexpr const char SystemRootVariable[] = "BREVANTSETUP_SYSTEM_ROOT";

// A USB device walked up to from one of its ttys is found within a few levels (tty, port,
// interface, device); the bound keeps a malformed tree from walking far.
constexpr int MaxLevelsToUsbDevice = 8;

// The device number of a character device at path (symbolic links followed).
std::optional<dev_t> CharacterDevice(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return std::nullopt;
    return status.st_rdev;
}

// The first line of a sysfs attribute, without its line end; "" when it cannot be read.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    // A USB device names itself: an escape sequence or a zero byte in its name would reach the
    // user's terminal or cut the name short. Each such byte shows as '?'.
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) c = '?';
    }
    return line;
}

// The kernel's folder for a character device: /sys/dev/char/MAJOR:MINOR leads to it.
std::optional<fs::path> SysfsFolderOf(dev_t device, const SystemFolders& folders) {
    const fs::path link = fs::path(folders.sysfs) / "dev" / "char" /
                          (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
    std::error_code error;
    const fs::path folder = fs::canonical(link, error);
    if (error) return std::nullopt;
    return folder;
}

// The serial core reports an on-board slot that has no UART behind it as port type 0; such a
// slot has a device node all the same.
bool IsEmptyUartSlot(const std::optional<fs::path>& sysfsFolder) {
    if (!sysfsFolder) return false;
    std::error_code error;
    const fs::path type = *sysfsFolder / "type";
    return fs::exists(type, error) && ReadAttribute(type) == "0";
}

// The USB device a tty belongs to: the nearest folder above it that has a vendor id.
void ReadUsbDevice(const fs::path& ttyFolder, const SystemFolders& folders, PortInfo& info) {
    std::error_code error;
    const fs::path top = fs::canonical(folders.sysfs, error);
    if (error) return;
    fs::path folder = ttyFolder;
    for (int level = 0; level < MaxLevelsToUsbDevice; ++level) {
        if (folder == top || !folder.has_relative_path()) return;
        if (fs::exists(folder / "idVendor", error)) {
            info.vendorId = ReadAttribute(folder / "idVendor");
            info.productId = ReadAttribute(folder / "idProduct");
            info.manufacturer = ReadAttribute(folder / "manufacturer");
            info.product = ReadAttribute(folder / "product");
            info.serialNumber = ReadAttribute(folder / "serial");
            return;
        }
        folder = folder.parent_path();
    }
}

// The by-id links by the device they lead to.
std::map<dev_t, std::string> ByIdLinks(const SystemFolders& folders) {
    std::map<dev_t, std::string> links;
    std::error_code error;
    for (fs::directory_iterator entry(folders.serialById, error), end; !error && entry != end;
         entry.increment(error)) {
        if (const auto device = CharacterDevice(entry->path().string())) {
            // Two links to one device (not made by the usual rules): the first by name stays,
            // so the choice does not depend on the folder's order.
            const std::string name = entry->path().filename().string();
            auto [at, added] = links.emplace(*device, name);
            if (!added && name < at->second) at->second = name;
        }
    }
    return links;
}

PortInfo Describe(int number, const std::map<dev_t, std::string>& byIdLinks,
                  const SystemFolders& folders) {
    PortInfo info;
    info.number = number;
    info.device = PortDevicePath(number);
    // A network address read as a path would be looked up under the current folder
    // ("tcp:/host:1"): it is judged by its form alone.
    if (LooksLikeNetworkAddress(info.device)) {
        info.network = true;
        info.present = ParseNetworkAddress(info.device).has_value();
        return info;
    }
    const std::optional<dev_t> device = CharacterDevice(info.device);
    if (!device) return info;
    const std::optional<fs::path> sysfsFolder = SysfsFolderOf(*device, folders);
    info.present = !IsEmptyUartSlot(sysfsFolder);
    if (!info.present) return info;
    if (const auto link = byIdLinks.find(*device); link != byIdLinks.end())
        info.byIdName = link->second;
    if (sysfsFolder) ReadUsbDevice(*sysfsFolder, folders, info);
    return info;
}

fs::path NearestExistingFolder(fs::path folder) {
    std::error_code error;
    while (!fs::is_directory(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}

}  // namespace

SystemFolders SystemFolders::Current() {
    const char* root = std::getenv(SystemRootVariable);
    return Under(root != nullptr ? root : "");
}

SystemFolders SystemFolders::Under(const std::string& root) {
    const fs::path base = root.empty() ? fs::path("/") : fs::path(root);
    return {(base / "dev" / "serial" / "by-id").string(), (base / "sys").string()};
}

std::string PortInfo::AdapterName() const {
    std::string name;
    if (!manufacturer.empty() && product.rfind(manufacturer, 0) != 0) name = manufacturer;
    if (!product.empty()) name += (name.empty() ? "" : " ") + product;
    if (name.empty() && !vendorId.empty()) name = "USB device " + vendorId + ":" + productId;
    return name;
}

std::string PortInfo::Summary() const {
    std::string text = AdapterName();
    if (!serialNumber.empty())
        text = text.empty() ? "serial " + serialNumber : text + " (serial " + serialNumber + ")";
    return text.empty() ? byIdName : text;
}

bool PortInfo::operator==(const PortInfo& other) const {
    const auto fields = [](const PortInfo& i) {
        return std::tie(i.number, i.device, i.present, i.network, i.byIdName, i.manufacturer,
                        i.product, i.serialNumber, i.vendorId, i.productId);
    };
    return fields(*this) == fields(other);
}

PortInfo DescribePort(int number, const SystemFolders& folders) {
    // The by-id folder tells nothing about a network port: it is not read for one.
    if (LooksLikeNetworkAddress(PortDevicePath(number))) return Describe(number, {}, folders);
    return Describe(number, ByIdLinks(folders), folders);
}

std::vector<PortInfo> DescribePorts(const std::vector<int>& numbers, const SystemFolders& folders) {
    const std::map<dev_t, std::string> byIdLinks = ByIdLinks(folders);
    std::vector<PortInfo> infos;
    infos.reserve(numbers.size());
    for (int number : numbers) infos.push_back(Describe(number, byIdLinks, folders));
    return infos;
}

std::set<int> PresentPorts(const SystemFolders& folders) {
    std::set<int> present;
    for (int number : MappedPortNumbers()) {
        const std::string path = PortDevicePath(number);
        if (LooksLikeNetworkAddress(path)) {
            if (ParseNetworkAddress(path)) present.insert(number);
            continue;
        }
        const std::optional<dev_t> device = CharacterDevice(path);
        if (device && !IsEmptyUartSlot(SysfsFolderOf(*device, folders))) present.insert(number);
    }
    return present;
}

bool FollowPresentPorts(std::array<int32_t, PortTableSize>& available, const std::set<int>& before,
                        const std::set<int>& now) {
    bool changed = false;
    const auto set = [&](int port, int32_t value) {
        if (port <= 0 || port >= PortTableSize || available[port] == value) return;
        available[port] = value;
        changed = true;
    };
    for (int port : now) {
        if (before.count(port) == 0) set(port, 1);
    }
    for (int port : before) {
        if (now.count(port) == 0) set(port, 0);
    }
    return changed;
}

PortChangeTracker::PortChangeTracker(const std::array<int32_t, PortTableSize>& available,
                                     SystemFolders folders)
    : folders_(std::move(folders)),
      present_(PresentPorts(folders_)),
      listed_(DescribeListed(available)) {}

std::vector<PortInfo> PortChangeTracker::DescribeListed(
    const std::array<int32_t, PortTableSize>& available) const {
    std::vector<int> numbers;
    for (int port = 1; port < PortTableSize; ++port) {
        if (available[port] == 1) numbers.push_back(port);
    }
    return DescribePorts(numbers, folders_);
}

bool PortChangeTracker::Update(std::array<int32_t, PortTableSize>& available) {
    const std::set<int> now = PresentPorts(folders_);
    const bool tableChanged = FollowPresentPorts(available, present_, now);
    present_ = now;
    std::vector<PortInfo> listed = DescribeListed(available);
    const bool descriptionsChanged = listed != listed_;
    listed_ = std::move(listed);
    return tableChanged || descriptionsChanged;
}

std::vector<std::string> PortChangeTracker::FoldersToWatch() const {
    std::set<std::string> folders;
    const auto watch = [&folders](const fs::path& folder) {
        const std::string existing = NearestExistingFolder(folder).string();
        if (!existing.empty()) folders.insert(existing);
    };
    watch(folders_.serialById);
    for (int number : MappedPortNumbers()) {
        const std::string path = PortDevicePath(number);
        if (!LooksLikeNetworkAddress(path)) watch(fs::path(path).parent_path());
    }
    return {folders.begin(), folders.end()};
}

}  // namespace brevant
