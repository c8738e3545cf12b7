#include "core/permission_list.hpp"

namespace tindra {

std::set<std::string> permitted_operations() {
    return {
        // The workspace commands.
        "read_dir_tree", "read_file", "write_file",
        // File system: existence, folders, bytes, text, documents in batches, handles, watching.
        "fs.exists", "fs.mkdir", "fs.read_file", "fs.write_file", "fs.read_text_file",
        "fs.write_text_file", "fs.read_documents", "fs.open", "fs.write", "fs.watch", "fs.unwatch",
        // Native dialogs.
        "dialog.open", "dialog.save", "dialog.message",
        // The key-value store.
        "store.load", "store.get", "store.set", "store.has", "store.delete", "store.clear",
        "store.reset", "store.keys", "store.values", "store.entries", "store.length",
        "store.reload", "store.save",
        // Printing a generated page through the system print dialog.
        "print.html",
        // Handing paths and addresses to the system.
        "opener.open_url", "opener.open_path", "opener.reveal",
        // Updates.
        "update.check", "update.download", "update.install", "update.download_and_install",
        // The process.
        "process.restart", "process.exit",
        // The window, the application, paths and page events.
        "app.version", "app.name", "app.identifier", "app.opened_files", "window.title", "window.set_title",
        "window.inner_size", "window.set_size", "window.minimize", "window.toggle_maximize",
        "window.is_maximized", "window.focus", "window.close", "window.theme",
        "window.set_unsaved_changes", "event.emit",
        "path.join", "path.basename", "path.dirname", "path.extname", "path.normalize",
        "path.resolve", "resources.close",
    };
}

}  // namespace tindra
