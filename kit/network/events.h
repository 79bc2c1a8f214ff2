// The hubs of the REST client: RestAPIEvent (INIT) and one hub per operation.
// Each hub's Response carries the outcome class, the status text, the
// operation's own fields, the HTTP code and the HTTP client's error text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/network/event_hub.h"
#include "kit/network/records.h"

namespace Tamvoro::Network::Events {

// The object the REST hubs attach to (the REST client's), or null; and the warning.
Engine::Object* RestHubOwner();
// Reached through Missing when a hub has no object to attach to; the subscription or event that
// needed the hub is then dropped.
void ReportKiboo();

// Outcome classes of every operation hub.
enum class RestStatus { OK = 0, ERROR = 1, NETWORK_ERROR = 2, HTTP_ERROR = 3 };

// Attached to the REST client's object; "Kiboo prefab is missing!" otherwise.
struct RestHubTraits {
    using Status = RestStatus;
    // Inherited by every traits struct below, so the hubs share one owner object. Each is still a
    // separate component with its own listeners, because EventHub keeps a static instance per
    // traits type.
    static Engine::Object* Owner() { return RestHubOwner(); }
    static void Missing() { ReportKiboo(); }
};

// ---- the REST client's own hub

struct RestAPIEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Events.RestAPIEvent";
    // Keys the hub's dictionary of events. With a single value, the hub holds at most one listener
    // list.
    enum class Type { INIT = 0 };
    // Hides the Status inherited from RestHubTraits, so this hub knows no network or HTTP
    // outcomes.
    enum class Status { OK = 0, ERROR = 1 };
    struct Response {
        // OK is the default here and in the records below, so whoever publishes a failure has to
        // set the outcome explicitly.
        Status eventStatus = Status::OK;
    };
};
using RestAPIEvent = EventHub<RestAPIEventTraits>;

// ---- Token (error before code)

struct Token_CreateTokenEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Events.Token_CreateTokenEvent";
    enum class Type { CREATE_TOKEN = 0 };
    struct Response {
        RestStatus eventStatus = RestStatus::OK;
        std::string status;
        std::string token;
        std::string sessionCreated;
        // The token records put the error text before the code, the later ones the code before the
        // error. Brace initialisation follows declaration order, so a list written for one kind
        // does not fit the other.
        std::string error;
        int64_t code = 0;
    };
};
using Token_CreateTokenEvent = EventHub<Token_CreateTokenEventTraits>;

// Shared by the status, kill and login hubs, so one member function can listen to all three. The
// record does not say which operation ended; a listener that needs to know must use separate
// functions.
struct TokenStatusResponse {
    RestStatus eventStatus = RestStatus::OK;
    std::string status;
    std::string error;
    int64_t code = 0;
};

// The traits stay separate although the record is shared: the type of the traits selects the hub,
// so a login result never reaches listeners of this one.
struct Token_GetStatusEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Events.Token_GetStatusEvent";
    enum class Type { GET_STATUS = 0 };
    using Response = TokenStatusResponse;
};
using Token_GetStatusEvent = EventHub<Token_GetStatusEventTraits>;

struct Token_KillTokenEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Events.Token_KillTokenEvent";
    enum class Type { KILL_TOKEN = 0 };
    using Response = TokenStatusResponse;
};
using Token_KillTokenEvent = EventHub<Token_KillTokenEventTraits>;

struct Token_LoginEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Events.Token_LoginEvent";
    enum class Type { LOGIN = 0 };
    using Response = TokenStatusResponse;
};
using Token_LoginEvent = EventHub<Token_LoginEventTraits>;

// ---- the other services (code before error)

struct StatusResponse {
    // The record for operations that report only how they ended: saving and removing a state,
    // incrementing a counter and getting the ranking. It is a different type from
    // TokenStatusResponse, so a listener written for one cannot subscribe with the other.
    RestStatus eventStatus = RestStatus::OK;
    std::string status;
    int64_t code = 0;
    std::string error;
};

// Local date and time.
struct DateTime {
    // Month and day count from 1, and the defaults give 1 January 1970, 00:00:00.000. Nothing
    // checks the ranges, so {2023, 2, 31} is accepted as it stands.
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    // Compares all seven fields, so two times one millisecond apart are unequal. No ordering is
    // defined.
    bool operator==(const DateTime&) const = default;
};

struct AppConfig_GetAppConfigEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName =
        "Tamvoro.Network.Events.AppConfig_GetAppConfigEvent";
    enum class Type { GET_APP_CONFIG = 0 };
    // One flat record for the whole configuration. Listeners receive it by const reference, so
    // whatever they need after the call has to be copied.
    struct Response {
        RestStatus eventStatus = RestStatus::OK;
        std::string status;
        std::string config;
        std::string urnServiceUrl;
        std::string appUrnPath;
        std::string token;
        int32_t sessionTicket = 0;
        std::string applicationName;
        std::string applicationVersion;
        // Left at the defaults, the record says that neither states nor scores can be saved and
        // that there are no slots, so an answer without these values does not switch saving on.
        bool saveStateEnabled = false;
        bool saveScoreEnabled = false;
        int32_t saveStateMaxSlots = 0;
        std::string playerName;
        std::string playerGender;
        // Already a boolean here, unlike the page's configuration, whose logged value is text that
        // Kiboo::BrowserStart has to parse.
        bool playerLogged = false;
        int32_t playerId = 0;
        int64_t code = 0;
        std::string error;
    };
};
using AppConfig_GetAppConfigEvent = EventHub<AppConfig_GetAppConfigEventTraits>;

