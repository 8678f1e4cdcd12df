// Serial plates: the grid of plates filled from the text file "SERTXT.TXT",
// either plate by plate (mode 1) or by repeating the file's first lines as
// a template with a running number and placeholders filled from the lines
// behind it (mode 2). Generation empties the text job and writes one text
// line per plate line, draws the plates and appends their borders to the
// border layer, which a border style empties first (both kept in the undo
// slot; where it cannot take them, only after the user agrees). The serial plate menu with its listing of the text file
// leads to the plate form, the marker dialog, the text editor and the
// generation.
#pragma once

#include <cstdint>
#include <string>

#include "text/plate_grid.h"

constexpr const char* kSerialTextFileName = "SERTXT.TXT";
constexpr int kSerialPlateLineMax = 100;  // a plate line, as read and after numbering
constexpr int kSerialFillTextMax = 255;   // a placeholder text as read
// The file is read whole; a larger one is refused.
constexpr int64_t kSerialTextMaxBytes = int64_t(64) << 20;

constexpr int16_t kMsgSerialTextCreated = 8455;
constexpr int16_t kMsgSerialTextTooLarge = 8456;
constexpr int16_t kMsgSerialJobFull = 8457;
constexpr int16_t kMsgPlatesMade = 2101;
// A border layer above the highest layer goes to the highest: said with
// that layer's number.
constexpr int16_t kMsgBorderLayerMoved = 5013;
// The undo slot could not take the border layer or the text job: the
// question before they are replaced without a way back (No: nothing changes).
constexpr int16_t kMsgBorderLayerWithoutUndo = 5070;  // "Kein Rückgängig: Randlayer wird geleert"
constexpr int16_t kMsgTextsWithoutUndo = 5071;        // "Kein Rückgängig: Texte werden ersetzt"
constexpr int16_t kMsgPlatesAnyway = 5072;            // "Trotzdem Schilder erzeugen?"

// The text file as read: its bytes and the reading position.
struct TSerialText {
  std::string bytes;
  size_t position = 0;
};
bool IsSerialTextAtEnd(const TSerialText& text);
// The next line (CR LF, LF or the end end it) cut to maxChars; false at the end.
bool ReadSerialLine(TSerialText& text, std::string& line, size_t maxChars);
// The Windows letters and signs of the file in the DOS code page.
void ConvertSerialTextChars(std::string& line);

// The lines of one plate (mode 1, and the template of mode 2): control lines
// are dropped, ".p" ends the plate. slots[0 .. lines-1] hold them.
void ReadPlateLines(TSerialText& text, int lines, std::string (&slots)[kPlateMaxLines]);
// The next text for a placeholder: ".." lines skipped, other control lines
// and the end give an empty text.
std::string ReadNextSerialText(TSerialText& text);

// The running number of one generation run.
struct TSerialNumber {
  int32_t number = 0;
  uint8_t digits = 0;
};
// Numbers the first number marker of the line (see the menu's help).
void NumberPlateLine(std::string& line, uint8_t marker, TSerialNumber& state, int32_t step, bool increment);
// Replaces placeholders by the next texts while the line is shorter than 100.
void FillPlaceholders(std::string& line, uint8_t placeholder, TSerialText& text);
// Removes every marker and placeholder character.
void StripSerialMarkers(std::string& line, uint8_t marker, uint8_t placeholder);

// The value the first line's y is taken from (the vertical part of the
// alignment), and a line's x (the horizontal part; the template's x
// otherwise).
double GetPlateLinesStart(uint8_t alignment, double bottom, double top, double blockHeight, double height);
double GetPlateLineX(uint8_t alignment, double left, double right, double templateX);

// What one generation run did.
struct TSerialPlateRun {
  int32_t plates = 0;     // plates made
  int32_t lines = 0;      // text line records written
  int32_t tooWide = 0;    // lines wider than their margin box
  double ratio = 1.0;     // the largest width ratio of those lines
  bool generated = false; // the job was rewritten
  bool jobFull = false;   // the text job could not take every line
};
// One run (mode 1 or 2) with the working copy.
void BuildSerialPlates(TPlateParams& params, int mode, TSerialPlateRun& run);
// Runs with the retry dialog after too-wide lines; false when the menu is to
// stay open.
bool GenerateSerialPlates(TPlateParams& params, int mode);
// The two-field dialog of the marker characters.
void EditSerialMarkers(TPlateParams& params);
// The listing of "SERTXT.TXT" in the panel (x1, y1)-(x2, y2).
void ShowSerialTextPanel(int x1, int y1, int x2, int y2);
// The menu (command 1381).
void RunSerialPlateMenu();
