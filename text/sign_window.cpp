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
#include "text/sign_layout_files.h"
#include "text/sign_texts.h"
#include "text/text_exchange.h"
#include "text/text_job_lines.h"
#include "text/text_placement.h"
#include "text/text_sign_entries.h"

namespace {

constexpr int16_t kSignWindowTitle = 3871;
constexpr int16_t kSignWindowCommand = 1319;
constexpr int16_t kSignInfoFirst = 3868;
constexpr int16_t kSignFileMenuTitle = 3816;
constexpr int16_t kSignLimitsTitle = 89;
constexpr int16_t kSignSettingsTitle = 1456;
constexpr int16_t kSignRangeTitle = 3797;
constexpr int kSignEditorWidth = 75;
constexpr uint8_t kSignFrameColour = 3;
constexpr int16_t kSignMarginColour = 13;
constexpr uint8_t kSignScreenModeSigns = 2, kSignScreenModeDrawing = 1;

constexpr TPopupEntry kSignWindowTable[kSignWindowEntries] = {
    {3875, "GRENZEN"}, {3810, "_AUTOSCHILDAUSW"}, {3838, "_SCHILDKOLONNEN"}, {3854, "_SCHILDMATRIX"},
    {2830, "TEXT"},    {1204, "TEXEDIT"},         {3872, "TEXEDIT"},         {3873, "TEXEDIT"},
    {3874, "OEFFNEN"}, {1456, "TEXEDIT"},         {1154, "HilfeText"}};

void SetSignScreenMode(uint8_t mode) {
  ScreenModeWord = mode;
  RedrawCurrentView(2);
}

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
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = width;
  LayoutArea.maxCorner.y = height;
  FitViewToExtent(LayoutArea);
}

}  // namespace

// --- the window ----------------------------------------------------------------------------

uint8_t SignWindowEntryState(int entry, int32_t flags) {
  switch (entry) {
    case 4: return (flags & (kSignHasColumns | kSignHasMatrix)) != 0 ? kSignEntryAvailable : kSignEntryGreyed;
    case 5:
    case 6: return flags > 0 ? kSignEntryAvailable : kSignEntryGreyed;
    case 7: return flags == kSignHasColumns || flags == kSignHasMatrix ? kSignEntryAvailable : kSignEntryGreyed;
    case 8: return (flags & kSignHasSheet) != 0 ? kSignEntryAvailable : kSignEntryGreyed;
    case 9: return kSignEntryFiles;
    case 10:
    case 11: return kSignEntrySettings;
    default: return kSignEntryAvailable;
  }
}

bool SignWindowEntryActs(int entry, int32_t flags) { return SignWindowEntryState(entry, flags) != kSignEntryGreyed; }

void RunAutoSignLayoutStep(int32_t& flags) {
  if (!RunSignSheetDialog()) return;
  DrawTextLineFrames();
  EditAllSignTexts();
  flags |= kSignHasSheet;
}

void RunSignWindow() {
  InitSignSetState();
  int32_t flags = 0;
  SetSignScreenMode(kSignScreenModeSigns);
  std::string info[kPopupHelpLines];
  for (int i = 0; i < 3; ++i) info[i] = GetMessageText(int16_t(kSignInfoFirst + i), -39);
  for (;;) {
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
    if (!SignWindowEntryActs(entry, flags)) continue;  // greyed: nothing
    switch (entry) {
      case 1: RunSignLimitsDialog(); break;
      case 2:
        if (!SignSetState->limitsSet) RunSignLimitsDialog();
        if (!SignSetState->limitsSet) break;
        if (RunSignColumnsEditor(1, 1)) {
          DrawTextLineFrames();
          EditAllSignTexts();
          flags = kSignHasColumns;
        }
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
        if ((flags & kSignHasColumns) != 0) SignSetState->lastLayoutKind = kSignKindColumns;
        if ((flags & kSignHasMatrix) != 0) SignSetState->lastLayoutKind = kSignKindMatrix;
        RunAutoSignLayoutStep(flags);
        FitSignTextWidths(false);
        break;
      case 5:
        RunTextEditorWithMenuRestore();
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
        EditSignTextRange(entry == 8);
        FitSignTextWidths(false);
        break;
      case 9:
        RunSignLayoutFileMenu(flags);
        if ((flags & kSignHasSheet) != 0 && (flags & kSignSheetEditorNext) != 0) {
          flags &= ~kSignSheetEditorNext;
          RunAutoSignLayoutStep(flags);
        }
        break;
      case 10:
        RunSignTextSettingsDialog();
        FitSignTextWidths(false);
        RedrawBoardAndTexts();
        break;
      case 11: ShowHelpTopic(kSignWindowCommand); break;
      default: break;
    }
  }
  SetSignScreenMode(kSignScreenModeDrawing);
}

