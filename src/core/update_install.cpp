/*
 * Fetches a signed archive into a new folder beside the executable, verifies it there, and later
 * unpacks the program and renames it over the old one. ScratchFolder owns the folder while the
 * download can still fail; on success keep() hands that duty to a VerifiedDownload, whose
 * destructor removes it. The order carries the guarantees: the signature is checked before
 * unpacking, and permissions are set before the rename. Failures before the rename leave the old
 * executable as it was.
 */
#include "core/update_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <system_error>

#include "core/update_archive.hpp"

namespace tindra {

namespace fs = std::filesystem;

namespace {

// A folder beside the executable, so that the final rename stays on one file system. Removed
// again unless kept.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& beside) {
        // mkdtemp replaces the X's in place, so pattern then holds the real folder name. On
        // failure path_ stays empty, which is how the caller notices.
        std::string pattern = (beside.parent_path() / ".tindra-update-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() { remove_folder(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }
    // The exchange leaves path_ definitely empty, so the destructor removes nothing; a plain move
    // would not promise that.
    fs::path keep() { return std::exchange(path_, fs::path()); }

    static void remove_folder(const fs::path& path) {
        // Destructors call this, so file system errors go into a code instead of being thrown.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }

private:
    fs::path path_;
};

// Owns one descriptor. Copying is disabled because two owners would close the same number twice,
// perhaps after it had been reused.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Lets the caller see the result of closing, which the destructor discards. fd_ is cleared
    // first so that the destructor does not close it again; with nothing open it returns true.
    bool close() {
        if (fd_ < 0) return true;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may accept only part of the data: if 600 of 1000 bytes go through, the next round offers
// the remaining 400. An interrupted call is repeated.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

Result<void> download_archive(const UpdateOffer& offer, const fs::path& archive,
                              const FetchPolicy& policy, const DownloadProgress& progress) {
    FileDescriptor fd(::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) return fail("Cannot write the update beside the program.");
    bool write_failed = false;
    DownloadSink sink{progress.started, [&](const char* data, std::size_t size) {
                          if (!write_all(fd.get(), data, size)) {
                              write_failed = true;
                              return false;
                          }
                          progress.block(size);
                          return true;
                      }};
    auto done = download(offer.url, policy, sink);
    // Tested before the download's own result, so that a full disk is reported as a write failure
    // and not as whatever download makes of a sink that returned false.
    if (write_failed) return fail("Cannot write the update beside the program.");
    if (!done) return done;
    // Closed here and not left to the destructor, so that an error from closing still fails the
    // download.
    if (::fsync(fd.get()) != 0 || !fd.close()) return fail("Cannot write the update beside the program.");
    // This reports that the bytes are stored, not that the update is accepted: the signature is
    // checked after this function returns.
    progress.finished();
    return {};
}

}  // namespace

VerifiedDownload::~VerifiedDownload() { ScratchFolder::remove_folder(folder_); }

Result<std::unique_ptr<VerifiedDownload>> download_update(const UpdateOffer& offer, const MinisignPublicKey& key,
                                                          const fs::path& executable, const FetchPolicy& policy,
                                                          const DownloadProgress& progress) {
    struct stat old_file {};
    if (::stat(executable.c_str(), &old_file) != 0 || !S_ISREG(old_file.st_mode))
        return fail("Cannot find the running program.");
    // An unwritable folder (a system-wide install) fails here, before anything is fetched.
    ScratchFolder scratch(executable);
    if (scratch.path().empty()) return fail("Cannot write beside the program.");
    // The name must match the one VerifiedDownload::archive() builds, since install_download finds
    // the file through it.
    const fs::path archive = scratch.path() / "update.tar.gz";
    if (auto got = download_archive(offer, archive, policy, progress); !got) return fail(got.error());
    // Nothing of the archive is read before its signature holds.
    if (auto verified = verify_minisign(key, offer.signature, archive); !verified) return fail(verified.error());
    // The constructor is private, so make_unique cannot call it. keep() comes last: on the earlier
    // returns scratch still owns the folder and removes it.
    return std::unique_ptr<VerifiedDownload>(new VerifiedDownload(scratch.keep(), executable));
}

Result<void> install_download(const VerifiedDownload& download) {
    const fs::path& executable = download.executable();
    struct stat old_file {};
    // Looked up again because installing may happen long after the download; the mode found here
    // is the one the new program receives.
    if (::stat(executable.c_str(), &old_file) != 0 || !S_ISREG(old_file.st_mode))
        return fail("Cannot find the running program.");
    const fs::path next = download.folder() / executable.filename();
    std::error_code ignored;
    fs::remove(next, ignored);  // a try that failed before
    // The unpacker refuses an existing target, so without the removal above a leftover file would
    // make each retry fail.
    if (auto unpacked = extract_update_executable(download.archive(), next); !unpacked) return unpacked;
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits: 0100755
    // becomes 0755.
    if (::chmod(next.c_str(), old_file.st_mode & 07777) != 0) {
        fs::remove(next, ignored);
        return fail("Cannot set the new program's permissions.");
    }
    // rename replaces the name in one step. A process still running the old program keeps its file
    // open and is not disturbed.
    if (::rename(next.c_str(), executable.c_str()) != 0) {
        fs::remove(next, ignored);
        return fail("Cannot put the new program in place.");
    }
    // The rename is durable once the folder's entry is on disk.
    FileDescriptor folder(::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The result is not checked, because the new program is already in place by now.
    if (folder.get() >= 0) ::fsync(folder.get());
    return {};
}

// download owns the scratch folder until this function returns, so the folder is removed whether
// or not the install succeeds.
Result<void> install_update(const UpdateOffer& offer, const MinisignPublicKey& key, const fs::path& executable,
                            const FetchPolicy& policy, const DownloadProgress& progress) {
    auto download = download_update(offer, key, executable, policy, progress);
    if (!download) return fail(download.error());
    return install_download(*download.value());
}

}  // namespace tindra
