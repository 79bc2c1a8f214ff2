// The record families of the fourteen REST operations: for each, the request
// and answer records of the envelope, Request(...) building the request text
// and Response(text) reading an answer (see envelope.h for unusable bodies).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/network/envelope.h"
#include "kit/tools/credentials.h"

// The envelope records of a family, once its RequestData and ResponseData exist.
#define TAMVORO_ENVELOPE_RECORDS                                        \
    using RequestHeaders = EnvelopeHeaders;                             \
    using ResponseHeaders = EnvelopeHeaders;                            \
    using RequestBodies = EnvelopeRequestBodies<RequestData>;           \
    using ServerRequest = EnvelopeServerRequest<RequestData>;           \
    using ResponseBodies = EnvelopeResponseBodies<ResponseData>;        \
    using ServerResponse = EnvelopeServerResponse<ResponseData>;        \
    static ServerResponse Response(const std::string& serverResponse) { \
        return ReadResponse<ResponseData>(serverResponse);              \
    }

namespace Tamvoro::Network::Data {

// A slot that holds a saved state.
struct SlotMetadata {
    // Stays 0 until something fills it, so the number alone does not tell slot 0 from an unset
    // slot.
    int32_t slotNumber = 0;
    std::string metadata;
    template <typename F>
    static void Fields(F& f) {
        // Each call pairs a name in the message text with a member. The quoted name is the one
        // exchanged: renaming the member leaves the text as it was, renaming the quoted name
        // changes the format. The other records list their members in the same way.
        f("slotNumber", &SlotMetadata::slotNumber);
        f("metadata", &SlotMetadata::metadata);
    }
};

// A named state within a slot.
struct StateData {
    // AppState_SaveAppState sends a list of these in its data member, so a member added here
    // changes that request too.
    std::string name;
    std::string state;
    template <typename F>
    static void Fields(F& f) {
        f("name", &StateData::name);
        f("state", &StateData::state);
    }
};

// Request data of the operations that send only the token.
struct TokenOnly {
    // Six families alias this record as their RequestData, so a member added here would go out
    // with each of their requests. An operation that sends more declares its own record, as
    // Token_Login does.
    std::string token;
    template <typename F>
    static void Fields(F& f) {
        f("token", &TokenOnly::token);
    }
};

// Answer data that is only a status text.
struct StatusOnly {
    // Kept as the text that came in; no value is checked or interpreted here, so telling success
    // from failure is left to the caller.
    std::string status;
    template <typename F>
    static void Fields(F& f) {
        f("status", &StatusOnly::status);
    }
};

// Apart from StatusOnly because the name in the answer is tokenStatus, not status: the names must
// match for the value to be found. Shared by Token_GetStatus and Token_KillToken.
struct TokenStatusOnly {
    std::string tokenStatus;
    template <typename F>
    static void Fields(F& f) {
        f("tokenStatus", &TokenStatusOnly::tokenStatus);
    }
};

// ---- Token

struct Token_CreateToken {
    // Request hands this name to WriteRequest together with the data, so the pairing of operation
    // and record is fixed inside the family and callers pass only the values.
    static constexpr const char* kTargetURI = "createToken";
    struct RequestData {
        std::string appUuid;
        bool posterEnabled = false;
        bool closeButtonEnabled = false;
        bool controllerEnabled = false;
        template <typename F>
        static void Fields(F& f) {
            f("appUuid", &RequestData::appUuid);
            f("posterEnabled", &RequestData::posterEnabled);
            f("closeButtonEnabled", &RequestData::closeButtonEnabled);
            f("controllerEnabled", &RequestData::controllerEnabled);
        }
    };
    struct Flashvars {
        std::optional<std::string> token;  // absent: no application with that UUID
        std::string sessionCreated;
        template <typename F>
        static void Fields(F& f) {
            f("token", &Flashvars::token);
            f("sessionCreated", &Flashvars::sessionCreated);
        }
    };
    struct ResponseData {
        // The token lies one level down, in an object with its own field list, so callers reach it
        // as flashvars.token and must check that the optional holds a value before using it.
        Flashvars flashvars;
        template <typename F>
        static void Fields(F& f) {
            f("flashvars", &ResponseData::flashvars);
        }
    };
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& uuid) {
        // The braces fill the members in declaration order: uuid lands in appUuid and the three
        // flags keep their default false. A text member placed before appUuid would silently take
        // the uuid instead.
        return WriteRequest(kTargetURI, RequestData{uuid});
    }
};

