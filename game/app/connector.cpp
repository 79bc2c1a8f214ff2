#include "game/app/connector.h"

#include <cctype>
#include <charconv>

#include "kit/network/rest_api.h"
#include "kit/network/services.h"

namespace Game::Data {

namespace Events = Tamvoro::Network::Events;
using Tamvoro::Network::RestAPI;
using GetAppStatesEvent = Events::AppState_GetAppStatesEvent;
using LoadAppStateEvent = Events::AppState_LoadAppStateEvent;
using SaveAppStateEvent = Events::AppState_SaveAppStateEvent;
using RemoveAppStateEvent = Events::AppState_RemoveAppStateEvent;

// One subscription per event at most: an earlier request still waiting is
// answered once, and the destructor's removal leaves none behind.
template <typename Hub>
void Connector::Listen(typename Hub::Type type,
                       void (Connector::*handler)(const typename Hub::Response&)) {
    Hub::RemoveEventListener(type, this, handler);
    Hub::AddEventListener(type, this, handler);
}

Connector::~Connector() {
    // A request still under way must not call back into a connector that is gone.
    GetAppStatesEvent::RemoveEventListener(GetAppStatesEvent::Type::GET_APP_STATES, this,
                                           &Connector::GetAppStatesHandler);
    LoadAppStateEvent::RemoveEventListener(LoadAppStateEvent::Type::LOAD_APP_STATE, this,
                                           &Connector::LoadAppStateHandler);
    SaveAppStateEvent::RemoveEventListener(SaveAppStateEvent::Type::SAVE_APP_STATE, this,
                                           &Connector::SaveAppStateHandler);
    RemoveAppStateEvent::RemoveEventListener(RemoveAppStateEvent::Type::REMOVE_APP_STATE, this,
                                             &Connector::RemoveAppStateHandler);
}

void Connector::LoadGameState() {
    Listen<GetAppStatesEvent>(GetAppStatesEvent::Type::GET_APP_STATES,
                              &Connector::GetAppStatesHandler);
    RestAPI::appStateService->GetAppStates(RestAPI::Token());
}

void Connector::GetAppStatesHandler(const GetAppStatesEvent::Response& r) {
    GetAppStatesEvent::RemoveEventListener(GetAppStatesEvent::Type::GET_APP_STATES, this,
                                           &Connector::GetAppStatesHandler);
    if (r.eventStatus != Events::RestStatus::OK || r.slots.empty()) {
        complete_(-1);
        return;
    }
    LoadAppState(0, "levelId", RestAPI::Token());
}

void Connector::LoadAppState(int32_t slotNumber, const std::string& stateName,
                             const std::string& token) {
    Listen<LoadAppStateEvent>(LoadAppStateEvent::Type::LOAD_APP_STATE,
                              &Connector::LoadAppStateHandler);
    RestAPI::appStateService->LoadAppState(slotNumber, stateName, token);
}

void Connector::LoadAppStateHandler(const LoadAppStateEvent::Response& r) {
    LoadAppStateEvent::RemoveEventListener(LoadAppStateEvent::Type::LOAD_APP_STATE, this,
                                           &Connector::LoadAppStateHandler);
    if (r.eventStatus != Events::RestStatus::OK) {
        complete_(-1);
        return;
    }
    complete_(ParseLevel(r.state.value_or("")));
}

void Connector::SaveAppState(int32_t slotNumber, const std::string& metaData,
                             const std::string& stateName, const std::string& state,
                             const std::string& token) {
    Listen<SaveAppStateEvent>(SaveAppStateEvent::Type::SAVE_APP_STATE,
                              &Connector::SaveAppStateHandler);
    RestAPI::appStateService->SaveAppState(
        slotNumber, metaData, Tamvoro::Network::Data::StateData{stateName, state}, token);
}

void Connector::SaveAppStateHandler(const SaveAppStateEvent::Response&) {
    SaveAppStateEvent::RemoveEventListener(SaveAppStateEvent::Type::SAVE_APP_STATE, this,
                                           &Connector::SaveAppStateHandler);
}

void Connector::RemoveAppState(int32_t slotNumber) {
    Listen<RemoveAppStateEvent>(RemoveAppStateEvent::Type::REMOVE_APP_STATE,
                                &Connector::RemoveAppStateHandler);
    RestAPI::appStateService->RemoveAppState(slotNumber, RestAPI::Token());
}

void Connector::RemoveAppStateHandler(const RemoveAppStateEvent::Response&) {
    RemoveAppStateEvent::RemoveEventListener(RemoveAppStateEvent::Type::REMOVE_APP_STATE, this,
                                             &Connector::RemoveAppStateHandler);
    removed_();
}

std::string Connector::ParseSlots(const std::vector<Tamvoro::Network::Data::SlotMetadata>& slots) {
    std::string text;
    for (const auto& slot : slots)
        text += "SlotNumber: " + std::to_string(slot.slotNumber) + "\nMetadata: " + slot.metadata +
                "\n";
    return text;
}

int Connector::ParseLevel(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    const char* first = text.data() + begin;
    // A sign is allowed; from_chars takes only '-', and "+-1" is no number.
    if (begin < end && *first == '+' && !(end - begin > 1 && first[1] == '-')) ++first;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, text.data() + end, value);
    return ec == std::errc() && ptr == text.data() + end && first != text.data() + end ? value : -1;
}

}  // namespace Game::Data
