#pragma once
// The bytes of a recording journal: a head, then blocks of log entries, each block compressed
// and checked on its own, so that whatever a crash or a power cut leaves at the end of the file
// (a block cut short, zeros, garbage) is found and dropped without touching the blocks before.
//
// Head:  "QTJOURN1", u32 version, i64 start (ms since 1970, UTC), u32 set-up length, the set-up
//        bytes, u32 CRC-32 of everything before it.
// Block: "QJB1", u32 stored length, u32 raw length, u32 entry count, u64 number of the first
//        entry (entries are counted from 0 over the whole journal), u32 CRC-32 of the 24 bytes
//        before it and the stored bytes, then the stored bytes (the raw bytes deflated).
// All numbers little-endian.
//
// The raw bytes of a block put alike bytes together: first each entry's kind and length, then
// the texts, then the reports column by column (byte j of every report, then byte j+1...), each
// column either as it is or as differences from the report before, whichever is the more
// regular. A byte that never changes costs a run in the compressed stream, a value word's high
// byte next to nothing, and its low byte about as many bits as the noise has.
//
// Plain C++: no Qt, no file access.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quor::journal {

enum class EntryKind : std::uint8_t {
    report = 0,  // a waveform report, as the log holds it
    text = 1,    // a text line of the log
    setUp = 2,   // the recording's set-up (JSON, as a data file's sidecar holds it); the last wins
};

struct Entry {
    EntryKind kind = EntryKind::report;
    std::string bytes;
    friend bool operator==(const Entry&, const Entry&) = default;
};

inline constexpr std::size_t headFixedBytes = 8 + 4 + 8 + 4 + 4;
inline constexpr std::size_t blockHeaderBytes = 4 + 4 + 4 + 4 + 8 + 4;
// Bounds a reader holds a block to: anything larger is damage, not data.
inline constexpr std::size_t maxBlockRawBytes = 8 * 1024 * 1024;
inline constexpr std::size_t maxBlockStoredBytes = maxBlockRawBytes + maxBlockRawBytes / 8;
inline constexpr std::size_t maxSetUpBytes = 1024 * 1024;
// A longer entry keeps its first maxEntryBytes (no line of the log comes near it).
inline constexpr std::size_t maxEntryBytes = 1024 * 1024;

struct Head {
    std::int64_t startMs = 0;
    std::string setUp;
    friend bool operator==(const Head&, const Head&) = default;
};

std::string encodeHead(const Head& head);

// The head at the start of `bytes` and its length in bytes; nothing when the bytes do not start
// with an intact head (too short, wrong magic, unknown version, bad checksum).
struct ParsedHead {
    Head head;
    std::size_t length = 0;
};
std::optional<ParsedHead> parseHead(std::string_view bytes);

// Entries gathered for the next block. Appending does no compression; finish() does.
class BlockBuilder {
  public:
    void add(EntryKind kind, std::span<const std::uint8_t> bytes);
    void add(EntryKind kind, std::string_view bytes);
    bool empty() const { return kinds_.empty(); }
    std::size_t entryCount() const { return kinds_.size(); }
    // Bytes the entries hold, before encoding.
    std::size_t rawBytes() const { return rawBytes_; }

    // The block holding the entries gathered, numbered from `firstEntry`; empties the builder.
    std::string finish(std::uint64_t firstEntry);

  private:
    std::vector<EntryKind> kinds_;
    std::vector<std::uint32_t> lengths_;
    std::string texts_;
    std::vector<std::uint8_t> reports_;  // the reports one after the other
    std::size_t rawBytes_ = 0;
    std::size_t widestReport_ = 0;
};

// What the header of a block at the start of `bytes` says, once its sizes are within bounds;
// the stored bytes are not checked yet.
struct BlockHeader {
    std::uint32_t storedLength = 0;
    std::uint32_t rawLength = 0;
    std::uint32_t entryCount = 0;
    std::uint64_t firstEntry = 0;
    std::uint32_t checksum = 0;
};
std::optional<BlockHeader> parseBlockHeader(std::string_view bytes);

// The entries of a whole block (header and stored bytes); nothing when anything about it is
// wrong: checksum, sizes, the compressed stream, or the entries it decodes to.
std::optional<std::vector<Entry>> decodeBlock(std::string_view block);

std::uint32_t crc32Of(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace quor::journal
