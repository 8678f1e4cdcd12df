// The inclined plane.
// Sections: the record; the points; the computation; the dialog; entry and replay.
#include "relief/operations/inclined_plane.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numeric>

#include "cad/point_markers.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/arcs_to_points.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgPlaneTitle = 1949;
constexpr int16_t kMsgPlaneLetter = 1965;
constexpr int16_t kMsgPlaneHeight = 241;
constexpr size_t kPlaneTitleMax = 49;
constexpr int kPlaneMarkerColour = 12;
constexpr int kPlaneMarkerActiveColour = 14;
constexpr int16_t kPlanePointCatchMode = -2;
constexpr int kPlaneHeightPopupRow = 6;
// The height popup uses the limit with both signs, so a height can run from -1000 to 1000 in steps
// of 0.1.
constexpr float kPlaneHeightStep = 0.1f, kPlaneHeightMax = 1000.0f;
// Exit codes of the height popup that replace its value: 9 takes the height from a pick on the
// relief, 10 sets the no-height value. With other codes EditPlanePointHeight keeps what the popup
// left in z.
constexpr uint8_t kPlaneExitPick = 9, kPlaneExitNoHeight = 10;
constexpr uint8_t kPlaneDimmedRow = 19;
constexpr int32_t kPlaneFewestRecords = 3;  // this many or fewer: no surface
// The first mode row with the scale row.
constexpr uint16_t kPlaneModeFlags = kPlaneModeRows | 0x80;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

bool IsThreePointPlane(const TInclinedPlaneParams& params) {
  // P4 with x, y and z all exactly 0 is the mark of a three-point plane. PlaneBeforeStore clears
  // P4 to set this mark, and both the replay and the reopened dialog choose their variant by it.
  const TVectorRecord& p4 = params.p[3];
  return p4.x == 0 && p4.y == 0 && p4.z == 0;
}

// When no parameters can be read, the points are all zero and the mode is the default, while the
// letter stays as the caller set it. Zero points also read as a three-point plane.
void ReadInclinedPlaneParams(int32_t n, TInclinedPlaneParams& params, uint8_t& mode, char& letter) {
  params = TInclinedPlaneParams{};
  mode = kDefaultCombineMode;
  std::string text;
  if (!ReadOperationParams(n, kInclinedPlaneKeyword, text)) return;
  float v[12] = {};
  // The takes must follow the order in which WriteInclinedPlaneParams lays the values down: nine
  // numbers for P1 to P3, the mode, the letter, then three numbers for P4. Each take goes on where
  // the last one stopped.
  for (int i = 0; i < 9; ++i) v[i] = TakeNextNumberFromText(text, kPropertyLineMax);
  mode = TakeNextByteFromText(text, kPropertyLineMax);
  std::string word;
  TakeNextWordFromText(text, kPropertyLineMax, word);
  // Only the first character of the word counts, and anything but the relative letter, an empty
  // word included, reads as absolute.
  letter = !word.empty() && word[0] == kPlaneRelative ? kPlaneRelative : kPlaneAbsolute;
  for (int i = 9; i < 12; ++i) v[i] = TakeNextNumberFromText(text, kPropertyLineMax);
  // Point k takes the values from 3k on, so P4 (k 3) gets v[9] to v[11], the three read after the
  // letter.
  for (int k = 0; k < 4; ++k) params.p[k] = TVectorRecord{kRecLinePoint, v[3 * k], v[3 * k + 1], v[3 * k + 2]};
}

// The order of the values is a contract with ReadInclinedPlaneParams: P4 comes after the mode and
// the letter, not beside P1 to P3. It is written for three points as well, where its zeros carry
// the meaning.
bool WriteInclinedPlaneParams(const std::string& vectorFile, const TInclinedPlaneParams& params, uint8_t mode,
                              char letter) {
  std::string text;
  // Puts one blank between values and none before the first, so that the text splits back into the
  // same words.
  const auto add = [&](const std::string& value) {
    if (!text.empty()) text += ' ';
    text += value;
  };
  for (int k = 0; k < 3; ++k) {
    add(FormatParamNumber(params.p[k].x));
    add(FormatParamNumber(params.p[k].y));
    add(FormatParamNumber(params.p[k].z));
  }
  add(FormatParamNumber(mode));
  add(std::string(1, letter == kPlaneRelative ? kPlaneRelative : kPlaneAbsolute));
  add(FormatParamNumber(params.p[3].x));
  add(FormatParamNumber(params.p[3].y));
  add(FormatParamNumber(params.p[3].z));
  return WriteOperationParams(vectorFile, kInclinedPlaneKeyword, text);
}

