// The World: loaded scenes, the frame loop, routines and delayed calls.
//
// One frame, in this order (Frame):
//   1. time advances (frame time, game time, time scale);
//   2. input is sampled, then systems run their frame start (System::BeginFrame);
//   3. scene operations requested before this frame complete: single loads,
//      additive loads (their objects awake, the scene-loaded notification goes
//      out, they start, then the operation is done; a file that cannot be built
//      ends the operation done and failed, with nothing loaded) and unloads; a
//      load whose level pack has not arrived waits, and what was asked after
//      it waits behind it (Content::PackHere);
//   4. components that became active awake, those not yet started start, then
//      every active, enabled component updates: scenes in load order, objects
//      depth first in authoring order, components in the order they were added;
//   5. routines resume (in the order they were started), delayed calls fall due
//      (in the order of their due time), systems advance tweens and animation
//      (System::Advance);
//   6. objects destroyed during the frame are removed (OnDestroy, then freed);
//   7. the draw list is rebuilt and systems present it (System::EndFrame).
//
// Held upright: the game is made for a screen lying on its side. While the
// display is taller than wide and the pack names an upright picture
// (Content::upright), a frame does none of the above: no game or real time
// passes for the world, input is sampled and dropped, nothing loads, updates
// or runs, and the draw list holds the picture alone on its backdrop, centred
// in the main camera's view. The systems hear when the hold begins and ends
// (System::Hold: the audio pauses, then goes on where it was). Turned back,
// the next frame goes on as if the held frames had not been.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/time.h"
#include "engine/core/camera.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/visual.h"
#include "engine/core/world_local.h"
#include "engine/input/input.h"

namespace Engine {

class Content;

class Scene {
  public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }

    Object& CreateObject(std::string name);
    Object* FindPath(std::string_view path) const;  // "Root/Child"

  private:
    friend class World;
    friend class Object;
    friend class Content;
    Object& AdoptRoot(std::unique_ptr<Object> object);
    std::unique_ptr<Object> ReleaseRoot(Object& object);

    World* world_ = nullptr;
    std::string name_;
    int buildIndex_ = -1;
    bool unloading_ = false;
    std::vector<std::unique_ptr<Object>> roots_;
};

// Progress of an asynchronous load or unload; `done` turns true on a later frame,
// also when the load failed, so that nobody waits for ever. A failed load
// (`failed`: the scene file could not be built, an error in the log) leaves no
// scene behind and sends no scene-loaded notification.
struct SceneOperation {
    std::string scene;
    bool done = false;
    bool failed = false;
};

// Engine services that run at fixed points of the frame (input, tweens, audio, GL).
class System {
  public:
    virtual ~System() = default;
    virtual void BeginFrame(World&) {}
    virtual void Advance(World&) {}
    virtual void EndFrame(World&) {}
    // The world begins (true) or ends (false) holding upright.
    virtual void Hold(World&, bool /*held*/) {}
};

class World {
    // First, so that it goes last: whatever the World frees before it still
    // reaches this World's values. They are others' values, kept here: a const
    // World still hands them out.
    mutable WorldSlots slots_;

  public:
    // The name of the scene that holds objects kept across single loads.
    static constexpr std::string_view kKeptSceneName = "DontDestroyOnLoad";

    explicit World(Content* content = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The values this World keeps of every WorldLocal (world_local.h).
    WorldSlots& slots() const { return slots_; }

    Time time;
    Input input;      // sampled at the start of every frame
    Display display;  // pixel size of what is drawn; set by the backend
    Content* content() const { return content_; }

    // ---- scenes
    // An empty loaded scene, for objects made in code.
    Scene& CreateScene(std::string name);
    Scene* FindScene(std::string_view name) const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    bool IsSceneInBuild(std::string_view name) const;
    std::string SceneNameAt(int buildIndex) const;  // empty when out of range

    // Whether a scene of the build has a file that builds. False with the error
    // "{file}: {problem}; the scene '{name}' cannot be loaded" when its file is
    // missing or broken; false without a word when the scene is not in the build.
    // True for a scene whose level pack has not arrived: its load tells.
    bool CanLoadScene(std::string_view name) const;

    // Single load at the start of the next frame: every scene but the kept one
    // is unloaded first. False, with nothing unloaded, when the scene is not in the
    // build (a warning) or its file cannot be built (the error of CanLoadScene).
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Additive, asynchronous; null (with a warning) when the scene is not in the build.
    // The file is read when the operation runs; if it cannot be built, the
    // operation ends done and failed.
    std::shared_ptr<const SceneOperation> LoadSceneAdditive(std::string_view name);
    // Asynchronous; null when no such scene is loaded, and for the kept scene,
    // whose objects live until the World ends.
    std::shared_ptr<const SceneOperation> UnloadScene(std::string_view name);

    // Moves a root object into the kept scene, where it survives single loads.
    void KeepAcrossLoads(Object& object);
    // Calls `listener` with a scene's name each time one has loaded, while `owner` lives.
    void OnSceneLoaded(Component& owner, std::function<void(const std::string&)> listener);

    // ---- objects
    // The first component of type T in the loaded scenes, depth first.
    template <typename T>
    T* FindFirst(bool includeInactive = false) const {
        for (auto& scene : scenes_)
            for (auto& root : scene->roots_)
                if (!root->destroying_)
                    if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& scene : scenes_)
            for (auto& root : scene->roots_)
                for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }

