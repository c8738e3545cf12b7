/*
 * Plays the publisher of a release inside the test process. A test packs entries with tar_gz,
 * signs the bytes with a SigningKey and puts the archive and a manifest into a LocalServer, whose
 * own thread answers the code under test over real sockets. Answers may be changed while the
 * server runs, because the table is read and written under one mutex.
 */
#pragma once
// What the update tests need to play the release side: a minisign key made in the test, signed
// files, gzip-compressed tar archives, and a small HTTP server on 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>
#include <sstream>
#include <string>
#include <thread>

namespace tindra::test {

inline std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a closing NUL, which must not stay in the string: three input
    // bytes need a buffer of five and give four characters.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A missing file and an empty one both give an empty string, so a caller that must tell them apart
// has to check for existence itself.
inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the function returns. An existing file is truncated first.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A minisign key pair made for one test; its secret never leaves the process.
struct SigningKey {
    // Names the key in key and signature files; it takes no part in computing a signature.
    unsigned char key_id[8];
    unsigned char public_key[32];
    unsigned char secret_key[64];

    SigningKey() {
        // A repeated call returns 1, so several keys can be made in one process; only a negative
        // result means failure.
        if (sodium_init() < 0) std::abort();
        randombytes_buf(key_id, sizeof key_id);
        crypto_sign_keypair(public_key, secret_key);
    }

    // The Base64 text of the whole public key file, as a build configures it.
    std::string public_key_text() const {
        // The encoded line holds 42 bytes: two for the algorithm, eight for the key id and 32 for
        // the key.
        std::string raw = "Ed";
        raw.append(reinterpret_cast<const char*>(key_id), 8);
        raw.append(reinterpret_cast<const char*>(public_key), 32);
        char id_hex[17];
        // The id is printed last byte first, as a little-endian number: bytes 01 to 08 become
        // 0807060504030201. Each call also writes a NUL that the next one overwrites, hence the 17
        // bytes of id_hex.
        for (int i = 0; i < 8; ++i) std::snprintf(id_hex + 2 * i, 3, "%02X", key_id[7 - i]);
        return base64("untrusted comment: minisign public key " + std::string(id_hex) + "\n" + base64(raw) + "\n");
    }

    // The .minisig file text for message: prehashed ("ED") or legacy ("Ed").
    // A key id other than this key's own can be written in, to stand for a signature that names
    // another key.
    std::string signature_file(const std::string& message, bool prehashed,
                               const std::string& trusted_comment = "timestamp:1700000000\tfile:update.tar.gz",
                               const unsigned char* written_key_id = nullptr) const {
        // The prehashed form signs the 64-byte BLAKE2b hash of the message, the legacy form the
        // message itself. The two letters put in front of the key id below tell a verifier which
        // of them to check.
        std::string signed_part = message;
        if (prehashed) {
            unsigned char hash[crypto_generichash_BYTES_MAX];
            crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(message.data()),
                               message.size(), nullptr, 0);
            signed_part.assign(reinterpret_cast<const char*>(hash), sizeof hash);
        }
        unsigned char sig[64];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(signed_part.data()),
                             signed_part.size(), secret_key);
        // The second signature covers the first one followed by the trusted comment, so a comment
        // cannot be altered or moved to another signature without failing verification.
        std::string global_message(reinterpret_cast<const char*>(sig), 64);
        global_message += trusted_comment;
        unsigned char global[64];
        crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                             global_message.size(), secret_key);
        std::string line = prehashed ? "ED" : "Ed";
        // Only the id in the text changes; both signatures are still made with this key.
        line.append(reinterpret_cast<const char*>(written_key_id ? written_key_id : key_id), 8);
        line.append(reinterpret_cast<const char*>(sig), 64);
        return "untrusted comment: signature from a test key\n" + base64(line) + "\ntrusted comment: " +
               trusted_comment + "\n" + base64(std::string(reinterpret_cast<const char*>(global), 64)) + "\n";
    }

    // As a manifest carries it: the Base64 of the signature file.
    std::string signature_text(const std::string& message, bool prehashed = true) const {
        return base64(signature_file(message, prehashed));
    }
};

