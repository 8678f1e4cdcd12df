// Sections: the panel; resolution names; the layer raster dialogs; the
// compensation dialog; the laser dialog.
#include "relief/machining/level_panels.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_state.h"
#include "frame/window_draw.h"
#include "paths/tool_block_sort.h"
#include "relief/core/relief_raster_window.h"
#include "relief/machining/relief_milling_services.h"
#include "relief/machining/relief_raster_slices.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

// --- the panel ------------------------------------------------------------------------------------

namespace {

constexpr int16_t kLevelText = 274, kLevelFace = 260, kLevelCell = 261, kLevelGrey = 8;
constexpr int kLevelValueCells = 8;
constexpr int kLevelTitleHeight = 28;
constexpr int kLevelToolWidth = 96, kLevelToolHeight = 100;
constexpr int16_t kLevelMostTool = 199;

bool LevelMouseIn(int x1, int y1, int x2, int y2) {
  return MouseX >= x1 && MouseX <= x2 && MouseY >= y1 && MouseY <= y2;
}

std::string LevelRowText(const TLevelPanelRow& r) {
  switch (r.kind) {
    case 'L': return FormatCellNumber(int(std::lround(r.value)));
    case 'R': return FormatRealText(kLevelValueCells, r.decimals, r.value);
    case 'Y': return std::string(1, r.letter);
    case 'C': {
      const int i = int(std::lround(r.value)) - 1;
      return i >= 0 && i < int(r.options.size()) ? r.options[size_t(i)] : std::string();
    }
    default: return r.text;
  }
}

int LevelRowCells(const TLevelPanelRow& r) {
  if (r.kind == 'B') return int(r.text.size());
  int cells = kLevelValueCells;
  for (const std::string& o : r.options) cells = std::max(cells, int(o.size()));
  return cells;
}

void DrawLevelRowValue(const TLevelPanel& p, const TLevelPanelLayout& l, int i) {
  const TLevelPanelRow& r = p.rows[size_t(i)];
  const size_t cells = size_t(LevelRowCells(r));
  std::string text = LevelRowText(r);
  text.resize(cells, ' ');
  const int column = r.kind == 'B' ? l.captionX / 8 : l.valueColumn;
  // Values stand in white cells; a greyed value on the panel's face.
  DrawCellButton(column, l.firstRow + i, text, false, r.greyed ? kLevelGrey : kLevelText,
                 r.greyed || r.kind == 'B' ? kLevelFace : kLevelCell);
}

void DrawLevelInfo(const TLevelPanel& p, const TLevelPanelLayout& l) {
  const int cells = (l.right - l.captionX) / 8 - 1;
  for (size_t i = 0; i < p.info.size(); ++i) {
    std::string text = p.info[i];
    text.resize(size_t(std::max(cells, 1)), ' ');
    DrawCellButton(l.captionX / 8, l.infoRow + int(i), text, false, kLevelText, kLevelFace);
  }
}

void DrawLevelTool(const TLevelPanel& p, const TLevelPanelLayout& l) {
  if (p.tool == nullptr && p.toolRow < 0) return;
  TToolRecord tool;
  const TToolRecord* shown = p.tool;
  if (shown == nullptr) {
    const int n = int(std::lround(p.rows[size_t(p.toolRow)].value));
    if (n < 0 || n > kLevelMostTool) {
      DrawWhiteField(l.toolX1, l.toolY1, l.toolX2, l.toolY2, 0);
      return;
    }
    ReadToolRecord(tool, n);
    shown = &tool;
  }
  DrawToolPicture(l.toolX1, l.toolY1, l.toolX2, l.toolY2, 0, *shown);
}

void DrawLevelPanel(const TLevelPanel& p, const TLevelPanelLayout& l) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(l.left, l.top, l.right, p.title, l.bottom);
  DrawResourceBitmap(l.right - 22, l.top + 4, 16, 16, kRopSrcCopy, "Abbruch");
  DrawResourceBitmap(l.right - 44, l.top + 4, 16, 16, kRopSrcCopy, "OK");
  if (!p.picture.empty()) DrawNamedPicture(p.picture, l.pictureX, l.pictureY, p.pictureWidth, p.pictureHeight, 0);
  SetPenAndTextRgb(GetColorRef(kLevelText));
  for (size_t i = 0; i < p.rows.size(); ++i) {
    if (p.rows[i].kind != 'B') {
      SetPenAndTextRgb(GetColorRef(p.rows[i].greyed ? kLevelGrey : kLevelText));
      DrawTextInSetFont(l.captionX, (l.firstRow + int(i)) * 16, GetMessageLine(p.rows[i].caption));
    }
    DrawLevelRowValue(p, l, int(i));
  }
  DrawLevelInfo(p, l);
  DrawLevelTool(p, l);
}

