// The relief module's import and export menus: picture lists of the relief
// exchange formats (commands 3308/3309 full and short import, 3310/3311 full
// and short export), each line running the reader or writer of its format.
//
// After an import menu, any chosen line empties the scratch relief
// "RELAR1.TMR" (also when the import itself was cancelled); a cancelled menu
// leaves it. The export menus need a current relief with rows (message 42).
#pragma once

#include <cstdint>

constexpr int16_t kMsgReliefImportTitle = 2227;
constexpr int16_t kMsgReliefImportInfo1 = 2228;
constexpr int16_t kMsgReliefImportInfo2 = 2229;
constexpr int16_t kMsgReliefVectorLines = 2230;
constexpr int16_t kMsgReliefDinIsoLines = 2231;
constexpr int16_t kMsgReliefAsPicture = 2232;
constexpr int16_t kMsgReliefAsBitmap = 2233;
constexpr int16_t kMsgReliefExportTitle = 2234;
constexpr int16_t kMsgReliefExportInfo1 = 2235;
constexpr int16_t kMsgReliefExportInfo2 = 2236;
constexpr int16_t kMsgReliefExportInfo3 = 2237;
constexpr int16_t kMsgReliefAsciiPoints = 2464;

// A line of a menu: the caption is the message's text (when message > 0)
// followed by text; run is the line's action.
struct TReliefExchangeLine {
  int16_t message;
  const char* text;
  const char* picture;
  void (*run)();
};

void ShowReliefImportMenu(bool full);
void ShowReliefExportMenu(bool full);

// The surface export of the current relief in the format (0, 1, 2, 10, 11):
// file name (folder of block 11), tolerance, then the writer.
void RunReliefSurfaceExport(uint8_t format);
// The tolerance question (message 3101 over the relief's raster window) on
// bytes 4-7 of parameter block 55; true when confirmed.
bool AskReliefExportTolerance(float& tolerance);
// The tolerance of block 55 (the default where it holds none in range).
float GetReliefExportTolerance();
