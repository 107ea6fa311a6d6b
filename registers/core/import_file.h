#pragma once
// Reading a project or program file for the import without trusting its size or its kind: the
// program's one reader of regular files, with the import's line rules. Every rule of the import
// looks at a line's start (identifiers, counts and values at fixed positions), so of a longer
// line only its start is kept and the rest passes unread; memory follows what the import
// accepts, not the file's length or its number of lines.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/regular_file_reader.h"
#include "registers/core/import_parser.h"

namespace quor::registers {

// Longer than any line of a project or program file (the longest array line is under 100).
inline constexpr std::size_t importLineLimit = defaultLineLimit;

// The steps of a file's content held in memory, line by line as the file import reads them.
// Cheap for small inputs: no copy of the content, no list of lines.
std::vector<ImportStep> parseImportBytes(std::string_view bytes);

// Hands over each line of `path` (its first importLineLimit characters) in file order. Devices,
// pipes and other files that are not regular are refused before a byte is read (a device such as
// /dev/zero never ends, a pipe without a writer never starts).
ReadError readImportFile(const std::filesystem::path& path, const LineCallback& onLine);

}  // namespace quor::registers
