// The spoken lines of a level (or of the hero, in every level): one table of
// type `Lines` per file. The game reads a line's texts for subtitles; the
// media build reads `voice` to record it. A line's clip is played by its name
// like any clip; "<clip>@en" is its English recording.
#pragma once

#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace Game::Data {

struct Line {
    std::string clip;   // the clip's name (required)
    std::string voice;  // who speaks it; empty: the table's voice (the game ignores it)
    std::string cs;     // the Czech text (required)
    std::string en;     // the English text; empty: the Czech shows

    template <typename F>
    static void Fields(F& f) {
        f("clip", &Line::clip);
        f("voice", &Line::voice);
        f("cs", &Line::cs);
        f("en", &Line::en);
    }
};

class Lines : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.Lines";
    std::string voice;  // the default voice of the table's lines
    std::vector<Line> lines;

    template <typename F>
    static void Fields(F& f) {
        f("voice", &Lines::voice);
        f("lines", &Lines::lines);
    }
};

}  // namespace Game::Data
