// The depth profile and its editor; see depth_profile_editor.h.
// Sections: the profile check, the tool-centre curve, the depth table, tool
// layer 11, the dialog.
#include "relief/operations/depth_profile_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_curve_files.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

// --- the profile check -----------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgProfileRecordsCut = 6042;
constexpr int16_t kMsgNotAtOrigin = 1813, kMsgStartAtOrigin = 1452;
// A point has to lie more than this above the start to count as a rise, so rounding noise on a
// level profile does not change where the depth table begins.
constexpr float kRiseTolerance = 0.002f;

// A contour start is not a point here, so the callers handle it on their own.
bool IsPoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }

}  // namespace

// Only the first contour is taken, and whatever precedes its start is skipped. A second start or a
// point left of the start ends the collection, yet the points gathered so far stay in c.points and
// still get their bounds. A non-finite coordinate overrides those two results with
// kDepthProfileBad.
void CheckDepthProfileRecords(const std::vector<TVectorRecord>& records, TDepthProfileCheck& c) {
  c.points.clear();
  // The bounds start inverted, so with no contour start at all the caller finds min 10000 and max
  // -10000.
  c.minX = c.minY = 10000;
  c.maxX = c.maxY = -10000;
  size_t i = 0;
  while (i < records.size() && records[i].type != kRecContourStart) ++i;
  if (i == records.size()) {
    c.result = kDepthProfileEmpty;
    return;
  }
  const TVectorRecord start = records[i];
  c.points.push_back(start);
  c.result = kDepthProfileOk;
  for (++i; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecContourStart) {
      c.result = kDepthProfileSecondContour;
      break;
    }
    if (!IsPoint(r.type)) continue;
    // Equal x is allowed, so vertical flanks pass. A NaN also passes, since the comparison is then
    // false, and is caught by the finite test in the loop below.
    if (r.x < start.x) {
      c.result = kDepthProfileLeftOfStart;
      break;
    }
    c.points.push_back(r);
  }
  // This runs after an early break as well. The record that caused the break was not added and so
  // does not widen the bounds.
  for (const TVectorRecord& p : c.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      c.result = kDepthProfileBad;
      return;
    }
    const float x = p.x, y = p.y;  // packed fields: read by value
    c.minX = std::min(c.minX, x);
    c.minY = std::min(c.minY, y);
    c.maxX = std::max(c.maxX, x);
    c.maxY = std::max(c.maxY, y);
  }
  // An earlier finding is kept; the count and origin tests below apply only to a contour read
  // through to its end.
  if (c.result != kDepthProfileOk) return;
  // A contour start with no point after it is no curve and counts as empty.
  if (c.points.size() < 2) {
    c.result = kDepthProfileEmpty;
    return;
  }
  // It is the lower left corner of the bounds that must lie at the origin, not the start point:
  // (0, 5) to (10, 0) passes, because the smallest x and the smallest y are both 0.
  if (std::fabs(c.minX) > kDepthProfileOriginTolerance || std::fabs(c.minY) > kDepthProfileOriginTolerance)
    c.result = kDepthProfileNotAtOrigin;
}

void CheckDepthProfile(TDepthProfileCheck& c) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kDepthProfileFile, kDepthProfileRecordMax, records);
  // A file holding exactly kDepthProfileRecordMax records is reported as cut too, since the count
  // alone cannot tell the two cases apart.
  c.cut = int32_t(records.size()) >= kDepthProfileRecordMax;
  if (c.cut) ShowMessageNumber(kMsgProfileRecordsCut);
  CheckDepthProfileRecords(records, c);
  // This is the one result reported here, on each check; EditDepthProfile reports the others after
  // the dialog has closed.
  if (c.result == kDepthProfileNotAtOrigin)
    ShowErrorText(GetMessageText(kMsgNotAtOrigin, -39) + "\r\n" + GetMessageText(kMsgStartAtOrigin, -39));
}

// Each point is compared with the start, not with its neighbour, so a profile that falls first and
// climbs back to the start height does not rise.
bool DepthProfileRisesAboveStart(const std::vector<TVectorRecord>& points) {
  if (points.empty()) return false;
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i].y > points[0].y + kRiseTolerance) return true;
  return false;
}

// --- the tool-centre curve ---------------------------------------------------------------------------

namespace {

// These are intervals: the sampled curve has up to 4001 points.
constexpr int kCentreSamples = 4000;

// The top of the disk of radius r at c over x, or -inf outside it.
double DiskTop(double cx, double cy, double r, double x) {
  const double dx = x - cx;
  // Minus infinity loses against every finite height in std::max, so the caller needs no separate
  // test for a disk that does not reach x.
  if (std::fabs(dx) > r) return -INFINITY;
  // The clamp keeps a rounding error at the rim from giving the root a negative argument and the
  // curve a NaN.
  return cy + std::sqrt(std::max(0.0, r * r - dx * dx));
}

// The top of segment a-b swept by the disk of radius r, at x.
double SweptTop(const TVectorRecord& a, const TVectorRecord& b, double r, double x) {
  // The swept shape is a disk at each end and a band between them. The disks are taken first
  // because they also cover a segment of length 0, which has no normal.
  double top = std::max(DiskTop(a.x, a.y, r, x), DiskTop(b.x, b.y, r, x));
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len = std::hypot(dx, dy);
  if (len > 0) {
    double nx = -dy / len, ny = dx / len;
    // The normal is turned upwards so that the offset edge is the upper side of the band,
    // whichever way the segment runs.
    if (ny < 0) nx = -nx, ny = -ny;
    const double ax = a.x + r * nx, ay = a.y + r * ny, bx = b.x + r * nx, by = b.y + r * ny;
    const double lo = std::min(ax, bx), hi = std::max(ax, bx);
    // For (0, 0) to (10, 0) with r = 2 the edge runs from (0, 2) to (10, 2) and gives 2 at x = 5,
    // where neither end disk reaches. On a vertical segment hi equals lo, so the division is
    // skipped and the disks alone decide.
    if (hi > lo && x >= lo && x <= hi) top = std::max(top, ay + (by - ay) * (x - ax) / (bx - ax));
  }
  return top;
}

}  // namespace

