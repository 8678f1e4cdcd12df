/*
 * Leads commands, menu entries and clicks in the drawing to the text editor, and changes the
 * stored text lines as a whole. Dispatched commands and picked lines run inside a guard object
 * that prepares the drawing area and resets it at scope end. The lines live in a job file;
 * TextJobHead, CurrentTextLineNumber and CurrentTextParams hold its head and current line in
 * memory, so the head is reloaded before its line count is used. Operations on the lines take
 * their undo snapshot before the first change and redraw afterwards.
 */
#include "text/text_sign_entries.h"

#include <algorithm>
#include <cstring>

#include "cad/marking_commands.h"
#include "cad/mouse_selection.h"
#include "commands/input_wait.h"
#include "commands/menu_bar.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/checked_files.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/path_errors.h"
#include "platform/files.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "text/text_conversion.h"
#include "text/text_editor.h"
#include "text/text_exchange.h"
#include "text/text_line_marks.h"
#include "text/text_line_operations.h"
#include "text/text_line_picking.h"
#include "text/text_paragraphs.h"
#include "text/text_placement.h"
#include "text/serial_plates.h"
#include "text/scale_generator.h"
#include "text/sign_window.h"

namespace {

constexpr int16_t kTextModuleSubMode = 5;
constexpr int16_t kPageTitle = 2632;
constexpr int16_t kNoMarkedContours = 82;
constexpr int16_t kNothingToEdit = 42;
constexpr int16_t kRemoveContoursQuestion = 484;
constexpr int16_t kMsgTextJobFull = 3849;  // "Mehr als 4000 Textzeilen"
constexpr int kTextFolderBlock = 50;
constexpr int kImportLines = 4000;
constexpr int kFrameColour = 13;

// The frame of the text windows: the module's sub-mode, a cleared drawing
// area and the vector store back in its layer; the side menu comes back
// afterwards when asked.
class TTextWindowFrame {
 public:
  // The side menu number is taken before the body runs, so it is the one shown before the window
  // opened.
  TTextWindowFrame() : sideMenu_(SideMenuNumber) {
    CommandSubMode = kTextModuleSubMode;
    ResetDrawingArea();
    FlushVectorStoreToCurrentLayer();
  }
  // Runs at scope end, also on an early return. The side menu comes last, after the area is reset
  // and a pending error is reported.
  ~TTextWindowFrame() {
    CommandSubMode = 0;
    ResetDrawingArea();
    ReportGlobalError();
    if (restoreMenu_) ShowSideMenu(sideMenu_);
  }
  void RestoreSideMenuAfterwards() { restoreMenu_ = true; }
  int16_t SideMenu() const { return sideMenu_; }

 private:
  int16_t sideMenu_;
  bool restoreMenu_ = false;
};

// The view kinds of the drawing, in which a click may open a text line.
bool IsDrawingViewKind(uint8_t kind) {
  return kind == 2 || kind == 5 || kind == 7 || kind == 11 || (kind >= 13 && kind <= 19) || kind == 22;
}

bool HasAnyTextLine() {
  ReloadTextJobHead();
  return TextJobHead.lineCount > 0;
}

void RedrawTexts() {
  ReloadTextJobHead();
  LoadCurrentTextLine(1);
  RedrawWithExtent(LayoutArea, 2);
}

// Lines of a text file: its line ends, and a last line without one.
int32_t CountTextFileLines(const std::string& name) {
  const int64_t size = GetFileByteSize(name);
  // An empty, unreadable or over 1 GiB file counts as 0 lines, which the caller takes as nothing
  // to import. The limit also keeps the size within the int32_t passed on below.
  if (size <= 0 || size > (int64_t(1) << 30)) return 0;
  std::string bytes(size_t(size), '\0');
  if (!ReadFileBytes(name, bytes.data(), int32_t(size))) return 0;
  int32_t lines = int32_t(std::count(bytes.begin(), bytes.end(), '\n'));
  // "a\nb" has one line end and an unfinished last line, so 2; "a\nb\n" gives 2 as well. The size
  // test above guarantees a last byte to look at.
  if (bytes.back() != '\n') ++lines;
  return lines;
}

std::string FolderOfBlock(int block) {
  uint8_t folder[256] = {};
  GetParamBlock(int16_t(block), folder, sizeof folder);
  // Byte 0 holds the length and the text follows it, so 256 bytes take the longest possible name
  // of 255. A block left at zeros gives an empty folder.
  return std::string(reinterpret_cast<const char*>(folder + 1), folder[0]);
}

}  // namespace

