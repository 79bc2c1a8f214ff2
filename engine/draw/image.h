// Pictures in memory: decoding PNG (and the other formats stb_image reads) to
// RGBA, and encoding RGBA to PNG for screenshots and reference images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// The bytes of a picture. Like std::vector<uint8_t>, but it can grow without
// setting the new bytes (ResizeForOverwrite, for buffers written in full at
// once) and take over a malloc'd buffer (stb_image's) without a copy: a
// picture is megabytes, and zero-filling it byte by byte showed up at start.
class PixelBuffer {
  public:
    PixelBuffer() = default;
    PixelBuffer(const PixelBuffer& other) { assign(other.begin(), other.end()); }
    PixelBuffer(PixelBuffer&& other) noexcept { swap(other); }
    PixelBuffer& operator=(PixelBuffer other) noexcept {
        swap(other);
        return *this;
    }
    ~PixelBuffer();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    const uint8_t& operator[](size_t i) const { return data_[i]; }

    // New bytes are zero, as a vector's.
    void resize(size_t n);
    // New bytes are left unset: the caller writes every one of them.
    void ResizeForOverwrite(size_t n);
    void assign(size_t n, uint8_t value);
    void assign(const uint8_t* first, const uint8_t* last);
    // Owns `bytes` (from malloc) from now on.
    void Adopt(uint8_t* bytes, size_t n);
    void clear() { ResizeForOverwrite(0); }
    void swap(PixelBuffer& other) noexcept;

    bool operator==(const PixelBuffer& other) const;

  private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// 8-bit RGBA, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    PixelBuffer pixels;  // width * height * 4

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