// Gives the path of the ball's centre as it rests on the profile: at each sampled x the highest of
// the tops over all segments. The result therefore has one height per x and moves only to the
// right, even where the profile is vertical or turns back.
std::vector<TVectorRecord> ToolCentreCurve(const std::vector<TVectorRecord>& profile, float radius, bool left) {
  std::vector<TVectorRecord> out;
  if (profile.empty()) return out;
  // Written as a negation so that a NaN radius lands here too. The profile comes back unchanged,
  // with its own points and vertical flanks.
  if (!(radius > 0)) {
    out = profile;
    return out;
  }
  const double r = radius;
  // The run-out takes its height from the point furthest right, the first of them if several share
  // that x, which need not be the last point.
  size_t rightmost = 0;
  double xmin = profile[0].x, xmax = profile[0].x;
  for (size_t i = 0; i < profile.size(); ++i) {
    xmin = std::min(xmin, double(profile[i].x));
    if (profile[i].x > profile[rightmost].x) rightmost = i;
  }
  xmax = profile[rightmost].x;
  // The profile run out flat by r at both ends, as the ball leaves it.
  std::vector<TVectorRecord> run(profile.size() + 2);
  run.front() = TVectorRecord{kRecLinePoint, float(profile[0].x - r), profile[0].y, 0};
  for (size_t i = 0; i < profile.size(); ++i) run[i + 1] = TVectorRecord{kRecLinePoint, profile[i].x, profile[i].y, 0};
  run.back() = TVectorRecord{kRecLinePoint, float(xmax + r), profile[rightmost].y, 0};
  // With xmin 0, xmax 10 and r = 2 the samples run from 0 to 12, or from -2 to 12 with left set.
  // The right end is extended by r in both cases.
  const double from = left ? xmin - r : xmin, to = xmax + r;
  out.reserve(kCentreSamples + 1);
  for (int i = 0; i <= kCentreSamples; ++i) {
    const double x = from + (to - from) * i / kCentreSamples;
    double y = -INFINITY;
    for (size_t k = 1; k < run.size(); ++k) y = std::max(y, SweptTop(run[k - 1], run[k], r, x));
    // A sample that nothing covers is dropped, not written as an infinite height.
    if (!std::isfinite(y)) continue;
    // The first sample kept opens the contour, so the result has exactly one start even if earlier
    // samples were dropped.
    out.push_back(TVectorRecord{uint8_t(out.empty() ? kRecContourStart : kRecLinePoint), float(x), float(y), 0});
  }
  return out;
}

// Makes no check and shows no message: points ahead of the first contour start and non-finite
// records are simply left out. With nothing usable the target is written with no records.
void OffsetProfileByToolRadius(const std::string& source, const std::string& target, bool left, float r) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(source, kDepthProfileRecordMax, records);
  std::vector<TVectorRecord> profile;
  for (const TVectorRecord& p : records)
    if ((p.type == kRecContourStart && profile.empty()) || (IsPoint(p.type) && !profile.empty()))
      if (std::isfinite(p.x) && std::isfinite(p.y)) profile.push_back(p);
  const std::vector<TVectorRecord> centre = ToolCentreCurve(profile, r, left);
  WriteVectorRecords(target, centre.data(), centre.size(), false);
}

// The curve passes through kProjectionOffsetFile, so each call with an existing source writes that
// file anew. A missing source or a failed read leaves the buffer empty and returns 0.
int32_t OffsetProfileToBuffer(const std::string& name, std::vector<TVectorRecord>& buffer, float r) {
  buffer.clear();
  if (TestFileExists(name) == 0) return 0;
  OffsetProfileByToolRadius(name, kProjectionOffsetFile, false, r);
  if (!ReadVectorRecords(kProjectionOffsetFile, kDepthProfileRecordMax, buffer)) buffer.clear();
  return int32_t(buffer.size());
}

// --- the depth table -------------------------------------------------------------------------------