bool DispatchTextSignCommand() {
  const uint16_t code = uint16_t(CommandWord);
  // Tested before the frame exists: a foreign code must not clear the drawing area or flush the
  // store.
  if (code != 1319 && code != 1381 && code != 1382 && code != 9912 && code != 9920) return false;
  TTextWindowFrame frame;
  switch (code) {
    // The editor is handed over as a callback and builds a frame of its own when called.
    case 1319: RunSignWindow(RunTextEditorWithMenuRestore); break;
    case 1381: RunSerialPlateMenu(); break;
    case 1382: RunTextPagePopup(); break;
    case 9912:
      SetMenuBarMode(0);
      RunScaleGenerator(1);
      SetMenuBarMode(7);
      frame.RestoreSideMenuAfterwards();
      break;
    case 9920:
      RunTextEditorFromWindow();
      frame.RestoreSideMenuAfterwards();
      break;
    default: break;
  }
  return true;
}

void RunTextEditorFromWindow() {
  // Taken before the loop starts, so the snapshot holds the lines as they were before the whole
  // editing session.
  TakeUndoSnapshot(kUndoTextJob);
  SetMenuBarMode(2);
  RunTextEditorLoop(0);
  SetMenuBarMode(7);
}

void RunTextEditorWithMenuRestore() {
  TTextWindowFrame frame;
  RunTextEditorFromWindow();
  // Only sets a mark; the menu appears when the frame is destroyed at the end of this function.
  frame.RestoreSideMenuAfterwards();
}

// --- the text page ------------------------------------------------------------------------

void RunTextPagePopup() {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(MaxX + 1);
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(kPageTitle, 39);
  const TPopupEntry entries[] = {
      {3309, "TextClrAlle"}, {3310, "TextClrAlle"}, {3311, "OEFFNEN"}, {3312, "IMPORT"}, {1204, "TEXEDIT"}};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  // The results 1 to 5 follow the order of the entries above, so both must be changed together.
  // Any other result does nothing.
  switch (list.result) {
    case 1: DeleteAllTextLines(); break;
    case 2: BlankAllTexts(); break;
    case 3: OpenTextFileReplace(); break;
    case 4: ImportTextFileAppend(); break;
    case 5: EditAllTextLinesAsText(); break;
    default: break;
  }
}

void DeleteAllTextLines() {
  if (!HasAnyTextLine()) {
    ShowMessageNumber(kNothingToEdit);  // no line to delete or blank: said, not silent
    return;
  }
  uint8_t answer = 0;
  // The snapshot comes after the answer, so a refusal leaves both the job and the undo state
  // alone.
  if (AskYesNoTwoLines(GetMessageText(3307, 39), GetMessageText(1019, 39), answer) != 1) return;
  TakeUndoSnapshot(kUndoTextJob);
  ResetTextJobFile();
  RedrawWithExtent(LayoutArea, 2);
}

void BlankAllTexts() {
  if (!HasAnyTextLine()) {
    ShowMessageNumber(kNothingToEdit);  // no line to delete or blank: said, not silent
    return;
  }
  uint8_t answer = 0;
  if (AskYesNoTwoLines(GetMessageText(3308, 39), GetMessageText(1019, 39), answer) != 1) return;
  TakeUndoSnapshot(kUndoTextJob);
  // The only difference from deleting: the job file is not reset, its lines are blanked in place
  // of that.
  BlankAllTextLines();
  RedrawWithExtent(LayoutArea, 2);
}

