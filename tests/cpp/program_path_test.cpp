// The command that starts the program again after an update has replaced its executable. A small
// probe program records its start command as the application does; the test replaces or removes
// the probe's executable while it runs and reads back what it would restart.

#include "core/program_path.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tindra {
namespace {

namespace fs = std::filesystem;

struct Probe {
    GPid pid = 0;
    FILE* out = nullptr;
    int in = -1;

    std::string line() {
        char buffer[4096];
        if (!std::fgets(buffer, sizeof buffer, out)) return "<eof>";
        std::string text(buffer);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    ~Probe() {
        if (out) std::fclose(out);
        if (in >= 0) close(in);
        if (pid > 0) g_spawn_close_pid(pid);
    }
};

TEST(ProgramPath, RestartNamesTheExecutablesPathAfterItWasReplacedOrRemoved) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
    };
    const std::vector<Case> cases = {
        {"replaced by a new version",
         [](const fs::path& program) {
             // As an update installs itself: the new file is renamed over the old one.
             const fs::path next = program.parent_path() / ".tindra-markdown.new";
             fs::copy_file(TINDRA_PROGRAM_PATH_PROBE, next);
             fs::rename(next, program);
         }},
        {"removed", [](const fs::path& program) { fs::remove(program); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gchar* made = g_dir_make_tmp("tindra-program-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        const fs::path folder = fs::canonical(made);
        g_free(made);
        const fs::path program = folder / "tindra-markdown";
        fs::copy_file(TINDRA_PROGRAM_PATH_PROBE, program);

        std::string program_text = program.string();
        gchar* argv[] = {program_text.data(), const_cast<gchar*>("--flag"),
                         const_cast<gchar*>("two words"), nullptr};
        Probe probe;
        int out_fd = -1;
        GError* error = nullptr;
        ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                             nullptr, nullptr, &probe.pid, &probe.in, &out_fd,
                                             nullptr, &error))
            << error->message;
        probe.out = fdopen(out_fd, "r");
        ASSERT_EQ(probe.line(), "ready");

        c.change(program);
        ASSERT_EQ(write(probe.in, "\n", 1), 1);
        std::vector<std::string> restart;
        for (std::string line = probe.line(); line != "end" && line != "<eof>"; line = probe.line())
            restart.push_back(line);
        EXPECT_EQ(restart, (std::vector<std::string>{program.string(), "--flag", "two words"}));

        int status = 0;
        waitpid(probe.pid, &status, 0);
        fs::remove_all(folder);
    }
}

}  // namespace
}  // namespace tindra