bool LevelRowSkipped(const TLevelPanel& p, int i) { return p.rows[size_t(i)].locked; }

int NextLevelRow(const TLevelPanel& p, int from, int step) {
  const int n = int(p.rows.size());
  for (int i = from + step; i >= 0 && i < n; i += step)
    if (!LevelRowSkipped(p, i)) return i;
  return from;
}

// Edits the current row; the exit code of its field.
uint8_t EditLevelRow(TLevelPanel& p, const TLevelPanelLayout& l, bool drop) {
  TLevelPanelRow& r = p.rows[size_t(p.current)];
  const int row = l.firstRow + p.current;
  uint8_t code = 0;
  switch (r.kind) {
    case 'L': {
      int32_t v = int32_t(std::lround(r.value));
      EditLongField(v, int32_t(r.high), int32_t(r.low), l.valueColumn, row, code);
      r.value = float(std::clamp<int32_t>(v, int32_t(r.low), int32_t(r.high)));
      break;
    }
    case 'R':
      EditRealField(r.value, l.valueColumn, row, r.high, r.low, r.decimals, code);
      break;
    case 'Y': {
      const TChoicePair yesNo[2] = {{'J', "J"}, {'N', "N"}};
      EditYesNoField(r.letter, yesNo, 2, l.valueColumn, row, code);
      if (r.letter != 'J') r.letter = 'N';
      break;
    }
    case 'C': {
      TFieldChoiceList list;
      list.Column = int16_t(l.valueColumn);
      list.Row = int16_t(row);
      list.Width = int16_t(LevelRowCells(r));
      for (size_t i = 0; i < r.options.size() && i < size_t(kChoiceOptions); ++i)
        SetFieldChoiceOption(list, int(i) + 1, r.options[i]);
      list.Chosen = int16_t(std::clamp(int(std::lround(r.value)), 1, std::max(1, int(r.options.size()))));
      RunFieldChoiceList(list, drop);
      r.value = float(list.Chosen);
      code = list.ExitCode == kChoicePicked ? kChoiceRedrawn : list.ExitCode;
      break;
    }
    default: {
      DrawCellButton(l.captionX / 8, row, r.text, true, kLevelText, kLevelFace);
      while (code == 0 && !CloseRequested) PollChoiceKey(code, false);
      if (CloseRequested) code = 3;
      DrawLevelRowValue(p, l, p.current);
      break;
    }
  }
  return code;
}

// One less, one more, the tool list.
void StepLevelRow(TLevelPanel& p, uint8_t code) {
  TLevelPanelRow& r = p.rows[size_t(p.current)];
  if (r.kind == 'L' && r.stepped && (code == 6 || code == 7))
    r.value = std::clamp(r.value + (code == 6 ? -1.0f : 1.0f), r.low, r.high);
  if (r.kind == 'C' && (code == 6 || code == 7))
    r.value = std::clamp(r.value + (code == 6 ? -1.0f : 1.0f), 1.0f, float(std::max<size_t>(1, r.options.size())));
  if (p.current == p.toolRow && code == 9) {
    int16_t chosen = int16_t(std::clamp<long>(std::lround(r.value), 0, kLevelMostTool));
    RunToolSelectionDialog(chosen, kLevelMostTool, 2);
    r.value = chosen;
  }
}