// Both modes go through the exchange file. Appending writes the present lines there, joins the
// chosen file behind them and imports the whole again; replacing imports the chosen file alone
// over the first lines.
void ReadTextFileIntoJob(const std::string& file, bool append) {
  TakeUndoSnapshot(kUndoTextJob);
  ReloadTextJobHead();
  if (append) {
    int32_t count = 0;
    // The job is read back from this file: without all of its lines in it
    // the import would cut them off.
    if (!ExportTextLinesToText(kTextJobFileName, false, count)) return;
    CopyFileBytes(file, kTextExchangeFileName, true);
    // The line range counts from 0, so it ends at 3999 and joined lines beyond 4000 are not asked
    // for.
    ImportTextLinesFromText(kTextJobFileName, true, false, 0, kImportLines - 1);
  } else {
    // Only as many lines as the file holds: the texts behind them stay.
    CopyFileBytes(file, kTextExchangeFileName, false);
    const int32_t lines = CountTextFileLines(kTextExchangeFileName);
    // A file of 3 lines gives the range 0 to 2, one of 5000 is cut to 0 to 3999. With 0 lines the
    // import is skipped, as the range would end at -1.
    if (lines > 0) ImportTextLinesFromText(kTextJobFileName, false, false, 0, std::min(lines, kImportLines) - 1);
  }
  RedrawTexts();
}

namespace {

bool ChooseTextFile(std::string& name) {
  name.clear();
  RunFileDialog(FolderOfBlock(kTextFolderBlock), ".*", 10, name, 0);
  // The name was cleared before the dialog, so an empty one means that nothing was chosen and the
  // remembered folder stays.
  if (name.empty()) return false;
  // Goes into the block the dialog's start folder is read from, so the next choice opens in this
  // folder.
  WriteParamNameBlock(kTextFolderBlock, GetFileFolder(name));
  return true;
}

}  // namespace

void OpenTextFileReplace() {
  std::string name;
  if (ChooseTextFile(name)) ReadTextFileIntoJob(name, false);
}

void ImportTextFileAppend() {
  std::string name;
  if (ChooseTextFile(name)) ReadTextFileIntoJob(name, true);
}

void EditAllTextLinesAsText() {
  TakeUndoSnapshot(kUndoTextJob);
  // The snapshot has to precede this call, which does the editing itself; when it returns false
  // there is nothing to redraw.
  if (!EditTextLinesAsText(false)) return;
  RedrawWithExtent(LayoutArea, 2);
  ReloadTextJobHead();
  RedrawTexts();
}

// --- text into the frame of the marked contours -----------------------------------------

int16_t TextIntoFrameLineNumber(int16_t current, bool currentEmpty, int16_t count) {
  count = std::clamp<int16_t>(count, 0, kMaxTextLines);
  if (currentEmpty && current >= 1 && current <= count + 1) return current;
  if (count >= kMaxTextLines) return 0;
  return int16_t(count + 1);
}

void RunTextIntoFrame() {
  if (!EnsureSelectionInStore()) {
    ShowMessageNumber(kNoMarkedContours);
    return;
  }
  const int16_t sideMenu = SideMenuNumber;
  ReloadTextJobHead();
  LoadCurrentTextLine(std::max<int16_t>(CurrentTextLineNumber, 1));
  const TTextParams current = CurrentTextParams;
  const int16_t n =
      TextIntoFrameLineNumber(CurrentTextLineNumber, current.text[0] == 0, TextJobHead.lineCount);
  if (n == 0) {
    // A full job takes no frame line: said, and nothing changed.
    ShowTitledMessage(GetMessageText(kMsgTextJobFull, -39));
    return;
  }
  // All three are covered because the function writes a text line and, at the end, either clears
  // the store or flushes it into the layer.
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore | kUndoTextJob);
  TExtentsPair extent{};
  GetVectorFileExtentOwnBuffer(kVectorStoreName, true, extent);
  SetDrawColorAndMode(plat::kRopCopy, kFrameColour);
  DrawExtentFrame(extent);
  TTextParams line{};
  MakeDefaultTextParams(line);
  std::memcpy(line.fontName, current.fontName, sizeof line.fontName);
  line.x = extent.minCorner.x;
  line.y = extent.minCorner.y;
  // A marked horizontal line has no height; the floor of 0.01 keeps the text size above zero, and
  // the width below likewise. An extent from (10, 20) to (110, 50) gives height 30 and width 100
  // at position (10, 20).
  line.height = std::max(extent.maxCorner.y - extent.minCorner.y, 0.01f);
  line.kind = 'B';
  line.textWidth = std::max(extent.maxCorner.x - extent.minCorner.x, 0.01f);
  // Must match the position above, which is the lower left corner of the extent.
  line.alignment = kAlignLeftBottom;
  line.angle = 0;
  SetTextLineText(line, "");
  line.layer = CurrentLayer;
  TTextPlacement empty;
  ClearTextPlacement(empty);
  WriteTextLineWithPlacement(n, line, empty);
  WriteTextJobHead(TextJobHead, std::max(int16_t(TextJobHead.lineCount), n));
  // Number and parameters are set together, so that the editor starts on the line just written.
  CurrentTextLineNumber = n;
  CurrentTextParams = line;
  CommandWord = 0;
  ShowArrowCursor();
  WaitForMouseRelease();
  SetMenuBarMode(2);
  RunTextEditorLoop(2);
  SetMenuBarMode(7);
  ShowSideMenu(sideMenu);
  if (AskYesNoMessage(kRemoveContoursQuestion) == 1) {
    // Painted over in the paper colour before the store is cleared, since the drawing reads the
    // contours from it.
    DrawVectorFile(kVectorStoreName, plat::kRopCopy, PaperColor, 0);
    ClearVectorStore();
  } else {
    FlushVectorStoreToCurrentLayer();
  }
  // Read again because the editor may have changed the line or moved to another one. Drawn last,
  // the text is not damaged by painting over the contours.
  ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
  if (CurrentTextParams.text[0] != 0) DrawTextLine(CurrentTextParams, 0, TextLineColour(CurrentTextParams));
}

