// The sign window; see sign_window.h.
//
// Sections: the window; forms; texts; the file menu; drawing.
#include "text/sign_window.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "ui/field_choice_list.h"
#include "ui/help_texts.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/text_files.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "text/sign_editors.h"
#include "text/sign_previews.h"
#include "text/sign_layout_files.h"
#include "text/sign_texts.h"
#include "text/text_exchange.h"
#include "text/text_job_lines.h"
#include "text/text_placement.h"

namespace {

constexpr int16_t kSignWindowTitle = 3871;
constexpr int16_t kSignWindowCommand = 1319;
constexpr int16_t kSignInfoFirst = 3868;
constexpr int16_t kSignFileMenuTitle = 3816;
constexpr int16_t kSignLimitsTitle = 89;
constexpr int16_t kSignSettingsTitle = 1456;
constexpr int16_t kSignRangeTitle = 3797;
constexpr int kSignEditorWidth = 75;

// The position in this table is the entry number, from 1, that SignWindowEntryState and the switch
// in RunSignWindow go by; moving a row means changing both.
constexpr TPopupEntry kSignWindowTable[kSignWindowEntries] = {
    {3875, "GRENZEN"}, {3810, "_AUTOSCHILDAUSW"}, {3838, "_SCHILDKOLONNEN"}, {3854, "_SCHILDMATRIX"},
    {2830, "TEXT"},    {1204, "TEXEDIT"},         {3872, "TEXEDIT"},         {3873, "TEXEDIT"},
    {3874, "OEFFNEN"}, {1456, "TEXEDIT"},         {1154, "HilfeText"}};

// The text windows keep the main screen's layout (ScreenModeWord stays 0:
// its 1 is the relief screen); the view is drawn again.
void SetSignScreenMode() { RedrawCurrentView(2); }

// Starts from a copy of LayoutArea so that the fields besides x and y are carried over. LayoutArea
// itself is not changed, so this may run before or after ShowBoardArea.
void SaveBoardIntoState(const TSignSetParams& p) {
  InitSignSetState();
  TExtentsPair area = LayoutArea;
  area.minCorner.x = 0;
  area.minCorner.y = 0;
  area.maxCorner.x = p.width;
  area.maxCorner.y = p.height;
  SignSetState->savedLayoutArea = area;
}

// The board as the layout area, the view fitted to it.
void ShowBoardArea(float width, float height) {
  // The corners must be set before the fit, which takes its extent from them.
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = width;
  LayoutArea.maxCorner.y = height;
  FitViewToExtent(LayoutArea);
}

}  // namespace

// --- the window ----------------------------------------------------------------------------

uint8_t SignWindowEntryState(int entry, int32_t flags) {
  // The entry's look follows from the layout flags alone. Entries 1 to 3 fall to the default and
  // can be chosen at any time, since they are what creates a layout.
  switch (entry) {
    case 4: return (flags & (kSignHasColumns | kSignHasMatrix)) != 0 ? kSignEntryAvailable : kSignEntryGreyed;
    case 5:
    case 6: return flags > 0 ? kSignEntryAvailable : kSignEntryGreyed;
    // Tests for exactly one layout bit, not for a set bit: as soon as the sheet bit joins it,
    // entry 7 greys out and entry 8 takes over the range editing.
    case 7: return flags == kSignHasColumns || flags == kSignHasMatrix ? kSignEntryAvailable : kSignEntryGreyed;
    case 8: return (flags & kSignHasSheet) != 0 ? kSignEntryAvailable : kSignEntryGreyed;
    case 9: return kSignEntryFiles;
    case 10:
    case 11: return kSignEntrySettings;
    default: return kSignEntryAvailable;
  }
}

// The file and settings states differ in look from the available one but still act, so the test is
// against greyed alone.
bool SignWindowEntryActs(int entry, int32_t flags) { return SignWindowEntryState(entry, flags) != kSignEntryGreyed; }

// A cancelled dialog leaves texts and flags as they were. The sheet bit is added to the layout
// bit, not put in its place, because entry 4 still needs to know which layout the sheet repeats.
void RunAutoSignLayoutStep(int32_t& flags) {
  if (!RunSignSheetDialog()) return;
  DrawTextLineFrames();
  EditAllSignTexts();
  flags |= kSignHasSheet;
}

