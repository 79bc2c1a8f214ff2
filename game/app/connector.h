// Remote progress: the level reached, kept in the broadcaster's saved-state
// service in slot 0 as the state "levelId", for a player with a token.
//
// Each operation subscribes its completion handler to the one service event
// it uses, then calls the service with the player's token; the handler
// unsubscribes itself before it acts. A load ends in `complete` with the
// remote level (-1 when there is none or the service failed), a removal in
// `removed` (whatever the outcome).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/network/events.h"

namespace Game::Data {

class Connector {
  public:
    Connector(std::function<void(int)> complete, std::function<void()> removed)
        : complete_(std::move(complete)), removed_(std::move(removed)) {}
    ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    void LoadGameState();
    void LoadAppState(int32_t slotNumber, const std::string& stateName, const std::string& token);
    void SaveAppState(int32_t slotNumber, const std::string& metaData, const std::string& stateName,
                      const std::string& state, const std::string& token);
    void RemoveAppState(int32_t slotNumber);

    // "SlotNumber: {0}\nMetadata: {1}\n" for each slot, in list order.
    static std::string ParseSlots(const std::vector<Tamvoro::Network::Data::SlotMetadata>& slots);
    // A decimal 32-bit integer, blanks around it allowed; -1 for any other text.
    static int ParseLevel(const std::string& text);

    void GetAppStatesHandler(
        const Tamvoro::Network::Events::AppState_GetAppStatesEvent::Response& r);
    void LoadAppStateHandler(
        const Tamvoro::Network::Events::AppState_LoadAppStateEvent::Response& r);
    void SaveAppStateHandler(
        const Tamvoro::Network::Events::AppState_SaveAppStateEvent::Response& r);
    void RemoveAppStateHandler(
        const Tamvoro::Network::Events::AppState_RemoveAppStateEvent::Response& r);

  private:
    template <typename Hub>
    void Listen(typename Hub::Type type, void (Connector::*handler)(const typename Hub::Response&));

    std::function<void(int)> complete_;
    std::function<void()> removed_;
};

}  // namespace Game::Data