// A click: the button or row under the mouse. Returns the panel's result
// (0 to go on) and selects a row.
uint8_t PickLevelElement(TLevelPanel& p, const TLevelPanelLayout& l, bool& clickedRow, uint8_t& code) {
  WaitForMouseRelease();
  if (LevelMouseIn(l.right - 22, l.top + 4, l.right - 5, l.top + 21)) return kLevelPanelCancelled;
  if (LevelMouseIn(l.right - 44, l.top + 4, l.right - 27, l.top + 21)) return kLevelPanelConfirmed;
  if (p.toolRow >= 0 && LevelMouseIn(l.toolX1, l.toolY1, l.toolX2, l.toolY2)) {
    p.current = p.toolRow;
    code = 9;
    return 0;
  }
  const int i = MouseY / 16 - l.firstRow;
  if (i < 0 || i >= int(p.rows.size()) || LevelRowSkipped(p, i)) return 0;
  const TLevelPanelRow& r = p.rows[size_t(i)];
  const int x1 = (r.kind == 'B' ? l.captionX / 8 : l.valueColumn) * 8;
  if (MouseX < x1 || MouseX >= x1 + LevelRowCells(r) * 8) return 0;
  p.current = i;
  clickedRow = true;
  if (r.kind == 'B') code = 9;  // a click on the button presses it
  return 0;
}

}  // namespace

TLevelPanelLayout LayOutLevelPanel(const TLevelPanel& p) {
  TLevelPanelLayout l;
  l.left = p.left;
  l.top = p.top;
  l.right = p.right;
  size_t captions = 0;
  int values = kLevelValueCells;
  for (const TLevelPanelRow& r : p.rows) {
    if (r.kind != 'B') captions = std::max(captions, GetMessageLine(r.caption).size());
    if (r.kind != 'B') values = std::max(values, LevelRowCells(r));
  }
  l.captionX = (l.left / 8 + 1) * 8;
  l.valueColumn = l.captionX / 8 + int(captions) + 1;
  const bool tool = p.tool != nullptr || p.toolRow >= 0;
  const int neededRight = (l.valueColumn + values + 1) * 8 + (tool ? kLevelToolWidth + 8 : 0);
  int pictureBottom = l.top + kLevelTitleHeight;
  if (!p.picture.empty()) {
    l.pictureX = (l.left + std::max(l.right, neededRight) - p.pictureWidth) / 2;
    l.pictureY = l.top + kLevelTitleHeight;
    pictureBottom = l.pictureY + p.pictureHeight + 4;
  }
  l.right = std::min(std::max(l.right, neededRight), int(MaxX));
  l.firstRow = (pictureBottom + 15) / 16;
  l.toolX1 = l.right - 8 - kLevelToolWidth;
  l.toolX2 = l.right - 8;
  l.toolY1 = l.firstRow * 16;
  const int rowsBottom = (l.firstRow + int(p.rows.size())) * 16;
  l.toolY2 = std::max(l.toolY1 + kLevelToolHeight, rowsBottom - 4);
  if (!tool) l.toolY2 = rowsBottom;
  // The info block under the rows and the tool.
  l.infoRow = p.info.empty() ? (l.toolY2 + 15) / 16 : (l.toolY2 + 8 + 15) / 16;
  const int contentBottom = (l.infoRow + int(p.info.size())) * 16 + 8;
  l.bottom = std::min(std::max(p.bottom, contentBottom), int(MaxY));
  return l;
}

