// New relief, relief settings, resize, layer switch.
//
// Sections: arithmetic; forms; settings and layer; resize.
#include "relief/core/new_relief.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "model/layer_files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_raster_window.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/layer_list_dialog.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/redraw.h"

namespace {

constexpr int16_t kMsgTitle = 1460;
constexpr int16_t kMsgAdjustedSteps = 1933;
constexpr int16_t kMsgKeepSteps = 5052;
constexpr int16_t kMsgCancel = 1934;
constexpr const char* kFormPicture = "ReliefNeuBild";
constexpr double kCountMargin = 0.0001;  // float error of size / step in whole cells
constexpr float kRoundTrip = 0.0002f;    // a float height factor that changes nothing

// Not a number (a zero size over a zero step) gives 0.
int32_t RoundEvenClamped(double v) { return std::isnan(v) ? 0 : int32_t(std::nearbyint(std::clamp(v, -2e9, 2e9))); }

// Resets the whole field before filling it, so nothing of an earlier use remains. The upper limit
// comes before the lower one in the argument order.
void Field(TInputField& f, int16_t message, float value, float upper, float lower, char kind, int width,
           int decimals, int captionLength = 29) {
  f = TInputField{};
  f.caption = GetMessageText(message, int16_t(-captionLength));
  f.value = value;
  f.upperLimit = upper;
  f.lowerLimit = lower;
  f.kind = kind;
  f.width = uint8_t(width);
  f.decimals = uint8_t(decimals);
}

// The parameter is a reference to the array, so sizeof gives the whole block; a plain pointer
// would give just the pointer's size.
void ReadBlock58(uint8_t (&block)[kReliefSettingsBlockSize]) { GetParamBlock(kReliefSettingsBlock, block, sizeof block); }
void WriteBlock58(const uint8_t (&block)[kReliefSettingsBlockSize]) {
  PutParamBlock(kReliefSettingsBlock, block, sizeof block);
}

float LayoutWidth() { return LayoutArea.maxCorner.x - LayoutArea.minCorner.x; }
float LayoutHeight() { return LayoutArea.maxCorner.y - LayoutArea.minCorner.y; }

void RedrawOverLayout() { RedrawFileInView("", LayoutArea, kReliefViewKind); }

}  // namespace

// --- arithmetic ----------------------------------------------------------------------------------

float RoundToThousandths(float x) { return float(RoundEvenClamped(double(x) * 1000) / 1000.0); }

// Aims at one step per two pixels of the drawing area, then divides the size by a whole number of
// steps so that the last cell falls on the edge. A width of 200 over 800 pixels gives 400 steps of
// 0.5. A width of 0 gives a step of 0, not a division failure, as the rounding turns not-a-number
// into 0.
void DefaultReliefSteps(float width, float height, float& stepX, float& stepY) {
  const double w = std::max(1, DrawingArea.x2 - DrawingArea.x1), h = std::max(1, DrawingArea.y2 - DrawingArea.y1);
  double sx = width / w * 2, sy = height / h * 2;
  sx = width / std::max(1, RoundEvenClamped(width / sx));
  sy = height / std::max(1, RoundEvenClamped(height / sy));
  stepX = float(sx);
  stepY = float(sy);
}

bool NewReliefCellCount(double size, double step, bool rounded, int32_t& count) {
  count = 0;
  if (!(step > 0) || !(size >= 0)) return false;
  const double q = size / step;
  // Tested before the conversion to an integer, so a huge quotient cannot overflow it.
  if (!std::isfinite(q) || q + 1 > kMaxReliefRows) return false;
  // The margin rescues whole counts: 10 over a float step of 0.1 is slightly below 100 and would
  // otherwise be cut to 99 steps.
  count = (rounded ? RoundEvenClamped(q) : int32_t(std::trunc(q + kCountMargin))) + 1;
  return true;
}

