// The clearing menu and its dialogs; see clearing_menu.h.
//
// Sections: the small row dialogs - centre patterns - the area patterns -
// the menu.
#include "paths/clearing_menu.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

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
#include "ui/row_panel.h"
#include "view/character_cells.h"

// --- the small row dialogs -------------------------------------------------------------------

namespace {

// A pattern that finds no room in the layout area (margin or step) says so.
constexpr int16_t kMsgNoRoomForPattern = 4976;
// A centre pattern whose radii, step or angle step give no path says so.
constexpr int16_t kMsgNoCentrePattern = 4977;
// The rows sit on a text grid: from top 48 to bottom 176 there are eight lines of 16 pixels. The
// yes/no popup of the border row is placed on the same 16-pixel line height.
constexpr int kRowsLeft = 0, kRowsTop = 48, kRowsRight = 360, kRowsBottom = 48 + 8 * 16;
constexpr int kClearingCaptionCells = 28;

// One direction of a popup: its letter, caption message and picture.
struct TDirectionEntry {
  char letter;
  int16_t caption;
  const char* picture;
};
// The position in a table is also the line in the picture popup, and the letter is what gets
// stored. A letter added here needs a case in DirectionText as well, or its row shows blanks.
constexpr TDirectionEntry kAllDirections[] = {{'H', 1414, "AbrRecht"},   {'V', 1415, "AbrVertik"},
                                              {'S', 1416, "AbrRePos"},   {'R', 1417, "AbrReNeg"},
                                              {'U', 2475, "ABRNEGAUSS"}, {'T', 2476, "ABRPOSINN"}};
constexpr TDirectionEntry kRoundDirections[] = {
    {'S', 1416, "AbrRePos"}, {'R', 1417, "AbrReNeg"}, {'U', 2475, "ABRNEGAUSS"}, {'T', 2476, "ABRPOSINN"}};
constexpr TDirectionEntry kRectangleDirections[] = {{'U', 2475, "ABRNEGAUSS"}, {'T', 2476, "ABRPOSINN"}};

// A letter without a case gives eight blanks, the same width that is asked of the messages, so the
// value cell keeps its size.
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

// Only 'J' counts as yes; whatever else is stored reads as message 101.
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
  // The same field carries the preset line in and the chosen line out, so it has to be set before
  // the call and read after it.
  list.result = int16_t(preset);
  ShowPopupMenu(list);
  // The test for at least 1 comes first because a negative result would turn into a huge number in
  // the cast. A result outside the table leaves the caller's letter as it was.
  if (list.result >= 1 && size_t(list.result) <= entries.size()) direction = uint8_t(entries[size_t(list.result - 1)].letter);
}

std::vector<TChoicePair> ClearingDirectionPairs(std::span<const TDirectionEntry> entries) {
  std::vector<TChoicePair> pairs;
  for (const TDirectionEntry& e : entries) pairs.push_back({e.letter, DirectionText(e.letter)});
  return pairs;
}

// The first row of every row dialog: a letter of the entries (a letter that
// is none of them keeps the one shown); its extra key or a click on its
// value opens the picture popup.
TRowPanelRow ClearingDirectionRow(std::span<const TDirectionEntry> entries, char letter) {
  // The panel's key handler looks for this row at index 0, so it has to stay the first one in each
  // dialog.
  return {.caption = 237, .kind = 'Y', .letter = letter, .clickPresses = true,
          .pairs = ClearingDirectionPairs(entries), .otherLetter = 0};
}

// The margin row passes 0 as its low limit, the step and corner radius rows 0.01, so a step of 0
// lies outside the range given to the row.
TRowPanelRow ClearingRealRow(int16_t caption, float value, float low) {
  return RowPanelRealRow(caption, value, low, 200.0f, low);
}

// 'J' or 'N'; PgUp sets 'J', PgDn 'N', the extra key asks below the row.
TRowPanelRow ClearingBorderRow(char letter) {
  TRowPanelRow r = RowPanelLetterRow(240, letter);
  r.pairs = {{'J', BorderText('J')}, {'N', BorderText('N')}};
  return r;
}

