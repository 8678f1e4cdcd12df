// Point and line data into the relief. Sections: the file's records
// (spacing, extents, DXF support points); the oblique preview; the common
// build; the settings forms; the sources.
#include "relief/machining/point_data_import.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_import_cores.h"
#include "relief/machining/mesh_relief_import.h"
#include "relief/machining/relief_doors.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/input_form.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"


namespace {

// The first file takes the DIN/ISO, MES, IBL and MF readers' records, the second the ASCII and
// Gauss-Krueger points and the chained DXF points, the third the raw DXF records. Chaining reads
// the third while writing the second, so those two must stay different files.
constexpr const char* kPointFile1 = "VekAR1.TMP";
constexpr const char* kPointFile2 = "VekAR2.TMP";
constexpr const char* kPointFile3 = "VekAR3.TMP";
constexpr const char* kPointLineTypes = "Linetype.TMP";
// The lines of a point file with its arcs and curves as the points along them.
constexpr const char* kPointCurveLines = "VekAR4.TMP";
constexpr int16_t kPointImportFolderBlock = 50, kLg1FolderBlock = 9;
// Counted in records, not bytes. It is the size of a read or write block and also the distance
// between two Esc polls of the preview.
constexpr int kPointFileBlock = 5000;
// Serves twice: as the grid coordinates are rounded to and as the tolerance within which two
// distances count as the same.
constexpr float kSpacingRound = 0.001f;
// The smallest step proposed. A step still at this value after EvenStepProposals means that no
// spacing was found, and the build tests for exactly that.
constexpr float kStepFloor = 0.0005f;
constexpr int16_t kMsgPointBuild = 2029, kMsgPointCompute = 1950, kMsgNothingToDo = 42;
constexpr int16_t kMsgAsciiTitle = 2650, kMsgAsciiBuild = 2651, kMsgAsciiRule = 2652, kMsgAsciiBuildFirst = 2653,
                  kMsgAsciiRuleFirst = 2655;
constexpr int16_t kMsgGaussTitle = 3242, kMsgGaussFactor = 3243, kMsgGaussChoice = 3244, kMsgRows = 274,
                  kMsgColumns = 275;
constexpr int16_t kMsgPointBoxTooLarge = 9790, kMsgNoPointsInFile = 5020;
constexpr int kMirrorSurfaceLayer = 11;
constexpr int kFileDialogOpen = 0;
constexpr double kPreviewTurn = 0.3490658503988659;  // 20 degrees
constexpr double kPreviewTilt = kPi / 3.0;           // 60 degrees

// Every record of a vector file, a block at a time; false when it cannot
// be opened.
template <typename TVisit>
bool ForEachPointRecord(const std::string& name, TVisit visit) {
  plat::TPasFile f{};
  plat::Assign(f, name);
  int64_t bytes = 0;
  // Nothing is visited when the file does not open. Callers that ignore the result then go on with
  // their start values: spacing 0, or inverted extents.
  if (!OpenExistingToReadQuiet(f, sizeof(TVectorRecord), bytes)) return false;
  std::vector<TVectorRecord> block(kPointFileBlock);
  bool going = true;
  while (going) {
    uint32_t count = 0;
    BlockReadQuiet(f, block.data(), uint32_t(block.size()), count);
    assert(count <= block.size());
    // The visitor ends the walk by returning false; the records left in the block are then not
    // visited.
    for (uint32_t i = 0; i < count && going; ++i) going = visit(block[i]);
    // A short block is the end of the file: 12000 records come as 5000, 5000 and 2000. With
    // exactly 10000 records a third read returns 0 and ends the loop.
    if (count < block.size()) break;
  }
  CloseFileQuiet(f);
  return true;
}

// A table of distances and how often each came.
struct TSpacingTable {
  std::vector<std::pair<float, int32_t>> entries;
  void Count(float d) {
    // Points along a row do not change in the other axis. Without this test their zeros would
    // outnumber the real distance between the rows.
    if (d == 0) return;
    for (auto& e : entries)
      if (std::fabs(e.first - d) <= kSpacingRound) {
        // The entry keeps the distance it was first made with; later ones within the tolerance
        // raise the count but do not shift the value.
        ++e.second;
        return;
      }
    // A full table drops new distances but goes on counting the ones it holds, so the search per
    // record stays bounded on irregular data.
    if (int(entries.size()) < kSpacingTableMax) entries.emplace_back(d, 1);
  }
  // Gives 0 for an empty table. On equal counts the distance met first wins, since a later one
  // must have a greater count.
  float Most() const {
    float best = 0;
    int32_t count = 0;
    for (const auto& e : entries)
      if (e.second > count) {
        best = e.first;
        count = e.second;
      }
    return best;
  }
};

// Rounds to the nearest multiple of 0.001, computed in double: 1.23456 becomes 1234.56 steps, then
// 1235, then 1.235.
float RoundToSpacing(float v) { return float(std::nearbyint(double(v) / kSpacingRound) * kSpacingRound); }

}  // namespace

