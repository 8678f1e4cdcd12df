// Projection profile services, path depth extremes and the surface chooser.
#include "projection/projection_services.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "paths/path_layer_collection.h"
#include "projection/oblique_view.h"
#include "projection/projection_panels.h"
#include "relief/operations/depth_profile_editor.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "view/view_transform.h"

// Prepares section profiles and height grids for a ball tool, marks the depth extremes of the path
// layers and offers the surface menu. Profiles pass through this shared buffer:
// LoadProjectionProfile fills it from a file, and OffsetProfileForBall replaces its points in
// place, so a caller must finish with one profile before loading the next. The offset runs in
// stages: drop repeated points, shift each corner, remove folds, write back. The grid and depth
// routines do not touch the buffer.
TVectorRecord ProjectionVectorBuffer[kProjectionBufferRecords];

namespace {

constexpr const char* kOffsetWorkFile = "VekAR11.TMP";
// Minimum and maximum searches start from this value with opposite signs, so the first value
// between -10000 and 10000 replaces both.
constexpr float kExtentStart = 10000.0f;
constexpr double kCapTolerance = 0.01;  // a corner point this far above the capped height is cut
constexpr int16_t kMsgOffsetFailures = 27;
constexpr int16_t kMsgNoPathPoints = 42;
constexpr int kLastPathLayer = kToolLayerCount - 1;

struct TPoint2 {
  double x = 0, y = 0;
};

// For a segment running in +x the normal is (0, 1), so a positive offset lifts a profile stored
// from left to right. A zero-length segment gives (0, 0) and Moved then leaves the point where it
// is.
TPoint2 LeftNormal(const TPoint2& a, const TPoint2& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  if (!(len > 0)) return {};
  return {-dy / len, dx / len};
}

TPoint2 Moved(const TPoint2& p, const TPoint2& n, double o) { return {p.x + n.x * o, p.y + n.y * o}; }

// The point where the line through a and b reaches height y (a itself for a
// level line).
TPoint2 AtHeight(const TPoint2& a, const TPoint2& b, double y) {
  const double dy = b.y - a.y;
  // A nearly level line would divide by almost zero, so a's x is combined with the wanted height.
  if (std::fabs(dy) < 1e-12) return {a.x, y};
  return {a.x + (b.x - a.x) * (y - a.y) / dy, y};
}

// The offset points of the inner vertex C between P and N.
void OffsetProfileCorner(const TPoint2& P, const TPoint2& C, const TPoint2& N, double o, std::vector<TPoint2>& out,
                         int& failures) {
  if (std::hypot(C.x - P.x, C.y - P.y) == 0 || std::hypot(N.x - C.x, N.y - C.y) == 0) {
    ++failures;
    return;
  }
  // Both segments are shifted along their normals, and the new corner is where the shifted lines
  // meet.
  const TPoint2 n1 = LeftNormal(P, C), n2 = LeftNormal(C, N);
  const TPoint2 Pa = Moved(P, n1, o), Ca = Moved(C, n1, o);
  const TPoint2 Cb = Moved(C, n2, o), Nb = Moved(N, n2, o);
  const TPoint2 da{Ca.x - Pa.x, Ca.y - Pa.y}, db{Nb.x - Cb.x, Nb.y - Cb.y};
  const double denominator = da.x * db.y - da.y * db.x;
  TPoint2 X;
  bool valid = false;
  if (std::fabs(denominator) < 1e-12) {
    X = Ca;
    valid = Pa.x != Nb.x || Pa.y != Nb.y;
  } else {
    // s is the position of the meeting point along Pa-Ca and t along Cb-Nb, each running from 0 to
    // 1 within its segment.
    const double s = ((Cb.x - Pa.x) * db.y - (Cb.y - Pa.y) * db.x) / denominator;
    const double t = ((Cb.x - Pa.x) * da.y - (Cb.y - Pa.y) * da.x) / denominator;
    X = {Pa.x + s * da.x, Pa.y + s * da.y};
    valid = s > 0 && t <= 1;
  }
  // Cross product of P-C and P-N: positive for a left turn, which is a valley in a profile running
  // left to right.
  const double turn = (C.x - P.x) * (N.y - P.y) - (C.y - P.y) * (N.x - P.x);
  if (turn > 0) {
    // The failure is only counted; the point is added all the same.
    if (!valid) ++failures;
    out.push_back(X);
  } else if (X.y > C.y + o + kCapTolerance) {
    // At a peak the shifted lines meet higher than a ball of radius o resting on C can reach, so
    // the tip is cut level. With P (0,0), C (10,10), N (20,0) and o 2 they meet at (10, 12.83);
    // the points (9.17, 12) and (10.83, 12) are added instead.
    out.push_back(AtHeight(Pa, Ca, C.y + o));
    out.push_back(AtHeight(Cb, Nb, C.y + o));
  } else {
    out.push_back(X);
  }
}

bool IsUsableProfileFile(const std::string& name) {
  return TestFileExists(name) != 0 && CountFileRecords(name) > 1;
}

// Reads at most kProjectionProfileMax records to the start of the shared buffer. A missing file,
// one that fails to open and an empty one all give 0, which the caller treats as no profile.
int32_t ReadProfileRecords(const std::string& name) {
  if (TestFileExists(name) == 0) return 0;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, kVectorRecordSize, 0);
  if (ErrorCode != 0) return 0;
  const int32_t got = ReadBlockChecked(f, ProjectionVectorBuffer, kProjectionProfileMax);
  CloseFileChecked(f);
  return got;
}

}  // namespace

