// Plates: the parameter block and its limits, the grid, the borders, the
// grid preview and the plate form.
//
// Sections: defaults and limits - heights and the grid - borders - drawing the
// grid - the cell texts and popups - the exclusive width rows - the plate form.
#include "text/plate_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/vector_records.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/layer_list_dialog.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"
#include "view/view_transform.h"
#include "text/font_chooser.h"
#include "text/text_option_pickers.h"

namespace {

// A plate grid never walks more cells than this in either direction: an
// area a million times the plate keeps its count without the walk.
constexpr int32_t kPlateGridAxisLimit = 1000000;

// Catches NaN as well as both infinities.
float PlateFiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A value that is no finite number takes the low limit, so even plus infinity ends at low rather
// than high. The test has to come before std::clamp, which passes NaN through.
float PlateClampReal(float v, float low, float high) { return std::clamp(PlateFiniteOr(v, low), low, high); }

// Stores a name as a length byte and up to 12 characters. The field is zeroed first so that
// nothing of a longer old name stays behind; "G1500010.HZE" fills all 12.
void PlateSetName(uint8_t (&field)[13], const char* name) {
  std::memset(field, 0, sizeof field);
  const size_t n = std::min<size_t>(std::strlen(name), 12);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, name, n);
}

}  // namespace

void SetPlateParamsDefaults(TPlateParams& p, const TExtentsPair& layout) {
  // Zeroing sets every field not named below: the gaps, the row order, the border style and layer,
  // the slant and the text width all start at 0.
  std::memset(&p, 0, sizeof p);
  const double w = double(layout.maxCorner.x) - layout.minCorner.x;
  const double h = double(layout.maxCorner.y) - layout.minCorner.y;
  // A quarter of the width and a fifth of the height make 4 columns by 5 rows, which matches the
  // default count of 20. A layout of 400 by 300 gives plates of 100 by 60.
  p.width = std::clamp(float(w / 4), 0.1f, 1000.0f);
  p.height = std::clamp(float(h / 5), 0.1f, 1000.0f);
  p.marginLeft = 10;
  p.marginBottom = 11;
  p.marginRight = 10;
  p.marginTop = 9;
  p.count = 20;
  p.linesPerPlate = 3;
  p.text.x = layout.minCorner.x;
  p.text.y = layout.maxCorner.y;
  PlateSetName(p.text.fontName, "G1500010.HZE");
  p.text.capitals = 'K';
  p.text.height = 4.0f;
  p.text.kind = 'V';
  p.text.widthFactor = 1.0f;
  p.text.spacing = 2.5f;
  p.text.alignment = kAlignCentreMiddle;
  p.text.direction = 'P';
  p.text.lineSpacing = 15.0f;
  p.numberMarker = 179;
  p.placeholder = '~';
}

void WritePlateParamsDefaults() {
  TPlateParams p;
  SetPlateParamsDefaults(p, LayoutArea);
  StorePlateParams(p);
}

// The struct is the stored form of the block, byte for byte, so changing its fields or packing
// changes how blocks already stored are read. The values come unchecked; EditPlateParams clamps
// them itself.
void ReadPlateParams(TPlateParams& params) { GetParamBlock(kPlateParamsBlock, &params, sizeof params); }

void StorePlateParams(const TPlateParams& params) { PutParamBlock(kPlateParamsBlock, &params, sizeof params); }

