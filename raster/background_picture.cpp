// The background picture and the background menu (see background_picture.h).
//
// Sections: kinds; loading; the ramp form; the menu.
#include "raster/background_picture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_state.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_picture_import.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "ui/packed_relief_decoder.h"
#include "ui/popup_list.h"
#include "view/redraw.h"
#include "view/relief_view.h"
#include "view/view_transform.h"

namespace {

constexpr int kBackgroundFileKind = 16;     // the file dialog's picture kinds
constexpr uint8_t kBgZoomAllKind = 7;
constexpr int16_t kMsgKindNotLoaded = 5037;
constexpr int16_t kMsgKindsLoaded = 5038;
constexpr char kBgResizeInMm = 'M';
constexpr int16_t kBgScreenBlock = 3;
constexpr int kBgSwitchByte = 10;
constexpr int kBgRampBytes = 11;
// The three switches exclude one another: the functions below clear all of them before setting
// one.
constexpr uint8_t kBgSwitchBits = kShowRelief | kShowRaster | kShowBackground;
// The display keeps these bits of byte 10 apart from the switches.
constexpr uint8_t kBgKeptDisplayBits = 0x30;
constexpr int kBgLowestPalette = 30;  // the relief ramp lies above
constexpr const char* kBgRasterName = "Scan0.TMP";
constexpr int16_t kBgMaxRamp = 10;

struct TBackgroundKind {
  const char* extension;
  int kind;
};
// Compared in this order.
constexpr TBackgroundKind kBackgroundKinds[] = {{".BMP", 1}, {".PCX", 2}, {".HRL", 3}, {".HRP", 4},
                                                {".GIF", 5}, {".JPG", 6}, {".JPEG", 6}};

}  // namespace

int GetBackgroundPictureKind(const std::string& fileName) {
  std::string extension = ExtensionPart(fileName);
  // Upper case on this side makes the comparison with the table ignore case, so "photo.jpeg" gives
  // 6. A name without a listed extension gives 0, which the loader refuses.
  UpperCaseString(extension);
  for (const TBackgroundKind& k : kBackgroundKinds)
    if (extension == k.extension) return k.kind;
  return 0;
}

// --- loading -----------------------------------------------------------------------------------------

namespace {

// The current relief aside as "RELAR1.BAK" (an older one goes).
void MoveReliefAside(const std::string& relief) {
  // The old copy goes even when there is no current relief. Otherwise RestoreReliefAside would
  // find it afterwards and bring back a relief from an earlier load.
  DeleteFileQuiet(kParkedReliefName);
  if (FileExistsQuiet(relief)) RenameFileQuiet(relief, kParkedReliefName);
}

// The parked relief back as the current relief, whatever the load did.
void RestoreReliefAside(const std::string& relief) {
  // Without a parked file there was no relief before the load, and nothing is put back.
  if (!FileExistsQuiet(kParkedReliefName)) return;
  DeleteFileQuiet(relief);
  RenameFileQuiet(kParkedReliefName, relief);
}

void ConvertBackgroundPicture(const std::string& fileName, int kind, const std::string& relief) {
  // Every reader writes to the current relief's name, which MoveReliefAside has cleared. Kind 3 is
  // copied as it stands, kind 4 is unpacked and the others are converted from pixels.
  switch (kind) {
    case 1: ReadBmp8AsRelief(fileName, relief); break;
    case 2: ReadPcxAsRelief(fileName, relief); break;
    case 3: CopyFileInBlocksWithProgress(fileName, relief); break;
    case 4: DecodePackedReliefFile(fileName, relief); break;
    case 5: ReadPictureAsRelief(fileName, 1, relief); break;
    case 6: ReadPictureAsRelief(fileName, 2, relief); break;
    default: assert(false && "a kind of the table"); break;
  }
  if (kind == 1 || kind == 5 || kind == 6) ZoomAllCurrentView(kBgZoomAllKind);
  // Only kind 5 asks for a size, and only when the reader produced rows.
  if (kind == 5 && GetFileByteSizeQuiet(relief) > kReliefHeaderBytes) ResizeReliefByDialog(kBgResizeInMm);
}

}  // namespace