uint8_t RunLevelPanel(TLevelPanel& p) {
  assert(!p.rows.empty());
  TPopupFrame raster{};
  if (p.showRaster) ShowCurrentReliefRasterWindow(raster, false);
  if (p.changed) p.changed(p);
  const TLevelPanelLayout l = LayOutLevelPanel(p);
  TPopupFrame frame{};
  frame.left = int16_t(l.left);
  frame.right = int16_t(l.right);
  frame.top = int16_t(l.top);
  frame.bottom = int16_t(l.bottom);
  frame.lines = int16_t(LinesForHeight(l.bottom - l.top));
  OpenPopupFrame(frame);
  DrawLevelPanel(p, l);
  p.current = std::clamp(p.current, 0, int(p.rows.size()) - 1);
  if (LevelRowSkipped(p, p.current)) p.current = NextLevelRow(p, p.current, 1);
  uint8_t result = 0;
  bool drop = false;
  while (result == 0) {
    uint8_t code = EditLevelRow(p, l, drop);
    drop = false;
    const bool clicked = code == 2 && (MouseButtonState & 2) != 0;
    bool clickedRow = false;
    const int before = p.current;
    if (code == 8) {
      result = kLevelPanelConfirmed;  // F1 counts, also when the window is closing behind it
    } else if (code == 3 || CloseRequested) {
      result = kLevelPanelCancelled;
    } else if (clicked) {
      code = 0;
      result = PickLevelElement(p, l, clickedRow, code);
    }
    if (result != 0) break;
    const TLevelPanelRow& r = p.rows[size_t(p.current)];
    if (r.kind == 'B' && code == 2 && !clickedRow) code = 9;  // Enter (or a click) on a button presses it
    StepLevelRow(p, code);
    if ((code == 6 || code == 7 || code == 9) && p.key) p.key(p, p.current, code);
    if (code == 9 || r.kind == 'B') DrawLevelPanel(p, l);  // a list or form may have covered it
    if (!clickedRow && (code == 2 || code == 5)) {
      p.current = NextLevelRow(p, p.current, 1);
    } else if (!clickedRow && code == 4) {
      p.current = NextLevelRow(p, p.current, -1);
    }
    // A choice's list drops when its row is reached or clicked, as in the
    // input forms.
    drop = p.rows[size_t(p.current)].kind == 'C' && (clickedRow || p.current != before);
    std::vector<bool> greyed;
    for (const TLevelPanelRow& row : p.rows) greyed.push_back(row.greyed);
    if (p.changed) p.changed(p);
    for (size_t i = 0; i < p.rows.size(); ++i)
      if (p.rows[i].greyed != greyed[i]) {
        DrawLevelPanel(p, l);  // the captions change their colour
        break;
      }
    if (p.current != before && p.reached) {
      const int to = p.reached(p, p.current);
      DrawLevelPanel(p, l);
      p.current = std::clamp(to, 0, int(p.rows.size()) - 1);
    }
    for (size_t i = 0; i < p.rows.size(); ++i) DrawLevelRowValue(p, l, int(i));
    DrawLevelInfo(p, l);
    DrawLevelTool(p, l);
  }
  ClosePopupFrame(frame);
  if (p.showRaster) ClosePopupFrame(raster);
  return result;
}

// --- resolution names -------------------------------------------------------------------------

void GetRasterResolutionName(int32_t choice, std::string& text) {
  const int16_t first = 3095;
  text = GetMessageLine(int16_t(first + (choice >= 1 && choice <= 6 ? choice - 1 : 5)));
}

std::string RasterResolutionName(int32_t choice) {
  std::string text;
  GetRasterResolutionName(choice, text);
  return text;
}

// --- the layer raster dialogs --------------------------------------------------------------------

