/*
 * Both entry points cut lines at importLineLimit. parseImportBytes also parses each line as it
 * comes and keeps only the accepted steps.
 */
#include "registers/core/import_file.h"

namespace quor::registers {

std::vector<ImportStep> parseImportBytes(std::string_view bytes) {
    std::vector<ImportStep> steps;
    const LineCallback take = [&](std::string_view line) {
        if (auto step = parseImportLine(line)) steps.push_back(std::move(*step));
    };
    LineSplitter splitter(importLineLimit);
    // Each line is handed over as it is split, so no list of lines is built.
    splitter.feed(bytes, take);
    splitter.finish(take);
    return steps;
}

ReadError readImportFile(const std::filesystem::path& path, const LineCallback& onLine) {
    LineReadOptions options;
    options.lineLimit = importLineLimit;
    return readFileLines(path, onLine, options);
}

}  // namespace quor::registers
