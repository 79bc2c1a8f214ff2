#include "engine/draw/atlas.h"

#include <algorithm>

namespace Engine {

bool ShelfPacker::Pack(int w, int h, int& x, int& y) {
    if (w <= 0 || h <= 0 || w > width_ || h > height_) return false;
    int rowY = shelfY_, rowHeight = shelfHeight_, rowX = cursorX_;
    if (rowX + w > width_) {  // a new row below the current one
        rowY += rowHeight;
        rowHeight = 0;
        rowX = 0;
    }
    if (rowY + h > height_) return false;  // nothing changes: smaller pictures may still fit
    x = rowX;
    y = rowY;
    shelfY_ = rowY;
    shelfHeight_ = std::max(rowHeight, h);
    cursorX_ = rowX + w;
    return true;
}

void ShelfPacker::Grow(int width, int height) {
    width_ = std::max(width_, width);
    height_ = std::max(height_, height);
}

}  // namespace Engine
