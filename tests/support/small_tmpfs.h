#pragma once
// Real disk faults for file tests: a small tmpfs of its own that a test can fill up (root only),
// folders that refuse new files even to root, and work run as the unprivileged user nobody.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace quor::test {

inline constexpr uid_t nobodyId = 65534;

class SmallTmpfs {
  public:
    // Mounts a tmpfs of `bytes` in a fresh folder that everyone may enter. When that cannot be
    // done, ready() is false and why() says why (for GTEST_SKIP).
    explicit SmallTmpfs(std::size_t bytes) {
        if (::geteuid() != 0) {
            why_ = "mounting a small tmpfs needs root";
            return;
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quor-tmpfs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            why_ = std::string("cannot make a folder: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::chmod(path_.c_str(), 0755) != 0 ||
            ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallTmpfs() {
        if (mounted_) {
            setImmutable(path_, false);
            ::umount2(path_.c_str(), MNT_DETACH);
        }
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool ready() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }

    // Takes every free block with a file of its own, "filler".
    void fill() const {
        const int fd = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }

    // An immutable folder takes no new file and lets none be renamed or removed, even for root,
    // while the files in it stay writable. False when the file system or the caller cannot.
    static bool setImmutable(const std::filesystem::path& folder, bool immutable) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

  private:
    std::filesystem::path path_;
    std::string why_;
    bool mounted_ = false;
};

// Runs `work` in a child process as user and group `uid` and returns the text it returned; a text
// starting with "child: " when the child could not run it. The caller's own `uid` stays as it is.
inline std::string runAs(uid_t uid, const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "child: no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "child: cannot fork";
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string result = "child: cannot become the user";
        if (uid == ::geteuid() ||
            (::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0)) {
            result = work();
        }
        for (std::size_t at = 0; at < result.size();) {
            const ssize_t n = ::write(pipeEnds[1], result.data() + at, result.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return "child: did not finish";
    return result;
}

}  // namespace quor::test
