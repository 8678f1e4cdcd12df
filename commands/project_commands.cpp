// The project commands (project_commands.h).
//
// Sections: names and messages; archive commands; the drawing of the
// project; the question; the three commands.
#include "commands/project_commands.h"

#include <algorithm>
#include <vector>

#include "commands/drawing_file_commands.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/drawing_load.h"
#include "model/layer_files.h"
#include "model/project_file.h"
#include "model/text_job.h"
#include "model/vector_store.h"
#include "platform/archive.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/info_window.h"
#include "ui/panels.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/redraw.h"

namespace {

// --- names and messages ------------------------------------------------------------------------------
constexpr int16_t kProjectFolderBlock = 20;  // folder of the last project file
constexpr int16_t kDrawingFolderBlock = 9;
constexpr int16_t kDrawingNameBlock = 26;
constexpr uint32_t kClearAllWorkFiles = 65535;
constexpr int kMsgSaveDrawing = 606, kMsgOpen = 598;
constexpr int kMsgNothingToSave = 42;
constexpr int kMsgQuestionFolder = 2455, kMsgSaveChanges = 40;
constexpr int kMsgSave = 4002, kMsgDelete = 609, kMsgCancel = 4004;
constexpr int kMsgOpenInFolder1 = 2309, kMsgOpenInFolder2 = 2310;
constexpr int kMsgSaveInFolder1 = 2311, kMsgSaveInFolder2 = 2312;
constexpr int kMsgUnknownProject = 5600;  // a tag other than 1 or 2
constexpr int kMsgDamagedProject = 5601;  // cut short, bad archive
constexpr int kMsgEntriesSkipped = 5602;  // names leaving the folder
constexpr int kListTop = 28, kListStep = 11;
constexpr int kListWidth = 220, kListBottom = 159;
constexpr int kSkippedNamesShown = 4;

std::string Text(int number) { return GetMessageText(int16_t(number), -39); }

bool SameFolder(const std::string& a, const std::string& b) { return plat::LowerAscii(a) == plat::LowerAscii(b); }

std::string UpperExt(const std::string& name) {
  const size_t slash = name.find_last_of('\\');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = name.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return ext;
}

bool IsCurrentNameInProject(const std::string& name) {
  const size_t slash = name.find_last_of('\\');
  return !name.empty() && slash != std::string::npos && slash + 1 < name.size() &&
         SameFolder(GetFileFolder(name), ProjectFolderPath()) && UpperExt(name) == ".SLD";
}

void ShowRefusal(int number, const std::string& name) { ShowTitledMessage(Text(number) + "\r\n" + name); }

// --- the question ------------------------------------------------------------------------------------
// The folder's files in a grey panel at the right edge of the window.
void ShowProjectFolderList(const TPopupFrame& frame) {
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, "[..\\PROJECT\\]", frame.bottom);
  SetPenColor(274);
  const int room = frame.right - frame.left - 16;
  int y = frame.top + kListTop;
  for (std::string name : ListFolderFiles(ProjectFolderPath())) {
    if (y + kListStep > frame.bottom) break;
    while (!name.empty() && MeasureTextWidth(name) > room) name.pop_back();
    DrawScreenText(frame.left + 8, y, name);
    y += kListStep;
  }
}

// 1 save, 2 delete, 0 or 3 cancel.
int16_t AskProjectQuestion() {
  int16_t answer = 0;
  AskWithPictureButtons("Project", Text(kMsgQuestionFolder) + " PROJECT \r\n" + Text(kMsgSaveChanges),
                        Text(kMsgSave), "SpeichUnter", Text(kMsgDelete), "LOESCHEN", Text(kMsgCancel), "Abbruch", 0,
                        0, answer);
  return answer;
}

void EmptyProject() {
  ClearWorkFiles(kClearAllWorkFiles);
  DeleteAllFilesInFolder(ProjectFolderPath());
}

}  // namespace

// --- archive commands ------------------------------------------------------------------------------------
int32_t RunArchiveCommandChecked(const std::string& command) {
  std::string out;
  const int32_t result = plat::RunArchiveCommand(0, command, out);
  if (result != plat::kArchiveOk) ShowTitledMessage("Error UNLHA32.DLL " + std::to_string(result) + "!");
  plat::IoResult();
  return result;
}

