// STL meshes into the current relief.
//
// Sections: angles and preview modes; row post-processing; the turned box
// and the rasterisation; the preview with its wireframe; the orientation
// panel; the import; the Z = 0 question.
#include "relief/machining/mesh_relief_import.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/window_state.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "model/stl_file.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_import_cores.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_transforms.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/core/step_value_panel.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/help_texts.h"
#include "ui/popup_list.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/input_form.h"
#include "ui/prompt_line.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgOrientationTitle = 2804;
constexpr int16_t kMsgAngleXY = 2364, kMsgAngleYZ = 2365, kMsgAngleXZ = 9512;
constexpr int16_t kMsgMeshTooLarge = 9514;
constexpr const char* kMeshShiftQuestion = "Relief auf Z=0 verschieben [J/N]?";
constexpr const char* kMeshCommentNoShift = "STL #ZKORR 0.0";
constexpr float kMeshWidening = 0.05f;  // of the larger half extent, around X and Y
constexpr int kMeshRowGap = 3;          // cells filled along the rows

// The preview mode of this program run (bit 0 wireframe).
uint8_t MeshPreviewMode = 5;

TVectorRecord MeshBoxCentre(const TVectorExtentsPair& box) {
  return TVectorRecord{kRec3DPoint, (box.minCorner.x + box.maxCorner.x) / 2, (box.minCorner.y + box.maxCorner.y) / 2,
                       (box.minCorner.z + box.maxCorner.z) / 2};
}

double MeshRadians(float degrees) { return double(degrees) * kPi / 180.0; }

void TurnMeshPoint(float& x, float& y, float& z, const TVectorRecord& centre, const float (&angles)[3]) {
  RotatePointByThreeAngles(x, y, z, centre, MeshRadians(angles[0]), MeshRadians(angles[1]), MeshRadians(angles[2]));
}

// Every triangle of the file, a block at a time.
template <typename TVisit>
bool ForEachMeshTriangle(TVisit visit) {
  plat::TPasFile f{};
  plat::Assign(f, kMeshTriangleFile);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(f, sizeof(TStlTriangleRecord), bytes)) return false;
  std::vector<TStlTriangleRecord> block(kStlTriangleBuffer);
  for (;;) {
    uint32_t count = 0;
    BlockReadQuiet(f, block.data(), uint32_t(block.size()), count);
    assert(count <= block.size());
    for (uint32_t i = 0; i < count; ++i) visit(block[i]);
    if (count < block.size()) break;
  }
  CloseFileQuiet(f);
  return true;
}

}  // namespace

void ViewImportBox(const TVectorExtentsPair& box) {
  LayoutArea.minCorner.x = box.minCorner.x;
  LayoutArea.minCorner.y = box.minCorner.y;
  LayoutArea.maxCorner.x = box.maxCorner.x;
  LayoutArea.maxCorner.y = box.maxCorner.y;
  CurrentViewExtent = LayoutArea;
  ErrorCode = 0;
}

bool ReliefBoxFitsLimits(const TVectorExtentsPair& b) {
  const float values[] = {b.minCorner.x, b.minCorner.y, b.minCorner.z, b.maxCorner.x, b.maxCorner.y, b.maxCorner.z,
                          b.maxCorner.x - b.minCorner.x, b.maxCorner.y - b.minCorner.y,
                          b.maxCorner.z - b.minCorner.z};
  for (float v : values)
    if (!(std::fabs(v) <= kMeshReliefLimit)) return false;
  return true;
}

// --- angles and preview modes --------------------------------------------------------------

float NormaliseMeshAngle(float degrees) {
  if (degrees > 180.0f || degrees < -180.0f) degrees += degrees >= 0 ? -360.0f : 360.0f;
  return degrees;
}