void NewReliefHeights(float height, bool centre, float baseHeight, TNewReliefLayout& layout) {
  // Cells starting at 0 use just the positive half of the 16-bit range, so the unit is chosen for
  // twice the height.
  layout.zUnit = ChooseZUnitForRange(centre ? height : 2 * height);
  if (centre) {
    // Capped before the narrowing to 16 bits, which would otherwise wrap for a quotient above
    // 32767.
    layout.highestCell = int16_t(std::min(32767.0, std::trunc(double(height) / 2 / layout.zUnit)));
    layout.lowestCell = int16_t(-layout.highestCell - 1);
    layout.originZ = baseHeight + height / 2;
  } else {
    layout.lowestCell = 0;
    layout.highestCell = int16_t(std::min(32767.0, std::trunc(double(height) / layout.zUnit)));
    layout.originZ = baseHeight;
  }
}

// The common gate for new reliefs. Callers whose cell count failed pass 0 for both counts and rely
// on the message and ErrorCode set here.
bool CreateNewRelief(const TNewReliefLayout& layout, float stepX, float stepY, float originX, float originY) {
  if (layout.rows < 1 || layout.cellsPerRow < 1 || layout.rows > kMaxReliefRows ||
      layout.cellsPerRow > kMaxReliefCellsPerRow) {
    ShowMessageNumber(kMsgNoData);
    ErrorCode = 1;
    return false;
  }
  return CreateCurrentRelief(layout.rows, layout.cellsPerRow, layout.lowestCell, layout.highestCell, stepX, stepY,
                             layout.zUnit, originX, originY, layout.originZ);
}

void CreateReliefOverLayoutArea(float originZ, float height, float stepX, float stepY) {
  TNewReliefLayout layout;
  NewReliefHeights(height, false, originZ, layout);
  if (!NewReliefCellCount(LayoutHeight(), stepY, false, layout.rows) ||
      !NewReliefCellCount(LayoutWidth(), stepX, false, layout.cellsPerRow)) {
    // One failed direction clears both counts, so that CreateNewRelief refuses the layout.
    layout.rows = layout.cellsPerRow = 0;
  }
  CreateNewRelief(layout, stepX, stepY, LayoutArea.minCorner.x, LayoutArea.minCorner.y);
}

// --- forms -----------------------------------------------------------------------------------------

void RunNewReliefDialog() {
  ErrorCode = 0;
  uint8_t block[kReliefSettingsBlockSize];
  ReadBlock58(block);
  float height;
  std::memcpy(&height, block, 4);
  // The first four bytes of the block hold the last height. An unusable value, or one below the
  // form's lower limit of 0.1, is replaced by 10.
  if (!std::isfinite(height) || height < 0.1f) height = 10.0f;
  int16_t first = 0, second = 0;
  if (block[4] != 0) RunNewReliefShortForm(height, false, first, 0.0f, second);
  else RunNewReliefFullForm(height, 1, false, 0.0f, 0, 0, 0, first, second);
  // Read again because the block may have been written while the form was open; only the four
  // height bytes are replaced, the others keep their latest state.
  ReadBlock58(block);
  std::memcpy(block, &height, 4);
  WriteBlock58(block);
}