// Brings each value into a range the grid and the form can work with, so a damaged or zeroed block
// still gives usable plates. The limits match those of the form's fields.
void ClampPlateParams(TPlateParams& p, int16_t highestLayer) {
  p.width = PlateClampReal(p.width, 0.1f, 1000);
  p.height = PlateClampReal(p.height, 0.1f, 1000);
  // Each margin stays under 50 percent, so two opposite ones together reach 99.98 at most and the
  // margin box keeps a positive size.
  p.marginLeft = PlateClampReal(p.marginLeft, 0, 49.99f);
  p.marginBottom = PlateClampReal(p.marginBottom, 0, 49.99f);
  p.marginRight = PlateClampReal(p.marginRight, 0, 49.99f);
  p.marginTop = PlateClampReal(p.marginTop, 0, 49.99f);
  p.count = std::clamp<int16_t>(p.count, 1, kPlateMaxCount);
  p.gapX = PlateClampReal(p.gapX, 0, 1000);
  p.gapY = PlateClampReal(p.gapY, 0, 1000);
  p.linesPerPlate = std::clamp<int16_t>(p.linesPerPlate, 1, kPlateMaxLines);
  if (p.order > 1) p.order = 0;
  p.borderStyle = std::clamp<int16_t>(p.borderStyle, 0, 3);
  // The caller's highest layer is itself held to 0 to 199 first, so that the two layer clamps get
  // a valid range.
  const int16_t highest = std::clamp<int16_t>(highestLayer, 0, 199);
  p.borderLayer = std::clamp<int16_t>(p.borderLayer, 0, highest);
  TTextParams& t = p.text;
  t.x = PlateFiniteOr(t.x, 0);
  t.y = PlateFiniteOr(t.y, 0);
  // The length byte drives how many characters are read from the field, so it must not exceed the
  // 12 that fit.
  if (t.fontName[0] > 12) t.fontName[0] = 12;
  if (t.fontName[0] == 0) PlateSetName(t.fontName, "G1500010.HZE");
  if (t.capitals != 'K' && t.capitals != 'G') t.capitals = 'K';
  t.height = PlateClampReal(t.height, 0.1f, 100);
  // The kind has to be settled before the two checks below, as they pick the value to test by it:
  // 'V' uses the width factor, 'B' the text width.
  if (t.kind != 'V' && t.kind != 'B') t.kind = 'V';
  t.widthFactor = PlateClampReal(t.widthFactor, -10, 10);
  t.textWidth = PlateClampReal(t.textWidth, -999, 999);
  // The kind's own value must be usable: a factor or width too small to
  // lay a text out falls back to the plain factor 1.
  if (t.kind == 'V' && std::fabs(t.widthFactor) < 0.01f) t.widthFactor = 1;
  if (t.kind == 'B' && std::fabs(t.textWidth) < 0.1f) {
    t.kind = 'V';
    t.widthFactor = 1;
    t.textWidth = 0;
  }
  t.slant = PlateClampReal(t.slant, -45, 45);
  t.spacing = PlateClampReal(t.spacing, 0, 10);
  // Texts on plates are laid straight, so the values for radius, angle and direction are fixed
  // whatever the block held.
  t.radius = 0;
  t.angle = 0;
  t.direction = 'P';
  t.lineSpacing = PlateClampReal(t.lineSpacing, 0, 100);
  if (t.text[0] > kTextMaxChars) t.text[0] = kTextMaxChars;
  t.layer = uint16_t(std::clamp<int>(t.layer, 0, highest));
}

// --- heights and the grid ---------------------------------------------------------------

double GetPlateLinePitch(const TPlateParams& params) {
  // A spacing of 0 or more counts in tenths of the text height, so height 4 and spacing 15 give a
  // pitch of 6. A negative one is an absolute gap added to the height: height 4 and spacing -2
  // also give 6.
  const double h = params.text.height;
  const double s = params.text.lineSpacing;
  return s >= 0 ? h * s / 10 : h - s;
}

double GetTextBlockHeight(const TPlateParams& params, int k) {
  if (k < 1) return 0;
  // The first line takes only its height and each further one a full pitch: three lines of height
  // 4 at pitch 6 need 4 + 2 * 6 = 16.
  return double(params.text.height) + (k - 1) * GetPlateLinePitch(params);
}

double GetPlateTextRoom(const TPlateParams& params) {
  // The margins are percentages of the plate height: 60 with 11 below and 9 above leaves 48, the
  // same height GetPlateMarginBox gives its box.
  return double(params.height) * (100.0 - params.marginBottom - params.marginTop) / 100.0;
}

void CountPlateGrid(const TPlateParams& params, const TExtentsPair& area, int32_t& columns, int32_t& rows) {
  // Plate and gap together form the pitch, and the last plate of a row or column counts with its
  // gap as well. An area 400 wide with plates of 90 and gaps of 20 gives 400 / 110, cut to 3
  // columns.
  const double cx = double(params.width) + params.gapX;
  const double cy = double(params.height) + params.gapY;
  const double w = double(area.maxCorner.x) - area.minCorner.x;
  const double h = double(area.maxCorner.y) - area.minCorner.y;
  auto count = [](double length, double pitch) -> int32_t {
    // The negated comparisons also catch NaN, which would pass a plain "pitch <= 0". A zero pitch
    // or an empty area gives no plates.
    if (!(pitch > 0) || !(length > 0) || !std::isfinite(length / pitch)) return 0;
    // The cap is applied while the value is still a double, as converting one too large for
    // int32_t would be undefined.
    return int32_t(std::min<double>(std::trunc(length / pitch), kPlateGridAxisLimit));
  };
  columns = count(w, cx);
  rows = count(h, cy);
}

int32_t CountFittingPlates(const TPlateParams& params, const TExtentsPair& area) {
  int32_t columns = 0, rows = 0;
  CountPlateGrid(params, area, columns, rows);
  // Both axes can reach a million, so the product needs 64 bits; it is then cut to 1000000000,
  // which fits the return type.
  return int32_t(std::min<int64_t>(int64_t(columns) * rows, 1000000000));
}