// --- forms ---------------------------------------------------------------------------------

bool RunSignLimitsDialog() {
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
  for (int i = 0; i < 6; ++i)
    SetMessageField(fields[i], rows[i].caption, 'S', rows[i].value, rows[i].low, rows[i].high, 8, 3, "", 0, 0);
  SetMessageField(fields[6], 2089, 'B', (LayoutDetails.minCorner.type & 1) != 0 ? 1.0f : 0.0f, 0, 1, 5, 0, "", 0,
                  0);
  uint8_t exitCode = 0;
  EditInputForm(GetMessageText(kSignLimitsTitle, -39), fields, 7, 0, 0, exitCode);
  if (exitCode == 3) return false;
  TSignSetParams q = p;
  q.width = fields[0].value;
  q.height = fields[1].value;
  q.left = fields[2].value;
  q.bottom = fields[3].value;
  q.right = fields[4].value;
  q.top = fields[5].value;
  if (q.left + q.right >= q.width || q.bottom + q.top >= q.height) {
    // Margins that leave the board no room are refused.
    ShowMessageNumber(kMsgSignStripsLeaveNoRows);
    return false;
  }
  SanitiseSignSetParams(q);
  StoreSignSetParams(q);
  const uint8_t switches = LayoutDetails.minCorner.type;
  LayoutDetails.minCorner.type = uint8_t(fields[6].value > 0.5f ? (switches | 1) : (switches & ~1));
  LayoutDetails.minCorner.x = q.left;
  LayoutDetails.minCorner.y = q.bottom;
  LayoutDetails.maxCorner.x = q.right;
  LayoutDetails.maxCorner.y = q.top;
  ShowBoardArea(q.width, q.height);
  SaveLayoutAreaToParams();
  RedrawWithExtent(LayoutArea, 2);
  SaveBoardIntoState(q);
  SignSetState->limitsSet = true;
  SignSetState->columnTableStale = SignSetState->matrixTableStale = true;
  return true;
}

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
  TSignSetParams p;
  ReadSignSetParams(p);
  TakeUndoSnapshot(kUndoTextJob);
  EditTextLinesAsText(p.numbering == 1);
  RedrawFileView("VekAR2.TMP", 2);
  ReloadTextJobHead();
  RedrawFileView("VekAR2.TMP", 2);
}

bool AskTextLineRange(int32_t& first, int32_t& last) {
  ReloadTextJobHead();
  const int32_t count = std::max<int32_t>(1, TextJobHead.lineCount);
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
  int32_t first = sheet ? p.sheetRangeFirst : p.rangeFirst;
  int32_t last = sheet ? p.sheetRangeLast : p.rangeLast;
  if (AskTextLineRange(first, last)) {
    (sheet ? p.sheetRangeFirst : p.rangeFirst) = first;
    (sheet ? p.sheetRangeLast : p.rangeLast) = last;
    StoreSignSetParams(p);
    if (p.numbering == 1) WriteNumberedEditFile(first, last);
    else WriteNumberedEditFile(1, 0);
    EditTextFileSized(kSignEditorWidth, last - first + 1, kTextExchangeFileName);
    TakeUndoSnapshot(kUndoTextJob);
    ImportTextLinesFromText(kTextJobFileName, false, p.numbering == 1, first - 1, last - 1);
    ReloadTextJobHead();
  }
  RedrawFileView("VekAR2.TMP", 2);
}