// Asks for position, size, height and steps, settles whether the steps or the size give way when
// they do not divide evenly, then creates the relief. extraFields 1 adds the layer and 2 adds two
// counts. Cancelling sets ErrorCode to 1 before any layer, layout or relief is changed.
void RunNewReliefFullForm(float& height, int extraFields, bool centre, float baseHeight, int kind, float stepX,
                          float stepY, int16_t& firstCount, int16_t& secondCount) {
  float w = LayoutWidth(), h = LayoutHeight();
  float defaultX, defaultY;
  DefaultReliefSteps(w, h, defaultX, defaultY);
  // The coarser default serves both directions, so the proposed cells are square: 0.5 and 0.4 give
  // 0.5 for both, or 0.125 for kind 1. Kind 2 takes the caller's steps instead.
  float sx = std::max(defaultX, defaultY), sy = sx;
  if (kind == 1) sx /= 4, sy /= 4;
  if (kind == 2) sx = stepX, sy = stepY;
  TInputField f[kInputFieldEntries];
  Field(f[0], 1461, LayoutArea.minCorner.x, kInputUpperLimit, kInputLowerLimit, 'S', 8, 3);
  Field(f[1], 1462, LayoutArea.minCorner.y, kInputUpperLimit, kInputLowerLimit, 'S', 8, 3);
  Field(f[2], 1463, baseHeight, kInputUpperLimit, kInputLowerLimit, 'S', 8, 3);
  Field(f[3], 1464, w, kInputUpperLimit, 1.0f, 'S', 8, 3);
  Field(f[4], 1465, h, kInputUpperLimit, 1.0f, 'S', 8, 3);
  Field(f[5], 1466, height, kInputUpperLimit, 0.1f, 'S', 8, 3);
  Field(f[6], 1467, sx, kInputUpperLimit, 0.001f, 'S', 8, 3);
  Field(f[7], 1468, sy, kInputUpperLimit, 0.001f, 'S', 8, 3);
  int count = 8;
  if (extraFields == 1) Field(f[count++], 2265, CurrentLayer, HighestLayer, 0, 'I', 8, 0);
  if (extraFields == 2) {
    Field(f[count++], 2413, firstCount, 1000, 0, 'I', 8, 0);
    Field(f[count++], 2414, secondCount, 1000, 0, 'I', 8, 0);
  }
  if (RunInputFormWithPicture(GetMessageText(kMsgTitle, -39), f, uint8_t(count), 64, 80, kFormPicture) == 3) {
    ErrorCode = 1;
    return;
  }
  const float ox = f[0].value, oy = f[1].value, base = f[2].value;
  // The height reaches the caller here, before the question about the steps; a cancel there does
  // not take it back.
  w = f[3].value, h = f[4].value, height = f[5].value;
  float tx = f[6].value, ty = f[7].value;
  if (extraFields == 2) {
    firstCount = int16_t(RoundEvenClamped(f[8].value));
    secondCount = int16_t(RoundEvenClamped(f[9].value));
  }
  TNewReliefLayout layout;
  NewReliefHeights(height, centre, base, layout);
  // The nearest steps that divide the size evenly: 100 with a step of 0.3 has 333.33 steps, so 333
  // steps of about 0.3003.
  const float ax = w / float(std::max(1, RoundEvenClamped(w / tx))),
              ay = h / float(std::max(1, RoundEvenClamped(h / ty)));
  // Proposed steps left unchanged are fitted without asking. The question comes only for edited
  // steps that the fit would visibly change.
  bool adjust = tx == sx && ty == sy;
  if (!adjust) {
    int32_t cx = 0, cy = 0;
    NewReliefCellCount(w, tx, false, cx);
    NewReliefCellCount(h, ty, false, cy);
    // Compares the extent of all cells under both steps, to a thousandth. For 100 and 0.3 there
    // are 334 cells, giving 100.2 against 100.3, so the user is asked; 0.25 fits exactly and
    // passes. A refused count is 0 and compares equal, leaving the refusal to CreateNewRelief.
    adjust = RoundToThousandths(float(cx) * tx) == RoundToThousandths(float(cx) * ax) &&
             RoundToThousandths(float(cy) * ty) == RoundToThousandths(float(cy) * ay);
  }
  if (!adjust) {
    const std::string text = GetMessageText(1930, -kMessageTextMax) + "\n" + GetMessageText(1931, -kMessageTextMax) +
                             " X=" + std::to_string(RoundEvenClamped(w / tx)) +
                             " * Y=" + std::to_string(RoundEvenClamped(h / ty)) + "\n" +
                             GetMessageText(1932, -kMessageTextMax);
    int16_t answer = 0;
    AskWithPictureButtons(GetMessageText(kMsgTitle, -39), text, GetMessageText(kMsgAdjustedSteps, -20), "",
                          GetMessageText(kMsgKeepSteps, -20), "", GetMessageText(kMsgCancel, -20), "", 0, 0, answer);
    if (answer == 1) {
      adjust = true;
    } else if (answer == 2) {
      // Keeps the typed steps and changes the size to a whole number of them: 100 with a step of
      // 0.3 becomes 99.9.
      w = float(RoundEvenClamped(w / tx)) * tx;
      h = float(RoundEvenClamped(h / ty)) * ty;
    } else {
      ErrorCode = 1;
      return;
    }
  }
  if (adjust) tx = ax, ty = ay;
  // Placed after the last cancel, so leaving the form keeps the old layer. The redraw is left to
  // the end of the form.
  if (extraFields == 1) SwitchCurrentLayer(RoundEvenClamped(f[8].value), false);
  if (!NewReliefCellCount(h, ty, false, layout.rows) || !NewReliefCellCount(w, tx, false, layout.cellsPerRow))
    layout.rows = layout.cellsPerRow = 0;
  // The layout area takes the new position and size only once the relief exists; a refused one
  // leaves the old area for the redraw.
  if (CreateNewRelief(layout, tx, ty, ox, oy)) {
    LayoutArea.minCorner.x = ox;
    LayoutArea.minCorner.y = oy;
    LayoutArea.maxCorner.x = ox + w;
    LayoutArea.maxCorner.y = oy + h;
  }
  // Also after a relief that could not be written: the view shows it gone.
  RedrawOverLayout();
}

