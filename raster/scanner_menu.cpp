// The scanner and clipboard menu.
#include "raster/scanner_menu.h"

#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "platform/files.h"
#include "platform/system.h"
#include "raster/raster_pictures.h"
#include "raster/raster_work_file.h"
#include "ui/file_dialogs.h"
#include "ui/popup_list.h"
#include "view/scan_raster_view.h"

namespace {

constexpr const char* kScannedFiles[] = {"HSCAN.PCX", "HSCAN.BMP", "HSCAN.TIF"};
constexpr int16_t kMsgPasteEntry = 1919;
constexpr int16_t kMsgChooseEntry = 1706;
constexpr int16_t kMsgHelpFirst = 2218;
constexpr int16_t kMsgHelpSecond = 2219;

enum TScannerAction { kPaste = 1, kScan, kChoose };

void PasteAndShow() {
  if (PasteClipboardToRaster() == 0) return;
  SaveScanSettings();
  ShowScanRaster();
}

}  // namespace

std::string FindScannedPictureFile() {
  for (const char* name : kScannedFiles)
    if (TestFileExists(name)) return name;
  return "";
}

void ChooseScannerProgram() {
  std::string name;
  RunFileDialog("", ".EXE", 0, name, 0);
  if (!name.empty()) WriteParamNameBlock(kScannerProgramBlock, name);
}

void RunScannerProgram(const std::string& program) {
  for (const char* name : kScannedFiles) DeleteFileIfExists(name);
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
  if (!file.empty()) ImportRasterPicture(file);
}

void RunScannerMenu() {
  std::string program = ReadParamNameBlock(kScannerProgramBlock);
  if (!program.empty() && !TestFileExists(program)) {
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
