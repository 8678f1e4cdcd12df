// Text files in the editor form and the work text files.
#include "ui/text_files.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "model/drawing_file.h"
#include "platform/files.h"
#include "ui/file_dialogs.h"
#include "view/character_cells.h"

// Opens text files in the modal editor form, with captions from the message file and a window
// fitted beside the side panel. The functions that open a file settle its name and size and end in
// EditTextFileInEditor, which fills a request, runs the form and hands back its modified flag.
// Work text files are picked by their index in this table; 0 and 1 have empty names because their
// path comes from the file dialog. A separate search looks through PATH for the desktop's opener.
const char* const kWorkTextFiles[kWorkTextFileCount] = {
    "", "", "LAYERINH.TXT", "ADRESSE.TXT", "SERTXT.TXT", "MENUREC.TXT", "EIGENSCH.TMP", "ReliefVTR.TXT", "HS05.TMP"};

namespace {

// The editor's menu captions by message (0: the form's own caption).
constexpr int16_t kEditorMenuMessages[kEditorMenuCount] = {
    692, 5790, 598, 597, 0, 0, 3369, 3370, 3371, 3372, 5791, 3374, 5792, 3376, 3377, 3378, 3379};
// Pairs with kEditorMenuMessages by index, so both change together; 4 and 5, printer setup and
// print, have neither message nor length.
constexpr int16_t kEditorMenuLengths[kEditorMenuCount] = {19, 8, 29, 29, 0, 0, 20, 20, 20,
                                                           20, 20, 20, 20, 20, 20, 20, 20};
constexpr int16_t kEditorCaptionMessage = 1651;

std::string EditorRequestMessage(int16_t number, int16_t length) {
  return GetMessageText(number, int16_t(-std::min<int16_t>(length, 40)));
}

}  // namespace

TTextEditorRequest MakeTextEditorRequest(const std::string& fileName, int widthChars, int heightLines) {
  TTextEditorRequest r;
  r.caption = EditorRequestMessage(kEditorCaptionMessage, 16) + " - [" + fileName + "]";
  r.fileName = fileName;
  r.fontName = "Courier New";
  const int windowLeft = 0, windowTop = 0;
  const int panelLeft = MaxX - 168;
  const int areaWidth = DrawingArea.x2 - DrawingArea.x1;
  const int areaHeight = DrawingArea.y2 - DrawingArea.y1;
  // With MaxX 1023 and 75 columns panelLeft is 855 and left is 855 - 1 - 600 = 254, so the window
  // ends just before the panel. When the columns do not fit, left stops at 0.
  r.left = std::max(std::max(panelLeft - 1 - 8 * widthChars, 0), windowLeft);
  r.width = std::min(8 * widthChars, areaWidth);
  r.top = std::max(DrawingArea.y1 + 4, windowTop + 20);
  r.height = heightLines > 0 ? std::min(16 * heightLines, areaHeight - r.top)
                             : DrawingArea.y2 + 20 + windowTop - r.top;
  for (int i = 0; i < kEditorMenuCount; ++i)
    if (kEditorMenuMessages[i] != 0) r.menuCaptions[i] = EditorRequestMessage(kEditorMenuMessages[i], kEditorMenuLengths[i]);
  r.askCaption = EditorRequestMessage(3380, 20);
  r.askText = EditorRequestMessage(3381, 39);
  r.errorTitle = EditorRequestMessage(3382, 20);
  r.loadErrorText = EditorRequestMessage(3383, 20);
  r.saveErrorText = EditorRequestMessage(3384, 20);
  r.filter = EditorRequestMessage(3385, 20) + " (*.txt)|*.txt|" + EditorRequestMessage(3386, 20) + "|*.*";
  return r;
}

// The request is local, so the bounds the form writes back are dropped and the next opening is
// placed afresh. True means changed, not saved: the form reports it after "Nein" too.
bool EditTextFileInEditor(const std::string& fileName, int widthChars, int heightLines) {
  TTextEditorRequest request = MakeTextEditorRequest(fileName, widthChars, heightLines);
  const bool modified = RunTextEditor(request);
  PumpWindowMessages();
  UpdateMouseButtonState();
  return modified;
}

bool EditTextFileWide(const std::string& fileName) { return EditTextFileInEditor(fileName, 75, 0); }

// 20 lines become 25, which is 400 pixels before the area's limit; more than 95 lines count as
// 100.
bool EditTextFileSized(int widthChars, int lines, const std::string& fileName) {
  return EditTextFileInEditor(fileName, widthChars, std::min(lines + 5, 100));
}

bool EditTextFileIfExists(const std::string& fileName) {
  // A name with a colon or a leading backslash is taken as it is. Other names get the program
  // folder put directly in front, so that folder text has to end in its separator.
  const std::string full = fileName.find(':') == std::string::npos && (fileName.empty() || fileName[0] != '\\')
                               ? ProgramFolderName + fileName
                               : fileName;
  if (!plat::FileExists(full)) return false;
  return EditTextFileWide(full);
}

void OpenWorkTextFile(int number) {
  if (number < 0 || number >= kWorkTextFileCount) return;
  std::string name;
  if (number <= 1) {
    const std::string folder = ReadParamNameBlock(kWorkTextFolderBlock);
    RunFileDialog(folder, number == 1 ? ".SOR" : ".*", 10, name, 0);
    // An empty name means nothing was chosen, and the remembered folder stays.
    if (name.empty()) return;
    WriteParamNameBlock(kWorkTextFolderBlock, GetFileFolder(name));
    if (number == 1) return;
  } else {
    name = ProgramFolderName + kWorkTextFiles[number];
    if (!plat::FileExists(name)) {
      TFileRec f;
      AssignFileChecked(f, name);
      RewriteTextChecked(f);
      // Creating the file may have failed, so only an open one is closed; the editor starts in
      // either case.
      if (plat::IsOpen(f)) CloseFileChecked(f);
    }
  }
  EditTextFileWide(name);
}

void FindWriteProgram(std::string& path) {
  const char* envPath = std::getenv("PATH");
  std::string paths = envPath != nullptr ? envPath : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    const std::string dir = paths.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/xdg-open";
      if (plat::FileExists(plat::DosPathOf(candidate))) {
        // The bare name is stored, not the folder it was found in, so starting it relies on PATH
        // again.
        path = "xdg-open";
        return;
      }
    }
    start = end + 1;
  }
}
