// Fresh folders under the system's temporary directory ($TMPDIR), removed with everything in
// them when the object goes, so that tests work on real files and leave nothing behind.
#pragma once

#include <filesystem>
#include <string>

namespace brevant::test {

class TemporaryFolder {
public:
    // The folder's name is prefix followed by a unique suffix.
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A temporary folder that is the current directory while the object lives, since the program
// reads "sensor.ini" and relative file names from there.
class TemporaryCurrentFolder : public TemporaryFolder {
public:
    explicit TemporaryCurrentFolder(const std::string& prefix);
    ~TemporaryCurrentFolder();

private:
    std::filesystem::path previous_;
};

}  // namespace brevant::test
