// Times the workspace commands: read_dir_tree over a given folder, and read_file and write_file
// of a document just under the size limit. Prints medians; bench/workspace.sh drives it.
//
//   workspace-bench <folder> [runs]

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/workspace_commands.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the body `runs` times, timing each call on its own, then sorts the times and takes the one
// at index size / 2. Five runs give the third smallest; four give the upper of the two middle
// values, with no averaging. `runs` must be at least 1, or the index would fall outside an empty
// vector; main clamps it.
double median_ms(int runs, const std::function<void()>& body) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Count {
    std::size_t folders = 0;
    std::size_t files = 0;
};

// Walks the tree depth first and adds to `total`, which the caller starts at zero. The root node
// itself is not counted, and every child that is not a folder counts as a file.
void count(const tindra::Json& node, Count& total) {
    for (const auto& child : node["children"]) {
        if (child["isDir"].get<bool>()) {
            ++total.folders;
            count(child, total);
        } else {
            ++total.files;
        }
    }
}

// Markdown-like text with some multi-byte characters, `size` bytes long.
std::string document_of(std::size_t size) {
    const std::string line =
        "Some *text* with caf\xc3\xa9, \xe2\x82\xac and \xf0\x9f\x98\x80 - line\n";
    std::string text;
    text.reserve(size);
    while (text.size() + line.size() <= size) text += line;
    // Only whole lines are appended above, so no multi-byte character is cut; the rest is filled
    // with one-byte characters to hit the size exactly. The line takes 44 bytes, so a size of 100
    // gives two lines and 12 fillers.
    text.append(size - text.size(), 'x');
    return text;
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "workspace-bench: %s\n", message.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [runs]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // atoi gives 0 for text that is not a number, which becomes one run here.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    auto first = tindra::read_dir_tree(folder);  // warms the cache, and is counted below
    if (!first) die(first.error());
    Count total;
    count(first.value(), total);

    // The trees are freed after the clock stops: the host frees its answer only after sending it.
    std::vector<tindra::Json> trees;
    // Reserved up front so that push_back inside the timed body never has to reallocate.
    trees.reserve(static_cast<std::size_t>(runs));
    const double tree_ms = median_ms(runs, [&] {
        auto tree = tindra::read_dir_tree(folder);
        if (!tree) die(tree.error());
        trees.push_back(std::move(tree).value());
    });
    trees.clear();
    std::size_t json_bytes = 0;
    const double dump_ms = median_ms(runs, [&] { json_bytes = first.value().dump().size(); });
    std::printf("read_dir_tree  median %8.2f ms over %d runs (%zu folders, %zu documents)\n",
                tree_ms, runs, total.folders, total.files);
    std::printf("tree as JSON   median %8.2f ms over %d runs (%zu bytes)\n", dump_ms, runs,
                json_bytes);

    GError* error = nullptr;
    gchar* scratch = g_dir_make_tmp("tindra-bench-XXXXXX", &error);
    if (scratch == nullptr) die(error->message);
    const std::string path = std::string(scratch) + "/large.md";
    const std::string content = document_of(tindra::kMaxDocumentBytes);
    const double mib = static_cast<double>(content.size()) / (1024.0 * 1024.0);

    // Must come before the read timing, which reads the file left by the last run. Runs after the
    // first write to a path that already exists.
    const double write_ms = median_ms(runs, [&] {
        auto written = tindra::write_file(path, content);
        if (!written) die(written.error());
    });
    const double read_ms = median_ms(runs, [&] {
        auto text = tindra::read_file(path);
        if (!text) die(text.error());
        if (text.value().size() != content.size()) die("read back a different size");
    });
    // Throughput divides by seconds: 10 MiB in 50 ms is 10 / 0.05 = 200 MiB/s.
    std::printf("write_file     median %8.2f ms over %d runs (%.0f MiB, %.0f MiB/s, synced)\n",
                write_ms, runs, mib, mib / (write_ms / 1000.0));
    std::printf("read_file      median %8.2f ms over %d runs (%.0f MiB, %.0f MiB/s)\n", read_ms,
                runs, mib, mib / (read_ms / 1000.0));

    // The file goes first because g_rmdir removes only an empty folder.
    g_unlink(path.c_str());
    g_rmdir(scratch);
    g_free(scratch);
    return 0;
}
