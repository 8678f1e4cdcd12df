// The clearing menu and its dialogs; see clearing_menu.h.
//
// Sections: block 5 - the small row dialogs - centre patterns - the area
// patterns - the menu.
#include "paths/clearing_menu.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/area_clearing.h"
#include "paths/circle_paths.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

// --- block 5 ---------------------------------------------------------------------------------

namespace {

constexpr uint16_t kProjectionBlockSize = kParamBlockSizes[kClearingValuesBlock];
static_assert(kClearingValuesOffset + sizeof(TClearingDialogValues) <= kProjectionBlockSize);

}  // namespace

void ReadClearingValues(TClearingDialogValues& values) {
  uint8_t block[kProjectionBlockSize];
  GetParamBlock(kClearingValuesBlock, block, kProjectionBlockSize);
  std::memcpy(&values, block + kClearingValuesOffset, sizeof values);
}

void WriteClearingValues(const TClearingDialogValues& values) {
  uint8_t block[kProjectionBlockSize];
  GetParamBlock(kClearingValuesBlock, block, kProjectionBlockSize);
  std::memcpy(block + kClearingValuesOffset, &values, sizeof values);
  PutParamBlock(kClearingValuesBlock, block, kProjectionBlockSize);
}

// --- the small row dialogs -------------------------------------------------------------------

namespace {

constexpr int kRowsLeft = 0, kRowsTop = 48, kRowsRight = 360, kRowsBottom = 48 + 8 * 16;
constexpr int kRowsValueColumn = 30;
constexpr int kRowsFirstCell = 4;  // cell row of dialog row 2
constexpr int kHintRow = 7;

// One direction of a popup: its letter, caption message and picture.
struct TDirectionEntry {
  char letter;
  int16_t caption;
  const char* picture;
};
constexpr TDirectionEntry kAllDirections[] = {{'H', 1414, "AbrRecht"},   {'V', 1415, "AbrVertik"},
                                              {'S', 1416, "AbrRePos"},   {'R', 1417, "AbrReNeg"},
                                              {'U', 2475, "ABRNEGAUSS"}, {'T', 2476, "ABRPOSINN"}};
constexpr TDirectionEntry kRoundDirections[] = {
    {'S', 1416, "AbrRePos"}, {'R', 1417, "AbrReNeg"}, {'U', 2475, "ABRNEGAUSS"}, {'T', 2476, "ABRPOSINN"}};
constexpr TDirectionEntry kRectangleDirections[] = {{'U', 2475, "ABRNEGAUSS"}, {'T', 2476, "ABRPOSINN"}};

std::string DirectionText(char letter) {
  int16_t message = 0;
  switch (letter) {
    case 'H': message = 274; break;
    case 'V': message = 275; break;
    case 'S': message = 276; break;
    case 'R': message = 277; break;
    case 'T': message = 2473; break;
    case 'U': message = 2474; break;
    default: return std::string(8, ' ');
  }
  return GetMessageText(message, -8);
}

std::string BorderText(char letter) { return "   " + GetMessageText(letter == 'J' ? 100 : 101, -5); }

void ChooseDirectionFrom(std::span<const TDirectionEntry> entries, uint8_t& direction) {
  TPopupList list;
  InitPopupList(list);
  list.x = 400;
  list.y = 0;
  list.title = GetMessageText(1413, -39);
  list.keyboardChoice = 1;
  int preset = 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    list.captions[i] = GetMessageText(entries[i].caption, -30) + " [" + entries[i].letter + "]";
    list.names[i] = entries[i].picture;
    if (entries[i].letter == char(direction)) preset = int(i) + 1;
  }
  list.result = int16_t(preset);
  ShowPopupMenu(list);
  if (list.result >= 1 && size_t(list.result) <= entries.size()) direction = uint8_t(entries[size_t(list.result - 1)].letter);
}

enum class TRowKind { kDirection, kReal, kBorder };

struct TDialogRow {
  TRowKind kind;
  int16_t caption;
  float* value;  // kReal
  float low, high;
};

struct TRowDialog {
  int16_t title;
  std::span<const TDirectionEntry> directions;
  uint8_t* direction;
  uint8_t* border;
  TDialogRow rows[4];
  int count;  // rows 2 .. count + 1
  TBox ok{}, cancel{};
};

int CellOf(int row) { return kRowsFirstCell + row - 2; }

void DrawRowValue(const TRowDialog& d, int row) {
  const TDialogRow& r = d.rows[row - 2];
  std::string text;
  switch (r.kind) {
    case TRowKind::kDirection: text = DirectionText(char(*d.direction)); break;
    case TRowKind::kReal: text = FormatRealText(8, 3, *r.value); break;
    case TRowKind::kBorder: text = BorderText(char(*d.border)); break;
  }
  DrawCellButton(kRowsValueColumn, CellOf(row), text, false, 274, 260);
}

