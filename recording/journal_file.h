#pragma once
// Recording journals on disk: the writer a recording appends its blocks to, and the reader that
// takes a journal back, block by block, up to the first block that is not intact.
//
// A journal is named after its start ("recording-20261213-221501-12345.qtj") and lives in the
// user's data folder. The process writing it holds a lock on it for as long as it has it open,
// so another process can tell a journal in use from one whose writer is gone: a journal that is
// not locked was left by a process that did not end normally, because a normal end removes it.
//
// What was appended reaches the disk within a second: each block is written at once, and a
// thread of the writer's own flushes it to the device soon after, so that the recording never
// waits for the disk.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/regular_file_reader.h"
#include "recording/journal_format.h"

namespace quor::journal {

inline constexpr const char* fileSuffix = ".qtj";

// $XDG_DATA_HOME/quor-touch-tool/recordings, or ~/.local/share/quor-touch-tool/recordings.
std::filesystem::path userFolder();

class JournalFile {
  public:
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // A new journal in `folder` (made when missing) holding `head`; nothing, with `error`, when
    // it cannot be made.
    static std::unique_ptr<JournalFile> create(const std::filesystem::path& folder,
                                               const Head& head, std::string& error);
    // Takes over a journal left behind, cut after its last intact block (`intactBytes`, as the
    // reader found it), to go on appending to it. Nothing when it is in use or cannot be opened.
    static std::unique_ptr<JournalFile> reopen(const std::filesystem::path& path,
                                               std::uint64_t intactBytes, std::string& error);
    // A journal to read its first `intactBytes` only: nothing is appended, cut or removed.
    static std::unique_ptr<JournalFile> openToRead(const std::filesystem::path& path,
                                                   std::uint64_t intactBytes, std::string& error);

    // Appends a block. False, with `error`, when it could not be written whole (a full disk); the
    // journal then ends with the blocks before it and takes no more.
    bool append(std::string_view block, std::string& error);
    // Bytes at `offset` of what was appended.
    bool read(std::uint64_t offset, void* out, std::size_t size) const;

    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }
    // Closes the journal and removes its file (a journal open to read is only closed).
    void remove();

    // Tests: writes of every journal fail with "no space left" once this many bytes in all have
    // been written from now on.
    static void failWritesAfterForTesting(std::optional<std::uint64_t> bytes);

  private:
    struct Flusher;
    JournalFile(std::filesystem::path path, int fd, std::uint64_t size, bool readOnly = false);

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool failed_ = false;
    bool readOnly_ = false;
    std::unique_ptr<Flusher> flusher_;
};

// Reads a journal front to back. Memory is one block, whatever the file holds.
class JournalReader {
  public:
    // "" when the file is open and starts with an intact head; otherwise why not.
    std::string open(const std::filesystem::path& path);
    const Head& head() const { return head_; }

    // The next intact block's entries. False at the end of the file or at the first block that
    // is cut short or damaged: what follows it is not read (damaged() tells which).
    bool next(std::vector<Entry>& entries);
    bool damaged() const { return damaged_; }
    // The head and the intact blocks read so far.
    std::uint64_t intactBytes() const { return intactBytes_; }
    std::uint64_t fileBytes() const { return file_.size(); }

  private:
    bool readExactly(std::string& into, std::size_t count);

    RegularFile file_;
    Head head_;
    std::uint64_t intactBytes_ = 0;
    std::uint64_t nextEntry_ = 0;
    bool damaged_ = false;
    bool ended_ = false;
    std::string buffer_;
};

// What the offer to recover a journal tells about it.
struct JournalSummary {
    std::filesystem::path path;
    Head head;
    std::string lastSetUp;  // the newest set-up in it (the head's when no later one)
    std::uint64_t reports = 0;
    std::uint64_t samples = 0;  // reports the data file's readers take as samples
    std::uint64_t fileBytes = 0;
    std::uint64_t intactBytes = 0;
    bool damaged = false;
};
// Reads the whole journal; an error text when it has no intact head.
std::optional<JournalSummary> summarize(const std::filesystem::path& path, std::string& error);

// The journals in `folder` that no process holds, oldest first.
std::vector<std::filesystem::path> abandonedJournals(const std::filesystem::path& folder);
// Whether a process holds the journal open for writing.
bool inUse(const std::filesystem::path& path);

}  // namespace quor::journal
