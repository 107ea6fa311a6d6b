#pragma once
// A fresh directory for one test, removed with everything in it afterwards. On Windows its name
// holds Chinese characters, as users' folders there often do, so that every test that writes or
// reads a file also checks that no path goes through a narrow code page.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace quor {

// A new folder under the system's temporary folder whose name starts with `prefix`; empty when
// none could be made.
inline std::filesystem::path makeTemporaryFolder(std::string_view prefix) {
#ifdef _WIN32
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path name{std::string(prefix)};
        name += std::filesystem::path(u8"测试-");
        name += std::to_string(now) + "-" + std::to_string(counter++);
        const std::filesystem::path candidate = std::filesystem::temp_directory_path() / name;
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) return candidate;
    }
    return {};
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
#endif
}

// The entries of a folder that stay once the program's temporary files close: on Windows such a
// file keeps its name ("quor-...") until it is closed, where POSIX systems give it none.
inline std::size_t lastingEntries(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
#ifdef _WIN32
        if (entry.path().filename().string().starts_with("quor-recording-")) continue;
#endif
        (void)entry;
        ++count;
    }
    return count;
}

class TempDir {
  public:
    TempDir() : path_(makeTemporaryFolder("quor-test-")) {}
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace quor
