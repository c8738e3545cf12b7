#pragma once
// The update archive: a gzip-compressed tar holding the new executable.

#include <filesystem>

#include "result.hpp"

namespace tindra {

// Writes the archive's one executable (a regular file with an execute bit) to target, which must
// not exist yet. Refuses archives with absolute names, "..", links, devices, other special entries
// or more than one executable; a refused or damaged archive leaves no target behind.
Result<void> extract_update_executable(const std::filesystem::path& archive,
                                       const std::filesystem::path& target);

}  // namespace tindra