bool CheckProjectionWorkFiles(bool both) {
  if (IsUsableProfileFile(kProjectionProfileName) &&
      (!both || IsUsableProfileFile(kProjectionSecondProfileName)))
    return true;
  ShowErrorText(GetMessageText(kMsgProfileFilesMissing, -39));
  return false;
}

void LoadProjectionProfile(const std::string& name, bool compensated, TProjectionProfile& profile, float ballRadius) {
  int32_t records = 0;
  if (compensated) {
    OffsetProfileByToolRadius(name, kOffsetWorkFile, false, ballRadius);
    records = ReadProfileRecords(kOffsetWorkFile);
  } else {
    records = ReadProfileRecords(name);
  }
  if (records == 0) {
    profile.lastIndex = 0;
    profile.topHeight = 0;
    profile.colourFactor = ComputeDepthColourFactor(false, 1, 0);
    return;
  }
  // This is an index and not a count, so one record gives 0, the same as an empty profile.
  profile.lastIndex = records - 1;
  float low = kExtentStart, high = -kExtentStart;
  for (int32_t i = 0; i < records; ++i) {
    const TVectorRecord& r = ProjectionVectorBuffer[i];
    // Records of other types do not count as heights; if no record qualifies, topHeight stays at
    // -10000.
    if (r.type < kRecLinePoint || r.type > kRec3DPoint) continue;
    low = std::fmin(low, r.y);
    high = std::fmax(high, r.y);
  }
  profile.topHeight = high;
  // The colour range is lowered by the radius in either branch: heights from 1 to 5 with radius 2
  // are passed as 3 and -1.
  profile.colourFactor = ComputeDepthColourFactor(false, high - ballRadius, low - ballRadius);
}

