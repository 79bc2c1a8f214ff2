// The end of the bundled game as a child hears it: level 3 played to its end by
// its walkthrough, on a device that has reached it. The bell's last step and
// the finale after it must let every spoken line and the bell's ring sound to
// the end: a line is only cut (a Stop, or the next line replacing it) when the
// child has no chance to hear it out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/audio/audio.h"
#include "engine/base/random.h"
#include "engine/core/content.h"
#include "platform/preferences.h"

namespace {

using Kind = Engine::AudioEvent::Kind;

const Engine::AudioEvent* Find(const std::vector<Engine::AudioEvent>& events, Kind kind,
                               const std::string& clip, size_t from = 0) {
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].kind == kind && events[i].clip == clip) return &events[i];
    return nullptr;
}

}  // namespace

TEST(FinalePlayTest, TheBellAndTheFinaleLetEveryLineAndTheRingSoundToTheEnd) {
    struct Case {
        const char* language;
        const char* suffix;  // of the voice clips that play
    };
    for (const Case& c : {Case{"cs", ""}, Case{"en", "@en"}}) {
        SCOPED_TRACE(c.language);
        Sys::Prefs::UseMemory();
        Sys::Prefs::Current().SetInt("state", 3);  // level 3 reached on this device
        Sys::Prefs::Current().SetString("language", c.language);
        Engine::Content content(std::make_unique<Engine::DirectorySource>(ADVENTURE_CONTENT_DIR));
        ASSERT_TRUE(content.Load());
        Engine::Random::Seed(0);
        Engine::World world(&content);
        ASSERT_TRUE(world.LoadScene(0));
        Adventure::ScriptRunner runner(world);
        const std::string path = std::string(ADVENTURE_SCRIPTS_DIR) + "/level3_walkthrough.script";
        std::ifstream script(path);
        ASSERT_TRUE(script) << path;
        // It plays the level to its end, through the finale, and home again.
        ASSERT_TRUE(runner.Run(script, path));

        const std::vector<Engine::AudioEvent>& events = Engine::Audio::Of(world).events();
        // The last tap on the bell: its cheer on the voice channel, its ring a one-shot.
        const std::string hooray = std::string("bell-hooray") + c.suffix;
        size_t tap = events.size();
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == Kind::Play && events[i].clip == hooray) tap = i;
        ASSERT_LT(tap, events.size()) << "the bell never cheered";
        const std::string voice = events[tap].source;
        const Engine::AudioEvent* ring = Find(events, Kind::OneShot, "bell-ring", tap);
        ASSERT_TRUE(ring) << "the bell never rang";
        ASSERT_EQ(ring->frame, events[tap].frame);

        // From the tap on, each line that starts on the voice channel ends by
        // itself before the next starts; none is stopped, none is left sounding.
        std::vector<std::string> heard;
        std::string sounding;
        for (size_t i = tap; i < events.size(); ++i) {
            const Engine::AudioEvent& e = events[i];
            if (e.source != voice) continue;
            if (e.kind == Kind::Play) {
                EXPECT_EQ(sounding, "")
                    << "'" << e.clip << "' cut off '" << sounding << "' at " << e.time;
                sounding = e.clip;
            } else if (e.kind == Kind::Stop) {
                EXPECT_EQ(sounding, "") << "'" << sounding << "' was stopped at " << e.time;
                sounding.clear();
            } else if (e.kind == Kind::End) {
                EXPECT_EQ(e.clip, sounding);
                heard.push_back(e.clip);
                sounding.clear();
            }
        }
        EXPECT_EQ(sounding, "") << "still sounding when the game went home";
        const std::vector<std::string> lines = {"bell-hooray", "finale-we-did-it", "finale-pebble",
                                                "finale-pigeon", "finale-bye"};
        std::vector<std::string> expected;
        for (const std::string& line : lines) expected.push_back(line + c.suffix);
        EXPECT_EQ(heard, expected);

        // The ring is a one-shot, which ends without an event: nothing may stop
        // its source (the game scene unloading would) before it has rung out.
        const Engine::AudioClip* ringClip = content.assets().Get<Engine::AudioClip>("bell-ring");
        ASSERT_TRUE(ringClip);
        for (size_t i = tap; i < events.size(); ++i) {
            if (events[i].source != ring->source || events[i].kind != Kind::Stop) continue;
            EXPECT_GE(events[i].time, ring->time + ringClip->length())
                << "the ring was stopped " << events[i].time - ring->time << " s in";
        }

        // The celebration lasts: its tune plays for at least ten seconds, until
        // the level's end takes the game home.
        const Engine::AudioEvent* music = Find(events, Kind::Play, "finale-music", tap);
        ASSERT_TRUE(music) << "the finale's tune never played";
        const Engine::AudioEvent* musicEnd = Find(events, Kind::Stop, "finale-music", tap);
        ASSERT_TRUE(musicEnd) << "the finale's tune never stopped";
        EXPECT_GE(musicEnd->time - music->time, 10.0);
    }
    Sys::Prefs::UseMemory();
}
