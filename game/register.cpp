#include "game/register.h"

#include "engine/core/registry.h"
#include "engine/register.h"
#include "game/app/button_setting.h"
#include "game/app/director.h"
#include "game/app/home.h"
#include "game/character/collectible.h"
#include "game/character/inventory.h"
#include "game/character/inventory_container.h"
#include "game/character/inventory_slot.h"
#include "game/character/puppet.h"
#include "game/character/puppeteer.h"
#include "game/character/waypoint.h"
#include "game/core/config.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"
#include "game/core/target.h"
#include "game/data/lines.h"
#include "game/microgame/config.h"
#include "game/microgame/register.h"
#include "game/module/animation_changer.h"
#include "game/module/animation_stepper.h"
#include "game/module/audio_stepper.h"
#include "game/module/corridor.h"
#include "game/module/image_changer.h"
#include "game/module/remote_step_receiver.h"
#include "game/module/simple_command.h"
#include "game/services/safe_frame.h"
#include "game/services/speaker.h"
#include "game/services/tracker.h"
#include "game/shell/button_back.h"
#include "game/shell/button_skip.h"
#include "game/shell/camera_self_destroy.h"
#include "game/shell/flashing.h"
#include "game/shell/hint.h"
#include "game/shell/poke.h"
#include "game/shell/save_game_image.h"
#include "game/shell/transition.h"
#include "kit/analytics/tracker.h"

namespace Game {

void RegisterTypes() {
    Engine::RegisterEngineTypes();
    // The game's analytics events go out through the kit's sender.
    Tracker::Install(&Tamvoro::Tracker::Send);
    auto& r = Engine::Registry::Instance();

    r.Register<Data::ConfigLevel>();
    r.Register<Data::ConfigScreen>();
    r.Register<Data::ConfigTarget>();
    r.Register<Data::ConfigCollectible>();
    r.Register<Data::ConfigWaypoint>();
    r.Register<Data::ConfigPuppet>();
    r.Register<Data::ConfigCorridor>();
    r.Register<Data::ConfigInventory>();
    r.Register<Data::ConfigButtonDashboard>();
    r.Register<Data::ConfigAnimationChanger>();
    r.Register<Data::ConfigAnimationStepper>();
    r.Register<Data::ConfigAudioStepper>();
    r.Register<Data::ConfigImageChanger>();
    r.Register<Data::ConfigRemoteStepReceiver>();
    r.Register<Data::ConfigSimpleCommand>();
    r.Register<Data::ConfigMicroGame>();
    r.Register<Data::Lines>();
    r.Register<Data::ConfigHints>();

    r.Register<Screenplay>();
    r.Register<Screen>();
    r.Register<Target>();
    r.Register<Module::ImageChanger>();
    r.Register<Module::SimpleCommand>();
    r.Register<Module::AudioStepper>();
    r.Register<Module::RemoteStepReceiver>();
    r.Register<Module::Corridor>();
    r.Register<Wall>();
    r.Register<Module::AnimationChanger>();
    r.Register<Module::AnimationStepper>();
    r.Register<Module::AnimationStepperHandler>();
    r.Register<Track>();
    r.Register<Speaker>();
    r.Register<SafeFrame>();
    r.Register<Transition>();
    r.Register<ButtonBack>();
    r.Register<ButtonSkip>();
    r.Register<Flashing>();
    r.Register<Poke>();
    r.Register<SaveGameImage>();
    r.Register<CameraSelfDestroy>();
    r.Register<Inventory>();
    r.Register<InventorySlot>();
    r.Register<InventoryContainer>();
    r.Register<Collectible>();
    r.Register<Puppeteer>();
    r.Register<Puppet>();
    r.Register<Waypoint>();
    r.Register<Director>();
    r.Register<Home>();
    r.Register<Hint>();
    r.Register<ButtonHome>();
    r.Register<ButtonSetting>();
    MicroGame::RegisterMicroGames();
}

}  // namespace Game
