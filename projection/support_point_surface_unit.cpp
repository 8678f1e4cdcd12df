// The support-point unit: a free-form surface through a grid of support
// heights typed into a table, kept in "HProjSPK.TMP" between visits and
// exchanged as ".SPT" files (support_grid.h has the file and the surface).
//
// Sections: grid files; dialogs; screen; the unit.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "platform/files.h"
#include "projection/profile_surfaces.h"
#include "projection/projection_panels.h"
#include "projection/support_grid.h"
#include "projection/surface_units.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/cell_fields.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace support_unit {

constexpr int16_t kMsgNothing = 42;
constexpr int16_t kMsgNewGridQuestion = 31;
constexpr int16_t kMsgToggleKindQuestion = 68;
constexpr int16_t kMsgNewGridTitle = 256;   // then nx 257, ny 258, symmetry 259, kind 260
constexpr int16_t kMsgGridInfoTitle = 261;
constexpr int16_t kMsgHeightsTitle = 262;
constexpr int16_t kMsgHeightsCell = 263;
constexpr int16_t kMsgAreaQuestion1 = 266;
constexpr int16_t kMsgAreaQuestion2 = 265;
constexpr int16_t kMsgDiscardQuestion = 1166;
constexpr int16_t kMsgFlatGrid = 4760;
constexpr plat::TColorRef kHeightTableFace = plat::Rgb(192, 192, 192);  // the grey dialog face
constexpr uint64_t kGridFileMax = sizeof(TSupportGridHeader) + 4ull * 65536;
constexpr int kFileDialogOwnKind = 0;
constexpr int16_t kSupportFolderBlock = 11;
constexpr int16_t kMarkerColour = 12;
constexpr int32_t kSectionPixelsMax = 4000;  // pixels of a panel at most

TSupportGrid grid;       // the grid while the unit runs
TSupportSurface surface; // its working surface of the preview or pass being run

// --- grid files --------------------------------------------------------------------------------

bool ReadGridFile(const std::string& name, bool missingSays42) {
  std::vector<uint8_t> bytes;
  if (TestFileExists(name) == 0) {
    grid = TSupportGrid{};
    if (missingSays42) ShowMessageNumber(kMsgNothing);
    return false;
  }
  if (!plat::ReadWholeFile(name, bytes, kGridFileMax)) bytes.clear();
  const int16_t refused = ParseSupportGridFile(bytes.data(), bytes.size(), grid);
  if (refused != 0) {
    ShowMessageNumber(refused);
    return false;
  }
  return true;
}

bool WriteGridFile(const std::string& name) {
  const std::vector<uint8_t> bytes = SupportGridFileImage(grid);
  return SaveWholeFileBytes(name, bytes.data(), bytes.size());
}

// Clamps the heights; when any was out of range the user may discard the grid.
void ClampHeights() {
  if (!ClampSupportHeights(grid)) return;
  if (AskYesNoMessage(kMsgDiscardQuestion) != 0) grid = TSupportGrid{};
}

void SaveWorkFile() {
  ClampHeights();
  if (HasSupportGrid(grid)) WriteGridFile(kSupportWorkFile);
}

bool SameArea(const TSupportGridHeader& h, const TExtentsPair& area) {
  return h.corner1.x == area.minCorner.x && h.corner1.y == area.minCorner.y && h.corner2.x == area.maxCorner.x &&
         h.corner2.y == area.maxCorner.y;
}

// The grid's area against the layout area: yes takes the layout area for
// the grid, no the grid's area for the layout. True when the grid changed.
bool CheckGridArea() {
  if (!HasSupportGrid(grid) || SameArea(grid.header, LayoutArea)) return false;
  uint8_t answer = 0;
  AskYesNoTwoLines(GetMessageText(kMsgAreaQuestion1, -39), GetMessageText(kMsgAreaQuestion2, -39), answer);
  if (answer != 0) {
    UpdateSupportGridHeader(grid.header, LayoutArea);
    return true;
  }
  LayoutArea.minCorner = grid.header.corner1;
  LayoutArea.maxCorner = grid.header.corner2;
  return false;
}

// --- dialogs -----------------------------------------------------------------------------------