void DrawRowDialog(TRowDialog& d) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(kRowsLeft, kRowsTop, kRowsRight, GetMessageText(d.title, -29), kRowsBottom);
  PlaceCancelButton(kRowsRight - 26, kRowsTop + 4, d.cancel);
  PlaceOkButton(kRowsRight - 48, kRowsTop + 4, d.ok);
  for (int row = 2; row < d.count + 2; ++row) {
    WriteCellText(1, CellOf(row), GetMessageText(d.rows[row - 2].caption, -28), false, 274, 274);
    DrawRowValue(d, row);
  }
  SetRopCopy();
}

void ShowHint(const TRowDialog& d, bool shown) {
  const std::string text = shown ? GetMessageText(603, -39) : std::string(39, ' ');
  WriteCellText(1, CellOf(kHintRow), text, false, 274, 274);
  (void)d;
}

// Edits one row; the exit code of its editor.
uint8_t EditRow(TRowDialog& d, int row) {
  TDialogRow& r = d.rows[row - 2];
  uint8_t exitCode = 0;
  switch (r.kind) {
    case TRowKind::kDirection: {
      TChoicePair pairs[kChoicePairsMax];
      const int n = int(std::min<size_t>(d.directions.size(), kChoicePairsMax));
      for (int i = 0; i < n; ++i) pairs[i] = {d.directions[size_t(i)].letter, DirectionText(d.directions[size_t(i)].letter)};
      char value = char(*d.direction);
      EditYesNoField(value, pairs, n, kRowsValueColumn, CellOf(row), exitCode);
      if (value != '\0') *d.direction = uint8_t(value);
      if (exitCode == 9) {
        ChooseDirectionFrom(d.directions, *d.direction);
        exitCode = 0;
      }
      break;
    }
    case TRowKind::kReal: {
      float v = *r.value;
      if (!std::isfinite(v)) v = r.low;
      v = std::clamp(v, r.low, r.high);
      EditRealFieldThreeDecimals(v, kRowsValueColumn, CellOf(row), r.high, r.low, exitCode);
      *r.value = v;
      break;
    }
    case TRowKind::kBorder: {
      const TChoicePair pairs[2] = {{'J', BorderText('J')}, {'N', BorderText('N')}};
      char value = char(*d.border);
      EditYesNoField(value, pairs, 2, kRowsValueColumn, CellOf(row), exitCode);
      ResolveYesNoChoice(value, exitCode, kRowsValueColumn * 8, CellOf(row));
      *d.border = value == 'J' ? 'J' : 'N';
      break;
    }
  }
  DrawRowValue(d, row);
  return exitCode;
}

uint8_t RunRowDialog(TRowDialog& d) {
  TPopupFrame frame{};
  frame.left = kRowsLeft;
  frame.top = kRowsTop;
  frame.right = kRowsRight;
  frame.bottom = kRowsBottom;
  frame.lines = 8;
  OpenPopupFrame(frame);
  DrawRowDialog(d);
  ShowArrowCursor();
  const int last = d.count + 1;
  int row = 2;
  uint8_t exitCode = 0;
  while (exitCode != kClearingDialogCancelled && exitCode != kClearingDialogConfirmed) {
    ShowHint(d, row == 2);
    exitCode = EditRow(d, row);
    if (CloseRequested) exitCode = kClearingDialogCancelled;
    if (exitCode == kClearingDialogCancelled || exitCode == kClearingDialogConfirmed) break;
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    if (MouseButtonState & 2) {
      WaitForMouseRelease();
      if (IsMouseInBox(d.ok)) {
        exitCode = kClearingDialogConfirmed;
        break;
      }
      if (IsMouseInBox(d.cancel)) {
        exitCode = kClearingDialogCancelled;
        break;
      }
      const int clicked = MouseY / 16 - kRowsFirstCell + 2;
      if (IsMouseInRect(kRowsLeft, kRowsTop, kRowsRight, kRowsBottom) && clicked >= 2 && clicked <= last) {
        row = clicked;
        if (row == 2 && d.rows[0].kind == TRowKind::kDirection && MouseX >= kRowsValueColumn * 8) {
          ChooseDirectionFrom(d.directions, *d.direction);
          DrawRowValue(d, 2);
        }
        exitCode = 0;
        continue;
      }
    }
    if (MouseButtonState & 4) {
      WaitForMouseRelease();
      exitCode = kClearingDialogCancelled;
      break;
    }
    if (exitCode == 2 || exitCode == 5) row = std::min(row + 1, last);
    else if (exitCode == 4) row = std::max(row - 1, 2);
    exitCode = 0;
  }
  ClosePopupFrame(frame);
  WaitForMouseRelease();
  return exitCode;
}

