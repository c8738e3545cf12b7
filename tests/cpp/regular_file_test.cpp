/*
 * Runs read_regular_file against real files, links and special files in a temporary folder made
 * anew for each test. The fixture creates the folder before a test body and removes it with its
 * contents afterwards, and put fills it with files whose exact bytes the test chooses. The cases
 * cover what is read whole, what is refused by kind, and where the size limit lies.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/regular_file.hpp"

namespace tindra {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        char pattern[] = "/tmp/tindra-regular-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string put(const std::string& name, const std::string& bytes) {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
};

TEST_F(RegularFileTest, ReadsARegularFileWholeAndThroughALink) {
    // The explicit length 13 keeps the NUL after the eight signature bytes and the four letters
    // behind it; without the length the string would end at the NUL.
    const std::string bytes("\x89PNG\r\n\x1a\n\0rest", 13);
    const std::string file = put("picture.png", bytes);
    fs::create_symlink(file, dir / "link.png");
    for (const std::string& path : {file, (dir / "link.png").string()}) {
        auto read = read_regular_file(path, kMaxLocalFileBytes);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), bytes);
    }
}

TEST_F(RegularFileTest, RefusesEverythingThatIsNotARegularFileWithoutWaiting) {
    const std::string fifo = (dir / "pipe.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe nobody writes to, a device without end, a terminal, a folder: each one fails at
    // once instead of blocking or reading forever.
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/ptmx"), dir.string(),
                                    (dir / "missing.png").string()}) {
        auto read = read_regular_file(path, kMaxLocalFileBytes);
        EXPECT_FALSE(read.ok()) << path;
    }
}

TEST_F(RegularFileTest, RefusesAFileLargerThanTheLimitAndANulInThePath) {
    const std::string file = put("big.png", std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes pass at 1000 and fail at 999.
    EXPECT_TRUE(read_regular_file(file, 1000).ok());
    EXPECT_FALSE(read_regular_file(file, 999).ok());
    // The length 5 puts a real NUL into the path. Read as a C string the path would end there and
    // name big.png, which exists, so cutting it short would wrongly succeed.
    EXPECT_FALSE(read_regular_file(file + std::string("\0.png", 5), kMaxLocalFileBytes).ok());
}

}  // namespace
}  // namespace tindra
