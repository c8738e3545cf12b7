#include "core/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tindra {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

Result<std::string> read_regular_file(const std::string& path, std::uint64_t limit) {
    if (path.find('\0') != std::string::npos) return fail("Not a file: " + path);
    // O_NONBLOCK: opening a pipe or a terminal returns at once instead of waiting for a peer;
    // O_NOCTTY: opening a terminal never makes it ours. Both are harmless for regular files.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return fail("Failed to read " + path + ": " + std::strerror(errno));
    // The status of what was opened, not of the name: nothing can be swapped in between.
    struct stat status;
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return fail("Not a file: " + path);
    if (static_cast<std::uint64_t>(status.st_size) > limit) return fail("File is too large: " + path);

    std::string bytes;
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    // A file that grows while it is read is read to its size at the start, plus what fits up to
    // the limit; it never makes the read run on.
    const std::size_t most = static_cast<std::size_t>(limit);
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= most) break;
            bytes.resize(std::min(most, bytes.size() + 64 * 1024));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail("Failed to read " + path + ": " + std::strerror(errno));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace tindra