// Columns run from left to right in both orders. Order 1 counts the rows from the bottom edge
// upwards, any other value from the top edge down.
TPlateRect GetPlateRect(const TPlateParams& params, const TExtentsPair& area, int32_t row, int32_t column) {
  const double cx = double(params.width) + params.gapX;
  const double cy = double(params.height) + params.gapY;
  const double x1 = area.minCorner.x + column * cx;
  // In both orders the gap lies below the plate. With height 60, gap 10 and an area from 0 to 300,
  // row 1 from the top spans 170 to 230, while row 0 from the bottom spans 10 to 70.
  const double top = params.order == 1 ? area.minCorner.y + (row + 1) * cy : area.maxCorner.y - row * cy;
  return TPlateRect{x1, top - params.height, x1 + params.width, top};
}

TPlateRect GetPlateMarginBox(const TPlateParams& params, const TPlateRect& plate) {
  // Margins are percentages of the plate's own size. A plate of 100 by 60 at the origin with the
  // default margins gives a box from 10 to 90 in X and from 6.6 to 54.6 in Y.
  const double w = plate.x2 - plate.x1;
  const double h = plate.y2 - plate.y1;
  return TPlateRect{plate.x1 + w * params.marginLeft / 100, plate.y1 + h * params.marginBottom / 100,
                    plate.x2 - w * params.marginRight / 100, plate.y2 - h * params.marginTop / 100};
}

// --- borders -------------------------------------------------------------------------------

int BuildPlateBorderRecords(int16_t style, const TPlateRect& r, TVectorRecord (&out)[12]) {
  // The writer does not check the array's bounds. The corner style fills all 12 records, the
  // points take 8 and the frame 5, so a style with more records needs a larger array here and in
  // DrawPlateBorder.
  int n = 0;
  auto put = [&](uint8_t type, double x, double y) { out[n++] = TVectorRecord{type, float(x), float(y), 0.0f}; };
  switch (style) {
    case kPlateBorderFrame:
      put(kRecContourStart, r.x1, r.y1);
      put(kRecLinePoint, r.x2, r.y1);
      put(kRecLinePoint, r.x2, r.y2);
      put(kRecLinePoint, r.x1, r.y2);
      // The first corner is repeated to close the frame.
      put(kRecLinePoint, r.x1, r.y1);
      break;
    case kPlateBorderCorners: {
      // A leg is 45 percent of the shorter side but at most 5, so two legs on one edge never meet.
      // A plate of 100 by 60 gets legs of 5, one of 8 by 6 gets 2.7.
      const double d = std::min(0.45 * std::min(std::fabs(r.x2 - r.x1), std::fabs(r.y2 - r.y1)), 5.0);
      // Each corner: one leg along the bottom or top edge, the corner, one
      // leg along the side; the legs point into the plate.
      const double corners[4][2] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
      const double inX[4] = {1, -1, -1, 1};
      const double inY[4] = {1, 1, -1, -1};
      for (int c = 0; c < 4; ++c) {
        put(kRecContourStart, corners[c][0] + inX[c] * d, corners[c][1]);
        put(kRecLinePoint, corners[c][0], corners[c][1]);
        put(kRecLinePoint, corners[c][0], corners[c][1] + inY[c] * d);
      }
      break;
    }
    case kPlateBorderPoints: {
      const double corners[4][2] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
      for (const auto& c : corners) {
        // A point is a contour that starts and ends at the same place, so each corner takes two
        // records.
        put(kRecContourStart, c[0], c[1]);
        put(kRecLinePoint, c[0], c[1]);
      }
      break;
    }
    // No border, and any unknown style, gives no records; DrawPlateBorder then leaves both file
    // and screen alone.
    default: break;
  }
  return n;
}

void DrawPlateBorder(int16_t style, const std::string& layerFileName, int16_t colour, const TPlateRect& rect) {
  TVectorRecord records[12];
  const int n = BuildPlateBorderRecords(style, rect, records);
  if (n == 0) return;
  // With an empty file name the border is only drawn on the screen and not added to a layer.
  if (!layerFileName.empty()) {
    TVectorArray array{records, n, n};
    AppendRecordArrayToFile(layerFileName, array);
  }
  SetDrawColorAndMode(kCopyMode, colour);
  for (int i = 0; i < n; ++i) DrawVectorRecord(records[i]);
}

// --- drawing the grid ----------------------------------------------------------------------

namespace {

void PlateScreenRect(const TPlateRect& r, int& left, int& top, int& right, int& bottom) {
  WorldBoxToScreen(float(r.x1), float(r.y1), float(r.x2), float(r.y2), left, top, right, bottom);
}

}  // namespace

