#include "game/app/layout_audit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <typeindex>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/camera.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/ui/ui.h"
#include "game/app/button_home.h"
#include "game/app/button_setting.h"
#include "game/app/director.h"
#include "game/app/home.h"
#include "game/character/collectible.h"
#include "game/core/config.h"
#include "game/core/links.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"
#include "game/core/target.h"
#include "game/core/target_base.h"
#include "game/microgame/catchhidden/catch_hidden.h"
#include "game/microgame/fifteen/fifteen.h"
#include "game/microgame/metronome/metronome.h"
#include "game/microgame/micro_game.h"
#include "game/microgame/numericlock/numeric_lock.h"
#include "game/services/safe_frame.h"
#include "game/services/voices.h"
#include "game/shell/button_back.h"
#include "game/shell/button_skip.h"
#include "game/shell/poke.h"
#include "platform/preferences.h"

namespace Game {

using Engine::Vector2;

const std::vector<AuditAspect>& AuditAspects() {
    static const std::vector<AuditAspect> aspects = {{"4:3", 1024, 768},
                                                     {"16:10", 1280, 800},
                                                     {"16:9", 1280, 720},
                                                     {"19.5:9", 2340, 1080},
                                                     {"21:9", 2520, 1080}};
    return aspects;
}

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kEpsilon = 1e-4f;  // float noise in shapes authored exactly at a limit
// The scene the Director starts play in, and the key under which it keeps the level reached.
constexpr const char* kGameScene = "2 Game";
constexpr const char* kProgressKey = "state";
// How long each layout plays before it is measured: the screen's entry (a
// micro game that starts by itself shows its controls), the home intro.
constexpr int kScreenSettleFrames = 240;
constexpr int kLoadFrames = 600;   // at most, for a scene to load
constexpr int kHomeFrames = 1800;  // at most, for the home intro and its buttons
constexpr int kHomeButtonsFrames = 180;
constexpr int kAspectFrames = 2;  // the safe frame follows the view in the next frame

std::string Fixed(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v) + 0.0);
    std::string s = text;
    return s == "-0.00" ? "0.00" : s;
}

// A pressable thing as laid out at one aspect, in design units.
struct Thing {
    std::string scene;  // the scene its object belongs to
    std::string path;
    Vector2 size;
    std::vector<std::vector<Vector2>> shapes;  // outlines; circles as polygons
    Vector2 min, max;                          // bounds of the shapes
    Vector2 visibleMin, visibleMax;            // the picture it may be seen in
    bool homeButton = false;                   // parked off the frame when not offered
    bool live = false;                         // pressable at this moment
};

bool InPolygon(const std::vector<Vector2>& poly, Vector2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2 &a = poly[i], &b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

float Cross(Vector2 a, Vector2 b, Vector2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
           d4 != 0;
}

float PointSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return (p - (a + ab * t)).Length();
}

// The distance between two outlines; 0 when they touch or overlap.
float Distance(const std::vector<Vector2>& a, const std::vector<Vector2>& b) {
    if (a.empty() || b.empty()) return INFINITY;
    if (a.size() >= 3 && InPolygon(a, b[0])) return 0;
    if (b.size() >= 3 && InPolygon(b, a[0])) return 0;
    float best = INFINITY;
    for (size_t i = 0; i < a.size(); ++i) {
        Vector2 a0 = a[i], a1 = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j) {
            Vector2 b0 = b[j], b1 = b[(j + 1) % b.size()];
            if (SegmentsCross(a0, a1, b0, b1)) return 0;
            best = std::min({best, PointSegment(a0, b0, b1), PointSegment(a1, b0, b1),
                             PointSegment(b0, a0, a1), PointSegment(b1, a0, a1)});
        }
    }
    return best;
}

float Distance(const Thing& a, const Thing& b) {
    float best = INFINITY;
    for (auto& sa : a.shapes)
        for (auto& sb : b.shapes) best = std::min(best, Distance(sa, sb));
    return best;
}