// --- the file's records -------------------------------------------------------------------------

void AnalysePointSpacing(const std::string& vectorFile, float& spacingX, float& spacingY) {
  TSpacingTable tx, ty;
  bool first = true;
  float px = 0, py = 0;
  ForEachPointRecord(vectorFile, [&](const TVectorRecord& r) {
    const float x = RoundToSpacing(r.x), y = RoundToSpacing(r.y);
    // The first record only sets the start position, whatever its type, because there is no
    // earlier point to measure from.
    if (first) {
      first = false;
    } else if (r.type == kVectorDraw || r.type == kVectorMove || r.type == kVectorPoint) {
      // Rows with x at 0, 0.5, 1.0 and 1.5 give 0.5 three times and the jump back of 1.5 once, so
      // 0.5 wins. In y the row step comes once per row change and the zeros between are skipped.
      tx.Count(std::fabs(x - px));
      ty.Count(std::fabs(y - py));
    } else {
      // Other record types leave the previous point alone, so the next distance is measured across
      // them.
      return true;
    }
    px = x;
    py = y;
    return true;
  });
  spacingX = tx.Most();
  spacingY = ty.Most();
}

// The bounds start inverted and stay so when no record fits. The build relies on this: it rejects
// a box whose minimum lies above its maximum.
TVectorExtentsPair ComputePointFileExtents(const std::string& vectorFile) {
  // Packed records: their floats are copied, never bound by reference.
  float lo[3] = {100000.0f, 100000.0f, 9999.0f}, hi[3] = {-100000.0f, -100000.0f, -9999.0f};
  ForEachPointRecord(vectorFile, [&](const TVectorRecord& r) {
    const float x = r.x, y = r.y, z = r.z;
    const bool plane = r.type == kVectorDraw || r.type == kVectorMove || r.type == kVectorMoveAlt;
    if (plane || r.type == kVectorPoint) {
      lo[0] = std::min(lo[0], x);
      lo[1] = std::min(lo[1], y);
      hi[0] = std::max(hi[0], x);
      hi[1] = std::max(hi[1], y);
    }
    // Height comes from point records alone; the z of draw and move records is left out of the
    // box.
    if (r.type == kVectorPoint) {
      lo[2] = std::min(lo[2], z);
      hi[2] = std::max(hi[2], z);
    } else if (r.type == kVectorDepth) {
      // A depth record carries its value in y. It can raise the upper z bound but does not touch
      // the lower one.
      hi[2] = std::max(hi[2], y);
    }
    return true;
  });
  TVectorExtentsPair e{};
  e.minCorner = TVectorRecord{kRecMinCorner, lo[0], lo[1], lo[2]};
  e.maxCorner = TVectorRecord{kRecMaxCorner, hi[0], hi[1], hi[2]};
  return e;
}

// Lifts both steps to the floor, then makes them equal to the smaller one when they differ by less
// than 10 percent. 0.5 and 0.52 become 0.5 and 0.5, because 0.52 is below 0.55; 0.5 and 0.6 stay
// as they are.
void EvenStepProposals(float& stepX, float& stepY) {
  stepX = std::max(stepX, kStepFloor);
  stepY = std::max(stepY, kStepFloor);
  const float small = std::min(stepX, stepY), large = std::max(stepX, stepY);
  if (large < 1.1f * small) stepX = stepY = small;
}

