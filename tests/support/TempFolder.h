// A fresh folder under the system temp folder for one test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testutil {

// Owns one folder: the constructor creates it, the destructor deletes it with its contents, and
// copying is barred because two owners would delete the same folder. path() is empty when creation
// failed.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "taxi-test-XXXXXX").string();
        // mkdtemp() fills in the X's inside tmpl itself and returns that buffer, hence the
        // writable string and the copy.
        char* p = ::mkdtemp(tmpl.data());
        path_ = p ? std::string(p) : std::string();
    }
    ~TempFolder() {
        // Given an error code, remove_all() does not throw a filesystem error out of the
        // destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    static void write(const std::string& path, const std::string& content) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << content;
    }
    // A missing file reads as empty, like one without content; exists() tells them apart.
    static std::string read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

private:
    std::string path_;
};

}  // namespace testutil
