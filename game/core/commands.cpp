/*
 * Turns command records and the envelope around them into readable multi-line text, one quoted
 * field to a line. The envelope's text embeds the text of each record it carries, so a single
 * GetString call on the envelope shows the whole request. The functions are const and only build a
 * string; writing it to a log is left to the caller.
 */
#include "game/core/commands.h"

#include "game/core/config.h"

namespace Game {

using Engine::Format;

std::string CommandLocal::GetString() const {
    std::string s = "\nCommandLocal\n";
    s += Format("condition: '{0}'\n", condition);
    s += Format("command: '{0}'\n", command);
    s += Format("property: '{0}'\n", property);
    s += Format("value: '{0}'\n", value);
    s += Format("subject: '{0}'\n", subject);
    s += Format("screen: '{0}'\n", screen);
    s += Format("create: '{0}'\n", create);
    return s;
}

// Screen before subject, as the fields are declared (a CommandLocal prints its
// subject first): logs have always read so.
std::string CommandRemote::GetString() const {
    std::string s = "\n\nCommandRemote\n";
    s += Format("condition: '{0}'\n", condition);
    s += Format("command: '{0}'\n", command);
    s += Format("property: '{0}'\n", property);
    s += Format("value: '{0}'\n", value);
    s += Format("screen: '{0}'\n", screen);
    s += Format("subject: '{0}'\n", subject);
    return s;
}

std::string CommandSpecial::GetString() const {
    std::string s = "\n\nCommandSpecial\n";
    s += Format("command: '{0}'\n", command);
    s += Format("screen: '{0}'\n", screen);
    return s;
}

std::string CommandEvnelope::GetString() const {
    std::string s = "* CommandEvnelope\n";
    s += Format("origin: '{0}'\n", origin);
    s += Format("originName: '{0}'\n", originName);
    s += Format("movePuppet: '{0}'\n", movePuppet);
    s += Format("coordinatesPuppet: '{0}'\n", coordinatesPuppet);
    s += Format("coordinatesTeleport: '{0}'\n", coordinatesTeleport);
    s += Format("directionPuppet: '{0}'\n", directionPuppet);
    s += Format("\nconditionNow: '{0}'\n\n", conditionNow);
    // Each record's text opens with a newline, so the label stands alone on its line and the
    // record's block follows beneath it. An empty list adds nothing, not even its label.
    for (auto& c : commandLocal) s += Format("commandLocal: {0}\n", c.GetString());
    for (auto& c : commandRemote) s += Format("commandRemote: {0}\n", c.GetString());
    for (auto& c : commandSpecial) s += Format("commandSpecial: {0}\n", c.GetString());
    s += Format("voice: '{0}'\n", voice);
    s += Format("sound: '{0}'\n", sound);
    return s;
}

}  // namespace Game