// Takes one point from each contour, the first draw or point record after a move, and joins
// neighbours nearer than the threshold into chains. With a threshold of 2, points at x 0, 1, 2 and
// 10 give a move to 0 and points at 0, 1 and 2. The point at 10 has no near neighbour and is not
// written. A threshold of 0 chains nothing.
bool ChainDxfSupportPoints(const std::string& source, const std::string& target, float threshold) {
  plat::TPasFile out{};
  plat::Assign(out, target);
  QuietFileError = 0;
  RewriteFileQuiet(out, sizeof(TVectorRecord));
  if (QuietFileError != 0) return false;
  std::vector<TVectorRecord> block;
  block.reserve(kPointFileBlock);
  bool ok = true;
  auto put = [&](uint8_t type, const TVectorRecord& p) {
    // The sign of z is turned here, for the move and the points alike, so the target holds the
    // opposite z sign of the source.
    block.push_back(TVectorRecord{type, p.x, p.y, -p.z});
    if (int(block.size()) < kPointFileBlock) return;
    uint32_t moved = 0;
    BlockWriteQuiet(out, block.data(), uint32_t(block.size()), moved);
    // A short write clears ok, which also ends the walk over the source through the visitor's
    // return value.
    ok = ok && moved == block.size();
    block.clear();
  };
  bool afterStart = false, havePrevious = false, chained = false;
  TVectorRecord previous{};
  ForEachPointRecord(source, [&](const TVectorRecord& r) {
    if (r.type == kVectorMove) {
      afterStart = true;
      return true;
    }
    if (!afterStart || (r.type != kVectorDraw && r.type != kVectorPoint)) return true;
    // Cleared on the first usable record, so the rest of the contour is passed over until the next
    // move.
    afterStart = false;
    if (havePrevious && std::hypot(double(r.x) - previous.x, double(r.y) - previous.y) < threshold) {
      // The chain is opened only when a second near point turns up; previous is therefore written
      // late, as the move and as the first point.
      if (!chained) {
        put(kVectorMove, previous);
        put(kVectorPoint, previous);
        chained = true;
      }
      put(kVectorPoint, r);
    } else {
      chained = false;
    }
    // Kept for a point outside the threshold as well, since it may be the start of the next chain.
    previous = r;
    havePrevious = true;
    return ok;
  });
  // The last block is rarely full; without this write the tail of the chains would be lost.
  if (!block.empty()) {
    uint32_t moved = 0;
    BlockWriteQuiet(out, block.data(), uint32_t(block.size()), moved);
    ok = ok && moved == block.size();
  }
  CloseFileQuiet(out);
  return ok && QuietFileError == 0;
}

// --- the oblique preview ------------------------------------------------------------------------

namespace {

struct TObliqueView {
  double cx = 0, cy = 0;
  // The point turned 20 degrees about the centre, then tilted 60 degrees.
  void Project(double x, double y, double z, double& u, double& v) const {
    const double dx = x - cx, dy = y - cy;
    // Turning is done in polar form: the distance to the centre stays and the angle grows by 20
    // degrees. At the centre itself the distance is 0, so the angle does not matter.
    const double d = std::hypot(dx, dy), a = std::atan2(dy, dx) + kPreviewTurn;
    u = cx + d * std::cos(a);
    // The tilt halves the turned y (cos 60 = 0.5) and takes 0.866 of z away. With the centre at 0,
    // 0 the point 10, 0, 0 lands at u 9.40, v 1.71; with z 2 its v is 1.73 lower.
    v = (cy + d * std::sin(a)) * std::cos(kPreviewTilt) - z * std::sin(kPreviewTilt);
  }
  void Line(double x1, double y1, double z1, double x2, double y2, double z2) const {
    double u = 0, v = 0;
    Project(x1, y1, z1, u, v);
    MoveToWorldPoint(float(u), float(v));
    Project(x2, y2, z2, u, v);
    LineToWorldPoint(float(u), float(v));
  }
};

// Projects the eight corners of the box and fits the window round them. The projection is linear,
// so points inside the box cannot fall outside the corners' range.
void FitObliqueView(const TObliqueView& view, const TVectorExtentsPair& e) {
  double lo[2] = {10000, 10000}, hi[2] = {-10000, -10000};
  for (int i = 0; i < 8; ++i) {
    double u = 0, v = 0;
    // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. i = 5 is maximum x,
    // minimum y, maximum z.
    view.Project(i & 1 ? e.maxCorner.x : e.minCorner.x, i & 2 ? e.maxCorner.y : e.minCorner.y,
                 i & 4 ? e.maxCorner.z : e.minCorner.z, u, v);
    lo[0] = std::min(lo[0], u);
    hi[0] = std::max(hi[0], u);
    lo[1] = std::min(lo[1], v);
    hi[1] = std::max(hi[1], v);
  }
  // The shorter side widened to the window's aspect.
  const double width = std::max(1, DrawingArea.x2 - DrawingArea.x1), height = std::max(1, DrawingArea.y2 - DrawingArea.y1);
  // The lower limit keeps the division below defined when the projected box has no height.
  double w = std::max(hi[0] - lo[0], 1e-3), h = std::max(hi[1] - lo[1], 1e-3);
  if (w / h < width / height) {
    // Half the missing width goes to each side. A 10 x 10 box in an 800 x 400 window gets 5 left
    // and right and becomes 20 x 10, the aspect of the window.
    const double grow = (h * width / height - w) / 2;
    lo[0] -= grow;
    hi[0] += grow;
  } else {
    const double grow = (w * height / width - h) / 2;
    lo[1] -= grow;
    hi[1] += grow;
  }
  TExtentsPair fit{};
  fit.minCorner = TPointRecord{kRecMinCorner, float(lo[0]), float(lo[1])};
  fit.maxCorner = TPointRecord{kRecMaxCorner, float(hi[0]), float(hi[1])};
  FitViewToExtent(fit);
}

}  // namespace