namespace {

constexpr size_t kLevelResolutionAt = 80;  // block 0: raster resolution (int16)
constexpr uint8_t kLevelToolChecks = 2 + 4 + 8 + 16;
constexpr int16_t kMsgLevelToolRefused = 4960;

TLevelPanelRow LevelNumberRow(int16_t caption, float value, float low, float high, bool stepped) {
  TLevelPanelRow r;
  r.caption = caption;
  r.kind = 'L';
  r.value = std::clamp(std::isfinite(value) ? value : low, low, high);
  r.low = low;
  r.high = high;
  r.stepped = stepped;
  return r;
}

TLevelPanelRow LevelRealRow(int16_t caption, float value, float low, float high, float fallback) {
  TLevelPanelRow r;
  r.caption = caption;
  r.kind = 'R';
  r.value = std::clamp(std::isfinite(value) ? value : fallback, low, high);
  r.low = low;
  r.high = high;
  r.decimals = 3;
  return r;
}

TLevelPanelRow LevelLetterRow(int16_t caption, char letter) {
  TLevelPanelRow r;
  r.caption = caption;
  r.kind = 'Y';
  r.letter = letter == 'J' ? 'J' : 'N';
  return r;
}

std::vector<std::string> LevelResolutionNames() {
  std::vector<std::string> names;
  for (int32_t c = 1; c <= 6; ++c) names.push_back(RasterResolutionName(c));
  return names;
}

int16_t ReadLevelResolution(const uint8_t* general) {
  int16_t v;
  std::memcpy(&v, general + kLevelResolutionAt, 2);
  return v;
}

void PutLevelResolution(uint8_t* general, float choice) {
  const int16_t v = int16_t(std::clamp<long>(std::lround(choice), 1, 6));
  std::memcpy(general + kLevelResolutionAt, &v, 2);
}

// The yes/no popup below a letter row.
void AskLevelLetter(TLevelPanel& p, int row, int16_t title) {
  const TLevelPanelLayout l = LayOutLevelPanel(p);
  AskYesNoPopup(l.valueColumn * 8, (l.firstRow + row + 1) * 16, GetMessageLine(title), p.rows[size_t(row)].letter);
}

std::string LevelInfoLine(int16_t caption, float value) {
  std::string text = GetMessageLine(caption);
  text.resize(std::max<size_t>(text.size() + 1, 26), ' ');
  return text + FormatRealText(8, 3, value);
}

// The layer depth and its percent of the tool's radius sum.
void LayerDepthInfo(TLevelPanel& p, const TReliefHeader& h, float kept, float levels, float& sum) {
  const float depth = (float(h.highestCell - h.lowestCell) * h.zUnit - kept) / std::max(1.0f, levels);
  TToolRecord tool;
  const int n = int(std::lround(p.rows[0].value));
  sum = 0;
  if (n >= 0 && n <= kLevelMostTool) {
    ReadToolRecord(tool, n);
    sum = tool.tipRadius + tool.ballRadius;
  }
  p.info.clear();
  p.info.push_back(LevelInfoLine(1799, depth));
  p.info.push_back(LevelInfoLine(1800, sum > 0 ? depth * 100.0f / sum : 0.0f));
}

bool TakeLevelTool(int32_t number, TToolRecord& tool) {
  ReadToolRecord(tool, std::clamp<int32_t>(number, 0, kLevelMostTool));
  if (CheckToolValues(tool, kLevelToolChecks) == 0) return true;
  ShowMessageNumber(kMsgLevelToolRefused);
  return false;
}

}  // namespace

bool EditLayerClearingParameters(uint8_t* general) {
  TInputField f[kInputFieldEntries];
  const float flank = GetFloatAt(general, kRampAngleAt);
  f[0].caption = GetMessageLine(1881);
  f[0].kind = 'S';
  f[0].value = std::isfinite(flank) ? std::clamp(flank, 10.0f, 90.0f) : 90.0f;
  f[0].width = 8;
  f[0].decimals = 3;
  f[0].lowerLimit = 10;
  f[0].upperLimit = 90;
  f[1].caption = GetMessageLine(3093);
  f[1].kind = 'A';
  f[1].value = float(std::clamp<int>(ReadLevelResolution(general), 1, 6));
  f[1].width = 16;
  f[1].lowerLimit = 1;
  f[1].upperLimit = 6;
  NewFieldChoiceList(f[1].choiceList);
  for (int c = 1; c <= 6; ++c) SetFieldChoiceOption(*f[1].choiceList, c, RasterResolutionName(c));
  if (RunInputForm(GetMessageLine(2373), f, 2) == kLevelPanelCancelled) return false;
  PutFloatAt(general, kRampAngleAt, f[0].value);
  PutLevelResolution(general, f[1].value);
  PutParamBlock(kGeneralSettingsBlock, general, kGeneralSettingsSize);
  return true;
}