void DrawPlateOutline(const TPlateRect& plate, const TPlateParams& params) {
  int left = 0, top = 0, right = 0, bottom = 0;
  // The fill covers whatever was drawn under the plate, so it has to come before the two frames.
  PlateScreenRect(plate, left, top, right, bottom);
  SetFillBrush(0, GetCurrentColorIndex());
  FillScreenRect(left, top, right, bottom);
  SetPenColor(12);
  DrawFrameRect(left, top, right, bottom);
  PlateScreenRect(GetPlateMarginBox(params, plate), left, top, right, bottom);
  SetPenStyle(4, 0x7070, 1);
  DrawFrameRect(left, top, right, bottom);
  // Puts the pen style back, or the frames drawn next would take on the pattern of the margin box.
  SetPenStyle(0, 0, 1);
}

int32_t DrawPlateGrid(const TPlateParams& params) {
  FitViewToExtent(LayoutArea);
  int32_t columns = 0, rows = 0;
  CountPlateGrid(params, LayoutArea, columns, rows);
  int32_t drawn = 0;
  // The plates fill row by row until the wanted count is reached. With 3 columns, 4 rows and a
  // count of 20 the walk draws 12, shows the message and returns 12.
  for (int32_t r = 0; r < rows && drawn < params.count; ++r) {
    for (int32_t c = 0; c < columns && drawn < params.count; ++c) {
      SetDrawColorAndMode(kCopyMode, 15);
      DrawPlateOutline(GetPlateRect(params, LayoutArea, r, c), params);
      ++drawn;
    }
  }
  if (drawn < params.count) ShowErrorText(GetMessageText(kMsgPlatesDoNotFit, -79));
  return drawn;
}

// --- the cell texts and popups ---------------------------------------------------------------

std::string GetBorderStyleText(int16_t style) {
  std::string text;
  switch (style) {
    case 1: text = GetMessageText(8451, -8); break;
    case 2: text = GetMessageText(3346, -8); break;
    case 3: text = GetMessageText(3347, -8); break;
    case 4: text = GetMessageText(3436, -20); break;
    default: text = GetMessageText(3318, -20); break;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  // The result is always 8 characters long, cut or filled with blanks on the left, so a shorter
  // text fully overwrites the one shown before.
  if (text.size() > 8) text.resize(8);
  if (text.size() < 8) text.insert(0, 8 - text.size(), ' ');
  return text;
}

std::string GetPlateOrderText(uint8_t order) { return GetMessageText(order == 1 ? 362 : 360, -39); }

void AskBorderStyle(int x, int y, int16_t& style) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = GetMessageText(1171, -39);
  // The entries stand in the order of the style numbers, since the choice less one becomes the
  // style: entry 2 gives style 1, the frame. A result outside 1 to 4 leaves the style as it was.
  const TPopupEntry entries[] = {{1172, "RandKein"}, {1173, "RandRahmen"}, {1174, "RandEcke"}, {1175, "RandPunkt"}};
  SetPopupEntries(list, entries);
  list.result = 1;
  ShowPopupMenu(list);
  if (list.result >= 1 && list.result <= 4) style = int16_t(list.result - 1);
}

void AskPlateOrder(int x, int y, uint8_t& order) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = GetMessageText(1987, -39);
  list.captions[0] = GetMessageText(8452, -20) + " " + GetMessageText(3331, -20);
  list.captions[1] = GetMessageText(8452, -20) + " " + GetMessageText(3329, -20);
  list.result = 1;
  ShowPopupMenu(list);
  // Here too a result other than the two choices keeps the current order.
  if (list.result == 1) order = 0;
  if (list.result == 2) order = 1;
}

// --- the exclusive width rows -------------------------------------------------------------------

bool SetPlateWidthFactor(TPlateParams& params, float factor) {
  // Width factor and text width exclude each other: accepting one zeroes the other and switches
  // the kind. A refused value changes nothing. The limit is the one ClampPlateParams uses, so an
  // accepted factor is not replaced later; negative factors pass.
  if (!std::isfinite(factor) || std::fabs(factor) < 0.01f) return false;
  params.text.widthFactor = factor;
  params.text.textWidth = 0;
  params.text.kind = 'V';
  return true;
}

bool SetPlateTextWidth(TPlateParams& params, float width) {
  // The counterpart for a fixed text width, with the same rule on refusal and the matching limit
  // of 0.1 from ClampPlateParams.
  if (!std::isfinite(width) || std::fabs(width) < 0.1f) return false;
  params.text.textWidth = width;
  params.text.widthFactor = 0;
  params.text.kind = 'B';
  return true;
}

bool IsPlateTextWidthTooLarge(const TPlateParams& params) {
  // Compares with the width left between the side margins: a plate of 100 with 10 percent on each
  // side has room for 80. The sign of the text width does not matter.
  const double room = double(params.width) * (100.0 - params.marginLeft - params.marginRight) / 100.0;
  return std::fabs(double(params.text.textWidth)) > room;
}