uint8_t NextStlPreviewMode(uint8_t mode, int line) {
  switch (line) {
    case 1:
      return mode == kStlPreviewWire ? kStlPreviewRendered : uint8_t(mode ^ kStlPreviewWire);
    case 2:
      if (mode & kStlPreviewGrey) return mode == kStlPreviewGrey ? kStlPreviewWire : uint8_t(mode & ~kStlPreviewGrey);
      return uint8_t((mode & kStlPreviewWire) | kStlPreviewGrey);
    case 3:
      if (mode & kStlPreviewRendered)
        return mode == kStlPreviewRendered ? kStlPreviewWire : uint8_t(mode & ~kStlPreviewRendered);
      return uint8_t((mode & kStlPreviewWire) | kStlPreviewRendered);
    default:
      return mode;
  }
}

// --- row post-processing ------------------------------------------------------------------------

void FillSingleRowGaps(TReliefGrid& g) {
  if (g.rows16.size() < 3) return;
  for (size_t r = 1; r + 1 < g.rows16.size(); ++r) {
    auto& row = g.rows16[r];
    const auto& up = g.rows16[r - 1];
    const auto& down = g.rows16[r + 1];
    const size_t n = std::min({row.size(), up.size(), down.size()});
    for (size_t c = 0; c < n; ++c)
      if (row[c] == kNoHeightCell && up[c] != kNoHeightCell && down[c] != kNoHeightCell)
        row[c] = int16_t(std::lround((int32_t(up[c]) + int32_t(down[c])) / 2.0));
  }
}

namespace {

int16_t MedianOf3(int16_t a, int16_t b, int16_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// m(left, cell, right) of the row as it was, from the second to the last
// but one cell.
std::vector<int16_t> RowMedians(const std::vector<int16_t>& row) {
  std::vector<int16_t> out = row;
  for (size_t c = 1; c + 1 < row.size(); ++c) out[c] = MedianOf3(row[c - 1], row[c], row[c + 1]);
  return out;
}

}  // namespace

void SmoothWorkRowsMedian(TReliefGrid& g) {
  if (ErrorCode != 0 || g.rows16.empty()) return;
  auto& rows = g.rows16;
  const size_t last = rows.size() - 1;
  rows[0] = RowMedians(rows[0]);
  for (size_t r = 1; r <= last; ++r) {
    const std::vector<int16_t> original = rows[r];
    const std::vector<int16_t> across = RowMedians(original);
    if (r == last) {
      rows[r] = across;
      break;
    }
    const std::vector<int16_t>& upper = rows[r - 1];
    const std::vector<int16_t>& lower = rows[r + 1];
    std::vector<int16_t> smoothed = original;
    const size_t n = std::min({original.size(), upper.size(), lower.size()});
    for (size_t c = 1; c + 1 < n; ++c) smoothed[c] = MedianOf3(upper[c], across[c], lower[c]);
    rows[r] = std::move(smoothed);
  }
}

// --- the turned box and the rasterisation ---------------------------------------------------------

namespace {

// The box of the turned mesh: X and Y from +-100000, Z from 0 (its range
// always holds 0); X and Y widened by 5 % of the larger half extent.
bool TurnedMeshBox(const TVectorExtentsPair& meshBox, const float (&angles)[3], TVectorExtentsPair& turned) {
  const TVectorRecord centre = MeshBoxCentre(meshBox);
  float lo[3] = {kStlStartXY, kStlStartXY, 0}, hi[3] = {-kStlStartXY, -kStlStartXY, 0};
  const bool read = ForEachMeshTriangle([&](const TStlTriangleRecord& t) {
    for (const TVectorRecord& p : t.corner) {
      float v[3] = {p.x, p.y, p.z};
      TurnMeshPoint(v[0], v[1], v[2], centre, angles);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
    }
  });
  if (!read || !(lo[0] < hi[0]) || !(lo[1] < hi[1])) return false;
  const float d = kMeshWidening * std::max(hi[0] - lo[0], hi[1] - lo[1]) / 2;
  turned.minCorner = TVectorRecord{kRecMinCorner, lo[0] - d, lo[1] - d, lo[2]};
  turned.maxCorner = TVectorRecord{kRecMaxCorner, hi[0] + d, hi[1] + d, hi[2]};
  return true;
}


void SetCurrentReliefComment(const std::string& comment) {
  TReliefHeader h{};
  ReadReliefHeader(CurrentReliefName, h);
  if (QuietFileError != 0) return;
  SetReliefComment(h, comment);
  WriteReliefHeader(CurrentReliefName, h);
}

}  // namespace

bool BuildReliefOverSurfaceBox(const TVectorExtentsPair& box, TSurfaceRasteriser rasterise, void* context,
                               const char* comment) {
  if (!ReliefBoxFitsLimits(box)) {
    ShowTitledMessage(GetMessageText(kMsgMeshTooLarge, -kMessageTextMax));
    return false;
  }
  const TExtentsPair keptLayout = LayoutArea;
  const TExtentsPair keptView = CurrentViewExtent;
  auto restore = [&] {
    ErrorCode = 0;
    RestoreReliefFromBackup();
    LayoutArea = keptLayout;
    CurrentViewExtent = keptView;
    RedrawFileInView("", CurrentViewExtent, 7);
  };
  // The undo copy first: the form may still be cancelled.
  RenameReliefToBackup();
  ViewImportBox(box);
  float height = box.maxCorner.z - box.minCorner.z;
  int16_t first = 0, second = 0;
  RunNewReliefFullForm(height, 0, false, box.minCorner.z, 1, 0, 0, first, second);
  // Error code 1 is the form's cancel; a relief it could not write is none.
  if (ErrorCode == 1 || !FileExistsPlain(CurrentReliefName)) {
    restore();
    return false;
  }
  TReliefGrid g;
  int index = 0;
  if (!OpenReliefWorkBuffer(g, index)) {
    restore();
    return false;
  }
  QuietFileError = 0;
  rasterise(g, context);
  ClearProgressBox();  // the questions after the import find no bar left standing
  if (QuietFileError == kCoreErrorEscape) ErrorCode = 1;
  FillWorkRowGaps(g, kMeshRowGap);
  FillSingleRowGaps(g);
  SmoothWorkRowsMedian(g);
  if (ErrorCode != 0) {
    FreeReliefRows(g);
    restore();
    return false;
  }
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(0));
  if (comment != nullptr) SetCurrentReliefComment(comment);
  // The operations' copies belong to the relief that is gone.
  DeleteObjectReliefCopies();
  RedrawFileInView("", CurrentViewExtent, 7);
  return true;
}