bool EditReliefLayerClearing(TLayerRasterDialog& d) {
  TLayerMillingSlot& s = d.block.slots[kRoughingSlot];
  TLevelPanel p;
  p.title = GetMessageLine(1792);
  p.picture = "RelSchichtBild";
  p.pictureWidth = 192;
  p.pictureHeight = 63;
  p.rows = {LevelNumberRow(1793, float(std::max<int32_t>(s.tool, 0)), 0, kLevelMostTool, true),
            LevelNumberRow(1794, float(s.layers), 1, kMostSliceLevels, true),
            LevelNumberRow(1795, float(s.stepPercent), 1, 999, false),
            LevelLetterRow(2612, s.borderLetter),
            LevelRealRow(1796, s.hatchAngle, -360, 360, 0),
            LevelLetterRow(2613, s.contoursLetter),
            LevelLetterRow(1797, s.modeLetter),
            LevelRealRow(1798, s.allowance, 0, 1000, 0)};
  TLevelPanelRow parameter;
  parameter.kind = 'B';
  parameter.text = GetMessageLine(1456);
  p.rows.push_back(parameter);
  p.toolRow = 0;
  const TReliefHeader h = d.header;
  p.changed = [&h](TLevelPanel& q) {
    const bool offsets = q.rows[6].letter == 'J';
    q.rows[4].greyed = q.rows[4].locked = offsets;  // the hatch angle only for hatching
    q.rows[5].greyed = offsets;
    float sum = 0;
    LayerDepthInfo(q, h, q.rows[7].value, q.rows[1].value, sum);
    q.info.push_back(LevelInfoLine(210, q.rows[2].value * sum / 100.0f));
  };
  uint8_t* general = d.general;
  p.key = [general](TLevelPanel& q, int row, uint8_t code) {
    if (code != 9) return;
    if (row == 3 || row == 5) AskLevelLetter(q, row, 2612);
    if (row == 6) AskLevelLetter(q, row, 1801);
    if (row == 8) EditLayerClearingParameters(general);
  };
  if (RunLevelPanel(p) != kLevelPanelConfirmed) return false;
  if (!TakeLevelTool(int32_t(p.rows[0].value), d.tool)) return false;
  s.tool = int16_t(p.rows[0].value);
  s.layers = int16_t(p.rows[1].value);
  s.stepPercent = int16_t(p.rows[2].value);
  s.borderLetter = p.rows[3].letter;
  s.hatchAngle = p.rows[4].value;
  s.contoursLetter = p.rows[5].letter;
  s.modeLetter = p.rows[6].letter;
  s.allowance = p.rows[7].value;
  return true;
}

bool EditReliefLayerOutlines(TLayerRasterDialog& d) {
  TLayerMillingSlot& s = d.block.slots[kRoughingSlot];
  TLevelPanel p;
  p.title = GetMessageLine(1802);
  p.picture = "RelNurSchicht";
  p.pictureWidth = 80;
  p.pictureHeight = 63;
  TLevelPanelRow resolution;
  resolution.caption = 3094;
  resolution.kind = 'C';
  resolution.options = LevelResolutionNames();
  resolution.value = float(std::clamp<int>(ReadLevelResolution(d.general), 1, 6));
  p.rows = {LevelNumberRow(1793, float(std::max<int32_t>(s.tool, 0)), 0, kLevelMostTool, true),
            LevelNumberRow(1794, float(s.layers), 1, kMostSliceLevels, true), resolution};
  p.toolRow = 0;
  const TReliefHeader h = d.header;
  p.changed = [&h](TLevelPanel& q) {
    float sum = 0;
    LayerDepthInfo(q, h, 0.2f, q.rows[1].value, sum);
  };
  if (RunLevelPanel(p) != kLevelPanelConfirmed) return false;
  if (!TakeLevelTool(int32_t(p.rows[0].value), d.tool)) return false;
  s.tool = int16_t(p.rows[0].value);
  s.layers = int16_t(p.rows[1].value);
  PutLevelResolution(d.general, p.rows[2].value);
  return true;
}

// --- the compensation dialog --------------------------------------------------------------------