// runTextEditor is called without a null test, so the caller must pass a function. The flags live
// as long as this call: a newly opened window starts with no layout, even though SignSetState may
// still hold tables.
void RunSignWindow(void (*runTextEditor)()) {
  InitSignSetState();
  int32_t flags = 0;
  SetSignScreenMode();
  std::string info[kPopupHelpLines];
  for (int i = 0; i < 3; ++i) info[i] = GetMessageText(int16_t(kSignInfoFirst + i), -39);
  for (;;) {
    // The list is built anew for each pass, since the flags and with them the entry states may
    // have changed through the last choice.
    TPopupList list;
    InitPopupList(list);
    list.x = int16_t(ClientWidth());
    list.y = int16_t(MouseY - 48);
    list.panelStyle = 8;
    list.helpLines = info;
    list.title = GetMessageText(kSignWindowTitle, -39);
    SetPopupEntries(list, kSignWindowTable);
    for (int e = 1; e <= kSignWindowEntries; ++e) list.states[e - 1] = SignWindowEntryState(e, flags);
    CommandWord = kSignWindowCommand;
    ShowPopupMenu(list);
    const int entry = list.result;
    if (entry <= 0 || CloseRequested) break;
    // The menu can return a greyed entry as its result, so the state is tested again here and the
    // menu shown once more.
    if (!SignWindowEntryActs(entry, flags)) continue;  // greyed: nothing
    switch (entry) {
      case 1: RunSignLimitsDialog(); break;
      case 2:
        // The limits form is offered once. If it is cancelled or refused, the second test leaves
        // the switch and the menu comes back without a layout.
        if (!SignSetState->limitsSet) RunSignLimitsDialog();
        if (!SignSetState->limitsSet) break;
        if (RunSignColumnsEditor(1, 1)) {
          DrawTextLineFrames();
          EditAllSignTexts();
          // Assigned, not added: a new column layout replaces a matrix or a sheet made before, so
          // their bits must go.
          flags = kSignHasColumns;
        }
        // Passing true restricts the fitting to the first signCount lines. It also runs when the
        // editor was left without a layout.
        FitSignTextWidths(true);
        break;
      case 3:
        if (!SignSetState->limitsSet) RunSignLimitsDialog();
        if (!SignSetState->limitsSet) break;
        if (RunSignMatrixEditor()) {
          DrawTextLineFrames();
          EditAllSignTexts();
          flags = kSignHasMatrix;
        }
        break;
      case 4:
        // The kind is noted before the sheet is built, because the lines per sign in
        // FitSignTextWidths follow it. If both bits are set the matrix wins, being tested last.
        if ((flags & kSignHasColumns) != 0) SignSetState->lastLayoutKind = kSignKindColumns;
        if ((flags & kSignHasMatrix) != 0) SignSetState->lastLayoutKind = kSignKindMatrix;
        RunAutoSignLayoutStep(flags);
        FitSignTextWidths(false);
        break;
      case 5:
        runTextEditor();
        FitSignTextWidths(false);
        break;
      case 6:
        DrawTextLineFrames();
        EditAllSignTexts();
        FitSignTextWidths(false);
        break;
      case 7:
      case 8:
        DrawTextLineFrames();
        // The same editor serves both entries; entry 8 picks the range remembered for the sheet.
        EditSignTextRange(entry == 8);
        FitSignTextWidths(false);
        break;
      case 9:
        RunSignLayoutFileMenu(flags);
        // The file menu can ask for the sheet dialog through a flag bit. The bit is cleared before
        // the step runs, so one request opens the dialog once.
        if ((flags & kSignHasSheet) != 0 && (flags & kSignSheetEditorNext) != 0) {
          flags &= ~kSignSheetEditorNext;
          RunAutoSignLayoutStep(flags);
        }
        break;
      case 10:
        // The result is not used: the texts are fitted and redrawn after a cancelled form too,
        // then with the stored settings.
        RunSignTextSettingsDialog();
        FitSignTextWidths(false);
        RedrawBoardAndTexts();
        break;
      case 11: ShowHelpTopic(kSignWindowCommand); break;
      default: break;
    }
  }
  SetSignScreenMode();
}

// --- forms ---------------------------------------------------------------------------------

