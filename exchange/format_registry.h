// The import and export formats: the two format lists of the menus (caption
// and command code per entry), the row of every command code with its undo
// set, prompt caption and reader or writer, and the dispatcher that runs the
// row of the command word.
#pragma once

#include <cstdint>
#include <string>

#include "frame/program_state.h"

// Import codes run 3002-3030; every code of the export range first clears
// the graphic area.
constexpr TCommandCode kFirstImportCode = 3002;
constexpr TCommandCode kLastImportCode = 3030;
constexpr TCommandCode kFirstExportCode = 3100;
constexpr TCommandCode kLastExportCode = 3249;
// The export helpers' window: its command code and its caption.
constexpr TCommandCode kHelperWindowCode = 3193;
constexpr int16_t kMsgExportHelpers = 1709;

// --- the format lists ----------------------------------------------------------------

// One menu entry, 25 bytes: a length-prefixed string of 23 characters in
// use, the caption in characters 1-19 (blank padded), the command code in
// characters 20-23 as four decimal digits.
#pragma pack(push, 1)
struct TFormatEntry {
  uint8_t length = 0;
  char text[24] = {};
};
#pragma pack(pop)
static_assert(sizeof(TFormatEntry) == 25);

constexpr int kFormatCaptionChars = 19;
constexpr int kImportFormatCount = 19;
constexpr int kExportFormatCount = 25;

extern const TFormatEntry ImportFormatList[kImportFormatCount];
extern const TFormatEntry ExportFormatList[kExportFormatCount];

// The entry's text; an entry built from a caption and a code.
std::string FormatEntryText(const TFormatEntry& entry);
TFormatEntry MakeFormatEntry(const std::string& text);
// Characters 20-23 as a decimal number; 0 when they are not one.
TCommandCode GetFormatEntryCode(const TFormatEntry& entry);
// Characters 1-19 of the first entry of the list with the code; empty when
// no entry has it (code 0 never matches).
std::string FindFormatCaption(const TFormatEntry* list, int count, TCommandCode code);

// --- the rows of the dispatcher ------------------------------------------------------

// A reader or writer takes the file handed to the dispatcher and its
// automatic switch (1: repeat with the last settings, 0: ask them).
using TFormatAction = void (*)(const std::string& file, uint8_t automatic);
// A preview draws the file into the preview box of the file dialogs.
using TFormatPreview = void (*)(const std::string& file);

struct TExchangeFormat {
  TCommandCode code;
  const char* extension;   // default extension without the dot, "" when the user names it
  TFormatAction reader;    // import; nullptr when the code exports
  TFormatAction writer;    // export; nullptr when the code imports
  TFormatPreview preview;  // nullptr when the format has none
  const char* fuzzTarget;  // the libFuzzer target of the reader, nullptr without one
  int undoSet;             // imports: the undo snapshot taken before the reader (model/undo.h)
  const char* prompt;      // exports: the caption after message 193 on prompt line 1, nullptr for none
};

// The row of a command code, nullptr when the dispatcher has none for it.
const TExchangeFormat* FindExchangeFormat(TCommandCode code);

// The writers of the DIN/ISO rows: 3107 writes with the last machine type
// (automatic 1) or asks it (0); 3112 is the automatic export.
void WriteDinIsoProgram(const std::string& file, uint8_t automatic);
void WriteDinIsoAutoProgram(const std::string& file, uint8_t automatic);

// The view and settings codes the windows route through the dispatcher
// (1092, 1102, 1105, 1106, 1107, 1111, 1114, 7926): true for them.
bool IsExchangeViewCode(TCommandCode code);

// The import/export dispatcher for the command word (frame/program_state.h):
// an import flushes the vector store into the current layer, takes the row's
// undo snapshot and runs the reader; every code of the export range clears
// the graphic area, then its row shows its prompt and runs the writer; a
// view code works on the current view when fileName is the current layer's
// file, else on fileName alone. A pending error is reported last. True when
// the code has a row (also the rows that do nothing).
bool DispatchImportExport(const std::string& fileName, uint8_t automatic);
