#pragma once
// The general file-system operations of the page: existence, folders, whole files as bytes or text,
// and files written through an open handle. Documents go through the workspace commands instead.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/command_registry.hpp"

namespace tindra {

class FileService {
public:
    // Opened write handles, held until "resources.close" or the end of the process.
    struct Handle;

    FileService();
    ~FileService();

    void register_commands(CommandRegistry& registry);

    // Closes the handle; false when no handle has that id.
    bool close(long long rid);

private:
    std::mutex mutex_;
    long long next_rid_ = 1;
    std::map<long long, std::shared_ptr<Handle>> handles_;
};

// Decodes standard Base64; empty when the text is not Base64.
std::optional<std::string> decode_base64(const std::string& text);
std::string encode_base64(const std::string& bytes);

}  // namespace tindra
