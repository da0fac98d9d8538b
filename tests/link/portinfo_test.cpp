// The ports' descriptions and the port table that follows adapters being plugged in and out,
// against a device tree laid out in a temporary folder with pseudo-terminals as the devices.
#include "link/portinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "link/serialport.h"
#include "tests/support/fakesystemtree.h"
#include "tests/support/ptypeer.h"
#include "tests/support/temporaryfolder.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;
using test::FakeSystemTree;
using test::FakeUsbAdapter;
using test::MapPorts;
using test::PtyPeer;

FakeUsbAdapter Ftdi() {
    FakeUsbAdapter adapter;
    adapter.manufacturer = "FTDI";
    adapter.product = "FT232R USB UART";
    adapter.serial = "A50285BI";
    return adapter;
}

constexpr const char FtdiById[] = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

class PortInfoTest : public ::testing::Test {
protected:
    PortInfoTest()
        : folder_("portinfo"), tree_(folder_.path()), folders_(SystemFolders::Under(Root())) {
        fs::create_directories(folder_.path() / "dev");
    }
    ~PortInfoTest() override { ::unsetenv("BREVANTSETUP_PORTMAP"); }

    std::string Root() const { return folder_.path().string(); }
    // A device node of the fake tree: a link to the pseudo-terminal, as udev links a name to
    // a device.
    std::string Node(const std::string& name, const PtyPeer& pty) const {
        const fs::path node = folder_.path() / "dev" / name;
        fs::create_symlink(pty.DevicePath(), node);
        return node.string();
    }

    test::TemporaryFolder folder_;
    FakeSystemTree tree_;
    SystemFolders folders_;
};

TEST_F(PortInfoTest, AUsbAdapterIsDescribedByItsMakerProductAndSerialNumber) {
    PtyPeer adapter;
    const std::string node = Node("ttyUSB0", adapter);
    tree_.AddUsbTty(adapter.DevicePath(), Ftdi());
    tree_.AddByIdLink(FtdiById, "../../ttyUSB0");
    // The same adapter under two numbers: by its node, and by its by-id link.
    MapPorts("COM33=" + node + " COM5=" + (tree_.ByIdFolder() / FtdiById).string());

    for (int number : {33, 5}) {
        const PortInfo info = DescribePort(number, folders_);
        EXPECT_EQ(info.number, number);
        EXPECT_TRUE(info.present);
        EXPECT_EQ(info.byIdName, FtdiById);
        EXPECT_EQ(info.manufacturer, "FTDI");
        EXPECT_EQ(info.product, "FT232R USB UART");
        EXPECT_EQ(info.serialNumber, "A50285BI");
        EXPECT_EQ(info.vendorId, "0403") << "the adapter's, not the root hub's above it";
        EXPECT_EQ(info.productId, "6001");
        EXPECT_EQ(info.Summary(), "FTDI FT232R USB UART (serial A50285BI)");
    }
    EXPECT_EQ(DescribePort(33, folders_).device, node);
}

TEST_F(PortInfoTest, PortsWithoutAUsbDeviceHaveOnlyTheirDeviceAndWhetherItIsThere) {
    PtyPeer plain;
    PtyPeer uart;
    PtyPeer emptySlot;
    tree_.AddSerialSlot(uart.DevicePath(), "ttyS0", "4");
    tree_.AddSerialSlot(emptySlot.DevicePath(), "ttyS1", "0");
    const fs::path regularFile = folder_.path() / "dev" / "notatty";
    { std::ofstream(regularFile) << "x"; }
    MapPorts("COM250=" + plain.DevicePath() + " COM1=" + uart.DevicePath() +
             " COM2=" + emptySlot.DevicePath() + " COM3=" + regularFile.string() +
             " COM4=" + Root() + "/dev/ttyUSB9");

    struct Case {
        int number;
        bool present;
        std::string device;
    };
    const std::vector<Case> cases = {
        {250, true, plain.DevicePath()},      // no sysfs entry at all
        {1, true, uart.DevicePath()},         // an on-board UART: no USB device above it
        {2, false, emptySlot.DevicePath()},   // a slot without a UART
        {3, false, regularFile.string()},     // not a character device
        {4, false, Root() + "/dev/ttyUSB9"},  // unplugged
        {200, false, ""},                     // not in the map
    };
    const std::vector<PortInfo> infos = DescribePorts({250, 1, 2, 3, 4, 200}, folders_);
    ASSERT_EQ(infos.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].number);
        EXPECT_EQ(infos[i].number, cases[i].number);
        EXPECT_EQ(infos[i].present, cases[i].present);
        EXPECT_EQ(infos[i].device, cases[i].device);
        EXPECT_EQ(infos[i].Summary(), "");
        EXPECT_EQ(infos[i].vendorId, "");
    }
    EXPECT_EQ(PresentPorts(folders_), (std::set<int>{1, 250}));
}

