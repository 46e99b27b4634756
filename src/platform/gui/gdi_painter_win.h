#pragma once
// The painter of the Win32 window: GDI calls on the paint's device context.
#ifdef _WIN32
#include <map>
#include <tuple>

// The layer's names first: <windows.h> makes macros of the same message names.
#include "platform/gui/painter.h"

#include <windows.h>

namespace platform::gui::detail {

// The window's fonts, made once and deleted with the window. Arial is the Windows face closest
// to the Helvetica that the FLTK window draws with.
class GdiFonts {
public:
    GdiFonts() = default;
    GdiFonts(const GdiFonts&) = delete;
    GdiFonts& operator=(const GdiFonts&) = delete;
    ~GdiFonts();

    // Height in pixels of the em square, as FLTK sizes its fonts.
    HFONT get(const Font& font);

private:
    std::map<std::tuple<int, bool>, HFONT> fonts_;
};

class GdiPainter final : public Painter {
public:
    GdiPainter(HDC dc, GdiFonts& fonts);
    GdiPainter(const GdiPainter&) = delete;
    GdiPainter& operator=(const GdiPainter&) = delete;
    ~GdiPainter() override;  // puts the device context's own font and pen back

    void fillRect(const Rect& rect, Colour colour) override;
    void polyline(std::span<const Point> points, Colour colour) override;
    void textOut(Point topLeft, std::string_view utf8, Colour colour) override;
    void setFont(const Font& font) override;
    int textWidth(std::string_view utf8) override;

private:
    HDC dc_;
    GdiFonts& fonts_;
    HGDIOBJ originalFont_;
    HGDIOBJ originalPen_;
    int originalBkMode_;
};

inline COLORREF toColorRef(Colour c) { return RGB(c.r, c.g, c.b); }

}  // namespace platform::gui::detail
#endif
