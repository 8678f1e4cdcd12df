// The format picture menus and the recent formats.
#include "exchange/format_menus.h"

#include <cstring>
#include <vector>

#include "commands/command_names.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"

namespace {

constexpr int16_t kMsgExportTitle = 193;
constexpr int16_t kMsgAllFormats = 383;
constexpr int16_t kMsgImportTitle = 2375;
constexpr int16_t kMsgIsoAutoExport = 2880;
constexpr int16_t kMenuPictureWidth = 60;
constexpr int16_t kMenuPictureHeight = 36;
constexpr int kAllFormatsLine = kRecentFormatSlots + 1;
constexpr uint8_t kExportStoreViewKind = 20;  // the vector store in the current layer colour

// Kept at file level so that it outlives the popups that refer to it.
const std::string kEmptyHelpLines[kPopupHelpLines];

// --- block 21 ------------------------------------------------------------------------

struct TRecentBlock {
  uint8_t bytes[kRecentFormatBlockSize] = {};
};

// Read anew on each call, so codes stored by an export a moment ago are seen at once.
TRecentBlock ReadRecentBlock() {
  TRecentBlock block;
  GetParamBlock(kRecentFormatBlock, block.bytes, kRecentFormatBlockSize);
  return block;
}

// Slots count from 1 and take two bytes each: export slot 2 lies at 291 + 2 = 293. The odd offsets
// are why the code is copied with memcpy. The three import slots end at byte 290, just before the
// exports begin.
TCommandCode SlotCode(const TRecentBlock& block, int offset, int slot) {
  uint16_t code = 0;
  std::memcpy(&code, block.bytes + offset + 2 * (slot - 1), 2);
  return code;
}

void SetSlotCode(TRecentBlock& block, int offset, int slot, TCommandCode code) {
  const uint16_t value = uint16_t(code);
  std::memcpy(block.bytes + offset + 2 * (slot - 1), &value, 2);
}

// A slot outside 1 to 3 gives 0, the same as an unused slot holding 0.
TCommandCode RecentCode(int offset, int slot) {
  if (slot < 1 || slot > kRecentFormatSlots) return 0;
  return SlotCode(ReadRecentBlock(), offset, slot);
}

// --- menu texts ----------------------------------------------------------------------

std::string MenuTitle(int16_t message) {
  std::string title = GetMessageText(message, 8);
  TrimTrailingBlanks(title);
  return title;
}

std::string AllFormatsCaption() {
  std::string caption = GetMessageText(kMsgAllFormats, 8);
  TrimTrailingBlanks(caption);
  TrimLeadingBlanks(caption);
  return caption;
}

// The common set-up of every format menu.
void PrepareFormatMenu(TPopupList& list, int16_t x, int16_t y, const char* picture, int16_t titleMessage) {
  InitPopupList(list);
  list.x = x;
  list.y = y;
  list.pictureName = picture;
  list.pictureWidth = kMenuPictureWidth;
  list.pictureHeight = kMenuPictureHeight;
  list.helpLines = kEmptyHelpLines;
  list.title = MenuTitle(titleMessage);
}

// Lines count from 1, the arrays from 0. Both texts are cut to what the popup can hold.
void SetMenuLine(TPopupList& list, int n, const std::string& caption, const std::string& picture) {
  list.captions[n - 1] = caption.substr(0, kPopupCaptionMax);
  list.names[n - 1] = picture.substr(0, kPopupIconNameMax);
}

int16_t PopupX() { return MouseX; }
int16_t PopupY() { return int16_t(MouseY - 32); }

// The command word must be set first, because the dispatcher reads the format from it. The 0 marks
// a choice made by hand, so formats with a menu of their own show it.
void DispatchChosen(TCommandCode code, const std::string& file) {
  CommandWord = code;
  DispatchImportExport(file, 0);
  ResetDrawingArea();
}

// --- full lists ----------------------------------------------------------------------

TCommandCode ShowAllImportFormats(const TFormatEntry* entries, const TCommandName* table, uint8_t dispatch) {
  TPopupList list;
  PrepareFormatMenu(list, PopupX(), PopupY(), "ImportBild", kMsgImportTitle);
  for (int n = 1; n <= kImportFormatCount; ++n) FillFormatMenuEntry(list, n, entries, kImportFormatCount, table);
  ShowPopupMenu(list);
  if (list.result < 1 || list.result > kImportFormatCount) return 0;
  const TCommandCode code = GetFormatEntryCode(entries[list.result - 1]);
  CommandWord = code;
  // Remembered before the import runs, so the format is kept whether or not the import succeeds,
  // and also when the caller only wanted a choice.
  RememberImportFormat(code);
  if (dispatch == 1) DispatchImportExport(GetCurrentLayerFileName(), 0);
  ResetDrawingArea();
  return code;
}

// Stays open after each export so that several formats can be written in a row; leaving it returns
// to the short menu that opened it.
void ShowAllExportFormats(const TFormatEntry* entries, const TCommandName* table, const std::string& file) {
  TPopupList list;
  PrepareFormatMenu(list, PopupX(), PopupY(), "ExportBild", kMsgExportTitle);
  for (int n = 1; n <= kExportFormatCount; ++n) FillFormatMenuEntry(list, n, entries, kExportFormatCount, table);
  for (;;) {
    // The same list is shown again, so the previous choice is wiped first.
    list.result = -1;
    ShowPopupMenu(list);
    if (list.result < 1 || list.result > kExportFormatCount) break;
    const TCommandCode code = GetFormatEntryCode(entries[list.result - 1]);
    RememberExportFormat(code);
    DispatchChosen(code, file);
  }
  CommandWord = 0;
}

}  // namespace