TInputField TextField(int16_t caption, char value) {
  TInputField f;
  f.caption = GetMessageText(caption, -39);
  f.kind = 'T';
  f.width = 1;
  f.valueText = std::string(1, value);
  return f;
}

TInputField CountField(int16_t caption, int16_t value) {
  TInputField f;
  f.caption = GetMessageText(caption, -39);
  f.kind = 'I';
  f.value = value;
  f.lowerLimit = kSupportPointsMin;
  f.upperLimit = kSupportPointsMax;
  f.width = 4;
  return f;
}

// The grid's values in the form; returns the form's exit code.
uint8_t RunGridForm(int16_t title, int16_t& nx, int16_t& ny, char& symmetry, char& kind) {
  TInputField fields[kInputFieldEntries];
  fields[0] = CountField(int16_t(kMsgNewGridTitle + 1), nx);
  fields[1] = CountField(int16_t(kMsgNewGridTitle + 2), ny);
  fields[2] = TextField(int16_t(kMsgNewGridTitle + 3), symmetry);
  fields[3] = TextField(int16_t(kMsgNewGridTitle + 4), kind);
  const uint8_t code = RunInputForm(GetMessageText(title, -39), fields, 4);
  nx = int16_t(std::clamp<float>(std::round(fields[0].value), kSupportPointsMin, kSupportPointsMax));
  ny = int16_t(std::clamp<float>(std::round(fields[1].value), kSupportPointsMin, kSupportPointsMax));
  const char s = fields[2].valueText.empty() ? '0' : char(std::toupper(uint8_t(fields[2].valueText[0])));
  symmetry = s == 'X' || s == 'Y' ? s : '0';
  const char k = fields[3].valueText.empty() ? 'N' : char(std::toupper(uint8_t(fields[3].valueText[0])));
  kind = k == 'K' ? 'K' : 'N';
  return code;
}

// A new grid over the layout area; false when the form was left with Esc
// or asked more nodes (border ring included) than a grid holds: message
// 264, and the grid in hand stays.
bool NewGrid() {
  int16_t nx = 3, ny = 3;
  char symmetry = '0', kind = 'N';
  if (RunGridForm(kMsgNewGridTitle, nx, ny, symmetry, kind) == 3) return false;
  if ((int32_t(nx) + 2) * (int32_t(ny) + 2) > kSupportNodesMax) {
    ShowMessageNumber(kMsgSupportNodes);
    return false;
  }
  NewSupportGrid(grid, nx, ny, symmetry, kind, LayoutArea);
  SaveWorkFile();
  return true;
}

// True when a grid is in hand, else message 42.
bool HasGridOrSays() {
  if (HasSupportGrid(grid)) return true;
  ShowMessageNumber(kMsgNothing);
  return false;
}

void ShowGridInfo() {
  int16_t nx = grid.header.nx, ny = grid.header.ny;
  char symmetry = grid.header.symmetry, kind = grid.header.kind;
  RunGridForm(kMsgGridInfoTitle, nx, ny, symmetry, kind);  // shown only: nothing is taken
}

// --- the height table --------------------------------------------------------------------------

// Cells of the table popup: row labels of 4 characters, then the heights
// in 8-cell fields (7 characters shown).
struct THeightTableLayout {
  int column = 0, row = 0;      // the popup's top-left cell
  int columns = 0, rows = 0;    // cells shown
  int FieldColumn(int k) const { return column + 6 + k * 8; }
  int FieldRow(int k) const { return row + 4 + k; }
};

// 7 characters right-aligned in the 8 cells of the field editor.
std::string HeightCellText(float v) { return PadStringLeft(FormatRealText(7, 3, v), 8); }

