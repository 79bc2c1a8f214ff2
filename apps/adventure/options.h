// The game program's command-line options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace Adventure {

struct Options {
    bool headless = false;
    std::string content;  // empty: the bundled pack
    std::string scene;    // empty: build index 0
    int frames = -1;      // -1: until the script ends, or a few seconds without one
    std::optional<uint64_t> seed;
    std::string script;
    bool listFields = false;
    bool check = false;
    bool audit = false;  // the layout audit (game/core/layout_audit.h)
    bool help = false;
    std::string screenshot;  // PNG of the last frame, drawn off screen
    int width = 1280;        // window or screenshot size in pixels (--size WxH)
    int height = 720;
    bool sized = false;                      // --size was given: headless runs take it too
    bool touch = false;                      // the mouse drives finger 0
    bool letterbox = false;                  // the picture keeps 16:9 with strips around it
    bool drawEveryFrame = false;             // the window draws a still screen again every frame
    std::optional<Engine::Device> platform;  // --platform browser|desktop|touch
    std::string prefs;  // the preference store's folder; empty: the user's data folder
    std::optional<std::string> language;   // --language cs|en, checked (and stored) by Game::Voices
    std::optional<std::string> subtitles;  // --subtitles on|off, likewise
};

// Parses argv; on a bad option returns false with a message in `error`.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string Usage();
// Every option's name, as ParseOptions knows them.
std::vector<std::string> OptionNames();

}  // namespace Adventure