std::vector<TVectorRecord> ResampleDepthProfile(const std::vector<TVectorRecord>& centreIn, int mode, float step,
                                                float r, float top, bool rises) {
  // Works in three stages: modes 3 and 7 cut the curve at x = 0, the curve is then interpolated on
  // an even x grid, and last it is walked by its length in steps of s. The table keeps the x of
  // each step and turns the height into a depth below top.
  std::vector<TVectorRecord> table;
  std::vector<TVectorRecord> centre = centreIn;
  // The first kept point becomes the crossing with x = 0. From (-1, 4) to (3, 8), t is 0.25 and
  // the curve starts at (0, 5). A curve already starting at x >= 0 is left as it is, and one
  // wholly left of 0 gives an empty table.
  if ((mode == 3 || mode == 7) && !centre.empty()) {
    size_t k = 0;
    while (k < centre.size() && centre[k].x < 0) ++k;
    if (k > 0 && k < centre.size()) {
      // Both ends are copied because the erase below shifts the elements. Here a.x < 0 <= b.x, so
      // the divisor is positive.
      const TVectorRecord a = centre[k - 1], b = centre[k];
      const float t = (0 - a.x) / (b.x - a.x);
      // The erase stops before point k - 1, whose place the crossing then takes; point k follows
      // it unchanged.
      centre.erase(centre.begin(), centre.begin() + std::ptrdiff_t(k - 1));
      centre[0] = TVectorRecord{kRecContourStart, 0.0f, a.y + (b.y - a.y) * t, 0};
    } else if (k == centre.size()) {
      centre.clear();
    }
  }
  // The table returned here has no records at all, not even its start.
  if (centre.size() < 2) return table;
  float xmin = centre[0].x, xmax = centre[0].x;
  for (const TVectorRecord& p : centre) {
    const float x = p.x;
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
  }
  // The x range is split into 4999 steps, so a range of 10 gives about 0.002, unless
  // kDepthResampleStepMin is coarser.
  const double grid = std::max(double(xmax - xmin) / 4999.0, double(kDepthResampleStepMin));
  // The curve at the grid positions (segments that advance in x).
  std::vector<TVectorRecord> even;
  for (size_t i = 1; i < centre.size(); ++i) {
    const TVectorRecord a = centre[i - 1], b = centre[i];
    // A vertical or backward segment gets no grid points. Its height change is not lost: it
    // appears as a steep piece between the neighbouring grid points and counts in the length
    // below.
    if (!(b.x > a.x)) continue;
    // The index of the first grid position at or right of a, counted from xmin, so all segments
    // share one grid.
    int64_t k = int64_t(std::ceil((a.x - xmin) / grid));
    for (; k <= 32767; ++k) {
      const double x = xmin + double(k) * grid;
      // The segment's right end belongs to the next segment, which keeps a shared vertex from
      // entering twice. The curve's last point is added after the loop.
      if (x >= b.x) break;
      // Rounding in the ceil and the product can place x just left of a.
      if (x < a.x) continue;
      even.push_back(TVectorRecord{kRecLinePoint, float(x), float(a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)), 0});
    }
  }
  even.push_back(centre.back());
  if (even.size() < 2) return table;
  double length = 0;
  for (size_t i = 1; i < even.size(); ++i) length += std::hypot(even[i].x - even[i - 1].x, even[i].y - even[i - 1].y);
  // The floor keeps the division below finite and the walk advancing. A step too fine for the
  // table is then widened, so the points still spread over the whole curve and its end is not
  // lost.
  double s = std::max(double(step), 1e-6);
  // The table loader reads kDepthTableRecordMax records with the start.
  if (length / s > kDepthTableRecordMax - 3) s = length / (kDepthTableRecordMax - 3);
  // The start record holds no depth; readers of the depths begin at index 1, as the graph does.
  table.push_back(TVectorRecord{kRecContourStart, 0, 0, 0});
  // A rising profile gets a depth at the very start of the curve, any other one step further on:
  // with s = 0.5 the distances are 0, 0.5, 1 against 0.5, 1, 1.5.
  double at = rises ? 0 : s, walked = 0;
  for (size_t i = 1; i < even.size() && int32_t(table.size()) < kDepthTableRecordMax; ++i) {
    const TVectorRecord a = even[i - 1], b = even[i];
    const double seg = std::hypot(b.x - a.x, b.y - a.y);
    // The distance still to go carries over from one segment to the next, so the spacing holds
    // across vertices. With s = 1 and segments of 0.4 the first point falls in the third, at t =
    // (1 - 0.8) / 0.4 = 0.5.
    while (at <= walked + seg && int32_t(table.size()) < kDepthTableRecordMax) {
      const double t = seg > 0 ? (at - walked) / seg : 0;
      const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
      // y - r is the lowest point of the ball, and the depth counts positive downwards from top:
      // with top 5, centre 4 and r = 2 the tip is at 2 and the depth is 3.
      table.push_back(TVectorRecord{kRecLinePoint, float(x), float(top - (y - r)), 0});
      at += s;
    }
    walked += seg;
  }
  return table;
}

bool WriteDepthTable(const std::vector<TVectorRecord>& table) {
  return WriteVectorRecords(kDepthTableFile, table.data(), table.size(), false);
}

// --- tool layer 11 -------------------------------------------------------------------------------

namespace {
constexpr int16_t kMsgClearToolLayers = 9;
constexpr int kProfileToolLayerCount = 16;
constexpr int32_t kHeaderRecords = 12;
constexpr float kProfileHeaderValue = 15.0f;
}  // namespace

// The question comes only when a layer other than the profile's holds records. Whatever the
// answer, the profile's own layer is emptied; a yes empties the other fifteen as well.
void ClearToolLayersForProfile() {
  bool others = false;
  for (int n = 0; n < kProfileToolLayerCount && !others; ++n)
    if (n != kProfileToolLayer && CountFileRecords(BuildWLayerFileName(n)) > 0) others = true;
  if (others && AskYesNoMessage(kMsgClearToolLayers) != 0) {
    for (int n = 0; n < kProfileToolLayerCount; ++n) EmptyVectorFile(BuildWLayerFileName(n));
    return;
  }
  EmptyVectorFile(BuildWLayerFileName(kProfileToolLayer));
}

void WriteProfileToolHeader(int layer, const TToolRecord& toolIn) {
  // The plunge depth is zeroed in a copy, so only the header carries 0 and the caller's tool keeps
  // its value.
  TToolRecord tool = toolIn;
  tool.plungeDepth = 0;
  TToolPathHeader header{};
  BuildToolHeaderBlock(layer, tool, header, kProfileHeaderValue);
  WriteVectorRecords(BuildWLayerFileName(layer), header.records, kHeaderRecords, false);
}

// --- the dialog ------------------------------------------------------------------------------------

bool IsDepthProfileSecondValueGreyed(int mode) { return (mode & 2) == 0; }