bool EditReliefCompensation(TLayerMillingBlock& b, TToolRecord& tool) {
  TLayerMillingSlot& s = b.slots[kRoughingSlot];
  TLevelPanel p;
  p.title = GetMessageLine(681);
  p.rows = {LevelNumberRow(682, float(std::max<int32_t>(s.tool, 0)), 0, kLevelMostTool, true),
            LevelNumberRow(683, float(std::clamp<int>(s.method, 2, 3)), 2, 3, false),
            LevelLetterRow(673, s.reductionLetter == 'N' ? 'N' : 'J')};
  p.toolRow = 0;
  p.key = [](TLevelPanel& q, int row, uint8_t code) {
    if (code != 9) return;
    if (row == 1) {
      TCompensationMethod method = TCompensationMethod(std::lround(q.rows[1].value));
      ChooseToolCorrectionMethod(56, method);
      q.rows[1].value = float(std::clamp<int>(method, 2, 3));
    }
    if (row == 2) {
      const TLevelPanelLayout l = LayOutLevelPanel(q);
      AskYesNoPopup(448, (l.firstRow + row + 1) * 16, GetMessageLine(690), q.rows[2].letter);
    }
  };
  if (RunLevelPanel(p) != kLevelPanelConfirmed) return false;
  ReadToolRecord(tool, std::clamp<int32_t>(int32_t(p.rows[0].value), 0, kLevelMostTool));
  if (!ConfirmToolValues(tool, kLevelToolChecks)) return false;
  s.tool = int16_t(p.rows[0].value);
  s.method = uint8_t(p.rows[1].value);
  s.reductionLetter = p.rows[2].letter;
  WriteLayerMillingBlock(b);
  return true;
}

// --- the laser dialog ------------------------------------------------------------------------------

std::string LaserDirectionLabel(int32_t count) {
  static const char* const kAngles[6] = {nullptr,
                                         " [0\xF8/90\xF8]",
                                         " [0\xF8/60\xF8/120\xF8]",
                                         " [0\xF8/45\xF8/90\xF8/..]",
                                         " [0\xF8/36\xF8/72\xF8/..]",
                                         " [0\xF8/30\xF8/60\xF8/..]"};
  const int32_t n = std::clamp<int32_t>(count, 1, 6);
  const std::string angles = n == 1 ? GetMessageText(2862, -39) : std::string(kAngles[n - 1]);
  return std::to_string(n) + " " + GetMessageLine(2863) + angles;
}

bool ChooseLaserDirections(uint8_t& count, int x, int y) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = GetMessageLine(2861);
  list.keyboardChoice = 1;
  for (int n = 1; n <= 6; ++n) list.captions[n - 1] = LaserDirectionLabel(n);
  list.result = int16_t(std::clamp<int>(count, 1, 6));  // Enter keeps the count
  ShowPopupMenu(list);
  if (list.result < 1 || list.result > 6) return false;
  count = uint8_t(list.result);
  return true;
}

bool ChooseLaserSliceOrder(int16_t& order, int x, int y) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = GetMessageLine(2869);
  list.keyboardChoice = 1;
  list.captions[0] = GetMessageLine(2870);
  list.captions[1] = GetMessageLine(2871);
  list.result = int16_t(order == 1 ? 2 : 1);  // Enter keeps the order
  ShowPopupMenu(list);
  if (list.result != 1 && list.result != 2) return false;
  order = int16_t(list.result - 1);
  return true;
}

bool EditLaserWidth(TLaserHatchParams& p) {
  const float overlap = std::isfinite(p.overlap) ? std::clamp(p.overlap, 0.0f, 99.0f) : 0.0f;
  const float spacing = std::isfinite(p.spacing) ? std::clamp(p.spacing, 0.01f, 99.999f) : 0.1f;
  TInputField f[kInputFieldEntries];
  f[0].caption = GetMessageLine(2859);
  f[0].kind = 'S';
  f[0].value = float(LaserWidthOfSpacing(spacing, overlap));
  f[0].width = 8;
  f[0].decimals = 3;
  f[0].lowerLimit = 0.01f;
  f[0].upperLimit = 9999.999f;
  f[1].caption = GetMessageLine(518);
  f[1].kind = 'I';
  f[1].value = std::round(overlap);
  f[1].width = 5;
  f[1].lowerLimit = 0;
  f[1].upperLimit = 99;
  if (RunInputForm(GetMessageLine(2860), f, 2) == kLevelPanelCancelled) return false;
  p.overlap = f[1].value;
  p.spacing = std::clamp(float(LaserSpacing(f[0].value, f[1].value)), 0.01f, 99.999f);
  return true;
}

