// A serial device the user may not open, as the system makes one: root's, in the group dialout,
// mode 0660, and the program run by a user outside that group. A test that runs as root acts
// as the user nobody for it; one that does not closes its own device to itself.
#pragma once

#include <string>

namespace brevant::test {

// Gives the device root's ownership, the group dialout and mode 0660 (as root), or mode 0 (as
// anyone else). Returns the group that may open it, which the program's advice names; "" when
// the device could not be changed.
std::string DenyDevice(const std::string& devicePath);

// While it lives, the calling process acts as the user nobody when it runs as root (the
// effective user only, so that it can come back); otherwise it does nothing.
class ActingAsUnprivileged {
public:
    ActingAsUnprivileged();
    ~ActingAsUnprivileged();
    ActingAsUnprivileged(const ActingAsUnprivileged&) = delete;
    ActingAsUnprivileged& operator=(const ActingAsUnprivileged&) = delete;

    bool ok() const { return ok_; }

private:
    bool switched_ = false;
    bool ok_ = true;
};

// The user and group ids a test acts as instead of root.
inline constexpr unsigned UnprivilegedId = 65534;

}  // namespace brevant::test
