/*
 * Makes a device unopenable for a test: as root it hands the device to root and the group dialout,
 * otherwise it clears the device's mode. It also switches the effective user to UnprivilegedId for
 * a scope when running as root.
 */
#include "tests/support/deniedport.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevant::test {

std::string DenyDevice(const std::string& devicePath) {
    if (::geteuid() == 0) {
        const struct group* dialout = ::getgrnam("dialout");
        if (dialout == nullptr || ::chown(devicePath.c_str(), 0, dialout->gr_gid) != 0 ||
            ::chmod(devicePath.c_str(), 0660) != 0) {
            return "";
        }
        return "dialout";
    }
    struct stat info {};
    if (::chmod(devicePath.c_str(), 0) != 0 || ::stat(devicePath.c_str(), &info) != 0) return "";
    const struct group* owner = ::getgrgid(info.st_gid);
    // As non-root it reports the device's current group, or "dialout" when that group is root's or
    // unknown.
    return owner != nullptr && info.st_gid != 0 ? owner->gr_name : "dialout";
}

ActingAsUnprivileged::ActingAsUnprivileged() {
    if (::geteuid() != 0) return;
    switched_ = ::seteuid(UnprivilegedId) == 0;
    ok_ = switched_;
}

ActingAsUnprivileged::~ActingAsUnprivileged() {
    if (switched_ && ::seteuid(0) != 0) ::_exit(125);  // a test left as nobody would mislead
}

}  // namespace brevant::test