bool RunSignLimitsDialog() {
  // Edits a copy and stores it after the margin test has passed, so a cancelled or refused form
  // returns false with the parameters, layout area and state flags unchanged.
  InitSignSetState();
  TSignSetParams p;
  ReadSignSetParams(p);
  TInputField fields[kInputFieldEntries];
  const struct {
    int16_t caption;
    float value, low, high;
  } rows[6] = {{2740, p.width, kSignBoardMin, kSignBoardMax}, {2741, p.height, kSignBoardMin, kSignBoardMax},
               {3800, p.left, 0, kSignMarginMax},             {3801, p.bottom, 0, kSignMarginMax},
               {3802, p.right, 0, kSignMarginMax},            {3803, p.top, 0, kSignMarginMax}};
  // Rows and fields share their index, and the values are read back below by the same numbers; a
  // new row would shift the switch in field 6.
  for (int i = 0; i < 6; ++i)
    SetMessageField(fields[i], rows[i].caption, 'S', rows[i].value, rows[i].low, rows[i].high, 8, 3, "", 0, 0);
  SetMessageField(fields[6], 2089, 'B', (LayoutDetails.minCorner.type & 1) != 0 ? 1.0f : 0.0f, 0, 1, 5, 0, "", 0,
                  0);
  uint8_t exitCode = 0;
  EditInputForm(GetMessageText(kSignLimitsTitle, -39), fields, 7, 0, 0, exitCode);
  // Exit code 3 is the cancelled form here and in the other forms of this file.
  if (exitCode == 3) return false;
  TSignSetParams q = p;
  q.width = fields[0].value;
  q.height = fields[1].value;
  q.left = fields[2].value;
  q.bottom = fields[3].value;
  q.right = fields[4].value;
  q.top = fields[5].value;
  // At least some width and height must remain: on a width of 100, margins of 60 and 40 add up to
  // 100 and are refused, while 60 and 39 pass.
  if (q.left + q.right >= q.width || q.bottom + q.top >= q.height) {
    // Margins that leave the board no room are refused.
    ShowMessageNumber(kMsgSignMarginsLeaveNoRoom);
    return false;
  }
  SanitiseSignSetParams(q);
  StoreSignSetParams(q);
  const uint8_t switches = LayoutDetails.minCorner.type;
  // Changes bit 0 and keeps the others: 6 becomes 7 when the switch is on, 7 becomes 6 when it is
  // off.
  LayoutDetails.minCorner.type = uint8_t(fields[6].value > 0.5f ? (switches | 1) : (switches & ~1));
  // The margin frame of the board: the margins in mm (as negative settings).
  const float margins[4] = {q.left, q.bottom, q.right, q.top};
  for (int i = 0; i < 4; ++i) SetLayoutMarginSetting(i, -margins[i]);
  // Sets LayoutArea to the new board, so it has to come before the saving and the redraw, which
  // both work on that area.
  ShowBoardArea(q.width, q.height);
  SaveLayoutAreaToParams();
  RedrawWithExtent(LayoutArea, 2);
  SaveBoardIntoState(q);
  SignSetState->limitsSet = true;
  // Tables computed for the old board no longer fit the new size and margins, so both kinds are
  // marked, whichever is in use.
  SignSetState->columnTableStale = SignSetState->matrixTableStale = true;
  return true;
}

// Stores the settings and nothing more; the window refits the texts afterwards.
bool RunSignTextSettingsDialog() {
  TSignSetParams p;
  ReadSignSetParams(p);
  TInputField fields[kInputFieldEntries];
  SetMessageField(fields[0], 3804, 'B', float(p.numbering), 0, 1, 5, 0, "", 0, 0);
  const struct {
    int16_t caption;
    int16_t value;
    int count;
    int16_t first;
  } choices[3] = {{3805, p.fitMode, 3, 3806}, {3809, p.fitScope, 2, 3810}, {3812, p.sheetOrder, 3, 3813}};
  // Option texts are consecutive messages: caption 3805 has three options, 3806 to 3808. The
  // values count from 1, as FitSignTextLines expects for the mode and the scope. Field 0 is the
  // numbering switch, hence i + 1.
  for (int i = 0; i < 3; ++i) {
    TInputField& f = fields[i + 1];
    SetMessageField(f, choices[i].caption, 'A', float(choices[i].value), 1, float(choices[i].count), 12, 0, "", 0, 0);
    NewFieldChoiceList(f.choiceList);
    for (int k = 0; k < choices[i].count; ++k)
      SetFieldChoiceOption(*f.choiceList, k + 1, GetMessageText(int16_t(choices[i].first + k), -39));
  }
  uint8_t exitCode = 0;
  EditInputForm(GetMessageText(kSignSettingsTitle, -39), fields, 4, 0, 0, exitCode);
  if (exitCode == 3) return false;
  // The form holds floats, so the values are rounded, not truncated, before they become settings
  // again.
  p.numbering = int16_t(std::lround(fields[0].value));
  p.fitMode = int16_t(std::lround(fields[1].value));
  p.fitScope = int16_t(std::lround(fields[2].value));
  p.sheetOrder = int16_t(std::lround(fields[3].value));
  SanitiseSignSetParams(p);
  StoreSignSetParams(p);
  return true;
}

