// libFuzzer target: arbitrary bytes as a picture or a sound of the content pack.
// Decoding either yields a picture of the size it claims or a reason; it never
// crashes, leaks or reads out of bounds, and the PNG written back decodes to
// the same pixels. The same bytes go to the WAV and Ogg Vorbis readers, which
// give whole frames or a reason. scripts/test runs it for a bounded time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/audio_wav.h"
#include "engine/draw/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (auto decode : {&Engine::DecodeWav, &Engine::DecodeOgg}) {
        std::string why;
        auto pcm = decode(bytes, why);
        if (pcm ? (pcm->channels < 1 ||
                   pcm->samples.size() % static_cast<size_t>(pcm->channels) != 0)
                : why.empty())
            std::abort();
    }
    Engine::Image image;
    std::string error;
    if (!Engine::DecodeImage(bytes, image, error)) {
        if (error.empty() || !image.empty()) std::abort();
        return 0;
    }
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) std::abort();
    // Small pictures only: encoding large ones would make each run slow.
    if (image.width * image.height <= 64 * 64) {
        Engine::Image back;
        if (!Engine::DecodeImage(Engine::EncodePng(image), back, error) ||
            back.pixels != image.pixels)
            std::abort();
    }
    return 0;
}
