// The JSON envelope every REST operation sends and receives.
//
//   {"version":3,"headers":[],"bodies":[{"targetURI":"saveAppState","responseURI":"/1",
//    "data":[{...RequestData...}]}]}
//
// Answers have the same shape; only bodies[0].data[0] is read.
#pragma once

#include <string>
#include <vector>

#include "platform/json_fields.h"

namespace Tamvoro::Network::Data {

// Headers of requests and answers carry nothing.
struct EnvelopeHeaders {
    template <typename F>
    static void Fields(F&) {}
};

template <typename RequestData>
struct EnvelopeRequestBodies {
    std::string targetURI;
    std::string responseURI = "/1";
    std::vector<RequestData> data;
    template <typename F>
    static void Fields(F& f) {
        f("targetURI", &EnvelopeRequestBodies::targetURI);
        f("responseURI", &EnvelopeRequestBodies::responseURI);
        f("data", &EnvelopeRequestBodies::data);
    }
};

template <typename RequestData>
struct EnvelopeServerRequest {
    int version = 3;
    std::vector<EnvelopeHeaders> headers;
    std::vector<EnvelopeRequestBodies<RequestData>> bodies;
    template <typename F>
    static void Fields(F& f) {
        f("version", &EnvelopeServerRequest::version);
        f("headers", &EnvelopeServerRequest::headers);
        f("bodies", &EnvelopeServerRequest::bodies);
    }
};

template <typename ResponseData>
struct EnvelopeResponseBodies {
    std::vector<ResponseData> data;
    template <typename F>
    static void Fields(F& f) {
        f("data", &EnvelopeResponseBodies::data);
    }
};

template <typename ResponseData>
struct EnvelopeServerResponse {
    int version = 0;
    std::vector<EnvelopeResponseBodies<ResponseData>> bodies;
    // What made the answer unusable; empty when bodies[0].data[0] was there.
    std::string problem;

    const ResponseData* First() const {
        if (!problem.empty() || bodies.empty() || bodies[0].data.empty()) return nullptr;
        return &bodies[0].data[0];
    }
    template <typename F>
    static void Fields(F& f) {
        f("version", &EnvelopeServerResponse::version);
        f("bodies", &EnvelopeServerResponse::bodies);
    }
};

// The compact request text (UTF-8; invalid UTF-8 in a field is replaced, not thrown).
template <typename RequestData>
std::string WriteRequest(const std::string& targetURI, const RequestData& data) {
    EnvelopeServerRequest<RequestData> request;
    request.bodies.push_back({targetURI, "/1", {data}});
    return Sys::JsonFields::Write(request).dump(-1, ' ', false,
                                                nlohmann::json::error_handler_t::replace);
}

// Reads an answer. Decided here: a body that is not JSON, or whose bodies[0].data[0]
// is missing or not an object, is unusable; `problem` says which, and the services
// publish it as an application error ("Invalid response") without touching state.
template <typename ResponseData>
EnvelopeServerResponse<ResponseData> ReadResponse(const std::string& text) {
    EnvelopeServerResponse<ResponseData> response;
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        response.problem = "the body is not valid JSON";
        return response;
    }
    if (!json.is_object()) {
        response.problem = "the body is not a JSON object";
        return response;
    }
    auto bodies = json.find("bodies");
    if (bodies == json.end() || !bodies->is_array() || bodies->empty() ||
        !(*bodies)[0].is_object()) {
        response.problem = "the body has no bodies[0]";
        return response;
    }
    auto data = (*bodies)[0].find("data");
    if (data == (*bodies)[0].end() || !data->is_array() || data->empty() ||
        !(*data)[0].is_object()) {
        response.problem = "the body has no bodies[0].data[0]";
        return response;
    }
    Sys::JsonFields::Read(json, response);
    return response;
}

}  // namespace Tamvoro::Network::Data