// --- the file menu -------------------------------------------------------------------------

bool ReadSignLayoutFileNamed(const std::string& name, int32_t& flags) {
  InitSignSetState();
  TSignSetParams p;
  ReadSignSetParams(p);
  int32_t read = 0;
  const TSignFileRead r = ParseSignLayoutFile(ReadSignLayoutBytes(name), p, *SignSetState, read);
  if (r.refused) ShowMessageNumber(kMsgSignLayoutRefused);
  if (r.kind == TSignFileKind::kNone) return false;
  flags = read;
  StoreSignSetParams(p);
  TSignSetState& s = *SignSetState;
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
  const int32_t needs[4] = {0, kSignHasColumns, kSignHasMatrix, kSignHasSheet};
  for (int i = 0; i < 4; ++i)
    list.states[i] = needs[i] == 0 || (flags & needs[i]) != 0 ? kSignEntryAvailable : kSignEntryGreyed;
  ShowPopupMenu(list);
  const int item = list.result;
  if (item < 1 || item > 4 || (needs[item - 1] != 0 && (flags & needs[item - 1]) == 0)) return;
  const TSignSetState& s = *SignSetState;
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
      if (ReadSignLayoutFileNamed(name, flags)) FitSignTextWidths(false);
      break;
    case 2: SaveColumnSignFile(name); break;
    case 3: SaveMatrixSignFile(name); break;
    case 4: SaveSheetSignFile(name); break;
    default: break;
  }
}

// --- drawing -------------------------------------------------------------------------------

namespace {

void SignScreenBox(const TSignRect& r, int& left, int& top, int& right, int& bottom) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreenLong(float(r.x1), float(r.y1), x1, y1);
  WorldToScreenLong(float(r.x2), float(r.y2), x2, y2);
  left = int(std::clamp<int32_t>(std::min(x1, x2), -30000, 30000));
  right = int(std::clamp<int32_t>(std::max(x1, x2), -30000, 30000));
  top = int(std::clamp<int32_t>(std::min(y1, y2), -30000, 30000));
  bottom = int(std::clamp<int32_t>(std::max(y1, y2), -30000, 30000));
}

void FillSignRect(const TSignRect& r, plat::TColorRef colour) {
  int left = 0, top = 0, right = 0, bottom = 0;
  SignScreenBox(r, left, top, right, bottom);
  FillColorRect(left, top, right, bottom, colour);
}

void OutlineSignRect(const TSignRect& r, int colour) {
  SetDrawColorAndMode(kCopyMode, colour);
  MoveToWorldPoint(float(r.x1), float(r.y1));
  LineToWorldPoint(float(r.x2), float(r.y1));
  LineToWorldPoint(float(r.x2), float(r.y2));
  LineToWorldPoint(float(r.x1), float(r.y2));
  LineToWorldPoint(float(r.x1), float(r.y1));
}

std::string SignSizeText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

void DrawMarginDimension(double x1, double y1, double x2, double y2, double value) {
  SetDrawColorAndMode(kCopyMode, kSignMarginColour);
  MoveToWorldPoint(float(x1), float(y1));
  LineToWorldPoint(float(x2), float(y2));
  int32_t sx = 0, sy = 0;
  WorldToScreenLong(float((x1 + x2) / 2), float((y1 + y2) / 2), sx, sy);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  DrawSymbolText(int(sx) - int(std::strlen(text)) * 3, int(sy) - 6, text);
}

void StartSignPreview(const TSignSetParams& p) {
  ClearGraphicWindow();
  FillSignRect(TSignRect{0, 0, p.width, p.height}, plat::Rgb(210, 255, 210));
  DrawLayoutFrame(true);
}

void EndSignPreview(const TSignSetParams& p) {
  DrawMarginDimension(p.width / 2.0, double(p.height) - p.top, p.width / 2.0, p.height, p.top);
  DrawMarginDimension(0, p.height / 2.0, p.left, p.height / 2.0, p.left);
  DrawMarginDimension(double(p.width) - p.right, p.height / 2.0, p.width, p.height / 2.0, p.right);
  DrawMarginDimension(p.width / 2.0, 0, p.width / 2.0, p.bottom, p.bottom);
}

