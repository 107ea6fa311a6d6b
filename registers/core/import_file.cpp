#include "registers/core/import_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace quor::registers {

void LineSplitter::endLine(const LineCallback& onLine) {
    if (tooLong_) {
        ++overlong_;
    } else {
        onLine(line_);
    }
    line_.clear();
    inLine_ = false;
    tooLong_ = false;
}

void LineSplitter::feed(std::string_view bytes, const LineCallback& onLine) {
    for (const char c : bytes) {
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            endLine(onLine);
            continue;
        }
        inLine_ = true;
        if (tooLong_) continue;
        if (line_.size() == limit_) {
            tooLong_ = true;
            line_.clear();
            line_.shrink_to_fit();
            continue;
        }
        line_.push_back(c);
    }
}

void LineSplitter::finish(const LineCallback& onLine) {
    if (inLine_) endLine(onLine);
    afterCr_ = false;
}

std::vector<ImportStep> parseImportBytes(std::string_view bytes) {
    std::vector<ImportStep> steps;
    const LineCallback take = [&](std::string_view line) {
        if (auto step = parseImportLine(line)) steps.push_back(std::move(*step));
    };
    LineSplitter splitter;
    splitter.feed(bytes, take);
    splitter.finish(take);
    return steps;
}

ImportReadResult readImportFile(const std::filesystem::path& path, const LineCallback& onLine) {
    ImportReadResult result;
    auto systemFailure = [&](int errorNumber) {
        result.failure = ImportReadFailure::system;
        result.systemError = std::generic_category().message(errorNumber);
        return result;
    };
    // Non-blocking so that opening a pipe with no writer does not hang before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == EISDIR) {
            result.failure = ImportReadFailure::folder;
            return result;
        }
        return systemFailure(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int errorNumber = errno;
        ::close(fd);
        return systemFailure(errorNumber);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        result.failure =
            S_ISDIR(info.st_mode) ? ImportReadFailure::folder : ImportReadFailure::notRegularFile;
        return result;
    }

    LineSplitter splitter;
    std::array<char, 64 * 1024> block{};
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int errorNumber = errno;
            ::close(fd);
            return systemFailure(errorNumber);
        }
        if (n == 0) break;
        splitter.feed(std::string_view(block.data(), static_cast<std::size_t>(n)), onLine);
    }
    splitter.finish(onLine);
    ::close(fd);
    return result;
}

}  // namespace quor::registers
