// The scanner and clipboard menu.
#include "raster/scanner_menu.h"

#include <cstring>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"
#include "platform/scanner.h"
#include "platform/system.h"
#include "raster/raster_pictures.h"
#include "raster/raster_work_file.h"
#include "ui/file_dialogs.h"
#include "ui/popup_list.h"
#include "view/scan_raster_view.h"

namespace {

// Brings a picture into the raster from the clipboard, a SANE device or an external scanner
// program, chosen from a popup menu. The chosen source is remembered as one stored name: a prefix
// marks a device, anything else is the path of a program. A device's scan is written as a BMP file
// and then imported like a picture file left by a program. After a program has ended, a changed
// clipboard is tried first, then the known file names.
constexpr const char* kScannedFiles[] = {"HSCAN.PCX", "HSCAN.BMP", "HSCAN.TIF"};
constexpr int16_t kMsgPasteEntry = 1919;
constexpr int16_t kMsgChooseEntry = 1706;
constexpr int16_t kMsgHelpFirst = 2218;
constexpr int16_t kMsgHelpSecond = 2219;
constexpr int16_t kMsgScanFailed = 6101;
constexpr int16_t kMsgChooseProgram = 6102;
constexpr int16_t kMsgNoScannedPicture = 5039;  // two lines: 5039 and 5040
constexpr const char* kScannedBmp = "HSCAN.BMP";
constexpr int32_t kDefaultScanDpi = 300;

bool IsSaneDevice(const std::string& name) { return name.rfind(kSanePrefix, 0) == 0; }

enum TScannerAction { kPaste = 1, kScan, kChoose };

void PasteAndShow() {
  // Zero means nothing was pasted, so the stored settings and the view are left alone.
  if (PasteClipboardToRaster() == 0) return;
  SaveScanSettings();
  ShowScanRaster();
}

}  // namespace

// The order of the list decides when several files exist: PCX before BMP before TIF. An empty
// result means none was found.
std::string FindScannedPictureFile() {
  for (const char* name : kScannedFiles)
    if (TestFileExists(name)) return name;
  return "";
}

// Takes rows packed to whole bytes, top row first, and pads them to the 4-byte multiple that BMP
// asks for. A picture 100 wide and 50 high has 13 bytes a row in bits and 16 in the file, so the
// size is 62 + 16 * 50 = 862. bits must hold height * 13 bytes here.
std::vector<uint8_t> EncodeScanBmp(int32_t width, int32_t height, const std::vector<uint8_t>& bits) {
  const uint32_t rowBytes = uint32_t(width + 7) / 8, stored = (uint32_t(width) + 31) / 32 * 4;
  const uint32_t offset = 14 + 40 + 8, size = offset + stored * uint32_t(height);
  std::vector<uint8_t> b(size, 0);
  // Values go in byte by byte, lowest first, so the result does not depend on the byte order of
  // the machine.
  auto u16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  auto u32 = [&](size_t at, uint32_t v) { u16(at, v & 0xFFFF), u16(at + 2, v >> 16); };
  b[0] = 'B', b[1] = 'M';
  u32(2, size);
  u32(10, offset);
  u32(14, 40);
  u32(18, uint32_t(width));
  u32(22, uint32_t(height));
  u16(26, 1);
  u16(28, 1);
  u32(34, stored * uint32_t(height));
  u32(46, 2);
  // The fourth byte of this entry and all of entry 1 keep the zeros the vector was filled with.
  b[54] = b[55] = b[56] = 255;  // entry 0 white, entry 1 black
  for (int32_t r = 0; r < height; ++r)  // the bottom row first
    std::memcpy(&b[offset + stored * uint32_t(height - 1 - r)], &bits[size_t(r) * rowBytes], rowBytes);
  return b;
}

void ChooseScannerProgram() {
  const std::vector<std::string> devices = plat::ListScannerDevices();
  TPopupList list;
  InitPopupList(list);
  list.title = "Scanner";
  size_t count = 0;
  // One popup slot stays free for the program entry added after the devices.
  for (; count < devices.size() && count + 1 < size_t(kPopupEntries); ++count) {
    list.captions[count] = devices[count].substr(0, kPopupCaptionMax);
    list.names[count] = "Scanner";
  }
  list.captions[count] = GetMessageText(kMsgChooseProgram, -39);
  list.names[count] = "SPEICHE";
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  ShowPopupMenu(list);
  // Results count from 1. With two devices, 1 and 2 are the devices, 3 opens the file dialog, and
  // anything else leaves the stored choice as it is.
  if (list.result < 1 || size_t(list.result) > count + 1) return;
  if (size_t(list.result) <= count) {
    // The name comes from the device list, since the caption may have been cut to fit the popup.
    WriteParamNameBlock(kScannerProgramBlock, kSanePrefix + devices[size_t(list.result - 1)]);
    return;
  }
  std::string name;
  RunFileDialog("", ".EXE", 0, name, 0);
  if (!name.empty()) WriteParamNameBlock(kScannerProgramBlock, name);
}

