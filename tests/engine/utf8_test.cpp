#include "engine/base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Engine {
namespace {

// One decoder serves drawing, typing and the preference store: what the store
// refuses must be exactly what the text code replaces.
TEST(Utf8Test, DecodesStrictlyAndReplacesEachBrokenSequenceOnce) {
    struct Case {
        std::string text;
        std::vector<char32_t> decoded;
        bool valid;
    };
    const Case cases[] = {
        {"", {}, true},
        {"Ab", {'A', 'b'}, true},
        {"\xC5\xA1\xE2\x82\xAC\xF0\x9F\x98\x80", {0x161, 0x20AC, 0x1F600}, true},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
        {"\xC0\x80", {0xFFFD, 0xFFFD}, false},              // overlong NUL: two stray bytes
        {"\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}, false},  // overlong three-byte form
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, false},  // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, false},  // above U+10FFFF
        {"\xE2\x82", {0xFFFD}, false},                                  // cut short
        {"\xE2\x28\xA1", {0xFFFD, 0x28, 0xFFFD}, false},
        {"\xFF"
         "a",
         {0xFFFD, 'a'},
         false},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        for (size_t i = 0; i < c.text.size();) got.push_back(Utf8::Next(c.text, i));
        EXPECT_EQ(got, c.decoded) << testing::PrintToString(c.text);
        EXPECT_EQ(Utf8::Valid(c.text), c.valid) << testing::PrintToString(c.text);
        EXPECT_EQ(Utf8::Count(c.text), c.decoded.size());
    }
}

TEST(Utf8Test, EncodesWhatItDecodes) {
    for (char32_t cp :
         {char32_t{'x'}, char32_t{0xE9}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0x20AC},
          char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string text;
        Utf8::Append(text, cp);
        size_t i = 0;
        bool valid = false;
        EXPECT_EQ(Utf8::Next(text, i, &valid), cp);
        EXPECT_TRUE(valid);
        EXPECT_EQ(i, text.size());
    }
    EXPECT_EQ(Utf8::Offset("a\xC5\xA1"
                           "b",
                           2),
              3u);
    EXPECT_EQ(Utf8::Offset("ab", 5), 2u);
}

}  // namespace
}  // namespace Engine
