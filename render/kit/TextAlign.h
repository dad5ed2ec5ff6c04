#pragma once

// DT_ flags of a text drawn into a box (one line, clipped to the box).
namespace TextAlign {
inline constexpr int Left = 0x0;
inline constexpr int Top = 0x0;
inline constexpr int Center = 0x1;
inline constexpr int Right = 0x2;
inline constexpr int VCenter = 0x4;
inline constexpr int Bottom = 0x8;
inline constexpr int SingleLine = 0x20;
} // namespace TextAlign