// --- the plate form ---------------------------------------------------------------------------

namespace {

constexpr int kPlateFormCaptionColumn = 2;
constexpr int kPlateFormValueColumn = 31;
// Characters of a value cell between its column and the form's right edge.
constexpr size_t kPlateFormValueCells = 10;
constexpr int kPlateFormFirstRow = 2;
constexpr int kPlateFormLastRow = 28;
constexpr int kPlateFormCountRow = 30;
constexpr int16_t kPlateFormRight = 336;  // the form's frame: x 0 .. 336, y 0 .. 511
constexpr int16_t kPlateBorderLayerMax = 199;  // typed; the steps stop at the highest layer

// These rows separate the groups of the form. They must be the rows for which PlateFormCaption
// returns 0, because the keys skip them by this test and the mouse by the missing caption.
bool IsPlateFormGapRow(int row) { return row == 6 || row == 12 || row == 16 || row == 19; }

// The row number ties the form together: the captions here, the values in DrawPlateFormValue and
// the fields in EditPlateFormRow use the same numbers. Moving a row means changing all three, the
// gap rows and the white groups in EditPlateParams.
int PlateFormCaption(int row) {
  switch (row) {
    case 2: return 1177; case 3: return 1178; case 4: return 1179; case 5: return 1180;
    case 7: return 1181; case 8: return 1182; case 9: return 1183; case 10: return 1184;
    case 11: return 1185; case 13: return 1186; case 14: return 1187; case 15: return 3524;
    case 17: return 1188; case 18: return 1189; case 20: return 1190; case 21: return 1191;
    case 22: return 1192; case 23: return 1193; case 24: return 1194; case 25: return 1195;
    case 26: return 1196; case 27: return 1197; case 28: return 1198;
    default: return 0;
  }
}

std::string PlateFormReal(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%8.3f", double(v));
  return buffer;
}

std::string PlateFontCell(const TTextParams& t) {
  // The length byte is held to 12 so that a bad one cannot read past the field. The ending is
  // dropped and the rest brought to 8 characters: "G1500010.HZE" shows as "G1500010".
  std::string name(reinterpret_cast<const char*>(t.fontName + 1), std::min<int>(t.fontName[0], 12));
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  name.resize(8, ' ');
  return name;
}

void DrawPlateLayerCell(int row, int16_t layer, bool plain) {
  // The plain form is used for the border layer while no border is chosen; otherwise the cell
  // takes the colour of its layer.
  if (plain) {
    DrawCellButton(kPlateFormValueColumn, row, FormatCellNumber(layer), false, 7, 15);
    return;
  }
  const int16_t face = MapLayerToColorIndex(layer);
  // Selects the faces that get text colour 0; all others get 15, so the number stands out from its
  // cell.
  const bool dark = face == 7 || face == 9 || face == 10 || face == 11 || face == 13 || face == 14;
  DrawCellButton(kPlateFormValueColumn, row, FormatCellNumber(layer), false, dark ? 0 : 15, face);
}

void DrawPlateFormValue(const TPlateParams& p, int row) {
  const TTextParams& t = p.text;
  std::string text;
  int16_t colour = kFieldRestText;
  switch (row) {
    case 2: text = PlateFormReal(p.width); break;
    case 3: text = PlateFormReal(p.height); break;
    case 4: text = PlateFormReal(p.gapX); break;
    case 5: text = PlateFormReal(p.gapY); break;
    case 7: text = PlateFormReal(p.marginLeft); break;
    case 8: text = PlateFormReal(p.marginBottom); break;
    case 9: text = PlateFormReal(p.marginRight); break;
    case 10: text = PlateFormReal(p.marginTop); break;
    case 11:
      // The caption is padded to a full line: cut to the cell inside the form.
      text = GetTextCodeCaption(t.alignment).substr(0, kPlateFormValueCells);
      break;
    case 13: text = FormatCellNumber(p.count); break;
    case 14: text = FormatCellNumber(p.linesPerPlate); break;
    case 15: text = GetPlateOrderText(p.order); break;
    case 17: text = GetBorderStyleText(p.borderStyle); break;
    // Layer cells choose their own colours and are drawn at once, so these rows skip the common
    // drawing at the end.
    case 18: DrawPlateLayerCell(row, p.borderLayer, p.borderStyle == 0); return;
    case 20: text = t.capitals == 'K' ? GetMessageText(100, -8) : GetMessageText(101, -8); break;
    case 21: text = PlateFontCell(t); break;
    case 22: text = PlateFormReal(t.height); break;
    // Of the two exclusive width rows the one in force is drawn in colour 0 and the other in 8.
    case 23: text = PlateFormReal(t.widthFactor); colour = t.kind == 'V' ? 0 : 8; break;
    case 24: text = PlateFormReal(t.textWidth); colour = t.kind == 'B' ? 0 : 8; break;
    case 25: text = PlateFormReal(t.slant); break;
    case 26: text = PlateFormReal(t.spacing); break;
    case 27: text = PlateFormReal(t.lineSpacing); break;
    case 28: DrawPlateLayerCell(row, int16_t(t.layer), false); return;
    default: return;
  }
  DrawCellButton(kPlateFormValueColumn, row, text, false, colour, kFieldRestBox);
}

void ShowPlateFitCount(const TPlateParams& p) {
  char buffer[16];
  // Capped at 9999 to keep the number within its four places.
  std::snprintf(buffer, sizeof buffer, "%4d", int(std::min(CountFittingPlates(p, LayoutArea), 9999)));
  // The row is blanked first because EditPlateLayerRow writes its own text there, which could be
  // longer than the count.
  DrawCellButton(kPlateFormCaptionColumn, kPlateFormCountRow, std::string(38, ' '), false, 0, 7);
  DrawCellButton(kPlateFormCaptionColumn, kPlateFormCountRow, GetMessageText(2846, -30) + " " + buffer, false, 0,
                 7);
}

void DrawPlateForm(const TPlateParams& p) {
  for (int row = kPlateFormFirstRow; row <= kPlateFormLastRow; ++row) {
    const int caption = PlateFormCaption(row);
    if (caption == 0) continue;
    DrawCellButton(kPlateFormCaptionColumn, row, GetMessageText(int16_t(caption), -28), false, 0, 7);
    DrawPlateFormValue(p, row);
  }
  ShowPlateFitCount(p);
}

void CheckPlateBlockFits(const TPlateParams& p) {
  // Only warns; the values stay as entered. With a room of 48, three lines of height 15 at spacing
  // 15 need 15 + 2 * 22.5 = 60 and bring the message.
  if (GetTextBlockHeight(p, p.linesPerPlate) > GetPlateTextRoom(p)) ShowMessageNumber(kMsgBlockTooTall);
}

// Edits a layer row: typed up to typedMax, the step keys move it within
// the layers, a click on the row opens the layer list (a click on another
// row is left to the form, which selects that row); false when that list
// was cancelled.
bool EditPlateLayerRow(int row, int16_t& layer, int16_t typedMax, int16_t highest, uint8_t& exitCode) {
  // Takes over the row of the fit count for the time of the edit, so the callers show the count
  // again afterwards.
  DrawCellButton(kPlateFormCaptionColumn, kPlateFormCountRow, GetMessageText(1200, -30) + std::string(8, ' '), false,
                 0, 7);
  EditIntegerField(layer, typedMax, 0, kNumberCellWidth, kPlateFormValueColumn, row, exitCode);
  // In a layer row codes 6 and 7 step the value instead of changing rows. The code is then set to
  // 0, which the loop in EditPlateParams takes as staying on this row, so the step can be
  // repeated.
  if (exitCode == 6) layer = int16_t(std::max(0, layer - 1));
  if (exitCode == 7) layer = int16_t(std::min<int>(highest, layer + 1));
  if (exitCode == 6 || exitCode == 7) exitCode = 0;
  bool kept = true;
  // Form rows are 16 pixels high, so the division gives the row under the mouse.
  const bool onThisRow = MouseY / 16 == row && MouseX >= 0 && MouseX < kPlateFormRight;
  if (exitCode == 2 && MouseButtonState == 2 && onThisRow) {
    WaitForMouseRelease();
    kept = ChooseLayerNumber(layer);
  }
  return kept;
}

// One row of the plate form edited; exitCode as the field editors give it
// (5 for a row that holds no field).
void EditPlateFormRow(TPlateParams& p, int row, uint8_t& exitCode) {
  float value = 0;
  // A real field edited through a copy: a reference to a field of the packed
  // block may be misaligned.
  const auto editReal = [&](float current, float max, float min) {
    float edited = current;
    EditRealFieldThreeDecimals(edited, kPlateFormValueColumn, row, max, min, exitCode);
    return edited;
  };
  // The field limits repeat those of ClampPlateParams; changing one without the other would let
  // the form accept values that are altered when the form is next opened.
  switch (row) {
    case 2: p.width = editReal(p.width, 1000, 0.1f); break;
    case 3: p.height = editReal(p.height, 1000, 0.1f); break;
    case 4: p.gapX = editReal(p.gapX, 1000, 0); break;
    case 5: p.gapY = editReal(p.gapY, 1000, 0); break;
    case 7: p.marginLeft = editReal(p.marginLeft, 49.99f, 0); break;
    case 8: p.marginBottom = editReal(p.marginBottom, 49.99f, 0); break;
    case 9: p.marginRight = editReal(p.marginRight, 49.99f, 0); break;
    case 10: p.marginTop = editReal(p.marginTop, 49.99f, 0); break;
    case 11: {
      ClearKeyBuffer();
      uint8_t code = p.text.alignment;
      RunAlignmentGrid(GetMessageText(1199, -14), code, 328, 176);
      p.text.alignment = code;
      // The grid and the popups do not report how they were left. Code 2 stands for a finished
      // field and lets the form go on to the next row.
      exitCode = 2;
      break;
    }
    case 13: EditIntegerField(p.count, kPlateMaxCount, 1, kNumberCellWidth, kPlateFormValueColumn, row, exitCode); break;
    case 14:
      EditIntegerField(p.linesPerPlate, kPlateMaxLines, 1, kNumberCellWidth, kPlateFormValueColumn, row, exitCode);
      CheckPlateBlockFits(p);
      break;
    case 15: AskPlateOrder(328, 176, p.order); exitCode = 2; break;
    case 17: AskBorderStyle(328, 160, p.borderStyle); exitCode = 2; break;
    case 18:
      // A cancelled layer list becomes code 3, which closes the whole form and restores its former
      // values.
      if (!EditPlateLayerRow(row, p.borderLayer, kPlateBorderLayerMax, HighestLayer, exitCode)) exitCode = 3;
      ShowPlateFitCount(p);
      break;
    case 20: {
      TChoicePair pairs[2];
      // The field answers with 'J' or 'N', while the block holds 'K' or 'G', so the value is
      // translated in both directions. Any other answer leaves it unchanged.
      pairs[0].key = 'J';
      pairs[0].text = GetMessageText(100, -8);
      pairs[1].key = 'N';
      pairs[1].text = GetMessageText(101, -8);
      char answer = p.text.capitals == 'K' ? 'J' : 'N';
      EditYesNoField(answer, pairs, 2, kPlateFormValueColumn, row, exitCode);
      if (answer == 'J') p.text.capitals = 'K';
      if (answer == 'N') p.text.capitals = 'G';
      break;
    }
    case 21: {
      std::string name(reinterpret_cast<const char*>(p.text.fontName + 1), std::min<int>(p.text.fontName[0], 12));
      ChooseFontFile(name, "");
      // An empty name means no choice was made and keeps the current font. A new one is stored as
      // a length and at most 12 characters over a zeroed field.
      if (!name.empty()) {
        std::memset(p.text.fontName, 0, sizeof p.text.fontName);
        p.text.fontName[0] = uint8_t(std::min<size_t>(name.size(), 12));
        std::memcpy(p.text.fontName + 1, name.data(), p.text.fontName[0]);
      }
      exitCode = 2;
      break;
    }
    case 22:
      p.text.height = editReal(p.text.height, 100, 0.1f);
      CheckPlateBlockFits(p);
      break;
    case 23:
      value = p.text.widthFactor;
      EditRealFieldThreeDecimals(value, kPlateFormValueColumn, row, 10, -10, exitCode);
      // Code 2 applies the value even if it is unchanged, which is how the kind can be switched
      // without typing. Leaving the row in another way with the value untouched keeps the kind as
      // it is.
      if (exitCode == 2 || value != p.text.widthFactor) {
        if (!SetPlateWidthFactor(p, value)) ShowTitledMessage(GetMessageText(kMsgWidthValueRefused, -79));
      }
      break;
    case 24:
      value = p.text.textWidth;
      EditRealFieldThreeDecimals(value, kPlateFormValueColumn, row, 999, -999, exitCode);
      // Same rule as for the factor. A width that is valid but wider than the room between the
      // margins is kept and only brings a message.
      if (exitCode == 2 || value != p.text.textWidth) {
        if (!SetPlateTextWidth(p, value)) ShowTitledMessage(GetMessageText(kMsgWidthValueRefused, -79));
        else if (IsPlateTextWidthTooLarge(p)) ShowErrorText(GetMessageText(kMsgTextTooWide, -79));
      }
      break;
    case 25: p.text.slant = editReal(p.text.slant, 45, -45); break;
    case 26: p.text.spacing = editReal(p.text.spacing, 10, 0); break;
    case 27: p.text.lineSpacing = editReal(p.text.lineSpacing, 100, 0); break;
    case 28: {
      int16_t layer = int16_t(p.text.layer);
      // The texts go to an existing layer: typed within the layers.
      if (!EditPlateLayerRow(row, layer, HighestLayer, HighestLayer, exitCode)) exitCode = 3;
      // A negative layer would turn into a large number in the unsigned field, so it is raised to
      // 0 first.
      p.text.layer = uint16_t(std::max<int16_t>(layer, 0));
      ShowPlateFitCount(p);
      break;
    }
    // A row without a field passes on to the next one.
    default: exitCode = 5; break;
  }
}

}  // namespace

