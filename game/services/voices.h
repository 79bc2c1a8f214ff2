// Spoken lines: the player's language and subtitles, and the tables of lines.
//
// `Voices` (one per World, Voices::Install) keeps two settings in the device's
// preference store: "language" ("cs", the default, or "en") and "subtitles"
// ("on" or "off", the default). In English, the audio system plays the pack's
// clip "X@en" wherever X is played and that clip exists (Audio::SetClipSuffix:
// one place for every channel and caller). With subtitles on, a line of a
// `Lines` table that starts to sound shows its text (the language's, else the
// Czech) at the bottom of the safe frame for as long as its clip sounds: a new
// line replaces it, and it goes when its sound stops or ends.
//
// The tables are the assets of type Lines whose names end in "Lines" (one per
// level and one for the hero); a table of a group that arrives later is read
// at the next play. A line without a clip or Czech text, and a clip that
// already has a line in another table, are reported (file and field) and left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/ref.h"
#include "engine/core/world.h"
#include "game/data/lines.h"

namespace Engine {
class Content;
}

namespace Game {

enum class Language { Cs = 0, En = 1 };

// The whole lines of the tables added, by clip; the first table to name a clip keeps it.
class LineIndex {
  public:
    // Adds one table's lines, one warning for each line left out; returns how many warnings.
    int Add(const Data::Lines& table);
    const Data::Line* Find(std::string_view clip) const;

  private:
    struct Entry {
        Data::Line line;  // a copy: the table need not stay put
        std::string file;
    };
    // A level has a few dozen lines, looked up once per play: a plain list.
    std::vector<Entry> lines_;
    const Entry* Lookup(std::string_view clip) const;
};

// Every Lines asset of the pack (the store loaded), as the game would index
// them, and each one whose name does not end in "Lines" (the game would not
// find it). One warning each; returns how many.
int CheckLinesAssets(Engine::Content& content);

class Voices : public Engine::System {
  public:
    static constexpr const char* kLanguageKey = "language";
    static constexpr const char* kSubtitlesKey = "subtitles";
    // Above the game and the dashboard, below the transition (build.json).
    static constexpr const char* kSubtitleLayer = "Subtitles";
    static constexpr const char* kCapSprite = "subtitle-cap";  // a round end of the band
    static constexpr float kTextSize = 0.5f;                   // design units per line

    // The World's Voices, made on the first call: the stored settings are read
    // (a bad one is reported and the default used) and applied to its audio.
    static Voices& Install(Engine::World& world);
    static Voices* Find(const Engine::World& world);

    Language language() const { return language_; }
    bool subtitles() const { return subtitles_; }
    // Changed, applied and stored.
    void SetLanguage(Language language);
    void SetSubtitles(bool on);
    // A value given for this run, `from` an option or the page's address (named in
    // the warning): "language" takes cs or en, "subtitles" on, off, 1 or 0. A good
    // one is applied and stored; a bad one is reported and the default used.
    bool Give(std::string_view setting, std::string_view value, std::string_view from);

    // The line of a clip in the tables known so far; null when it has none.
    const Data::Line* LineOf(std::string_view clip);
    // The text shown now; empty when no subtitle shows.
    const std::string& subtitle() const { return shown_; }
    Engine::Object* subtitleObject() const { return object_.Get(); }

    void Advance(Engine::World& world) override;

  private:
    explicit Voices(Engine::World& world);
    void Started(const Engine::Audio::Start& start);
    // Give's work: a good value applied (and stored when `store`), a bad one
    // reported and the default applied.
    bool Apply(std::string_view setting, std::string_view value, std::string_view from, bool store);
    void UseLanguage(Language language);  // applied, not stored
    void UseSubtitles(bool on);
    void Show(const std::string& text, Engine::Scene* scene);
    void Hide();
    void Build(Engine::Scene& scene);
    void Refresh();  // reads the tables that came since the last time

    Engine::World& world_;
    Language language_ = Language::Cs;
    bool subtitles_ = false;
    LineIndex index_;
    std::vector<std::string> tables_;  // the tables already read
    size_t assetsSeen_ = static_cast<size_t>(-1);
    std::string shown_;
    uint32_t voice_ = 0;  // the sound of the shown line
    double until_ = -1;   // unscaled time a looping line's subtitle ends; -1: when its sound does
    Engine::Ref<Engine::Object> object_, text_, band_, capLeft_, capRight_;
};

}  // namespace Game

ENGINE_ENUM(Game::Language, "Language", "cs", "en");