// --- texts ---------------------------------------------------------------------------------

void EditAllSignTexts() {
  // The undo snapshot must come before the editor, which writes to the job. The head is read again
  // afterwards so that TextJobHead agrees with the file.
  TSignSetParams p;
  ReadSignSetParams(p);
  TakeUndoSnapshot(kUndoTextJob);
  EditTextLinesAsText(p.numbering == 1);
  RedrawFileView("VekAR2.TMP", 2);
  ReloadTextJobHead();
  RedrawFileView("VekAR2.TMP", 2);
}

// The head is reloaded first because the limits of the form come from its line count. An empty job
// counts as one line, which keeps the range 1..count valid.
bool AskTextLineRange(int32_t& first, int32_t& last) {
  ReloadTextJobHead();
  const int32_t count = std::max<int32_t>(1, TextJobHead.lineCount);
  // The remembered range may stem from a longer job: 50..80 in a job of 60 lines becomes 50..60.
  // The first line is clamped first, since it is the lower bound for the last.
  first = std::clamp<int32_t>(first, 1, count);
  last = std::clamp<int32_t>(last, first, count);
  TInputField fields[kInputFieldEntries];
  SetMessageField(fields[0], 3798, 'I', float(first), 1, float(count), 8, 0, "", 0, 0);
  SetMessageField(fields[1], 3799, 'I', float(last), 1, float(count), 8, 0, "", 0, 0);
  uint8_t exitCode = 0;
  EditInputForm(GetMessageText(kSignRangeTitle, -39) + " 1.." + std::to_string(count), fields, 2, 0, 0, exitCode);
  if (exitCode == 3) return false;
  first = int32_t(std::lround(fields[0].value));
  last = std::max(first, int32_t(std::lround(fields[1].value)));
  return true;
}

void EditSignTextRange(bool sheet) {
  TSignSetParams p;
  ReadSignSetParams(p);
  // Single layout and sheet each remember a range of their own, so switching between them does not
  // overwrite the other's numbers.
  int32_t first = sheet ? int32_t(p.sheetRangeFirst) : int32_t(p.rangeFirst);
  int32_t last = sheet ? int32_t(p.sheetRangeLast) : int32_t(p.rangeLast);
  if (AskTextLineRange(first, last)) {
    if (sheet) {
      p.sheetRangeFirst = first;
      p.sheetRangeLast = last;
    } else {
      p.rangeFirst = first;
      p.rangeLast = last;
    }
    StoreSignSetParams(p);
    // With numbering the editor starts with one "NNN:" line per text. Without it the empty range
    // 1..0 clears the file, so that no text of an earlier exchange shows up.
    if (p.numbering == 1) WriteNumberedEditFile(first, last);
    else WriteNumberedEditFile(1, 0);
    // Only texts typed replace the range: a window closed unchanged holds
    // none of them (its lines are empty or bare numbers).
    if (EditTextFileSized(kSignEditorWidth, last - first + 1, kTextExchangeFileName)) {
      TakeUndoSnapshot(kUndoTextJob);
      ImportTextLinesFromText(kTextJobFileName, false, p.numbering == 1, first - 1, last - 1);
    }
    ReloadTextJobHead();
  }
  RedrawFileView("VekAR2.TMP", 2);
}

// --- the file menu -------------------------------------------------------------------------