struct Token_GetStatus {
    static constexpr const char* kTargetURI = "getStatus";
    using RequestData = TokenOnly;
    using ResponseData = TokenStatusOnly;
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& token) {
        return WriteRequest(kTargetURI, RequestData{token});
    }
};

// Differs from Token_GetStatus only in the target name. Both alias the same data records, so their
// ServerResponse is one and the same type and the compiler will not notice an answer read through
// the wrong family.
struct Token_KillToken {
    static constexpr const char* kTargetURI = "killToken";
    using RequestData = TokenOnly;
    using ResponseData = TokenStatusOnly;
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& token) {
        return WriteRequest(kTargetURI, RequestData{token});
    }
};

struct Token_Login {
    static constexpr const char* kTargetURI = "login";
    struct RequestData {
        std::string token;
        std::string login;
        std::string password;
        template <typename F>
        static void Fields(F& f) {
            f("token", &RequestData::token);
            f("login", &RequestData::login);
            f("password", &RequestData::password);
        }
    };
    using ResponseData = StatusOnly;
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const Tamvoro::Data::Credentials& credentials,
                               const std::string& token) {
        // Values go in by position, and all three members are strings: reordering the members of
        // RequestData without this line would still compile and send the password under another
        // name.
        return WriteRequest(kTargetURI, RequestData{token, credentials.user, credentials.password});
    }
};

// ---- AppConfig

struct AppConfig_GetAppConfig {
    static constexpr const char* kTargetURI = "getAppConfig";
    using RequestData = TokenOnly;
    struct IntegrativeContainer {
        std::string urnServiceUrl;
        template <typename F>
        static void Fields(F& f) {
            f("urnServiceUrl", &IntegrativeContainer::urnServiceUrl);
        }
    };
    struct Flashvars {
        std::string token;
        // Has the width of the sessionTicket parameter of Metric_IncrementCounter::Signature, so
        // it can be passed there without a conversion.
        int32_t sessionTicket = 0;
        template <typename F>
        static void Fields(F& f) {
            f("token", &Flashvars::token);
            f("sessionTicket", &Flashvars::sessionTicket);
        }
    };
    struct Unity {
        std::string appUrnPath;
        template <typename F>
        static void Fields(F& f) {
            f("appUrnPath", &Unity::appUrnPath);
        }
    };
    struct Application {
        std::string name;
        std::string version;
        bool saveStateEnabled = false;
        bool saveScoreEnabled = false;
        // Nothing ties this to saveStateEnabled: a record may hold a slot count while saving is
        // off, so test the flag as well.
        int32_t saveStateMaxSlots = 0;
        template <typename F>
        static void Fields(F& f) {
            f("name", &Application::name);
            f("version", &Application::version);
            f("saveStateEnabled", &Application::saveStateEnabled);
            f("saveScoreEnabled", &Application::saveScoreEnabled);
            f("saveStateMaxSlots", &Application::saveStateMaxSlots);
        }
    };
    struct Player {
        std::string nick;
        std::string gender;
        // Being text, it has to be compared, not tested for emptiness: "false" is a non-empty
        // string.
        std::string logged;  // a boolean as text
        int32_t id = 0;
        template <typename F>
        static void Fields(F& f) {
            f("nick", &Player::nick);
            f("gender", &Player::gender);
            f("logged", &Player::logged);
            f("id", &Player::id);
        }
    };
    struct ResponseData {
        std::string status;
        IntegrativeContainer integrativeContainer;
        Flashvars flashvars;
        Unity unity;
        Application application;
        Player player;
        template <typename F>
        static void Fields(F& f) {
            f("status", &ResponseData::status);
            f("integrativeContainer", &ResponseData::integrativeContainer);
            f("flashvars", &ResponseData::flashvars);
            f("unity", &ResponseData::unity);
            f("application", &ResponseData::application);
            f("player", &ResponseData::player);
        }
    };
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& token) {
        return WriteRequest(kTargetURI, RequestData{token});
    }
    // A configuration text in the ResponseData layout, without envelope (the
    // hosting page's); text that is not a JSON object gives a zero record.
    static ResponseData ResponseConfig(const std::string& config) {
        ResponseData data;
        auto json = nlohmann::json::parse(config, nullptr, false);
        if (!json.is_discarded()) Sys::JsonFields::Read(json, data);
        return data;
    }
};

