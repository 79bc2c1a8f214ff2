// Shelf packing of pictures into texture pages: rows of rectangles, a new row
// when the current one is full. Simple, and good enough for sprites of similar
// heights, which is what screens are made of. A page may start small and grow
// (Grow), so that a few pictures do not cost a whole page.
#pragma once

namespace Engine {

class ShelfPacker {
  public:
    explicit ShelfPacker(int size) : width_(size), height_(size) {}
    ShelfPacker(int width, int height) : width_(width), height_(height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    // Finds room for a w x h rectangle; false when the page is full.
    bool Pack(int w, int h, int& x, int& y);
    // Makes the page larger (never smaller); what is packed stays where it is,
    // and the current row may go on into the new width.
    void Grow(int width, int height);

  private:
    int width_, height_;
    int shelfY_ = 0;       // top of the current row
    int shelfHeight_ = 0;  // tallest rectangle in it
    int cursorX_ = 0;      // next free column in it
};

}  // namespace Engine
