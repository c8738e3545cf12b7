// Installing an update over a real executable in a temporary folder, fetched from a local
// server: the executable is replaced only by a complete, verified release and otherwise stays
// byte for byte what it was.

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "core/update_service.hpp"
#include "update_fixtures.hpp"

namespace tindra {
namespace {

namespace fs = std::filesystem;
using test::LocalServer;
using test::SigningKey;

// Both scripts have the same length and differ in one digit, so only their contents tell them
// apart, not their size.
const std::string kOldProgram = "#!/bin/sh\necho 1.0.0\n";
const std::string kNewProgram = "#!/bin/sh\necho 1.0.1\n";

// A program installed in a temporary folder of its own. Its mode 0751 differs from the 0755 that
// the archives carry, so a test can tell a kept mode from one taken out of the archive.
struct Installation {
    fs::path folder;
    fs::path program;
    Installation() {
        gchar* made = g_dir_make_tmp("tindra-install-XXXXXX", nullptr);
        folder = made;
        g_free(made);
        program = folder / "tindra-markdown";
        test::write_bytes(program, kOldProgram);
        ::chmod(program.c_str(), 0751);
    }
    ~Installation() {
        // The folder must be writable again before its entries can be removed; otherwise
        // remove_all would throw out of the destructor and end the process.
        set_writable(true);
        fs::remove_all(folder);
    }
    // As a system-wide install looks to the user. Root ignores permission bits, so the folder is
    // made immutable instead.
    void set_writable(bool writable) const {
        if (::geteuid() != 0) {
            ::chmod(folder.c_str(), writable ? 0755 : 0555);
            return;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        // The present flags are read first and written back with one bit changed, so the folder's
        // other attributes survive.
        int flags = 0;
        ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags = writable ? (flags & ~FS_IMMUTABLE_FL) : (flags | FS_IMMUTABLE_FL);
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    }
    // A temporary or backup file left behind by an install would show up here as a second name.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        return names;
    }
    unsigned mode() const {
        struct stat info {};
        ::stat(program.c_str(), &info);
        // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
        return info.st_mode & 07777;
    }
};

// Takes url and signature as given, so a test can publish a release whose signature is wrong.
std::string manifest(const std::string& version, const std::string& url, const std::string& signature) {
    return Json{{"version", version},
                {"notes", "Faster preview."},
                {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}}
        .dump();
}

// Records what the progress callbacks report. Consecutive blocks leave one "progress" entry, so
// kinds does not depend on how the transfer was split, while received adds up their sizes. The
// callbacks hold a pointer to this object, so it must outlive their use.
struct Events {
    std::vector<std::string> kinds;
    std::optional<std::uint64_t> length;
    std::uint64_t received = 0;

    DownloadProgress progress() {
        return {[this](std::optional<std::uint64_t> l) {
                    kinds.push_back("started");
                    length = l;
                },
                [this](std::size_t block) {
                    // back needs a non-empty list, so the start callback has to come before the
                    // first block.
                    if (kinds.back() != "progress") kinds.push_back("progress");
                    received += block;
                },
                [this] { kinds.push_back("finished"); }};
    }
};

// Joins the local server, a signing key, an installed program and an event record. Data flows from
// the server's manifest through check to an offer, then from the archive through
// download_and_install to the program on disk. Each test gets new instances of all four.
class UpdateInstall : public ::testing::Test {
protected:
    UpdateService service_for(const std::string& public_key) {
        UpdateSource source{server.url("/latest.json"), public_key, {}};
        // The local server speaks plain HTTP, which the default policy refuses even on the
        // loopback address.
        source.policy.allow_loopback_http = true;
        return UpdateService(source, "1.0.0");
    }
    // Publishes archive with signature as version 1.0.1 and checks for it.
    Result<void> publish_and_install(const std::string& archive, const std::string& signature,
                                     LocalServer::Answer answer = {}) {
        // Only the archive takes its status, length and cut from answer; the manifest is served
        // normally. A fault chosen by the caller therefore strikes the download and not the check.
        answer.body = archive;
        server.put("/update.tar.gz", answer);
        server.put("/latest.json", {manifest("1.0.1", server.url("/update.tar.gz"), signature)});
        UpdateService service = service_for(key.public_key_text());
        auto offer = service.check();
        // A check can end in three ways: an error, success without an offer, and success with one.
        // The first two are turned into failures here, since there is nothing to install.
        if (!offer) return fail(offer.error());
        if (!offer.value()) return fail("no offer");
        return service.download_and_install(installation.program, events.progress());
    }
    // Compares contents, mode and folder listing, so a changed permission or a leftover file is
    // caught even when the program's bytes are right.
    void expect_untouched() {
        EXPECT_EQ(test::read_bytes(installation.program), kOldProgram);
        EXPECT_EQ(installation.mode(), 0751u);
        EXPECT_EQ(installation.entries(), std::vector<std::string>{"tindra-markdown"});
    }