// Draws the box and then the records over it. It changes the view extent and clears the window, so
// a caller that wants the old view must keep it beforehand. After Esc abort is true and the
// drawing is incomplete.
void PreviewPointFile3D(const std::string& vectorFile, const TVectorExtentsPair& extents, bool& abort) {
  abort = false;
  TObliqueView view;
  view.cx = (double(extents.minCorner.x) + extents.maxCorner.x) / 2;
  view.cy = (double(extents.minCorner.y) + extents.maxCorner.y) / 2;
  FitObliqueView(view, extents);
  ClearGraphicWindow();
  const double x0 = extents.minCorner.x, x1 = extents.maxCorner.x, y0 = extents.minCorner.y,
               y1 = extents.maxCorner.y, z0 = extents.minCorner.z, z1 = extents.maxCorner.z;
  SetPenColor(13);
  for (double z : {z0, z1}) {
    view.Line(x0, y0, z, x1, y0, z);
    view.Line(x1, y0, z, x1, y1, z);
    view.Line(x1, y1, z, x0, y1, z);
    view.Line(x0, y1, z, x0, y0, z);
  }
  for (double x : {x0, x1})
    for (double y : {y0, y1}) view.Line(x, y, z0, x, y, z1);
  SetPenColor(MapLayerToColorIndex(0));
  bool pending = false;
  double sx = 0, sy = 0, su = 0, sv = 0;
  int32_t seen = 0;
  ForEachPointRecord(vectorFile, [&](const TVectorRecord& r) {
    if (r.type == kVectorMove || r.type == kVectorDraw || r.type == kVectorPoint) {
      double u = 0, v = 0;
      // A move is projected at z 0, not at the z of its record.
      view.Project(r.x, r.y, r.type == kVectorMove ? 0.0 : double(r.z), u, v);
      if (r.type == kVectorMove) {
        // The move is only remembered; whether a line starts from it depends on the record that
        // follows.
        pending = true;
        sx = r.x;
        sy = r.y;
        su = u;
        sv = v;
      } else if (pending) {
        pending = false;
        // A first point straight above or below the move only sets the pen. Otherwise every
        // contour would show an upright line from z 0 to its first point.
        if (r.x != sx || r.y != sy) {
          MoveToWorldPoint(float(su), float(sv));
          LineToWorldPoint(float(u), float(v));
        } else {
          MoveToWorldPoint(float(u), float(v));
        }
      } else {
        LineToWorldPoint(float(u), float(v));
      }
    }
    // Polling for each record would slow the drawing, so Esc is looked for once per 5000 records.
    if (++seen % kPointFileBlock == 0 && PollEscapeAbort()) abort = true;
    return !abort;
  });
  // Catches an Esc pressed since the last poll, and is the only poll for a file of fewer than 5000
  // records.
  if (!abort && PollEscapeAbort()) abort = true;
  SetPenColor(13);
  // The three edges meeting at the corner of minimum x, y and z are drawn again, because the
  // records have been drawn over them.
  view.Line(x0, y1, z0, x0, y0, z0);
  view.Line(x0, y0, z0, x1, y0, z0);
  view.Line(x0, y0, z0, x0, y0, z1);
  double u = 0, v = 0;
  int32_t px = 0, py = 0;
  SetPenColor(12);
  view.Project(x0, y0, z1, u, v);
  WorldToScreenLong(float(u), float(v), px, py);
  DrawScreenText(px + 1, py - 8, "lu");
  view.Project(x1, y1, z0, u, v);
  WorldToScreenLong(float(u), float(v), px, py);
  DrawScreenText(px + 1, py, "ro");
  view.Project(0, 0, 0, u, v);
  WorldToScreenLong(float(u), float(v), px, py);
  // The flag marks the origin of the coordinates, which may lie far outside the box; it is left
  // out when its pixel position exceeds the 16-bit range.
  if (std::abs(px) <= 32766 && std::abs(py) <= 32766) DrawFlagMarker(px, py, 14);
}

// --- the common build ---------------------------------------------------------------------------

namespace {

// The file the relief is built from: the point file itself, or, when it
// holds arcs or curves (G2/G3 of a program, the arcs of a drawing), a copy
// with them as the points along them, so that they are drawn along the arc
// and not as the chord from the point before to the point after. The
// source itself (a user's file) stays as it is. Empty when the copy
// cannot be made.
std::string PointFileAsLines(const std::string& vectorFile) {
  const std::string lines = DrawingWithCurvesAsLines(vectorFile, kPointCurveLines, [](const TVectorRecord& r) {
    return HoldsCurveRecords(&r, 1);
  });
  if (lines.empty()) DeleteFileQuiet(kPointCurveLines);
  return lines;
}

}  // namespace