namespace {

// The rows below the buttons (17 .. 24) need the panel 25 rows high.
constexpr int kDepthPanelWidth = 416, kDepthPanelRows = 25;
constexpr int16_t kMsgCaptionRelief = 1371, kMsgCaptionEngraving = 1372;
constexpr int16_t kMsgOpen = 720, kMsgParameter = 1456;
constexpr int16_t kMsgTool = 714, kMsgStep = 715, kMsgMode = 716, kMsgSecond = 1373;
constexpr int16_t kMsgPasses[3] = {752, 753, 754};
// The first of consecutive messages: DrawFields shows four from 1374 for the relief and three from
// 1378 for the engraving.
constexpr int16_t kMsgInfoRelief = 1374, kMsgInfoEngraving = 1378;
constexpr int16_t kMsgNothingToWork = 42, kMsgLeftOfStart = 86, kMsgSecondContour = 87, kMsgBadProfile = 6041;
// Mode m is named by message kMsgFirstMode + m, so mode 3 takes 6253.
constexpr int16_t kMsgModeTitle = 687, kMsgFirstMode = 6250;
// Counted in character cells of 8 pixels from the panel's left column.
constexpr int kFieldColumn = 42, kKindColumn = 25;
constexpr int16_t kDialogTextColour = 274, kDialogButtonFace = 260, kGreyedTextColour = 272;
constexpr int16_t kReferenceColour = 9, kProfileColour = 13, kCutColour = 11, kGraphBackground = 261;
constexpr uint8_t kModeEntryGreyed = 3;  // popup state: grey text on the face
constexpr uint8_t kToolCheckBits = 30;
constexpr uint8_t kChooserKey = 9;  // exit code of F2 and of a middle click in a cell field
// One range for both real fields, the step and the second value, used for clamping stored values
// and as the editor's limits.
constexpr float kStepMin = 0.01f, kStepMax = 99.999f;
// The keyboard focus: the two buttons below the graph, then the fields.
constexpr int kFocusParameter = -1, kFocusOpen = 0;

// The state of one open dialog. block7 is a working copy that goes back to the parameter file on
// OK or before the parameter button opens its editor. tool is a cache of the record engravingIndex
// names and is stale until LoadTool runs. graphResult is the finding of the last graph drawn, by
// which EditDepthProfile decides after OK.
struct TDialog {
  uint8_t variant = 1;
  TCompensationSettings block7{};
  TToolRecord tool{};
  // x1, x2 and top are pixels; topRow counts rows of 16 pixels and leftColumn columns of 8.
  int x1 = 0, x2 = 0, top = 0, topRow = 0, leftColumn = 0;
  TBox cancel{}, ok{}, open{}, parameter{}, toolBox{}, graph{};
  uint8_t graphResult = kDepthProfileOk;
  int focus = 1;
};

// Variant 0 has tool, step, mode and second value; variant 1 has tool, step and three pairs of
// switches.
int LastField(const TDialog& d) { return d.variant == 0 ? 4 : 8; }

// Variant 1 puts two fields on a row: 3 and 4 on row 19, 5 and 6 on row 20, 7 and 8 on row 21,
// counted from topRow.
int RowOfField(const TDialog& d, int field) {
  if (field <= 2) return d.topRow + 16 + field;
  if (d.variant == 0) return d.topRow + 16 + field;
  return d.topRow + 19 + (field - 3) / 2;
}

int ColumnOfField(const TDialog& d, int field) {
  if (d.variant == 1 && field >= 3 && (field - 3) % 2 == 0) return d.leftColumn + kKindColumn;
  return d.leftColumn + kFieldColumn;
}

float StepOf(const TDialog& d) {
  const float s = d.block7.engravingSpacing;
  // The finite test comes first because std::clamp would hand a NaN straight through.
  return std::isfinite(s) ? std::clamp(s, kStepMin, kStepMax) : kStepMin;
}

int ToolIndexOf(const TDialog& d) {
  const int32_t index = d.block7.engravingIndex;
  return std::clamp<int32_t>(index, 0, kToolCount - 1);
}

// The mode word of block 7 as the dialog shows it (variant 0 only).
int ModeOf(const TDialog& d) {
  // Variant 1 works as mode 0 whatever block 7 holds, so the modes that extend or cut the curve
  // never apply to it.
  if (d.variant != 0) return 0;
  const int32_t mode = d.block7.engravingMode;
  return std::clamp<int32_t>(mode, 0, kDepthProfileModeCount - 1);
}

float SecondValueOf(const TDialog& d) {
  const float width = d.block7.engravingWidth;
  return std::isfinite(width) ? std::clamp(width, kStepMin, kStepMax) : kStepMin;
}

// The second value takes no focus where the mode does not read it.
bool IsFieldGreyed(const TDialog& d, int field) {
  // Bit 2 of the mode decides: modes 2, 3, 6 and 7 read the second value, while 0, 1, 4 and 5 grey
  // it.
  return d.variant == 0 && field == 4 && IsDepthProfileSecondValueGreyed(ModeOf(d));
}

void LoadTool(TDialog& d) { ReadToolRecord(d.tool, ToolIndexOf(d)); }

float BallRadiusOf(const TDialog& d) {
  const float r = d.tool.ballRadius;
  // A radius of 0 makes ToolCentreCurve return the profile itself, so a tool without a usable ball
  // radius cuts along the profile.
  return std::isfinite(r) && r > 0 ? r : 0.0f;
}

// The graph: profile checked, the tool-centre curve and the depth table
// computed and drawn, the table written to "VekAR12.TMP".
void DrawDepthProfileGraph(TDialog& d) {
  const TBox& g = d.graph;
  FillColorRect(g.x1, g.y1, g.x2, g.y2, GetColorRef(kGraphBackground));
  SetPenColor(kDialogTextColour);
  DrawEtchedFrame(g.x1, g.y1, g.x2, g.y2);
  TDepthProfileCheck check;
  CheckDepthProfile(check);
  d.graphResult = check.result;
  // Emptied before the result is tested, so a bad profile cannot leave the depths of an earlier
  // one in the file.
  EmptyVectorFile(kDepthTableFile);
  if (check.result != kDepthProfileOk) return;
  const int mode = ModeOf(d);
  // Modes 2 and 6 let the curve begin one radius left of the profile.
  const bool left = mode == 2 || mode == 6;
  const float r = BallRadiusOf(d);
  const bool rises = DepthProfileRisesAboveStart(check.points);
  const std::vector<TVectorRecord> centre = ToolCentreCurve(check.points, r, left);
  WriteVectorRecords(kToolCentreFile, centre.data(), centre.size(), false);
  // Depths are measured from the highest profile point, which is also the reference line drawn
  // below.
  const std::vector<TVectorRecord> table = ResampleDepthProfile(centre, mode, StepOf(d), r, check.maxY, rises);
  WriteDepthTable(table);
  // The view: the extent widened by 2r at the left and 10 % below.
  const double h = std::max(double(check.maxY - check.minY), 0.001);
  const double wx1 = check.minX - 2 * r, wx2 = check.maxX + r, wy1 = check.minY - 0.1 * h, wy2 = check.maxY + r;
  const int px1 = g.x1 + 4, px2 = g.x2 - 4, py1 = g.y1 + 20, py2 = g.y2 - 4;
  // One scale serves both axes, so the profile is not distorted: 200 pixels for 10 units and 120
  // for 5 allow 20 and 24, and 20 is taken.
  const double scale = std::max(0.001, std::min((px2 - px1) / std::max(wx2 - wx1, 1e-6),
                                                (py2 - py1) / std::max(wy2 - wy1, 1e-6)));
  auto sx = [&](double x) { return int(std::lround(px1 + (x - wx1) * scale)); };
  // Screen y grows downwards, so heights are subtracted from the bottom edge.
  auto sy = [&](double y) { return int(std::lround(py2 - (y - wy1) * scale)); };
  SetPenColor(kReferenceColour);
  MoveToScreenPoint(px1, sy(check.maxY));
  LineToScreenPoint(px2, sy(check.maxY));
  SetPenColor(kCutColour);
  // Record 0 is the table's start and no cut. Each line runs from the reference height down to the
  // tip of the ball.
  for (size_t i = 1; i < table.size(); ++i) {
    MoveToScreenPoint(sx(table[i].x), sy(check.maxY));
    LineToScreenPoint(sx(table[i].x), sy(check.maxY - table[i].y));
  }
  SetPenColor(kProfileColour);
  for (size_t i = 0; i < check.points.size(); ++i) {
    if (i == 0) MoveToScreenPoint(sx(check.points[i].x), sy(check.points[i].y));
    else LineToScreenPoint(sx(check.points[i].x), sy(check.points[i].y));
  }
  char text[80];
  std::snprintf(text, sizeof text, "dx=%.3f dy=%.3f", double(check.maxX - check.minX), double(check.maxY - check.minY));
  SetPenColor(kDialogTextColour);
  DrawScreenText(std::max(g.x1 + 2, g.x2 - 4 - MeasureScreenTextWidth(text)), g.y1 + 2, text);
}

void DrawToolBox(TDialog& d) {
  // The tool is read again here, so after a new tool index this must run before
  // DrawDepthProfileGraph, which takes the ball radius from d.tool.
  LoadTool(d);
  DrawToolPicture(d.toolBox.x1, d.toolBox.y1, d.toolBox.x2, d.toolBox.y2, 0, d.tool);
}

std::string FieldText(const TDialog& d, int field) {
  char text[32];
  const TCompensationSettings& b = d.block7;
  switch (field) {
    case 1: std::snprintf(text, sizeof text, "%d", ToolIndexOf(d)); break;
    case 2: std::snprintf(text, sizeof text, "%.3f", double(StepOf(d))); break;
    case 3:
      if (d.variant == 0) std::snprintf(text, sizeof text, "%d", ModeOf(d));
      else std::snprintf(text, sizeof text, "%d", int(b.engravingSwitches[0]));
      break;
    case 4:
      if (d.variant == 0) std::snprintf(text, sizeof text, "%.3f", double(SecondValueOf(d)));
      else std::snprintf(text, sizeof text, "%d", int(b.engravingSwitches[1]));
      break;
    // Fields 5 to 8 of variant 1, which are switches 2 to 5.
    default: std::snprintf(text, sizeof text, "%d", int(b.engravingSwitches[field - 3])); break;
  }
  return text;
}

// A field at rest, as the number cells leave themselves: the value right
// aligned in eight cells, grey where the mode does not read it.
void DrawField(const TDialog& d, int f) {
  const std::string text = FieldText(d, f);
  // The min keeps the unsigned subtraction from wrapping when the text is longer than eight
  // characters; such a text is shown unpadded.
  const std::string cells = std::string(8 - std::min<size_t>(8, text.size()), ' ') + text;
  DrawPlainCellButton(ColumnOfField(d, f), RowOfField(d, f), cells,
                      IsFieldGreyed(d, f) ? kGreyedTextColour : kFieldRestText, kFieldRestBox);
}

void DrawFields(const TDialog& d) {
  auto label = [&](int row, int16_t msg) {
    WriteCellText(d.leftColumn + 2, row, GetMessageText(msg, -39), false, kDialogTextColour, kDialogTextColour);
  };
  label(RowOfField(d, 1), kMsgTool);
  label(RowOfField(d, 2), kMsgStep);
  if (d.variant == 0) {
    label(RowOfField(d, 3), kMsgMode);
    label(RowOfField(d, 4), kMsgSecond);
  } else {
    for (int p = 0; p < 3; ++p) label(RowOfField(d, 3 + 2 * p), kMsgPasses[p]);
  }
  const int16_t info = d.variant == 0 ? kMsgInfoRelief : kMsgInfoEngraving;
  const int infoLines = d.variant == 0 ? 4 : 3;
  // The lines are set from the bottom up and end on row 24 in both variants: rows 21 to 24 for the
  // relief, 22 to 24 for the engraving.
  for (int i = 0; i < infoLines; ++i) label(d.topRow + 25 - infoLines + i, int16_t(info + i));
  for (int f = 1; f <= LastField(d); ++f) DrawField(d, f);
}

// The two buttons below the graph; the one with the keyboard focus pressed.
void DrawFocusButtons(const TDialog& d) {
  DrawIconButton(GetMessageText(kMsgOpen, -39), "OEFFNEN", d.open, d.focus == kFocusOpen ? 1 : 0, kDialogTextColour,
                 kDialogButtonFace);
  DrawCaptionButton(GetMessageText(kMsgParameter, -39), d.parameter, kDialogButtonFace,
                    d.focus == kFocusParameter ? 1 : 0, kDialogTextColour);
}

void DrawDialog(TDialog& d) {
  const int bottom = d.top + kDepthPanelRows * 16;
  DrawGreyDialogPanel(d.x1, d.top, d.x2, GetMessageText(d.variant == 0 ? kMsgCaptionRelief : kMsgCaptionEngraving, -39),
                      bottom);
  DrawIconButton(" ", "Abbruch", d.cancel, 0, kDialogTextColour, kDialogButtonFace);
  DrawIconButton(" ", "OK", d.ok, 0, kDialogTextColour, kDialogButtonFace);
  DrawFocusButtons(d);
  // Ahead of the graph, since it loads the tool whose radius the graph needs.
  DrawToolBox(d);
  DrawDepthProfileGraph(d);
  DrawFields(d);
}

void LoadDepthProfile() {
  std::string name = "VekAR2.TMP";
  ChooseProfileCurve(name, 255, TPreviewBox{}, kProfileKindFallingOwn);
  // An empty name means no choice was made, and the present profile stays.
  if (name.empty()) return;
  std::string upper = name;
  UpperCaseString(upper);
  if (upper == "VEKAR2.TMP") {
    // A work file with a single record or none holds no curve, so it does not replace the profile.
    if (CountFileRecords(name) > 1) CopyProfileFileConverting(name, kDepthProfileFile);
  } else {
    CopyProfileFileConverting(name, kDepthProfileFile);
  }
}

void ChooseProfileTool(TDialog& d) {
  int16_t index = int16_t(ToolIndexOf(d));
  RunToolSelectionDialog(index, kToolCount - 1, TToolEditorGroup(GetToolEditorGroup()));
  // Clamped again because the selection dialog changes the index through its reference.
  d.block7.engravingIndex = std::clamp<int32_t>(index, 0, kToolCount - 1);
}

void RunParameterButton(TDialog& d) {
  // The entries made so far are stored first so that the settings editor works on them, and the
  // block is read back afterwards to take over its changes. They are therefore stored even if this
  // dialog is cancelled later.
  PutParamBlock(kCompensationBlock, &d.block7, sizeof d.block7);
  EditCompensationSettings(0, 0);
  GetParamBlock(kCompensationBlock, &d.block7, sizeof d.block7);
  DrawDialog(d);
}

void RunOpenButton(TDialog& d) {
  LoadDepthProfile();
  DrawDialog(d);
}

// A new mode: the second value shown as the mode wants it, the graph anew.
void ChangeMode(TDialog& d, int mode) {
  // An unchanged mode returns at once and spares the recomputation and the writing of the files.
  if (mode == ModeOf(d)) return;
  d.block7.engravingMode = mode;
  DrawField(d, 3);
  // Field 4 is drawn again because the new mode may grey it or free it.
  DrawField(d, 4);
  DrawDepthProfileGraph(d);
}

enum TRun : uint8_t { kRunning, kCancel, kOk };

// A left click at (x, y): what it does.
TRun HandleClick(TDialog& d) {
  // The position is taken before the wait, as the mouse may move until the button is released.
  const int x = MouseX, y = MouseY;
  WaitForMouseRelease();
  if (IsPointInButton(d.cancel, x, y)) return kCancel;
  if (IsPointInButton(d.ok, x, y)) return kOk;
  if (IsPointInButton(d.open, x, y)) {
    d.focus = kFocusOpen;
    RunOpenButton(d);
    return kRunning;
  }
  if (IsPointInButton(d.parameter, x, y)) {
    d.focus = kFocusParameter;
    RunParameterButton(d);
    return kRunning;
  }
  if (IsPointInButton(d.toolBox, x, y)) {
    ChooseProfileTool(d);
    DrawDialog(d);
    return kRunning;
  }
  for (int f = 1; f <= LastField(d); ++f) {
    const int c = ColumnOfField(d, f) * 8, r = RowOfField(d, f) * 16;
    // A field's target is its eight cells, 64 by 16 pixels; a click on a greyed one leaves the
    // focus where it was.
    if (x >= c && x < c + 64 && y >= r && y < r + 16 && !IsFieldGreyed(d, f)) d.focus = f;
  }
  return kRunning;
}

// Whether the edit that ended the field asked for its chooser: Tab, F2 or
// a middle click.
bool AsksChooser(uint8_t exitCode) {
  // Exit code 2 also comes from a left click, which must reach HandleClick instead of opening the
  // chooser.
  return exitCode == kChooserKey || (exitCode == 2 && LineEditEndedByTab && MouseButtonState != 2);
}

// Returns the code that ended the edit, which RunDialogEvents turns into a move of the focus, a
// click or a cancel. After a chooser it returns 0, so the focus stays on the field.
uint8_t EditField(TDialog& d, int field) {
  uint8_t exitCode = 0;
  const int col = ColumnOfField(d, field), row = RowOfField(d, field);
  TCompensationSettings& b = d.block7;
  if (field == 1) {
    int16_t v = int16_t(ToolIndexOf(d));
    EditIntegerField(v, kToolCount - 1, 0, 8, col, row, exitCode);
    if (v != ToolIndexOf(d)) {
      b.engravingIndex = v;
      // The tool box goes first: it loads the new tool for the graph.
      DrawToolBox(d);
      DrawDepthProfileGraph(d);
    }
    // With a redraw pending the chooser is not opened, and the event loop rebuilds the dialog
    // first.
    if (AsksChooser(exitCode) && !RedrawRequested()) {
      ChooseProfileTool(d);
      DrawDialog(d);
      return 0;
    }
  } else if (field == 2) {
    float v = StepOf(d);
    EditRealField(v, col, row, kStepMax, kStepMin, 3, exitCode);
    // Compared with the stored value and not the one shown, so a value StepOf had to clamp is
    // written back even without an edit.
    if (v != b.engravingSpacing) {
      b.engravingSpacing = v;
      DrawDepthProfileGraph(d);
    }
  } else if (d.variant == 0 && field == 3) {
    int16_t v = int16_t(ModeOf(d));
    EditIntegerField(v, kDepthProfileModeCount - 1, 0, 8, col, row, exitCode);
    ChangeMode(d, v);
    if (AsksChooser(exitCode) && !RedrawRequested()) {
      // The list opens one row below the field, with cells turned into pixels.
      ChangeMode(d, ChooseDepthProfileMode(ModeOf(d), col * 8, (row + 1) * 16));
      DrawField(d, 3);
      return 0;
    }
  } else if (d.variant == 0 && field == 4) {
    float v = SecondValueOf(d);
    EditRealField(v, col, row, kStepMax, kStepMin, 3, exitCode);
    b.engravingWidth = v;
  } else {
    const int i = field - 3;
    const bool kind = i % 2 == 0;
    // Even switches take 0 to 3 in the first pair and 0 to 2 in the others; odd ones take 0 to
    // 100. Field 5, for example, is switch 2 with a limit of 2.
    const int16_t high = kind ? (i == 0 ? 3 : 2) : 100;
    // The stored byte can exceed the field's limit and is cut down to it before the edit.
    int16_t v = std::min<int16_t>(int16_t(b.engravingSwitches[i]), high);
    EditIntegerField(v, high, 0, kind ? 1 : 8, col, row, exitCode);
    b.engravingSwitches[i] = uint8_t(v);
  }
  return exitCode;
}

// The focus on a button: Enter or a blank presses it, Tab and Down move on,
// Up back; a left click ends the wait (2) for the dialog to act on; Esc, a
// right click or a redraw request end it with 3 (the dialog draws itself
// again after a redraw request and goes on).
uint8_t WaitOnButton(TDialog& d) {
  DrawFocusButtons(d);
  // Pressing a button leaves this at 0, so the wait goes on with the focus on the same button.
  uint8_t exitCode = 0;
  while (exitCode == 0) {
    PollMouseButtons();
    if (RedrawRequested() || CloseRequested) return 3;
    const uint8_t buttons = GetMouseButtonState();
    if (buttons == 2) return 2;
    if (buttons & 4) return 3;
    if (buttons != 0) {  // the middle button means nothing here
      WaitForMouseRelease();
      continue;
    }
    if (!PollKeyPressed()) {
      // Sleeps until something happens; without it the loop would spin at full load.
      WaitForWindowMessage();
      continue;
    }
    switch (ReadNextKey()) {
      // A zero announces an extended key, whose second code the helper turns into an exit code.
      case 0: MapExtendedKeyToExitCode(exitCode); break;
      case 9: exitCode = 5; break;
      case 13:
      case ' ':
        if (d.focus == kFocusOpen) RunOpenButton(d);
        else RunParameterButton(d);
        break;
      case 27: exitCode = 3; break;
      default: break;
    }
  }
  return exitCode;
}

// The next focus forward (+1) or back (-1), past a greyed field.
int MoveFocus(const TDialog& d, int focus, int by) {
  // The focus runs in a ring from -1 over 0 to the last field. In variant 0 with mode 0, forward
  // from 3 skips the greyed 4 and wraps to -1; back from -1 skips it again and lands on 3.
  do {
    focus += by;
    if (focus > LastField(d)) focus = kFocusParameter;
    if (focus < kFocusParameter) focus = LastField(d);
  } while (focus > 0 && IsFieldGreyed(d, focus));
  return focus;
}

TRun RunDialogEvents(TDialog& d) {
  for (;;) {
    if (CloseRequested) return kCancel;
    if (d.focus > 0 && IsFieldGreyed(d, d.focus)) d.focus = MoveFocus(d, d.focus, 1);
    const int before = d.focus;
    const uint8_t exitCode = d.focus <= kFocusOpen ? WaitOnButton(d) : EditField(d, d.focus);
    // Code 3 stands for both cancel and redraw, so the redraw has to be sorted out before the
    // switch takes 3 as a cancel.
    if (exitCode == 3 && RedrawRequested() && !CloseRequested) {
      // The screen was rebuilt under the dialog: it is drawn again and goes
      // on with what was entered; an Esc still waiting is read next.
      DrawDialog(d);
      RedrawState = 0;
      continue;
    }
    switch (exitCode) {
      case 2:
        // Code 2 without the left button down comes from the keyboard and moves the focus on.
        if (MouseButtonState == 2) {
          const TRun run = HandleClick(d);
          if (run != kRunning) return run;
        } else {
          d.focus = MoveFocus(d, d.focus, 1);
        }
        break;
      case 5: d.focus = MoveFocus(d, d.focus, 1); break;
      case 4: d.focus = MoveFocus(d, d.focus, -1); break;
      case 3: return kCancel;
      default: break;
    }
    // A redraw request can also arrive along with another exit code; it is met here after the
    // focus has moved.
    if (RedrawRequested()) {
      DrawDialog(d);
      RedrawState = 0;
    } else if (before != d.focus) {
      // Shows the button that gained the focus as pressed and releases the one that lost it.
      DrawFocusButtons(d);
    }
  }
}

// The panel hangs on the right edge of the drawing area. Everything else derives from x1, x2 and
// top, so this must run before anything is drawn or hit-tested.
void LayOut(TDialog& d) {
  d.x2 = DrawingArea.x2;
  d.x1 = std::max(0, d.x2 - kDepthPanelWidth);
  // Rounded up to a whole row so that pixel boxes and cell fields line up: y1 = 20 gives row 2 and
  // top 32.
  d.topRow = (DrawingArea.y1 + 15) / 16;
  d.top = d.topRow * 16;
  d.leftColumn = d.x1 / 8;
  d.cancel = TBox{1, int16_t(d.x2 - 26), int16_t(d.top + 4), int16_t(d.x2 - 4), int16_t(d.top + 26)};
  d.ok = TBox{1, int16_t(d.x2 - 48), int16_t(d.top + 4), int16_t(d.x2 - 26), int16_t(d.top + 26)};
  d.toolBox = TBox{1, int16_t(d.x1 + 6), int16_t(d.top + 29), int16_t(d.x1 + 125), int16_t(d.top + 177)};
  d.graph = TBox{1, int16_t(d.x1 + 130), int16_t(d.top + 29), int16_t(d.x2 - 9), int16_t(d.top + 177)};
  const int mid = (d.x1 + d.x2) / 2;
  // The two buttons end at top + 264, just above the first field row at top + 272.
  d.parameter = TBox{1, int16_t(d.x1 + 8), int16_t(d.top + 240), int16_t(mid - 4), int16_t(d.top + 264)};
  d.open = TBox{1, int16_t(mid + 4), int16_t(d.top + 240), int16_t(d.x2 - 8), int16_t(d.top + 264)};
}

}  // namespace

