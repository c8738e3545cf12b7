/*
 * Checks has_gpu_render_node against folders of empty files named like device nodes, so the result
 * does not depend on the machine's own hardware. The parameterised test creates the files a Case
 * lists, asks for the answer and removes the folder; a separate test asks about a folder that does
 * not exist.
 */
#include "core/render_node.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* form;
    std::vector<std::string> entries;
    bool expected;
};

class RenderNode : public ::testing::TestWithParam<Case> {};

TEST_P(RenderNode, IsFoundOnlyWhenARenderNodeCanBeOpened) {
    const Case& c = GetParam();
    // The process id keeps parallel runs apart, and form separates cases with equal counts, such
    // as the two with one entry.
    const fs::path folder = fs::temp_directory_path() / ("tindra-dri-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(GetParam().entries.size()) + c.form);
    fs::create_directories(folder);
    for (const std::string& name : c.entries) std::ofstream(folder / name) << "";
    EXPECT_EQ(tindra::has_gpu_render_node(folder.string()), c.expected) << c.form;
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Folders, RenderNode,
                         ::testing::Values(Case{"an empty folder", {}, false},
                                           Case{"a card alone", {"card0"}, false},
                                           Case{"a render node", {"card0", "renderD128"}, true},
                                           Case{"a name that only ends like one", {"xrenderD128"}, false}));

TEST(RenderNode, IsNotFoundWithoutTheFolder) {
    EXPECT_FALSE(tindra::has_gpu_render_node("/nonexistent/tindra/dri"));
}

}  // namespace