// Note the order of the last two parameters: stepY comes before stepX. Steps of 0 mean that no
// spacing is known. The result is true only when the relief was built; the returns before the
// preview leave the current relief and the view untouched.
bool BuildReliefFromPointFile(const std::string& pointFile, const std::string& title, int16_t gapX, int16_t gapY,
                              uint8_t buildMode, bool dialog, float stepY, float stepX) {
  const std::string vectorFile = PointFileAsLines(pointFile);
  if (vectorFile.empty()) return false;
  EvenStepProposals(stepX, stepY);
  const TVectorExtentsPair box = ComputePointFileExtents(vectorFile);
  // Written as a negated comparison so that a NaN bound fails as well as an inverted one. A file
  // without point records keeps its lower z bound at 9999 and normally ends here.
  if (!(box.minCorner.x <= box.maxCorner.x) || !(box.minCorner.z <= box.maxCorner.z)) return false;
  if (!ReliefBoxFitsLimits(box)) {
    ShowTitledMessage(GetMessageText(kMsgPointBoxTooLarge, -kMessageTextMax));
    return false;
  }
  // Must be kept before the preview, which fits the view to its own projection.
  const TExtentsPair keptLayout = LayoutArea;
  const TExtentsPair keptView = CurrentViewExtent;
  bool abort = false;
  PreviewPointFile3D(vectorFile, box, abort);
  bool backedUp = false;
  // The common end after the preview. A failed or cancelled build clears the error code, brings
  // back the old relief if it was already renamed, and restores layout and view before the redraw.
  // A successful build keeps the new view.
  auto finish = [&](bool built) {
    if (!built) {
      ErrorCode = 0;
      if (backedUp) RestoreReliefFromBackup();
      LayoutArea = keptLayout;
      CurrentViewExtent = keptView;
    }
    RedrawFileInView("", CurrentViewExtent, 7);
    return built;
  };
  if (abort) return finish(false);
  // The old relief is moved out of the way before the form runs, so that a file found under
  // CurrentReliefName afterwards is the new one.
  RenameReliefToBackup();
  backedUp = true;
  ViewImportBox(box);
  // The proposed height is the z range plus 10 percent: points from -5 to 0 give 5.5.
  float height = (box.maxCorner.z - box.minCorner.z) * 1.1f;
  // Both steps must lie above the floor; a spacing found in one axis alone does not count as a
  // proposal.
  const bool proposed = stepX > kStepFloor && stepY > kStepFloor;
  RunNewReliefFullForm(height, dialog ? 2 : 0, false, box.minCorner.z, proposed ? 2 : 1, stepX, stepY, gapX, gapY);
  if (ErrorCode == 1 || !FileExistsPlain(CurrentReliefName)) return finish(false);
  ClearGraphicWindow();
  DrawCellButton(1, 2, GetMessageText(kMsgPointBuild, -kMessageTextMax) + " " +
                           GetMessageText(kMsgPointCompute, -kMessageTextMax), false, 0, 15);
  TReliefHeader h{};
  ReadReliefHeader(CurrentReliefName, h);
  if (QuietFileError != 0) return finish(false);
  // The fill value has to suit the number format of the new relief, so the header is read after
  // the form has created the file.
  const float fill = IsFloatRelief(h) ? -9999.999f : -32767.0f;
  ConvertVectorFileToRelief(vectorFile, box.minCorner, box.maxCorner, CurrentReliefName, title, fill,
                            std::clamp<int>(gapX, 0, 1000), std::clamp<int>(gapY, 0, 1000), buildMode);
  if (QuietFileError != 0 || ErrorCode != 0) return finish(false);
  return finish(true);
}

// --- the settings forms -------------------------------------------------------------------------