// The objects whose pointer a component of the game reads (see the header):
// every reader of UserInput asks about its own object, a target about its
// module's collider.
// `now`: only those read at this moment (a target reads the pointer only while
// it is shown and interactive); else also those a step may make so later.
std::set<const Engine::Object*> PressableObjects(const Engine::World& world, bool now) {
    std::set<const Engine::Object*> out;
    for (Target* t : world.FindAll<Target>()) {
        if (!t->config || !t->targetBase) continue;
        if (now && (t->available != Type::Is::Yes || t->interactive != Type::Is::Yes)) continue;
        if (t->config->trigger != Type::Trigger::Press && t->config->trigger != Type::Trigger::Drop)
            continue;
        if (const Engine::Object* hit = t->targetBase->Transform()) out.insert(hit);
    }
    auto add = [&](auto* none) {
        using T = std::remove_pointer_t<decltype(none)>;
        for (T* c : world.FindAll<T>()) out.insert(&c->object());
    };
    add(static_cast<Collectible*>(nullptr));
    add(static_cast<IInventory*>(nullptr));
    add(static_cast<ButtonHome*>(nullptr));
    add(static_cast<ButtonSetting*>(nullptr));
    add(static_cast<ButtonBack*>(nullptr));
    add(static_cast<ButtonSkip*>(nullptr));
    add(static_cast<MicroGame::ButtonBase*>(nullptr));
    add(static_cast<MicroGame::Fifteen::Tile*>(nullptr));
    add(static_cast<MicroGame::NumericLock::Dial*>(nullptr));
    add(static_cast<MicroGame::CatchHidden::Hideout*>(nullptr));
    add(static_cast<MicroGame::CatchHidden::Handler*>(nullptr));
    add(static_cast<MicroGame::Metronome::Button*>(nullptr));
    // A poke reads taps on its own collider; a locked rattle only while locked.
    for (Poke* p : world.FindAll<Poke>())
        if (p->Tappable() && (!now || p->Answers())) out.insert(&p->object());
    return out;
}

// One finding, its aspects gathered over the layouts that show it.
struct Finding {
    std::string before, after;  // the line around its aspects
    std::set<size_t> aspects;
};

class Audit {
  public:
    explicit Audit(Engine::Content& content) : content_(content) {}

    AuditReport Run();

  private:
    Engine::Content& content_;
    AuditReport report_;
    std::vector<std::string> order_;
    std::map<std::string, Finding> findings_;

    void Add(size_t aspect, std::string before, std::string after) {
        std::string key = before + "\n" + after;
        auto [it, fresh] =
            findings_.try_emplace(key, Finding{std::move(before), std::move(after), {}});
        if (fresh) order_.push_back(key);
        it->second.aspects.insert(aspect);
    }

    static bool RunUntil(Engine::World& world, const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world.Frame(kFrameTime);
        }
        return done();
    }
    static void Frames(Engine::World& world, int count) {
        for (int i = 0; i < count; ++i) world.Frame(kFrameTime);
    }

    bool HasComponent(const std::string& scene, const std::type_index& type) const;
    void Screen(const std::string& scene);
    void Home(const std::string& scene, int level, int* levels);
    void FillInventory(Engine::World& world);
    // Measures the layout at each aspect; `base` names what is kept across loads.
    void MeasureAll(Engine::World& world, const std::string& base);
    void Measure(Engine::World& world, const std::string& base, size_t aspect);
};

// Whether a scene file has a component of that type on some object (read as
// the Director reads the game scene's levels, without building it).
bool Audit::HasComponent(const std::string& scene, const std::type_index& type) const {
    const Engine::Json* file = content_.ParsedFile("scenes/" + scene + ".json");
    if (!file || !file->is_object()) return false;
    const Engine::Registry& registry = Engine::Registry::Instance();
    const Engine::TypeInfo* wanted = registry.Find(type);
    std::function<bool(const Engine::Json&, int)> walk = [&](const Engine::Json& objects,
                                                             int depth) {
        if (!objects.is_array() || depth > Engine::kMaxObjectDepth) return false;
        for (const Engine::Json& object : objects) {
            if (!object.is_object()) continue;
            if (auto c = object.find("components"); c != object.end() && c->is_array())
                for (const Engine::Json& component : *c) {
                    if (!component.is_object()) continue;
                    auto t = component.find("type");
                    if (t != component.end() && t->is_string() &&
                        registry.Find(t->get_ref<const std::string&>()) == wanted)
                        return true;
                }
            if (auto children = object.find("children"); children != object.end())
                if (walk(*children, depth + 1)) return true;
        }
        return false;
    };
    auto objects = file->find("objects");
    return wanted && objects != file->end() && walk(*objects, 0);
}