// Asks just for cell size, height and layer; position and size come from the layout area. The two
// counts are unnamed because this form neither reads nor sets them.
void RunNewReliefShortForm(float& height, bool quarter, int16_t&, float originZ, int16_t&) {
  const float w = LayoutWidth(), h = LayoutHeight();
  float sx, sy;
  DefaultReliefSteps(w, h, sx, sy);
  float cell = std::max(sx, sy);
  if (quarter) cell /= 4;
  TInputField f[kInputFieldEntries];
  uint8_t code = 0;
  // Runs again after the layer list: the fields are rebuilt from cell and height as typed, and
  // from CurrentLayer, which shows the layer just chosen.
  for (;;) {
    Field(f[0], kMsgAdjustedSteps, cell, kInputUpperLimit, 0.001f, 'S', 8, 3, 16);
    f[0].caption += " [mm]:";
    Field(f[1], 1466, height, kInputUpperLimit, 0.1f, 'S', 8, 3);
    Field(f[2], 2265, CurrentLayer, HighestLayer, 0, 'I', 8, 0);
    code = RunInputFormWithPicture(GetMessageText(kMsgTitle, -39), f, 3, 64, 80, kFormPicture);
    cell = f[0].value;
    height = f[1].value;
    if (code == 9 && f[kInputResultEntry].lowerLimit == 3) {
      int16_t layer = CurrentLayer;
      // Takes effect at once, so the chosen layer stays current even if the form is cancelled
      // afterwards.
      if (ChooseLayerNumber(layer)) SwitchCurrentLayer(layer, false);
      continue;
    }
    break;
  }
  if (code == 3) {
    ErrorCode = 1;
    return;
  }
  TNewReliefLayout layout;
  NewReliefHeights(height, false, originZ, layout);
  // One cell size is fitted to each side separately, so the two steps can differ a little: 0.3 on
  // 100 x 50 gives about 0.3003 and 0.2994.
  const float tx = w / float(std::max(1, RoundEvenClamped(w / cell))),
              ty = h / float(std::max(1, RoundEvenClamped(h / cell)));
  SwitchCurrentLayer(RoundEvenClamped(f[2].value), false);
  // The steps already divide the sizes evenly, so rounding just removes float error; in the
  // example above the counts are 168 rows and 334 cells.
  if (!NewReliefCellCount(h, ty, true, layout.rows) || !NewReliefCellCount(w, tx, true, layout.cellsPerRow))
    layout.rows = layout.cellsPerRow = 0;
  CreateNewRelief(layout, tx, ty, LayoutArea.minCorner.x, LayoutArea.minCorner.y);
  // Also after a relief that could not be written: the view shows it gone.
  RedrawOverLayout();
}

// --- settings and layer --------------------------------------------------------------------------