bool IsOneOf(uint8_t letter, std::span<const TDirectionEntry> entries) {
  return std::any_of(entries.begin(), entries.end(), [&](const TDirectionEntry& e) { return uint8_t(e.letter) == letter; });
}

}  // namespace

void ChooseClearingDirection(uint8_t& direction) { ChooseDirectionFrom(kAllDirections, direction); }

uint8_t EditLineClearingValues(TClearingDialogValues& v) {
  float margin = v.margin, step = v.step;
  uint8_t direction = IsOneOf(v.direction, kAllDirections) ? v.direction : uint8_t('H');
  uint8_t border = v.border == 'J' ? 'J' : 'N';
  TRowDialog d{236, kAllDirections, &direction, &border,
               {{TRowKind::kDirection, 237, nullptr, 0, 0},
                {TRowKind::kReal, 238, &margin, 0.0f, 200.0f},
                {TRowKind::kReal, 239, &step, 0.01f, 200.0f},
                {TRowKind::kBorder, 240, nullptr, 0, 0}},
               4};
  const uint8_t exitCode = RunRowDialog(d);
  if (exitCode == kClearingDialogCancelled) return exitCode;
  v.direction = direction;
  v.margin = margin;
  v.step = step;
  v.border = border;
  WriteClearingValues(v);
  return exitCode;
}

// --- centre patterns ---------------------------------------------------------------------------

namespace {

TInputField CentreField(int16_t caption, float value, float low, float high) {
  TInputField f = MessageRealField(caption, std::isfinite(value) ? std::clamp(value, low, high) : low, low, high);
  return f;
}

constexpr float kCentreLimit = 9999.999f;

// Fills the first fields shared by the three forms; false when cancelled.
bool AskCentreValues(TClearingDialogValues& v, int16_t title, const char* picture, int kind) {
  TInputField f[kInputFieldEntries];
  f[0] = CentreField(206, v.centreX, -kCentreLimit, kCentreLimit);
  f[1] = CentreField(207, v.centreY, -kCentreLimit, kCentreLimit);
  f[2] = CentreField(208, v.firstRadius, 0.0f, kCentreLimit);
  f[3] = CentreField(209, v.secondRadius, 0.0f, kCentreLimit);
  f[4] = CentreField(kind == 2 ? 1274 : 210, v.radialStep, 0.0f, kCentreLimit);
  int count = 5;
  if (kind != 2) {
    f[5] = CentreField(212, v.angleStep, -10.0f, 10.0f);
    count = 6;
  }
  if (kind == 0) {
    f[6].caption = GetMessageText(216, -kInputCaptionMax);
    f[6].kind = 'B';
    f[6].value = v.closingCircle == 'J' ? 1.0f : 0.0f;
    f[6].lowerLimit = 0;
    f[6].upperLimit = 1;
    f[6].width = 1;
    count = 7;
  }
  if (RunInputFormWithPicture(GetMessageText(title, -39), f, uint8_t(count), 64, 125, picture) == 3) return false;
  v.centreX = f[0].value;
  v.centreY = f[1].value;
  v.firstRadius = f[2].value;
  v.secondRadius = f[3].value;
  v.radialStep = f[4].value;
  if (kind != 2) v.angleStep = f[5].value;
  if (kind == 0) v.closingCircle = f[6].value > 0.5f ? 'J' : 'N';
  WriteClearingValues(v);
  TakeUndoSnapshot(1);
  return true;
}

}  // namespace

void RunSpiralClearing() {
  TClearingDialogValues v;
  ReadClearingValues(v);
  if (!AskCentreValues(v, 1410, "Spirale", 0)) return;
  double angleStep = double(v.angleStep) * kPi / 180.0;
  if (!(v.firstRadius < v.secondRadius)) angleStep = -angleStep;
  WriteSpiralPath(GetCurrentLayerFileName(), v.closingCircle == 'J' ? 'K' : 'N', GetCurrentLayerColour(), 0, 0, 0,
                  v.radialStep, angleStep, 0, v.secondRadius, v.firstRadius, v.centreY, v.centreX);
}

void RunCircleClearing() {
  TClearingDialogValues v;
  ReadClearingValues(v);
  if (!AskCentreValues(v, 1411, "Kreise", 1)) return;
  WriteConcentricCircles(GetCurrentLayerFileName(), GetCurrentLayerColour(), false, 2, 0, 10, 0, 0, v.radialStep,
                         double(v.angleStep) * kPi / 180.0, v.secondRadius, v.firstRadius, v.centreY, v.centreX);
}

