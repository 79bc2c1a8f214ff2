// The fixed scene the rendering tests draw: pictures made by code, sprites
// with tint, alpha, rotation, scale and mirroring, a quad showing a quarter of
// a picture, a plain quad, and text, over three sorting layers.
#pragma once

#include <memory>
#include <string>

#include "engine/core/content.h"
#include "engine/draw/image.h"

namespace RenderTest {

// A w x h picture: a colour ramp from left to right, with a dark top row band,
// so that orientation and mirroring show.
inline Engine::Image Ramp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Engine::Image image;
    image.width = w;
    image.height = h;
    // Four bytes a pixel, in the order red, green, blue, alpha. The cast makes the whole product
    // size_t, and the buffer needs its full size before the loop writes through At.
    image.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.At(x, y);
            // Dividing by w - 1 brings the last column to exactly 1. A picture one pixel wide
            // would give 0 / 0, so it takes the full colour instead.
            float t = w > 1 ? static_cast<float>(x) / (w - 1) : 1;
            // Integer division: 32 rows give a band of 8, and a height below 4 gives none.
            bool band = y < h / 4;
            // The ramp runs from 30% to 100% of the colour, so r = 255 goes from 76 (76.5 cut
            // down) at the left to 255 at the right. The factor stays within 1, so the byte can't
            // overflow.
            p[0] = static_cast<uint8_t>(band ? 20 : r * (0.3f + 0.7f * t));
            p[1] = static_cast<uint8_t>(band ? 20 : g * (0.3f + 0.7f * t));
            p[2] = static_cast<uint8_t>(band ? 20 : b * (0.3f + 0.7f * t));
            p[3] = 255;
        }
    return image;
}

// Four coloured quarters: red, green (top), blue, yellow (bottom).
inline Engine::Image Quarters(int size) {
    Engine::Image image;
    image.width = image.height = size;
    image.pixels.resize(static_cast<size_t>(size) * size * 4);
    // In the order top left, top right, bottom left, bottom right, which the index below relies
    // on.
    const uint8_t colours[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 70, 230}, {240, 220, 40}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The lower half adds 2 and the right half adds 1: with size 32, pixel (20, 5) takes
            // entry 1, green, and (20, 20) takes entry 3, yellow. An odd size gives the extra row
            // and column to the lower and right quarters.
            const uint8_t* c = colours[(y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0)];
            uint8_t* p = image.At(x, y);
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    return image;
}

inline Engine::MemorySource SceneFiles() {
    Engine::MemorySource files;
    files.Add("build.json",
              R"({"scenes": ["Test"], "sortingLayers": ["Default", "Back", "Front"]})");
    files.Add("media/Ramp.png", Engine::EncodePng(Ramp(64, 32, 255, 140, 40)));
    files.Add("media/Quarters.png", Engine::EncodePng(Quarters(32)));
    files.Add("assets/Ball.json",
              R"({"type": "Sprite", "texture": "Ramp", "pivot": [0, 0], "pixelsPerUnit": 32})");
    files.Add("scenes/Test.json", R"({"objects": [
      {"name": "Camera", "position": [0, 0], "components": [
        {"type": "Camera", "orthographicSize": 4.5, "background": [0.15, 0.2, 0.3, 1]}]},
      {"name": "Back", "components": [
        {"type": "QuadMesh", "size": [15, 8], "color": [0.3, 0.35, 0.4, 1], "sortingLayer": "Back"}]},
      {"name": "Plain", "position": [-5, 2], "components": [
        {"type": "SpriteRenderer", "sprite": "Ramp", "sortingLayer": "Front"}]},
      {"name": "Mirrored", "position": [-5, 0.5], "scale": [3, 3], "components": [
        {"type": "SpriteRenderer", "sprite": "Ramp", "flipX": true, "sortingLayer": "Front"}]},
      {"name": "Turned", "position": [-1, 1], "rotation": 30, "scale": [2, 2], "components": [
        {"type": "SpriteRenderer", "sprite": "Ball", "color": [0.4, 0.8, 1, 1], "sortingLayer": "Front"}]},
      {"name": "Ghost", "position": [-0.5, 1.5], "scale": [2, 2], "components": [
        {"type": "SpriteRenderer", "sprite": "Ball", "color": [1, 1, 1, 0.5], "sortingLayer": "Front", "sortingOrder": 1}]},
      {"name": "Tile", "position": [4, 1.5], "components": [
        {"type": "QuadMesh", "texture": "Quarters", "size": [3, 3], "uvMin": [0.5, 0.5], "uvMax": [1, 1], "sortingLayer": "Front"}]},
      {"name": "Whole", "position": [4, -2], "components": [
        {"type": "QuadMesh", "texture": "Quarters", "size": [2, 2], "sortingLayer": "Front"}]},
      {"name": "Title", "position": [0, -3], "components": [
        {"type": "TextMesh", "text": "Hello, garden!", "size": 1, "color": [1, 1, 0.8, 1], "sortingLayer": "Front"}]},
      {"name": "Note", "position": [-7, -1.5], "components": [
        {"type": "TextMesh", "text": "left\nÁšž", "size": 0.6, "anchor": "Left", "sortingLayer": "Front"}]}
    ]})");
    return files;
}

}  // namespace RenderTest
