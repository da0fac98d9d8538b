// A fresh folder under the system's temporary directory, made the current directory while the
// object lives, since the program reads "sensor.ini" and relative names from there. Removed,
// with everything in it, afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace brevant {

class TemporaryCurrentFolder {
public:
    explicit TemporaryCurrentFolder(const std::string& prefix)
        : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~TemporaryCurrentFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    TemporaryCurrentFolder(const TemporaryCurrentFolder&) = delete;
    TemporaryCurrentFolder& operator=(const TemporaryCurrentFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace brevant