// One archive member. type is the ustar type flag: '0' a regular file, '1' a hard link, '2' a
// symbolic link, '3' a character device. link holds the target of a link and is empty otherwise.
struct TarEntry {
    TarEntry(std::string name_, char type_, unsigned mode_, std::string content_, std::string link_ = {})
        : name(std::move(name_)), type(type_), mode(mode_), content(std::move(content_)), link(std::move(link_)) {}
    std::string name;
    char type;
    unsigned mode;
    std::string content;
    std::string link;
};

// A ustar archive of entries, compressed with gzip.
inline std::string tar_gz(const std::vector<TarEntry>& entries) {
    std::string tar;
    for (const auto& entry : entries) {
        char header[512] = {};
        std::snprintf(header, 100, "%s", entry.name.c_str());
        std::snprintf(header + 100, 8, "%07o", entry.mode);
        std::snprintf(header + 108, 8, "%07o", 0);
        std::snprintf(header + 116, 8, "%07o", 0);
        // Numbers in the header are octal text: a content of 21 bytes is written as 00000000025.
        std::snprintf(header + 124, 12, "%011lo", static_cast<unsigned long>(entry.content.size()));
        std::snprintf(header + 136, 12, "%011o", 0);
        header[156] = entry.type;
        std::snprintf(header + 157, 100, "%s", entry.link.c_str());
        // The literal is split because "\000" would be read as one octal escape, a single NUL,
        // instead of a NUL followed by two zero digits.
        std::memcpy(header + 257, "ustar\0" "00", 8);
        // The checksum is summed with its own field filled with spaces, so this must come before
        // the loop and after every other field is set. Six digits and a NUL then replace seven of
        // the spaces.
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header) sum += c;
        std::snprintf(header + 148, 8, "%06o", sum);
        tar.append(header, 512);
        tar += entry.content;
        // Content is padded to whole 512-byte blocks: 21 bytes get 491 zeros. The outer remainder
        // gives 0 instead of 512 when the content already fills its blocks.
        tar.append((512 - entry.content.size() % 512) % 512, '\0');
    }
    // Two zero blocks mark the end of the archive.
    tar.append(1024, '\0');
    // The extra 64 bytes leave room for the gzip wrapper, so that one deflate call can finish the
    // stream. Adding 16 to the window bits below selects gzip instead of zlib.
    uLongf size = compressBound(tar.size()) + 64;
    std::string out(size, '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(tar.data());
    stream.avail_in = static_cast<uInt>(tar.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Answers GET requests on 127.0.0.1 from a table of paths. A body may be cut short after a number
// of bytes (the connection then closes, as a server that goes away), and the length may be left
// out of the answer.
class LocalServer {
public:
    struct Answer {
        std::string body;
        int status = 200;
        bool send_length = true;
        // Shortens only the body sent. Content-Length still gives the full size, so the client can
        // notice that bytes are missing.
        std::size_t cut_after = std::string::npos;
    };

    LocalServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // No port was set, so the kernel picked a free one, which is read back here for url.
        // Listening starts before the thread, so a client may connect as soon as the constructor
        // returns.
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalServer() {
        // Set before the shutdown, which wakes a blocked accept4: serve then finds the flag and
        // leaves its loop, and the join can return.
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

    void put(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void serve() {
        while (!stopping_) {
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            char buffer[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // The path lies between the first two spaces: "GET /latest.json HTTP/1.1" gives
            // /latest.json. If the client closed without sending anything, start wraps to 0 and
            // the path is empty.
            const auto start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            Answer answer{"", 404};
            {
                // The answer is copied under the lock and sent after its release, so a slow client
                // does not hold up put.
                std::lock_guard lock(mutex_);
                if (auto it = answers_.find(path); it != answers_.end()) answer = it->second;
            }
            std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nConnection: close\r\n";
            if (answer.send_length) head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
            head += "\r\n";
            send_all(client, head);
            send_all(client, answer.body.substr(0, answer.cut_after));
            ::close(client);
        }
    }
    static void send_all(int fd, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // Without MSG_NOSIGNAL a client that hangs up early could end the test process with
            // SIGPIPE. A send may take only part of the bytes, hence the loop.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int fd_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::thread thread_;
};

}  // namespace tindra::test