TEST_F(PortInfoTest, TheSummaryNamesWhatTheAdapterGives) {
    struct Case {
        const char* manufacturer;
        const char* product;
        const char* serial;
        const char* name;
        const char* summary;
    };
    const Case cases[] = {
        {"FTDI", "FT232R USB UART", "A50285BI", "FTDI FT232R USB UART",
         "FTDI FT232R USB UART (serial A50285BI)"},
        // The maker already heads the product's name: said once.
        {"Prolific", "Prolific USB-Serial", "", "Prolific USB-Serial", "Prolific USB-Serial"},
        {"", "USB Serial", "", "USB Serial", "USB Serial"},
        {"", "", "0001", "USB device 1a86:7523", "USB device 1a86:7523 (serial 0001)"},
        {"", "", "", "USB device 1a86:7523", "USB device 1a86:7523"},
    };
    for (const Case& c : cases) {
        PortInfo info;
        info.vendorId = "1a86";
        info.productId = "7523";
        info.manufacturer = c.manufacturer;
        info.product = c.product;
        info.serialNumber = c.serial;
        info.byIdName = FtdiById;  // only where sysfs tells nothing
        EXPECT_EQ(info.AdapterName(), c.name);
        EXPECT_EQ(info.Summary(), c.summary);
    }
    // Without sysfs, the by-id link's name is all there is.
    PortInfo linkOnly;
    linkOnly.byIdName = FtdiById;
    EXPECT_EQ(linkOnly.AdapterName(), "");
    EXPECT_EQ(linkOnly.Summary(), FtdiById);
    EXPECT_EQ(PortInfo().Summary(), "");
}

