#include "engine/render/preload.h"

#include <chrono>

#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/draw/batch.h"
#include "engine/render/gl_renderer.h"

namespace Engine {

DecodedPicture ReadPicture(Content& content, const std::string& name) {
    DecodedPicture out;
    const Asset* asset = content.assets().Find(name);
    std::optional<std::string> bytes;
    std::string why;
    if (!asset)
        out.why = "there is no such picture in the content";
    else if (!(bytes = content.files().Read(asset->path, why)))
        out.why = "cannot read " + asset->path + ": " + why;
    else if (!DecodeImage(*bytes, out.image, out.why))
        out.why = asset->path + ": " + out.why;
    return out;
}

BakedFont BakeFont(Content* content, const std::string& name, const std::string& defaultPath) {
    BakedFont out;
    std::string where = name.empty() ? defaultPath : name;
    std::optional<std::string> bytes;
    std::string why = "there is no such font in the content";
    if (name.empty()) {
        bytes = ReadWholeFile(defaultPath, kMaxMediaFileBytes, why);
    } else if (const Asset* asset = content ? content->assets().Find(name) : nullptr) {
        where = asset->path;
        bytes = content->files().Read(asset->path, why);
    }
    auto font = std::make_unique<FontAtlas>();
    if (!bytes) out.why = "cannot read " + where + ": " + why;
    // 1022 pixels wide: with the page's border of one pixel a side it fills
    // 1024 columns of a page exactly, where 1024 would make the page twice as wide.
    else if (!font->Prepare(*bytes, out.why, 48, GLRenderer::kPageSize / 2 - 2))
        out.why = where + ": " + out.why;
    else
        out.atlas = std::move(font);
    return out;
}

namespace {

// Stands in for the renderer while the draw list is laid out, and notes the
// pictures and fonts it asks for. Sprite assets are resolved here, on the
// calling thread, to the pictures they show.
class Collector : public TextureSource {
  public:
    explicit Collector(Content* content) : content_(content) {}
    std::vector<std::string> pictures;
    std::map<std::string, std::string> fonts;  // the texts of each

    TextureRegion Picture(const std::string& name) override {
        const Asset* asset = content_ ? content_->assets().Find(name) : nullptr;
        if (auto* sprite = dynamic_cast<const Sprite*>(asset); sprite && sprite->texture != name)
            return Picture(sprite->texture);
        if (asset) pictures.push_back(name);  // unknown names are the renderer's to report
        return {};
    }
    TextureRegion White() override { return {}; }
    const FontAtlas* Font(const std::string& name, std::string_view text, TextureRegion&) override {
        fonts[name] += text;
        return nullptr;
    }

  private:
    Content* content_;
};

}  // namespace

FramePreload::~FramePreload() { Wait(); }

void FramePreload::Start(World& world, const std::string& defaultFontPath) {
    Wait();
    content_ = world.content();
    defaultFontPath_ = defaultFontPath;
    Collector collector(content_);
    Geometry scratch;
    BuildGeometry(world.drawList(), collector, scratch);
    // The entries exist before the worker starts, so that it only fills them in.
    for (auto& name : collector.pictures)
        pictures_.emplace(name, DecodedPicture{});  // names of the pack
    for (auto& [name, texts] : collector.fonts) {
        if (!name.empty() && content_) content_->assets().Find(name);  // loaded here, read there
        fonts_.emplace(name, BakedFont{});
        texts_.emplace(name, std::move(texts));
    }
    pictureCount_ = pictures_.size();
    fontCount_ = fonts_.size();
    if (pictures_.empty() && fonts_.empty()) return;
#ifdef __EMSCRIPTEN__
    Run();  // no threads in the browser build
#else
    worker_ = std::thread([this] { Run(); });
#endif
}

void FramePreload::Run() {
    auto begin = std::chrono::steady_clock::now();
    // Only file reads and pixels here: the asset entries were made in Start,
    // and Find on a known, already loaded media asset changes nothing.
    for (auto& [name, picture] : pictures_) picture = ReadPicture(*content_, name);
    for (auto& [name, font] : fonts_) {
        font = BakeFont(content_, name, defaultFontPath_);
        if (auto texts = texts_.find(name); font.atlas && texts != texts_.end())
            font.atlas->Bake(texts->second);  // the letters the frame shows
    }
    workMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void FramePreload::Wait() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace Engine