namespace {

struct TMeshTurn {
  TVectorRecord centre;
  float angles[3];
};

void RasteriseTurnedMesh(TReliefGrid& g, void* context) {
  const TMeshTurn& turn = *static_cast<const TMeshTurn*>(context);
  RasterizeTriangleFile(kMeshTriangleFile, g, turn.centre, MeshRadians(turn.angles[0]), MeshRadians(turn.angles[1]),
                        MeshRadians(turn.angles[2]), true);
}

}  // namespace

bool RasteriseMeshIntoRelief(const TVectorExtentsPair& meshBox, const float (&angles)[3]) {
  TVectorExtentsPair turned{};
  if (!TurnedMeshBox(meshBox, angles, turned)) return false;
  TMeshTurn turn{MeshBoxCentre(meshBox), {angles[0], angles[1], angles[2]}};
  return BuildReliefOverSurfaceBox(turned, RasteriseTurnedMesh, &turn, kMeshCommentNoShift);
}

// --- the preview with its wireframe --------------------------------------------------------

namespace {

void MeshLine(const float (&a)[3], const float (&b)[3]) {
  MoveToWorldPoint(a[0], a[1]);
  LineToWorldPoint(b[0], b[1]);
}

// The triangles the preview turns: every k-th of the file in memory (k from
// the count, so that turning stays quick), or none kept for a file beyond
// kMeshPreviewRecordsMost records, whose triangles are read each time.
constexpr int64_t kMeshPreviewRecordsMost = 4500000;
struct TMeshPreviewSet {
  bool fromFile = true;
  std::vector<TStlTriangleRecord> triangles;
};

int MeshPreviewThinning(int64_t triangles) {
  return triangles <= 200000 ? 1 : triangles <= 500000 ? 2 : triangles <= 1000000 ? 3 : 4;
}

TMeshPreviewSet LoadMeshPreviewSet() {
  TMeshPreviewSet set;
  const int64_t records = GetFileByteSize(kMeshTriangleFile) / int64_t(sizeof(TVectorRecord));
  if (records > kMeshPreviewRecordsMost) return set;
  const int k = MeshPreviewThinning(records / 3);
  set.triangles.reserve(size_t(records / 3 / k + 1));
  int64_t seen = 0;
  const bool read = ForEachMeshTriangle([&](const TStlTriangleRecord& t) {
    if (++seen % k == 0) set.triangles.push_back(t);
  });
  set.fromFile = !read;
  return set;
}

template <typename TVisit>
void ForEachPreviewTriangle(const TMeshPreviewSet& set, TVisit visit) {
  if (set.fromFile) ForEachMeshTriangle(visit);
  else
    for (const TStlTriangleRecord& t : set.triangles) visit(t);
}

// The mesh box, its two centre lines and every triangle outline of the
// preview set, turned, over what the window shows; the turned size in the
// text button at cell column 1, row 2.
void DrawMeshWireframe(const TVectorExtentsPair& box, const float (&angles)[3], const TMeshPreviewSet& set) {
  const TVectorRecord centre = MeshBoxCentre(box);
  const float x[2] = {box.minCorner.x, box.maxCorner.x}, y[2] = {box.minCorner.y, box.maxCorner.y},
              z[2] = {box.minCorner.z, box.maxCorner.z};
  float corner[8][3];
  for (int i = 0; i < 8; ++i) {
    corner[i][0] = x[i & 1];
    corner[i][1] = y[(i >> 1) & 1];
    corner[i][2] = z[i >> 2];
    TurnMeshPoint(corner[i][0], corner[i][1], corner[i][2], centre, angles);
  }
  SetPenColor(1);
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if ((i & bit) == 0) MeshLine(corner[i], corner[i | bit]);
  SetPenColor(12);
  float ends[4][3] = {{x[0], centre.y, centre.z}, {x[1], centre.y, centre.z}, {centre.x, y[0], centre.z},
                      {centre.x, y[1], centre.z}};
  for (auto& e : ends) TurnMeshPoint(e[0], e[1], e[2], centre, angles);
  MeshLine(ends[0], ends[1]);
  MeshLine(ends[2], ends[3]);
  SetPenColor(274);
  float lo[3] = {kStlStartXY, kStlStartXY, 0}, hi[3] = {-kStlStartXY, -kStlStartXY, 0};
  ForEachPreviewTriangle(set, [&](const TStlTriangleRecord& t) {
    float p[4][3];
    for (int k = 0; k < 3; ++k) {
      p[k][0] = t.corner[k].x;
      p[k][1] = t.corner[k].y;
      p[k][2] = t.corner[k].z;
      TurnMeshPoint(p[k][0], p[k][1], p[k][2], centre, angles);
      for (int j = 0; j < 3; ++j) {
        lo[j] = std::min(lo[j], p[k][j]);
        hi[j] = std::max(hi[j], p[k][j]);
      }
    }
    MoveToWorldPoint(p[0][0], p[0][1]);
    LineToWorldPoint(p[1][0], p[1][1]);
    LineToWorldPoint(p[2][0], p[2][1]);
    LineToWorldPoint(p[0][0], p[0][1]);
  });
  char text[96];
  std::snprintf(text, sizeof text, "Ausdehnung X=%7.3f  Y=%7.3f  Z=%7.3f", double(hi[0] - lo[0]),
                double(hi[1] - lo[1]), double(hi[2] - lo[2]));
  DrawCellButton(1, 2, text, false, 0, 15);
}

// The preview cube: the box centre +- 1.04 x the half diagonal.
TExtentsPair MeshPreviewCube(const TVectorExtentsPair& box) {
  const TVectorRecord c = MeshBoxCentre(box);
  const double hx = (box.maxCorner.x - box.minCorner.x) / 2.0, hy = (box.maxCorner.y - box.minCorner.y) / 2.0,
               hz = (box.maxCorner.z - box.minCorner.z) / 2.0;
  const float r = float(1.04 * std::sqrt(hx * hx + hy * hy + hz * hz));
  TExtentsPair cube{};
  cube.minCorner = TPointRecord{kRecMinCorner, c.x - r, c.y - r};
  cube.maxCorner = TPointRecord{kRecMaxCorner, c.x + r, c.y + r};
  return cube;
}

// --- the orientation panel ------------------------------------------------------------------------

// The panel over the side menu: title, hint, "OK" and "Abbruch", the three
// angle spin fields (5 degrees a step or wheel notch, -360..360) and the
// preview-mode and help buttons. Geometry in window pixels; the panel
// reaches below the help button.
constexpr int kOrientPanelTop = 86, kOrientPanelBottom = 412;
constexpr int kOrientModeButtonTop = 401, kOrientHelpButtonTop = 433, kOrientWideButtonHeight = 26;
constexpr int kOrientAngleRows[3] = {12, 16, 20};
constexpr float kOrientAngleStep = 5.0f, kOrientAngleMost = 360.0f;
constexpr int16_t kMsgOrientHint = 2182, kMsgOrientHelp = 1154, kOrientHelpTopic = 3312;
constexpr int16_t kMsgPreviewModeTitle = 9840, kMsgPreviewWire = 3907, kMsgPreviewGrey = 3905,
                  kMsgPreviewRendered = 3906;
constexpr int kOrientPreviewCells = 400;
constexpr int kOrientPanelWidthLeast = 250;  // the title beside "OK" and "Abbruch"

struct TOrientationPanel {
  TPopupFrame frame{};
  std::array<TStepValueRow, 3> rows;
  TBox modeButton{}, helpButton{};
  std::string title;
};

bool OrientMouseIn(const TBox& b) {
  return b.flag == 1 && MouseX >= b.x1 && MouseX <= b.x2 && MouseY >= b.y1 && MouseY <= b.y2;
}

void LayOutOrientationPanel(TOrientationPanel& p, const float (&angles)[3]) {
  const int16_t captions[3] = {kMsgAngleXY, kMsgAngleYZ, kMsgAngleXZ};
  for (int i = 0; i < 3; ++i) {
    TStepValueRow& r = p.rows[size_t(i)];
    r.value = angles[i];
    r.lowerLimit = -kOrientAngleMost;
    r.upperLimit = kOrientAngleMost;
    r.step = kOrientAngleStep;
    r.decimals = 3;
    r.caption = GetMessageText(captions[i], -kStepValueCaptionMax) + (i == 2 ? " XZ" : "");
  }
  p.title = GetMessageText(kMsgOrientationTitle, -39);
  // The spin controls stand right of the drawing area (held inside the
  // window); the panel reaches from there to the window's right edge.
  const int column = (DrawingArea.x2 + 8) / 8;
  const int controls = std::min(8 * column, MaxX + 1 - 168);
  p.frame = TPopupFrame{};
  p.frame.right = int16_t(MaxX - 1);
  p.frame.left = int16_t(std::max(0, std::min(controls - 4, p.frame.right - kOrientPanelWidthLeast)));
  p.frame.top = int16_t(kOrientPanelTop);
  p.frame.bottom = int16_t(std::max(kOrientPanelBottom, kOrientHelpButtonTop + kOrientWideButtonHeight + 6));
  p.frame.lines = int16_t((p.frame.bottom - p.frame.top) / 16 + 1);
  const int16_t x1 = int16_t(p.frame.left + 4), x2 = int16_t(p.frame.right - 4);
  p.modeButton = TBox{1, x1, int16_t(kOrientModeButtonTop), x2, int16_t(kOrientModeButtonTop + kOrientWideButtonHeight)};
  p.helpButton = TBox{1, x1, int16_t(kOrientHelpButtonTop), x2, int16_t(kOrientHelpButtonTop + kOrientWideButtonHeight)};
  OpenStepValueFrame(p.frame, p.title);
  for (int i = 0; i < 3; ++i) LayoutStepValueRow(p.rows[size_t(i)], column, kOrientAngleRows[i] - 3, p.frame);
  ClosePopupFrame(p.frame);
}

// Opens the frame and draws the panel (grey: the captions stand out); the
// caller closes the frame.
void DrawOrientationPanel(TOrientationPanel& p) {
  if (CursorShown) EraseMouseCursor();
  OpenPopupFrame(p.frame);
  DrawGreyDialogPanel(p.frame.left, p.frame.top, p.frame.right, p.title, p.frame.bottom);
  for (const TStepValueRow& row : p.rows) DrawStepValueRow(row.spin, row.caption);
  TBox cancel = p.rows[0].spin.boxes[kSpinCancel], ok = p.rows[0].spin.boxes[kSpinOk];
  PlaceCancelButton(cancel.x1, cancel.y1, cancel);
  PlaceOkButton(ok.x1, ok.y1, ok);
  SetPenColor(274);
  DrawTextInSetFont(p.frame.left + 8, p.frame.top + 32, GetMessageText(kMsgOrientHint, -39));
  SetRopCopy();
  DrawIconButton(GetMessageText(kMsgPreviewModeTitle, -39), "GRAFIKAlles", p.modeButton, 0, 274, 260);
  DrawIconButton(GetMessageText(kMsgOrientHelp, -39), "HILFE_W", p.helpButton, 0, 274, 260);
}

// The preview mode menu; the mode changes by the line chosen.
void RunStlPreviewModeMenu() {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(MouseX);
  list.y = int16_t(MouseY);
  list.title = GetMessageText(kMsgPreviewModeTitle, -39);
  const int16_t captions[3] = {kMsgPreviewWire, kMsgPreviewGrey, kMsgPreviewRendered};
  const char* pictures[3] = {"RasterCut", "Relief", "RenderLicht"};
  const uint8_t bits[3] = {kStlPreviewWire, kStlPreviewGrey, kStlPreviewRendered};
  for (int i = 0; i < 3; ++i) {
    list.captions[i] = GetMessageText(captions[i], -39);
    list.names[i] = pictures[i];
    list.states[i] = (MeshPreviewMode & bits[i]) ? 1 : 2;
  }
  list.result = 1;
  list.keyboardChoice = 1;
  ShowPopupMenu(list);
  if (list.result >= 1 && list.result <= 3) MeshPreviewMode = NextStlPreviewMode(MeshPreviewMode, list.result);
}

// A relief of 400 x 400 cells over the preview cube (Z: its centre +- half
// its side, cells from -h - 1, no height, to h) from the turned triangles,
// in memory (the current relief file stays as it is), rows in file order;
// false when it cannot be made.
bool BuildMeshPreviewGrid(const TVectorExtentsPair& box, const float (&angles)[3], TReliefGrid& g) {
  const TExtentsPair cube = MeshPreviewCube(box);
  const TVectorRecord centre = MeshBoxCentre(box);
  const float half = (cube.maxCorner.x - cube.minCorner.x) / 2;
  const float range = 2 * half, zUnit = ChooseZUnitForRange(range);
  if (!(range > 0) || !(zUnit > 0)) return false;
  const int16_t h = int16_t(std::min(32000.0f, range / 2 / zUnit));
  const int16_t empty = int16_t(-h - 1);
  BuildReliefHeader(g.header, kOrientPreviewCells, kOrientPreviewCells, empty, h, range / kOrientPreviewCells,
                    range / kOrientPreviewCells, zUnit, cube.minCorner.x, cube.minCorner.y, centre.z, "");
  if (!AllocateRelief16Rows(g)) return false;
  for (auto& row : g.rows16) std::fill(row.begin(), row.end(), empty);
  const int16_t kept = QuietFileError;
  RasterizeTriangleFile(kMeshTriangleFile, g, centre, MeshRadians(angles[0]), MeshRadians(angles[1]),
                        MeshRadians(angles[2]), false);
  QuietFileError = kept;
  std::reverse(g.rows16.begin(), g.rows16.end());
  return true;
}

// The cells become shades 1..kMeshShadeMost of a light from the upper left,
// behind the viewer (cells without height stay at 0, the lowest value).
// Keys typed meanwhile stay in the buffer for the panel.
constexpr int16_t kMeshShadeMost = 1000;
void ShadeMeshPreviewGrid(TReliefGrid& g) {
  const TReliefHeader& h = g.header;
  const int16_t empty = h.lowestCell;
  const double light[3] = {-0.5, 0.5, 0.7071};
  std::vector<std::vector<int16_t>> shaded(g.rows16.size(), std::vector<int16_t>(h.cellsPerRow, 0));
  for (size_t r = 0; r < g.rows16.size(); ++r) {
    // File rows: the next row lies lower in y.
    const auto& row = g.rows16[r];
    const auto& other = g.rows16[r + 1 < g.rows16.size() ? r + 1 : r - (r > 0 ? 1 : 0)];
    const double dyCells = r + 1 < g.rows16.size() ? -1.0 : 1.0;
    for (size_t c = 0; c < row.size(); ++c) {
      const size_t c2 = c + 1 < row.size() ? c + 1 : c - (c > 0 ? 1 : 0);
      if (row[c] == empty || row[c2] == empty || other[c] == empty) continue;
      const double gx = c2 == c ? 0.0 : (double(row[c2]) - row[c]) * h.zUnit / (double(c2) - double(c)) / h.stepX;
      const double gy = (double(other[c]) - row[c]) * h.zUnit / dyCells / h.stepY;
      const double n = std::sqrt(gx * gx + gy * gy + 1);
      const double lit = std::max(0.0, (-gx * light[0] - gy * light[1] + light[2]) / n);
      shaded[r][c] = int16_t(1 + std::lround(lit * (kMeshShadeMost - 1)));
    }
  }
  g.rows16 = std::move(shaded);
  g.header.lowestCell = 0;
  g.header.highestCell = kMeshShadeMost;
}

// The preview by the mode: the relief picture (grey, or shaded by a light
// above the left far corner) or a cleared window, then the wireframe.
void DrawMeshPreview(const TVectorExtentsPair& box, const float (&angles)[3], const TMeshPreviewSet& set) {
  TReliefGrid g;
  if ((MeshPreviewMode & (kStlPreviewGrey | kStlPreviewRendered)) && BuildMeshPreviewGrid(box, angles, g)) {
    ClearGraphicWindow();
    if (MeshPreviewMode & kStlPreviewRendered) ShadeMeshPreviewGrid(g);
    DrawReliefGridPicture(g);
    FreeReliefRows(g);
  } else {
    ClearGraphicWindow();
  }
  if (MeshPreviewMode & kStlPreviewWire) DrawMeshWireframe(box, angles, set);
}

enum class TOrientEvent { kNone, kChanged, kOk, kCancel, kModeMenu, kHelp };

// Runs the fields until an angle changes (the active field then is that
// one), a button, Enter or a cancel. The events go to the field under the mouse,
// else to the active one (the wheel too).
TOrientEvent RunOrientationEvents(TOrientationPanel& p, size_t& active) {
  for (;;) {
    PumpWindowMessages();
    size_t i = active;
    for (size_t k = 0; k < p.rows.size(); ++k) {
      const TSpinValue& s = p.rows[k].spin;
      if (OrientMouseIn(s.boxes[kSpinMinus]) || OrientMouseIn(s.boxes[kSpinPlus]) || OrientMouseIn(s.boxes[kSpinField]))
        i = k;
    }
    TStepValueRow& row = p.rows[i];
    HandleSpinValueEvent(row.spin);
    if (row.spin.editFlag == 0 && row.spin.value != row.value) {
      row.value = row.spin.value;
      active = i;
      return TOrientEvent::kChanged;
    }
    if (row.spin.exitCode != 0) return row.spin.exitCode == kStepValueOk ? TOrientEvent::kOk : TOrientEvent::kCancel;
    // Enter outside a field's text edit confirms, as "OK" and F1 do.
    if (ButtonResult == 2 && CursorKeyCode == 13) return TOrientEvent::kOk;
    if (CloseRequested) return TOrientEvent::kCancel;
    if (MouseButtonState == 2 && OrientMouseIn(p.modeButton)) return TOrientEvent::kModeMenu;
    if (MouseButtonState == 2 && OrientMouseIn(p.helpButton)) return TOrientEvent::kHelp;
  }
}

// The three angles in the panel over the live preview. False on a cancel.
bool RunMeshOrientationPanel(const TVectorExtentsPair& box, float (&angles)[3], const TMeshPreviewSet& set) {
  FitViewToExtent(MeshPreviewCube(box));
  TOrientationPanel p;
  LayOutOrientationPanel(p, angles);
  size_t active = 0;
  for (;;) {
    DrawMeshPreview(box, angles, set);
    DrawOrientationPanel(p);
    const TOrientEvent e = RunOrientationEvents(p, active);
    ClosePopupFrame(p.frame);
    if (e == TOrientEvent::kCancel) return false;
    for (size_t k = 0; k < p.rows.size(); ++k) {
      // An angle leaving -180..180 loses or gains a turn; the field shows it.
      TStepValueRow& r = p.rows[k];
      r.value = NormaliseMeshAngle(std::clamp(r.value, -kOrientAngleMost, kOrientAngleMost));
      r.spin.value = r.value;
      angles[k] = r.value;
    }
    if (e == TOrientEvent::kOk) return true;
    if (e == TOrientEvent::kModeMenu) RunStlPreviewModeMenu();
    if (e == TOrientEvent::kHelp) OpenHelpTopic(kOrientHelpTopic);
    WaitForMouseRelease();
  }
}

}  // namespace