namespace {

// A SANE scan written as "HSCAN.BMP"; false (with the reason shown) when
// the device gives no picture.
bool ScanWithSane(const std::string& device) {
  plat::TScannedPicture picture;
  std::string reason;
  const int32_t dpi = ScanRasterResolution > 0 ? ScanRasterResolution : kDefaultScanDpi;
  if (!plat::ScanLineArt(device, dpi, picture, reason)) {
    ShowErrorText(GetMessageText(kMsgScanFailed, -39) + " " + device + ": " + reason);
    return false;
  }
  const std::vector<uint8_t> bmp = EncodeScanBmp(picture.width, picture.height, picture.bits);
  // A failed write also gives false, so the caller does not import the file.
  return SaveWholeFileBytes(kScannedBmp, bmp.data(), bmp.size());
}

}  // namespace

void RunScannerProgram(const std::string& program) {
  // Old pictures go first, so that a file found afterwards comes from this run.
  for (const char* name : kScannedFiles) DeleteFileIfExists(name);
  if (IsSaneDevice(program)) {
    if (ScanWithSane(program.substr(std::string(kSanePrefix).size()))) ImportRasterPicture(kScannedBmp);
    return;
  }
  // Taken before the program starts: a picture already on the clipboard keeps its stamp and is not
  // mistaken for a new scan.
  const uint32_t stamp = plat::ClipboardPictureStamp();
  ReleaseMouseCapture();
  // The program starts in the current (work) folder, where bare names and
  // so its picture files are looked for.
  plat::RunArgumentListAndWait({plat::HostPathOf(program)});
  CaptureMouse();
  if (plat::ClipboardPictureStamp() != stamp && ClipboardHasBitmap()) {
    PasteAndShow();
    return;
  }
  const std::string file = FindScannedPictureFile();
  if (!file.empty()) {
    ImportRasterPicture(file);
    return;
  }
  // The program ended and left no picture where it is looked for: said.
  ShowTitledMessage(GetMessageText(kMsgNoScannedPicture, -39) + "\r\n" +
                    GetMessageText(kMsgNoScannedPicture + 1, -39));
}

void RunScannerMenu() {
  std::string program = ReadParamNameBlock(kScannerProgramBlock);
  // A program that is gone is also forgotten in the stored block. Device names are exempt, as they
  // are not files.
  if (!program.empty() && !IsSaneDevice(program) && !TestFileExists(program)) {
    program.clear();
    WriteParamNameBlock(kScannerProgramBlock, program);
  }
  TPopupList list;
  InitPopupList(list);
  list.title = "Scanner";
  list.pictureName = "ScannerLogo";
  list.pictureWidth = 50;
  list.pictureHeight = 38;
  std::string help[kPopupHelpLines];
  help[0] = GetMessageText(kMsgHelpFirst, -20);
  help[1] = GetMessageText(kMsgHelpSecond, -20);
  list.helpLines = help;
  std::vector<TScannerAction> actions;
  // The number of actions so far is the slot of the next entry, so captions and actions stay in
  // step when an entry is left out. With no clipboard picture but a stored program, result 2 reads
  // actions[1], which is kChoose.
  auto add = [&](const std::string& caption, const char* picture, TScannerAction action) {
    list.captions[actions.size()] = caption;
    list.names[actions.size()] = picture;
    actions.push_back(action);
  };
  if (ClipboardHasBitmap()) add(GetMessageText(kMsgPasteEntry, -29), "ZwiEinfgueg", kPaste);
  if (!program.empty()) add(program.substr(0, kPopupCaptionMax), "SCANNER", kScan);
  add(GetMessageText(kMsgChooseEntry, -20), "SPEICHE", kChoose);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  ShowPopupMenu(list);
  if (list.result < 1 || size_t(list.result) > actions.size()) return;
  switch (actions[size_t(list.result - 1)]) {
    case kPaste: PasteAndShow(); break;
    case kScan: RunScannerProgram(program); break;
    case kChoose: ChooseScannerProgram(); break;
  }
}
