/*
 * Reads a gzip-compressed tar once from front to back and writes its one executable entry to the
 * target path. Each round of the loop takes a 512-byte header, checks it, then consumes that
 * entry's data blocks, wanted or not, so that the stream stands at the next header. The helpers
 * decode and check header fields. The descriptor is opened deep in the loop but handed back by
 * reference, so that the public function can close it and delete a partial target on failure.
 */
#include "core/update_archive.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

namespace tindra {

namespace {

constexpr std::size_t kBlock = 512;

struct GzCloser {
    void operator()(gzFile_s* file) const { gzclose(file); }
};
using GzPtr = std::unique_ptr<gzFile_s, GzCloser>;

// A tar text field that fills its whole width has no terminating NUL, so the search for one stops
// at size.
std::string field(const char* data, std::size_t size) {
    return std::string(data, strnlen(data, size));
}

// Skips leading spaces and NULs, then reads up to the first character that is not an octal digit:
// "0000755" gives 493. A field without digits gives nothing, not zero. The widest field read here
// has 12 digits, 36 bits, so value cannot overflow.
std::optional<unsigned long long> octal(const char* data, std::size_t size) {
    unsigned long long value = 0;
    std::size_t i = 0;
    while (i < size && (data[i] == ' ' || data[i] == '\0')) ++i;
    bool any = false;
    for (; i < size && data[i] >= '0' && data[i] <= '7'; ++i) {
        value = value * 8 + static_cast<unsigned>(data[i] - '0');
        any = true;
    }
    if (!any) return std::nullopt;
    return value;
}

bool checksum_matches(const unsigned char* header) {
    unsigned long long sum = 0;
    // The sum is defined with its own eight bytes, 148 to 155, counted as spaces, since it was not
    // yet known when the header was summed.
    for (std::size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : header[i];
    const auto stored = octal(reinterpret_cast<const char*>(header) + 148, 8);
    return stored && *stored == sum;
}

// Compares whole components, so "a/../b" is refused while "a..b" passes. An empty name is refused
// as well.
bool unsafe_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find('/', start);
        if (name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..")
            return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

// gzread returns fewer bytes at the end of the data and -1 on an error; both differ from size and
// count as failure.
bool read_exact(gzFile file, void* buffer, std::size_t size) {
    return gzread(file, buffer, static_cast<unsigned>(size)) == static_cast<int>(size);
}

// Copies size bytes of entry data (plus padding) to fd, or skips them when fd < 0.
bool copy_entry(gzFile file, unsigned long long size, int fd) {
    unsigned char block[kBlock];
    for (unsigned long long left = size; left > 0;) {
        // Entry data is padded to whole blocks, so a full block is read even for the last bytes: a
        // size of 700 reads 1024 bytes and writes 512, then 188.
        if (!read_exact(file, block, kBlock)) return false;
        const std::size_t take = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
        if (fd >= 0 && ::write(fd, block, take) != static_cast<ssize_t>(take)) return false;
        left -= take;
    }
    return true;
}

Result<void> extract(gzFile file, const std::filesystem::path& target, int& fd) {
    unsigned char header[kBlock];
    bool taken = false;
    for (;;) {
        if (!read_exact(file, header, kBlock)) return fail("The update archive is truncated.");
        // A zero block marks the end of a tar. This test must precede the checksum, because a zero
        // header has no digits in its checksum field and would be reported as damaged.
        if (std::all_of(header, header + kBlock, [](unsigned char c) { return c == 0; })) break;
        if (!checksum_matches(header)) return fail("The update archive is damaged.");
        const char* h = reinterpret_cast<const char*>(header);
        std::string name = field(h, 100);
        // The ustar format keeps the front of a long path in a separate prefix field. It is joined
        // on before the name is checked, so a ".." in the prefix is caught too.
        if (std::memcmp(h + 257, "ustar", 5) == 0 && h[345]) name = field(h + 345, 155) + "/" + name;
        const char type = h[156];
        const auto size = octal(h + 124, 12);
        const auto mode = octal(h + 100, 8);
        if (!size || !mode) return fail("The update archive is damaged.");
        if (unsafe_name(name)) return fail("The update archive names a path outside itself.");
        if (type == '5') {
            if (!copy_entry(file, *size, -1)) return fail("The update archive is truncated.");
            continue;
        }
        // Old tar headers mark a regular file with NUL instead of '0'.
        if (type != '0' && type != '\0') return fail("The update archive holds an entry that is not a plain file.");
        const bool executable = (*mode & 0111) != 0;
        if (executable && taken) return fail("The update archive holds more than one program.");
        if (executable) {
            // O_EXCL makes an existing target an error and leaves fd negative, so the caller's
            // cleanup does not delete a file this call did not create.
            fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
            if (fd < 0) return fail("Cannot write the new program.");
            taken = true;
        }
        if (!copy_entry(file, *size, executable ? fd : -1))
            return fail(executable ? "Cannot write the new program." : "The update archive is truncated.");
    }
    if (!taken) return fail("The update archive holds no program.");
    // The bytes must be on disk before the caller renames the file, or a crash could leave the
    // final name on an incomplete program.
    if (::fsync(fd) != 0) return fail("Cannot write the new program.");
    return {};
}

}  // namespace

Result<void> extract_update_executable(const std::filesystem::path& archive,
                                       const std::filesystem::path& target) {
    GzPtr file(gzopen(archive.c_str(), "rb"));
    if (!file) return fail("Cannot open the update archive.");
    int fd = -1;
    auto result = extract(file.get(), target, fd);
    // Closing can report a late write error. It turns a success into a failure but does not hide
    // an earlier, more exact message.
    if (fd >= 0 && ::close(fd) != 0 && result) result = fail("Cannot write the new program.");
    if (!result && fd >= 0) ::unlink(target.c_str());
    return result;
}

}  // namespace tindra