// --- recent formats ------------------------------------------------------------------

TCommandCode GetRecentImportCode(int slot) { return RecentCode(kRecentImportOffset, slot); }
TCommandCode GetRecentExportCode(int slot) { return RecentCode(kRecentExportOffset, slot); }

// With 3026, 3002, 3008 stored, 3014 gives 3014, 3026, 3002 and the oldest drops out. A code
// already stored returns before anything is written, so unlike an export it does not move to the
// front.
void RememberImportFormat(TCommandCode code) {
  TRecentBlock block = ReadRecentBlock();
  for (int slot = 1; slot <= kRecentFormatSlots; ++slot) {
    if (SlotCode(block, kRecentImportOffset, slot) == code) return;
  }
  // Runs from the last slot upwards, so each code is read before it is overwritten.
  for (int slot = kRecentFormatSlots; slot > 1; --slot)
    SetSlotCode(block, kRecentImportOffset, slot, SlotCode(block, kRecentImportOffset, slot - 1));
  SetSlotCode(block, kRecentImportOffset, 1, code);
  PutParamBlock(kRecentFormatBlock, block.bytes, kRecentFormatBlockSize);
}

// With 3104, 3105, 3106 stored, choosing 3105 finds slot 2 and gives 3105, 3104, 3106; the third
// stays where it is. A new 3102 finds no slot, moves all three and gives 3102, 3104, 3105. Slot 1
// is what the automatic hand-over later repeats.
void RememberExportFormat(TCommandCode code) {
  TRecentBlock block = ReadRecentBlock();
  int from = kRecentFormatSlots;
  for (int slot = 1; slot <= kRecentFormatSlots; ++slot) {
    if (SlotCode(block, kRecentExportOffset, slot) == code) {
      from = slot;
      break;
    }
  }
  for (int slot = from; slot > 1; --slot)
    SetSlotCode(block, kRecentExportOffset, slot, SlotCode(block, kRecentExportOffset, slot - 1));
  SetSlotCode(block, kRecentExportOffset, 1, code);
  PutParamBlock(kRecentFormatBlock, block.bytes, kRecentFormatBlockSize);
}

// --- menu lines ----------------------------------------------------------------------

std::string FindCommandPictureName(const TCommandName* table, TCommandCode code) {
  // Code 0 stands for an empty slot, so it gets no picture and the table is not searched.
  if (table == nullptr || code == 0) return std::string();
  int16_t found = int16_t(code);
  std::string name;
  LookupCommandNameIn(table, found, name);
  return name;
}

void FillFormatMenuEntry(TPopupList& list, int n, const TFormatEntry* entries, int count,
                         const TCommandName* table) {
  // Also guards the popup's own limit, so a format list longer than the popup is cut off and does
  // not write past its arrays.
  if (n < 1 || n > count || n > kPopupEntries) return;
  const TFormatEntry& entry = entries[n - 1];
  SetMenuLine(list, n, FormatEntryText(entry).substr(0, kFormatCaptionChars),
              FindCommandPictureName(table, GetFormatEntryCode(entry)));
}