bool EditPlateParams(TPlateParams& params) {
  // Copied before the clamping, so a cancelled form gives the caller back exactly what it passed
  // in.
  const TPlateParams saved = params;
  // Uses the full layer range and not the highest existing layer, as the border layer may be typed
  // up to 199.
  ClampPlateParams(params, 199);
  TPopupFrame frame{};
  frame.left = 0;
  frame.right = kPlateFormRight;
  frame.top = 0;
  frame.bottom = 511;
  frame.lines = 32;
  OpenPopupFrame(frame);
  TBox cancelBox{}, okBox{};
  DrawDialogFrameWithButtons(frame, GetMessageText(1176, -39), false, cancelBox, okBox);
  // First row of each white group and the row that ends it. The pair 2 and 6 covers the pixels
  // from 30 to 110, and the next group, starting at row 7, begins at 110.
  const int groups[5][2] = {{2, 6}, {7, 12}, {13, 16}, {17, 19}, {20, 29}};
  for (const auto& g : groups) DrawWhiteField(frame.left + 8, g[0] * 16 - 2, frame.right - 8, g[1] * 16 + 14, 0);
  DrawPlateForm(params);

  int row = kPlateFormFirstRow;
  uint8_t exitCode = 0;
  bool accepted = false, done = false;
  TPlateParams& p = params;
  while (!done) {
    // A request to close the program counts as a cancel, since accepted is still false at this
    // point.
    if (CloseRequested) {
      exitCode = 3;
      break;
    }
    // Cleared on each pass so that a code from the row before cannot move the form again.
    exitCode = 0;
    EditPlateFormRow(p, row, exitCode);
    // Editing either width row changes the value and colour of the other, so both are redrawn
    // whichever row was edited.
    DrawPlateFormValue(p, 23);
    DrawPlateFormValue(p, 24);
    DrawPlateFormValue(p, row);
    ShowPlateFitCount(p);
    // When the field was left by a click, the place of the click decides: OK becomes code 8, the
    // cancel button code 3, and a row is selected directly without going through the switch.
    if (exitCode == 2 && MouseButtonState == 2) {
      if (IsPointInButton(okBox, MouseX, MouseY)) {
        exitCode = 8;
      } else if (IsPointInButton(cancelBox, MouseX, MouseY)) {
        exitCode = 3;
      } else if (MouseY >= 32 && MouseY < 32 + 16 * (kPlateFormLastRow - 1) && MouseX < frame.right) {
        // Rows start at pixel 32, so a click at Y = 120 gives 2 + 88 / 16 = 7. A click on a gap
        // row has no caption and leaves the current row selected.
        const int clicked = kPlateFormFirstRow + (MouseY - 32) / 16;
        WaitForMouseRelease();
        if (PlateFormCaption(clicked) != 0) row = clicked;
        continue;
      }
    }
    switch (exitCode) {
      case 2:
        // Finishing the last row accepts the form. The row then runs to 29, which the clamp at the
        // end of the loop brings back to 28.
        if (row == kPlateFormLastRow) {
          accepted = true;
          done = true;
        }
        do ++row; while (row < kPlateFormLastRow && IsPlateFormGapRow(row));
        break;
      case 5:
      case 6:
        // Moves down over the gap rows, as from 5 to 7. Unlike code 2, these codes stop at the
        // last row and do not close the form.
        do ++row; while (row < kPlateFormLastRow && IsPlateFormGapRow(row));
        row = std::min(row, kPlateFormLastRow);
        break;
      case 4:
      case 7:
        // The same upwards: from 7 past the gap at 6 to 5, stopping at the first row.
        do --row; while (row > kPlateFormFirstRow && IsPlateFormGapRow(row));
        row = std::max(row, kPlateFormFirstRow);
        break;
      case 3: done = true; break;
      default:
        // Codes 8 to 17 accept the form from any row. What is left, such as the 0 after a layer
        // step, edits the same row again.
        if (exitCode >= 8 && exitCode <= 17) {
          accepted = true;
          done = true;
        }
        break;
    }
    row = std::clamp(row, kPlateFormFirstRow, kPlateFormLastRow);
  }
  ClosePopupFrame(frame);
  WaitForMouseRelease();
  if (!accepted) {
    params = saved;
    return false;
  }
  // The grid is drawn only for an accepted form, after the popup has closed. Plates that do not
  // fit bring a message there, but the form still counts as accepted.
  DrawPlateGrid(params);
  return true;
}
