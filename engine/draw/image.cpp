#include "engine/draw/image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

// stb is compiled here, once, for both the native and the web build.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace Engine {

// ---- pixel buffers

PixelBuffer::~PixelBuffer() { std::free(data_); }

void PixelBuffer::ResizeForOverwrite(size_t n) {
    if (n > capacity_) {
        // realloc keeps what is there; nothing beyond it is touched.
        auto* grown = static_cast<uint8_t*>(std::realloc(data_, n));
        if (!grown) std::abort();  // out of memory, as a vector would throw
        data_ = grown;
        capacity_ = n;
    }
    size_ = n;
}

void PixelBuffer::resize(size_t n) {
    size_t old = size_;
    ResizeForOverwrite(n);
    if (n > old) std::memset(data_ + old, 0, n - old);
}

void PixelBuffer::assign(size_t n, uint8_t value) {
    ResizeForOverwrite(n);
    if (n) std::memset(data_, value, n);
}

void PixelBuffer::assign(const uint8_t* first, const uint8_t* last) {
    size_t n = static_cast<size_t>(last - first);
    if (first >= data_ && first < data_ + capacity_) {  // from itself: copy first
        PixelBuffer copy;
        copy.assign(first, last);
        swap(copy);
        return;
    }
    ResizeForOverwrite(n);
    if (n) std::memcpy(data_, first, n);
}

void PixelBuffer::Adopt(uint8_t* bytes, size_t n) {
    std::free(data_);
    data_ = bytes;
    size_ = capacity_ = bytes ? n : 0;
}

void PixelBuffer::swap(PixelBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

bool PixelBuffer::operator==(const PixelBuffer& other) const {
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}

// ---- decoding and encoding

bool DecodeImage(std::string_view bytes, Image& out, std::string& error) {
    out = Image{};
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "the file is too large";
        return false;
    }
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Check the size first, so that a forged header cannot ask for gigabytes.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        error = std::string("not a picture (") + stbi_failure_reason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels; at most " + std::to_string(kMaxImageSide) + " on a side";
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("cannot decode the picture (") + stbi_failure_reason() + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    // stb_image allocates with malloc (STBI_MALLOC is not overridden): the
    // buffer becomes the picture's as it is.
    out.pixels.Adopt(pixels, static_cast<size_t>(w) * h * 4);
    return true;
}

std::string EncodePng(const Image& image) {
    if (image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4)
        return {};
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &out, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    return out;
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
    std::string png = EncodePng(image);
    if (png.empty()) {
        error = "there is no picture to write";
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    if (!file.write(png.data(), static_cast<std::streamsize>(png.size()))) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

int CountDifferentPixels(const Image& a, const Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height)
        return std::max(a.width * a.height, b.width * b.height);
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            for (int c = 0; c < 4; ++c)
                if (std::abs(p[c] - q[c]) > tolerance) {
                    ++count;
                    break;
                }
        }
    return count;
}

}  // namespace Engine