// The buffer must already hold count records. With fewer than two distinct points, or a result too
// long for the buffer, the function returns with buffer, count and extents unchanged.
void OffsetProfileForBall(int32_t& count, TExtentsPair& extents, float offset) {
  assert(count >= 0 && count <= kProjectionBufferRecords);
  // One segment is offset as well: left alone, a ball would cut a straight
  // profile one radius deep.
  if (count < 2) return;
  // Compaction: of leading starts only the last stays; a record with the
  // same x and y as the next one goes; the last record stays.
  std::vector<int32_t> kept;
  int32_t first = 0;
  while (first + 1 < count && ProjectionVectorBuffer[first].type == kRecContourStart &&
         ProjectionVectorBuffer[first + 1].type == kRecContourStart)
    ++first;
  for (int32_t i = first; i < count; ++i) {
    const TVectorRecord& r = ProjectionVectorBuffer[i];
    // The last of a run of equal points survives, so neighbours in points differ and each segment
    // has a direction.
    if (i + 1 < count && ProjectionVectorBuffer[i + 1].x == r.x && ProjectionVectorBuffer[i + 1].y == r.y) continue;
    kept.push_back(i);
  }
  if (kept.size() < 2) return;
  std::vector<TPoint2> points;
  for (int32_t i : kept) points.push_back({ProjectionVectorBuffer[i].x, ProjectionVectorBuffer[i].y});
  const double o = offset;
  const size_t n = points.size();
  std::vector<TPoint2> raw;
  int failures = 0;
  // An end point has only one segment and moves straight along its normal; a profile of two points
  // consists of just these two moves.
  raw.push_back(Moved(points[0], LeftNormal(points[0], points[1]), o));
  for (size_t i = 1; i + 1 < n; ++i) OffsetProfileCorner(points[i - 1], points[i], points[i + 1], o, raw, failures);
  raw.push_back(Moved(points[n - 1], LeftNormal(points[n - 2], points[n - 1]), o));
  // Clean-up: a point left of and above its predecessor removes the points
  // that fold back before it.
  std::vector<TPoint2> curve{raw[0]};
  for (size_t k = 1; k < raw.size(); ++k) {
    const TPoint2& p = raw[k];
    if (curve.size() > 1 && p.x < curve.back().x && p.y > curve.back().y) {
      // The first point always stays. With x values 0, 3, 5, 6 and a higher new point at 4, the
      // points at 6 and 5 go and the curve becomes 0, 3, 4.
      size_t j = curve.size() - 1;
      while (j > 1 && curve[j - 1].x > p.x) --j;
      curve.resize(j);
    }
    curve.push_back(p);
  }
  // Each cut peak turns one point into two, so the result can be longer than the input.
  if (curve.size() > size_t(kProjectionBufferRecords)) {
    ShowMessageNumber(kMsgProfileTooLong);
    return;
  }
  extents.minCorner = {kRecMinCorner, kExtentStart, kExtentStart};
  extents.maxCorner = {kRecMaxCorner, -kExtentStart, -kExtentStart};
  for (size_t k = 0; k < curve.size(); ++k) {
    TVectorRecord& r = ProjectionVectorBuffer[k];
    r.x = float(curve[k].x);
    r.y = float(curve[k].y);
    extents.minCorner.x = std::fmin(extents.minCorner.x, r.x);
    extents.minCorner.y = std::fmin(extents.minCorner.y, r.y);
    extents.maxCorner.x = std::fmax(extents.maxCorner.x, r.x);
    extents.maxCorner.y = std::fmax(extents.maxCorner.y, r.y);
  }
  count = int32_t(curve.size());
  if (failures > 0) {
    // The answer is not used: the offset profile is already in the buffer, and the box only
    // reports the number of failures.
    std::string text;
    GetMessageTextRaw(kMsgOffsetFailures, text);
    AskYesNo(text + "\r\n " + std::to_string(failures));
  }
}

void CompensateGridForBall(std::vector<float>& grid, int32_t columns, int32_t rows, const TProjectionParams& params,
                           bool add, float rowStep, float columnStep) {
  if (columns < 1 || rows < 1 || grid.size() < size_t(columns) * size_t(rows)) return;
  auto at = [&](int32_t r, int32_t c) { return double(grid[size_t(r) * size_t(columns) + size_t(c)]); };
  auto slope = [](double a, double b, double step) { return step != 0 ? (b - a) / step : 0.0; };
  // The lifts are collected apart from the grid because each slope reads neighbouring heights,
  // which must still be the uncorrected ones.
  std::vector<float> lifts(size_t(columns) * size_t(rows));
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      double sx = 0, sy = 0;
      if (columns > 1) {
        // Edge cells use the difference to their single neighbour, inner cells the one across
        // both. Heights 1, 1.5, 2.5 at step 0.5 give slope 1 at the left edge and 1.5 in the
        // middle; a single column counts as level.
        if (c == 0) sx = slope(at(r, 0), at(r, 1), columnStep);
        else if (c == columns - 1) sx = slope(at(r, c - 1), at(r, c), columnStep);
        else sx = slope(at(r, c - 1), at(r, c + 1), 2.0 * columnStep);
      }
      if (rows > 1) {
        if (r == 0) sy = slope(at(0, c), at(1, c), rowStep);
        else if (r == rows - 1) sy = slope(at(r - 1, c), at(r, c), rowStep);
        else sy = slope(at(r - 1, c), at(r + 1, c), 2.0 * rowStep);
      }
      // Both slopes combine to the steepest one: 0.45 and 0.6 make 0.75, which for radius 2 is a
      // lift of 0.5.
      lifts[size_t(r) * size_t(columns) + size_t(c)] = BallSlopeLift(params, float(std::hypot(sx, sy)));
    }
  }
  for (size_t i = 0; i < lifts.size(); ++i) grid[i] = add ? grid[i] + lifts[i] : grid[i] - lifts[i];
}