void SwitchCurrentLayer(int layer, bool redraw) {
  // Limits the number before it is used as an index into the layer tables and narrowed to a byte.
  layer = std::clamp<int>(layer, 0, HighestLayer);
  // The layer already current still becomes the relief layer: the list
  // would otherwise stay in the free contours, and the operations made
  // next would leave the module as plain contours of no layer's list.
  if (layer != CurrentLayer) {
    // The layer being left has its record count taken from its file while CurrentLayer still names
    // it; after the next line the old number is gone.
    LayerRecordCounts[CurrentLayer] = CountFileRecords(BuildLayerFileName(CurrentLayer));
    CurrentLayer = uint8_t(layer);
    // The whole block is read, one byte changed and all of it written back, so the other settings
    // in it survive.
    uint8_t block3[121] = {};
    GetParamBlock(3, block3, sizeof block3);
    block3[89] = uint8_t(layer);
    PutParamBlock(3, block3, sizeof block3);
  }
  ReliefOverlayFlag = LayerVisible[layer];
  ReliefLayer = int16_t(layer);
  StoreReliefLayerSetting(ReliefLayer);
  OperationListFile = BuildLayerFileName(layer);
  if (redraw) RedrawFileView("", kReliefViewKind);
}

void EditReliefSettings() {
  uint8_t block[kReliefSettingsBlockSize];
  ReadBlock58(block);
  TInputField f[kInputFieldEntries];
  Field(f[0], 1283, block[5] != 0 ? 1.0f : 0.0f, 1, 0, 'B', 5, 0);
  // Byte 4 is stored the other way round from the field: 0 shows as yes and opens the full form in
  // RunNewReliefDialog, while any other value opens the short one.
  Field(f[1], 2611, block[4] != 0 ? 0.0f : 1.0f, 1, 0, 'B', 5, 0);
  // A stored value outside 1 to 5 is shown as the nearest limit, so a 0 appears as 1 and is saved
  // so on confirmation.
  Field(f[2], 2914, std::clamp<float>(block[7], 1, 5), 5, 1, 'I', 5, 0);
  if (RunInputForm(GetMessageText(1282, -39), f, 3) == 3) return;
  block[5] = uint8_t(RoundEvenClamped(f[0].value));
  block[4] = uint8_t(1 - RoundEvenClamped(f[1].value));
  block[7] = uint8_t(RoundEvenClamped(f[2].value));
  WriteBlock58(block);
}

// --- resize ----------------------------------------------------------------------------------------

bool ApplyReliefResize(TReliefHeader& h, const std::string& name, char mode, float x, float y, float z,
                       float& factor) {
  // Mode 'M' takes x, y and z as new sizes in mm, any other mode as percentages. The new steps are
  // put into h only, and the caller must write it. Float heights are rewritten in the file here,
  // while 16-bit cells stay as they are and just their Z unit changes.
  factor = 1;
  if (mode == 'M') {
    // Steps lie between cells, so a single row or column has none to stretch. With 101 cells, a
    // size of 50 gives a step of 50 / 100 = 0.5.
    if (h.cellsPerRow < 2 || h.rows < 2) return false;
    h.stepX = x / float(h.cellsPerRow - 1);
    h.stepY = y / float(h.rows - 1);
  } else {
    h.stepX = x * h.stepX / 100;
    h.stepY = y * h.stepY / 100;
  }
  if (IsFloatRelief(h)) {
    const float d = h.highestHeight - h.lowestHeight;
    // A flat relief has no range to scale, so its factor stays 1 and its cells are not rewritten.
    if (d > 0) factor = mode == 'M' ? z / d : z / 100;
    // The panel shows three decimals, so an unedited height can come back slightly off; such a
    // factor does not cause the file to be rewritten.
    if (std::fabs(factor - 1) > kRoundTrip) ScaleFloatReliefFileHeights(h, name, factor);
    return true;
  }
  const float old = h.zUnit;
  if (mode == 'M') {
    // Cells from 0 to 10000 and a wanted height of 5 give a Z unit of 0.0005. A range below 2
    // keeps the old unit.
    if (h.highestCell - h.lowestCell >= 2) h.zUnit = z / float(h.highestCell - h.lowestCell);
  } else {
    h.zUnit = z * h.zUnit / 100;
  }
  factor = h.zUnit / old;
  return true;
}