// Caption and picture are looked up separately: the caption in the given format list, the picture
// in the command-name table. Code 0 finds neither and leaves the line blank.
void FillRecentFormatLines(TPopupList& list, int offset, const TFormatEntry* entries, int count,
                           const TCommandName* table) {
  const TRecentBlock block = ReadRecentBlock();
  for (int slot = 1; slot <= kRecentFormatSlots; ++slot) {
    const TCommandCode code = SlotCode(block, offset, slot);
    SetMenuLine(list, slot, FindFormatCaption(entries, count, code), FindCommandPictureName(table, code));
  }
  SetMenuLine(list, kAllFormatsLine, AllFormatsCaption(), "ALLEFUNKT");
}

// The entry is put together again in its fixed layout. The message text is padded or cut to 19
// characters so that the code lands on characters 20 to 23, where GetFormatEntryCode looks for it.
// All other entries are left alone.
void SetExportEntryCaption(TFormatEntry& entry) {
  const TCommandCode code = GetFormatEntryCode(entry);
  int16_t message = 0;
  if (code == kHelperWindowCode) message = kMsgExportHelpers;
  if (code == 3112) message = kMsgIsoAutoExport;
  if (message == 0) return;
  std::string caption = GetMessageText(message, kFormatCaptionChars);
  caption.resize(kFormatCaptionChars, ' ');
  entry = MakeFormatEntry(caption + std::to_string(code));
}

// --- the menus -----------------------------------------------------------------------

TCommandCode ShowImportFormatMenu(uint8_t dispatch) {
  TFormatEntry entries[kImportFormatCount];
  // A working copy of the constant list, handed on to the full menu as well.
  std::memcpy(entries, ImportFormatList, sizeof entries);
  const TRecentBlock block = ReadRecentBlock();
  std::vector<TCommandName> table(kCommandNameCount);
  BuildCommandNameTable(table.data());

  TPopupList list;
  PrepareFormatMenu(list, PopupX(), PopupY(), "ImportBild", kMsgImportTitle);
  FillRecentFormatLines(list, kRecentImportOffset, entries, kImportFormatCount, table.data());
  ShowPopupMenu(list);

  TCommandCode chosen = 0;
  // An empty recent line gives code 0, which the dispatcher does not know, so the result equals
  // that of a cancelled menu.
  if (list.result >= 1 && list.result <= kRecentFormatSlots) {
    // A recent format keeps its place in the list.
    chosen = SlotCode(block, kRecentImportOffset, list.result);
    CommandWord = chosen;
    if (dispatch == 1) DispatchImportExport(GetCurrentLayerFileName(), 0);
    ResetDrawingArea();
  } else if (list.result == kAllFormatsLine) {
    chosen = ShowAllImportFormats(entries, table.data(), dispatch);
  }
  CommandWord = 0;
  return chosen;
}

void ShowExportFormatMenu(const std::string& fileName) {
  ViewKind = kExportStoreViewKind;
  TFormatEntry entries[kExportFormatCount];
  std::memcpy(entries, ExportFormatList, sizeof entries);
  // The captions are replaced in the local copy only; ExportFormatList itself stays as it is.
  for (TFormatEntry& entry : entries) SetExportEntryCaption(entry);
  std::vector<TCommandName> table(kCommandNameCount);
  BuildCommandNameTable(table.data());

  TPopupList list;
  PrepareFormatMenu(list, DrawingArea.x2, PopupY(), "ExportBild", kMsgExportTitle);
  for (;;) {
    // Filled again on every round, because the export just made may have changed the order of the
    // recent codes.
    FillRecentFormatLines(list, kRecentExportOffset, entries, kExportFormatCount, table.data());
    list.result = -1;
    ShowPopupMenu(list);
    if (list.result >= 1 && list.result <= kRecentFormatSlots) {
      const TCommandCode code = GetRecentExportCode(list.result);
      if (code != 0) RememberExportFormat(code);  // an empty line is no format to keep
      DispatchChosen(code, fileName);
    } else if (list.result == kAllFormatsLine) {
      ShowAllExportFormats(entries, table.data(), fileName);
    } else {
      break;
    }
  }
}

// The two lines must keep the order of kQuickExportCodes, from which the code is taken by line
// number. This menu does not add its exports to the recent formats.
void ShowQuickExportMenu(const std::string& fileName) {
  TPopupList list;
  PrepareFormatMenu(list, PopupX(), PopupY(), "ExportBild", kMsgExportTitle);
  SetMenuLine(list, 1, "Marvek SLD", "SpeichUnter");
  SetMenuLine(list, 2, "DIN/ISO", "MaschFraes");
  for (;;) {
    list.result = -1;
    ShowPopupMenu(list);
    if (list.result < 1 || list.result > 2) break;
    DispatchChosen(kQuickExportCodes[list.result - 1], fileName);
  }
}
