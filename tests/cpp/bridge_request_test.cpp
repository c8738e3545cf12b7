/*
 * Exercises the nesting check on raw JSON text and the parser that turns a request text into a
 * command name and its arguments. A parse ends in a request, whose arguments default to an empty
 * object, or in one of two error texts: one for a request that names no command, one for nesting
 * beyond the limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/bridge_request.hpp"

namespace tindra {
namespace {

std::string nested(std::size_t levels, char open = '[', char close = ']') {
    return std::string(levels, open) + std::string(levels, close);
}

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings) {
    struct Case {
        std::string text;
        std::size_t limit;
        bool within;
    };
    // The object with a, b and c opens {, {, [ and { in turn, so it is 4 deep and fails at limit
    // 3. In the row with two backslashes the first escapes the second, so the next quote ends the
    // string and the brackets after it count: 3 levels against 2.
    const Case cases[] = {
        {"{}", 1, true},
        {"[[1]]", 1, false},
        {"[[1]]", 2, true},
        {R"({"a":{"b":[1,{"c":2}]}})", 4, true},
        {R"({"a":{"b":[1,{"c":2}]}})", 3, false},
        {R"(["[[[[[[", "]]]"])", 1, true},
        {R"(["\"[[[["])", 1, true},
        {R"(["\\", [[1]]])", 2, false},
        {"]]]][[", 2, true},
    };
    for (const Case& c : cases) EXPECT_EQ(json_depth_within(c.text, c.limit), c.within) << c.text;
}

TEST(BridgeRequest, ReadsTheCommandAndItsArguments) {
    auto request = parse_bridge_request(R"({"cmd":"read_file","args":{"path":"/a.md"}})");
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(request.value().command, "read_file");
    EXPECT_EQ(request.value().args, Json({{"path", "/a.md"}}));

    auto bare = parse_bridge_request(R"({"cmd":"fs.exists"})");
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.value().args, Json::object());
}

TEST(BridgeRequest, RefusesWhatNamesNoCommand) {
    for (const char* text : {"", "nonsense", "[]", "{}", R"({"cmd":3})", R"({"cmd":"x")", "\"cmd\""}) {
        auto request = parse_bridge_request(text);
        ASSERT_FALSE(request.ok()) << text;
        EXPECT_EQ(request.error(), "The request names no command.");
    }
}

TEST(BridgeRequest, RefusesDeepNestingWithoutWalkingIt) {
    // 100,000 levels crashed the host when the arguments were copied.
    const std::string deep = R"({"cmd":"store.set","args":{"value":)" + nested(100000) + "}}";
    auto request = parse_bridge_request(deep);
    ASSERT_FALSE(request.ok());
    EXPECT_EQ(request.error(), "The request is nested too deeply.");

    // The request object and args take one level each, so kMaxRequestDepth - 2 more land exactly
    // on the limit, which must still pass.
    const std::string fine = R"({"cmd":"store.set","args":{"value":)" + nested(kMaxRequestDepth - 2) + "}}";
    EXPECT_TRUE(parse_bridge_request(fine).ok());
}

}  // namespace
}  // namespace tindra
