#pragma once
// Who the program is: fixed at build time.

#include <string>

namespace tindra {

inline constexpr const char* kProductName = "Tindra Markdown";
inline constexpr const char* kPackageName = "tindra-markdown";
inline constexpr const char* kVersion = TINDRA_VERSION;
inline constexpr const char* kIdentifier = TINDRA_IDENTIFIER;

// The per-user data folder: $XDG_DATA_HOME/<identifier> (~/.local/share/<identifier> by default).
std::string user_data_dir();

}  // namespace tindra
