/*
 * Draws through GDI on a device context that the caller owns, with one cached font for each pair
 * of size and weight. A painter selects its font and pen when built and puts the old ones back
 * when destroyed, so it has to go before the paint ends and before the font cache does. Colours
 * are set on the stock DC pen and brush, so fills and lines create no GDI object that would need
 * deleting.
 */
#ifdef _WIN32
#include "platform/gui/gdi_painter_win.h"

#include <vector>

#include "platform/os/wide_text.h"

namespace platform::gui::detail {

GdiFonts::~GdiFonts() {
    for (auto& [key, font] : fonts_) ::DeleteObject(font);
}

HFONT GdiFonts::get(const Font& font) {
    const auto key = std::make_tuple(font.size_px, font.bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A negative height asks for the em square, a positive one for the whole cell: the default
    // size 13 is passed as -13.
    HFONT made = ::CreateFontW(-font.size_px, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                               DEFAULT_PITCH | FF_SWISS, L"Arial");
    fonts_.emplace(key, made);
    return made;
}

GdiPainter::GdiPainter(HDC dc, GdiFonts& fonts)
    : dc_(dc),
      fonts_(fonts),
      originalFont_(::SelectObject(dc, fonts.get(Font{}))),
      originalPen_(::SelectObject(dc, ::GetStockObject(DC_PEN))),
      originalBkMode_(::SetBkMode(dc, TRANSPARENT)) {}

GdiPainter::~GdiPainter() {
    ::SetBkMode(dc_, originalBkMode_);
    ::SelectObject(dc_, originalPen_);
    ::SelectObject(dc_, originalFont_);
}

void GdiPainter::fillRect(const Rect& rect, Colour colour) {
    if (rect.empty()) return;
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    ::SetDCBrushColor(dc_, toColorRef(colour));
    ::FillRect(dc_, &r, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

void GdiPainter::polyline(std::span<const Point> points, Colour colour) {
    if (points.size() < 2) return;
    std::vector<POINT> native;
    native.reserve(points.size());
    for (const Point& p : points) native.push_back({p.x, p.y});
    ::SetDCPenColor(dc_, toColorRef(colour));
    ::Polyline(dc_, native.data(), static_cast<int>(native.size()));  // leaves out the last point, as promised
}

void GdiPainter::textOut(Point topLeft, std::string_view utf8, Colour colour) {
    const std::wstring text = gf_toWide(utf8);
    ::SetTextColor(dc_, toColorRef(colour));
    ::TextOutW(dc_, topLeft.x, topLeft.y, text.c_str(), static_cast<int>(text.size()));
}

// The font replaced here is not kept: the destructor goes back to the one that the constructor
// saved.
void GdiPainter::setFont(const Font& font) { ::SelectObject(dc_, fonts_.get(font)); }

int GdiPainter::textWidth(std::string_view utf8) {
    const std::wstring text = gf_toWide(utf8);
    SIZE size{};
    if (!::GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size)) return 0;
    return size.cx;
}

}  // namespace platform::gui::detail
#endif
