// The format picture menus: the short import and export menus (the three
// formats used most recently and a line opening the full list), the full
// lists, the two-line quick export menu, and the recent formats kept in
// parameter block 21.
#pragma once

#include <cstdint>
#include <string>

#include "exchange/format_registry.h"
#include "ui/popup_list.h"

struct TCommandName;

// Parameter block 21: three 16-bit recent import codes from byte 285 and
// three recent export codes from byte 291, the most recent first.
constexpr int16_t kRecentFormatBlock = 21;
constexpr uint16_t kRecentFormatBlockSize = 560;
constexpr int kRecentImportOffset = 285;
constexpr int kRecentExportOffset = 291;
constexpr int kRecentFormatSlots = 3;

// Slot 1..3 of the recent imports or exports as the parameter file holds them.
TCommandCode GetRecentImportCode(int slot);
TCommandCode GetRecentExportCode(int slot);
// An import not yet among the recent three goes to the front and the others
// move down; one already there changes nothing.
void RememberImportFormat(TCommandCode code);
// An export always goes to the front; the ones before its old slot (or all,
// when it was none of them) move down one.
void RememberExportFormat(TCommandCode code);

// The name of the first entry of the command-name table (entries 1-660)
// with the code: the picture of the format's menu line; empty when none.
std::string FindCommandPictureName(const TCommandName* table, TCommandCode code);
// Entry n (1-based) of the list with its caption and picture into line n of
// the popup; nothing when n exceeds count.
void FillFormatMenuEntry(TPopupList& list, int n, const TFormatEntry* entries, int count,
                         const TCommandName* table);
// Lines 1-3 from the recent codes at the offset (kRecentImportOffset or
// kRecentExportOffset) of block 21, a code no entry has giving an empty
// line; line 4 the line that opens the full list.
void FillRecentFormatLines(TPopupList& list, int offset, const TFormatEntry* entries, int count,
                           const TCommandName* table);
// The export list as the menus show it: entry 3193 takes the first 19
// characters of message 1709, entry 3112 those of message 2880.
void SetExportEntryCaption(TFormatEntry& entry);

// The two exports of the quick menu: the drawing as ".SLD" and the DIN/ISO
// program.
constexpr TCommandCode kQuickExportCodes[2] = {3131, 3107};

// The short import menu at the last mouse position. dispatch 1 runs the
// chosen import on the current layer at once; 0 only chooses. The code
// chosen (0 when cancelled); the command word is 0 afterwards.
TCommandCode ShowImportFormatMenu(uint8_t dispatch);
// The short export menu for the vector file, shown again after every export
// until cancelled.
void ShowExportFormatMenu(const std::string& fileName);
// Two fixed exports (".SLD" drawing, DIN/ISO program) of the vector file,
// shown again until cancelled.
void ShowQuickExportMenu(const std::string& fileName);