// A row dialog in the cell look: the rows under the title, the hint of the
// direction row above the panel's last line while that row is edited.
TRowPanel ClearingPanel(int16_t title, std::span<const TDirectionEntry> directions, std::vector<TRowPanelRow> rows,
                        int borderRow) {
  // The index borderRow counts within rows; dialogs without a border question pass -1, which
  // matches no row.
  TRowPanel p;
  p.look = TRowPanelLook::kCellRows;
  p.title = GetMessageText(title, -29);
  p.left = kRowsLeft;
  p.top = kRowsTop;
  p.right = kRowsRight;
  p.bottom = kRowsBottom;
  p.captionCells = kClearingCaptionCells;
  p.rows = std::move(rows);
  p.changed = [](TRowPanel& q) { q.info = {q.current == 0 ? GetMessageText(603, -39) : std::string(39, ' ')}; };
  // The handler keeps only a view of the direction table, not a copy, so the table must outlive
  // the panel. The constant tables above do. The rows are reached through q, because the panel is
  // returned by value and a reference to the local p would dangle.
  p.key = [directions, borderRow](TRowPanel& q, int row, uint8_t code) {
    if (row == 0 && code == 9) {
      // The row holds a char while the popup changes a uint8_t by reference, hence the detour
      // through a local. Without a choice the same letter is written back.
      uint8_t letter = uint8_t(q.rows[0].letter);
      ChooseDirectionFrom(directions, letter);
      q.rows[0].letter = char(letter);
    }
    if (row != borderRow) return;
    char& answer = q.rows[size_t(row)].letter;
    if (code == 7) answer = 'J';
    if (code == 6) answer = 'N';
    if (code == 9) {
      // Cells are turned into pixels, 8 wide and 16 high. With value column 30, first row 2 and
      // row 3, the popup goes to x 240 and y 80 + 18 = 98, two pixels below the end of that text
      // line.
      const TRowPanelLayout l = LayOutRowPanel(q);
      AskYesNoPopup(l.valueColumn * 8, 16 * (l.firstRow + row) + 18, "", answer);
    }
  };
  return p;
}

// All row dialogs share one stored direction, but not every dialog offers every letter. An 'H'
// saved by the line-wise dialog is unknown to the rounded spiral, which then starts with its own
// default 'R'.
char ClearingLetterOf(char letter, std::span<const TDirectionEntry> entries, char otherwise) {
  const bool known =
      std::any_of(entries.begin(), entries.end(), [&](const TDirectionEntry& e) { return e.letter == letter; });
  return known ? letter : otherwise;
}

}  // namespace

void ChooseClearingDirection(uint8_t& direction) { ChooseDirectionFrom(kAllDirections, direction); }

// The whole of v is written to the block on confirmation, so the caller must have loaded it first;
// otherwise the fields not shown here would be overwritten too. On cancel v stays untouched.
uint8_t EditLineClearingValues(TProjectionParams& v) {
  TRowPanel p = ClearingPanel(236, kAllDirections,
                              {ClearingDirectionRow(kAllDirections, ClearingLetterOf(v.ClearingDirection, kAllDirections, 'H')),
                               ClearingRealRow(238, v.ClearingMargin, 0.0f),
                               ClearingRealRow(239, v.ClearingStep, 0.01f), ClearingBorderRow(v.ClearingBorder)},
                              3);
  const uint8_t exitCode = RunRowPanel(p);
  if (exitCode == kClearingDialogCancelled) return exitCode;
  // The indices follow the order of the rows in the list above, and the border row's index is also
  // passed to ClearingPanel as 3. Moving a row means changing all of these together.
  v.ClearingDirection = p.rows[0].letter;
  v.ClearingMargin = p.rows[1].value;
  v.ClearingStep = p.rows[2].value;
  v.ClearingBorder = p.rows[3].letter;
  PutProjectionParams(v);
  return exitCode;
}

// --- centre patterns ---------------------------------------------------------------------------

