/*
 * Encodes and decodes the journal's bytes: a checked head, and blocks whose entries are regrouped,
 * deflated and checked with CRC-32. BlockBuilder collects kinds, lengths, texts and reports apart.
 * finish() lays them out, choosing a mode for each report column, then compresses and frames them.
 * decodeBlock undoes each step in the same order through Cursor, and refuses the block on any
 * size, checksum, stream or layout mismatch.
 */
#include "recording/journal_format.h"

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace quor::journal {

namespace {

constexpr char headMagic[8] = {'Q', 'T', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr char blockMagic[4] = {'Q', 'J', 'B', '1'};
constexpr std::uint32_t version = 1;
// Deflate's default level: at the kit's rate a block of a quarter second takes well under a
// millisecond, and the faster levels give up a fifth of the size.
constexpr int compressionLevel = 6;

// A column's bytes are stored less a centre byte (asIs) or less the byte before (differences).
// Either way columns of different channels come out around zero alike, so that one code table
// fits them all.
enum ColumnMode : std::uint8_t { asIs = 0, differences = 1 };

// The byte at the middle of the busiest quarter of the byte circle: noise around a value ends up
// around zero, also where it wraps from 255 to 0.
std::uint8_t centreOf(const std::array<std::uint32_t, 256>& counts) {
    // A quarter of the 256 byte values; the window may wrap past 255 back to 0.
    constexpr int width = 64;
    std::uint32_t inWindow = 0;
    for (int v = 0; v < width; ++v) inWindow += counts[static_cast<std::size_t>(v)];
    std::uint32_t best = inWindow;
    int bestStart = 0;
    for (int start = 1; start < 256; ++start) {
        // Slide by one: add the value entering at the top, wrapped with & 0xFF, and drop the one
        // leaving, so each new sum costs two steps. Only a strictly larger sum moves the best, so
        // ties keep the earliest start.
        inWindow += counts[static_cast<std::size_t>((start + width - 1) & 0xFF)];
        inWindow -= counts[static_cast<std::size_t>(start - 1)];
        if (inWindow > best) {
            best = inWindow;
            bestStart = start;
        }
    }
    // The window's middle, wrapping in uint8: a best start of 240 gives 272, stored as 16.
    return static_cast<std::uint8_t>(bestStart + width / 2);
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
// Reads from the last byte to the first so the first ends lowest; the bytes must be in range.
std::uint64_t getLittle(std::string_view bytes, std::size_t at, int count) {
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) {
        v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}
std::uint32_t getU32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(getLittle(bytes, at, 4));
}

// Seven bits per byte, lowest group first, high bit set on all but the last: 300 becomes 0xAC
// 0x02.
void putVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Reads the raw bytes of a block front to back; any read past the end marks it failed.
class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    bool failed() const { return failed_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    // Past the end it returns 0 and sets the flag; callers read on and check failed() once after a
    // group of reads.
    std::uint8_t byte() {
        if (at_ >= bytes_.size()) {
            failed_ = true;
            return 0;
        }
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    // At most ten bytes, for shifts 0 to 63. A failed byte() yields 0, which ends the loop with
    // the flag already set.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        failed_ = true;
        return 0;
    }
    std::string_view take(std::size_t n) {
        if (bytes_.size() - at_ < n) {
            failed_ = true;
            return {};
        }
        const std::string_view part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// Bits a column would take with one code per byte value: the lower, the more regular.
double entropyBits(const std::array<std::uint32_t, 256>& counts, std::size_t total) {
    // Sums c·log2(total/c) over the values present, skipping log2(0); a value filling the whole
    // column adds 0. Four equal bytes give 0 bits, two each of two values give 4.
    double bits = 0;
    for (const std::uint32_t c : counts) {
        if (c != 0 && c != total) bits -= c * std::log2(static_cast<double>(c) / total);
    }
    return bits;
}

}  // namespace

// Feeds zlib at most 2^30 bytes a call, as its length is a uInt. Passing a previous result as
// `crc` continues that checksum, which is how a block's CRC covers both header and stored bytes.
std::uint32_t crc32Of(std::string_view bytes, std::uint32_t crc) {
    uLong value = crc;
    while (!bytes.empty()) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1U << 30));
        value = ::crc32(value, reinterpret_cast<const Bytef*>(bytes.data()), n);
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(value);
}

// Magic at 0, version at 8, start at 12, set-up length at 20, set-up at 24, then the CRC: a
// 10-byte set-up makes a 38-byte head.
std::string encodeHead(const Head& head) {
    std::string out(headMagic, sizeof headMagic);
    putU32(out, version);
    putU64(out, static_cast<std::uint64_t>(head.startMs));
    putU32(out, static_cast<std::uint32_t>(head.setUp.size()));
    out += head.setUp;
    putU32(out, crc32Of(out));
    return out;
}

std::optional<ParsedHead> parseHead(std::string_view bytes) {
    if (bytes.size() < headFixedBytes || std::memcmp(bytes.data(), headMagic, 8) != 0) return {};
    if (getU32(bytes, 8) != version) return {};
    const std::uint32_t setUpLength = getU32(bytes, 20);
    // Bounding the length before adding keeps the sum small and ensures the trailing CRC lies
    // within `bytes`.
    if (setUpLength > maxSetUpBytes || bytes.size() < headFixedBytes + setUpLength) return {};
    const std::size_t checked = 24 + setUpLength;
    if (crc32Of(bytes.substr(0, checked)) != getU32(bytes, checked)) return {};
    ParsedHead parsed;
    parsed.head.startMs = static_cast<std::int64_t>(getLittle(bytes, 12, 8));
    parsed.head.setUp = std::string(bytes.substr(24, setUpLength));
    parsed.length = checked + 4;
    return parsed;
}

// Keeps at most maxEntryBytes of each entry. Reports go into one run for the column walk; texts
// and set-ups share texts_ in call order, the order decodeBlock reads them back.
void BlockBuilder::add(EntryKind kind, std::span<const std::uint8_t> bytes) {
    const std::size_t n = std::min(bytes.size(), maxEntryBytes);
    kinds_.push_back(kind);
    lengths_.push_back(static_cast<std::uint32_t>(n));
    if (kind == EntryKind::report) {
        reports_.insert(reports_.end(), bytes.begin(), bytes.begin() + static_cast<long>(n));
        widestReport_ = std::max(widestReport_, n);
    } else {
        texts_.append(reinterpret_cast<const char*>(bytes.data()), n);
    }
    rawBytes_ += n;
}

void BlockBuilder::add(EntryKind kind, std::string_view bytes) {
    add(kind, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Raw layout: entry count, each entry's kind byte and length varint, all texts, then for each byte
// position j of the reports a mode byte, a centre byte in asIs mode only, and byte j of every
// report longer than j, in report order.
std::string BlockBuilder::finish(std::uint64_t firstEntry) {
    std::string raw;
    raw.reserve(rawBytes_ + 3 * kinds_.size() + widestReport_ + 16);
    putVarint(raw, kinds_.size());
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        raw.push_back(static_cast<char>(kinds_[i]));
        putVarint(raw, lengths_[i]);
    }
    raw += texts_;

    // Where each report starts in reports_, for the walk column by column.
    std::vector<std::size_t> starts;
    std::vector<std::uint32_t> reportLengths;
    for (std::size_t i = 0, at = 0; i < kinds_.size(); ++i) {
        if (kinds_[i] != EntryKind::report) continue;
        starts.push_back(at);
        reportLengths.push_back(lengths_[i]);
        at += lengths_[i];
    }
    std::string column;
    for (std::size_t j = 0; j < widestReport_; ++j) {
        std::array<std::uint32_t, 256> asIsCounts{};
        std::array<std::uint32_t, 256> differenceCounts{};
        column.clear();
        std::uint8_t previous = 0;
        for (std::size_t r = 0; r < starts.size(); ++r) {
            // Shorter reports drop out of column j; the decoder skips the same ones, so both sides
            // agree on each column's length.
            if (reportLengths[r] <= j) continue;
            const std::uint8_t b = reports_[starts[r] + j];
            column.push_back(static_cast<char>(b));
            ++asIsCounts[b];
            ++differenceCounts[static_cast<std::uint8_t>(b - previous)];
            previous = b;
        }
        // Strictly fewer bits picks differences; a tie stays as is.
        const bool useDifferences =
            entropyBits(differenceCounts, column.size()) < entropyBits(asIsCounts, column.size());
        raw.push_back(static_cast<char>(useDifferences ? differences : asIs));
        if (useDifferences) {
            // From the back, so each byte still subtracts its neighbour's original value; the
            // first byte stays, a difference from the decoder's starting previous of 0.
            for (std::size_t i = column.size(); i-- > 1;) {
                column[i] = static_cast<char>(static_cast<std::uint8_t>(column[i]) -
                                              static_cast<std::uint8_t>(column[i - 1]));
            }
        } else {
            const std::uint8_t centre = centreOf(asIsCounts);
            raw.push_back(static_cast<char>(centre));
            for (char& b : column) b = static_cast<char>(static_cast<std::uint8_t>(b) - centre);
        }
        raw += column;
    }

    uLongf storedLength = compressBound(static_cast<uLong>(raw.size()));
    std::string stored(storedLength, '\0');
    if (compress2(reinterpret_cast<Bytef*>(stored.data()), &storedLength,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  compressionLevel) != Z_OK) {
        storedLength = 0;  // cannot happen with a buffer of compressBound's size
    }
    stored.resize(storedLength);

    // A 28-byte header; its CRC chains the 24 bytes before it with the stored bytes.
    std::string block(blockMagic, sizeof blockMagic);
    putU32(block, static_cast<std::uint32_t>(stored.size()));
    putU32(block, static_cast<std::uint32_t>(raw.size()));
    putU32(block, static_cast<std::uint32_t>(kinds_.size()));
    putU64(block, firstEntry);
    putU32(block, crc32Of(stored, crc32Of(block)));
    block += stored;

    *this = BlockBuilder();
    return block;
}

std::optional<BlockHeader> parseBlockHeader(std::string_view bytes) {
    if (bytes.size() < blockHeaderBytes || std::memcmp(bytes.data(), blockMagic, 4) != 0) {
        return {};
    }
    BlockHeader h;
    h.storedLength = getU32(bytes, 4);
    h.rawLength = getU32(bytes, 8);
    h.entryCount = getU32(bytes, 12);
    h.firstEntry = getLittle(bytes, 16, 8);
    h.checksum = getU32(bytes, 24);
    // Out-of-bounds sizes are damage. So is a count of zero, or more entries than raw bytes, as
    // each entry takes at least a kind byte and a length byte.
    if (h.storedLength > maxBlockStoredBytes || h.rawLength > maxBlockRawBytes ||
        h.entryCount == 0 || h.entryCount > h.rawLength) {
        return {};
    }
    return h;
}

std::optional<std::vector<Entry>> decodeBlock(std::string_view block) {
    const std::optional<BlockHeader> h = parseBlockHeader(block);
    if (!h || block.size() != blockHeaderBytes + h->storedLength) return {};
    const std::string_view stored = block.substr(blockHeaderBytes);
    // The same chain finish() computed: the header's first 24 bytes, continued over the stored
    // bytes.
    if (crc32Of(stored, crc32Of(block.substr(0, 24))) != h->checksum) return {};

    std::string raw(h->rawLength, '\0');
    uLongf rawLength = h->rawLength;
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLength,
                   reinterpret_cast<const Bytef*>(stored.data()),
                   static_cast<uLong>(stored.size())) != Z_OK ||
        rawLength != h->rawLength) {
        return {};
    }

    Cursor in(raw);
    const std::uint64_t count = in.varint();
    if (in.failed() || count != h->entryCount) return {};
    std::vector<Entry> entries(count);
    std::vector<std::size_t> reportIndexes;
    std::size_t widest = 0;
    std::uint64_t total = 0;
    for (Entry& e : entries) {
        const std::uint8_t kind = in.byte();
        const std::uint64_t length = in.varint();
        // The running total lets the check below bound every resize by the raw size, so a damaged
        // length cannot ask for a huge allocation.
        total += length;
        // The entries' bytes all come out of the raw bytes: more is damage.
        if (in.failed() || kind > static_cast<std::uint8_t>(EntryKind::setUp) ||
            length > maxEntryBytes || total > raw.size()) {
            return {};
        }
        e.kind = static_cast<EntryKind>(kind);
        e.bytes.resize(length);
        if (e.kind == EntryKind::report) {
            reportIndexes.push_back(static_cast<std::size_t>(&e - entries.data()));
            widest = std::max<std::size_t>(widest, length);
        }
    }
    for (Entry& e : entries) {
        if (e.kind == EntryKind::report) continue;
        const std::string_view text = in.take(e.bytes.size());
        if (in.failed()) return {};
        e.bytes.assign(text);
    }
    for (std::size_t j = 0; j < widest; ++j) {
        const std::uint8_t mode = in.byte();
        if (in.failed() || mode > differences) return {};
        const std::uint8_t centre = mode == asIs ? in.byte() : 0;
        std::uint8_t previous = 0;
        for (const std::size_t r : reportIndexes) {
            std::string& bytes = entries[r].bytes;
            if (bytes.size() <= j) continue;
            // Undo the encoder: add the centre back, or the previous report's byte in this column,
            // wrapping mod 256.
            std::uint8_t b = static_cast<std::uint8_t>(in.byte() + centre);
            if (mode == differences) b = static_cast<std::uint8_t>(b + previous);
            bytes[j] = static_cast<char>(b);
            previous = b;
        }
        if (in.failed()) return {};
    }
    // Leftover raw bytes mean the layout disagrees with the counts.
    if (!in.atEnd()) return {};
    return entries;
}

}  // namespace quor::journal