// --- the points ---------------------------------------------------------------------------------

void PrepareInclinedPlanePoints(TInclinedPlaneParams& params, char letter, const TExtentsPair& box, int points) {
  // The number of points governs only which heights are looked up. The shift for the relative
  // letter is made for P1 to P3 in either case, as P4 is kept in world coordinates.
  assert(points >= 0 && points <= 4);
  // The shift has to come before the height lookup, which needs world coordinates. With the box
  // corner at x 100, a relative P1 at x 5 is looked up at x 105.
  if (letter == kPlaneRelative) {
    for (int k = 0; k < 3; ++k) {
      params.p[k].x = params.p[k].x + box.minCorner.x;
      params.p[k].y = params.p[k].y + box.minCorner.y;
    }
  }
  for (int k = 0; k < points; ++k) {
    // Written as a negated comparison, so a height that is not a number is passed over along with
    // the known ones. Only a height under the limit is replaced.
    if (!(params.p[k].z < kPlaneHeightUnknownBelow)) continue;
    // The lookup starts from the point's own unknown height, so if it leaves the value alone the
    // test below still sees it as unknown.
    float height = params.p[k].z;
    GetReliefHeightAtPoint(height, params.p[k].x, params.p[k].y);
    // Without a readable relief there is no height to take: the plane then
    // stands at 0 there rather than 10 m below the work.
    params.p[k].z = height < kPlaneHeightUnknownBelow ? 0.0f : height;
  }
}

