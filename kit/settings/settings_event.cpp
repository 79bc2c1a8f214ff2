#include "kit/settings/settings_event.h"

#include "engine/base/log.h"

namespace Tamvoro::Settings {

void SettingsMenu::Claim(SettingsMenu& menu) {
    if (!instance) instance = &menu;
}

void SettingsMenu::OnDestroy() {
    // A menu that lost the claim must not clear the winner's registration when it is destroyed.
    if (instance.Get() == this) instance.Reset();
}

Engine::Object* SettingsEventTraits::Owner() {
    SettingsMenu* menu = SettingsMenu::instance.Get();
    return menu && !menu->object().IsBeingDestroyed() ? &menu->object() : nullptr;
}

void SettingsEventTraits::Missing() { Engine::Log::Error("Settings prefab is missing!"); }

}  // namespace Tamvoro::Settings