// --- a text line picked in the drawing --------------------------------------------------

namespace {

// The line under the cursor point among the current layer's lines, or all
// layers while Ctrl is held; 0 none, or -1 where no line may be opened.
int16_t TextLineUnderCursor() {
  if (!IsDrawingViewKind(ViewKind) || StoreHoldsData != 0) return -1;
  return FindTextLineAtPoint(kTextJobFileName, IsCtrlKeyUp() ? int(CurrentLayer) : -1, CursorPoint.x,
                             CursorPoint.y);
}

void EditTextLine(int16_t n, uint8_t layer) {
  LoadCurrentTextLine(n);
  TTextWindowFrame frame;
  RunTextEditorFromWindow();
  // Set back before the frame ends, so the side menu is shown with this layer current, whatever
  // the editor selected.
  CurrentLayer = layer;
  frame.RestoreSideMenuAfterwards();
}

}  // namespace

void EditTextLineAtCursor(uint8_t layer) {
  const int16_t n = TextLineUnderCursor();
  // The message needs an empty layer and an empty job as well; a result of -1 stays silent.
  if (n == 0 && RecountCurrentLayerRecords() <= 0 && !HasAnyTextLine()) ShowMessageNumber(kNothingToEdit);
  if (n > 0) EditTextLine(n, layer);
}

void MarkOrEditTextLine(int flag) {
  // Kept before marking, which may change the current layer.
  const uint8_t layer = CurrentLayer;
  // A click in the drawing on a text line opens it at once; anywhere else
  // it marks as the command from the menu does.
  if (GivenByDrawingClick != 0) {
    const int16_t n = TextLineUnderCursor();
    if (n > 0) {
      WaitForMouseRelease();
      EditTextLine(n, layer);
      return;
    }
  }
  RunContourMarking(GetCurrentLayerFileName(), flag);
  // Contours left in the store by the marking make the search return -1, so a text line opens only
  // when the store stayed empty.
  EditTextLineAtCursor(layer);
}

void WriteTextLineWithPlacement(int16_t n, const TTextParams& params, const TTextPlacement& placement) {
  if (n < 1 || n > kMaxTextLines) return;
  TTextLine line{params, placement};
  TFileRec f;
  OpenOrCreateFileChecked(f, kTextJobFileName, 1, 2);
  if (!IsOpen(f)) return;
  const int64_t at = kTextJobHeadBytes + int64_t(n - 1) * kTextLineBytes;
  // A file ending exactly at this position is long enough: the write then appends the record. Only
  // a shorter one would leave a gap.
  if (GetFileSizeChecked(f) < at) {
    CloseFileChecked(f);
    // The records up to line n are made first, then the whole line written.
    WriteTextLine(n, params);
    OpenOrCreateFileChecked(f, kTextJobFileName, 1, 2);
    if (!IsOpen(f)) return;
  }
  plat::Seek(f, at);
  // After a failed seek nothing is written, as the block would land on another line; the file is
  // closed either way.
  if (CheckIoResult() == 0) WriteBlockChecked(f, &line, kTextLineBytes);
  CloseFileChecked(f);
}