// Multiplies the heights in place, one row at a time, so memory use stays at a single row however
// large the file is.
void ScaleFloatReliefFileHeights(TReliefHeader& h, const std::string& name, float factor) {
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, 4, 2);
  if (QuietFileError != 0) return;
  // The limits are scaled in h itself because ResizeFloatReliefFile writes that header again
  // afterwards and would otherwise bring the old ones back.
  h.lowestHeight *= factor;
  h.highestHeight *= factor;
  WriteReliefHeaderOfOpenFile(f, h);
  std::vector<float> row(h.cellsPerRow);
  for (int32_t r = 0; r < h.rows && QuietFileError == 0; ++r) {
    // Positions count 4-byte units, so the cells begin at 32. With 500 cells per row, row 2 starts
    // at 1032. The 64-bit product keeps large files from overflowing.
    const int64_t at = 32 + int64_t(r) * h.cellsPerRow;
    plat::Seek(f, at);
    uint32_t got = 0;
    BlockReadQuiet(f, row.data(), uint32_t(row.size()), got);
    if (got != row.size()) break;
    // Cells without height are skipped: halving -9999.999 would give about -5000, which would then
    // count as a height.
    for (float& v : row)
      if (v > kNoHeightFloat) v *= factor;
    // Reading moved the position to the next row, so it must be set back before the scaled row is
    // written.
    plat::Seek(f, at);
    BlockWriteQuiet(f, row.data(), uint32_t(row.size()), got);
    if (got != row.size()) break;
  }
  CloseFileQuiet(f);
}

bool ResizeFloatReliefFile(const std::string& name, char mode, float x, float y, float z, float& factor) {
  TReliefHeader h;
  ReadReliefFileHeader(name, h);
  if (!ApplyReliefResize(h, name, mode, x, y, z, factor)) return false;
  WriteReliefFileHeader(name, h);
  return true;
}

// With the proportional switch on, the other two values follow by the same ratio: 100, 50, 10 with
// the first set to 200 becomes 200, 100, 20. An old value of 0 has no ratio, so the others stay.
void SetResizeValue(float (&values)[3], int index, float newValue, bool proportional) {
  assert(index >= 0 && index < 3);
  const float old = values[index];
  values[index] = newValue;
  if (!proportional || old == 0) return;
  for (int i = 0; i < 3; ++i)
    if (i != index) values[i] = values[i] * newValue / old;
}