void DrawHeightTable(const THeightTableLayout& l, const THeightTableCursor& c) {
  const TSupportGridHeader& h = grid.header;
  const std::string where = GetMessageText(kMsgHeightsCell, -39) + "  " + std::to_string(h.ny) + " x " +
                            std::to_string(h.nx) + "   " + std::to_string(c.j + 1) + " / " + std::to_string(c.i + 1);
  FillCells(l.column + 1, l.row + 2, l.columns * 8 + 5, kHeightTableFace);
  WriteCellText(l.column + 1, l.row + 2, where, false, kFieldRestText, kFieldRestText);
  FillCells(l.column + 1, l.row + 3, l.columns * 8 + 5, kHeightTableFace);
  for (int k = 0; k < l.columns; ++k)
    WriteCellText(l.FieldColumn(k), l.row + 3, PadStringLeft(std::to_string(c.firstI + k + 1), 7), false,
                  kFieldRestText, kFieldRestText);
  for (int r = 0; r < l.rows; ++r) {
    FillCells(l.column + 1, l.FieldRow(r), 5, kHeightTableFace);
    WriteCellText(l.column + 1, l.FieldRow(r), PadStringLeft(std::to_string(c.firstJ + r + 1), 3) + ":", false,
                  kFieldRestText, kFieldRestText);
    for (int k = 0; k < l.columns; ++k) {
      const float v = grid.heights[size_t(SupportElement(h, c.firstI + k, c.firstJ + r))];
      DrawPlainCellButton(l.FieldColumn(k), l.FieldRow(r), HeightCellText(v), kFieldRestText, kFieldRestBox);
    }
  }
}

// The edited support point marked in the drawing (xor: drawn twice it is
// gone), with symmetry its mirror image too.
void ToggleHeightMarker(const THeightTableCursor& c) {
  const TSupportGridHeader& h = grid.header;
  const float x = h.corner1.x + c.i * h.dx, y = h.corner1.y + c.j * h.dy;
  SetDrawColorAndMode(kXorMode, kMarkerColour);
  DrawSquareMark(4, x, y);
  if (h.symmetry == 'X') DrawSquareMark(4, h.corner1.x + h.corner2.x - x, y);
  if (h.symmetry == 'Y') DrawSquareMark(4, x, h.corner1.y + h.corner2.y - y);
  SetDrawColorAndMode(kCopyMode, kMarkerColour);
}

// The cell under the mouse, when it is one of the table's fields: the
// cursor jumps there.
bool PickHeightTableCell(const THeightTableLayout& l, THeightTableCursor& c) {
  const int column = MouseX / 8 - l.FieldColumn(0), row = MouseY / 16 - l.FieldRow(0);
  if (column < 0 || row < 0) return false;
  return JumpHeightTableCursor(c, grid.header, column / 8, row);
}

// The height table: a window of at most 8 x 5 heights that scrolls with
// the cursor (Enter, Tab or a click beside the cells forward, a click on a
// cell to that cell, PgUp back, Up and Down by rows; PgDn forward). A confirmed value is stored in the work file at
// once; Esc ends (the cell being typed keeps its value). Afterwards the
// border is extrapolated.
void EditHeights() {
  const TSupportGridHeader& h = grid.header;
  THeightTableLayout l;
  l.columns = std::min<int>(kHeightTableColumns, h.nx);
  l.rows = std::min<int>(kHeightTableRows, h.ny);
  l.column = 14;
  l.row = 5;
  TPopupFrame frame{};
  frame.left = int16_t(l.column * 8);
  frame.top = int16_t(l.row * 16);
  frame.right = int16_t(l.FieldColumn(l.columns) * 8 + 8);
  frame.bottom = int16_t(l.FieldRow(l.rows) * 16 + 16);
  frame.lines = int16_t((frame.bottom - frame.top) / 16 + 2);
  OpenPopupFrame(frame);
  DrawDialogPanel(frame.left, frame.top, frame.right, 1, GetMessageText(kMsgHeightsTitle, -39), frame.bottom);
  THeightTableCursor c;
  for (;;) {
    DrawHeightTable(l, c);
    const size_t e = size_t(SupportElement(h, c.i, c.j));
    float value = grid.heights[e];
    uint8_t exit = 0;
    ToggleHeightMarker(c);
    EditRealField(value, l.FieldColumn(c.i - c.firstI), l.FieldRow(c.j - c.firstJ), kSupportEditMax, 0, 3, exit);
    // A left click ends the field as Enter does; on a cell it then picks that cell.
    const bool clicked = exit == 2 && (GetMouseButtonState() & 2) != 0;
    if (clicked) WaitForMouseRelease();
    ToggleHeightMarker(c);
    if (exit == 3 || exit >= 8 || CloseRequested) break;
    if (value != grid.heights[e]) {
      grid.heights[e] = value;
      WriteGridFile(kSupportWorkFile);
    }
    if (clicked && PickHeightTableCell(l, c)) continue;
    const THeightTableMove move = exit == 4   ? THeightTableMove::kRowUp
                                  : exit == 5 ? THeightTableMove::kRowDown
                                  : exit == 7 ? THeightTableMove::kPrevious
                                              : THeightTableMove::kNext;
    MoveHeightTableCursor(c, h, move);
  }
  ClosePopupFrame(frame);
  ExtrapolateSupportBorder(grid);
  WriteGridFile(kSupportWorkFile);
}

