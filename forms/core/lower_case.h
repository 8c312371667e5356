// Lower-casing a letter for the application's title (taken from the program's file name).
#pragma once

namespace forms {

// The simple lower-case mapping of the capital letters of the Latin, Greek, Cyrillic and
// Armenian alphabets and of the full-width Latin ones: the scripts a program's file name is
// written in on a desktop. Every other character is given back as it is.
constexpr char32_t LowerCase(char32_t c) {
  const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  // Blocks where each capital is followed by its small letter.
  const auto pairedEven = [&](char32_t first, char32_t last) { return in(first, last) && (c - first) % 2 == 0; };
  if (in(U'A', U'Z') || (in(0xC0, 0xDE) && c != 0xD7)) return c + 0x20;
  if (c == 0x130) return U'i';  // İ
  if (c == 0x178) return 0xFF;  // Ÿ
  if (pairedEven(0x100, 0x137) || pairedEven(0x14A, 0x177)) return c + 1;
  if ((in(0x139, 0x148) || in(0x179, 0x17E)) && (c - 0x139) % 2 == 0) return c + 1;
  if (c == 0x386) return 0x3AC;
  if (in(0x388, 0x38A)) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (in(0x38E, 0x38F)) return c + 0x3F;
  if ((in(0x391, 0x3A1) || in(0x3A3, 0x3AB)) || in(0x410, 0x42F)) return c + 0x20;
  if (in(0x400, 0x40F)) return c + 0x50;
  if (pairedEven(0x460, 0x481) || pairedEven(0x48A, 0x4BF) || pairedEven(0x4D0, 0x52F)) return c + 1;
  if (c == 0x4C0) return 0x4CF;
  if (in(0x4C1, 0x4CE) && (c - 0x4C1) % 2 == 0) return c + 1;
  if (in(0x531, 0x556)) return c + 0x30;
  if (pairedEven(0x1E00, 0x1E95) || pairedEven(0x1EA0, 0x1EFF)) return c + 1;
  if (in(0xFF21, 0xFF3A)) return c + 0x20;
  return c;
}

}  // namespace forms