bool LoadBackgroundPictureFile(const std::string& fileName) {
  const int kind = GetBackgroundPictureKind(fileName);
  if (kind == 0) {
    // A name typed with another extension: said, nothing touched.
    ShowTitledMessage(GetMessageText(kMsgKindNotLoaded, -39) + "\r\n" + fileName + "\r\n" +
                      GetMessageText(kMsgKindsLoaded, -39));
    return false;
  }
  const std::string relief = GetCurrentReliefFileName();
  // The order matters: park the relief, convert, move the result to the background's name, then
  // restore. Restoring earlier would delete the new picture, which still lies under the relief's
  // name.
  MoveReliefAside(relief);
  ConvertBackgroundPicture(fileName, kind, relief);
  // A reader that failed leaves no rows: the old background stays.
  const bool made = GetFileByteSizeQuiet(relief) > kReliefHeaderBytes;
  // The former background is replaced only here, once the new one is known to hold rows.
  if (made) RenameFileReplacing(relief, kBackgroundPictureName);
  else DeleteFileQuiet(relief);
  RestoreReliefAside(relief);
  QuietFileError = 0;
  return made;
}

bool LoadBackgroundPicture() {
  uint8_t folder[256] = {};
  GetParamBlock(kBackgroundFolderBlock, folder, sizeof folder);
  // The block holds a length byte followed by up to 255 characters, so the length cannot run past
  // the 256 bytes.
  const std::string start(reinterpret_cast<const char*>(folder + 1), folder[0]);
  std::string name;
  RunFileDialog(start, "", kBackgroundFileKind, name, 0);
  // An empty name means no file was chosen; the stored folder then stays unchanged.
  if (name.empty()) return false;
  std::string chosen;
  GetFileNamePart(name, 'D', chosen);
  // Clearing first removes the tail of a longer former path. The folder is stored before the load,
  // so it is remembered even when the picture cannot be read.
  std::memset(folder, 0, sizeof folder);
  folder[0] = uint8_t(std::min<size_t>(chosen.size(), 255));
  std::memcpy(folder + 1, chosen.data(), folder[0]);
  PutParamBlock(kBackgroundFolderBlock, folder, sizeof folder);
  return LoadBackgroundPictureFile(name);
}

// --- the ramp form ---------------------------------------------------------------------------------------

int EditBackgroundSettings() {
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(3889, -39);
  fields[0].kind = 'I';
  fields[0].width = 2;
  fields[0].lowerLimit = 1;
  fields[0].upperLimit = float(kBgMaxRamp);
  // One word carries both settings: its size is the first field and its sign the second. -4 shows
  // as 4 with the box set, and 0 is raised to 1, since a 0 could not carry the sign.
  fields[0].value = float(std::clamp<int>(std::abs(int(BackgroundDisplayWord)), 1, kBgMaxRamp));
  fields[1].caption = GetMessageText(3890, -39);
  fields[1].kind = 'B';
  fields[1].value = BackgroundDisplayWord < 0 ? 1.0f : 0.0f;
  // On cancel the word stays untouched and 0 is returned. After a normal exit only the variable
  // has changed; storing it is left to the caller.
  if (RunInputForm(GetMessageText(2028, -39), fields, 2) == 3) return 0;
  const int magnitude = std::clamp(RoundNearest(fields[0].value), 1, int(kBgMaxRamp));
  BackgroundDisplayWord = int16_t(fields[1].value != 0.0f ? -magnitude : magnitude);
  return 1;
}

// --- the menu ------------------------------------------------------------------------------------------