bool ReadSignLayoutFileNamed(const std::string& name, int32_t& flags) {
  // flags and the stored parameters are replaced once a known kind has been recognised. The parser
  // works directly on SignSetState, so the tables used below are the ones it has read.
  InitSignSetState();
  TSignSetParams p;
  ReadSignSetParams(p);
  int32_t read = 0;
  const TSignFileRead r = ParseSignLayoutFile(ReadSignLayoutBytes(name), p, *SignSetState, read);
  if (r.refused) ShowMessageNumber(kMsgSignLayoutRefused);
  else if (r.kind == TSignFileKind::kNone) ShowMessageNumber(kMsgNoSignLayoutFile);  // chosen, so never quiet
  if (r.kind == TSignFileKind::kNone) return false;
  // Replaces the window's flags as a whole, so the entries offered afterwards match the file and
  // not the layout that was there before.
  flags = read;
  StoreSignSetParams(p);
  TSignSetState& s = *SignSetState;
  // A sheet file shows the sheet's area and a preview but writes no texts here; the job is filled
  // later, when the sheet is built.
  if (r.kind == TSignFileKind::kSheet) {
    ShowBoardArea(p.sheetWidth, p.sheetHeight);
    PreviewSignSheet(p);
    return true;
  }
  SaveBoardIntoState(p);
  ShowBoardArea(p.width, p.height);
  if (r.kind == TSignFileKind::kColumns) {
    s.lastLayoutKind = kSignKindColumns;
    WriteColumnSignTexts(p, s.columnTable.get());
    DrawSignColumnsPreview(p, s.columnTable.get());
  } else {
    s.lastLayoutKind = kSignKindMatrix;
    // Height and gap are derived from the parameters just read and kept in the state, because
    // GetSignLinePositions takes them from there when the matrix is repeated on a sheet.
    s.rowHeight = float(ComputeMatrixRowHeight(p));
    s.rowGap = float(ComputeMatrixRowGap(p));
    WriteMatrixSignTexts(p, s.matrixTable.get(), s.rowGap, s.rowHeight);
    DrawSignMatrixPreview(p, s.matrixTable.get(), s.rowGap, s.rowHeight);
  }
  return true;
}

void RunSignLayoutFileMenu(int32_t& flags) {
  InitSignSetState();
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(ClientWidth());
  list.y = int16_t(MouseY - 48);
  list.title = GetMessageText(kSignFileMenuTitle, -39);
  const TPopupEntry entries[] = {{3817, "OEFFNEN"}, {3818, "SpeichUnter"}, {3819, "SpeichUnter"}, {3820, "SpeichUnter"}};
  SetPopupEntries(list, entries);
  // The flag each item depends on, in menu order; 0 marks the open item, which needs no layout.
  const int32_t needs[4] = {0, kSignHasColumns, kSignHasMatrix, kSignHasSheet};
  for (int i = 0; i < 4; ++i)
    list.states[i] = needs[i] == 0 || (flags & needs[i]) != 0 ? kSignEntryAvailable : kSignEntryGreyed;
  ShowPopupMenu(list);
  const int item = list.result;
  // Covers a closed menu and the choice of a greyed item. The range test stands first because item
  // - 1 indexes needs.
  if (item < 1 || item > 4 || (needs[item - 1] != 0 && (flags & needs[item - 1]) == 0)) return;
  const TSignSetState& s = *SignSetState;
  // A set flag does not prove that the table exists, so the pointer is tested as well. For a sheet
  // it is the table of the last layout kind, as the sheet repeats that layout.
  const bool hasTable = item == 2   ? bool(s.columnTable)
                        : item == 3 ? bool(s.matrixTable)
                        : item == 4 ? (s.lastLayoutKind == 0 ? bool(s.columnTable) : bool(s.matrixTable))
                                    : true;
  if (!hasTable) {
    ShowTitledMessage(GetMessageLine(kMsgSignNoTable));
    return;
  }
  const std::string name = AskSignLayoutFileName(item == 1 ? 0 : 1);
  if (name.empty()) return;
  switch (item) {
    case 1:
      // Reading a layout may have rewritten the job with new positions, so the widths are fitted
      // again; after a failed read the texts are left alone.
      if (ReadSignLayoutFileNamed(name, flags)) FitSignTextWidths(false);
      break;
    case 2: SaveColumnSignFile(name); break;
    case 3: SaveMatrixSignFile(name); break;
    case 4: SaveSheetSignFile(name); break;
    default: break;
  }
}

