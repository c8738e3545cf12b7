// A save that is killed at any moment leaves the document either wholly as it was or wholly as
// saved: never truncated, never a mix of both. The writer is a forked copy of this process
// running the real write_file, killed with SIGKILL at a random moment of its save.

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/workspace_commands.hpp"

namespace tindra {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read_whole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A 5 MB document whose every line says which version it belongs to, so that a mix shows.
std::string version(char mark) {
    const std::string line = std::string("version ") + mark + " " + std::string(70, mark) + "\n";
    std::string text;
    text.reserve(5u * 1024u * 1024u);
    while (text.size() + line.size() <= 5u * 1024u * 1024u) text += line;
    return text;
}

TEST(InterruptedSave, AKilledSaveLeavesTheOldOrTheNewDocumentWhole) {
    constexpr int kSaves = 200;
    gchar* made = g_dir_make_tmp("tindra-killed-save-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    const fs::path folder = made;
    g_free(made);
    const fs::path document = folder / "document.md";
    const std::string versions[2] = {version('A'), version('B')};

    ASSERT_TRUE(write_file(document.string(), versions[0]).ok());
    // How long one save takes here, so that the kills fall before, during and after it.
    const auto started = Clock::now();
    ASSERT_TRUE(write_file(document.string(), versions[1]).ok());
    ASSERT_TRUE(write_file(document.string(), versions[0]).ok());
    const auto one_save = std::max<Clock::duration>((Clock::now() - started) / 2,
                                                    std::chrono::milliseconds(1));

    std::mt19937 random(20240611);
    std::uniform_int_distribution<long> kill_after_us(
        0, std::chrono::duration_cast<std::chrono::microseconds>(one_save).count() * 3 / 2);
    int current = 0;
    int kept_old = 0;
    int took_new = 0;
    for (int save = 0; save < kSaves; ++save) {
        const int next = 1 - current;
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) _exit(write_file(document.string(), versions[next]).ok() ? 0 : 1);
        usleep(static_cast<useconds_t>(kill_after_us(random)));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the save failed";
        }

        const std::string on_disk = read_whole(document);
        if (on_disk == versions[current]) {
            ++kept_old;
        } else if (on_disk == versions[next]) {
            ++took_new;
            current = next;
        } else {
            FAIL() << "save " << save << " left " << on_disk.size()
                   << " bytes that are neither version whole";
        }
        // A killed writer leaves its unfinished copy behind; it must not fill the disk here.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path() != document) fs::remove(entry.path());
    }
    // Both outcomes occurred, so the kills did fall on both sides of the rename.
    EXPECT_GT(kept_old, 0);
    EXPECT_GT(took_new, 0);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tindra