TEST_F(PortInfoTest, ATableFollowsDevicesThatComeAndGoAndKeepsTheProbesVerdictOnTheRest) {
    struct Case {
        const char* what;
        std::set<int> before;
        std::set<int> now;
        int port;
        int32_t probed;
        int32_t expected;
        bool changed;
    };
    const Case cases[] = {
        {"plugged in", {3}, {3, 40}, 40, 0, 1, true},
        {"pulled out", {3, 40}, {3}, 40, 1, 0, true},
        {"held by another program at the probe, still there", {3}, {3}, 3, 0, 0, false},
        {"found by the probe, still there", {3}, {3}, 3, 1, 1, false},
        {"listed already when it appears", {}, {3}, 3, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<int32_t, PortTableSize> table{};
        table[0] = 42;
        table[c.port] = c.probed;
        EXPECT_EQ(FollowPresentPorts(table, c.before, c.now), c.changed);
        EXPECT_EQ(table[c.port], c.expected);
        EXPECT_EQ(table[0], 42) << "entry 0 is not a port";
    }
}

TEST_F(PortInfoTest, TheTrackerFollowsPlugAndUnplugWithoutOpeningAnyPort) {
    PtyPeer logger;
    PtyPeer adapter;
    const fs::path node = folder_.path() / "dev" / "ttyUSB0";
    MapPorts("COM250=" + logger.DevicePath() + " COM33=" + node.string());
    std::array<int32_t, PortTableSize> table{};
    table[250] = 1;  // as the probe found it
    PortChangeTracker tracker(table, folders_);
    // The adapter's port, held by another program from the moment it appears.
    CSerialPort otherProgram;
    test::OpenCounter opens(adapter.DevicePath());

    EXPECT_FALSE(tracker.Update(table)) << "nothing came or went";

    fs::create_symlink(adapter.DevicePath(), node);
    tree_.AddUsbTty(adapter.DevicePath(), Ftdi());
    otherProgram.Open(33);
    ASSERT_GE(opens.Opens(), 1) << "the watch sees the other program's open";
    EXPECT_TRUE(tracker.Update(table));
    EXPECT_EQ(table[33], 1) << "listed by its device, though no one else can open it now";
    EXPECT_EQ(table[250], 1);

    // The by-id link comes a moment after the device: the description changes, the table not.
    tree_.AddByIdLink(FtdiById, "../../ttyUSB0");
    EXPECT_TRUE(tracker.Update(table));
    EXPECT_FALSE(tracker.Update(table));

    otherProgram.Close();
    fs::remove(node);
    EXPECT_TRUE(tracker.Update(table));
    EXPECT_EQ(table[33], 0);
    EXPECT_EQ(table[250], 1);
    EXPECT_EQ(opens.Opens(), 0) << "the tracker never opened the port";
}

TEST_F(PortInfoTest, TheWatchedFoldersAreThoseWhereDevicesAppearOrTheirNearestAncestor) {
    PtyPeer logger;
    const fs::path dev = folder_.path() / "dev";
    MapPorts("COM250=" + logger.DevicePath() + " COM33=" + (dev / "ttyUSB0").string() +
             " COM5=" + (tree_.ByIdFolder() / FtdiById).string());
    const PortChangeTracker tracker({}, folders_);
    const fs::path pts = fs::path(logger.DevicePath()).parent_path();

    // No adapter was ever plugged in: the by-id folder does not exist yet.
    EXPECT_EQ(tracker.FoldersToWatch(), (std::vector<std::string>{pts.string(), dev.string()}));

    fs::create_directories(tree_.ByIdFolder());
    std::vector<std::string> expected = {pts.string(), dev.string(), tree_.ByIdFolder().string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tracker.FoldersToWatch(), expected);
}

TEST_F(PortInfoTest, ANetworkPortIsDescribedFromItsAddressAloneAndCountsAsPresent) {
    // Read as a path, "tcp://10.0.0.9:4001" is "tcp:/10.0.0.9:4001" under the current folder:
    // here that is a USB adapter's tty, which must not be taken for the network port.
    PtyPeer adapter;
    tree_.AddUsbTty(adapter.DevicePath(), Ftdi());
    struct BackToFolder {
        fs::path folder = fs::current_path();
        ~BackToFolder() { fs::current_path(folder); }
    } back;
    fs::current_path(folder_.path());
    fs::create_directory("tcp:");
    fs::create_symlink(adapter.DevicePath(), "tcp:/10.0.0.9:4001");
    MapPorts("COM200=tcp://10.0.0.5:4001 COM201=rfc2217://[::1]:2217 COM202=rfc2217://host "
             "COM203=tcp://10.0.0.9:4001");

    struct Case {
        int number;
        std::string device;
        bool present;
    };
    const std::vector<Case> cases = {
        {200, "tcp://10.0.0.5:4001", true},
        {201, "rfc2217://[::1]:2217", true},
        {202, "rfc2217://host", false},  // no port: it can never be reached
        {203, "tcp://10.0.0.9:4001", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const PortInfo info = DescribePort(c.number, folders_);
        EXPECT_EQ(info, DescribePorts({c.number}, folders_).front());
        EXPECT_TRUE(info.network);
        EXPECT_EQ(info.device, c.device);
        EXPECT_EQ(info.present, c.present);
        EXPECT_EQ(info.vendorId, "") << "nothing read from the file system";
        EXPECT_EQ(info.Summary(), "");
    }
    EXPECT_EQ(PresentPorts(folders_), (std::set<int>{200, 201, 203}));
    const PortChangeTracker tracker({}, folders_);
    for (const std::string& folder : tracker.FoldersToWatch())
        EXPECT_EQ(folder.find("tcp:"), std::string::npos) << folder;
}

}  // namespace
}  // namespace brevant
