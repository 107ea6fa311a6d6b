#pragma once
// Replacing a file without ever leaving it half written.
#include <filesystem>
#include <string>
#include <string_view>

namespace quor::registers {

// Writes `bytes` to a new file in the target's folder, flushes it to disk and renames it over
// `path` (a symbolic link is followed, so the file it points to is replaced). An existing
// target keeps its permission bits. On failure the temporary file is removed, the target is
// left as it was, `error` receives the reason (the system's error text) and the result is false.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& error);

}  // namespace quor::registers