    LocalServer server;
    SigningKey key;
    Installation installation;
    Events events;
};

TEST_F(UpdateInstall, AGoodReleaseReplacesTheExecutableAndKeepsItsMode) {
    for (bool prehashed : {true, false}) {
        SCOPED_TRACE(prehashed ? "prehashed signature" : "legacy signature");
        // Each pass needs its own installation, because the first one replaces the program; the
        // fixture's copy would already hold the new version in the second pass.
        Installation fresh;
        const std::string archive = test::tar_gz({{"tindra-markdown", '0', 0755, kNewProgram}});
        server.put("/update.tar.gz", {archive});
        server.put("/latest.json", {manifest("1.0.1", server.url("/update.tar.gz"),
                                             key.signature_text(archive, prehashed))});
        UpdateService service = service_for(key.public_key_text());
        auto offer = service.check();
        ASSERT_TRUE(offer) << offer.error();
        ASSERT_TRUE(offer.value());
        EXPECT_EQ(offer.value()->version, "1.0.1");
        EXPECT_EQ(offer.value()->notes, "Faster preview.");
        Events seen;
        auto installed = service.download_and_install(fresh.program, seen.progress());
        ASSERT_TRUE(installed) << installed.error();
        EXPECT_EQ(test::read_bytes(fresh.program), kNewProgram);
        EXPECT_EQ(fresh.mode(), 0751u);
        EXPECT_EQ(fresh.entries(), std::vector<std::string>{"tindra-markdown"});
        EXPECT_EQ(seen.kinds, (std::vector<std::string>{"started", "progress", "finished"}));
        // The announced length and the received bytes both count the compressed archive, not the
        // program unpacked from it.
        EXPECT_EQ(seen.length, archive.size());
        EXPECT_EQ(seen.received, archive.size());
    }
}

// Pins down the order check, download, install: a step called before the one it needs fails, the
// program changes only in the last step, and a finished download can be installed once.
TEST_F(UpdateInstall, DownloadingAloneChangesNothingUntilTheInstallStep) {
    const std::string archive = test::tar_gz({{"tindra-markdown", '0', 0755, kNewProgram}});
    server.put("/update.tar.gz", {archive});
    server.put("/latest.json", {manifest("1.0.1", server.url("/update.tar.gz"), key.signature_text(archive))});
    UpdateService service = service_for(key.public_key_text());
    EXPECT_FALSE(service.download(installation.program, events.progress()));  // nothing checked yet
    EXPECT_FALSE(service.install());                                         // nothing downloaded yet
    ASSERT_TRUE(service.check());
    ASSERT_TRUE(service.download(installation.program, events.progress()));
    EXPECT_EQ(test::read_bytes(installation.program), kOldProgram);
    ASSERT_TRUE(service.install());
    EXPECT_EQ(test::read_bytes(installation.program), kNewProgram);
    EXPECT_EQ(installation.mode(), 0751u);
    EXPECT_EQ(installation.entries(), std::vector<std::string>{"tindra-markdown"});
    EXPECT_FALSE(service.install());  // used up
}

TEST_F(UpdateInstall, ADownloadWithoutALengthStartsWithoutOne) {
    const std::string archive = test::tar_gz({{"tindra-markdown", '0', 0755, kNewProgram}});
    LocalServer::Answer answer;
    answer.send_length = false;
    ASSERT_TRUE(publish_and_install(archive, key.signature_text(archive), answer));
    // An unknown length stays an empty optional and is not reported as 0; the server marks the end
    // of the body by closing the connection.
    EXPECT_EQ(events.length, std::nullopt);
    EXPECT_EQ(events.received, archive.size());
    EXPECT_EQ(test::read_bytes(installation.program), kNewProgram);
}

TEST_F(UpdateInstall, EveryFailureLeavesTheOldExecutableAsItWas) {
    const std::string good = test::tar_gz({{"tindra-markdown", '0', 0755, kNewProgram}});
    const std::string truncated = good.substr(0, good.size() / 2);
    const SigningKey stranger;
    struct Case {
        const char* name;
        std::string archive;
        std::string signature;
        LocalServer::Answer answer;
    };
    // Announces the full length with status 200 but sends only half the body, unlike the truncated
    // archive, which arrives complete as published.
    LocalServer::Answer gone;
    gone.cut_after = good.size() / 2;
    LocalServer::Answer missing;
    missing.status = 404;
    // In the last two rows the signature matches the bytes served, so verification passes and the
    // refusal has to come from unpacking. The first two rows serve a good archive, so there only
    // the signature can be at fault.
    const std::vector<Case> cases = {
        {"signed by another key", good, stranger.signature_text(good), {}},
        {"signature of another file", good, key.signature_text(good + "x"), {}},
        {"server gone mid-download", good, key.signature_text(good), gone},
        {"archive missing on the server", good, key.signature_text(good), missing},
        {"truncated archive, signed as it is", truncated, key.signature_text(truncated), {}},
        {"not an archive", "just text", key.signature_text("just text"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(publish_and_install(c.archive, c.signature, c.answer));
        // Checked after every row, since all rows share one installation and a change made by one
        // would distort the next.
        expect_untouched();
    }
}

TEST_F(UpdateInstall, ArchivesThatReachOutsideOrHoldNoSingleProgramAreRefused) {
    struct Case {
        const char* name;
        std::vector<test::TarEntry> entries;
    };
    // Every archive here is signed correctly, so only its contents can cause the refusal. The type
    // flag makes an entry a link or a device, and in the row with two programs both files carry
    // mode 0755.
    const std::vector<Case> cases = {
        {"absolute name", {{"/usr/bin/tindra-markdown", '0', 0755, kNewProgram}}},
        {"parent folder", {{"../tindra-markdown", '0', 0755, kNewProgram}}},
        {"symbolic link", {{"tindra-markdown", '2', 0777, "", "/bin/sh"}}},
        {"hard link", {{"a", '0', 0644, "x"}, {"tindra-markdown", '1', 0755, "", "a"}}},
        {"device", {{"tindra-markdown", '3', 0755, ""}}},
        {"two programs", {{"tindra-markdown", '0', 0755, kNewProgram}, {"other", '0', 0755, "x"}}},
        {"no program", {{"README", '0', 0644, "read me"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = test::tar_gz(c.entries);
        EXPECT_FALSE(publish_and_install(archive, key.signature_text(archive)));
        expect_untouched();
    }
}

TEST_F(UpdateInstall, AnUnwritableFolderFailsBeforeAnythingChanges) {
    const std::string archive = test::tar_gz({{"tindra-markdown", '0', 0755, kNewProgram}});
    installation.set_writable(false);
    // Without the right to mark a folder immutable, root can write anywhere.
    const fs::path probe = installation.folder / "probe";
    // A probe file that can be created shows that the folder is still writable. It is removed
    // again and the test skipped, as its premise does not hold.
    if (std::FILE* file = std::fopen(probe.c_str(), "w")) {
        std::fclose(file);
        fs::remove(probe);
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    }
    EXPECT_FALSE(publish_and_install(archive, key.signature_text(archive)));
    // Not even "started" was recorded, so the folder is refused before the download begins.
    EXPECT_TRUE(events.kinds.empty());
    installation.set_writable(true);
    expect_untouched();
}

TEST_F(UpdateInstall, AFullDiskDuringTheDownloadLeavesTheOldExecutable) {
    const std::string archive =
        test::tar_gz({{"tindra-markdown", '0', 0755, kNewProgram}, {"padding", '0', 0644, std::string(200000, 'x')}});
    // Equal bytes compress strongly, so 200000 of them could shrink below the limit set next. The
    // archive itself must exceed 1024 bytes for the download to hit the limit.
    ASSERT_GT(archive.size(), 1024u);
    // No file of this process may grow beyond 1 KiB for a while: writes fail as on a full disk.
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered; the hard limit stays, so an unprivileged process may raise
    // it back afterwards.
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is stored and judged later, so that the limit is lifted before a failing check
    // has to write its report.
    const auto installed = publish_and_install(archive, key.signature_text(archive));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Put back only after the limit is lifted: the default action of SIGXFSZ ends the process,
    // whereas with the signal ignored an oversized write merely returns an error.
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_FALSE(installed);
    expect_untouched();
}

TEST_F(UpdateInstall, OnlyANewerVersionIsOffered) {
    // An equal version, an older one, and a pre-release, which ranks below its release: 1.0.0-rc.1
    // comes before 1.0.0.
    for (const char* version : {"1.0.0", "0.9.9", "1.0.0-rc.1"}) {
        SCOPED_TRACE(version);
        server.put("/latest.json", {manifest(version, server.url("/update.tar.gz"), "s")});
        UpdateService service = service_for(key.public_key_text());
        auto offer = service.check();
        ASSERT_TRUE(offer) << offer.error();
        // Finding nothing newer is a successful check with an empty offer, not an error; a later
        // install must still fail.
        EXPECT_FALSE(offer.value());
        EXPECT_FALSE(service.download_and_install(installation.program, events.progress()));
    }
    expect_untouched();
}

TEST_F(UpdateInstall, ACheckFailsWithoutAUsableSourceOrManifest) {
    server.put("/latest.json", {manifest("1.0.1", server.url("/update.tar.gz"), "s")});
    server.put("/broken.json", {"{not json"});
    struct Case {
        const char* name;
        std::string endpoint;
        std::string key_text;
        bool allow_http;
    };
    // Each row spoils one thing and keeps the rest usable. The plain HTTP row, for example, has a
    // valid key and a served manifest, so only the policy can make it fail; nothing.json was never
    // put on the server and is answered with 404.
    const std::vector<Case> cases = {
        {"no key in this build", server.url("/latest.json"), "", true},
        {"malformed key", server.url("/latest.json"), "not a key", true},
        {"no address in this build", "", key.public_key_text(), true},
        {"plain HTTP outside tests", server.url("/latest.json"), key.public_key_text(), false},
        {"manifest not JSON", server.url("/broken.json"), key.public_key_text(), true},
        {"manifest not found", server.url("/nothing.json"), key.public_key_text(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSource source{c.endpoint, c.key_text, {}};
        source.policy.allow_loopback_http = c.allow_http;
        UpdateService service(source, "1.0.0");
        EXPECT_FALSE(service.check());
    }
}

// A true result means the address is refused. The same loopback address is refused under the
// default policy and accepted with allow_loopback_http, while that switch opens neither plain HTTP
// to other hosts nor file addresses.
TEST(UpdateAddress, PlainHttpIsAllowedOnlyForTheLoopbackServerOfATest) {
    FetchPolicy shipped;
    FetchPolicy test_build;
    test_build.allow_loopback_http = true;
    EXPECT_FALSE(refuse_address("https://example.org/latest.json", shipped));
    EXPECT_TRUE(refuse_address("http://127.0.0.1:8080/latest.json", shipped));
    EXPECT_FALSE(refuse_address("http://127.0.0.1:8080/latest.json", test_build));
    EXPECT_TRUE(refuse_address("http://example.org/latest.json", test_build));
    EXPECT_TRUE(refuse_address("file:///etc/passwd", test_build));
    EXPECT_TRUE(refuse_address("not an address", shipped));
}

}  // namespace
}  // namespace tindra
