#include "core/workspace_commands.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tindra {

namespace {

// Folders entered at levels 1 to 12 are listed; a folder at level 13 counts as empty, so files
// appear down to level 13.
constexpr int kMaxListedDepth = 12;

// Tool and build output folders that never hold the user's documents, compared case-sensitively.
constexpr std::array<std::string_view, 8> kLeftOutFolders = {
    "node_modules", ".git", "target", "dist", "build", ".next", ".svelte-kit", "__pycache__"};

constexpr std::array<std::string_view, 4> kDocumentExtensions = {"md", "markdown", "mdx", "txt"};

constexpr const char* kInvalidUtf8 = "stream did not contain valid UTF-8";

// The operating system's description of an errno value. g_strerror is thread-safe, unlike
// strerror, and the commands run on background workers.
std::string os_error(int err) { return g_strerror(err); }

}  // namespace

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Unlike GLib's
// validators it accepts NUL, which is a valid character inside a document.
bool is_valid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    auto continuation = [&](std::size_t at) { return (s[at] & 0xC0) == 0x80; };
    while (i < n) {
        // Documents are mostly ASCII: skip eight such bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
        } else if (c < 0xC2) {
            return false;  // a stray continuation byte, or an overlong two-byte form
        } else if (c < 0xE0) {
            if (i + 1 >= n || !continuation(i + 1)) return false;
            i += 2;
        } else if (c < 0xF0) {
            if (i + 2 >= n || !continuation(i + 1) || !continuation(i + 2)) return false;
            if (c == 0xE0 && s[i + 1] < 0xA0) return false;  // overlong
            if (c == 0xED && s[i + 1] > 0x9F) return false;  // UTF-16 surrogates
            i += 3;
        } else if (c < 0xF5) {
            if (i + 3 >= n || !continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
                return false;
            if (c == 0xF0 && s[i + 1] < 0x90) return false;  // overlong
            if (c == 0xF4 && s[i + 1] > 0x8F) return false;  // above U+10FFFF
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

namespace {

// File names are bytes; what the page gets must be text. Invalid bytes become U+FFFD.
std::string to_text(std::string_view raw) {
    if (is_valid_utf8(raw)) return std::string(raw);
    gchar* fixed = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
    std::string text(fixed);
    g_free(fixed);
    return text;
}

// Unicode lower case of valid UTF-8, with a shortcut for the common all-ASCII name.
std::string lower_case(std::string_view text) {
    std::string lowered(text);
    bool ascii = true;
    for (char& c : lowered) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            ascii = false;
            break;
        }
        if (byte >= 'A' && byte <= 'Z') c = static_cast<char>(byte - 'A' + 'a');
    }
    if (ascii) return lowered;
    gchar* down = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
    lowered.assign(down);
    g_free(down);
    return lowered;
}

// The last component of a path: trailing slashes and "." components do not count, and a path
// that ends in ".." or is the file-system root has none.
std::string_view last_component(std::string_view path) {
    for (;;) {
        while (!path.empty() && path.back() == '/') path.remove_suffix(1);
        if (path.size() >= 2 && path.ends_with("/.")) {
            path.remove_suffix(2);
            continue;
        }
        break;
    }
    if (path.empty() || path == ".") return {};
    const auto slash = path.rfind('/');
    const std::string_view component =
        slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (component == "..") return {};
    return component;
}

bool is_document_name(std::string_view component) {
    const auto dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = component.substr(dot + 1);
    if (extension.empty() || extension.size() > 32 || !is_valid_utf8(extension)) return false;
    const std::string lowered = lower_case(extension);
    return std::find(kDocumentExtensions.begin(), kDocumentExtensions.end(), lowered) !=
           kDocumentExtensions.end();
}

// The folder that holds the path's last component: "" for a bare name, "/" for a name at the
// root, nothing (also "") for the root itself.
std::string parent_folder(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return {};
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    std::string_view parent = path.substr(0, slash);
    while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
    if (parent.empty()) return "/";
    return std::string(parent);
}

// ---------------------------------------------------------------------------------------------
// The tree walk

struct KeptNode {
    std::string key;  // the lower-cased name the listing is ordered by
    Json node;
};

Json make_node(std::string path, std::string name, bool is_dir, Json children) {
    Json node = Json::object();
    node.get_ref<Json::object_t&>().reserve(4);
    node.emplace("path", std::move(path));
    node.emplace("name", std::move(name));
    node.emplace("isDir", is_dir);
    node.emplace("children", std::move(children));
    return node;
}

void append_sorted(Json& out, std::vector<KeptNode>& kept) {
    // Stable, so names that lower-case alike keep the order the system listed them in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const KeptNode& a, const KeptNode& b) { return a.key < b.key; });
    auto& array = out.get_ref<Json::array_t&>();
    for (KeptNode& entry : kept) array.push_back(std::move(entry.node));
}

// Lists the open folder `fd` (taken over and closed here) whose entries are at level depth + 1.
// Folders that cannot be read, and entries that fail, are left out silently.
Json list_folder(int fd, const std::string& folder, int depth) {
    Json result = Json::array();
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return result;
    }
    const int dir_fd = dirfd(dir);
    std::vector<KeptNode> folders;
    std::vector<KeptNode> files;

    while (const dirent* entry = readdir(dir)) {
        const std::string_view raw(entry->d_name);
        if (raw == "." || raw == "..") continue;
        // A name that is not valid UTF-8 is shown as the whole (repaired) path, which starts with
        // "/" and so is never taken for a dot entry.
        const bool valid_name = is_valid_utf8(raw);
        if (valid_name && raw.front() == '.') continue;

        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems leave the type out of the listing; never follow a link to find it.
            struct stat status;
            if (fstatat(dir_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_REG) {
            if (!is_document_name(raw)) continue;
        } else if (type != DT_DIR) {
            continue;  // symbolic links, devices, sockets, pipes
        } else if (valid_name && std::find(kLeftOutFolders.begin(), kLeftOutFolders.end(), raw) !=
                                     kLeftOutFolders.end()) {
            continue;
        } else if (depth + 1 > kMaxListedDepth) {
            continue;  // would be listed as empty, and empty folders are pruned
        }

        std::string path;
        path.reserve(folder.size() + 1 + raw.size());
        path.append(folder);
        if (path.empty() || path.back() != '/') path.push_back('/');
        if (valid_name) {
            path.append(raw);
        } else {
            path.append(to_text(raw));
        }
        std::string name = valid_name ? std::string(raw) : path;

        if (type == DT_DIR) {
            // O_NOFOLLOW: a folder swapped for a link since the listing is still not followed.
            const int child_fd =
                openat(dir_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child_fd < 0) continue;
            Json children = list_folder(child_fd, path, depth + 1);
            if (children.empty()) continue;
            std::string key = lower_case(name);
            folders.push_back({std::move(key), make_node(std::move(path), std::move(name), true,
                                                         std::move(children))});
        } else {
            std::string key = lower_case(name);
            files.push_back({std::move(key),
                             make_node(std::move(path), std::move(name), false, Json::array())});
        }
    }
    closedir(dir);

    result.get_ref<Json::array_t&>().reserve(folders.size() + files.size());
    append_sorted(result, folders);
    append_sorted(result, files);
    return result;
}

// The canonical form of a path, or the errno of the failure.
std::pair<std::string, int> canonical(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {std::string(), errno};
    std::string text(resolved);
    std::free(resolved);
    return {std::move(text), 0};
}

// ---------------------------------------------------------------------------------------------
// Writing

// Writes every byte, retrying short writes and interruptions; 0 or the errno.
int write_all(int fd, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

int sync_and_close(int fd) {
    int err = 0;
    // A pipe or a terminal cannot be synced and needs not be.
    if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
    if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    return err;
}

// Like mkdir -p, with 0777 before the creation mask; 0 or the errno.
int create_folders(const std::string& folder) {
    if (folder.empty()) return 0;
    if (mkdir(folder.c_str(), 0777) == 0) return 0;
    int err = errno;
    if (err == ENOENT) {
        const std::string up = parent_folder(folder);
        if (up.empty() || up == folder) return err;
        if (const int up_err = create_folders(up); up_err != 0) return up_err;
        if (mkdir(folder.c_str(), 0777) == 0) return 0;
        err = errno;
    }
    struct stat status;
    if (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
    return err;
}

// The folder part of a path as written, for resolving a relative link target against it.
std::string_view folder_of(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

struct Target {
    std::string path;     // the file the content ends up in, after following links
    bool exists = false;  // and then status holds its status
    struct stat status {};
};

// Follows the chain of symbolic links at the end of the path, so that a save replaces the file
// the link points to and the link itself stays. A dangling link names the file to create.
int resolve_target(const std::string& path, Target& target) {
    std::string current = path;
    for (int hops = 0;; ++hops) {
        if (lstat(current.c_str(), &target.status) != 0) {
            if (errno != ENOENT) return errno;
            target.path = std::move(current);
            target.exists = false;
            return 0;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.path = std::move(current);
            target.exists = true;
            return 0;
        }
        if (hops >= 40) return ELOOP;
        std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= link.size()) return ENAMETOOLONG;
        link.resize(static_cast<std::size_t>(length));
        if (link.empty()) return ENOENT;
        if (link.front() == '/') {
            current = std::move(link);
        } else {
            const std::string_view folder = folder_of(current);
            std::string next(folder);
            if (!next.empty() && next.back() != '/') next.push_back('/');
            next.append(link);
            current = std::move(next);
        }
    }
}

// Overwrites the file itself: for hard-linked files, whose other names must see the new content,
// and for special files, and where the folder refuses new entries but the file is writable.
int write_in_place(const std::string& path, std::string_view content) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    if (const int err = write_all(fd, content); err != 0) {
        close(fd);
        return err;
    }
    return sync_and_close(fd);
}

void sync_folder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The new content is already in place; a folder that cannot be synced changes nothing for the
    // caller, so its failure is not reported.
    fsync(fd);
    close(fd);
}

// Writes the content to a fresh file beside the target and renames it over the target.
int replace_file(const Target& target, std::string_view content) {
    const std::string_view folder = folder_of(target.path);
    std::string_view base = last_component(target.path);
    if (base.empty()) return EISDIR;
    // Keep the temporary name within NAME_MAX: cut the borrowed name on a character boundary.
    constexpr std::size_t kMaxBorrowed =
        255 - std::string_view(".").size() - std::string_view(".tindra-XXXXXX").size();
    if (base.size() > kMaxBorrowed) {
        std::size_t cut = kMaxBorrowed;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base = base.substr(0, cut);
    }
    std::string temp(folder);
    if (!temp.empty() && temp.back() != '/') temp.push_back('/');
    temp.append(".").append(base).append(".tindra-XXXXXX");

    // A new document gets 0666 less the creation mask, as any new file; the kernel applies the
    // mask (or the folder's default ACL). A replaced one keeps its own bits, set below.
    const int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, target.exists ? 0600 : 0666);
    if (fd < 0) {
        const int err = errno;
        // A folder that refuses new entries may still hold a writable document.
        if (target.exists && err == EACCES) return write_in_place(target.path, content);
        return err;
    }
    auto abandon = [&](int err) {
        close(fd);
        unlink(temp.c_str());
        return err;
    };
    if (target.exists) {
        // Best effort: only a privileged process can give the file to another owner.
        [[maybe_unused]] const int owned = fchown(fd, target.status.st_uid, target.status.st_gid);
        if (fchmod(fd, target.status.st_mode & 07777) != 0) return abandon(errno);
    }
    if (const int err = write_all(fd, content); err != 0) return abandon(err);
    if (fsync(fd) != 0) return abandon(errno);
    if (close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        unlink(temp.c_str());
        return err;
    }
    if (rename(temp.c_str(), target.path.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        // A file bind-mounted on its own cannot be renamed over; it can still be overwritten.
        if (target.exists && (err == EBUSY || err == EXDEV))
            return write_in_place(target.path, content);
        return err;
    }
    sync_folder(std::string(folder));
    return 0;
}

int save(const std::string& path, std::string_view content) {
    Target target;
    if (const int err = resolve_target(path, target); err != 0) return err;
    if (!target.exists) return replace_file(target, content);
    if (S_ISDIR(target.status.st_mode)) return EISDIR;
    if (!S_ISREG(target.status.st_mode) || target.status.st_nlink > 1)
        return write_in_place(target.path, content);
    // A document the user may not write stays as it is, although its folder would allow
    // replacing it.
    if (faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    return replace_file(target, content);
}

}  // namespace

bool is_document_path(std::string_view path) { return is_document_name(last_component(path)); }

Result<Json> read_dir_tree(const std::string& path) {
    auto [resolved, err] = canonical(path);
    if (err != 0) return fail("Invalid folder: " + os_error(err));
    struct stat status;
    if (stat(resolved.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return fail("Selected path is not a folder.");

    std::string root_path = to_text(resolved);
    const std::string_view raw_name = last_component(resolved);
    std::string name =
        raw_name.empty() || !is_valid_utf8(raw_name) ? root_path : std::string(raw_name);

    Json children = Json::array();
    const int fd = open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) children = list_folder(fd, root_path, 0);
    return make_node(std::move(root_path), std::move(name), true, std::move(children));
}

Result<std::string> read_file(const std::string& path) {
    auto [resolved, err] = canonical(path);
    if (err != 0) return fail("Cannot open file: " + os_error(err));
    // The canonical path has no links left, so this status is the target's, size included.
    struct stat status;
    if (stat(resolved.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return fail("Path is not a file.");
    if (!is_document_path(resolved)) return fail("Unsupported file type.");
    if (static_cast<std::uint64_t>(status.st_size) > kMaxDocumentBytes)
        return fail("File is too large to open.");

    const int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("Failed to read file: " + os_error(errno));
    return read_open_document(fd, static_cast<std::size_t>(status.st_size));
}

Result<std::string> read_open_document(int fd, std::size_t size) {
    std::string text;
    text.resize(size);
    std::size_t filled = 0;
    char spill[64 * 1024];
    for (;;) {
        // Read into the string while the size read above holds; a file that has grown since is
        // read on to its end through the spill buffer.
        const bool sized = filled < text.size();
        char* into = sized ? text.data() + filled : spill;
        const std::size_t room = sized ? text.size() - filled : sizeof spill;
        const ssize_t got = read(fd, into, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int read_err = errno;
            close(fd);
            return fail("Failed to read file: " + os_error(read_err));
        }
        if (got == 0) break;
        if (sized) {
            filled += static_cast<std::size_t>(got);
        } else {
            text.append(spill, static_cast<std::size_t>(got));
            filled = text.size();
        }
    }
    close(fd);
    text.resize(filled);
    if (!is_valid_utf8(text)) return fail(std::string("Failed to read file: ") + kInvalidUtf8);
    return text;
}

Result<void> write_file(const std::string& path, std::string_view content) {
    if (!is_document_path(path)) return fail("Unsupported file type.");
    if (content.size() > kMaxDocumentBytes) return fail("Content is too large to save.");
    const std::string parent = parent_folder(path);
    if (!parent.empty()) {
        struct stat status;
        if (stat(parent.c_str(), &status) != 0) {
            if (const int err = create_folders(parent); err != 0)
                return fail("Failed to create folder: " + os_error(err));
        }
    }
    if (const int err = save(path, content); err != 0)
        return fail("Failed to save file: " + os_error(err));
    return {};
}

void register_workspace_commands(CommandRegistry& registry) {
    registry.add(Command{"read_dir_tree",
                         {{"path", ArgType::String}},
                         registry.in_background([](const Json& args) -> Result<Json> {
                             return read_dir_tree(args.at("path").get_ref<const std::string&>());
                         })});
    registry.add(Command{"read_file",
                         {{"path", ArgType::String}},
                         registry.in_background([](const Json& args) -> Result<Json> {
                             auto text = read_file(args.at("path").get_ref<const std::string&>());
                             if (!text) return fail(text.error());
                             return Json(std::move(text).value());
                         })});
    registry.add(Command{"write_file",
                         {{"path", ArgType::String}, {"content", ArgType::String}},
                         registry.in_background([](const Json& args) -> Result<Json> {
                             auto written =
                                 write_file(args.at("path").get_ref<const std::string&>(),
                                            args.at("content").get_ref<const std::string&>());
                             if (!written) return fail(written.error());
                             return Json(nullptr);
                         })});
}

}  // namespace tindra