// ---- ServerStatus

struct ServerStatus_GetServerStatus {
    static constexpr const char* kTargetURI = "getServerStatus";
    using RequestData = TokenOnly;
    struct ResponseData {
        std::string status;
        // Needs 64 bits: a signed 32-bit count of milliseconds ends at 2147483647, not quite 25
        // days after the start of 1970.
        int64_t now = 0;  // milliseconds since 1970-01-01 00:00 UTC
        template <typename F>
        static void Fields(F& f) {
            f("status", &ResponseData::status);
            f("now", &ResponseData::now);
        }
    };
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& token) {
        return WriteRequest(kTargetURI, RequestData{token});
    }
};

// ---- AppState

struct AppState_GetAppStates {
    static constexpr const char* kTargetURI = "getAppStates";
    using RequestData = TokenOnly;
    struct ResponseData {
        std::string status;
        // Each element carries its own slotNumber, so find a slot by that number and not by its
        // index: a list holding only slots 2 and 5 has them at indexes 0 and 1.
        std::vector<SlotMetadata> slots;
        template <typename F>
        static void Fields(F& f) {
            f("status", &ResponseData::status);
            f("slots", &ResponseData::slots);
        }
    };
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& token) {
        return WriteRequest(kTargetURI, RequestData{token});
    }
};

struct AppState_SaveAppState {
    static constexpr const char* kTargetURI = "saveAppState";
    struct RequestData {
        std::string token;
        int32_t slotNumber = 0;
        // Spelled metaData here but metadata in SlotMetadata. JSON names are case-sensitive, so
        // making the two spellings alike would change the text of one of the operations.
        std::string metaData;
        // All states of the call travel in this one list. Neither an empty list nor two entries
        // with the same name is rejected here.
        std::vector<StateData> data;
        template <typename F>
        static void Fields(F& f) {
            f("token", &RequestData::token);
            f("slotNumber", &RequestData::slotNumber);
            f("metaData", &RequestData::metaData);
            f("data", &RequestData::data);
        }
    };
    using ResponseData = StatusOnly;
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(int32_t slotNumber, const std::string& metaData,
                               const std::vector<StateData>& stateData, const std::string& token) {
        // The record begins with the token while the parameters end with it. As token and metaData
        // are both strings, a mix-up in this list or at a call would compile.
        return WriteRequest(kTargetURI, RequestData{token, slotNumber, metaData, stateData});
    }
};

struct AppState_LoadAppState {
    static constexpr const char* kTargetURI = "loadAppState";
    struct RequestData {
        std::string token;
        int32_t slotNumber = 0;
        // One request names one resource and the answer has room for one state, unlike saving,
        // which sends a whole list.
        std::string resourceName;
        template <typename F>
        static void Fields(F& f) {
            f("token", &RequestData::token);
            f("slotNumber", &RequestData::slotNumber);
            f("resourceName", &RequestData::resourceName);
        }
    };
    struct ResponseData {
        std::string status;
        // The optional keeps an answer without a state apart from one with an empty text. The
        // content is handed on still encoded; decoding is up to the caller.
        std::optional<std::string> state;  // Base64
        template <typename F>
        static void Fields(F& f) {
            f("status", &ResponseData::status);
            f("state", &ResponseData::state);
        }
    };
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(int32_t slotNumber, const std::string& resourceName,
                               const std::string& token) {
        return WriteRequest(kTargetURI, RequestData{token, slotNumber, resourceName});
    }
};

// Addresses a slot as a whole: the request has no resourceName, so it cannot single out one state
// within the slot.
struct AppState_RemoveAppState {
    static constexpr const char* kTargetURI = "removeAppState";
    struct RequestData {
        std::string token;
        int32_t slotNumber = 0;
        template <typename F>
        static void Fields(F& f) {
            f("token", &RequestData::token);
            f("slotNumber", &RequestData::slotNumber);
        }
    };
    using ResponseData = StatusOnly;
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(int32_t slotNumber, const std::string& token) {
        return WriteRequest(kTargetURI, RequestData{token, slotNumber});
    }
};

// ---- Metric

