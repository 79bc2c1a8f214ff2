// Shelf packing of pictures into square texture pages: rows of rectangles,
// a new row when the current one is full. Simple, and good enough for sprites
// of similar heights, which is what screens are made of.
#pragma once

namespace Engine {

class ShelfPacker {
public:
    explicit ShelfPacker(int size) : size_(size) {}

    int size() const { return size_; }
    // Finds room for a w x h rectangle; false when the page is full.
    bool Pack(int w, int h, int& x, int& y);

private:
    int size_;
    int shelfY_ = 0;       // top of the current row
    int shelfHeight_ = 0;  // tallest rectangle in it
    int cursorX_ = 0;      // next free column in it
};

}  // namespace Engine