// --- depth extremes ----------------------------------------------------------------------------

namespace {

void LabelDepthExtreme(const TVectorRecord& p, bool lowest) {
  const int16_t colour = lowest ? 10 : 9;
  SetDrawColorAndMode(kCopyMode, colour);
  DrawPointMarker(1, p.x, p.y);
  int16_t px = 0, py = 0;
  WorldToScreen(p.x, p.y, px, py);
  // A point above the screen's top edge gets no label.
  if (py < 0) return;
  const std::string text = std::string(lowest ? "Min=" : "Max=") + FormatRealText(0, 3, p.z);
  const int t = MeasureTextWidth(text);
  // A label that would pass the right edge goes to the left of its point: px 600, width 70 and x2
  // 640 give 526.
  const int left = px + t > DrawingArea.x2 ? px - t - 4 : px + 4;
  int top = lowest ? py - 13 : py - 2;
  // Normally the minimum's label starts 9 pixels above the point and the maximum's 2 below; close
  // to the lower edge it moves up by 16 more.
  top = DrawingArea.y2 - top < 10 ? top - 12 : top + 4;
  SetFillBrush(0, 261);
  FillScreenRect(left - 1, top - 1, left + t, top + 9);
  SetPenColor(colour);
  DrawScreenText(left, top, text);
}

}  // namespace

void ShowPathLayerDepthExtremes() {
  TVectorRecord low{kRec3DPoint, 0, 0, kExtentStart}, high{kRec3DPoint, 0, 0, -kExtentStart};
  for (int n = 0; n <= kLastPathLayer; ++n) {
    const std::string name = BuildPLayerFileName(n);
    if (!PathFileHoldsPaths(name)) continue;
    TFileRec f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, kVectorRecordSize, 0);
    // One layer that fails to open ends the search without labels, so extremes of only some layers
    // are not shown.
    if (ErrorCode != 0) return;
    std::vector<TVectorRecord> buffer(kProjectionProfileMax);
    for (;;) {
      const uint16_t got = ReadBlockChecked(f, buffer.data(), uint16_t(buffer.size()));
      for (uint16_t i = 0; i < got; ++i) {
        const TVectorRecord& r = buffer[i];
        if (r.type != kRec3DPoint) continue;
        // The strict comparison keeps the first of several equally deep points.
        if (r.z < low.z) low = r;
        if (r.z > high.z) high = r;
      }
      // A short block marks the end of the file; a file that fills its blocks exactly takes one
      // more read, which returns 0.
      if (got < buffer.size()) break;
    }
    CloseFileChecked(f);
  }
  // An untouched start value means that no layer supplied a 3D point.
  if (low.z == kExtentStart || high.z == -kExtentStart) {
    ShowMessageNumber(kMsgNoPathPoints);
    return;
  }
  LabelDepthExtreme(low, true);
  LabelDepthExtreme(high, false);
}

int RunSurfaceChooserMenu() {
  // The literal is split because the c after \x84 would otherwise be read as another hex digit of
  // the escape.
  static const std::string kHelp[kPopupHelpLines] = {"W\x84hlen Sie eine", "Regelfl\x84" "che"};
  // The order is fixed: the returned line number is what SurfaceChoiceCode turns into a unit code.
  static const char* const kCaptions[] = {"Radius/Zylinder", "Polyradius", "Sattel",
                                          "Kegel",           "Polylinie",  "Polyring"};
  static const char* const kRowPictures[std::size(kCaptions)] = {"Projektionen", "PPolyRad",   "PSattel",
                                                                 "PLiegKegel",   "PPolylinie", "PPolyring"};
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  list.title = "Regelfl\x84" "chen";
  for (size_t i = 0; i < std::size(kCaptions); ++i) {
    list.captions[i] = kCaptions[i];
    list.names[i] = kRowPictures[i];
  }
  list.helpLines = kHelp;
  list.pictureName = kRowPictures[0];
  list.pictureWidth = 133;
  list.pictureHeight = 133;
  list.result = 1;  // the first line is preset: Enter alone takes it
  list.keyboardChoice = 1;
  ShowPopupMenu(list);
  // A result outside the listed lines becomes 0, for which SurfaceChoiceCode has no unit.
  return list.result > 0 && list.result <= int(std::size(kCaptions)) ? list.result : 0;
}