struct Metric_GetCounter {
    static constexpr const char* kTargetURI = "getCounter";
    struct RequestData {
        std::string token;
        std::string key;
        template <typename F>
        static void Fields(F& f) {
            f("token", &RequestData::token);
            f("key", &RequestData::key);
        }
    };
    struct ResponseData {
        std::string status;
        // The answer has a key of its own, so a caller with several requests under way can tell
        // which counter an answer belongs to.
        std::string key;
        // A count of 0 may be a real zero or just the default, so look at status before relying on
        // it.
        int32_t count = 0;
        template <typename F>
        static void Fields(F& f) {
            f("status", &ResponseData::status);
            f("key", &ResponseData::key);
            f("count", &ResponseData::count);
        }
    };
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& key, const std::string& token) {
        // The parameters come as key, token and the record wants token, key. Both are strings, so
        // the compiler does not catch a swap.
        return WriteRequest(kTargetURI, RequestData{token, key});
    }
};

struct Metric_IncrementCounter {
    static constexpr const char* kTargetURI = "incrementCounter";
    struct RequestData {
        std::string key;
        int32_t increment = 0;
        // Request takes this ready-made and does not compute it. The caller gets it from Signature
        // first, using the very increment that it then sends, since the increment is part of the
        // sum.
        int32_t signature = 0;
        std::string token;
        template <typename F>
        static void Fields(F& f) {
            f("key", &RequestData::key);
            f("increment", &RequestData::increment);
            f("signature", &RequestData::signature);
            f("token", &RequestData::token);
        }
    };
    struct ResponseData {
        std::string status;
        std::string code;
        template <typename F>
        static void Fields(F& f) {
            f("status", &ResponseData::status);
            f("code", &ResponseData::code);
        }
    };
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& key, int32_t increment, int32_t signature,
                               const std::string& token) {
        // In this family the token is the last member, not the first as in the other requests, so
        // the list cannot be copied from one of them.
        return WriteRequest(kTargetURI, RequestData{key, increment, signature, token});
    }
    // (planck XOR sessionTicket) + increment, wrapping in 32 bits.
    static int32_t Signature(int32_t planck, int32_t sessionTicket, int32_t increment) {
        // The XOR works on bit patterns, so negative inputs are fine as well. For example, planck
        // 12 (1100) and sessionTicket 10 (1010) give 6 (0110).
        uint32_t mixed = static_cast<uint32_t>(planck) ^ static_cast<uint32_t>(sessionTicket);
        // Adds as unsigned because signed overflow is undefined in C++, while unsigned arithmetic
        // wraps. A mixed value of 6 and an increment of 5 give 11; 6 and -2 give 4, as the carry
        // out of the top bit is dropped; 2147483647 and 1 give -2147483648.
        return static_cast<int32_t>(mixed + static_cast<uint32_t>(increment));
    }
};

// ---- Ranking

struct Ranking_GetRanking {
    static constexpr const char* kTargetURI = "getRanking";
    using RequestData = TokenOnly;
    using ResponseData = StatusOnly;
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(const std::string& token) {
        return WriteRequest(kTargetURI, RequestData{token});
    }
};

struct Ranking_SaveRank {
    static constexpr const char* kTargetURI = "saveRank";
    struct RequestData {
        std::string token;
        int32_t slotNumber = 0;
        int32_t score = 0;
        int32_t time = 0;
        bool finished = false;
        std::string answer;
        int32_t level = 0;
        template <typename F>
        static void Fields(F& f) {
            f("token", &RequestData::token);
            f("slotNumber", &RequestData::slotNumber);
            f("score", &RequestData::score);
            f("time", &RequestData::time);
            f("finished", &RequestData::finished);
            f("answer", &RequestData::answer);
            f("level", &RequestData::level);
        }
    };
    struct ResponseData {
        std::string status;
        int32_t credit = 0;
        template <typename F>
        static void Fields(F& f) {
            f("status", &ResponseData::status);
            f("credit", &ResponseData::credit);
        }
    };
    TAMVORO_ENVELOPE_RECORDS
    static std::string Request(int32_t slotNumber, int32_t score, const std::string& token) {
        // Filled by name, so reordering the members does no harm. Only three of the seven are set:
        // time, finished, answer and level keep 0, false, empty and 0, and a caller that needs
        // them must fill a RequestData itself.
        RequestData data;
        data.token = token;
        data.slotNumber = slotNumber;
        data.score = score;
        return WriteRequest(kTargetURI, data);
    }
};

}  // namespace Tamvoro::Network::Data