void FillDepthProfileModeList(TPopupList& list, int current, int x, int y) {
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = GetMessageText(kMsgModeTitle, -39);
  for (int m = 0; m < kDepthProfileModeCount; ++m) {
    list.captions[m] = GetMessageText(int16_t(kMsgFirstMode + m), -39) + " [" + std::to_string(m) + "]";
    // The current mode is greyed in the list.
    if (m == current) list.states[m] = kModeEntryGreyed;
  }
}

int ChooseDepthProfileMode(int current, int x, int y) {
  TPopupList list;
  FillDepthProfileModeList(list, current, x, y);
  ShowPopupMenu(list);
  // Results count from 1 and modes from 0. A result outside the list keeps the current mode.
  if (list.result >= 1 && list.result <= kDepthProfileModeCount) return list.result - 1;
  return current;
}

void LayOutDepthProfileDialog(TDepthProfileDialogLayout& layout, uint8_t variant) {
  // Runs the dialog's own LayOut on a scratch record, so the boxes match the real dialog without
  // opening it.
  TDialog d;
  d.variant = variant;
  LayOut(d);
  layout.cancel = d.cancel;
  layout.ok = d.ok;
  layout.open = d.open;
  layout.parameter = d.parameter;
  layout.toolBox = d.toolBox;
  layout.graph = d.graph;
  // Filled from index 1, as fields are numbered; the right and bottom edges are the last pixels
  // inside, hence 63 and 15.
  for (int f = 1; f <= LastField(d); ++f)
    layout.fields[f] = TBox{1, int16_t(ColumnOfField(d, f) * 8), int16_t(RowOfField(d, f) * 16),
                            int16_t(ColumnOfField(d, f) * 8 + 63), int16_t(RowOfField(d, f) * 16 + 15)};
}