AuditReport Audit::Run() {
    Sys::MemoryPreferences prefs;
    Sys::Preferences* before = Sys::Prefs::Use(&prefs);
    std::vector<std::string> homes, screens;
    for (const std::string& scene : content_.BuildScenes()) {
        if (HasComponent(scene, typeid(Game::Home)))
            homes.push_back(scene);
        else if (HasComponent(scene, typeid(Game::Screen)))
            screens.push_back(scene);
    }
    for (const std::string& scene : homes) {
        int levels = 0;
        Home(scene, 0, &levels);  // a fresh device: Play
        if (levels >= 2)
            Home(scene, levels, nullptr);  // the last level reached: Continue and Again
    }
    for (const std::string& scene : screens) Screen(scene);
    Sys::Prefs::Use(before);

    for (const std::string& key : order_) {
        const Finding& f = findings_[key];
        std::string where;
        if (f.aspects.size() == AuditAspects().size()) {
            where = "at every aspect";
        } else {
            where = "at ";
            size_t i = 0;
            for (size_t a : f.aspects) {
                if (i > 0) where += i + 1 == f.aspects.size() ? " and " : ", ";
                where += AuditAspects()[a].name;
                ++i;
            }
        }
        Engine::Log::Warning("{0} {1}{2}", f.before, where, f.after);
        ++report_.findings;
    }
    return report_;
}

void Audit::Home(const std::string& scene, int level, int* levels) {
    Sys::MemoryPreferences prefs;
    if (level > 0) prefs.SetInt(kProgressKey, level);
    Sys::Preferences* outer = Sys::Prefs::Use(&prefs);
    {
        Engine::Random::Seed(0);
        Engine::World world(&content_);
        Voices::Install(world);
        world.display = {AuditAspects()[0].width, AuditAspects()[0].height};
        if (world.LoadScene(scene)) {
            // The intro ends (the home screen is shown), then the buttons come in.
            bool shown = RunUntil(
                world,
                [&] {
                    Game::Home* home = world.FindFirst<Game::Home>();
                    return home && home->Shown;
                },
                kHomeFrames);
            if (!shown)
                Engine::Log::Warning(
                    "Audit: {0}: the home screen's intro did not end within {1} seconds", scene,
                    kHomeFrames / 60);
            Frames(world, kHomeButtonsFrames);
            if (levels)
                if (Director* director = Director::SI) *levels = director->LevelCount().value_or(0);
            MeasureAll(world, scene);
            ++report_.scenes;
        }
    }
    Sys::Prefs::Use(outer);
}

