#pragma once
// Reading a file named by the page, which may name anything: a device that never ends
// (/dev/zero), one that never answers (a terminal, a pipe), or a file far larger than memory.
// Only regular files are read, never past a size limit, and opening never waits.

#include <cstdint>
#include <string>

#include "result.hpp"

namespace tindra {

// The largest picture the local-file scheme serves.
inline constexpr std::uint64_t kMaxLocalFileBytes = 64ull * 1024 * 1024;

// The whole content of the regular file at path, at most limit bytes. A path that is not a
// regular file (after links), is larger than limit, or cannot be read fails with a short text.
Result<std::string> read_regular_file(const std::string& path, std::uint64_t limit);

}  // namespace tindra
