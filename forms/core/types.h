// Basic types shared by every part of the layer: integers, colours, enums and small value types.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace forms {

using Integer = std::int32_t;

// A colour: red in the lowest byte, then green, then blue. Values with the top byte set are
// system colours (an index into the desktop's colour scheme) that a backend resolves.
using TColor = std::int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor SystemColor(int index) { return clSystemColor | index; }

// The lamps' colours, and a new pen's and brush's, as on the classic desktop.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWhite = 0xFFFFFF;

// System colour indices, numbered as in the classic desktop colour scheme (so the Win32
// backend can hand them to the system unchanged): those of a window's face and text, and of
// the button bevels the backends draw.
namespace syscolor {
inline constexpr int WindowText = 8;
inline constexpr int BtnFace = 15;
inline constexpr int BtnShadow = 16;
inline constexpr int BtnText = 18;
inline constexpr int BtnHighlight = 20;
inline constexpr int DkShadow3D = 21;
}  // namespace syscolor
inline constexpr TColor clWindowText = SystemColor(syscolor::WindowText);
inline constexpr TColor clBtnFace = SystemColor(syscolor::BtnFace);
inline constexpr TColor clBtnShadow = SystemColor(syscolor::BtnShadow);
inline constexpr TColor clBtnText = SystemColor(syscolor::BtnText);
inline constexpr TColor clBtnHighlight = SystemColor(syscolor::BtnHighlight);
inline constexpr TColor cl3DDkShadow = SystemColor(syscolor::DkShadow3D);

inline constexpr bool IsSystemColor(TColor c) { return (c & clSystemColor) == clSystemColor; }

// An RGB triple, for backends.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The classic light-grey scheme; a backend may resolve system colours differently.
Rgb DefaultSystemColor(int index);
// Resolves any colour with the default scheme.
Rgb ColorToRgb(TColor color);

enum class TBrushStyle { bsSolid, bsClear };
using enum TBrushStyle;

// The two frames the programs' windows have: a fixed one and one resized by dragging.
enum class TFormBorderStyle { bsSingle, bsSizeable };
using enum TFormBorderStyle;

// Border icons as a bit set: a window has all three, or the system menu (with its close box)
// alone, as the traffic light does.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;

// Modifier keys and mouse buttons held during a pointer or key event, as a bit set.
enum TShiftFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
};
using TShiftState = unsigned;

// Keys the layer itself interprets; everything else belongs to the backend.
enum class Key { Tab, Space, Enter, AltF4 };

struct TRect {
  Integer Left = 0, Top = 0, Width = 0, Height = 0;
  // In 64 bits: x - Left overflows 32 bits for a Left near the integer limits.
  bool Contains(Integer x, Integer y) const {
    return x >= Left && y >= Top && std::int64_t{x} - Left < Width && std::int64_t{y} - Top < Height;
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Space taken by a window's frame and caption on each side of its client area.
struct FrameExtents {
  Integer left = 0, right = 0, top = 0, bottom = 0;
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

class TObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;

// value * numerator / denominator in 64 bits, rounded half away from zero, as layouts are scaled;
// a result beyond the 32-bit range saturates at its limit, and a zero denominator gives -1.
Integer MulDiv(Integer value, Integer numerator, Integer denominator);

}  // namespace forms
