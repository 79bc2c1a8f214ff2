// libFuzzer target: arbitrary bodies into every operation's response reader,
// the page's configuration reader and the Base64 decoder. Built by the
// ADVENTURE_FUZZ option with clang (scripts/test runs it for a bounded time).
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/network/records.h"
#include "kit/tools/coder.h"

namespace {

using namespace Tamvoro::Network::Data;

template <typename Family>
void Read(const std::string& body) {
    auto response = Family::Response(body);
    if (const auto* data = response.First()) {
        // Touch what the services copy, so a bad read shows up under the sanitizer.
        auto copy = *data;
        (void)copy;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string body(reinterpret_cast<const char*>(bytes), size);
    Read<Token_CreateToken>(body);
    Read<Token_GetStatus>(body);
    Read<Token_KillToken>(body);
    Read<Token_Login>(body);
    Read<AppConfig_GetAppConfig>(body);
    Read<ServerStatus_GetServerStatus>(body);
    Read<AppState_GetAppStates>(body);
    Read<AppState_SaveAppState>(body);
    Read<AppState_LoadAppState>(body);
    Read<AppState_RemoveAppState>(body);
    Read<Metric_GetCounter>(body);
    Read<Metric_IncrementCounter>(body);
    Read<Ranking_GetRanking>(body);
    Read<Ranking_SaveRank>(body);
    (void)AppConfig_GetAppConfig::ResponseConfig(body);
    auto load = AppState_LoadAppState::Response(body);
    if (auto* state = load.First(); state && state->state)
        (void)Tamvoro::Tools::Coder::DecodeBase64(state->state);
    (void)Tamvoro::Tools::Coder::DecodeBase64(body);
    return 0;
}