namespace {

struct TAsciiImportSettings {
  int16_t buildMode = 2, lineRule = 1;
};

// Each setting is a 16-bit value, low byte first. A value outside its range, such as the 0 of a
// block never written, leaves the default: build mode 2, line rule 1.
TAsciiImportSettings ReadAsciiImportSettings() {
  uint8_t block[kPointImportSettingsSize] = {};
  GetParamBlock(kPointImportSettingsBlock, block, sizeof block);
  TAsciiImportSettings s;
  const int16_t mode = int16_t(block[0] | block[1] << 8), rule = int16_t(block[2] | block[3] << 8);
  if (mode >= 1 && mode <= 2) s.buildMode = mode;
  if (rule >= 1 && rule <= 5) s.lineRule = rule;
  return s;
}

// The options are consecutive messages, counted from 1 in the list: first option 2655 with 5
// options uses messages 2655 to 2659.
void ChoiceField(TInputField& f, int16_t caption, int value, int16_t firstOption, int options) {
  SetMessageField(f, caption, 'A', float(value), 1.0f, float(options), 8, 0, "", 0, 0);
  NewFieldChoiceList(f.choiceList);
  for (int i = 0; i < options; ++i)
    SetFieldChoiceOption(*f.choiceList, i + 1, GetMessageText(int16_t(firstOption + i), 39));
}

// The form holds the choice as a float. It is rounded, and a number outside 1 .. options keeps the
// previous choice.
int TakenChoice(const TInputField& f, int previous, int options) {
  const int v = int(std::nearbyint(f.value));
  return v >= 1 && v <= options ? v : previous;
}

bool AskAsciiImportSettings(TAsciiImportSettings& s) {
  TInputField f[kInputFieldEntries];
  ChoiceField(f[0], kMsgAsciiBuild, s.buildMode, kMsgAsciiBuildFirst, 2);
  ChoiceField(f[1], kMsgAsciiRule, s.lineRule, kMsgAsciiRuleFirst, 5);
  // Result 3 leaves the form without taking anything, so neither s nor the stored block changes.
  if (RunInputForm(GetMessageText(kMsgAsciiTitle, -39), f, 2) == 3) return false;
  s.buildMode = int16_t(TakenChoice(f[0], s.buildMode, 2));
  s.lineRule = int16_t(TakenChoice(f[1], s.lineRule, 5));
  uint8_t block[kPointImportSettingsSize] = {};
  // The block is read again before it is written, so that its bytes after the first four keep
  // their values.
  GetParamBlock(kPointImportSettingsBlock, block, sizeof block);
  block[0] = uint8_t(s.buildMode);
  block[1] = 0;
  block[2] = uint8_t(s.lineRule);
  block[3] = 0;
  PutParamBlock(kPointImportSettingsBlock, block, sizeof block);
  return true;
}

// The Gauss-Krueger scale and line choice of this program run.
float GaussFactor = 0.001f;
// 1 stands for rows, 2 for columns, in the order of the form's list.
int GaussChoice = 2;

bool AskGaussKruegerSettings() {
  TInputField f[kInputFieldEntries];
  SetMessageField(f[0], kMsgGaussFactor, 'S', GaussFactor, 0.00001f, 1.0f, 10, 7, "", 0, 0);
  SetMessageField(f[1], kMsgGaussChoice, 'A', float(GaussChoice), 1.0f, 2.0f, 8, 0, "", 0, 0);
  NewFieldChoiceList(f[1].choiceList);
  SetFieldChoiceOption(*f[1].choiceList, 1, GetMessageText(kMsgRows, 39));
  SetFieldChoiceOption(*f[1].choiceList, 2, GetMessageText(kMsgColumns, 39));
  if (RunInputForm(GetMessageText(kMsgGaussTitle, -39), f, 2) == 3) return false;
  const float factor = TakenFieldValue(f[0], GaussFactor);
  // A factor outside the form's limits is ignored and the last one stays in force.
  if (factor >= 0.00001f && factor <= 1.0f) GaussFactor = factor;
  GaussChoice = TakenChoice(f[1], GaussChoice, 2);
  return true;
}

// --- the sources ------------------------------------------------------------------------------

// The open dialog in the folder of the block, which keeps the chosen folder.
std::string AskPointSourceFile(int16_t folderBlock, const std::string& extension, int kind) {
  std::string name = ChooseFileInKeptFolder(folderBlock, extension, kind, kFileDialogOpen);
  // An error code left by the dialog must not reach the command loop; the callers recognise a
  // cancelled dialog by the empty name.
  ErrorCode = 0;
  return name;
}

std::string FileNamePart(const std::string& path) { return path.substr(BareNameStart(path)); }

std::string UpperExtension(const std::string& path) {
  std::string e = ExtensionPart(path);
  // The cast matters: toupper is undefined for negative values, which umlauts in a signed char
  // would give.
  for (char& c : e) c = char(std::toupper(uint8_t(c)));
  return e;
}

// A chosen file that gave nothing to build from is named, so that the
// command does not end without a word.
void ShowNoPointsIn(const std::string& source) {
  ShowTitledMessage(GetMessageText(kMsgNoPointsInFile, -kMessageTextMax) + "\r\n" + FileNamePart(source));
}

// A reader's end: Esc leaves quietly; a file that could not be read sets
// error code 1 for the command loop to report; a file without a point is
// named. True when records came.
bool ReaderGaveRecords(const std::string& vectorFile, const std::string& source) {
  // Esc has to be tested before the general error below, as it is also a nonzero code and would
  // otherwise be reported as an unreadable file.
  if (QuietFileError == kCoreErrorEscape) {
    QuietFileError = 0;
    return false;
  }
  if (QuietFileError != 0) {
    QuietFileError = 0;
    ErrorCode = 1;
    return false;
  }
  if (CountVectorRecordsQuiet(vectorFile) > 0) return true;
  ShowNoPointsIn(source);
  return false;
}

void BuildWithSpacing(const std::string& vectorFile, const std::string& title, uint8_t mode) {
  float sx = 0, sy = 0;
  AnalysePointSpacing(vectorFile, sx, sy);
  DeleteObjectReliefCopies();
  BuildReliefFromPointFile(vectorFile, title, kPointGapDefault, kPointGapDefault, mode, true, sy, sx);
}

void ImportDinIsoLinesFile(const std::string& program) {
  ReliefExchangeDoor.convertDinIsoToVectors(program, kPointFile1);
  // The converter's error code is dropped; whether records arrived decides alone.
  ErrorCode = 0;
  if (CountVectorRecordsQuiet(kPointFile1) <= 0) {
    ShowNoPointsIn(program);
    return;
  }
  BuildWithSpacing(kPointFile1, "DIN/ISO-Zeilen: " + FileNamePart(program), 1);
  // Called after a failed or cancelled build too; the hook is optional.
  if (WindowTitleHook != nullptr) WindowTitleHook();
}

void ImportDxfSupportPointsFile(const std::string& dxf) {
  ReliefExchangeDoor.readDxfIntoVectorFiles(dxf, kPointFile3, kPointFile2, kPointLineTypes);
  // Of the reader's three outputs just the third point file is used. The line types are erased
  // here and the second file is emptied, ready to take the chained points.
  EraseFileQuiet(kPointLineTypes);
  plat::TPasFile work{};
  plat::Assign(work, kPointFile2);
  QuietFileError = 0;
  RewriteFileQuiet(work, sizeof(TVectorRecord));
  CloseFileQuiet(work);
  QuietFileError = 0;
  ErrorCode = 0;
  if (CountVectorRecordsQuiet(kPointFile3) <= 0) {
    ShowNoPointsIn(dxf);
    return;
  }
  float sx = 0, sy = 0;
  AnalysePointSpacing(kPointFile3, sx, sy);
  // Twice the diagonal of one grid cell: spacings 3 and 4 give 10. Neighbours across a small gap
  // still join, while distant ones start a new chain.
  const float threshold = 2.0f * std::hypot(sx, sy);
  if (!ChainDxfSupportPoints(kPointFile3, kPointFile2, threshold) || CountVectorRecordsQuiet(kPointFile2) <= 0) {
    QuietFileError = 0;
    ShowNoPointsIn(dxf);
    return;
  }
  DeleteObjectReliefCopies();
  BuildReliefFromPointFile(kPointFile2, "DXF - St\x81tzpunkdaten: " + FileNamePart(dxf), kPointGapDefault,
                           kPointGapDefault, 1, true, sy, sx);
  if (WindowTitleHook != nullptr) WindowTitleHook();
}

// An ASCII point list (scale 1) with the line rule, then the build.
void ImportAsciiPoints(const std::string& file, int rule, uint8_t mode, const std::string& prefix) {
  int32_t count = 0;
  ImportPointListTextUniform(file, kPointFile2, 1.0f, rule, count);
  if (!ReaderGaveRecords(kPointFile2, file)) return;
  BuildWithSpacing(kPointFile2, prefix + FileNamePart(file), mode);
}

}  // namespace