void Audit::Screen(const std::string& scene) {
    Engine::Random::Seed(0);
    Engine::World world(&content_);
    Voices::Install(world);
    world.display = {AuditAspects()[0].width, AuditAspects()[0].height};
    std::string base = scene;
    auto opened = [&] {
        for (Game::Screen* s : world.FindAll<Game::Screen>())
            if (s->object().scene() && s->object().scene()->name() == scene) return true;
        return false;
    };
    if (world.IsSceneInBuild(kGameScene)) {
        // As the Director starts a level: the game scene, then the screen beside it.
        base = kGameScene;
        if (!world.LoadScene(kGameScene)) return;
        if (!RunUntil(
                world, [] { return Screenplay::SI != nullptr; }, kLoadFrames)) {
            Engine::Log::Warning(
                "Audit: {0}: the game scene has no Screenplay to open the screen '{1}' in",
                kGameScene, scene);
            return;
        }
        // The Director starts the level it was given: its first screen opens,
        // and a navigation swaps it for this one. Without a Director, the
        // level's start is done here, with this screen as its first.
        Screenplay* sp = Screenplay::SI;
        Frames(world, 2);
        if (!sp->State) {
            int32_t index = 0;
            for (size_t i = 0; i < sp->config.size(); ++i)
                if (sp->config[i] && sp->config[i]->start == scene) {
                    index = static_cast<int32_t>(i);
                    break;
                }
            if (!sp->config.empty())
                sp->State =
                    std::make_unique<Data::State>(index, static_cast<int32_t>(sp->config.size()));
            sp->PrepareLevel();
            sp->StartRoutine(sp->LoadSubscene(scene));
        } else {
            RunUntil(
                world, [&] { return sp->CurrentScreen && !sp->NavigationInProgress; }, kLoadFrames);
            if (!opened()) {
                sp->sceneNavigate = SceneNavigate(Navigate::Scene, scene);
                sp->StartRoutine(sp->UnloadLastAndLoadNextSubscene(scene));
            }
        }
        RunUntil(
            world, [&] { return opened() && !sp->NavigationInProgress; }, kLoadFrames);
        FillInventory(world);
    } else if (world.LoadScene(scene)) {
        RunUntil(world, opened, kLoadFrames);
    }
    if (!opened()) {
        Engine::Log::Warning("Audit: {0}: the screen did not open", scene);
        return;
    }
    Frames(world, kScreenSettleFrames);
    MeasureAll(world, base);
    ++report_.scenes;
    // A micro game started by a press shows its controls only then: pressed
    // as a player does, its game is laid out and measured too.
    bool started = false;
    for (Target* t : world.FindAll<Target>()) {
        if (!t->config || t->config->trigger != Type::Trigger::Press ||
            t->available != Type::Is::Yes || t->interactive != Type::Is::Yes ||
            !dynamic_cast<MicroGame::MicroGame*>(t->targetBase.Get()) ||
            t->targetBase->CurrentStep != 0)
            continue;
        Engine::Collider2D* c = t->targetBase->Collider();
        if (!c || !c->IsLive()) continue;
        Vector2 px = Engine::WorldToScreen(world, c->Center());
        world.input.FeedMouseMove(px);
        world.input.FeedMouseButton(true);
        world.Frame(kFrameTime);
        world.input.FeedMouseButton(false);
        world.Frame(kFrameTime);
        started = true;
    }
    if (!started) return;
    Frames(world, kScreenSettleFrames);
    MeasureAll(world, base);
}

void Audit::FillInventory(Engine::World& world) {
    IInventory* inventory = world.FindFirst<IInventory>();
    if (!inventory) return;
    std::vector<const Data::ConfigCollectible*> items;
    Engine::AssetStore& assets = content_.assets();
    for (const std::string& name : assets.Names())
        if (auto* item = dynamic_cast<const Data::ConfigCollectible*>(assets.Find(name)))
            items.push_back(item);
    if (items.empty()) return;
    inventory->Empty();
    for (int i = 0; i < inventory->Length(); ++i)
        if (!inventory->Add(items[static_cast<size_t>(i) % items.size()], false)) break;
}

void Audit::MeasureAll(Engine::World& world, const std::string& base) {
    for (size_t a = 0; a < AuditAspects().size(); ++a) {
        world.display = {AuditAspects()[a].width, AuditAspects()[a].height};
        Frames(world, kAspectFrames);
        Measure(world, base, a);
    }
}