// The resize panel: the proportional switch and the three values, edited in
// turn; Enter or Tab goes on, Up goes back, a click on a row selects its
// field, "OK" or F1 ends, "Abbruch", Esc or a right click cancels.
bool RunResizeValuesPanel(char mode, float (&values)[3]) {
  TPopupFrame frame{};
  frame.left = 0;
  frame.right = 440;
  frame.top = 160;
  frame.bottom = 265;
  frame.lines = int16_t(LinesForHeight(105));
  OpenPopupFrame(frame);
  const std::string title = GetMessageText(mode == 'M' ? 1748 : 1749, -20);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, title, frame.bottom);
  const int cancelX = frame.right - 22, okX = cancelX - 22, buttonY = frame.top + 4;
  DrawResourceBitmap(cancelX, buttonY, 16, 16, kRopSrcCopy, "Abbruch");
  DrawResourceBitmap(okX, buttonY, 16, 16, kRopSrcCopy, "OK");
  // Fields are placed in character cells of 8 x 16 pixels: column 46 and row 12 here, with the
  // three values on rows 13 to 15.
  const int column = frame.right / 8 - 9, row0 = frame.top / 16 + 2;
  SetPenAndTextRgb(GetColorRef(274));
  DrawTextInSetFont(frame.left + 8, row0 * 16, GetMessageText(1063, -20));
  const int16_t labels[3] = {int16_t(mode == 'M' ? 1742 : 1745), int16_t(mode == 'M' ? 1743 : 1746),
                             int16_t(mode == 'M' ? 1744 : 1747)};
  for (int i = 0; i < 3; ++i) DrawTextInSetFont(frame.left + 8, (row0 + 1 + i) * 16, GetMessageText(labels[i], -20));
  const float lower = mode == 'M' ? 0.1f : 1.0f;
  char proportional = 'J';
  const TChoicePair yesNo[2] = {{'J', "J"}, {'N', "N"}};
  const auto clickIn = [](int x, int y) { return MouseX >= x && MouseX <= x + 17 && MouseY >= y && MouseY <= y + 17; };
  int field = 0;
  uint8_t code = 0;
  bool confirmed = false;
  // Field 0 is the proportional switch and 1 to 3 are the values. Going on from field 3 gives 4,
  // which ends the loop and counts as confirmed.
  while (field >= 0 && field <= 3 && !confirmed) {
    if (field == 0) {
      EditYesNoField(proportional, yesNo, 2, column, row0, code);
    } else {
      float v = values[field - 1];
      EditRealField(v, column, row0 + field, 10000, lower, 3, code);
      // A cancelled edit is not taken over. All three values are redrawn below because a
      // proportional change also moves the other two.
      if (code != 3) SetResizeValue(values, field - 1, v, proportional == 'J');
      for (int i = 0; i < 3; ++i)
        DrawScreenText(column * 8, (row0 + 1 + i) * 16, FormatRealText(8, 3, values[i]));
    }
    if (code == 3) break;
    if (code == 8) break;  // F1 confirms, as in the input forms
    const bool clicked = code == 2 && (MouseButtonState & 2) != 0;  // still down: the field ended by a click
    if (clicked) {
      WaitForMouseRelease();
      if (clickIn(cancelX, buttonY)) {
        code = 3;
        break;
      }
      confirmed = clickIn(okX, buttonY);
      // The text row under the mouse selects the field: a click at y 210 is text row 13, hence
      // field 1. A click on none of the rows edits the same field again.
      const int row = MouseY / 16 - row0;
      if (row >= 0 && row <= 3 && MouseX >= frame.left && MouseX <= frame.right) field = row;
      continue;
    }
    field += code == 4 ? -1 : 1;
    if (field < 0) field = 0;
  }
  ClosePopupFrame(frame);
  // Code 3 is the one way to cancel, which is why a click on the cancel button sets it; every
  // other ending confirms.
  return code != 3;
}

void ResizeReliefByDialog(char mode) {
  TPopupFrame raster{};
  ShowCurrentReliefRasterWindow(raster, false);
  TVectorRecord low{}, high{};
  GetCurrentReliefBox(low, high, ReliefZeroFlag != 0);
  float values[3] = {100, 100, 100};
  // Starts from the relief's present size in mm, or from 100 per cent in the other mode, so
  // confirming without an edit asks for no real change.
  if (mode == 'M') values[0] = high.x - low.x, values[1] = high.y - low.y, values[2] = high.z - low.z;
  const bool ok = RunResizeValuesPanel(mode, values);
  ClosePopupFrame(raster);
  if (ok) {
    float factor = 1;
    bool done = true;
    // A float relief goes through the quiet file layer and may have its cells rewritten; a 16-bit
    // relief needs only its header written back, and only when the resize was accepted.
    if (FloatReliefMode) {
      done = ResizeFloatReliefFile(CurrentReliefName, mode, values[0], values[1], values[2], factor);
    } else {
      TReliefHeader h{};
      ReadReliefHeader(CurrentReliefName, h);
      done = ApplyReliefResize(h, CurrentReliefName, mode, values[0], values[1], values[2], factor);
      if (done) WriteReliefHeader(CurrentReliefName, h);
    }
    if (!done) ShowMessageNumber(kMsgNoData);
    RedrawOverLayout();
  }
  WaitForMouseRelease();
}