void ImportLg1LinesRelief() {
  const std::string file = AskPointSourceFile(kLg1FolderBlock, ".LG1", 2);
  if (file.empty()) return;
  if (CountVectorRecordsQuiet(file) <= 0) {
    ShowNoPointsIn(file);
    return;
  }
  DeleteObjectReliefCopies();
  // No spacing is measured for these lines; the two zeros make the form open without proposed
  // steps.
  BuildReliefFromPointFile(file, "LG1-Zeilen: " + FileNamePart(file), kPointGapDefault, kPointGapDefault, 1, true,
                           0, 0);
}

void ImportDinIsoLinesRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, "", 10);
  if (!file.empty()) ImportDinIsoLinesFile(file);
}

void ImportMirrorSurfaceRelief() {
  const std::string file = BuildWLayerFileName(kMirrorSurfaceLayer);
  if (CountVectorRecordsQuiet(file) <= 0) {
    ShowTitledMessage(GetMessageText(kMsgNothingToDo, -kMessageTextMax));
    return;
  }
  DeleteObjectReliefCopies();
  // The literal is split because the c of "che" is a hex digit and would be read as part of the
  // \x84 escape.
  BuildReliefFromPointFile(file, "Import Spiegelfl\x84" "che", kPointGapDefault, kPointGapDefault, 1, true, 0, 0);
}

void ImportAsciiPointsRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, "", 10);
  if (file.empty()) return;
  TAsciiImportSettings s = ReadAsciiImportSettings();
  if (!AskAsciiImportSettings(s)) return;
  ImportAsciiPoints(file, s.lineRule, uint8_t(s.buildMode), "Import ASCII: ");
}

void ImportMach3PointsRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, ".TXT", 10);
  // Runs without the settings form and leaves the stored ASCII settings alone: the line rule is
  // fixed at 1, the build mode at 2.
  if (!file.empty()) ImportAsciiPoints(file, 1, 2, "Import Mach3: ");
}

void ImportAcsysPointsRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, "", 10);
  if (!file.empty()) ImportAsciiPoints(file, 5, 2, "Import ASCII: ");
}

void ImportGaussKruegerRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, "", 10);
  if (file.empty() || !AskGaussKruegerSettings()) return;
  int32_t lines = 0, count = 0;
  ReadGaussKruegerPoints(file, kPointFile2, GaussChoice, GaussFactor, lines, count);
  // No point: nothing to divide the window by, nothing imported.
  if (!ReaderGaveRecords(kPointFile2, file) || lines <= 0) return;
  // Rows are spread over the height of the window, columns over its width.
  const int side = GaussChoice == 1 ? DrawingArea.y2 - DrawingArea.y1 : DrawingArea.x2 - DrawingArea.x1;
  // Whole-number division comes first: 800 pixels and 100 lines give 8 x 2 + 1 = 17. More lines
  // than pixels give 1, and a single line across 800 pixels gives 1601, cut to 1000.
  const int16_t gap = int16_t(std::clamp(std::max(side, 0) / lines * 2 + 1, 1, 1000));
  DeleteObjectReliefCopies();
  BuildReliefFromPointFile(kPointFile2, "Gau\xE1-Kr\x81ger: " + FileNamePart(file), gap, gap, 2, true, 0, 0);
}

void ImportWinPcNcMesRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, "", 23);
  if (file.empty()) return;
  const std::string extension = UpperExtension(file);
  if (extension == ".CNC") {
    ImportDinIsoLinesFile(file);
  } else if (extension == ".MES") {
    float sx = 0, sy = 0;
    int32_t count = 0;
    // The reader delivers the spacing itself, so AnalysePointSpacing is not needed for this
    // source.
    ReadWinPcNcMesFile(file, kPointFile1, sx, sy, count);
    if (!ReaderGaveRecords(kPointFile1, file)) return;
    DeleteObjectReliefCopies();
    BuildReliefFromPointFile(kPointFile1, "WinPC-NC - MES: " + FileNamePart(file), kPointGapDefault,
                             kPointGapDefault, 1, true, sy, sx);
  }
}

void ImportDxfSupportPointsRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, "", 10);
  if (!file.empty()) ImportDxfSupportPointsFile(file);
}

void ImportNcGrafRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, "", 24);
  if (file.empty()) return;
  // The comparison ignores case; a file with another extension ends the command without a build or
  // a message.
  const std::string extension = UpperExtension(file);
  if (extension == ".NC") ImportDinIsoLinesFile(file);
  else if (extension == ".DXF") ImportDxfSupportPointsFile(file);
}

void ImportKuhlmannRelief() {
  const std::string file = AskPointSourceFile(kPointImportFolderBlock, "", 25);
  if (file.empty()) return;
  const std::string extension = UpperExtension(file);
  int32_t count = 0;
  if (extension == ".ASC") {
    ImportPointListText(file, kPointFile2, 1, -1.0f, 1.0f, 1.0f, count);
    if (ReaderGaveRecords(kPointFile2, file)) BuildWithSpacing(kPointFile2, "Kuhlmann ASCII: " + FileNamePart(file), 2);
  } else if (extension == ".DXF") {
    ImportDxfSupportPointsFile(file);
  } else if (extension == ".IBL" || extension == ".MF") {
    if (extension == ".IBL") ReadKuhlmannIblFile(file, kPointFile1, count);
    else ReadKuhlmannMfFile(file, kPointFile1, count);
    // Both readers write the same work file, so check and build are shared and just the title
    // differs.
    if (ReaderGaveRecords(kPointFile1, file))
      BuildWithSpacing(kPointFile1, (extension == ".IBL" ? "Kuhlmann - IBL: " : "Kuhlmann - MF: ") + FileNamePart(file),
                       1);
  }
}
