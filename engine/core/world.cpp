#include "engine/core/world.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/content.h"

namespace Engine {

// ---- Scene

Object& Scene::CreateObject(std::string name) {
    return AdoptRoot(std::make_unique<Object>(std::move(name)));
}

Object& Scene::AdoptRoot(std::unique_ptr<Object> object) {
    object->parent_ = nullptr;
    object->Bind(world_, this);
    roots_.push_back(std::move(object));
    return *roots_.back();
}

std::unique_ptr<Object> Scene::ReleaseRoot(Object& object) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == &object) {
            auto owned = std::move(*it);
            roots_.erase(it);
            owned->scene_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

Object* Scene::FindPath(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& root : roots_) {
        if (root->name != head) continue;
        if (slash == std::string_view::npos) return root.get();
        if (Object* o = root->FindPath(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

// ---- World

WorldSlots::Entered::Entered(World* world) {
    if (!world) return;
    previous_ = running_;
    running_ = &world->slots();
    entered_ = true;
}

World::World(Content* content) : content_(content) {}

World::~World() {
    // Its objects' OnDestroy hooks, and all it frees, reach this World's values;
    // the slots go last and give the running part back (world_local.h).
    slots_.RunUntilDestroyed();
    // Scenes go in reverse load order, so kept managers outlive what used them.
    while (!scenes_.empty()) {
        UnloadNow(*scenes_.back());
        scenes_.pop_back();
    }
}

Scene& World::CreateScene(std::string name) {
    auto scene = std::make_unique<Scene>();
    scene->world_ = this;
    scene->name_ = std::move(name);
    scene->buildIndex_ = content_ ? content_->BuildIndex(scene->name_) : -1;
    scenes_.push_back(std::move(scene));
    return *scenes_.back();
}

Scene* World::FindScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name_ == name && !s->unloading_) return s.get();
    return nullptr;
}

bool World::IsSceneInBuild(std::string_view name) const {
    return content_ && content_->BuildIndex(name) >= 0;
}

std::string World::SceneNameAt(int buildIndex) const {
    if (!content_ || buildIndex < 0 ||
        buildIndex >= static_cast<int>(content_->BuildScenes().size()))
        return {};
    return content_->BuildScenes()[static_cast<size_t>(buildIndex)];
}

bool World::CanLoadScene(std::string_view name) const {
    // A scene whose level pack has not arrived is told by its load, which waits.
    return IsSceneInBuild(name) && (!content_->SceneHere(name) || content_->CanBuildScene(name));
}

bool World::LoadScene(std::string_view name) {
    if (!IsSceneInBuild(name)) {
        Log::Warning("Scene '{0}' is not in the build list", name);
        return false;
    }
    // Checked now, so that a broken file does not leave the world empty (a
    // scene whose level pack is still coming is checked when it arrives).
    if (content_->SceneHere(name) && !content_->CanBuildScene(name)) return false;
    pending_.push_back(
        {PendingOp::Kind::LoadSingle, std::string(name), std::make_shared<SceneOperation>()});
    return true;
}

bool World::LoadScene(int buildIndex) {
    std::string name = SceneNameAt(buildIndex);
    if (name.empty()) {
        Log::Warning("No scene has build index {0}", buildIndex);
        return false;
    }
    return LoadScene(name);
}

std::shared_ptr<const SceneOperation> World::LoadSceneAdditive(std::string_view name) {
    if (!IsSceneInBuild(name)) {
        Log::Warning("Scene '{0}' is not in the build list", name);
        return nullptr;
    }
    auto op = std::make_shared<SceneOperation>();
    op->scene = std::string(name);
    pending_.push_back({PendingOp::Kind::LoadAdditive, op->scene, op});
    return op;
}

std::shared_ptr<const SceneOperation> World::UnloadScene(std::string_view name) {
    Scene* scene = FindScene(name);
    if (!scene || name == kKeptSceneName) return nullptr;
    scene->unloading_ = true;
    auto op = std::make_shared<SceneOperation>();
    op->scene = std::string(name);
    pending_.push_back({PendingOp::Kind::Unload, op->scene, op});
    return op;
}

Scene& World::KeptScene() {
    for (auto& s : scenes_)
        if (s->name_ == kKeptSceneName) return *s;
    return CreateScene(std::string(kKeptSceneName));
}

void World::KeepAcrossLoads(Object& object) {
    Object* root = &object;
    while (root->parent()) root = root->parent();
    Scene* from = root->scene();
    Scene& kept = KeptScene();
    if (!from || from == &kept) return;
    if (auto owned = from->ReleaseRoot(*root)) kept.AdoptRoot(std::move(owned));
}

void World::OnSceneLoaded(Component& owner, std::function<void(const std::string&)> listener) {
    sceneLoaded_.push_back({owner.LifetimeToken(), std::move(listener)});
}

void World::NotifySceneLoaded(const std::string& name) {
    Log::Info("Scene '{0}' loaded", name);
    std::erase_if(sceneLoaded_, [](const Listener& l) { return l.alive.expired(); });
    auto listeners = sceneLoaded_;  // a listener may subscribe others
    for (auto& l : listeners)
        if (!l.alive.expired()) l.call(name);
}

std::vector<Object*> World::BuildScene(const std::string& name,
                                       const std::shared_ptr<SceneOperation>& op) {
    Scene& scene = CreateScene(name);
    if (!content_ || !content_->BuildScene(name, scene)) {
        // Nothing was built: the scene goes again, as if it had never been asked for.
        op->failed = true;
        UnloadNow(scene);
        scenes_.pop_back();
        return {};
    }
    // Awake may move a root to the kept scene; the list stays as built.
    std::vector<Object*> roots;
    for (auto& root : scene.roots_) roots.push_back(root.get());
    for (Object* root : roots) Awaken(*root);
    return roots;
}

void World::StartTrees(const std::vector<Object*>& roots) {
    scratch_.clear();
    for (Object* root : roots) CollectActive(*root, scratch_);
    auto starting = scratch_;
    for (Component* c : starting) {
        if (!c->started_ && c->awoken_ && c->IsActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    }
}

void World::RunSceneOperations() {
    auto ops = std::move(pending_);
    pending_.clear();
    for (size_t at = 0; at < ops.size(); ++at) {
        PendingOp& p = ops[at];
        // A load whose level pack is still coming waits, and what was asked
        // after it waits behind it, so that operations keep their order.
        if (p.kind != PendingOp::Kind::Unload && content_ && !content_->SceneHere(p.scene)) {
            pending_.insert(pending_.begin(),
                            std::make_move_iterator(ops.begin() + static_cast<std::ptrdiff_t>(at)),
                            std::make_move_iterator(ops.end()));
            return;
        }
        switch (p.kind) {
            case PendingOp::Kind::LoadSingle: {
                // Checked when it was asked for, unless its pack came later.
                if (!content_->CanBuildScene(p.scene)) {
                    p.op->failed = true;
                    p.op->done = true;
                    break;
                }
                for (size_t i = 0; i < scenes_.size();) {
                    if (scenes_[i]->name_ == kKeptSceneName) {
                        ++i;
                        continue;
                    }
                    UnloadNow(*scenes_[i]);
                    scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
                }
                [[fallthrough]];  // then built as an additive load is
            }
            case PendingOp::Kind::LoadAdditive: {
                auto roots = BuildScene(p.scene, p.op);
                if (!p.op->failed) {
                    NotifySceneLoaded(p.scene);
                    StartTrees(roots);
                }
                p.op->done = true;
                break;
            }
            case PendingOp::Kind::Unload: {
                for (size_t i = 0; i < scenes_.size(); ++i) {
                    if (scenes_[i]->name_ == p.scene && scenes_[i]->unloading_) {
                        UnloadNow(*scenes_[i]);
                        scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
                        break;
                    }
                }
                p.op->done = true;
                break;
            }
        }
    }
}

void World::UnloadNow(Scene& scene) {
    scene.unloading_ = true;
    for (auto& root : scene.roots_) {
        root->MarkDestroying();
        DestroyNow(*root);
    }
    scene.roots_.clear();
}

// OnDestroy on the whole tree, children first; then every routine and delayed
// call of the tree is dropped. Freeing happens when the owner releases it.
void World::DestroyNow(Object& object) {
    for (auto& child : object.children_) DestroyNow(*child);
    for (auto& c : object.components_) {
        if (c->awoken_) c->OnDestroy();
        StopRoutines(*c);
        CancelInvokes(*c);
    }
}

void World::Destroy(Object& object) {
    if (object.destroying_) return;
    object.MarkDestroying();
    std::vector<Component*> all;
    for (Component* c : object.GetComponentsInChildren<Component>(true)) all.push_back(c);
    for (Component* c : all) {
        StopRoutines(*c);
        CancelInvokes(*c);
    }
    destroyQueue_.push_back(&object);
}

void World::RemoveDestroyed() {
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (Object* o : queue) {
            // A parent destroyed in the same frame already took this one along.
            bool ancestorQueued = false;
            for (Object* p = o->parent_; p; p = p->parent_)
                if (std::find(queue.begin(), queue.end(), p) != queue.end()) ancestorQueued = true;
            if (ancestorQueued) continue;
            DestroyNow(*o);
            if (o->parent_) {
                auto& siblings = o->parent_->children_;
                std::erase_if(siblings,
                              [o](const std::unique_ptr<Object>& c) { return c.get() == o; });
            } else if (Scene* s = o->scene_) {
                s->ReleaseRoot(*o);  // the returned owner frees it here
            }
        }
    }
}

Object* World::Instantiate(std::string_view templateName, Object& parent) {
    WorldSlots::Entered running(slots_);
    Scene* scene = parent.scene();
    if (!content_ || !scene) {
        Log::Warning("Template '{0}' cannot be instantiated here", templateName);
        return nullptr;
    }
    Object* o = content_->BuildTemplate(templateName, *scene, &parent);
    if (o) Awaken(*o);
    return o;
}

void World::Awaken(Object& root) {
    WorldSlots::Entered running(slots_);
    std::vector<Component*> list;
    CollectActive(root, list);
    for (Component* c : list) {
        if (!c->awoken_ && !c->object_->destroying_) {
            c->awoken_ = true;
            c->Awake();
        }
    }
}

void World::CollectActive(Object& object, std::vector<Component*>& out) {
    if (!object.active_ || object.destroying_) return;
    for (auto& c : object.components_) out.push_back(c.get());
    for (auto& child : object.children_) CollectActive(*child, out);
}

void World::UpdateComponents() {
    scratch_.clear();
    for (auto& scene : scenes_)
        for (auto& root : scene->roots_) CollectActive(*root, scratch_);
    // Hooks may add objects; those join next frame. The list keeps its capacity.
    std::vector<Component*> list = std::move(scratch_);
    for (Component* c : list)
        if (!c->awoken_ && !c->object_->destroying_) {
            c->awoken_ = true;
            c->Awake();
        }
    for (Component* c : list)
        if (!c->started_ && c->awoken_ && c->IsActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    for (Component* c : list)
        if (c->started_ && c->IsActiveAndEnabled()) c->Update();
    scratch_ = std::move(list);
}

// ---- routines and delayed calls

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    RoutineId id = nextRoutine_++;
    // The first resume happens now, as the caller expects of a routine it starts.
    if (!routine.Resume(time)) return id;
    routines_.push_back({id, &owner, owner.LifetimeToken(), std::move(routine)});
    return id;
}

void World::StopRoutine(const Component& owner, RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id && r.owner == &owner) r.stopped = true;
}

void World::StopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner) r.stopped = true;
}