namespace {

// A stored value that is not finite becomes the low limit, since clamping a NaN would hand the NaN
// back. Other values are pulled into the range before the form shows them.
TInputField CentreField(int16_t caption, float value, float low, float high) {
  TInputField f = MessageRealField(caption, std::isfinite(value) ? std::clamp(value, low, high) : low, low, high);
  return f;
}

constexpr float kCentreLimit = 9999.999f;

// Fills the first fields shared by the three forms; false when cancelled.
bool AskCentreValues(TProjectionParams& v, int16_t title, const char* picture, int kind) {
  TInputField f[kInputFieldEntries];
  f[0] = CentreField(206, v.ClearingCentreX, -kCentreLimit, kCentreLimit);
  f[1] = CentreField(207, v.ClearingCentreY, -kCentreLimit, kCentreLimit);
  f[2] = CentreField(208, v.ClearingFirstRadius, 0.0f, kCentreLimit);
  f[3] = CentreField(209, v.ClearingSecondRadius, 0.0f, kCentreLimit);
  // For the radial strokes (kind 2) this value is the distance between strokes on the outer
  // radius, not a step between radii, so it has another caption but shares the field.
  f[4] = CentreField(kind == 2 ? 1274 : 210, v.ClearingRadialStep, 0.0f, kCentreLimit);
  int count = 5;
  // The used fields must be contiguous from 0, as the form gets only their count: 5 for strokes, 6
  // for circles, 7 for the spiral. Strokes have no angle step and leave the stored one alone.
  if (kind != 2) {
    f[5] = CentreField(212, v.ClearingAngleStep, -10.0f, 10.0f);
    count = 6;
  }
  if (kind == 0) {
    f[6].caption = GetMessageText(216, -kInputCaptionMax);
    f[6].kind = 'B';
    // The form works with numbers, so 'J' goes in as 1 and anything else as 0; on the way back,
    // above 0.5 means 'J'.
    f[6].value = v.ClearingClosingCircle == 'J' ? 1.0f : 0.0f;
    f[6].lowerLimit = 0;
    f[6].upperLimit = 1;
    f[6].width = 1;
    count = 7;
  }
  // A result of 3 means cancelled: it returns before v, the block or the undo snapshot is touched.
  if (RunInputFormWithPicture(GetMessageText(title, -39), f, uint8_t(count), 64, 125, picture) == 3) return false;
  v.ClearingCentreX = f[0].value;
  v.ClearingCentreY = f[1].value;
  v.ClearingFirstRadius = f[2].value;
  v.ClearingSecondRadius = f[3].value;
  v.ClearingRadialStep = f[4].value;
  if (kind != 2) v.ClearingAngleStep = f[5].value;
  if (kind == 0) v.ClearingClosingCircle = f[6].value > 0.5f ? 'J' : 'N';
  PutProjectionParams(v);
  // The snapshot has to be taken here, before the caller appends its pattern, or undo would return
  // to a layer that already contains it.
  TakeUndoSnapshot(1);
  return true;
}

// Tells the operator when a centre pattern added nothing to the layer (equal
// radii, a step or an angle step too small: the generators refuse them).
void TellWhenNothingAdded(int32_t recordsBefore) {
  // The generators append, so a count that has not grown means that no path came out.
  if (CountVectorRecordsQuiet(GetCurrentLayerFileName()) <= recordsBefore) ShowMessageNumber(kMsgNoCentrePattern);
}

}  // namespace

void RunSpiralClearing() {
  TProjectionParams v;
  GetProjectionParams(v);
  if (!AskCentreValues(v, 1410, "Spirale", 0)) return;
  double angleStep = double(v.ClearingAngleStep) * kPi / 180.0;
  // The turn is reversed when the spiral runs inwards, so that inward and outward spirals have the
  // same hand. With a step of 5 degrees, radii 10 to 50 give +0.0873 radians and 50 to 10 give
  // -0.0873.
  if (!(v.ClearingFirstRadius < v.ClearingSecondRadius)) angleStep = -angleStep;
  // A negative count is raised to 0. Otherwise -1 before and 0 after would look like growth and
  // the message would be missed.
  const int32_t before = std::max(0, CountVectorRecordsQuiet(GetCurrentLayerFileName()));
  // The operator's 'J' is not passed on directly, because to the generator 'J' means a circle at
  // the larger radius only; 'K' closes both ends. Depths and depth pitch are 0, so the spiral is
  // flat. The end radius comes before the start radius, and y before x.
  WriteSpiralPath(GetCurrentLayerFileName(), v.ClearingClosingCircle == 'J' ? 'K' : 'N', GetCurrentLayerColour(), 0, 0,
                  0, v.ClearingRadialStep, angleStep, 0, v.ClearingSecondRadius, v.ClearingFirstRadius,
                  v.ClearingCentreY, v.ClearingCentreX);
  TellWhenNothingAdded(before);
}

void RunCircleClearing() {
  TProjectionParams v;
  GetProjectionParams(v);
  if (!AskCentreValues(v, 1411, "Kreise", 1)) return;
  const int32_t before = std::max(0, CountVectorRecordsQuiet(GetCurrentLayerFileName()));
  // Entry kind 2 starts on the first circle, without a move from the centre. The angle step keeps
  // its typed sign, unlike in the spiral.
  WriteConcentricCircles(GetCurrentLayerFileName(), GetCurrentLayerColour(), false, 2, 0, 10, 0, 0,
                         v.ClearingRadialStep, double(v.ClearingAngleStep) * kPi / 180.0, v.ClearingSecondRadius,
                         v.ClearingFirstRadius, v.ClearingCentreY, v.ClearingCentreX);
  TellWhenNothingAdded(before);
}

void RunRadialClearing() {
  TProjectionParams v;
  GetProjectionParams(v);
  if (!AskCentreValues(v, 1412, "Radiale", 2)) return;
  const int32_t before = std::max(0, CountVectorRecordsQuiet(GetCurrentLayerFileName()));
  // The second radius is passed as the outer and the first as the inner one.
  WriteRadialZigZag(GetCurrentLayerFileName(), GetCurrentLayerColour(), false, 0, 0, v.ClearingRadialStep,
                    v.ClearingSecondRadius, v.ClearingFirstRadius, v.ClearingCentreY, v.ClearingCentreX);
  TellWhenNothingAdded(before);
}

