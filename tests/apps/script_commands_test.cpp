// The script language's tables: each command a row of the interpreter's
// table and a row of README.md's, each option of the usage text a row of the
// options' table.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "apps/adventure/options.h"
#include "apps/adventure/script/command.h"
#include "apps/adventure/script/line.h"

using namespace Adventure;

namespace {

// The first word of each backticked form in the first cell of README.md's
// table of script commands ("| `touch X Y` / `touch2 X Y` | ..." gives touch, touch2).
std::set<std::string> DocumentedCommands() {
    std::ifstream in(ADVENTURE_CONTENT_DIR "/../README.md");
    std::string line;
    while (std::getline(in, line) && line.find("Scripts have one command a line") != 0) {
    }
    std::set<std::string> names;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        std::string cell = line.substr(1, line.find('|', 1) - 1);
        static const std::regex form("`([a-z0-9]+)[^`]*`");
        for (std::sregex_iterator i(cell.begin(), cell.end(), form), end; i != end; ++i)
            names.insert((*i)[1]);
    }
    return names;
}

}  // namespace

TEST(ScriptCommandsTest, EachCommandIsOneRowAndDocumented) {
    std::vector<std::string_view> names = CommandNames();
    std::set<std::string> rows(names.begin(), names.end());
    EXPECT_EQ(rows.size(), names.size()) << "a command in two rows";
    for (std::string_view name : names) {
        const Command* command = FindCommand(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->name, name);
    }
    EXPECT_EQ(FindCommand("fly"), nullptr);
    // include is the script's own: it reads a file relative to the script.
    EXPECT_EQ(FindCommand("include"), nullptr);
    rows.insert("include");
    std::set<std::string> documented = DocumentedCommands();
    ASSERT_FALSE(documented.empty()) << "README.md's table of script commands";
    EXPECT_EQ(rows, documented);
}

TEST(ScriptCommandsTest, ALineIsItsCommandAndTheRestWithoutTheComment) {
    struct Case {
        std::string line, command, arg;
    };
    const Case cases[] = {
        {"", "", ""},
        {"   \t", "", ""},
        {"# a comment", "", ""},
        {"frames 3   # three frames", "frames", "3"},
        {"\tquit\r", "quit", ""},
        {"type Jiří  Novák\t", "type", "Jiří  Novák"},
        {"expect a#b # c", "expect", "a#b"},
        {"tap\tKey", "tap", "Key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptLine line = ParseLine(c.line);
        EXPECT_EQ(line.command, c.command);
        EXPECT_EQ(line.arg, c.arg);
    }
}

TEST(ScriptCommandsTest, EachOptionOfTheUsageIsARowOfTheOptions) {
    std::string usage = Usage();
    std::set<std::string> shown;
    static const std::regex option("--[a-z-]+");
    for (std::sregex_iterator i(usage.begin(), usage.end(), option), end; i != end; ++i)
        shown.insert(i->str());
    std::vector<std::string> names = OptionNames();
    std::set<std::string> rows(names.begin(), names.end());
    EXPECT_EQ(rows.size(), names.size()) << "an option in two rows";
    // Asking for the usage is not in it.
    EXPECT_EQ(rows.erase("--help") + rows.erase("-h"), 2u);
    EXPECT_EQ(rows, shown);
}