void World::RunRoutines() {
    size_t count = routines_.size();  // routines started now wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].stopped || routines_[i].alive.expired()) continue;
        // Resuming may start routines (growing the vector): resume a moved-out copy.
        Routine r = std::move(routines_[i].routine);
        bool running = r.Resume(time);
        routines_[i].routine = std::move(r);
        if (!running) routines_[i].stopped = true;
    }
    std::erase_if(routines_, [](const RoutineEntry& r) { return r.stopped || r.alive.expired(); });
}

void World::Invoke(Component& owner, std::string name, float delay, std::function<void()> call) {
    invocations_.push_back({&owner, owner.LifetimeToken(), std::move(name),
                            time.time + std::max(0.0f, delay), nextInvocation_++, std::move(call)});
}

void World::CancelInvoke(const Component& owner, std::string_view name) {
    std::erase_if(invocations_,
                  [&](const Invocation& i) { return i.owner == &owner && i.name == name; });
}

void World::CancelInvokes(const Component& owner) {
    std::erase_if(invocations_, [&](const Invocation& i) { return i.owner == &owner; });
}

bool World::IsInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& i) {
        return i.owner == &owner && i.name == name && !i.alive.expired();
    });
}

void World::RunInvocations() {
    // Calls made by these calls wait for the next frame, even with no delay.
    const uint64_t madeBefore = nextInvocation_;
    for (;;) {
        // Earliest due call first; equal times in the order they were made.
        auto due = invocations_.end();
        for (auto it = invocations_.begin(); it != invocations_.end(); ++it) {
            if (it->due > time.time || it->order >= madeBefore || it->alive.expired()) continue;
            if (due == invocations_.end() || it->due < due->due ||
                (it->due == due->due && it->order < due->order))
                due = it;
        }
        if (due == invocations_.end()) break;
        auto call = std::move(due->call);
        invocations_.erase(due);
        call();
    }
    std::erase_if(invocations_, [](const Invocation& i) { return i.alive.expired(); });
}