void DrawSignCell(const TSignRect& r, int number, uint8_t alignment) {
  FillSignRect(r, plat::Rgb(255, 210, 210));
  OutlineSignRect(r, kSignFrameColour);
  DrawSignCellLabel(number, r, alignment);
}

}  // namespace

int SignLabelMarker(int pixelHeight, uint8_t alignment) {
  if (pixelHeight <= 9) return 0;
  if (alignment != 'L' && alignment != 'R' && alignment != 'Z') return 0;
  return pixelHeight > 22 ? 9 : 14;
}

std::string SignLabelNumber(int number) {
  char text[24];
  std::snprintf(text, sizeof text, "<%03d>", std::clamp(number, 0, 999999));
  return text;
}

void DrawSignCellLabel(int number, const TSignRect& rect, uint8_t alignment) {
  int left = 0, top = 0, right = 0, bottom = 0;
  SignScreenBox(rect, left, top, right, bottom);
  const int height = bottom - top;
  if (height <= 9) return;
  const std::string label = SignLabelNumber(number);
  DrawSymbolText(left + 2, bottom - 9 - 12, label);
  const int marker = SignLabelMarker(height, alignment);
  if (marker != 0) {
    const double x = alignment == 'L' ? rect.x1 : alignment == 'R' ? rect.x2 : (rect.x1 + rect.x2) / 2;
    DrawPointMarker(marker, float(x), float(rect.y1));
  }
  const std::string size = SignSizeText(rect.x2 - rect.x1) + "x" + SignSizeText(rect.y2 - rect.y1);
  if (int(size.size()) * 8 + 40 < right - left) DrawSymbolText(left + 2 + 48, bottom - 9 - 12, size);
}

void DrawSignColumnsPreview(const TSignSetParams& p, const TSignColumnEntry* table) {
  assert(table != nullptr);
  StartSignPreview(p);
  for (int i = 0; i < p.signCount; ++i) DrawSignCell(GetColumnSignRect(p, table, i), i + 1, p.alignment);
  EndSignPreview(p);
}

void DrawSignMatrixPreview(const TSignSetParams& p, const TSignMatrixColumn* table, float rowGap, float rowHeight) {
  assert(table != nullptr);
  StartSignPreview(p);
  const int32_t count = CountMatrixLines(p);
  for (int i = 0; i < count; ++i) {
    TSignRect r;
    const TSignLinePosition pos = GetColumnLinePosition(p, table, rowGap, rowHeight, i, &r);
    DrawSignCell(r, i + 1, pos.alignment);
  }
  EndSignPreview(p);
}

void DrawTextLineFrames() {
  TTextJobHead head{};
  std::vector<TTextLine> lines;
  if (!ReadTextJobLines(head, lines)) return;
  for (size_t i = 0; i < lines.size(); ++i) {
    TTextLine& line = lines[i];
    if (IsTextLineInvalid(line.params) || line.params.layer > kMaxLayerNumber) break;
    ClearTextPlacement(line.placement);
    ComputeTextPlacement(head, line.params, line.placement, kCopyMode, kSignFrameColour, false);
    const auto& c = line.placement.corners;
    const TSignRect box{std::min(c[0][0], c[2][0]), std::min(c[0][1], c[2][1]), std::max(c[0][0], c[2][0]),
                        std::max(c[0][1], c[2][1])};
    FillSignRect(box, plat::Rgb(240, 235, 235));
    SetDrawColorAndMode(kCopyMode, kSignFrameColour);
    DrawTextOutline(line.placement);
    DrawSignCellLabel(int(i) + 1, box, uint8_t(line.params.alignment & 0x3F) | 0x40);
  }
}

void RedrawBoardAndTexts() {
  ClearGraphicWindow();
  DrawLayoutFrame(true);
  RedrawWithExtent(LayoutArea, 2);
}
