// WAV files: reading into 16-bit samples, and writing them (tests, tools).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/asset.h"

namespace Engine {

// The decoded samples, or nothing with the problem in `error`.
std::optional<AudioPcm> DecodeWav(std::string_view bytes, std::string& error);
// A 16-bit PCM WAV file of the samples.
std::string EncodeWav(const AudioPcm& pcm);

}  // namespace Engine