void RunRadialClearing() {
  TClearingDialogValues v;
  ReadClearingValues(v);
  if (!AskCentreValues(v, 1412, "Radiale", 2)) return;
  WriteRadialZigZag(GetCurrentLayerFileName(), GetCurrentLayerColour(), false, 0, 0, v.radialStep, v.secondRadius,
                    v.firstRadius, v.centreY, v.centreX);
}

// --- the area patterns ---------------------------------------------------------------------------

void RunLineClearing() {
  TClearingDialogValues v;
  ReadClearingValues(v);
  if (EditLineClearingValues(v) != kClearingDialogCancelled) {
    const double margin = v.margin;
    const double x0 = LayoutArea.minCorner.x + margin, x1 = LayoutArea.maxCorner.x - margin;
    const double y0 = LayoutArea.minCorner.y + margin, y1 = LayoutArea.maxCorner.y - margin;
    if (x1 > x0 && y1 > y0) {
      TakeUndoSnapshot(1);
      AppendLineClearing(char(v.direction), v.margin, v.step, char(v.border));
    }
  }
  ClearKeyBuffer();
  WaitForMouseRelease();
}

void RunRoundSpiralClearing() {
  TClearingDialogValues v;
  ReadClearingValues(v);
  float margin = v.margin, step = v.step, radius = v.cornerRadius;
  uint8_t direction = IsOneOf(v.direction, kRoundDirections) ? v.direction : uint8_t('R');
  uint8_t border = v.border;
  TRowDialog d{2477, kRoundDirections, &direction, &border,
               {{TRowKind::kDirection, 237, nullptr, 0, 0},
                {TRowKind::kReal, 238, &margin, 0.0f, 200.0f},
                {TRowKind::kReal, 239, &step, 0.01f, 200.0f},
                {TRowKind::kReal, 2478, &radius, 0.01f, 200.0f}},
               4};
  if (RunRowDialog(d) == kClearingDialogCancelled) return;
  v.direction = direction;
  v.margin = margin;
  v.step = step;
  v.cornerRadius = radius;
  WriteClearingValues(v);
  TakeUndoSnapshot(1);
  AppendRoundSpiral(char(direction), margin, step, radius);
}

void RunRectangleSpiralClearing() {
  TClearingDialogValues v;
  ReadClearingValues(v);
  float step = v.step;
  uint8_t direction = IsOneOf(v.direction, kRectangleDirections) ? v.direction : uint8_t('U');
  uint8_t border = v.border;
  TRowDialog d{2477, kRectangleDirections, &direction, &border,
               {{TRowKind::kDirection, 237, nullptr, 0, 0}, {TRowKind::kReal, 239, &step, 0.01f, 200.0f}},
               2};
  if (RunRowDialog(d) == kClearingDialogCancelled) return;
  v.direction = direction;
  v.step = step;
  WriteClearingValues(v);
  TakeUndoSnapshot(1);
  WriteRectangleSpiral(char(direction), step);
}

// --- the menu -----------------------------------------------------------------------------------

void RunClearingMenu() {
  const std::string layer = GetCurrentLayerFileName();
  FlushVectorStoreIntoFile(layer);
  if (CountFileRecords(layer) > 0) {
    uint8_t answer = 0;
    if (AskYesNoTwoLines(GetMessageText(15, -39), GetMessageText(1253, -39), answer) == 0) return;
  }
  struct TMenuEntry {
    int16_t caption;
    const char* key;
    void (*action)();
  };
  static constexpr TMenuEntry kEntries[] = {
      {1419, "AbrSpirale", RunSpiralClearing},  {1420, "AbrKreise", RunCircleClearing},
      {1421, "AbrRadial", RunRadialClearing},   {1422, "AbrRecht", RunLineClearing},
      {2479, "ReSpirRund", RunRoundSpiralClearing}, {2606, "ReSpirRund", RunRectangleSpiralClearing},
      {103, "RECHTEMD", AppendLayoutRectangle}};
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(1418, -39);
  list.keyboardChoice = 1;
  for (size_t i = 0; i < std::size(kEntries); ++i) {
    list.captions[i] = GetMessageText(kEntries[i].caption, -39);
    list.names[i] = kEntries[i].key;
  }
  list.result = 1;
  ShowPopupMenu(list);
  if (list.result >= 1 && size_t(list.result) <= std::size(kEntries)) kEntries[size_t(list.result - 1)].action();
}