bool UnpackProjectFile(const std::string& name) {
  TProjectHead head;
  const TProjectHeadState state = ReadProjectHead(name, head);
  if (state == TProjectHeadState::kUnknownTag) {
    ShowRefusal(kMsgUnknownProject, name);
    return false;
  }
  if (state != TProjectHeadState::kGood) {
    ShowRefusal(kMsgDamagedProject, name);
    return false;
  }
  // The archive is copied aside (not into the folder) and checked whole
  // before anything in the folder changes.
  const std::string folder = ProjectFolderPath();
  const std::string archive = DataFolderName + kProjectArchiveName;
  if (!CopyProjectArchive(name, head, archive)) {
    ShowRefusal(kMsgDamagedProject, name);
    return false;
  }
  std::string out;
  int32_t result = plat::RunArchiveCommand(0, "T \"" + archive + "\"", out);
  if (result != plat::kArchiveOk) {
    DeleteFileIfExists(archive);
    if (result == plat::kArchiveDamaged)
      ShowRefusal(kMsgDamagedProject, name);
    else
      ShowTitledMessage("Error UNLHA32.DLL " + std::to_string(result) + "!");
    return false;
  }
  DeleteAllFilesInFolder(folder);
  result = plat::RunArchiveCommand(0, "X \"" + archive + "\" \"" + folder + "\"", out);
  if (result == plat::kArchiveSkippedEntries) {
    std::string names;
    size_t at = 0;
    for (int i = 0; i < kSkippedNamesShown && at < out.size(); ++i) {
      const size_t end = std::min(out.find("\r\n", at), out.size());
      names += "\r\n" + out.substr(at, std::min<size_t>(end - at, 39));
      at = end + 2;
    }
    ShowTitledMessage(Text(kMsgEntriesSkipped) + names);
  } else if (result != plat::kArchiveOk) {
    ShowTitledMessage("Error UNLHA32.DLL " + std::to_string(result) + "!");
  }
  CheckIoResult();
  DeleteFileIfExists(archive);
  ChangeDirectory(DataFolderName);
  return result == plat::kArchiveOk || result == plat::kArchiveSkippedEntries;
}

// --- the drawing of the project ------------------------------------------------------------------------------
void SaveProjectDrawing() {
  if (!PrepareDrawingForSave()) return;
  if (!IsCurrentNameInProject(ReadParamNameBlock(kDrawingNameBlock)))
    WriteParamNameBlock(kDrawingNameBlock, ProjectFolderPath() + kProjectDrawingName);
  SaveDrawing(0);
}

