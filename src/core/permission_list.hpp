#pragma once
// The operations the page may call. Everything else is refused by the command registry, whatever
// handlers exist.

#include <set>
#include <string>

namespace tindra {

std::set<std::string> permitted_operations();

}  // namespace tindra
