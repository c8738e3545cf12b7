#include "lib.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "core/app_identity.hpp"
#include "core/command_registry.hpp"
#include "core/document_batch.hpp"
#include "core/file_service.hpp"
#include "core/folder_watch.hpp"
#include "core/glib_executor.hpp"
#include "core/key_value_store.hpp"
#include "core/opened_files.hpp"
#include "core/path_ops.hpp"
#include "core/permission_list.hpp"
#include "core/program_path.hpp"
#include "core/update_service.hpp"
#include "core/workspace_commands.hpp"
#include "host/bridge_channel.hpp"
#include "host/close_guard.hpp"
#include "host/dialog_service.hpp"
#include "host/gobject_ptr.hpp"
#include "host/main_window.hpp"
#include "host/opener_service.hpp"
#include "host/print_service.hpp"
#include "host/shell.hpp"
#include "host/single_instance.hpp"
#include "host/system_theme.hpp"
#include "host/test_seams.hpp"
#include "host/window_service.hpp"

namespace tindra {

namespace {

int fatal(const std::string& what) {
    std::fprintf(stderr, "%s: cannot start: %s\n", kProductName, what.c_str());
    return 1;
}

std::set<std::string> allowed_operations() {
    auto allowed = permitted_operations();
#if TINDRA_TEST_SEAMS
    allowed.merge(test_operations());
#endif
    return allowed;
}

// Starts the program again in place of this process. Descriptors the old process held are not
// handed on: the new program opens its own.
int start_again() {
    auto command = restart_command_line();
    if (GDir* fds = g_dir_open("/proc/self/fd", 0, nullptr)) {
        while (const char* name = g_dir_read_name(fds)) {
            const int fd = std::atoi(name);
            if (fd > 2) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        g_dir_close(fds);
    }
    std::vector<char*> argv;
    for (auto& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::fprintf(stderr, "%s: cannot start again: %s\n", kProductName, g_strerror(errno));
    return 1;
}

// Everything from the services to the end of the main loop; the services are gone on return.
int run_until_closed(int argc, char** argv, bool& restart) {
    // Before anything else: an update may replace the executable while the program runs.
    record_start_command(argc, argv);
    // WebKit names its cache and data folders after the program.
    g_set_prgname(kPackageName);
    g_set_application_name(kProductName);
    if (!gtk_init_check(&argc, &argv)) return fatal("no display could be opened");
    // The window's class is what the launcher entry's StartupWMClass names (set after GTK's
    // start-up, which would otherwise derive a capitalised one from the program name).
    gdk_set_program_class(kPackageName);

    int handed_status = 0;
    GObjectPtr<GtkApplication> app(claim_single_instance(argc, argv, handed_status));
    if (!app) return handed_status;

    Shell shell;
    GlibExecutor executor;
    PageEvents events;
    CommandRegistry registry(allowed_operations(), executor);

    // Services, in their fixed order: updates, the process, the opener, the dialogs, the file
    // system, the key-value store.
    UpdateService updates(built_in_update_source(), kVersion);
    register_update_commands(registry, updates, events, [] {
        const auto command = restart_command_line();
        return command.empty() ? std::filesystem::path() : std::filesystem::path(command.front());
    });
    register_process_commands(registry, shell);
    register_opener_commands(registry, shell);
    register_dialog_commands(registry, shell);
    FileService files;
    files.register_commands(registry);
    register_document_batch(registry);
    FolderWatchService watches(events);
    register_watch_commands(registry, watches);
    KeyValueStoreService stores(user_data_dir(), executor);
    register_store_commands(registry, stores);

    register_workspace_commands(registry);

    register_window_commands(registry, shell, events);
    OpenedFiles opened(events);
    register_opened_files_commands(registry, opened);
    register_close_guard_commands(registry, shell);
    register_path_commands(registry);
    register_print_commands(registry, shell);
#if TINDRA_TEST_SEAMS
    register_test_commands(registry, shell);
    register_update_test_commands(registry, updates);
#endif

    follow_system_appearance();
    const AssetTable assets = embedded_assets();
    // A polite termination still lets the store finish its writes on the way out.
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal_number, +[](gpointer data) -> gboolean {
            quit_application(*static_cast<Shell*>(data), 0);
            return G_SOURCE_CONTINUE;
        }, &shell);
    }
    std::string failure;
    bool window_made = false;
    // This start and every later one land here: the one window is made once, then only brought
    // to the front; the files wait for the page, which opens them after restoring its session.
    run_single_instance(app.get(), argc, argv, [&](const std::vector<std::string>& paths) {
        if (!window_made) {
            window_made = true;
            if (auto opened_window = open_main_window(shell, registry, assets, events); !opened_window) {
                failure = opened_window.error();
                g_application_quit(G_APPLICATION(app.get()));
                return;
            }
            gtk_application_add_window(app.get(), shell.window);
        }
        opened.hand_over(paths);
        if (shell.window) gtk_window_present(shell.window);
    });
    if (shell.window) gtk_widget_destroy(GTK_WIDGET(shell.window));
    if (!failure.empty()) return fatal(failure);
    restart = shell.restart_requested;
    // The program that starts in place of this one must own the window, not hand itself back.
    if (restart) release_single_instance();
    return shell.exit_status;
}

}  // namespace

int run(int argc, char** argv) {
    bool restart = false;
    const int status = run_until_closed(argc, argv, restart);
    return restart ? start_again() : status;
}

}  // namespace tindra