// ---- the main camera

namespace {
// Where an object sits in tree order: its scene, its root, then the child
// index at each level down to it.
std::vector<size_t> TreePlace(const Object& object, size_t sceneIndex) {
    std::vector<size_t> place;
    const Object* o = &object;
    for (; o->parent(); o = o->parent()) {
        auto& siblings = o->parent()->children();
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == o) place.push_back(i);
    }
    auto& roots = o->scene()->roots();
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i].get() == o) place.push_back(i);
    place.push_back(sceneIndex);
    std::reverse(place.begin(), place.end());
    return place;
}
}  // namespace

Camera* World::MainCamera() const {
    // Usually one camera exists; the tree order is worked out only between
    // several that qualify. What qualifies is what a walk of the loaded scenes
    // would find: enabled, on an object of this world active in the hierarchy.
    Camera* best = nullptr;
    size_t bestScene = 0;
    std::vector<size_t> bestPlace;
    for (Camera* camera : Camera::Existing(*this)) {
        const Object* object = static_cast<const Component*>(camera)->object_;
        if (!camera->enabled || !object || object->world_ != this || !object->ActiveInHierarchy())
            continue;
        const Scene* scene = object->scene();
        size_t sceneIndex = 0;
        while (sceneIndex < scenes_.size() && scenes_[sceneIndex].get() != scene) ++sceneIndex;
        if (!scene || sceneIndex == scenes_.size()) continue;
        if (!best) {
            best = camera;
            bestScene = sceneIndex;
            continue;
        }
        if (bestPlace.empty())
            bestPlace = TreePlace(*static_cast<const Component*>(best)->object_, bestScene);
        std::vector<size_t> place = TreePlace(*object, sceneIndex);
        bool before = place < bestPlace;  // an ancestor's components come before its children's
        if (place == bestPlace) {         // one object: the component added first
            for (auto& c : object->components_) {
                if (c.get() == best) break;
                if (c.get() == camera) {
                    before = true;
                    break;
                }
            }
        }
        if (before) {
            best = camera;
            bestScene = sceneIndex;
            bestPlace = std::move(place);
        }
    }
    return best;
}