namespace {

bool BackgroundAvailable() {
  // The file must hold more than its header, and the palette must reach above entry 30, where the
  // ramp's colours lie.
  return GetFileByteSizeQuiet(kBackgroundPictureName) > kReliefHeaderBytes && PaletteSize > kBgLowestPalette;
}
bool ReliefAvailable() {
  return GetFileByteSizeQuiet(GetCurrentReliefFileName()) > kReliefHeaderBytes &&
         PaletteSize > kBgLowestPalette;
}
bool RasterAvailable() { return GetFileByteSizeQuiet(kBgRasterName) > 4; }

// The one switch on or off, the other two off.
void ToggleBackgroundSwitch(uint8_t bit) {
  // The state is read before the bits are cleared. Choosing the background while the relief is on
  // leaves only the background on; choosing it again turns all three off.
  const bool on = (DisplayFlags & bit) == 0;
  DisplayFlags = uint8_t(DisplayFlags & ~kBgSwitchBits);
  if (on) DisplayFlags |= bit;
}

// A switch that is on reports 1 even when its file is missing; otherwise 2 means it can be chosen
// and 3 that it cannot.
uint8_t BackgroundItemState(uint8_t bit, bool available) { return (DisplayFlags & bit) ? 1 : available ? 2 : 3; }

void StoreBackgroundSwitches() {
  uint8_t block[kBgRampBytes + 2] = {};
  // The block is read first so that its other bytes go back unchanged.
  GetParamBlock(kBgScreenBlock, block, sizeof block);
  // Bits 0x30 come from the stored byte, the rest from DisplayFlags: 0x35 stored and flags of 0x12
  // give 0x30 | 0x02 = 0x32.
  block[kBgSwitchByte] = uint8_t((block[kBgSwitchByte] & kBgKeptDisplayBits) | (DisplayFlags & ~kBgKeptDisplayBits));
  std::memcpy(block + kBgRampBytes, &BackgroundDisplayWord, 2);
  PutParamBlock(kBgScreenBlock, block, sizeof block);
}

}  // namespace

bool LoadBackgroundWithItsForm() {
  if (!LoadBackgroundPicture()) return false;
  // A cancelled form still counts as success, since the picture is already in place. Only the ramp
  // word is stored here, not the switches.
  if (EditBackgroundSettings() == 1) {
    uint8_t block[kBgRampBytes + 2] = {};
    GetParamBlock(kBgScreenBlock, block, sizeof block);
    std::memcpy(block + kBgRampBytes, &BackgroundDisplayWord, 2);
    PutParamBlock(kBgScreenBlock, block, sizeof block);
  }
  return true;
}

bool LoadAndShowBackground() {
  if (!LoadBackgroundPicture()) return false;
  // Changes the flags in memory only; ShowBackgroundMenu stores them when this returns true.
  DisplayFlags = uint8_t((DisplayFlags & ~kBgSwitchBits) | kShowBackground);
  return true;
}

std::array<uint8_t, 3> BackgroundMenuStates() {
  // The order must match the first three entries of the menu, because the states are copied there
  // by index.
  return {BackgroundItemState(kShowBackground, BackgroundAvailable()), BackgroundItemState(kShowRelief, ReliefAvailable()),
          BackgroundItemState(kShowRaster, RasterAvailable())};
}

void ShowBackgroundMenu() {
  // Availability is taken before the menu opens, and the choice below is judged by these values.
  const bool background = BackgroundAvailable(), relief = ReliefAvailable(), raster = RasterAvailable();
  TPopupList list;
  InitPopupList(list);
  list.title = GetMessageText(2028, -39);
  static constexpr TPopupEntry kEntries[] = {
      {2164, "RasterCut"}, {2029, "Relief"}, {2030, "Scanner"}, {2520, "HGRLADEN"}, {3891, "TEXEDIT"}};
  SetPopupEntries(list, kEntries);
  const std::array<uint8_t, 3> states = BackgroundMenuStates();
  for (size_t i = 0; i < states.size(); ++i) list.states[i] = states[i];
  ShowPopupMenu(list);
  bool changed = false;
  switch (list.result) {
    case 1:
      if (background) {
        ToggleBackgroundSwitch(kShowBackground);
        // With no background, the first entry loads one only if there is neither a relief nor a
        // raster to show; otherwise the choice does nothing.
        changed = true;
      } else if (!relief && !raster) {
        changed = LoadAndShowBackground();
      }
      break;
    case 2:
      if (relief) {
        ToggleBackgroundSwitch(kShowRelief);
        changed = true;
      }
      break;
    case 3:
      if (raster) {
        ToggleBackgroundSwitch(kShowRaster);
        changed = true;
      }
      break;
    case 4: changed = LoadAndShowBackground(); break;
    case 5: changed = EditBackgroundSettings() == 1; break;
    default: break;
  }
  // Storing once here covers both the switches and the ramp word, whichever entry changed them.
  if (changed) StoreBackgroundSwitches();
}

void RunBackgroundPictureCommand() { ShowBackgroundMenu(); }