// --- the import ---------------------------------------------------------------------------------------

bool ImportStlRelief(const std::string& fileName) {
  const TExtentsPair keptView = CurrentViewExtent;
  std::string name = fileName;
  if (name.empty()) {
    name = ChooseFileInKeptFolder(kMeshImportFolderBlock, ".STL", 0, 0);
    ErrorCode = 0;
    if (name.empty()) return false;
  }
  TVectorExtentsPair box{};
  std::string description;
  TStlScanInfo scanned;
  ReadStlFile(name, kMeshTriangleFile, box, 80, description, &scanned);
  ErrorCode = QuietFileError;
  if (ErrorCode == 0) ShowPromptLine(0, description, 15, 0);
  const bool flat = !(box.minCorner.x < box.maxCorner.x) || !(box.minCorner.y < box.maxCorner.y);
  if (ErrorCode == 0) {
    // A cut or lying file is said before the preview; a file of no area is refused.
    TImportReport report = StartImportReport(name);
    FillStlImportReport(scanned, report);
    if (flat) report.kept = 0;
    ShowImportReport(report);
  }
  if (ErrorCode != 0 || flat) return false;
  float angles[3] = {0, 0, 0};
  bool oriented = false;
  {
    // The preview set is let go before the rasterisation.
    const TMeshPreviewSet set = LoadMeshPreviewSet();
    oriented = RunMeshOrientationPanel(box, angles, set);
  }
  if (!oriented) {
    CurrentViewExtent = keptView;
    RedrawFileInView("", CurrentViewExtent, 7);
    return false;
  }
  return RasteriseMeshIntoRelief(box, angles);
}

// --- the Z = 0 question -----------------------------------------------------------------------------

void AskShiftReliefToZeroPlane() {
  TReliefHeader h{};
  ReadReliefHeader(CurrentReliefName, h);
  if (QuietFileError != 0) return;
  if (AskYesNo(kMeshShiftQuestion) == 1) {
    const double top = double(h.highestCell) * h.zUnit;
    char text[64];
    std::snprintf(text, sizeof text, "STL #ZKORR %.4f", double(h.originZ) + top);
    SetReliefComment(h, std::string(text).substr(0, 63));
    h.originZ = float(-top);
    WriteReliefHeader(CurrentReliefName, h);
    ShowReliefZReferenceNotice();
    return;
  }
  SetReliefComment(h, kMeshCommentNoShift);
  WriteReliefHeader(CurrentReliefName, h);
}