// ---- frame

void World::AddSystem(std::unique_ptr<System> system) { systems_.push_back(std::move(system)); }

bool World::ShouldHold() const {
    return content_ && !content_->upright().picture.empty() && display.height > display.width;
}

void World::HeldFrame() {
    input.Sample();  // what happens meanwhile is not for the game
    const Camera* camera = MainCamera();
    const Vector2 centre = camera ? camera->object().WorldPosition().xy() : Vector2{0, 0};
    const float halfHeight =
        camera && camera->orthographicSize > 0 ? camera->orthographicSize : 4.5f;
    const Vector3 view{centre.x, centre.y, halfHeight};
    if (!drawList_.empty() && view == heldView_ && display.aspect() == heldAspect_) return;
    heldView_ = view;
    heldAspect_ = display.aspect();
    const Content::Upright& upright = content_->upright();
    const Vector2 size{2 * halfHeight * heldAspect_, 2 * halfHeight};
    const float side = std::min(size.x, size.y) * 0.7f;
    auto quad = [&](std::string asset, Vector2 extent, Color color, int order) {
        DrawItem item{};
        item.kind = DrawKind::Quad;
        item.asset = std::move(asset);
        item.position = {centre.x, centre.y, 0};
        item.scale = {1, 1};
        item.color = color;
        item.order = order;
        item.size = extent;
        item.uvMax = {1, 1};
        return item;
    };
    drawList_.clear();
    drawList_.push_back(quad("", size, upright.background, 0));
    drawList_.push_back(quad(upright.picture, {side, side}, Color{}, 1));
    ++drawListVersion_;
}

void World::Frame(float realDeltaSeconds) {
    WorldSlots::Entered running(slots_);
    if (ShouldHold() != held_) {
        held_ = !held_;
        // Either list stands for the other's no longer: each starts afresh.
        drawList_.clear();
        drawListBuilder_ = DrawListBuilder();
        ++drawListVersion_;
        for (auto& s : systems_) s->Hold(*this, held_);
        if (held_)
            Log::Info(
                "The display is taller than wide ({0} x {1}): the game holds until it is turned",
                display.width, display.height);
        else
            Log::Info("The display is wide again ({0} x {1}): the game goes on", display.width,
                      display.height);
    }
    if (held_) return HeldFrame();
    float real = std::clamp(realDeltaSeconds, 0.0f, time.maximumDeltaTime);
    time.unscaledDeltaTime = real;
    time.deltaTime = real * time.timeScale;
    time.unscaledTime += real;
    time.time += time.deltaTime;
    ++time.frameCount;

    input.Sample();
    for (auto& s : systems_) s->BeginFrame(*this);
    RunSceneOperations();
    UpdateComponents();
    RunRoutines();
    RunInvocations();
    for (auto& s : systems_) s->Advance(*this);
    RemoveDestroyed();
    if (drawListBuilder_.Build(*this, drawList_)) ++drawListVersion_;
    for (auto& s : systems_) s->EndFrame(*this);
}

}  // namespace Engine