void LoadGridFile(TProjectionParams& p) {
  std::string chosen;
  RunFileDialog(ReadParamNameBlock(kSupportFolderBlock), ".SPT", kFileDialogOwnKind, chosen, 0);
  if (chosen.empty()) return;
  if (!ReadGridFile(chosen, true)) return;
  CheckGridArea();
  SaveWorkFile();
  RedrawProjectionScreen(SupportPointSurfaceUnit, p);
}

void SaveGridFile() {
  const bool anySet = HasSupportGrid(grid) &&
                      std::any_of(grid.heights.begin(), grid.heights.end(), [](float v) { return v != 0; });
  if (!anySet) {
    ShowMessageNumber(kMsgNothing);
    return;
  }
  std::string chosen;
  RunFileDialog(ReadParamNameBlock(kSupportFolderBlock), ".SPT", kFileDialogOwnKind, chosen, 1);
  if (!chosen.empty()) WriteGridFile(chosen);
}

void ToggleKind() {
  ClampHeights();
  if (!HasSupportGrid(grid) || AskYesNoMessage(kMsgToggleKindQuestion) == 0) return;
  grid.header.kind = grid.header.kind == 'K' ? 'N' : 'K';
  SaveWorkFile();
}

// --- screen ------------------------------------------------------------------------------------

bool Prepare(TProjectionParams& p, bool ballOffset) {
  if (!HasGridOrSays()) return false;
  PrepareSupportSurface(grid, p, ballOffset, (p.StepX + p.StepY) / 2, surface);
  if (surface.largest - surface.smallest > kSupportFlatRange) return true;
  ShowMessageNumber(kMsgFlatGrid);  // a flat grid projects nothing
  return false;
}

float DepthAt(double x, double y) { return SupportDepthAt(surface, x, y); }
float Step(const TProjectionParams& p) { return (p.StepX + p.StepY) / 2; }
float ShadingRange(const TProjectionParams&) { return surface.largest - surface.smallest; }

// A mark at every node of the interval grid (the mirrored half too) and
// the symmetry line.
void DrawGridMarkers() {
  if (!HasSupportGrid(grid)) return;
  const TSupportGridHeader& h = grid.header;
  SetDrawColorAndMode(kCopyMode, kMarkerColour);
  for (int32_t j = 0; j <= h.intervalsY; ++j)
    for (int32_t i = 0; i <= h.intervalsX; ++i) DrawSquareMark(2, h.corner1.x + i * h.dx, h.corner1.y + j * h.dy);
  if (h.symmetry == 'X') DrawAxisGuides(false, (h.corner1.x + h.corner2.x) / 2, 0, 0);
  if (h.symmetry == 'Y') DrawAxisGuides(true, (h.corner1.y + h.corner2.y) / 2, 0, 0);
}

// The support values in the panels: in the right one the polyline of
// every support column along Y, in the top one that of every support row
// along X.
void DrawValueProfiles() {
  if (!HasSupportGrid(grid)) return;
  for (const bool alongX : {true, false}) {
    std::vector<std::vector<TAxisProfilePoint>> lines;
    for (const auto& profile : SupportValueProfiles(grid, alongX)) {
      lines.emplace_back();
      for (const auto& [position, depth] : profile) lines.back().push_back({position, depth});
    }
    DrawPanelPolylines(alongX, lines);
  }
}