    // Builds a template as a child of `parent`; its components awake before this
    // returns and start before their first update. Null when the template is unusable.
    Object* Instantiate(std::string_view templateName, Object& parent);
    // Removed at the end of the frame; its routines and delayed calls stop at once.
    void Destroy(Object& object);

    // Camera::Main: the first enabled camera in tree order, found among the
    // cameras that exist rather than by walking the tree.
    Camera* MainCamera() const;

    // ---- frame
    void Frame(float realDeltaSeconds);
    // Whether the last frame held upright (see the top of this file).
    bool held() const { return held_; }
    void AddSystem(std::unique_ptr<System> system);
    template <typename T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    const DrawList& drawList() const { return drawList_; }
    // Counts the frames whose draw list differed from the one before: equal
    // numbers, the same picture (the camera and the window aside).
    uint64_t drawListVersion() const { return drawListVersion_; }

    // Awakes every component of the tree that has not awoken (objects made in code
    // awake by themselves at the next frame; tests may call this earlier).
    void Awaken(Object& root);

  private:
    friend class Component;

    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        std::weak_ptr<char> alive;
        Routine routine;
        bool stopped = false;
    };
    struct Invocation {
        Component* owner;
        std::weak_ptr<char> alive;
        std::string name;
        double due;
        uint64_t order;
        std::function<void()> call;
    };
    struct Listener {
        std::weak_ptr<char> alive;
        std::function<void(const std::string&)> call;
    };
    struct PendingOp {
        enum class Kind { LoadSingle, LoadAdditive, Unload } kind;
        std::string scene;
        std::shared_ptr<SceneOperation> op;
    };

    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(const Component& owner, RoutineId id);
    void StopRoutines(const Component& owner);
    void Invoke(Component& owner, std::string name, float delay, std::function<void()> call);
    void CancelInvoke(const Component& owner, std::string_view name);
    void CancelInvokes(const Component& owner);
    bool IsInvoking(const Component& owner, std::string_view name) const;

    void RunSceneOperations();
    std::vector<Object*> BuildScene(const std::string& name,
                                    const std::shared_ptr<SceneOperation>& op);
    void StartTrees(const std::vector<Object*>& roots);
    void UnloadNow(Scene& scene);
    void DestroyNow(Object& object);
    void NotifySceneLoaded(const std::string& name);
    void UpdateComponents();
    void RunRoutines();
    void RunInvocations();
    void RemoveDestroyed();
    void CollectActive(Object& object, std::vector<Component*>& out);
    Scene& KeptScene();
    bool ShouldHold() const;
    void HeldFrame();

    Content* content_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<PendingOp> pending_;
    std::vector<Object*> destroyQueue_;
    std::vector<RoutineEntry> routines_;
    std::vector<Invocation> invocations_;
    std::vector<Listener> sceneLoaded_;
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<Component*> scratch_;
    DrawList drawList_;
    DrawListBuilder drawListBuilder_;
    uint64_t drawListVersion_ = 0;
    bool held_ = false;
    Vector3 heldView_;  // the view the held picture was laid out for: centre x, y and half height
    float heldAspect_ = 0;
    RoutineId nextRoutine_ = 1;
    uint64_t nextInvocation_ = 0;
};

template <typename T>
T& WorldLocal<T>::In(const World& world) const {
    return In(world.slots());
}

}  // namespace Engine