void KeepLaserRowsApart(TLaserHatchParams& p, int changedRow) {
  if (changedRow == 1 && p.joined == 'J') p.oneWay = 0;
  if (changedRow == 2 && p.oneWay != 0) p.joined = 'N';
}

namespace {

void PutLaserRows(TLevelPanel& q, const TLaserHatchParams& p) {
  q.rows[0].value = p.spacing;
  q.rows[1].letter = p.joined == 'J' ? 'J' : 'N';
  q.rows[2].letter = p.oneWay != 0 ? 'J' : 'N';
  q.rows[3].letter = p.outline == 'J' ? 'J' : 'N';
  q.rows[4].value = float(std::clamp<int>(p.directions, 1, 6));
  q.rows[5].value = p.sliceDistance;
  q.rows[6].value = float(p.order == 1 ? 2 : 1);
}

void TakeLaserRows(const TLevelPanel& q, TLaserHatchParams& p) {
  p.spacing = q.rows[0].value;
  p.joined = q.rows[1].letter;
  p.oneWay = q.rows[2].letter == 'J' ? 1 : 0;
  p.outline = q.rows[3].letter;
  p.directions = uint8_t(std::clamp<long>(std::lround(q.rows[4].value), 1, 6));
  p.sliceDistance = q.rows[5].value;
  p.order = int16_t(q.rows[6].value == 2 ? 1 : 0);
}

}  // namespace

bool EditLaserHatchParams(TLaserHatchParams& p) {
  TLaserHatchParams e = p;
  e.overlap = std::isfinite(e.overlap) ? std::clamp(e.overlap, 0.0f, 99.0f) : 0.0f;
  TLevelPanel q;
  q.title = GetMessageLine(2864);
  TLevelPanelRow order;
  order.caption = 2866;
  order.kind = 'C';
  order.options = {GetMessageLine(2867), GetMessageLine(2868)};
  order.value = e.order == 1 ? 2.0f : 1.0f;
  q.rows = {LevelRealRow(139, e.spacing, 0.01f, 99.999f, 0.1f), LevelLetterRow(1929, e.joined),
            LevelLetterRow(2222, e.oneWay != 0 ? 'J' : 'N'), LevelLetterRow(2091, e.outline),
            LevelNumberRow(2394, float(e.directions), 1, 6, true),
            LevelRealRow(2865, e.sliceDistance, 0.001f, 99.999f, 0.5f), order};
  TToolRecord laser;
  q.tool = &laser;
  MakeLaserToolRecord(laser, 0, float(LaserWidthOfSpacing(e.spacing, e.overlap)));
  q.changed = [&e, &laser](TLevelPanel& r) {
    const TLaserHatchParams was = e;
    TakeLaserRows(r, e);
    if (e.joined != was.joined) KeepLaserRowsApart(e, 1);
    if (e.oneWay != was.oneWay) KeepLaserRowsApart(e, 2);
    PutLaserRows(r, e);
    MakeLaserToolRecord(laser, 0, float(LaserWidthOfSpacing(e.spacing, e.overlap)));
  };
  q.key = [&e](TLevelPanel& r, int row, uint8_t code) {
    if (code != 9) return;
    TakeLaserRows(r, e);
    if (row == 0) EditLaserWidth(e);
    const TLevelPanelLayout l = LayOutLevelPanel(r);
    if (row == 4) ChooseLaserDirections(e.directions, l.valueColumn * 8, (l.firstRow + row + 1) * 16);
    PutLaserRows(r, e);
  };
  // The order is chosen as soon as its row is reached; the cursor goes back a row.
  q.reached = [&e](TLevelPanel& r, int row) {
    if (row != 6) return row;
    TakeLaserRows(r, e);
    const TLevelPanelLayout l = LayOutLevelPanel(r);
    ChooseLaserSliceOrder(e.order, l.valueColumn * 8, (l.firstRow + row + 1) * 16);
    PutLaserRows(r, e);
    return 5;
  };
  if (RunLevelPanel(q) != kLevelPanelConfirmed) return false;
  TakeLaserRows(q, e);
  p = e;
  PutParamBlock(kLaserHatchBlock, &p, sizeof p);
  return true;
}