void LoadProjectDrawing(const std::string& name) {
  ClearVectorStore();
  LoadSldDrawing(name, 0);
  WriteParamNameBlock(kDrawingNameBlock, name);
  SaveParamFileSafely();
  if (WindowTitleHook != nullptr) WindowTitleHook();
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

namespace {
// The drawing saved into the project folder as a step of saving the project
// file target: a failure names the project file with its cause, in one box.
bool SaveProjectDrawingFor(const std::string& target) {
  const std::string name = ReadParamNameBlock(kDrawingNameBlock);
  const std::string into = IsCurrentNameInProject(name) ? name : ProjectFolderPath() + kProjectDrawingName;
  WholeFileSavePartOf = target;
  const bool written = SaveDrawingToFile(into, 0);
  WholeFileSavePartOf.clear();
  // The drawing takes the name only once saved under it.
  if (written && into != name) {
    WriteParamNameBlock(kDrawingNameBlock, into);
    if (WindowTitleHook != nullptr) WindowTitleHook();
  }
  return written;
}
}  // namespace

// --- the three commands -------------------------------------------------------------------------------------
bool SaveProjectFile() {
  // The project file is chosen first, so that a failure on the way is told
  // once with its name; the drawing is saved into the folder after that.
  const bool drawing = PrepareDrawingForSave();
  const std::string folder = ProjectFolderPath();
  // Nothing drawn and nothing in the folder: no file to write, and the
  // user is told so instead of seeing the command do nothing.
  if (!drawing && !AnyFileMatches(folder + "*.*")) {
    ShowTitledMessage(Text(kMsgNothingToSave));
    return false;
  }
  const std::string note(reinterpret_cast<const char*>(TextJobHead.note.lines[0] + 1),
                         std::min<size_t>(TextJobHead.note.lines[0][0], kFileNoteLineChars));
  ShowPromptLine(0, note, 260, 12);
  ShowPromptLine(1, "PROJECT " + Text(kMsgSaveDrawing), 260, 274);
  std::string target;
  RunFileDialog(ReadParamNameBlock(kProjectFolderBlock), ".PRO", 0, target, 1);
  if (target.empty()) {
    RestoreGraphicArea();
    return false;
  }
  // Into the folder it packs: refused, and nothing there is touched.
  if (SameFolder(GetFileFolder(target), folder)) {
    ShowTitledMessage(Text(kMsgSaveInFolder1) + "\r\n" + Text(kMsgSaveInFolder2));
    RestoreGraphicArea();
    return false;
  }
  WriteParamNameBlock(kProjectFolderBlock, GetFileFolder(target));
  SaveParamFileSafely(false);  // a step of the project save: a failure goes to the journal
  // A drawing that could not be saved whole stops the project save: its box
  // named the project file, and nothing is packed or written.
  if (drawing && !SaveProjectDrawingFor(target)) {
    RestoreGraphicArea();
    return false;
  }
  const std::string archive = folder + kProjectArchiveName;
  DeleteFileIfExists(archive);  // a leftover must not be taken for this pack
  ChangeDirectory(folder);
  const int32_t result = RunArchiveCommandChecked("A ERG *.*");
  CheckIoResult();
  ChangeDirectory(DataFolderName);
  bool written = false;
  if (result == plat::kArchiveOk && TestPlainFileExists(archive))
    written = WriteProjectFile(archive, target, FormatVersionLine(), TextJobHead.note);
  DeleteFileIfExists(archive);
  RestoreGraphicArea();
  return written;
}

void AskSaveAndClearProject() {
  SaveProjectDrawing();
  const std::string folder = ProjectFolderPath();
  if (!FolderHasFiles(folder)) {
    EmptyProject();
    return;
  }
  TPopupFrame frame{};
  frame.left = int16_t(MaxX - kListWidth);
  frame.right = MaxX;
  frame.top = 0;
  frame.bottom = kListBottom;
  OpenPopupFrame(frame);
  ShowProjectFolderList(frame);
  const int16_t answer = AskProjectQuestion();
  ClosePopupFrame(frame);
  // Emptied only on a written project or an explicit delete.
  if (answer == 1) {
    if (SaveProjectFile()) EmptyProject();
  } else if (answer == 2 || answer > 3) {
    EmptyProject();
  }
}

void OpenProjectFile() {
  SaveProjectDrawing();
  const std::string folder = ProjectFolderPath();
  if (FolderHasFiles(folder)) {
    const int16_t answer = AskProjectQuestion();
    if (answer == 0 || answer == 3) return;
    if (answer == 1 && !SaveProjectFile()) return;
  }
  ShowPromptLine(1, "PROJECT " + Text(kMsgOpen), 260, 274);
  std::string name;
  RunFileDialog(ReadParamNameBlock(kProjectFolderBlock), "", 14, name, 0);
  if (name.empty()) {
    RestoreGraphicArea();
    return;
  }
  WriteParamNameBlock(kProjectFolderBlock, GetFileFolder(name));
  SaveParamFileSafely();
  if (UpperExt(name) != ".PRO") {
    OpenDrawingFile(name, 0);
  } else if (SameFolder(GetFileFolder(name), folder)) {
    ShowTitledMessage(Text(kMsgOpenInFolder1) + "\r\n" + Text(kMsgOpenInFolder2));
  } else if (UnpackProjectFile(name)) {
    WriteParamNameBlock(kDrawingFolderBlock, folder);
    SaveParamFileSafely();
    DrawPanelBackground();
    std::string single;
    if (TestPlainFileExists(folder + kProjectDrawingName)) {
      LoadProjectDrawing(folder + kProjectDrawingName);
    } else {
      const int found = FindSingleFile(folder + "*.SLD", single);
      if (found == 1) LoadProjectDrawing(folder + single);
      if (found == 2) OpenDrawingWithDialog(0);
    }
  }
  RestoreGraphicArea();
}
