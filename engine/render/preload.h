// The first frame's pictures decoded and fonts baked before its GL context
// exists. Making a window and its context takes tens of milliseconds in the
// window system and the driver; natively a worker thread does this work
// meanwhile. The browser build has no threads, so there it is done in Start.
//
// Start reads the World's current draw list on the calling thread (asset
// lookups are not thread-safe) and only files and pixels on the worker; the
// renderer takes the results with GLRenderer::Adopt, which waits for it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/draw/font.h"
#include "engine/draw/image.h"

namespace Engine {

class Content;
class World;

// A picture of the pack read and decoded; `why` says what went wrong, as the
// renderer reports it ("media/x.png: not a picture (...)").
struct DecodedPicture {
    Image image;
    std::string why;
};
// Reads and decodes the named picture (a media name, not a sprite asset's).
DecodedPicture ReadPicture(Content& content, const std::string& textureName);

struct BakedFont {
    std::unique_ptr<FontAtlas> atlas;  // null when unusable
    std::string why;                   // "cannot read ...", "media/f.ttf: not a TrueType font"
};
// Reads a font and bakes its printable ASCII (FontAtlas::Prepare): empty name
// for the default font at `defaultPath`.
BakedFont BakeFont(Content* content, const std::string& fontName, const std::string& defaultPath);

class FramePreload {
  public:
    FramePreload() = default;
    ~FramePreload();
    FramePreload(const FramePreload&) = delete;
    FramePreload& operator=(const FramePreload&) = delete;

    // Starts on every picture and font the world's draw list shows now.
    void Start(World& world, const std::string& defaultFontPath);
    // Waits for the worker; the results are then the caller's.
    void Wait();
    std::map<std::string, DecodedPicture>& pictures() { return pictures_; }
    std::map<std::string, BakedFont>& fonts() { return fonts_; }
    // What Start found to do, for benches and tests.
    size_t pictureCount() const { return pictureCount_; }
    size_t fontCount() const { return fontCount_; }
    // How long the worker took, in milliseconds (after Wait).
    double workMs() const { return workMs_; }

  private:
    void Run();

    Content* content_ = nullptr;
    std::string defaultFontPath_;
    std::map<std::string, DecodedPicture>
        pictures_;  // texture name -> result, filled by the worker
    std::map<std::string, BakedFont> fonts_;
    std::map<std::string, std::string> texts_;  // font name -> the texts shown in it
    std::thread worker_;
    double workMs_ = 0;
    size_t pictureCount_ = 0, fontCount_ = 0;
};

}  // namespace Engine
