// 8-bit BMP files drawn as grey levels (the pictures of the navigation
// panels).
//
// The head the reader takes (offset, size, meaning; little-endian):
//      0  2  "BM" (19778)
//     10  4  offset of the first pixel row in the file
//     18  4  width in pixels (1 .. 8191)
//     22  4  height in rows (at least 1; the rows run from the bottom up)
//     26  2  planes: 1
//     28  2  bits per pixel: 8
//     30  4  compression: 0
//     54  1024  colour table (not used: the pixel value itself is the level)
// The whole 1078-byte head must be there. Each row holds the width rounded
// up to a multiple of 4 bytes. A file that ends early holds its bottom
// rows only; only the rows it holds are read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kGreyBmpHeadSize = 1078;
constexpr int kGreyBmpMaxWidth = 8191;
// Levels from here up are left out (the panel shows through).
constexpr int kGreyBmpFirstClearLevel = 244;

// What would be drawn: columns x rows levels from the picture's top row,
// -1 where nothing is drawn (a level of 244 or more, or a row the file does
// not hold).
struct TGreyBmpPicture {
  int columns = 0;
  int rows = 0;
  std::vector<int16_t> levels;  // row by row, columns each
  int16_t At(int column, int row) const { return levels[size_t(row) * size_t(columns) + size_t(column)]; }
};

// Reads the picture within maxRows x maxColumns; false (and an empty
// picture) when the file is missing or its head is refused.
bool LoadGreyBmpPicture(const std::string& name, int maxRows, int maxColumns, TGreyBmpPicture& picture);
// Draws it with its top-left corner at (x, y), the picture's top row first.
void DrawGreyBmpFile(const std::string& name, int x, int y, int maxRows, int maxColumns);
