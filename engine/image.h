// Pictures in memory: decoding PNG (and the other formats stb_image reads) to
// RGBA, and encoding RGBA to PNG for screenshots and reference images.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// 8-bit RGBA, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// Pictures larger than this on either side are refused rather than decoded:
// a forged header must not cost hundreds of megabytes, and it is as much as
// phones and tablets take in one texture.
constexpr int kMaxImageSide = 4096;

// False with a reason in `error` when the bytes are not a picture we can read.
bool DecodeImage(std::string_view bytes, Image& out, std::string& error);
// The PNG file's bytes; empty when the image is empty.
std::string EncodePng(const Image& image);
// Writes a PNG file; false (with a reason) when it cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string& error);

// Compares two pictures channel by channel: how many pixels differ by more
// than `tolerance` in any channel. Different sizes count every pixel.
int CountDifferentPixels(const Image& a, const Image& b, int tolerance);

}  // namespace Engine
