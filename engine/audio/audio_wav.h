// Audio files: WAV and Ogg Vorbis read into 16-bit samples; WAV written (tests, tools).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/asset.h"

namespace Engine {

// The decoded samples, or nothing with the problem in `error`.
std::optional<AudioPcm> DecodeWav(std::string_view bytes, std::string& error);
// A 16-bit PCM WAV file of the samples.
std::string EncodeWav(const AudioPcm& pcm);
// The decoded samples of an Ogg Vorbis file, or nothing with the problem in `error`.
std::optional<AudioPcm> DecodeOgg(std::string_view bytes, std::string& error);

}  // namespace Engine
