#include "lib.hpp"

namespace tindra {
int run(int, char**) { return 1; }
}  // namespace tindra