void Audit::Measure(Engine::World& world, const std::string& base, size_t aspect) {
    float ratio = SafeFrame::CurrentScaleRatio();
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1;
    Vector2 origin =
        SafeFrame::SI ? SafeFrame::SI->object().TransformPoint(Vector2{0, 0}) : Vector2{0, 0};
    Vector2 half = SafeFrame::CurrentInputDimensions() * 0.5f;
    auto design = [&](Vector2 w) { return (w - origin) * (1.0f / ratio); };
    auto sceneOf = [&](const Engine::Object& o) {
        Engine::Scene* s = o.scene();
        std::string name = s ? s->name() : base;
        return name == Engine::World::kKeptSceneName ? base : name;
    };

    // A scrolling screen shows its whole width over its scroll range.
    struct Screenful {
        const Engine::Scene* scene;
        Vector2 offset;  // the screen's scroll, design units
        float halfWidth;
    };
    std::vector<Screenful> screens;
    for (Game::Screen* s : world.FindAll<Game::Screen>()) {
        float width = s->config ? s->config->dimensions.x : 2 * half.x;
        screens.push_back({s->object().scene(), design(s->object().TransformPoint(Vector2{0, 0})),
                           std::max(half.x, width / 2)});
    }

    // Every thing the layout can offer is measured and placed, where it stands
    // (a collider switched off until a step makes it pressable too); the
    // things pressable now are measured against each other.
    std::vector<Thing> things;
    std::set<const Engine::Object*> now = PressableObjects(world, true);
    std::set<const Engine::Object*> later = PressableObjects(world, false);
    std::map<const Engine::Object*, size_t> index;
    for (Engine::Collider2D* c : world.FindAll<Engine::Collider2D>(true)) {
        const Engine::Object& o = c->object();
        // A trigger tells of contacts with a dragged thing (the rake finding the
        // duck): it is not where a finger presses.
        if (c->isTrigger || !o.ActiveInHierarchy() || !later.count(&o)) continue;
        bool live = c->IsLive() && now.count(&o);
        // A thing pressable now is its live colliders; one pressable later all of them.
        if (auto found = index.find(&o);
            found != index.end() && things[found->second].live && !live)
            continue;
        auto [it, fresh] = index.try_emplace(&o, things.size());
        if (fresh) {
            Thing t;
            t.scene = sceneOf(o);
            t.path = o.Path();
            t.homeButton = o.GetComponent<ButtonHome>() != nullptr;
            t.live = live;
            t.min = {INFINITY, INFINITY};
            t.max = {-INFINITY, -INFINITY};
            t.visibleMin = half * -1.0f;
            t.visibleMax = half;
            for (const Screenful& s : screens)
                if (s.scene == o.scene()) {
                    t.visibleMin = {s.offset.x - s.halfWidth, -half.y};
                    t.visibleMax = {s.offset.x + s.halfWidth, half.y};
                }
            things.push_back(std::move(t));
        }
        Thing& t = things[it->second];
        if (live && !t.live) {
            // Its first colliders were switched off: the live ones make it.
            t.live = true;
            t.shapes.clear();
            t.size = {};
            t.min = {INFINITY, INFINITY};
            t.max = {-INFINITY, -INFINITY};
        }
        // The shape in its object's space, then scaled as the object is.
        Vector2 lo, hi;
        std::vector<Vector2> outline;
        Vector2 centre;
        float radius = 0;
        if (c->IsCircle(centre, radius)) {
            auto* circle = static_cast<Engine::CircleCollider2D*>(c);
            lo = c->offset - Vector2{circle->radius, circle->radius};
            hi = c->offset + Vector2{circle->radius, circle->radius};
            constexpr int kSides = 32;
            for (int i = 0; i < kSides; ++i) {
                float angle = 6.2831853f * static_cast<float>(i) / kSides;
                outline.push_back(
                    design(centre + Vector2{std::cos(angle), std::sin(angle)} * radius));
            }
        } else {
            if (auto* box = dynamic_cast<Engine::BoxCollider2D*>(c)) {
                lo = c->offset - box->size * 0.5f;
                hi = c->offset + box->size * 0.5f;
            } else if (auto* poly = dynamic_cast<Engine::PolygonCollider2D*>(c);
                       poly && !poly->points.empty()) {
                lo = hi = poly->points[0];
                for (Vector2 p : poly->points) {
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
                }
                lo = lo + c->offset;
                hi = hi + c->offset;
            }
            for (Vector2 p : c->WorldOutline()) outline.push_back(design(p));
        }
        Vector2 scale = o.LossyScale();
        Vector2 size{std::abs((hi.x - lo.x) * scale.x) / ratio,
                     std::abs((hi.y - lo.y) * scale.y) / ratio};
        t.size = {std::max(t.size.x, size.x), std::max(t.size.y, size.y)};
        for (Vector2 p : outline) {
            t.min = {std::min(t.min.x, p.x), std::min(t.min.y, p.y)};
            t.max = {std::max(t.max.x, p.x), std::max(t.max.y, p.y)};
        }
        if (!outline.empty()) t.shapes.push_back(std::move(outline));
    }
    // The UI's buttons, laid out in design units already.
    if (Engine::UiSystem* ui = Engine::UiSystem::Find(world))
        for (Engine::UiButton* b : world.FindAll<Engine::UiButton>()) {
            if (!b->IsActiveAndEnabled() || !b->interactable) continue;
            const Engine::UiRectangle* r = ui->RectOf(b->object());
            if (!r) continue;
            Thing t;
            t.scene = sceneOf(b->object());
            t.path = b->object().Path();
            t.size = r->Size();
            t.min = r->min;
            t.max = r->max;
            t.visibleMin = half * -1.0f;
            t.visibleMax = half;
            t.live = true;
            t.shapes.push_back({r->min, {r->max.x, r->min.y}, r->max, {r->min.x, r->max.y}});
            things.push_back(std::move(t));
        }

    auto outside = [](const Thing& t) {
        return t.min.x < t.visibleMin.x - kEpsilon || t.max.x > t.visibleMax.x + kEpsilon ||
               t.min.y < t.visibleMin.y - kEpsilon || t.max.y > t.visibleMax.y + kEpsilon;
    };
    auto parked = [](const Thing& t) {
        return t.homeButton && (t.max.x < t.visibleMin.x || t.min.x > t.visibleMax.x ||
                                t.max.y < t.visibleMin.y || t.min.y > t.visibleMax.y);
    };
    std::erase_if(things, [&](const Thing& t) { return t.shapes.empty() || parked(t); });
    report_.things += static_cast<int>(things.size());

    for (const Thing& t : things) {
        std::string who = Engine::Format("Audit: {0}: '{1}'", t.scene, t.path);
        if (std::min(t.size.x, t.size.y) < kMinPressSide - kEpsilon)
            Add(aspect,
                Engine::Format("{0} is {1} x {2} units", who, Fixed(t.size.x), Fixed(t.size.y)),
                Engine::Format("; a pressable thing needs {0} on its shorter side",
                               Fixed(kMinPressSide)));
        if (outside(t))
            Add(aspect,
                Engine::Format("{0} spans x {1} to {2}, y {3} to {4}, beyond the visible picture "
                               "(x {5} to {6}, "
                               "y {7} to {8})",
                               who, Fixed(t.min.x), Fixed(t.max.x), Fixed(t.min.y), Fixed(t.max.y),
                               Fixed(t.visibleMin.x), Fixed(t.visibleMax.x), Fixed(t.visibleMin.y),
                               Fixed(t.visibleMax.y)),
                "; a pressable thing must lie wholly inside it");
    }
    for (size_t i = 0; i < things.size(); ++i)
        for (size_t j = i + 1; j < things.size(); ++j) {
            const Thing &a = things[i], &b = things[j];
            if (!a.live || !b.live) continue;
            float d = Distance(a, b);
            if (!(d < kMinPressGap - kEpsilon)) continue;
            std::string pair =
                a.scene == b.scene
                    ? Engine::Format("Audit: {0}: '{1}' and '{2}'", a.scene, a.path, b.path)
                    : Engine::Format("Audit: {0}: '{1}' and {2}: '{3}'", a.scene, a.path, b.scene,
                                     b.path);
            Add(aspect,
                d <= 0               ? pair + " overlap"
                : Fixed(d) == "0.00" ? pair + " touch"
                                     : Engine::Format("{0} are {1} units apart", pair, Fixed(d)),
                Engine::Format("; pressable neighbours need {0} between them",
                               Fixed(kMinPressGap)));
        }
}

}  // namespace

AuditReport AuditLayout(Engine::Content& content) { return Audit(content).Run(); }

}  // namespace Game
