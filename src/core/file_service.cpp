/*
 * Carries out the page's general file commands with POSIX calls and GLib. Handlers that take a
 * path refuse a relative one before touching the disk, and all but resources.close run in the
 * background. Bytes cross the bridge as Base64, text as it is. For piecewise writing, fs.open
 * stores a handle under a new id, fs.write looks it up and resources.close drops it; mutex_ guards
 * the id counter and the map, while each handle has its own lock for writing. Those three handlers
 * capture the service, so it must outlive their use.
 */
#include "core/file_service.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace tindra {

// Shared between the map and any fs.write in progress. Closing the resource during a write drops
// only the map's reference; the descriptor stays open until the write lets go, so its number
// cannot pass to another file meanwhile.
struct FileService::Handle {
    int fd = -1;
    std::mutex write_mutex;
    ~Handle() {
        // The leading :: is needed: a bare close inside this nested struct would find
        // FileService::close. A handle whose open failed still holds -1 and closes nothing.
        if (fd >= 0) ::close(fd);
    }
};

namespace {

// Reads errno as it stands, so call it before any other call that may change it.
std::string errno_text() { return std::strerror(errno); }

// Loops because write may take fewer bytes than offered: if 4 of 10 are taken, data moves on by 4
// and left becomes 6. Empty input succeeds without a call.
Result<void> write_all(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // Interrupted before anything was written, so data and left still hold and the same
            // call is repeated.
            if (errno == EINTR) continue;
            return fail(errno_text());
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return {};
}

Result<void> write_whole_file(const std::string& path, const std::string& bytes) {
    // An existing file is cut to length zero here, so empty bytes leave an empty file. The mode
    // counts only for a new file and is reduced by the umask.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail("Failed to write " + path + ": " + errno_text());
    auto written = write_all(fd, bytes);
    // Some file systems report a failed write only at close, so its result counts too. The close
    // comes first in the condition so that it happens in either case; if write_all had already
    // failed, its error is the one reported below.
    if (::close(fd) != 0 && written.ok()) return fail("Failed to write " + path + ": " + errno_text());
    if (!written.ok()) return fail("Failed to write " + path + ": " + written.error());
    return {};
}

Result<std::string> read_whole_file(const std::string& path) {
    // Plain reads rather than a stream: a folder opens like a file and only its first read fails,
    // which a stream reports by throwing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("Failed to read " + path + ": " + errno_text());
    std::string bytes;
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Taken before the close, which may overwrite errno.
            const std::string reason = errno_text();
            ::close(fd);
            return fail("Failed to read " + path + ": " + reason);
        }
        // Only zero means the end; a short read just adds what came. A regular file of 150000
        // bytes typically arrives as 65536, 65536 and 18928, then zero.
        if (got == 0) break;
        bytes.append(block, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

Result<void> make_folder(const std::string& path, bool recursive) {
    if (recursive) {
        // Succeeds when the folder already exists, whereas the plain mkdir below fails then.
        if (g_mkdir_with_parents(path.c_str(), 0777) != 0)
            return fail("Failed to create folder " + path + ": " + errno_text());
        return {};
    }
    if (::mkdir(path.c_str(), 0777) != 0)
        return fail("Failed to create folder " + path + ": " + errno_text());
    return {};
}

bool absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The null Json on success is only a placeholder: handlers look at the result just to pass on a
// refusal, which already has their own return type.
Result<Json> require_absolute(const std::string& path) {
    if (!absolute(path)) return fail("The path must be absolute: " + path);
    return Json();
}

}  // namespace

std::optional<std::string> decode_base64(const std::string& text) {
    // g_base64_decode silently skips characters it does not know, so foreign ones must be refused
    // beforehand. Line breaks are let through for wrapped text. A nul is refused as well, so
    // c_str() below covers the whole text.
    for (char c : text) {
        if (!(g_ascii_isalnum(c) || c == '+' || c == '/' || c == '=' || c == '\n' || c == '\r'))
            return std::nullopt;
    }
    gsize length = 0;
    guchar* raw = g_base64_decode(text.c_str(), &length);
    std::string bytes(reinterpret_cast<char*>(raw), length);
    g_free(raw);
    return bytes;
}

std::string encode_base64(const std::string& bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string result(text);
    g_free(text);
    return result;
}

FileService::FileService() = default;
FileService::~FileService() = default;

bool FileService::close(long long rid) {
    std::lock_guard lock(mutex_);
    return handles_.erase(rid) > 0;
}

void FileService::register_commands(CommandRegistry& registry) {
    // Required by default, and the handlers rely on that: args["path"] on a const Json does not
    // check that the key exists.
    const ArgSpec path{"path", ArgType::String};

    registry.add({"fs.exists", {path}, registry.in_background([](const Json& args) -> Result<Json> {
                      auto p = args["path"].get<std::string>();
                      if (auto bad = require_absolute(p); !bad) return bad;
                      struct stat st;
                      // stat follows links, so a link whose target is gone answers false, as does
                      // any other stat failure.
                      return Json(::stat(p.c_str(), &st) == 0);
                  })});

    registry.add({"fs.mkdir",
                  {path, {"recursive", ArgType::Boolean, false}},
                  registry.in_background([](const Json& args) -> Result<Json> {
                      auto p = args["path"].get<std::string>();
                      if (auto bad = require_absolute(p); !bad) return bad;
                      bool recursive = args.value("recursive", false);
                      if (auto made = make_folder(p, recursive); !made) return fail(made.error());
                      return Json();
                  })});

    registry.add({"fs.read_file", {path}, registry.in_background([](const Json& args) -> Result<Json> {
                      auto p = args["path"].get<std::string>();
                      if (auto bad = require_absolute(p); !bad) return bad;
                      auto bytes = read_whole_file(p);
                      if (!bytes) return fail(bytes.error());
                      return Json(encode_base64(bytes.value()));
                  })});

    registry.add({"fs.write_file",
                  {path, {"data", ArgType::String}},
                  registry.in_background([](const Json& args) -> Result<Json> {
                      auto p = args["path"].get<std::string>();
                      if (auto bad = require_absolute(p); !bad) return bad;
                      auto bytes = decode_base64(args["data"].get<std::string>());
                      if (!bytes) return fail("Command fs.write_file: the argument data must be Base64.");
                      if (auto written = write_whole_file(p, *bytes); !written)
                          return fail(written.error());
                      return Json();
                  })});

    registry.add({"fs.read_text_file", {path},
                  registry.in_background([](const Json& args) -> Result<Json> {
                      auto p = args["path"].get<std::string>();
                      if (auto bad = require_absolute(p); !bad) return bad;
                      auto bytes = read_whole_file(p);
                      if (!bytes) return fail(bytes.error());
                      // The explicit length makes a nul byte fail the check too; without it,
                      // validation would stop at the first nul and accept whatever follows. An
                      // empty file passes.
                      if (!g_utf8_validate(bytes.value().data(),
                                           static_cast<gssize>(bytes.value().size()), nullptr))
                          return fail("Failed to read " + p + ": the file is not valid UTF-8");
                      return Json(std::move(bytes.value()));
                  })});

    registry.add({"fs.write_text_file",
                  {path, {"text", ArgType::String}},
                  registry.in_background([](const Json& args) -> Result<Json> {
                      auto p = args["path"].get<std::string>();
                      if (auto bad = require_absolute(p); !bad) return bad;
                      if (auto written = write_whole_file(p, args["text"].get<std::string>());
                          !written)
                          return fail(written.error());
                      return Json();
                  })});

    registry.add({"fs.open",
                  {path,
                   {"create", ArgType::Boolean, false},
                   {"truncate", ArgType::Boolean, false},
                   {"append", ArgType::Boolean, false}},
                  registry.in_background([this](const Json& args) -> Result<Json> {
                      auto p = args["path"].get<std::string>();
                      if (auto bad = require_absolute(p); !bad) return bad;
                      // Handles are for writing only. Without create a missing file is an error;
                      // with it, an existing file is still opened, and keeps its content unless
                      // truncate is given.
                      int flags = O_WRONLY | O_CLOEXEC;
                      if (args.value("create", false)) flags |= O_CREAT;
                      if (args.value("truncate", false)) flags |= O_TRUNC;
                      if (args.value("append", false)) flags |= O_APPEND;
                      auto handle = std::make_shared<Handle>();
                      handle->fd = ::open(p.c_str(), flags, 0666);
                      if (handle->fd < 0) return fail("Failed to open " + p + ": " + errno_text());
                      // Taken only after the open, so a slow disk does not hold up other handles.
                      // Ids count up from 1 and are not reused after a close.
                      std::lock_guard lock(mutex_);
                      long long rid = next_rid_++;
                      handles_[rid] = std::move(handle);
                      return Json(rid);
                  })});

    registry.add({"fs.write",
                  {{"rid", ArgType::Integer}, {"data", ArgType::String}},
                  registry.in_background([this](const Json& args) -> Result<Json> {
                      long long rid = args["rid"].get<long long>();
                      std::shared_ptr<Handle> handle;
                      {
                          // Held for the lookup alone. resources.close takes the same mutex on the
                          // main thread, which would otherwise wait for the disk.
                          std::lock_guard lock(mutex_);
                          auto found = handles_.find(rid);
                          if (found == handles_.end())
                              return fail("Unknown file resource " + std::to_string(rid) + ".");
                          handle = found->second;
                      }
                      auto bytes = decode_base64(args["data"].get<std::string>());
                      if (!bytes) return fail("Command fs.write: the argument data must be Base64.");
                      // One write_all may need several system calls; this lock keeps two requests
                      // on the same handle from mixing their bytes.
                      std::lock_guard write_lock(handle->write_mutex);
                      if (auto written = write_all(handle->fd, *bytes); !written)
                          return fail("Failed to write: " + written.error());
                      // Counts decoded bytes, not Base64 characters: "aGk=" answers 2.
                      return Json(bytes->size());
                  })});

    registry.add({"resources.close", {{"rid", ArgType::Integer}},
                  CommandRegistry::at_once([this](const Json& args) -> Result<Json> {
                      long long rid = args["rid"].get<long long>();
                      // A second close of the same id is an error, unlike fs.unwatch, which
                      // accepts being repeated.
                      if (!close(rid))
                          return fail("Unknown resource " + std::to_string(rid) + ".");
                      return Json();
                  })});
}

}  // namespace tindra
