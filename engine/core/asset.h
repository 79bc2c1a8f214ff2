// Assets: configuration records and media, identified by name.
//
// Configuration assets are JSON files under assets/ (any depth); an asset's name
// is its file name without ".json". Media are files under media/: ".wav" and
// ".ogg" are audio clips, ".png" pictures (a sprite of the whole picture), ".ttf"
// fonts; their names are file names without extension. The store loads an asset
// the first time it is asked for, and keeps it for the life of the content.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace Engine {

class Content;
struct TypeInfo;

class Asset {
  public:
    virtual ~Asset() = default;

    std::string assetName;  // the asset's own name
    std::string path;       // content-relative file it came from
    const TypeInfo* type = nullptr;

    // "Door (Game.Data.ConfigTarget)", the text form logs show.
    std::string TextForm() const;
};

class FileSource;

// Decoded sound: interleaved signed 16-bit samples.
struct AudioPcm {
    int channels = 1;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    float length() const;  // seconds
};

// A sound file of the pack, decoded on first use (engine/audio_clip.cpp). Clips
// made in code (tests, tools) set their sound with SetPcm.
class AudioClip : public Asset {
  public:
    static constexpr std::string_view kTypeName = "Engine.AudioClip";

    const FileSource* source = nullptr;  // where `path` is read from; set by the store

    // Null (with one warning) when the file cannot be read or decoded.
    const AudioPcm* pcm() const;
    float length() const;                               // seconds; 0 when there is no sound
    std::shared_ptr<const AudioPcm> sharedPcm() const;  // for outputs that cache by sound
    void SetPcm(AudioPcm pcm);
    // A silent clip of that length, for tests and placeholders.
    static std::unique_ptr<AudioClip> Silent(std::string name, float seconds);

  private:
    mutable std::shared_ptr<const AudioPcm> pcm_;
    mutable bool decoded_ = false;
};

class Texture : public Asset {
  public:
    static constexpr std::string_view kTypeName = "Engine.Texture";
};

// A picture to draw: a rectangle of a texture, placed around its pivot. A
// picture in media/ is both its own texture and a sprite of all of it, so a
// quad can show it too.
class Sprite : public Texture {
  public:
    static constexpr std::string_view kTypeName = "Engine.Sprite";
    std::string texture;        // media name of the picture
    Vector2 pivot{0.5f, 0.5f};  // 0..1 within the rectangle
    float pixelsPerUnit = 100;

    // Authored as a configuration asset: {"type": "Sprite", "texture": ...}.
    template <typename F>
    static void Fields(F& f) {
        f("texture", &Sprite::texture);
        f("pivot", &Sprite::pivot);
        f("pixelsPerUnit", &Sprite::pixelsPerUnit);
    }
};

class Font : public Asset {
  public:
    static constexpr std::string_view kTypeName = "Engine.Font";
};

class AssetStore {
  public:
    explicit AssetStore(Content& content) : content_(content) {}

    // Scans assets/ and media/. Two assets of one name: the first wins, with a warning.
    // `firstDownloadOnly`: the files of no level pack (Content::PackOf).
    void Index(bool firstDownloadOnly = false);
    // Adds a level pack's assets (once it arrived).
    void IndexPack(std::string_view pack);

    // The asset of that name, loading it on first use; null when unknown or broken
    // (a broken file is reported once, when it is first loaded).
    const Asset* Find(std::string_view name);
    bool Knows(std::string_view name) const { return entries_.count(std::string(name)) > 0; }

    template <typename T>
    const T* Get(std::string_view name) {
        return dynamic_cast<const T*>(Find(name));
    }

    std::vector<std::string> Names() const;
    size_t Count() const { return entries_.size(); }
    // Loads every asset, so that every problem is reported; returns how many loaded.
    int LoadAll();

  private:
    struct Entry {
        std::string path;
        bool media = false;
        bool tried = false;
        std::unique_ptr<Asset> asset;
    };
    std::unique_ptr<Asset> LoadConfig(const std::string& name, const std::string& path);
    std::unique_ptr<Asset> LoadMedia(const std::string& name, const std::string& path);
    void Add(std::string name, std::string path, bool media);
    void Scan(const std::string* pack);  // null: every file

    Content& content_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace Engine
