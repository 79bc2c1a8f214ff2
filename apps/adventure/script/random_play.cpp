#include "apps/adventure/script/random_play.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "apps/adventure/script/command.h"
#include "apps/adventure/script/line.h"
#include "apps/adventure/script/script_runner.h"
#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/physics2d/physics2d.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"

namespace Adventure {

namespace {

// The 16 x 9 design frame, a little beyond its edges too.
constexpr float kHalfWidth = 8.5f, kHalfHeight = 5;

bool ScreenScene(const Engine::Scene& scene) {
    for (const auto& root : scene.roots())
        if (root->GetComponent<Game::Screen>()) return true;
    return false;
}

// A child's hand: what it reaches for and where, drawn from a generator of its
// own, so that the game's random numbers are drawn as in any other play.
class Hand {
  public:
    Hand(const Engine::World& world, uint64_t seed)
        : world_(world), rng_(seed), touch_(world.input.device == Engine::Device::Touch) {}

    // The script lines of one action: a tap, a click or a touch, a drag, a
    // hand that rests, wanders and leaves, or a pause.
    std::vector<std::string> Action() {
        std::string thing = Something();
        float roll = Uniform(0, 1);
        if (roll < 0.35f && !thing.empty()) return {"tap " + thing};
        if (roll < 0.55f) {
            std::vector<std::string> lines = {touch_ ? "touch " + Point() : "click " + Point()};
            if (touch_) lines.insert(lines.end(), {"frames 1", "lift"});
            return lines;
        }
        if (roll < 0.8f && !thing.empty()) {
            std::string to = Chance(0.5f) ? Something() : Point();
            return {"drag " + thing + " " + (to.empty() ? Point() : to)};
        }
        if (roll < 0.9f) return Wander();
        return {Engine::Format("seconds {0}", Uniform(0.1f, 2.5f))};
    }

  private:
    const Engine::World& world_;
    std::mt19937_64 rng_;
    const bool touch_;

    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng_);
    }
    bool Chance(float p) { return Uniform(0, 1) < p; }
    std::string Point() {
        return Engine::Format("{0} {1}", Uniform(-kHalfWidth, kHalfWidth),
                              Uniform(-kHalfHeight, kHalfHeight));
    }
    // What a child reaches for: the things that answer a touch.
    std::string Something() {
        std::vector<std::string> names;
        for (Engine::Collider2D* c : world_.FindAll<Engine::Collider2D>())
            if (c->IsLive() && !c->isTrigger) names.push_back(c->object().name);
        if (names.empty()) return "";
        return names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(rng_)];
    }
    std::vector<std::string> Wander() {
        std::string first = Point();
        std::vector<std::string> lines = {touch_ ? "touch " + first : "mouse " + first,
                                          touch_ ? "frames 1" : "down"};
        for (int i = 0, n = std::uniform_int_distribution<int>(1, 20)(rng_); i < n; ++i)
            lines.insert(lines.end(), {(touch_ ? "touch " : "mouse ") + Point(), "frames 1"});
        lines.push_back(touch_ ? (Chance(0.2f) ? "cancel" : "lift") : "up");
        return lines;
    }
};

}  // namespace

std::string CheckPlay(const Engine::World& world, int errorsLogged) {
    if (errorsLogged > 0) return "an error was logged";
    Game::Screenplay* screenplay = Game::Screenplay::SI;
    if (!screenplay) return "";
    if (screenplay->State) {
        for (auto& [id, level] : screenplay->State->level)
            for (auto& [name, screen] : level.stateScreen)
                for (auto& [key, target] : screen->stateTarget)
                    if (target.stateCustom && !target.stateCustom->empty() &&
                        !nlohmann::json::accept(*target.stateCustom))
                        return "the stored state of target '" + target.name + "' on '" + name +
                               "' is not JSON: " + *target.stateCustom;
    }
    if (!screenplay->NavigationInProgress) {
        int screens = 0;
        for (const auto& scene : world.scenes()) screens += ScreenScene(*scene);
        if (screens > 1)
            return std::to_string(screens) + " screen sub-scenes are loaded outside a swap";
    }
    if (Game::IInventory* inventory = screenplay->Inventory.Get()) {
        std::set<const Game::Data::ConfigCollectible*> seen;
        for (const Game::Data::ConfigCollectible* item : inventory->Items())
            if (!seen.insert(item).second)
                return "the inventory holds '" + (item ? item->name : std::string("?")) + "' twice";
    }
    return "";
}

RandomPlayReport RandomPlay(ScriptRunner& runner, Engine::World& world, int actions,
                            uint64_t seed) {
    RandomPlayReport report;
    int errors = 0;
    int sink = Engine::Log::AddSink(
        [&errors](const Engine::LogLine& l) { errors += l.level == Engine::LogLevel::Error; });
    Hand hand(world, seed);
    runner.SetAfterFrame([&] {
        ++report.frames;
        if (report.broken.empty()) report.broken = CheckPlay(world, errors);
    });
    for (; report.actions < actions && report.broken.empty(); ++report.actions) {
        for (const std::string& line : hand.Action()) {
            if (!report.broken.empty()) break;
            // A line fails only on a finger that is not down: no fault of the game.
            std::string why;
            runner.Try(line, why);
        }
        runner.Frames(1);
    }
    runner.SetAfterFrame(nullptr);
    Engine::Log::RemoveSink(sink);
    return report;
}

namespace {

// random ACTIONS SEED
bool Random(const Call& c) {
    std::vector<std::string> words = Words(c.arg);
    long long n, k;
    if (words.size() != 2 || !ParseInt(words[0], n) || !ParseInt(words[1], k) || n < 0 ||
        n > 1000000 || k < 0)
        return c.Fail("random needs ACTIONS and SEED, whole numbers, not '" + c.arg + "'");
    RandomPlayReport r =
        RandomPlay(c.runner, c.world, static_cast<int>(n), static_cast<uint64_t>(k));
    if (!r.broken.empty())
        return c.Fail(Engine::Format("random play {0}: after action {1} (frame {2}): {3}",
                                     std::to_string(k), r.actions, r.frames, r.broken));
    Engine::Log::Info("Random play {0}: {1} actions over {2} frames, every check held",
                      std::to_string(k), r.actions, r.frames);
    return true;
}

constexpr Command kCommands[] = {
    {"random", Random},
};

}  // namespace

std::span<const Command> PlayCommands() { return kCommands; }

}  // namespace Adventure
