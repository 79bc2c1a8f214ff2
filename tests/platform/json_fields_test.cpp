#include "platform/json_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Inner {
    std::string text;
    int32_t number = 0;
    template <typename F>
    static void Fields(F& f) {
        f("text", &Inner::text);
        f("number", &Inner::number);
    }
};

struct Outer {
    std::string zeta;
    bool alpha = false;
    int64_t big = 0;
    std::optional<std::string> maybe;
    std::vector<Inner> items;
    Inner inner;
    template <typename F>
    static void Fields(F& f) {
        f("zeta", &Outer::zeta);
        f("alpha", &Outer::alpha);
        f("big", &Outer::big);
        f("maybe", &Outer::maybe);
        f("items", &Outer::items);
        f("inner", &Outer::inner);
    }
};

}  // namespace

TEST(JsonFields, WritesFieldsInDeclarationOrderCompact) {
    Outer o;
    o.zeta = "z";
    o.alpha = true;
    o.big = 9007199254740993;
    o.items = {{"a", 1}, {"b", -2}};
    EXPECT_EQ(Sys::JsonFields::Write(o).dump(),
              R"({"zeta":"z","alpha":true,"big":9007199254740993,"maybe":null,)"
              R"("items":[{"text":"a","number":1},{"text":"b","number":-2}],)"
              R"("inner":{"text":"","number":0}})");
    Outer empty;
    EXPECT_EQ(
        Sys::JsonFields::Write(empty).dump(),
        R"({"zeta":"","alpha":false,"big":0,"maybe":null,"items":[],"inner":{"text":"","number":0}})");
}

TEST(JsonFields, ReadsByNameIgnoringUnknownAndKeepingZeroForMissingOrMistyped) {
    struct Case {
        const char* json;
        std::string zeta;
        bool alpha;
        int64_t big;
        std::optional<std::string> maybe;
        size_t items;
        int32_t innerNumber;
    };
    const Case cases[] = {
        {R"({"inner":{"number":7},"zeta":"q","extra":[1,2],"maybe":"m"})", "q", false, 0, "m", 0,
         7},
        {R"({"zeta":5,"alpha":"true","big":1.5,"maybe":3,"items":{},"inner":[]})", "", false, 0,
         std::nullopt, 0, 0},
        {R"({"alpha":true,"big":-42,"items":[{"text":"x"},7,null]})", "", true, -42, std::nullopt,
         3, 0},
        // Numbers that do not fit the field leave it alone.
        {R"({"inner":{"number":4294967296},"big":18446744073709551615})", "", false, 0,
         std::nullopt, 0, 0},
        {R"({"zeta":null,"maybe":null})", "", false, 0, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Outer o;
        Sys::JsonFields::Read(nlohmann::json::parse(c.json), o);
        EXPECT_EQ(o.zeta, c.zeta);
        EXPECT_EQ(o.alpha, c.alpha);
        EXPECT_EQ(o.big, c.big);
        EXPECT_EQ(o.maybe, c.maybe);
        EXPECT_EQ(o.items.size(), c.items);
        EXPECT_EQ(o.inner.number, c.innerNumber);
    }
}

TEST(JsonFields, ReadingANonObjectLeavesTheRecordAlone) {
    Outer o;
    o.zeta = "kept";
    Sys::JsonFields::Read(nlohmann::json::parse("[1,2]"), o);
    Sys::JsonFields::Read(nlohmann::json(), o);
    EXPECT_EQ(o.zeta, "kept");
}
