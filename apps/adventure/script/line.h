// A script line taken apart: its comment, its command word and the rest, and
// the numbers and words in that rest.
#pragma once

#include <string>
#include <vector>

namespace Adventure {

struct ScriptLine {
    std::string command;  // empty: a blank line or a comment
    std::string arg;      // the rest of the line, trimmed
};

// "#" begins a comment at the start of a line or after a blank.
ScriptLine ParseLine(const std::string& line);

std::string Trim(const std::string& s);
// The whole text is a whole number / a finite number.
bool ParseInt(const std::string& text, long long& out);
bool ParseFloat(const std::string& text, double& out);
// The text's words, split at blanks.
std::vector<std::string> Words(const std::string& text);

}  // namespace Adventure