struct ServerStatus_GetServerStatusEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName =
        "Tamvoro.Network.Events.ServerStatus_GetServerStatusEvent";
    enum class Type { GET_SERVER_STATUS = 0 };
    struct Response {
        RestStatus eventStatus = RestStatus::OK;
        std::string status;
        // A record left at its defaults has 0 here and a valid-looking date in 1970 below, so
        // eventStatus has to be looked at before either is used.
        int64_t milliseconds = 0;
        DateTime dateTime;
        int64_t code = 0;
        std::string error;
    };
};
using ServerStatus_GetServerStatusEvent = EventHub<ServerStatus_GetServerStatusEventTraits>;

struct AppState_GetAppStatesEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName =
        "Tamvoro.Network.Events.AppState_GetAppStatesEvent";
    enum class Type { GET_APP_STATES = 0 };
    struct Response {
        RestStatus eventStatus = RestStatus::OK;
        std::string status;
        // Empty both when there are no slots and when nothing was filled in; only eventStatus
        // tells the two apart.
        std::vector<Data::SlotMetadata> slots;
        int64_t code = 0;
        std::string error;
    };
};
using AppState_GetAppStatesEvent = EventHub<AppState_GetAppStatesEventTraits>;

struct AppState_SaveAppStateEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName =
        "Tamvoro.Network.Events.AppState_SaveAppStateEvent";
    enum class Type { SAVE_APP_STATE = 0 };
    using Response = StatusResponse;
};
using AppState_SaveAppStateEvent = EventHub<AppState_SaveAppStateEventTraits>;

struct AppState_LoadAppStateEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName =
        "Tamvoro.Network.Events.AppState_LoadAppStateEvent";
    enum class Type { LOAD_APP_STATE = 0 };
    struct Response {
        RestStatus eventStatus = RestStatus::OK;
        std::string status;
        // Being optional, it keeps an answer without a state apart from one whose state is an
        // empty text: the first has no value, the second holds "".
        std::optional<std::string> state;  // decoded; absent when the answer had none
        int64_t code = 0;
        std::string error;
    };
};
using AppState_LoadAppStateEvent = EventHub<AppState_LoadAppStateEventTraits>;

struct AppState_RemoveAppStateEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName =
        "Tamvoro.Network.Events.AppState_RemoveAppStateEvent";
    enum class Type { REMOVE_APP_STATE = 0 };
    using Response = StatusResponse;
};
using AppState_RemoveAppStateEvent = EventHub<AppState_RemoveAppStateEventTraits>;

struct Metric_GetCounterEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Events.Metric_GetCounterEvent";
    enum class Type { GET_COUNTER = 0 };
    struct Response {
        RestStatus eventStatus = RestStatus::OK;
        std::string status;
        // All counter reads are announced on this one hub, so the key is what lets a listener
        // match a count to its counter.
        std::string key;
        // 0 is also the default, so it counts as a reading only when eventStatus is OK.
        int32_t count = 0;
        int64_t code = 0;
        std::string error;
    };
};
using Metric_GetCounterEvent = EventHub<Metric_GetCounterEventTraits>;

struct Metric_IncrementCounterEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName =
        "Tamvoro.Network.Events.Metric_IncrementCounterEvent";
    // The shared record carries neither key nor count, so the new count has to come from the
    // GET_COUNTER event.
    enum class Type { INCREMENT_COUNTER = 0 };
    using Response = StatusResponse;
};
using Metric_IncrementCounterEvent = EventHub<Metric_IncrementCounterEventTraits>;

struct Ranking_GetRankingEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Events.Ranking_GetRankingEvent";
    // The event tells only how the request ended; its record has no field for ranking entries.
    enum class Type { GET_RANKING = 0 };
    using Response = StatusResponse;
};
using Ranking_GetRankingEvent = EventHub<Ranking_GetRankingEventTraits>;

struct Ranking_SaveRankEventTraits : RestHubTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Events.Ranking_SaveRankEvent";
    enum class Type { SAVE_RANK = 0 };
    struct Response {
        RestStatus eventStatus = RestStatus::OK;
        std::string status;
        // The one field that sets this record apart from StatusResponse, and the reason why a
        // plain status listener cannot subscribe here.
        int32_t credit = 0;
        int64_t code = 0;
        std::string error;
    };
};
using Ranking_SaveRankEvent = EventHub<Ranking_SaveRankEventTraits>;

}  // namespace Tamvoro::Network::Events