// --- the area patterns ---------------------------------------------------------------------------

void RunLineClearing() {
  TProjectionParams v;
  GetProjectionParams(v);
  if (EditLineClearingValues(v) != kClearingDialogCancelled) {
    const double margin = v.ClearingMargin;
    // The margin is taken off both sides. An area 100 wide with a margin of 10 leaves 10 to 90;
    // with 50 both edges meet at 50, the test below fails and no snapshot is taken.
    const double x0 = LayoutArea.minCorner.x + margin, x1 = LayoutArea.maxCorner.x - margin;
    const double y0 = LayoutArea.minCorner.y + margin, y1 = LayoutArea.maxCorner.y - margin;
    int32_t written = 0;
    if (x1 > x0 && y1 > y0) {
      TakeUndoSnapshot(1);
      written = AppendLineClearing(char(v.ClearingDirection), v.ClearingMargin, v.ClearingStep, char(v.ClearingBorder));
    }
    // Zero covers both cases: no room within the margins, and an append that wrote nothing.
    if (written == 0) ShowMessageNumber(kMsgNoRoomForPattern);
  }
  // This also runs after a cancelled dialog, so both ways out leave the keyboard and mouse in the
  // same state.
  ClearKeyBuffer();
  WaitForMouseRelease();
}

void RunRoundSpiralClearing() {
  TProjectionParams v;
  GetProjectionParams(v);
  TRowPanel p =
      ClearingPanel(2477, kRoundDirections,
                    {ClearingDirectionRow(kRoundDirections, ClearingLetterOf(v.ClearingDirection, kRoundDirections, 'R')),
                     ClearingRealRow(238, v.ClearingMargin, 0.0f), ClearingRealRow(239, v.ClearingStep, 0.01f),
                     ClearingRealRow(2478, v.ClearingCornerRadius, 0.01f)},
                    -1);
  if (RunRowPanel(p) == kClearingDialogCancelled) return;
  // Confirming stores the shown letter in the shared direction field, so a fallback 'R' replaces
  // an 'H' or 'V' saved by the line-wise dialog.
  v.ClearingDirection = p.rows[0].letter;
  v.ClearingMargin = p.rows[1].value;
  v.ClearingStep = p.rows[2].value;
  v.ClearingCornerRadius = p.rows[3].value;
  PutProjectionParams(v);
  TakeUndoSnapshot(1);
  if (AppendRoundSpiral(v.ClearingDirection, v.ClearingMargin, v.ClearingStep, v.ClearingCornerRadius) == 0)
    ShowMessageNumber(kMsgNoRoomForPattern);
}

void RunRectangleSpiralClearing() {
  TProjectionParams v;
  GetProjectionParams(v);
  // The margin is not asked here; the stored one stays in v and is written back unchanged.
  TRowPanel p = ClearingPanel(
      2477, kRectangleDirections,
      {ClearingDirectionRow(kRectangleDirections, ClearingLetterOf(v.ClearingDirection, kRectangleDirections, 'U')),
       ClearingRealRow(239, v.ClearingStep, 0.01f)},
      -1);
  if (RunRowPanel(p) == kClearingDialogCancelled) return;
  v.ClearingDirection = p.rows[0].letter;
  v.ClearingStep = p.rows[1].value;
  PutProjectionParams(v);
  TakeUndoSnapshot(1);
  WriteRectangleSpiral(v.ClearingDirection, v.ClearingStep);
}

// --- the menu -----------------------------------------------------------------------------------

void RunClearingMenu() {
  const std::string layer = GetCurrentLayerFileName();
  // Records still held in the vector store have to reach the file first, since the count below
  // reads only the file.
  FlushVectorStoreIntoFile(layer);
  if (CountFileRecords(layer) > 0) {
    uint8_t answer = 0;
    // A return of 0 leaves the menu before anything is drawn; an empty layer skips the question.
    if (AskYesNoTwoLines(GetMessageText(15, -39), GetMessageText(1253, -39), answer) == 0) return;
  }
  struct TMenuEntry {
    int16_t caption;
    const char* key;
    void (*action)();
  };
  // A line's place in this table links caption, picture and action: result 4 runs kEntries[3], the
  // line-wise clearing. The last entry calls its function directly, without a dialog from here.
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
  // A result outside the table runs nothing, so leaving the popup without a choice keeps the layer
  // as it is.
  if (list.result >= 1 && size_t(list.result) <= std::size(kEntries)) kEntries[size_t(list.result - 1)].action();
}