// Solves z = a*x + b*y + c through P1 to P3. On false the three results must not be used, since
// they may be unset or not finite.
bool PlaneThroughThreePoints(const TInclinedPlaneParams& params, const TExtentsPair& box, double& a, double& b,
                             double& c) {
  const TVectorRecord& p1 = params.p[0];
  const TVectorRecord& p2 = params.p[1];
  const TVectorRecord& p3 = params.p[2];
  // The box is widened to hold the points: a plane is a plane wherever its
  // points lie, also right of the relief.
  TExtentsPair across = box;
  // The extra 1 keeps the widened box wider than zero and its right edge beyond the points: with
  // points at x 0, 10 and 0 and a box ending at 8, it ends at 11.
  const float rightmost = std::max({p1.x, p2.x, p3.x, box.maxCorner.x});
  across.maxCorner.x = rightmost + 1.0f;
  // A box without height gets a height of 1, so that the interpolation has a cell to work across.
  if (!(across.maxCorner.y > across.minCorner.y)) across.maxCorner.y = across.minCorner.y + 1.0f;
  float changeX = 0, changeY = 0;
  if (!InterpolateTriangleAcrossCell(p1, p1.z, p2, p2.z, p3, p3.z, across, changeX, changeY)) return false;
  // The interpolation across the box judges whether the points give a plane;
  // its float steps are too coarse for a fine Z unit, so the slopes are
  // solved in doubles (the same plane).
  const double x21 = double(p2.x) - p1.x, y21 = double(p2.y) - p1.y, z21 = double(p2.z) - p1.z;
  const double x31 = double(p3.x) - p1.x, y31 = double(p3.y) - p1.y, z31 = double(p3.z) - p1.z;
  // The determinant is twice the signed area of the triangle in x and y, and 0 when the points lie
  // on one line or coincide. For (0, 0, 0), (10, 0, 5) and (0, 10, 0) it is 100, which gives a
  // 0.5, b 0 and c 0.
  const double det = x21 * y31 - x31 * y21;
  if (det == 0) return false;
  a = (z21 * y31 - z31 * y21) / det;
  b = (x21 * z31 - x31 * z21) / det;
  c = double(p1.z) - (a * p1.x + b * p1.y);
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// All three conditions must hold for a refusal. Corners laid out as P1 upper left, P2 upper right,
// P3 lower left and P4 lower right pass, because P1 is left of P2; with the upper two and the
// lower two at the same x pairs but P1 and P2 exchanged, they are refused.
bool FourPointCornersTurned(const TInclinedPlaneParams& params) {
  const TVectorRecord* p = params.p;
  return p[0].x >= p[1].x && p[2].x < p[3].x && p[3].y < p[0].y;
}

// Cuts the row at y with the lines through the sides P1-P2, P2-P4, P3-P4 and P1-P3 and returns the
// cuts from left to right, each with its height on the side.
std::vector<TPlaneSidePoint> FourPointSidePoints(const TInclinedPlaneParams& params, double y, double width) {
  static constexpr int kSides[4][2] = {{0, 1}, {1, 3}, {2, 3}, {0, 2}};
  struct TTagged {
    TPlaneSidePoint point;
    int order;
  };
  std::vector<TTagged> tagged;
  for (const auto& side : kSides) {
    const TVectorRecord& u = params.p[side[0]];
    const TVectorRecord& v = params.p[side[1]];
    const double dy = double(v.y) - u.y;
    // A side level with the row has no single cut and would divide by zero. A width of 0 skips
    // every side, so such a span returns an empty list.
    if (dy * width == 0) continue;
    // The value t is not held to 0 .. 1: the sides count as endless lines, so a row above or below
    // the corners still gets its cuts. For a side from y 10 to y 0, the row at 5 gives t 0.5 and
    // the row at 15 gives -0.5.
    const double t = (y - u.y) / dy;
    tagged.push_back({{u.x + t * (double(v.x) - u.x), u.z + t * (double(v.z) - u.z)}, int(tagged.size())});
  }
  // Cuts at the same x are ordered by side, the later one first. Without this second key their
  // order, and so the height taken between neighbours, would be left to the sort.
  std::sort(tagged.begin(), tagged.end(), [](const TTagged& l, const TTagged& r) {
    return l.point.x != r.point.x ? l.point.x < r.point.x : l.order > r.order;
  });
  std::vector<TPlaneSidePoint> points;
  for (const TTagged& t : tagged) points.push_back(t.point);
  return points;
}

// Interpolates between the two cuts around x; the list must be sorted by x and not empty. With
// cuts at x 0, height 0 and x 10, height 6, a cell at x 5 gets 3.
double FourPointHeightAt(const std::vector<TPlaneSidePoint>& points, double x) {
  assert(!points.empty());
  // A single cut has no slope, so its height holds for the whole row.
  if (points.size() == 1) return points[0].z;
  const size_t last = points.size() - 1;
  size_t j = 0;
  while (j < last && points[j].x < x) ++j;  // the first at or right of x, the last but one at most
  // The pair starts one before the cut found. Left of the first cut it is the first pair and right
  // of the last cut the last pair, so the height runs on along that pair's slope.
  const size_t k = j > 0 ? j - 1 : 0;
  const TPlaneSidePoint& l = points[k];
  const TPlaneSidePoint& r = points[k + 1];
  // Two cuts at one x would divide by zero; the left one's height is taken.
  if (r.x == l.x) return l.z;
  return l.z + (x - l.x) * (r.z - l.z) / (r.x - l.x);
}

// --- the computation ------------------------------------------------------------------------------

namespace {

// What a surface writes into its cells: the 16-bit cell or the float height.
struct TPlaneCellWriter {
  // Of the two row pointers only the one that fits floatRelief is set, anew for each row by the
  // scan, so Write may be called only after the row was found.
  bool floatRelief = false;
  bool raiseOnly = false;  // four points: the greater of present and new
  const TReliefHeader* header = nullptr;
  float zUnit = 1;
  int16_t* row16 = nullptr;
  float* rowFloat = nullptr;
  void Write(int column, double height) const {
    if (floatRelief) {
      const float v = float(height);
      if (!raiseOnly || v > rowFloat[column]) rowFloat[column] = v;
      return;
    }
    // The 16-bit cell counts Z units: a height of 1.26 with a unit of 0.01 becomes 126. The float
    // relief above keeps the height itself.
    const double raw = std::nearbyint(height / zUnit);
    const int16_t v = CellFromUnits(raw);
    if (!raiseOnly || v > row16[column]) row16[column] = v;
  }
};

// Runs the scan on the 16-bit work buffer or the float relief and combines
// by mode.
void ScanInclinedPlane(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                       uint8_t mode, bool show, bool raiseOnly,
                       const std::function<void(double y, float leftX, float rightX, int left, int right,
                                                const TPlaneCellWriter& writer)>& span) {
  // The scan callbacks share this state: the row callback selects the row and puts it into the
  // writer, the span callback lets the caller fill the cells. Combining by mode comes after the
  // scan, in the commit or close at the end.
  TReliefGrid g;
  TPlaneCellWriter writer;
  writer.raiseOnly = raiseOnly;
  const bool floatRelief = FloatReliefMode;
  writer.floatRelief = floatRelief;
  int rowIndex = 0;
  // Opening fills g, so the header may be read only after it. The writer then points to that
  // header inside g and must not outlive it.
  if (!OpenGeneratorRelief(g, rowIndex)) return;
  const TReliefHeader& h = g.header;
  writer.zUnit = h.zUnit;
  writer.header = &h;
  const TReliefScan scan = BeginReliefScan(h, box, floatRelief);
  // Set again for each row. A row without a buffer in the relief leaves it false, and its spans
  // are passed over instead of being written through a null pointer or into the previous row.
  bool live = false;
  int screenRow = 0;
  const bool scanned = ScanContourCrossingSpans(
      h, records, count, scan.start, scan.end,
      [&](float y) {
        screenRow = WorldYToScreenRow(y);
        if (floatRelief) {
          writer.rowFloat = SelectFloatReliefRowAt(g, y);
          live = writer.rowFloat != nullptr;
        } else {
          SelectReliefRowIndexAtY(g, rowIndex, y);
          writer.row16 = ReliefRowBuffer;
          live = rowIndex >= 0 && writer.row16 != nullptr;
        }
      },
      [&](float y, int left, int right, float leftX, float rightX) {
        if (!live) return;
        span(y, leftX, rightX, left, right, writer);
        if (show) DrawRowSpanOnScreen(h, left, right, screenRow);
      },
      [&](float y) { return scan.StopsAt(y); });
  RefuseCrossedScan(scanned, floatRelief);
  ClearProgressBox();
  // The two kinds of relief finish by different calls, but both take the mode, so the writer never
  // has to deal with combining.
  if (floatRelief) {
    CommitFloatReliefToWork(g, 1, mode);
    ErrorCode = int16_t(GetProgramStateWord());
  } else {
    CloseReliefWorkBuffer(g, 0, mode);
  }
}

// The unclamped end cells of a span's crossings.
int PlaneCellOfX(const TReliefHeader& h, double x) { return RoundCellIndex((x - h.originX) / h.stepX); }

// ErrorCode holds the refusal only while the message is shown and is then cleared, so the refusal
// is not left standing as an error after the return.
void ShowPlaneRefusal(int16_t error) {
  ErrorCode = error;
  ShowTitledMessage(error == kErrorPlaneFewRecords ? std::string(kPlaneFewRecordsText)
                                                   : GetMessageText(kMsgPlaneNoSurface, -39));
  ErrorCode = 0;
}

// This is the extent of the relief itself, not of the contours. PlaneThroughThreePoints judges the
// plane across it, while the scan runs over the contours' box.
void PlaneReliefBox(TExtentsPair& box) {
  TVectorRecord low{}, high{};
  if (FloatReliefMode) GetReliefFileExtent(kFloatWorkReliefName, low, high);
  else GetCurrentReliefBox(low, high, false);
  box.minCorner = TPointRecord{kRecContourStart, low.x, low.y};
  box.maxCorner = TPointRecord{kRecLinePoint, high.x, high.y};
}

// The vector store's contours and the plane's points made ready for them;
// false, refused with a message, where the store holds too few records.
bool LoadPlaneContours(char letter, int corners, std::vector<TVectorRecord>& records, TExtentsPair& box,
                       int32_t& count, TInclinedPlaneParams& p) {
  // The count is checked before the points are prepared, so a refused operation makes no height
  // lookups. The box loaded here is also the one whose corner relative points are measured from.
  LoadVectorStoreWithBounds(records, box, count);
  if (count <= kPlaneFewestRecords) {
    ShowPlaneRefusal(kErrorPlaneFewRecords);
    return false;
  }
  PrepareInclinedPlanePoints(p, letter, box, corners);
  return true;
}

}  // namespace

void ComputeInclinedPlane3Points(const TInclinedPlaneParams& params, uint8_t mode, char letter, bool show) {
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  // Preparing the points shifts them and fills in heights, so it works on a copy. The caller's
  // values keep their relative coordinates and unknown heights for the record.
  TInclinedPlaneParams p = params;
  if (!LoadPlaneContours(letter, 3, records, box, count, p)) return;
  TExtentsPair reliefBox{};
  PlaneReliefBox(reliefBox);
  double a = 0, b = 0, c = 0;
  if (!PlaneThroughThreePoints(p, reliefBox, a, b, c)) {
    ShowPlaneRefusal(kErrorPlaneNoSurface);
    return;
  }
  // Three points write each cell outright (raiseOnly false), whereas four points keep the greater
  // height.
  ScanInclinedPlane(records, count, box, mode, show, false,
                    [&](double y, float leftX, float rightX, int left, int right, const TPlaneCellWriter& w) {
                      // Each cell takes the plane at its own x (the heights
                      // of the crossings spread over the cells between them
                      // would be off by up to half a cell's slope); a span
                      // whose crossings fall in one cell writes nothing.
                      const int n = PlaneCellOfX(*w.header, rightX) - PlaneCellOfX(*w.header, leftX);
                      if (n <= 0) return;
                      for (int i = left; i <= right; ++i)
                        w.Write(i, a * (double(w.header->originX) + double(i) * w.header->stepX) + b * y + c);
                    });
}

void ComputeInclinedPlane4Points(const TInclinedPlaneParams& params, uint8_t mode, char letter, bool show) {
  // The corners are checked before the contours are loaded, so turned corners are refused whatever
  // the store holds.
  if (FourPointCornersTurned(params)) {
    ShowPlaneRefusal(kErrorPlaneNoSurface);
    return;
  }
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  TInclinedPlaneParams p = params;
  if (!LoadPlaneContours(letter, 4, records, box, count, p)) return;
  ScanInclinedPlane(records, count, box, mode, show, true,
                    [&](double y, float leftX, float rightX, int left, int right, const TPlaneCellWriter& w) {
                      // The cuts depend on the row and not on the cell, so they are found once for
                      // each span. The width matters only by being zero or not.
                      const std::vector<TPlaneSidePoint> points =
                          FourPointSidePoints(p, y, double(rightX) - double(leftX));
                      // With no cuts the cells stay as they are; FourPointHeightAt needs at least
                      // one.
                      if (points.empty()) return;
                      for (int i = left; i <= right; ++i)
                        w.Write(i, FourPointHeightAt(points, double(w.header->originX) + double(i) * w.header->stepX));
                    });
}

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

const TGeneratorKind kPlaneKind3 = {kMsgPlaneTitle, "PSchraege3P", kPlaneModeFlags, 0, kClassClosed, false,
                                    kGeneratorPopupTop};
const TGeneratorKind kPlaneKind4 = {kMsgPlaneTitle, "PSchraege4P", kPlaneModeFlags, 0, kClassClosed, false,
                                    kGeneratorPopupTop};

// P1 to P3 are held as the letter says, relative to the lower corner of box or in world
// coordinates, and P4 in world coordinates. Code that changes the letter must convert the three
// points with it, as SwitchPlaneLetter does.
struct TPlaneDialog {
  TInclinedPlaneParams params{};
  char letter = kPlaneAbsolute;
  bool threePoints = true;
  TExtentsPair box{};  // of the contours in the store
};

int PlaneMarkerCount(const TPlaneDialog& d) { return d.threePoints ? 3 : 4; }

// Where point k is drawn: P1..P3 of a relative operation from the corner.
TPointRecord PlaneMarkerPoint(const TPlaneDialog& d, int k) {
  const TVectorRecord& p = d.params.p[k];
  if (d.letter == kPlaneRelative && k < 3)
    return TPointRecord{kRecLinePoint, p.x + d.box.minCorner.x, p.y + d.box.minCorner.y};
  return TPointRecord{kRecLinePoint, p.x, p.y};
}

void DrawPlaneMarker(const TPlaneDialog& d, int k, int colour) {
  DrawNumberedPointMarker(PlaneMarkerPoint(d, k), colour, k, d.params.p[k].z);
}

void DrawPlaneMarkers(const TPlaneDialog& d) {
  for (int k = 0; k < PlaneMarkerCount(d); ++k) DrawPlaneMarker(d, k, kPlaneMarkerColour);
}

// Goes backwards because a marker drawn later may have saved part of an earlier one as its
// background. All entries are restored, so the result does not depend on whether three or four
// points are in use.
void ErasePlaneMarkers() {
  for (int k = kPointMarkerEntries - 1; k >= 0; --k) RestorePointMarkerBackground(k);
}

std::string PlaneHeightText(float z) { return z > kPlaneHeightUnknownBelow ? FormatParamNumber(z) : "?"; }

std::string PlaneModeTitle(const TPlaneDialog& d) {
  return GetMessageText(kMsgPlaneTitle, -39) + (d.threePoints ? " 3Pt." : " 4Pt.");
}

void PlaneRows(const TPlaneDialog& d, TPopupList& list) {
  for (int k = 0; k < 4; ++k) {
    const std::string number = std::to_string(k + 1);
    // Point k owns rows 2k + 1 and 2k + 2, so P3 has 5 and 6. ActOnPlaneRow undoes the same
    // arithmetic, and both must change together.
    const int row = 2 * k + 1;
    if (k == 3 && d.threePoints) {
      SetGeneratorRow(list, row, "P4= ", "");
      SetGeneratorRow(list, row + 1, "Z4= ", "");
      // The states count from 0 and the rows from 1, so rows 7 and 8 are states 6 and 7. The rows
      // of P4 are dimmed rather than left out, which keeps the later row numbers in place.
      list.states[row - 1] = list.states[row] = kPlaneDimmedRow;
      continue;
    }
    const TVectorRecord& p = d.params.p[k];
    SetGeneratorRow(list, row, "P" + number + "= " + FormatRealText(0, 2, p.x) + "/" + FormatRealText(7, 2, p.y),
                    "PPosEingabe");
    SetGeneratorRow(list, row + 1, "Z" + number + "= " + PlaneHeightText(p.z), "PPosEingBl");
  }
  SetGeneratorRow(list, kPlaneLetterRow, GetMessageText(kMsgPlaneLetter, -39) + " " + std::string(1, d.letter),
                  "SchiebeXY");
  SetGeneratorRow(list, kPlanePointsRow, PlaneModeTitle(d), d.threePoints ? "PSchraege3P" : "PSchraege4P");
}

void EditPlanePoint(TPlaneDialog& d, int k) {
  // The point is edited in world coordinates and turned back afterwards. With the corner at x 100,
  // a relative 5 is edited as 105, and a move to 110 is stored as 10.
  TPointRecord at = PlaneMarkerPoint(d, k);
  bool changed = false;
  EditPointWithMarker(at, k, kPlanePointCatchMode, d.params.p[k].z, changed);
  if (changed) {
    const bool relative = d.letter == kPlaneRelative && k < 3;
    d.params.p[k].x = relative ? at.x - d.box.minCorner.x : at.x;
    d.params.p[k].y = relative ? at.y - d.box.minCorner.y : at.y;
  }
  // The marker is redrawn whether or not the point changed, in the normal colour and with its
  // present height.
  RestorePointMarkerBackground(k);
  DrawPlaneMarker(d, k, kPlaneMarkerColour);
}

void EditPlanePointHeight(TPlaneDialog& d, int k, int textRow) {
  // The old marker is taken off before the new one is drawn, here in the active colour to show
  // which point is being set, and again at the end to return to the normal colour.
  RestorePointMarkerBackground(k);
  DrawPlaneMarker(d, k, kPlaneMarkerActiveColour);
  float z = d.params.p[k].z;
  if (z < -kPlaneHeightMax) z = 0;  // the spin popup starts inside its limits
  uint8_t exitCode = 0;
  AskSpinValue(GetMessageText(kMsgPlaneHeight, -39), textRow, z, -kPlaneHeightMax, kPlaneHeightMax,
               kPlaneHeightStep, exitCode);
  if (exitCode == kPlaneExitPick) PickReliefHeight(false, z);
  if (exitCode == kPlaneExitNoHeight) z = kPlaneNoHeight;
  d.params.p[k].z = z;
  RestorePointMarkerBackground(k);
  DrawPlaneMarker(d, k, kPlaneMarkerColour);
}

void SwitchPlaneLetter(TPlaneDialog& d) {
  ErasePlaneMarkers();
  // The sign comes from the letter before it is changed: leaving relative adds the corner, leaving
  // absolute subtracts it. With the corner at x 100, an absolute 105 becomes 5, and the marker
  // stays where it was.
  const float sign = d.letter == kPlaneRelative ? 1.0f : -1.0f;
  for (int k = 0; k < 3; ++k) {
    d.params.p[k].x = d.params.p[k].x + sign * d.box.minCorner.x;
    d.params.p[k].y = d.params.p[k].y + sign * d.box.minCorner.y;
  }
  d.letter = d.letter == kPlaneRelative ? kPlaneAbsolute : kPlaneRelative;
  DrawPlaneMarkers(d);
}

void SwitchPlanePoints(TPlaneDialog& d) {
  ErasePlaneMarkers();
  // A P4 still at x 0, y 0 gets the lower right corner of the contours' box when the fourth point
  // comes into use. Any other P4 is kept, so switching to three points and back does not lose it.
  if (d.threePoints && d.params.p[3].x == 0 && d.params.p[3].y == 0) {
    d.params.p[3].x = d.box.maxCorner.x;
    d.params.p[3].y = d.box.minCorner.y;
  }
  d.threePoints = !d.threePoints;
  DrawPlaneMarkers(d);
}

void ActOnPlaneRow(TPlaneDialog& d, int row) {
  const TGeneratorKind& kind = InclinedPlaneKind(d.threePoints);
  if (row >= 1 && row <= 8) {
    // Odd rows edit the position and even rows the height: row 6 gives k 2, the height of P3.
    const int k = (row - 1) / 2;
    if (row % 2 == 1) EditPlanePoint(d, k);
    else EditPlanePointHeight(d, k, GeneratorRowTextRow(kind, kPlaneHeightPopupRow));
    return;
  }
  if (row == kPlaneLetterRow) SwitchPlaneLetter(d);
  if (row == kPlanePointsRow) SwitchPlanePoints(d);
}

void PlaneInitialValues(TGeneratorRun& run, TPlaneDialog& d, bool stored) {
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  // The box is loaded for stored and new operations alike, since relative markers and both
  // switches need its corners.
  LoadVectorStoreWithBounds(records, d.box, count);
  if (stored) {
    ReadInclinedPlaneParams(run.objectNumber, d.params, run.mode, d.letter);
    // The stored P4 decides the variant here and overrides the one the dialog was started with.
    d.threePoints = IsThreePointPlane(d.params);
    return;
  }
  run.mode = kDefaultCombineMode;
  const float x0 = d.box.minCorner.x, y0 = d.box.minCorner.y, x1 = d.box.maxCorner.x, y1 = d.box.maxCorner.y;
  // A new plane starts flat at height 0 on the corners of the contours' box: P1 upper left, P2
  // upper right, P3 lower left and, for four points, P4 lower right.
  d.params.p[0] = TVectorRecord{kRecLinePoint, x0, y1, 0};
  d.params.p[1] = TVectorRecord{kRecLinePoint, x1, y1, 0};
  d.params.p[2] = TVectorRecord{kRecLinePoint, x0, y0, 0};
  d.params.p[3] = d.threePoints ? TVectorRecord{} : TVectorRecord{kRecLinePoint, x1, y0, 0};
}

// Follows the dialog's present variant, so the popup kind changes when the user switches between
// three and four points.
const TGeneratorKind& PlanePopupKind(const TPlaneDialog& d) { return d.threePoints ? kPlaneKind3 : kPlaneKind4; }

void PlaneOpenDialog(TGeneratorRun&, TPlaneDialog& d, bool) { DrawPlaneMarkers(d); }

void PlaneFillRows(const TGeneratorRun&, const TPlaneDialog& d, TPopupList& list) {
  list.title = PlaneModeTitle(d).substr(0, kPlaneTitleMax);
  PlaneRows(d, list);
}

void PlaneActOnRow(TGeneratorRun&, TPlaneDialog& d, int row) { ActOnPlaneRow(d, row); }

void PlaneCloseDialog(TGeneratorRun&, TPlaneDialog&) {
  ErasePlaneMarkers();
  RestoreGraphicArea();
}

void PlaneBeforeStore(TGeneratorRun&, TPlaneDialog& d) {
  // A P4 left over from four-point use must be cleared here, or the record would be read back as a
  // four-point plane.
  if (d.threePoints) d.params.p[3] = TVectorRecord{};
  // Computed from the values the line keeps, so that a recompute from the
  // line gives the same cells.
  for (TVectorRecord& p : d.params.p) {
    p.x = RoundToParamLine(p.x);
    p.y = RoundToParamLine(p.y);
    p.z = RoundToParamLine(p.z);
  }
}

void PlaneCompute(TGeneratorRun& run, TPlaneDialog& d) {
  if (d.threePoints) ComputeInclinedPlane3Points(d.params, run.mode, d.letter, true);
  else ComputeInclinedPlane4Points(d.params, run.mode, d.letter, true);
}

bool PlaneRecord(TGeneratorRun& run, TPlaneDialog& d) {
  return WriteInclinedPlaneParams(kVectorStoreName, d.params, run.mode, d.letter);
}

// The steps share one TPlaneDialog: the box loaded with the initial values serves the markers and
// the edits, and the values rounded before storing are those that are computed and recorded.
const TGeneratorSteps<TPlaneDialog> kPlaneSteps = {.initialValues = PlaneInitialValues,
                                                   .fillRows = PlaneFillRows,
                                                   .actOnRow = PlaneActOnRow,
                                                   .checkOk = AcceptGeneratorOk,
                                                   .compute = PlaneCompute,
                                                   .writeRecord = PlaneRecord,
                                                   .openDialog = PlaneOpenDialog,
                                                   .popupKind = PlanePopupKind,
                                                   .closeDialog = PlaneCloseDialog,
                                                   .beforeStore = PlaneBeforeStore};

}  // namespace