// The interpolated surface in the panels, a pixel for each pixel row of
// the right panel on every grid column, and for each pixel column of the
// top panel on every grid row.
void DrawSurfaceSections(TProjectionParams& p) {
  if (!HasSupportGrid(grid)) return;
  PrepareSupportSurface(grid, p, false, Step(p), surface);
  const TSupportGridHeader& h = grid.header;
  for (const bool alongX : {true, false}) {
    const double from = alongX ? h.corner1.x : h.corner1.y, to = alongX ? h.corner2.x : h.corner2.y;
    const double pixel = 1.0 / std::max(alongX ? double(ViewScaleX) : double(ViewScaleY), 1e-6);
    const int32_t lines = (alongX ? h.intervalsY : h.intervalsX) + 1;
    const double lineOrigin = alongX ? h.corner1.y : h.corner1.x, lineSpacing = alongX ? h.dy : h.dx;
    const int32_t samples = int32_t(std::min((to - from) / pixel, double(kSectionPixelsMax)));
    std::vector<TAxisProfilePoint> points;
    for (int32_t line = 0; line < lines; ++line) {
      const double across = lineOrigin + line * lineSpacing;
      for (int32_t k = 0; k <= samples; ++k) {
        const double along = from + k * pixel;
        const double value =
            alongX ? SupportSurfaceValue(surface, along, across) : SupportSurfaceValue(surface, across, along);
        points.push_back({float(along), SupportShownDepth(surface, value)});
      }
    }
    DrawPanelPixels(alongX, points);
  }
}

void DrawGuides(const TProjectionParams&) {
  DrawGridMarkers();
  DrawValueProfiles();
}

// The preview: every row in runs of 15 pixels.
void ShadingRowDepths(double y, double x0, double dx, int n, std::vector<float>& depths) {
  SupportShadingRowDepths(surface, y, x0, dx, n, depths);
}

bool Command(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 8717:
    case 8775:
      if (Prepare(p, false)) DrawSurfaceShading(SupportPointSurfaceUnit, p);
      return true;
    case 8718:
    case 8776:
      RunProjectionPass(SupportPointSurfaceUnit, p, 0);
      return true;
    case 8719:
      RunProjectionPass(SupportPointSurfaceUnit, p, 1);
      return true;
    case 8771:
      LoadGridFile(p);
      return true;
    case 8772:
      SaveGridFile();
      return true;
    case 8773:
    case 8774:
      if (code == 8774 || !HasSupportGrid(grid)) {
        if (AskYesNoMessage(kMsgNewGridQuestion) == 0 || !NewGrid()) return true;
        RedrawProjectionScreen(SupportPointSurfaceUnit, p);
      }
      if (!HasSupportGrid(grid)) return true;
      EditHeights();
      RedrawProjectionScreen(SupportPointSurfaceUnit, p);
      return true;
    case 8777:
      ToggleKind();
      return true;
    case 8778:
      if (!HasGridOrSays()) return true;
      ShowGridInfo();
      RedrawProjectionScreen(SupportPointSurfaceUnit, p);
      return true;
    case 8789:
      if (HasGridOrSays()) DrawSurfaceSections(p);
      return true;
    default:
      return false;
  }
}

}  // namespace support_unit

const char* SupportPointKeyPicture(const TProjectionParams&) { return "ProjBStuetzP"; }

const TSurfaceUnit SupportPointSurfaceUnit = {
    "support points",
    kSupportPointPathKind,
    support_unit::Prepare,
    support_unit::DepthAt,
    support_unit::Step,
    support_unit::ShadingRange,
    support_unit::DrawGuides,
    SupportPointKeyPicture,
    nullptr,
    support_unit::Command,
    nullptr,
    nullptr,
    0,
    false,
    0,
    nullptr,
    support_unit::ShadingRowDepths};

void RunSupportPointSurfaceUnit(TProjectionParams& p) {
  support_unit::grid = TSupportGrid{};
  if (support_unit::ReadGridFile(kSupportWorkFile, true)) {
    support_unit::ClampHeights();
    if (support_unit::CheckGridArea()) support_unit::SaveWorkFile();
  }
  RunSurfaceUnit(SupportPointSurfaceUnit, p);
  support_unit::SaveWorkFile();
  support_unit::grid = TSupportGrid{};
  support_unit::surface = TSupportSurface{};
}
