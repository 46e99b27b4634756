#pragma once
// Basic types of the window layer, shaped after the original platform's window
// API so that code above the layer reads like it: handles, message numbers,
// message parameters, rectangles and colours.
#include <cstdint>
#include <functional>
#include <optional>

namespace platform::gui {

// 0 is "no window". The main window and each child control get their own handle.
using WindowHandle = std::uint32_t;
inline constexpr WindowHandle kNoWindow = 0;

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A window procedure. It runs on the window (UI) thread only.
using WindowProc = std::function<LRESULT(WindowHandle, UINT message, WPARAM, LPARAM)>;

// Message numbers.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_COMMAND = 0x0111;
// Sent to the parent when an edit field (or a check box) is made: the parent may answer
// with the control's background colour (controlColourResult); 0 keeps the layer's own.
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_APP = 0x8000;

// WM_COMMAND: low word of wParam = control id, high word = notification.
inline constexpr UINT BN_CLICKED = 0;
inline constexpr WPARAM kEnterKey = 13;  // WM_CHAR's wParam for Enter

constexpr WPARAM makeWParam(std::uint16_t low, std::uint16_t high) {
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
constexpr std::uint16_t loWord(WPARAM w) { return static_cast<std::uint16_t>(w & 0xFFFF); }
constexpr std::uint16_t hiWord(WPARAM w) { return static_cast<std::uint16_t>((w >> 16) & 0xFFFF); }

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Left and top inside, right and bottom outside (as the original platform's RECT).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

// The smallest rectangle holding both (an empty one adds nothing).
Rect unite(const Rect& a, const Rect& b);

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    // From the original platform's 0x00BBGGRR colour value.
    static constexpr Colour fromColorRef(std::uint32_t bgr) {
        return {static_cast<std::uint8_t>(bgr & 0xFF), static_cast<std::uint8_t>((bgr >> 8) & 0xFF),
                static_cast<std::uint8_t>((bgr >> 16) & 0xFF)};
    }
    bool operator==(const Colour&) const = default;
};

// A window procedure's answer to WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC, and the colour in such an answer.
inline constexpr LRESULT kControlColourAnswer = 0x1000000;
constexpr LRESULT controlColourResult(Colour c) {
    return kControlColourAnswer | static_cast<LRESULT>(c.r) | (static_cast<LRESULT>(c.g) << 8) |
           (static_cast<LRESULT>(c.b) << 16);
}
constexpr std::optional<Colour> controlColourOf(LRESULT answer) {
    if ((answer & ~LRESULT{0xFFFFFF}) != kControlColourAnswer) return std::nullopt;
    return Colour::fromColorRef(static_cast<std::uint32_t>(answer & 0xFFFFFF));
}

// Text font of the painter. The default matches the original window's system font closely enough.
struct Font {
    int size_px = 13;
    bool bold = true;
    bool operator==(const Font&) const = default;
};

}  // namespace platform::gui
