// A rectangle of the screen saved as an 8-bit BMP (the program's palette,
// 300 dots per inch), and its menu (command 1002, also from the tool-path
// preview): the work area's screen rectangle or the whole drawing area.
#pragma once

#include <cstdint>
#include <string>

// 0.08466667 mm per pixel: 300 dots per inch.
constexpr uint32_t kScreenBmpPixelsPerMetre = 11811;
constexpr int16_t kMsgFrameExportTitle = 3342, kMsgFrameExportWorkArea = 3343, kMsgFrameExportDrawingArea = 3344;
// The work area shows on less than 2 pixels a side: no picture, said before the file dialog.
constexpr int16_t kMsgFrameExportWorkAreaHidden = 4974;

// Screen pixels x1..x2, y1..y2 (inclusive, bottom row first in the file)
// through a whole-file save; a rectangle narrower or lower than 2 pixels
// writes nothing. True when the picture was written.
bool WriteScreenAreaAsBmp(const std::string& bmpName, int x1, int y1, int x2, int y2);
void ShowFrameExportMenu();
