// Surfaces through an outside converter.
#include "relief/machining/converter_import.h"

#include <array>
#include <string>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "relief/machining/mesh_relief_import.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/info_window.h"
#include "ui/popup_list.h"

namespace {

// Sends a surface file through an outside program the user has chosen and then hands over to the
// STL import. The program's path sits in a parameter block that the menu and each import read
// afresh, so a path chosen from the menu takes effect the next time either one runs. An import
// keeps a fixed order: path, input file, converter run, STL import, scratch file. An empty path,
// an empty file name or a failed start ends it before the later steps.
constexpr int16_t kMsgConverterImport = 2375;
constexpr int16_t kMsgConverterInfoFirst = 2376, kMsgConverterInfoLast = 2380;
constexpr int16_t kMsgConverterProgram = 9515;  // the program line's word
constexpr int16_t kMsgNoConverter = 9516;       // line 4 without a converter
constexpr uint8_t kConverterLineReady = 17, kConverterLineGrey = 19, kConverterChoiceLine = 33;

constexpr int16_t kMsgConverterNotStarted = 5106;

// A text shorter than eight characters comes back whole, since substr limits the count to what is
// there.
std::string FirstEight(int16_t message) { return GetMessageText(message, -kMessageTextMax).substr(0, 8); }

// Runs the converter and waits for it; one that cannot be started (moved,
// deleted, not a program) says so with its path, and nothing else follows.
bool RunConverter(const std::string& converter, const std::vector<std::string>& arguments) {
  // Each result other than kProgramNotStarted counts as true, so true means that the program was
  // started, not that its conversion worked.
  if (RunProgramPumping(converter, arguments) != kProgramNotStarted) return true;
  ShowTitledMessage(GetMessageText(kMsgConverterNotStarted, -kMessageTextMax) + "\r\n" + converter);
  return false;
}

}  // namespace

void RunConverterImport(const std::string& extension) {
  const std::string converter = ReadParamNameBlock(kConverterProgramBlock);
  if (converter.empty()) return;
  const std::string name = ChooseFileInKeptFolder(kMeshImportFolderBlock, extension, 0, 0);
  if (name.empty()) return;
  if (!RunConverter(converter, {HostFileArgument(name)})) return;
  ImportStlRelief("");
  CreateEmptyFile(kConverterScratchRelief);
}

void ChooseConverterProgram() {
  std::string name;
  RunFileDialog("", ".*", 0, name, 0);
  // An empty name leaves the converter chosen earlier in place.
  if (!name.empty()) WriteParamNameBlock(kConverterProgramBlock, name);
}

void ShowConverterImportMenu() {
  const std::string converter = ReadParamNameBlock(kConverterProgramBlock);
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = "Mastercam " + FirstEight(kMsgConverterImport);
  list.pictureName = "MasterCamBild";
  list.pictureWidth = 247;
  list.pictureHeight = 44;
  std::array<std::string, kPopupHelpLines> info{};
  // The offset from the first message is the index: 2376 to 2380 fill entries 0 to 4, so
  // kPopupHelpLines must be at least 5.
  for (int16_t m = kMsgConverterInfoFirst; m <= kMsgConverterInfoLast; ++m)
    info[size_t(m - kMsgConverterInfoFirst)] = GetMessageText(m, -kMessageTextMax);
  // The list holds a bare pointer into info, which therefore has to live until ShowPopupMenu has
  // returned.
  list.helpLines = info.data();
  const std::string word = FirstEight(kMsgConverterImport);
  list.captions[0] = word + " IGES";
  list.captions[1] = word + " VDA";
  list.captions[2] = word + " " + FirstEight(kMsgConverterProgram);
  list.captions[3] = converter.empty() ? GetMessageText(kMsgNoConverter, -kMessageTextMax) : converter;
  list.names[0] = list.names[1] = "IMPORT";
  list.names[2] = list.names[3] = "MasterCamIcon";
  const uint8_t style = converter.empty() ? kConverterLineGrey : kConverterLineReady;
  list.states[0] = list.states[1] = list.states[2] = style;
  list.states[3] = kConverterChoiceLine;
  ShowPopupMenu(list);
  // Results count from 1 while captions count from 0: captions[3], the path line, answers as case
  // 4.
  switch (list.result) {
    case 1: RunConverterImport(".IGS"); break;
    case 2: RunConverterImport(".VDA"); break;
    case 3:
      // Started without a file argument, and no STL import follows.
      if (!converter.empty()) RunConverter(converter, {});
      break;
    case 4: ChooseConverterProgram(); break;
    default: break;
  }
  UpdateWindowTitle(kVersionThousandths);
}
