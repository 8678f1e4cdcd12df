// The scrolling text window: a small modal window over the main window that
// shows a list of text lines with a simple markup (the help topics), with a
// vertical scroll bar. Its content is one block (TTextWindowContent) that
// the caller loads before and frees after ShowTextWindow.
//
// Line markup by the first character (not shown):
//   "!" the rest in red (12)   "%" the rest in the fixed-pitch screen font
//   "|" the rest in blue (1)   "&NAME W H" a picture of W x H pixels
//   (256 x 80 when the numbers are missing or bad), taking H / 14 rows
//   rounded up; anything else is the whole line in black. Rows are 14 pixels.
//
// Keys typed in the window reach the program's key buffer as in the main
// window (Page Up 0,73; Page Down 0,81; Alt+0 0,129; Alt+1..9 0,120..128;
// Alt+letter 0,scan code); the window scrolls on the paging and arrow keys
// and the wheel, and the key buffer is emptied when it opens and closes, so
// nothing typed there reaches the main window. It closes by its close box,
// a right-button release or the wheel turned with the right button held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TTextWindowContent {
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // right = width + 14, bottom = rows x 14 + 27
  std::string title;                                 // at most 40 characters
  int32_t firstLine = 0;
  int32_t lineCount = 0;
  std::vector<std::string> lines;                    // at most 401, each at most 100 characters
  int16_t originX = 8, originY = 14;
  uint8_t scroll = 0;                                // 1: the lines do not fit, the window scrolls
  int16_t rows = 0;                                  // rows shown at once
};
// The block of the open window; null while none is loaded.
extern TTextWindowContent* TextWindowContent;

constexpr int kTextWindowRowHeight = 14;
constexpr int kTextWindowRowsMax = 45;
constexpr int kTextWindowLinesMax = 401;
constexpr int kTextWindowScrollBarWidth = 18;
constexpr int kTextWindowCaptionHeight = 20;
constexpr int kPictureLineDefaultWidth = 256, kPictureLineDefaultHeight = 80;

// Splits a "&" line: the picture's name, its width and height (defaults when
// missing or not numbers) and the rows it takes.
void ParsePictureLine(const std::string& line, std::string& name, int& rows, int& height, int& width);
// Creates the block from the topic line (columns 7-24 are the title) and
// the lines (at most 401 taken) and lays the window out for a main window of
// the given size (the second form: the main window's client area).
void LoadTextWindowContent(const std::string& title, const std::vector<std::string>& lines, int windowWidth,
                           int windowHeight);
void LoadTextWindowContent(const std::string& title, const std::vector<std::string>& lines);
// The window's size and caption; false (outputs unchanged) without a block.
// contentHeight is line count x 14 + 27 when the window scrolls, else 0.
bool GetTextWindowGeometry(int32_t& left, int32_t& top, int32_t& width, int32_t& height, int32_t& firstLine,
                           int32_t& contentHeight, std::string& title, int titleMax);
// Paints the lines from row firstRow on into the client area at (x, y).
void PaintTextWindowContent(int x, int y, int firstRow);
void FreeTextWindowContent();

// The key-down of the window: pushes the extended code of a key of the table
// (and of Alt+digit or Alt+letter) into the key buffer; false for other keys.
bool PushTextWindowKey(uint32_t virtualKey, bool alt);
// Shows the loaded content modally (content mode 0 is the only one).
void ShowTextWindow(int16_t mode);
// The window's place in the main window while it is shown (for tests and
// scripts): the whole window and its close box.
struct TTextWindowPlace {
  int left = 0, top = 0, right = 0, bottom = 0;
  int closeLeft = 0, closeTop = 0, closeRight = 0, closeBottom = 0;
};
TTextWindowPlace GetTextWindowPlace();
// The first row shown of the running window.
extern int32_t TextWindowFirstRow;
