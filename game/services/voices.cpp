#include "game/services/voices.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"
#include "platform/preferences.h"

namespace Game {

using Engine::Log;

namespace {

std::optional<Language> ParseLanguage(std::string_view v) {
    Language l;
    if (Engine::EnumParse(v, l)) return l;
    return std::nullopt;
}

std::optional<bool> ParseSwitch(std::string_view v) {
    if (v == "on" || v == "1") return true;
    if (v == "off" || v == "0") return false;
    return std::nullopt;
}

void ReportBad(std::string_view setting, std::string_view from, std::string_view value) {
    if (setting == Voices::kLanguageKey)
        Log::Warning("Setting 'language' from {0} is '{1}', not cs or en; using cs", from, value);
    else
        Log::Warning("Setting 'subtitles' from {0} is '{1}', not on or off; using off", from,
                     value);
}

}  // namespace

// ---- LineIndex

int LineIndex::Add(const Data::Lines& table) {
    Engine::LoadContext ctx;
    ctx.file = table.path;
    ctx.where = "asset '" + table.assetName + "'";
    int problems = 0;
    for (size_t i = 0; i < table.lines.size(); ++i) {
        const Data::Line& line = table.lines[i];
        std::string at = "lines[" + std::to_string(i) + "]";
        if (line.clip.empty()) {
            ctx.field = at + ".clip";
            ctx.Warn("a line needs the name of its clip; it is left out");
            ++problems;
            continue;
        }
        if (line.cs.empty()) {
            ctx.field = at + ".cs";
            ctx.Warn("the line of '" + line.clip + "' has no Czech text; it is left out");
            ++problems;
            continue;
        }
        if (const Entry* known = Lookup(line.clip)) {
            ctx.field = at + ".clip";
            ctx.Warn("the clip '" + line.clip + "' already has a line in " + known->file +
                     "; this one is left out");
            ++problems;
            continue;
        }
        lines_.push_back({line, table.path});
    }
    return problems;
}

const LineIndex::Entry* LineIndex::Lookup(std::string_view clip) const {
    for (const Entry& e : lines_)
        if (e.line.clip == clip) return &e;
    return nullptr;
}

const Data::Line* LineIndex::Find(std::string_view clip) const {
    const Entry* e = Lookup(clip);
    return e ? &e->line : nullptr;
}

int CheckLinesAssets(Engine::Content& content) {
    LineIndex index;
    int problems = 0;
    for (const std::string& name : content.assets().Names()) {
        if (!content.assets().Knows(name)) continue;
        auto* table = content.assets().Get<Data::Lines>(name);
        if (!table) continue;
        if (!std::string_view(name).ends_with("Lines")) {
            Log::Warning(
                "{0}: the table of lines '{1}' must have a name ending in 'Lines', or the game "
                "does not find it",
                table->path, name);
            ++problems;
            continue;
        }
        problems += index.Add(*table);
    }
    return problems;
}

// ---- Voices

Voices::Voices(Engine::World& world) : world_(world) {}

Voices* Voices::Find(const Engine::World& world) { return world.GetSystem<Voices>(); }

Voices& Voices::Install(Engine::World& world) {
    if (Voices* v = Find(world)) return *v;
    auto made = std::unique_ptr<Voices>(new Voices(world));
    Voices& v = *made;
    world.AddSystem(std::move(made));
    // The UI system is made now: a line may start inside another system's
    // pass, where a new system could not be added.
    Engine::UiSystem::Of(world);
    Engine::Audio::Of(world).onStart = [&v](const Engine::Audio::Start& start) {
        v.Started(start);
    };
    auto& prefs = Sys::Prefs::Current();
    for (const char* key : {kLanguageKey, kSubtitlesKey}) {
        if (!prefs.HasKey(key)) continue;
        std::optional<std::string> text = prefs.GetString(key);
        if (!text) text = std::to_string(prefs.GetInt(key).value_or(0));
        v.Apply(key, *text, "the preference store", false);
    }
    // The line tables are read when subtitles need them: not at every start.
    if (v.subtitles_) v.Refresh();
    return v;
}

void Voices::UseLanguage(Language language) {
    language_ = language;
    Engine::Audio::Of(world_).SetClipSuffix(language == Language::En ? "@en" : "");
}

void Voices::UseSubtitles(bool on) {
    subtitles_ = on;
    if (!on) Hide();
}

void Voices::SetLanguage(Language language) {
    UseLanguage(language);
    Sys::Prefs::Current().SetString(kLanguageKey, std::string(Engine::EnumName(language)));
}

void Voices::SetSubtitles(bool on) {
    UseSubtitles(on);
    Sys::Prefs::Current().SetString(kSubtitlesKey, on ? "on" : "off");
}

bool Voices::Give(std::string_view setting, std::string_view value, std::string_view from) {
    return Apply(setting, value, from, true);
}

bool Voices::Apply(std::string_view setting, std::string_view value, std::string_view from,
                   bool store) {
    bool language = setting == kLanguageKey;
    std::optional<Language> l = language ? ParseLanguage(value) : std::nullopt;
    std::optional<bool> on = language ? std::nullopt : ParseSwitch(value);
    if (!l && !on) {
        ReportBad(language ? kLanguageKey : kSubtitlesKey, from, value);
        language ? UseLanguage(Language::Cs) : UseSubtitles(false);
        return false;
    }
    if (l)
        store ? SetLanguage(*l) : UseLanguage(*l);
    else
        store ? SetSubtitles(*on) : UseSubtitles(*on);
    return true;
}

void Voices::Refresh() {
    Engine::Content* content = world_.content();
    if (!content || content->assets().Count() == assetsSeen_) return;
    assetsSeen_ = content->assets().Count();
    for (const std::string& name : content->assets().Names()) {
        if (!std::string_view(name).ends_with("Lines") ||
            std::find(tables_.begin(), tables_.end(), name) != tables_.end())
            continue;
        tables_.push_back(name);
        if (auto* table = content->assets().Get<Data::Lines>(name)) index_.Add(*table);
    }
}

const Data::Line* Voices::LineOf(std::string_view clip) {
    Refresh();
    return index_.Find(clip);
}

void Voices::Started(const Engine::Audio::Start& start) {
    if (!subtitles_) return;
    const Data::Line* line = LineOf(start.asked.assetName);
    if (!line) return;
    voice_ = start.voice;
    // A looping line (none should loop) shows for one run of its clip.
    until_ = start.loop ? world_.time.unscaledTime + start.played.length() : -1;
    Show(language_ == Language::En && !line->en.empty() ? line->en : line->cs,
         start.source.object().scene());
}

void Voices::Advance(Engine::World& world) {
    if (shown_.empty()) return;
    bool sounding = Engine::Audio::Of(world).Sounding(voice_);
    if (!sounding || (until_ >= 0 && world.time.unscaledTime >= until_)) Hide();
}

void Voices::Hide() {
    shown_.clear();
    voice_ = 0;
    if (Engine::Object* o = object_.Get()) o->SetActive(false);
}

namespace {
template <typename T>
T& Widget(Engine::Object& o, Engine::UiAnchor anchor, Engine::Vector2 size, Engine::Vector2 pivot,
          const std::string& layer, int order) {
    auto& rect = o.AddComponent<Engine::UiRect>();
    rect.anchor = anchor;
    rect.size = size;
    rect.pivot = pivot;
    auto& widget = o.AddComponent<T>();
    widget.sortingLayer = layer;
    widget.sortingOrder = order;
    return widget;
}
}  // namespace

// The band: a dark, translucent rectangle with a round cap at each end (when
// the pack has the cap's picture), the text white on it.
// Made in the scene of the first line's source (as any hook may make an
// object) and kept across loads from there.
void Voices::Build(Engine::Scene& scene) {
    Engine::Object& root = scene.CreateObject("Subtitles");
    world_.KeepAcrossLoads(root);
    Engine::Content* content = world_.content();
    std::string layer = Engine::kUiSortingLayer.data();
    if (content) {
        const auto& layers = content->SortingLayers();
        if (std::find(layers.begin(), layers.end(), kSubtitleLayer) != layers.end())
            layer = kSubtitleLayer;
    }
    auto& rect = root.AddComponent<Engine::UiRect>();
    rect.anchor = Engine::UiAnchor::Bottom;
    rect.pivot = {0.5f, 0};
    rect.position = {0, 0.3f};
    const Engine::Color band{0.08f, 0.06f, 0.14f, 0.72f};
    Engine::Object& b = root.CreateChild("Band");
    auto& image =
        Widget<Engine::UiImage>(b, Engine::UiAnchor::Stretch, {1, 1}, {0.5f, 0.5f}, layer, 0);
    image.color = band;
    image.raycastTarget = false;
    band_ = &b;
    const Engine::Sprite* cap =
        content ? content->assets().Get<Engine::Sprite>(kCapSprite) : nullptr;
    if (cap) {
        for (int side = 0; side < 2; ++side) {
            Engine::Object& c = root.CreateChild(side ? "CapRight" : "CapLeft");
            auto& half =
                Widget<Engine::UiImage>(c, side ? Engine::UiAnchor::Right : Engine::UiAnchor::Left,
                                        {1, 1}, {side ? 0.0f : 1.0f, 0.5f}, layer, 0);
            half.texture = cap;
            half.color = band;
            half.raycastTarget = false;
            half.uvMin = {side ? 0.5f : 0.0f, 0};
            half.uvMax = {side ? 1.0f : 0.5f, 1};
            (side ? capRight_ : capLeft_) = &c;
        }
    }
    Engine::Object& t = root.CreateChild("Text");
    auto& text =
        Widget<Engine::UiText>(t, Engine::UiAnchor::Stretch, {1, 1}, {0.5f, 0.5f}, layer, 1);
    text.color = {1, 1, 1, 1};
    text.anchor = Engine::TextAnchor::Center;
    text_ = &t;
    object_ = &root;
    world_.Awaken(root);
}

void Voices::Show(const std::string& text, Engine::Scene* scene) {
    if (!object_ && scene) Build(*scene);
    Engine::Object* root = object_.Get();
    if (!root) return;
    shown_ = text;
    constexpr float kMaxWidth = 14.5f, kPad = 0.3f, kHeight = 0.8f;
    float size = kTextSize;
    float width = Engine::UiSystem::Of(world_).TextWidth(nullptr, text, size);
    // A long line gets smaller rather than leave the frame.
    if (width > kMaxWidth - 2 * kPad) {
        size *= (kMaxWidth - 2 * kPad) / width;
        width = kMaxWidth - 2 * kPad;
    }
    float height = std::max(kHeight * size / kTextSize, size + 0.2f);
    if (auto* rect = root->GetComponent<Engine::UiRect>()) rect->size = {width + 2 * kPad, height};
    for (Engine::Object* c : {capLeft_.Get(), capRight_.Get()})
        if (c)
            if (auto* r = c->GetComponent<Engine::UiRect>()) r->size = {height / 2, height};
    if (Engine::Object* t = text_.Get())
        if (auto* label = t->GetComponent<Engine::UiText>()) {
            label->text = text;
            label->size = size;
        }
    root->SetActive(true);
}

}  // namespace Game