const TGeneratorKind& InclinedPlaneKind(bool threePoints) { return threePoints ? kPlaneKind3 : kPlaneKind4; }

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateInclinedPlaneRelief(uint8_t entry, bool threePoints) {
  TPlaneDialog d;
  // This choice holds for a new operation; for a stored one PlaneInitialValues replaces it.
  d.threePoints = threePoints;
  RunReliefGenerator(InclinedPlaneKind(threePoints), kPlaneSteps, entry, d);
}

void GenerateInclinedPlaneEntry(uint8_t entry) {
  // Entry 0 stays 0 and all others become 1; from 2 on the plane has three points. So 1 starts a
  // four-point plane and 2 a three-point plane, both with entry 1.
  GenerateInclinedPlaneRelief(entry == 0 ? 0 : 1, entry >= 2);
}

// Recomputes from the record alone, without the dialog and without drawing the rows. The variant
// is not stored by name but follows from P4, and the mode read here goes both to the replay and to
// the computation.
void ReplayInclinedPlaneOperation(int32_t n) {
  TInclinedPlaneParams params{};
  uint8_t mode = kDefaultCombineMode;
  char letter = kPlaneAbsolute;
  ReadInclinedPlaneParams(n, params, mode, letter);
  ReplayGeneratorOperation(n, mode, [&] {
    if (IsThreePointPlane(params)) ComputeInclinedPlane3Points(params, mode, letter, false);
    else ComputeInclinedPlane4Points(params, mode, letter, false);
  });
}
