#include "tests/support/temporaryfolder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace brevant::test {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;  // a destructor must not throw; a leftover folder is harmless
    fs::remove_all(path_, ignored);
}

TemporaryCurrentFolder::TemporaryCurrentFolder(const std::string& prefix)
    : TemporaryFolder(prefix), previous_(fs::current_path()) {
    fs::current_path(path());
}

TemporaryCurrentFolder::~TemporaryCurrentFolder() {
    // Leaves the folder before the base class removes it.
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

}  // namespace brevant::test
