// libFuzzer target: arbitrary text as a scene, a template and a configuration
// asset of a content pack, loaded and played for a few frames with every game
// type registered. Whatever the text, loading reports and goes on; nothing
// crashes, leaks or reads out of bounds. Built by the ADVENTURE_FUZZ option
// with clang (scripts/test runs it for a bounded time).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "game/register.h"

namespace {
bool Setup() {
    Engine::Log::SetConsole(false);
    Game::RegisterTypes();
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["S", "Sub"]})");
    files.Add("scenes/S.json", text);
    files.Add("scenes/Sub.json", R"({"objects": [{"template": "T"}]})");
    files.Add("templates/T.json", text);
    files.Add("assets/A.json", text);
    // A pack whose scene names the fuzzed asset in the common places.
    files.Add("assets/Level.json", R"({"type": "ConfigLevel", "name": "Level", "start": "Sub",
        "collectibles": ["A", "A"]})");
    auto content = Engine::Content::FromMemory(std::move(files));
    if (!content) return 0;
    content->assets().LoadAll();
    Engine::World world(content.get());
    world.LoadScene("S");
    world.LoadSceneAdditive("Sub");
    for (int i = 0; i < 4; ++i) world.Frame(1.0f / 60);
    return 0;
}
