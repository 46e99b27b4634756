#pragma once
// What a window procedure draws with while it handles WM_PAINT.
#include <span>
#include <string_view>

#include "platform/gui/types.h"

namespace platform::gui {

class Painter {
public:
    virtual ~Painter() = default;

    // Fills left..right-1 and top..bottom-1.
    virtual void fillRect(const Rect& rect, Colour colour) = 0;
    // A 1-pixel solid line through the points; the last point itself is not drawn.
    virtual void polyline(std::span<const Point> points, Colour colour) = 0;
    // UTF-8 text whose cell has its top-left corner at `topLeft`; no background box.
    virtual void textOut(Point topLeft, std::string_view utf8, Colour colour) = 0;
    virtual void setFont(const Font& font) = 0;
    // Width in pixels of the text in the current font.
    virtual int textWidth(std::string_view utf8) = 0;

    void line(Point from, Point to, Colour colour) {
        const Point points[2] = {from, to};
        polyline(points, colour);
    }
};

}  // namespace platform::gui