void EditDepthProfile(uint8_t& exitCode, float& cosAngle, uint8_t variant) {
  // Ends with 0 only after OK with a usable profile and confirmed tool values, and only then are
  // the tool layers touched; each other way out gives 3.
  exitCode = 0;
  cosAngle = 1;
  ShowArrowCursor();
  // The file must exist before the clean-up and the first graph read it; an empty one simply
  // checks as an empty profile.
  if (TestFileExists(kDepthProfileFile) == 0) EmptyVectorFile(kDepthProfileFile);
  OptimizeVectorFile(kDepthProfileFile, 2, 0, 256, 0.0002667, 0.005, 0.0000000645, 0.001, 0.0001);
  TDialog d;
  d.variant = variant == 0 ? 0 : 1;
  GetParamBlock(kCompensationBlock, &d.block7, sizeof d.block7);
  // The cleaned values go into the working copy, so OK stores what the fields show. Mode and
  // second value are adjusted in variant 0 only; variant 1 leaves them as stored.
  d.block7.engravingSpacing = StepOf(d);
  d.block7.engravingIndex = ToolIndexOf(d);
  if (d.variant == 0) {
    d.block7.engravingMode = ModeOf(d);
    d.block7.engravingWidth = SecondValueOf(d);
  }
  LayOut(d);
  TPopupFrame frame;
  frame.left = int16_t(d.x1);
  frame.right = int16_t(d.x2);
  frame.top = int16_t(d.top);
  frame.bottom = int16_t(d.top + kDepthPanelRows * 16);
  frame.lines = int16_t(kDepthPanelRows + 1);
  OpenPopupFrame(frame);
  DrawDialog(d);
  WaitForMouseRelease();
  const TRun run = RunDialogEvents(d);
  ClosePopupFrame(frame);
  LoadTool(d);
  // The settings are kept on OK even if the profile or the tool values are refused further down.
  if (run == kOk) PutParamBlock(kCompensationBlock, &d.block7, sizeof d.block7);
  // Computed before the cancel return, so the caller gets the cosine for the current tool in that
  // case as well; an angle of 60 degrees gives 0.5.
  cosAngle = float(std::cos(double(d.tool.angle) * M_PI / 180.0));
  WaitForMouseRelease();
  if (run != kOk) {
    exitCode = 3;
    return;
  }
  // A bad profile cancels before the tool layers are touched.
  if (d.graphResult != kDepthProfileOk) {
    exitCode = 3;
    switch (d.graphResult) {
      case kDepthProfileEmpty: ShowMessageNumber(kMsgNothingToWork); break;
      case kDepthProfileLeftOfStart: ShowMessageNumber(kMsgLeftOfStart); break;
      case kDepthProfileSecondContour: ShowMessageNumber(kMsgSecondContour); break;
      case kDepthProfileBad: ShowMessageNumber(kMsgBadProfile); break;
      // A profile not at the origin ends here without a message, because CheckDepthProfile already
      // showed one.
      default: break;
    }
    return;
  }
  if (!ConfirmToolValues(d.tool, kToolCheckBits)) {
    exitCode = 3;
    return;
  }
  // The order matters: clearing empties the profile's layer, so its header can only be written
  // afterwards.
  ClearToolLayersForProfile();
  WriteProfileToolHeader(kProfileToolLayer, d.tool);
}
