// A recording journal of any content, as the recovery reads it: the head, then blocks up to the
// first that is not intact. Whatever the bytes, reading ends without a fault, and a log taking the
// journal over holds exactly the lines of the intact blocks, each readable.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "recording/journal_file.h"
#include "recording/journal_format.h"
#include "recording/waveform_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)journal::parseHead(bytes);
    (void)journal::decodeBlock(bytes);

    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("quor-fuzz-journal-" + std::to_string(::getpid()) + ".qtj");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::uint64_t lines = 0;
    journal::JournalReader reader;
    if (reader.open(path).empty()) {
        std::vector<journal::Entry> entries;
        while (reader.next(entries)) {
            for (const journal::Entry& e : entries) lines += e.kind != journal::EntryKind::setUp;
        }
        if (reader.intactBytes() > reader.fileBytes()) std::abort();
    }
    WaveformLog log;
    if (log.adoptJournal(path, {}, true).empty()) {
        if (log.lineCount() != lines) std::abort();
        std::uint64_t visited = 0;
        if (!log.visitLines(0, log.lineCount(), [&](auto, auto) { ++visited; })) std::abort();
        if (visited != lines) std::abort();
    }
    return 0;
}
