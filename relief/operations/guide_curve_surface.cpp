// The guide-curve surface; see guide_curve_surface.h.
// Sections: the record; contours; the geometry; quads and rows; the
// computation; the dialog; entry and replay.
#include "relief/operations/guide_curve_surface.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>

#include "cad/mouse_selection.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/property_store.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/guide_profile_editor.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_tables.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"

namespace {

constexpr const char* kGuidePromptFirst = "Leitkurve 1 ausw\x84hlen";
constexpr const char* kGuidePromptSecond = "Leitkurve 2 ausw\x84hlen";
constexpr const char* kGuidePromptZ = "!optionales Z-Profil - Abbruch <R>";
// The literal is split after the escape because a hex escape takes in every hex digit that follows
// it: the "c" of "che" would otherwise become part of the character code. The prompts above need
// no split, since "h" is not a hex digit.
constexpr const char* kGuideDialogTitle = "Leitkurven Fl\x84" "che";
constexpr int16_t kMsgGuideChooseProfile = 1951, kMsgGuideLower = 1969;
constexpr int kGuideCaptionMax = 49;
constexpr int kGuideSelectFlags = kSelectNoFlush;
constexpr int16_t kGuidePromptBackground = 261, kGuidePromptText = 274;
constexpr double kGuideStartGap = 0.001;        // a start farther from its first point gets a copy of it
constexpr double kGuideApexLengthSlack = 0.005;  // the apex by length: within this of the x extent
constexpr int kGuideRowRetries = 10;             // a row through a corner is lowered so often at most
constexpr double kGuideRowShift = 1.0 / 20;      // by this part of the Y step each time
constexpr float kGuideTargetMax = 1000, kGuideTargetStep = 0.1f;
constexpr double kGuideHeightLimit = 10000;      // record z beyond it is a mark, not a height

// Popup rows: the kind's own from 1, the mode rows from 6 (modes 4, 5, 0,
// 2, 1, 8), the active row 12, the OK row 13.
constexpr int kGuideRowProfile = 1, kGuideRowResolution = 2, kGuideRowVariable = 3, kGuideRowBase = 4,
              kGuideRowTarget = 5;
constexpr uint16_t kGuideModeFlags = 6;

// One resolution the dialog offers: the code kept in the parameters, the name shown in its row and
// the number of sections a guide is divided into. Codes outside the table are still valid, see
// GuideStepCountFromResolution.
struct TGuideResolution {
  int16_t code;
  const char* name;
  int32_t sections;
};
// In the order the dialog row steps through them.
constexpr TGuideResolution kGuideResolutions[] = {
    {0, "Standard", 200}, {1, "besser", 400}, {2, "fein", 800}, {4, "sehr fein", 1600},
    {-2, "sehr grob", 50}, {-1, "grob", 100},
};

// Binds the parameters to the slots of the property line. Reading and writing both go through
// Slots(), so they agree on the fields and their order; a field added or moved here changes what
// existing lines are read as.
struct TGuideLine {
  TGuideSurfaceParams params;
  std::array<TParamSlot, 6> Slots() {
    return WithThreeDecimals(std::array<TParamSlot, 6>{
        IntegerSlot(params.resolution), RealSlot(params.targetHeight), RealSlot(params.baseHeight),
        IntegerSlot(params.variableHeight), ModeSlot(params.mode), TextSlot(params.profileName)});
  }
};

// Returns the z of a record as a height, or 0 when it is a mark or not finite. The limit itself
// already counts as a mark: 9999.5 stays a height, 10000 and -10000 give 0.
double GuideRecordHeight(const TVectorRecord& r) {
  const double z = r.z;
  return std::isfinite(z) && std::fabs(z) < kGuideHeightLimit ? z : 0;
}

// Both the type and the exact mark value must match, so an ordinary line point at some other
// height does not divide the object.
bool IsGuideSeparator(const TVectorRecord& r) { return r.type == kRecLinePoint && r.z == kSecondPartMarkZ; }

}  // namespace

// --- the record -------------------------------------------------------------------------------------

void ReadGuideSurfaceParams(int32_t n, TGuideSurfaceParams& params) {
  // The read starts from a fresh line with default values, so whatever params held before is
  // replaced as a whole, not merged with the stored line.
  TGuideLine line;
  ReadParamSlots(n, kGuideSurfaceKeyword, line.Slots());
  params = line.params;
}

bool WriteGuideSurfaceParams(const std::string& vectorFile, const TGuideSurfaceParams& params) {
  TGuideLine line;
  line.params = params;
  return WriteParamSlots(vectorFile, kGuideSurfaceKeyword, line.Slots());
}

// The name from the table, or the bare number for a code the dialog does not offer, so 3 and -3
// are shown as numbers although they have section counts of their own.
std::string ResolutionName(int code) {
  for (const TGuideResolution& r : kGuideResolutions)
    if (r.code == code) return r.name;
  return std::to_string(code);
}

// Turns a resolution code into a number of sections. Table codes come first, then -3 and 3, and
// anything below -3 gives 400. What is left is 5 or more and is taken as the count itself, up to
// kGuideSectionCountMax: code 4 means 1600 sections, code 50 means 50.
int GuideStepCountFromResolution(int code) {
  for (const TGuideResolution& r : kGuideResolutions)
    if (r.code == code) return r.sections;
  if (code == -3) return 25;
  if (code == 3) return 1200;
  if (code < -3) return 400;
  return std::min(code, kGuideSectionCountMax);
}

// Steps cyclically through the table in its own order, not by number: 0, 1, 2, 4, -2, -1 and back
// to 0. A code not in the table goes to the first entry, 0.
int NextGuideResolution(int code) {
  const int count = int(std::size(kGuideResolutions));
  for (int i = 0; i < count; ++i)
    if (kGuideResolutions[i].code == code) return kGuideResolutions[(i + 1) % count].code;
  return kGuideResolutions[0].code;
}

// --- contours ---------------------------------------------------------------------------------------

TGuidePolyline GuidePolylineOfRecords(const std::vector<TVectorRecord>& records) {
  TGuidePolyline line;
  if (records.empty()) return line;
  line.reserve(records.size() + 1);
  const TVectorRecord& start = records[0];
  // The start's z is a mark: its point begins the line at height 0 unless
  // a point of its own (within kGuideStartGap) follows with the height.
  const bool ownPoint =
      records.size() >= 2 && std::hypot(double(records[1].x) - start.x, double(records[1].y) - start.y) <= kGuideStartGap;
  if (!ownPoint && std::isfinite(start.x) && std::isfinite(start.y)) line.push_back({start.x, start.y, 0});
  for (size_t i = 1; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    // A point without a usable position is left out and its neighbours are joined directly; a bad
    // height alone only becomes 0.
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    line.push_back({r.x, r.y, GuideRecordHeight(r)});
  }
  return line;
}

// Divides the stored chain into guide 1, guide 2 and the Z profile at the separator records. A
// separator is also the first point of the part it opens, so it is kept and turned back into a
// contour start. JoinGuideSurfaceObject does the reverse.
void SplitGuideSurfaceObject(const std::vector<TVectorRecord>& object, std::vector<TVectorRecord> (&parts)[3]) {
  for (auto& part : parts) part.clear();
  int part = 0;
  for (size_t i = 0; i < object.size(); ++i) {
    TVectorRecord r = object[i];
    // The first record is exempt, so part 0 gets it unchanged, z included; EditGuideCurveSurface
    // reads the object number from that record.
    if (i > 0 && IsGuideSeparator(r)) {
      if (++part >= 3) break;  // nothing follows the Z profile
      r.type = kRecContourStart;
      r.z = 0;
    }
    assert(part >= 0 && part < 3);
    parts[part].push_back(r);
  }
}

// Chains the parts into one object, marking the first record of guide 2 and of the Z profile as
// separator. Only copies are marked, so the caller's parts keep their contour starts. The parts
// have no label in the chain, only their order, so guide 2 must be present if a Z profile is to be
// read back as the third part.
std::vector<TVectorRecord> JoinGuideSurfaceObject(const std::vector<TVectorRecord> (&parts)[3]) {
  std::vector<TVectorRecord> joined = parts[0];
  for (int k = 1; k < 3; ++k) {
    // A Z profile of one record has no segment a section could cross, so it is not stored.
    if (parts[k].empty() || (k == 2 && parts[k].size() < 2)) continue;
    std::vector<TVectorRecord> part = parts[k];
    part[0].type = kRecLinePoint;
    part[0].z = kSecondPartMarkZ;
    joined.insert(joined.end(), part.begin(), part.end());
  }
  return joined;
}

// --- the geometry -----------------------------------------------------------------------------------

double MeasurePolylineLength(const TGuidePolyline& line) {
  double length = 0;
  for (size_t i = 1; i < line.size(); ++i) length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  return length;
}

// Places points at equal distances in x/y along the line, heights interpolated, starting with its
// first point. A limit below 2 means no limit. For a line of length 10 and step 3 the samples lie
// at 0, 3, 6 and 9; the end is only 1 from the last one, less than half a step, and is not added.
TGuidePolyline ResamplePolylineEvenly(const TGuidePolyline& line, double step, int limit) {
  TGuidePolyline out;
  if (line.empty()) return out;
  out.push_back(line[0]);
  const size_t most = limit >= 2 ? size_t(limit) : SIZE_MAX;
  // A line without length gives step 0 and so a single sample; FillGuideSurface then finds no pair
  // of sections and fills nothing.
  if (!(step > 0) || !std::isfinite(step)) return out;
  double run = 0;
  int64_t k = 1;  // the next sample lies at k x step
  for (size_t i = 1; i < line.size() && out.size() < most; ++i) {
    const TGuidePoint& a = line[i - 1];
    const TGuidePoint& b = line[i];
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    if (!(l > 0) || !std::isfinite(l)) continue;
    // Sample positions are computed as k x step rather than summed up, so rounding errors do not
    // grow along the guide. One long segment can take several samples, a short one none.
    while (double(k) * step <= run + l && out.size() < most) {
      const double t = (double(k) * step - run) / l;
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
      ++k;
    }
    run += l;
  }
  const TGuidePoint& last = line.back();
  // When rounding puts the last sample just past the end of the line, the loop drops it. The gap
  // to the end is then about one whole step, more than half, and the end point takes its place.
  if (out.size() < most && std::hypot(last.x - out.back().x, last.y - out.back().y) > step / 2) out.push_back(last);
  return out;
}

void BuildGuideCrossSections(const TGuidePolyline& guide1, const TGuidePolyline& guide2, int resolution,
                             double cell, TGuidePolyline& samples1, TGuidePolyline& samples2) {
  const int asked = std::max(GuideStepCountFromResolution(resolution), 1);
  const double l1 = MeasurePolylineLength(guide1), l2 = MeasurePolylineLength(guide2);
  // Sections closer than two cells add work but no detail, so the count drops until they are about
  // two cells apart. With 200 asked, cell 1 and length 100 the spacing would be 0.5, so 50
  // sections are used; a length of 300 gives 150.
  auto countFor = [&](double l) {
    if (!(cell > 0) || !(l / asked < 2 * cell)) return asked;
    return std::clamp(int(std::trunc(l / (2 * cell))), 1, asked);
  };
  // Both guides get the same count, the larger of the two, because sample k of one is joined to
  // sample k of the other. With 50 and 150 from the lengths above, the shorter guide is also cut
  // into 150 steps, of 0.67 each.
  const int n = std::max(countFor(l1), countFor(l2));
  // Two more than n: the last sample when rounding leaves it short, and room.
  samples1 = ResamplePolylineEvenly(guide1, l1 / n, n + 2);
  samples2 = ResamplePolylineEvenly(guide2, l2 / n, n + 2);
}

bool IntersectSegments2D(const TGuidePoint& a, const TGuidePoint& b, const TGuidePoint& c, const TGuidePoint& d,
                         double& s, double& t) {
  // Solves a + s (b - a) = c + t (d - c) with cross products. For a (0,0), b (10,0), c (4,-2), d
  // (4,2): den = 40, s = 16 / 40 = 0.4 and t = 20 / 40 = 0.5, so they meet at (4,0).
  const double ux = b.x - a.x, uy = b.y - a.y, vx = d.x - c.x, vy = d.y - c.y;
  const double den = ux * vy - uy * vx;
  // Parallel segments count as not meeting, even when they lie on each other.
  if (den == 0 || !std::isfinite(den)) return false;
  const double wx = c.x - a.x, wy = c.y - a.y;
  s = (wx * vy - wy * vx) / den;
  t = (wx * uy - wy * ux) / den;
  // The ends belong to the segments, so a section that just touches the Z profile, or meets it at
  // a guide point, counts as crossing. s and t are set even when the result is false.
  return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

// Finds where the section from a to c meets the Z profile. The place comes from the section, the
// height from the Z profile alone; the heights of a and c play no part. If the profile crosses the
// section more than once, its first crossing in point order is taken.
bool FindZProfileCrossing(const TGuidePoint& a, const TGuidePoint& c, const TGuidePolyline& zProfile,
                          TGuidePoint& crossing) {
  for (size_t i = 1; i < zProfile.size(); ++i) {
    double s = 0, t = 0;
    const TGuidePoint& p = zProfile[i - 1];
    const TGuidePoint& q = zProfile[i];
    if (!IntersectSegments2D(a, c, p, q, s, t)) continue;
    crossing = {a.x + s * (c.x - a.x), a.y + s * (c.y - a.y), p.z + t * (q.z - p.z)};
    return true;
  }
  return false;
}

namespace {

// Moves only x; the heights stay. GuideSectionPoint divides x by the part's width without taking
// off a start value, so the right part must begin at 0 to start at its end of the section.
void ShiftProfilePartToZero(std::vector<TVectorRecord>& part) {
  if (part.empty()) return;
  const float x0 = part[0].x;
  for (TVectorRecord& r : part) r.x -= x0;
}

}  // namespace

// Cuts the cross profile in two for sections that meet a Z profile: left runs from guide 1 to the
// crossing, right from there to guide 2. The point of division belongs to both parts, so that they
// join without a gap.
void SplitGuideProfileAtApex(const std::vector<TVectorRecord>& profile, std::vector<TVectorRecord>& left,
                             std::vector<TVectorRecord>& right) {
  left.clear();
  right.clear();
  if (profile.empty()) return;
  size_t apex = profile.size();
  // The first record of type kRecBezierEnd after the start marks the apex and takes precedence
  // over the division by length.
  for (size_t i = 1; i < profile.size() && apex == profile.size(); ++i)
    if (profile[i].type == kRecBezierEnd) apex = i;
  if (apex < profile.size()) {
    left.assign(profile.begin(), profile.begin() + std::ptrdiff_t(apex + 1));
    right.assign(profile.begin() + std::ptrdiff_t(apex), profile.end());
  } else {
    // By length: where the running length first comes within the slack of the x extent.
    const double extent = double(profile.back().x) - profile.front().x;
    double run = 0;
    left.push_back(profile[0]);
    size_t i = 1;
    for (; i < profile.size(); ++i) {
      const TVectorRecord& a = profile[i - 1];
      const TVectorRecord& b = profile[i];
      const double l = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
      // Example: for (0,0), (6,8), (12,0) the x extent is 12 and the first piece is 10 long. The
      // second piece passes 12, so t = (12 - 10) / 10 = 0.2 and the cut lies at (7.2, 6.4). The
      // right part, once shifted, is (0, 6.4), (4.8, 0).
      if (run + l >= extent - kGuideApexLengthSlack) {
        if (run + l > extent + kGuideApexLengthSlack && l > 0) {
          const double t = (extent - run) / l;
          left.push_back({kRecBezierEnd, float(a.x + t * (double(b.x) - a.x)), float(a.y + t * (double(b.y) - a.y)),
                          0});
          right.push_back(left.back());
        } else {
          left.push_back(b);
          right.push_back(b);
          // Point b is already the first of the right part, so the loop below must start after it.
          // After a cut inside the piece i stays, because b still has to follow the cut.
          ++i;
        }
        break;
      }
      run += l;
      left.push_back(b);
    }
    if (right.empty()) right.push_back(left.back());
    for (; i < profile.size(); ++i) right.push_back(profile[i]);
  }
  ShiftProfilePartToZero(right);
}

// Reads the points of the cross profile, without its parameter records. An empty result means
// there is no usable file; the dialog requires at least two points before it accepts OK.
std::vector<TVectorRecord> LoadGuideProfilePoints(const std::string& name) {
  std::vector<TVectorRecord> points;
  const uint32_t size = ProfileCurveRecordSize(name);
  if (size == 0 || name.empty() || TestFileExists(name) == 0) return points;
  plat::TPasFile f;
  plat::Assign(f, name);
  // The caller's error state is put back on both ways out, so a profile that cannot be opened
  // shows only as an empty list.
  const int16_t kept = QuietFileError;
  ResetFileQuiet(f, size, 0);
  if (f.state < plat::kFileInput) {
    QuietFileError = kept;
    return points;
  }
  // Parameter records count toward the records read, so the buffer has room for them on top of the
  // points; otherwise they would push out the last points of a full profile.
  std::vector<uint8_t> bytes(size_t(kGuideProfilePointMax + kGuideParamRecords) * size);
  uint32_t count = 0;
  BlockReadQuiet(f, bytes.data(), uint32_t(kGuideProfilePointMax + kGuideParamRecords), count);
  CloseFileQuiet(f);
  QuietFileError = kept;
  for (uint32_t i = 0; i < count && points.size() < size_t(kGuideProfilePointMax); ++i) {
    TVectorRecord r{};
    // Record sizes differ between curve files. At most one TVectorRecord is copied and the rest
    // stays zero; for any other size z is cleared as well, as those bytes are not taken as a
    // height.
    std::memcpy(&r, bytes.data() + size_t(i) * size, std::min<size_t>(size, sizeof r));
    if (size != sizeof(TVectorRecord)) r.z = 0;
    if (IsProfileParamRecordType(r.type)) continue;
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    points.push_back(r);
  }
  return points;
}

// --- quads and rows ---------------------------------------------------------------------------------

namespace {

// Corners must go round the outline, because CrossQuadEdgesWithRow takes each one with the next as
// an edge and the last with the first.
struct TGuideQuad {
  TGuidePoint corner[4];
};

// The point of profile point (px, py) on the section from a to c, the
// profile width w, heights times m when scaled.
TGuidePoint GuideSectionPoint(const TGuidePoint& a, const TGuidePoint& c, double px, double py, double w,
                              bool variable, double base) {
  const double d = std::hypot(c.x - a.x, c.y - a.y);
  const double g = d / w;
  // With variable height the profile grows with the distance between the guides: a profile 20 wide
  // on a section of 30 gives m = 1.5, so a profile height of 4 becomes 6. Otherwise only its width
  // is stretched.
  const double m = variable ? g : 1;
  // g px / d, taken as px / w: a corner on a row then lies exactly on it.
  const double t = d > 0 ? px / w : 0;
  // The profile height is added to the straight line between the heights of a and c, so the
  // surface follows both guides even where they lie at different levels.
  return {a.x + t * (c.x - a.x), a.y + t * (c.y - a.y), a.z + t * (c.z - a.z) + py * m + base};
}

// The row's crossings with the quad's four edges: x and z at y.
int CrossQuadEdgesWithRow(const TGuideQuad& q, double y, double (&xs)[4], double (&zs)[4], bool& throughCorner) {
  int n = 0;
  throughCorner = false;
  for (int e = 0; e < 4; ++e) {
    const TGuidePoint& a = q.corner[e];
    const TGuidePoint& b = q.corner[(e + 1) % 4];
    // The exact comparison is intended: the caller moves the row when it meets a corner, where the
    // count of crossings and the heights can be ambiguous.
    if (a.y == y) throughCorner = true;
    const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
    // The upper end is left out, so a corner shared by two edges is not counted for both when the
    // line runs on through it. A horizontal edge has lo equal to hi and drops out here, which also
    // keeps the division below from being by zero.
    if (!(y >= lo && y < hi)) continue;
    const double t = (y - a.y) / (b.y - a.y);
    xs[n] = a.x + t * (b.x - a.x);
    zs[n] = a.z + t * (b.z - a.z);
    ++n;
  }
  return n;
}

// Insertion sort by x for at most four crossings; each height moves with its x.
void SortRowCrossings(double (&xs)[4], double (&zs)[4], int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && xs[j] < xs[j - 1]; --j) {
      std::swap(xs[j], xs[j - 1]);
      std::swap(zs[j], zs[j - 1]);
    }
}

// Fills the relief rows between the lowest and highest corner of a quad: each row line is cut with
// the edges, and the span between the crossings is written with the heights found there. One
// corner that is not finite drops the whole quad.
void RasteriseSurfaceQuad(TReliefGrid& g, const TGuideQuad& q, bool screen) {
  const TReliefHeader& h = g.header;
  double minY = q.corner[0].y, maxY = minY;
  for (const TGuidePoint& c : q.corner) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return;
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  if (!(h.stepY > 0) || h.rows == 0) return;
  // Only rows whose line lies within the quad: with origin 0, step 0.5 and y from 1.2 to 2.9 these
  // are ceil(2.4) = 3 to floor(5.8) = 5.
  const double first = std::ceil((minY - h.originY) / h.stepY), last = std::floor((maxY - h.originY) / h.stepY);
  // Clamping happens before the conversion to int, so huge values cannot overflow. The limits
  // differ on purpose: a quad above a relief of 100 rows gives from 100 to 99, one below it 0 to
  // -1, and the loop does not run in either case.
  const int from = int(std::clamp(first, 0.0, double(h.rows))), to = int(std::clamp(last, -1.0, double(h.rows) - 1));
  // From the top down, as the relief is drawn.
  for (int row = to; row >= from; --row) {
    const double rowY = double(h.originY) + double(row) * h.stepY;
    double y = rowY, xs[4], zs[4];
    bool corner = false;
    int n = CrossQuadEdgesWithRow(q, y, xs, zs, corner);
    for (int retry = 0; retry < kGuideRowRetries && (corner || n % 2 != 0); ++retry) {
      // Only the line used for cutting moves down, at most 10 x 1/20 = half a row step; the result
      // still goes to this row and is drawn at rowY.
      y -= h.stepY * kGuideRowShift;
      n = CrossQuadEdgesWithRow(q, y, xs, zs, corner);
    }
    if (n < 2) continue;
    assert(n <= 4 && row >= 0 && row < int(h.rows));
    SortRowCrossings(xs, zs, n);
    // The row must be selected first, because WriteRowSpanHeights is given no relief row, only the
    // screen row, which is -1 when nothing is to be drawn.
    SelectWorkRowIndex(g, row);
    WriteRowSpanHeights(g, screen ? WorldYToScreenRow(float(rowY)) : -1, float(xs[0]), float(xs[1]), float(zs[0]),
                        float(zs[1]));
  }
}

// The quads of one profile part between two sections (a0 to c0, a1 to c1).
void FillGuideStrip(TReliefGrid& g, const TGuidePoint& a0, const TGuidePoint& c0, const TGuidePoint& a1,
                    const TGuidePoint& c1, const std::vector<TVectorRecord>& profile, bool variable, double base,
                    bool screen) {
  if (profile.size() < 2) return;
  const double w = double(profile.back().x) - profile.front().x;
  // The width divides every profile x, so a part that is vertical or runs backwards fills nothing.
  if (!(w > 0) || !std::isfinite(w)) return;
  for (size_t i = 1; i < profile.size(); ++i) {
    const TVectorRecord& p = profile[i - 1];
    const TVectorRecord& q = profile[i];
    // Two neighbouring profile points on both sections make one quad. The second section is taken
    // in reverse, q before p, so that the corners go round the outline instead of crossing over.
    const TGuideQuad quad{{GuideSectionPoint(a0, c0, p.x, p.y, w, variable, base),
                           GuideSectionPoint(a0, c0, q.x, q.y, w, variable, base),
                           GuideSectionPoint(a1, c1, q.x, q.y, w, variable, base),
                           GuideSectionPoint(a1, c1, p.x, p.y, w, variable, base)}};
    RasteriseSurfaceQuad(g, quad, screen);
  }
}

}  // namespace

// --- the computation ----------------------------------------------------------------------------------

bool FillGuideSurface(TReliefGrid& g, const TGuidePolyline& guide1, const TGuidePolyline& guide2,
                      const TGuidePolyline& zProfile, const std::vector<TVectorRecord>& profile,
                      const TGuideSurfaceParams& p, bool screen) {
  // The finer of the two cell sizes decides how close the sections may lie, so neither direction
  // is sampled too coarsely when the cells are not square.
  const double cell = std::min(double(g.header.stepX), double(g.header.stepY));
  TGuidePolyline s1, s2;
  BuildGuideCrossSections(guide1, guide2, p.resolution, cell, s1, s2);
  const size_t sections = std::min(s1.size(), s2.size());
  const bool withZ = zProfile.size() >= 2;
  std::vector<TVectorRecord> left, right;
  if (withZ) SplitGuideProfileAtApex(profile, left, right);
  const bool variable = p.variableHeight != 0;
  const double base = std::isfinite(p.baseHeight) ? p.baseHeight : 0;
  for (size_t k = 0; k + 1 < sections; ++k) {
    // Esc is checked once per pair of sections. The rows filled so far stay in the work buffer;
    // ErrorCode tells the caller to skip the scaling and report failure.
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      return false;
    }
    const TGuidePoint &a0 = s1[k], &c0 = s2[k], &a1 = s1[k + 1], &c1 = s2[k + 1];
    TGuidePoint m0, m1;
    // Both sections must meet the Z profile, as a strip needs the crossing at each of its ends.
    // Each half is then stretched over its own side, which puts the dividing point of the profile
    // on the Z profile.
    if (withZ && FindZProfileCrossing(a0, c0, zProfile, m0) && FindZProfileCrossing(a1, c1, zProfile, m1)) {
      FillGuideStrip(g, a0, m0, a1, m1, left, false, base, screen);
      FillGuideStrip(g, m0, c0, m1, c1, right, false, base, screen);
    } else {
      // Strips the Z profile does not reach use the undivided profile. Variable height applies
      // only when no Z profile exists at all, so one surface does not mix scaled and unscaled
      // strips.
      FillGuideStrip(g, a0, c0, a1, c1, profile, variable && !withZ, base, screen);
    }
  }
  return true;
}

namespace {

// A guide with arcs or curves as the line points along them; one of points
// alone as it is.
std::vector<TVectorRecord> GuideRecordsAsLines(const std::vector<TVectorRecord>& records) {
  // FillGuideSurface joins points by straight lines, so arcs and curves have to be divided into
  // points beforehand.
  return HoldsCurveRecords(records) ? ConvertRecordsToLines(records) : records;
}

}  // namespace

bool ComputeGuideCurveSurface(const std::vector<TVectorRecord>& guide1, const std::vector<TVectorRecord>& guide2,
                              const std::vector<TVectorRecord>& zProfile, const TGuideSurfaceParams& p,
                              bool interactive) {
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return false;
  const std::vector<TVectorRecord> profile = LoadGuideProfilePoints(p.profileName);
  // The result can be ignored because an abort also sets ErrorCode, which the scaling and the
  // return value below both test.
  FillGuideSurface(g, GuidePolylineOfRecords(GuideRecordsAsLines(guide1)),
                   GuidePolylineOfRecords(GuideRecordsAsLines(guide2)),
                   GuidePolylineOfRecords(GuideRecordsAsLines(zProfile)), profile, p, interactive);
  if (ErrorCode == 0 && p.targetHeight != 0 && std::isfinite(p.targetHeight))
    ScaleRelief16ToMaximum(g, p.targetHeight);
  // Reached after an abort too, so a work buffer that was opened is also closed. The mode decides
  // how the surface is combined with the relief.
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(p.mode));
  return ErrorCode == 0;
}

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

const TGeneratorKind kGuideSurfaceKind = {0, "_LEITKURVE", kGuideModeFlags, 0, kAnyContourState, true,
                                          kGeneratorPopupBelowPanel};

void SetGuideRow(TPopupList& list, int row, const std::string& caption, const char* key) {
  SetGeneratorRow(list, row, caption.substr(0, kGuideCaptionMax), key);
}

void FillGuideSurfaceRows(const TGuideSurfaceParams& p, TPopupList& list) {
  SetGuideRow(list, kGuideRowProfile, GetMessageText(kMsgGuideChooseProfile, -39), "OEFFNEN");
  SetGuideRow(list, kGuideRowResolution, "Rasteraufl\x94s.:" + ResolutionName(p.resolution), "_RASTERAUFLOES");
  SetGuideRow(list, kGuideRowVariable, std::string("Variable H\x94he:") + (p.variableHeight != 0 ? "JA" : "Nein"),
              "_VARHOEHE");
  SetGuideRow(list, kGuideRowBase, GetMessageText(kMsgGuideLower, -39) + ": " + FormatParamNumberFixed(p.baseHeight),
              "GrenzeUnten");
  SetGuideRow(list, kGuideRowTarget, "Zielh\x94he:" + FormatParamNumberFixed(p.targetHeight), "_ZIELHOEHE");
}

void ActOnGuideSurfaceRow(TGeneratorRun& run, TGuideSurfaceParams& p, int row) {
  const int textRow = GeneratorRowTextRow(kGuideSurfaceKind, row);
  switch (row) {
    case kGuideRowProfile: {
      std::string chosen = p.profileName;
      // The editor works on a copy of the name, so p keeps its profile until the file is known to
      // exist.
      ChooseGuideProfile(chosen, kPropertyLineMax, run.preview);
      // A cancelled editor leaves a new name without a file: the old one stays.
      if (!chosen.empty() && TestFileExists(chosen) != 0) p.profileName = run.profileName = chosen;
      break;
    }
    case kGuideRowResolution: p.resolution = int16_t(NextGuideResolution(p.resolution)); break;
    case kGuideRowVariable: p.variableHeight = p.variableHeight != 0 ? 0 : 1; break;
    case kGuideRowBase: InputValueOrPickHeight(GetMessageText(kMsgGuideLower, -39), p.baseHeight, textRow, 0); break;
    case kGuideRowTarget: {
      uint8_t code = 0;
      // A stored value outside the range is brought into it before the spin box opens: 1500 is
      // offered as 1000, a value that is not finite as 0.
      float v = std::isfinite(p.targetHeight) ? std::clamp(p.targetHeight, 0.0f, kGuideTargetMax) : 0.0f;
      AskSpinValue("Zielh\x94he", textRow, v, 0, kGuideTargetMax, kGuideTargetStep, code);
      if (std::isfinite(v)) p.targetHeight = std::clamp(v, 0.0f, kGuideTargetMax);
      break;
    }
    default: break;
  }
}

}  // namespace

void BuildGuideSurfacePopup(TGeneratorRun& run, const TGuideSurfaceParams& p, TPopupList& list) {
  BeginGeneratorPopup(kGuideSurfaceKind, list);
  list.title = kGuideDialogTitle;
  FillGuideSurfaceRows(p, list);
  EndGeneratorPopup(kGuideSurfaceKind, run, list);
}

namespace {

// The popup until OK (true) or cancel; the profile must load before OK is taken.
bool RunGuideSurfaceDialog(TGeneratorRun& run, TGuideSurfaceParams& p) {
  run.mode = p.mode;
  run.profileName = p.profileName;
  OpenGeneratorPanel(kGuideSurfaceKind, run);
  bool accepted = false;
  for (;;) {
    if (CloseRequested) break;
    TPopupList list;
    // Rebuilt on every pass, because the captions show the current values and the last action may
    // have changed them.
    BuildGuideSurfacePopup(run, p, list);
    const int row = RunGeneratorPopup(list);
    if (row == 0) break;
    if (row < 0) continue;
    // The mode rows are tried first. Of the remaining rows those before the OK row belong to this
    // kind, and anything else falls through to the OK check.
    if (ActOnGeneratorModeRow(kGuideSurfaceKind, run, row)) continue;
    if (row < run.okRow) {
      ActOnGuideSurfaceRow(run, p, row);
      continue;
    }
    // A profile that gives no points would store a band that is never there.
    if (!RequireProfileChosen(LoadGuideProfilePoints(p.profileName).size() >= 2)) continue;
    accepted = true;
    break;
  }
  CloseGeneratorPanel(run);
  // The mode rows change only run.mode, so it is copied back here. This also happens after a
  // cancel, when both callers discard p.
  p.mode = run.mode;
  return accepted;
}

// One contour marked by the user into records (its start first); further
// marked contours go back to the drawing selection. False when none.
bool PickGuideContour(const char* prompt, std::vector<TVectorRecord>& records) {
  records.clear();
  ClearVectorStore();
  ShowPromptLine(0, "", kGuidePromptBackground, kGuidePromptText);  // the last pick's prompt cleared
  ShowPromptLine(1, prompt, kGuidePromptBackground, kGuidePromptText);
  BeepSignal();
  SelectContoursWithMouse(kScratchStoreName, kGuideSelectFlags);
  std::vector<TVectorRecord> marked;
  ReadVectorRecords(kVectorStoreName, kGuideContourRecordMax, marked);
  // Finds the end of the first contour. With a contour of 5 records and one of 4 marked, end is 5:
  // the first five are kept and the other four go back. The store is then emptied so that the next
  // pick does not find this contour again.
  size_t end = marked.empty() ? 0 : 1;
  while (end < marked.size() && marked[end].type != kRecContourStart) ++end;
  records.assign(marked.begin(), marked.begin() + std::ptrdiff_t(end));
  if (end < marked.size())
    WriteVectorRecords(kScratchStoreName, marked.data() + end, marked.size() - end, true);
  EmptyVectorFile(kVectorStoreName);
  // A false result may still leave a lone contour start in records, which the callers have to hand
  // back.
  return records.size() >= 2;
}

// The contours back into the drawing selection, as they were picked.
void HandGuideContoursBack(const std::vector<TVectorRecord> (&parts)[3]) {
  // The parts are added one after another, so the store has to be empty first. Empty parts add
  // nothing, which lets this be called after any failed pick.
  EmptyVectorFile(kVectorStoreName);
  for (const auto& part : parts) WriteVectorRecords(kVectorStoreName, part.data(), part.size(), true);
}

void StoreGuideSurfaceContours(const std::vector<TVectorRecord> (&parts)[3]) {
  const std::vector<TVectorRecord> joined = JoinGuideSurfaceObject(parts);
  WriteVectorRecords(kVectorStoreName, joined.data(), joined.size(), false);
}

// Used just before the property line is written; ResolveGuideProfileName is its counterpart after
// reading. Computing needs the resolved name, so stripping must come after it.
void StripGuideProfileName(TGuideSurfaceParams& p) {
  if (!p.profileName.empty()) StripProjectFolder(p.profileName, kPropertyLineMax);
}

void ResolveGuideProfileName(TGuideSurfaceParams& p) {
  if (!p.profileName.empty()) ResolveProjectCurveFile(p.profileName, kPropertyLineMax);
}

void LoadGuideSurfaceContours(std::vector<TVectorRecord> (&parts)[3]) {
  std::vector<TVectorRecord> object;
  ReadVectorRecords(kVectorStoreName, -1, object);
  SplitGuideSurfaceObject(object, parts);
}

void EditGuideCurveSurface() {
  TGeneratorRun run;
  run.editing = true;
  std::vector<TVectorRecord> parts[3];
  LoadGuideSurfaceContours(parts);
  // The object's number from its start: a classification of the contours
  // would lose it when the guides are one closed and one open.
  run.objectNumber = parts[0].empty() ? 0 : OperationNumberOfRecord(parts[0][0]);
  TGuideSurfaceParams p;
  // With a number the stored parameters are loaded; without one the dialog starts from defaults,
  // and the start's z is set to 0 both in the store and in the copy held here, as the copy is
  // written back later.
  if (run.objectNumber > 0) {
    ReadGuideSurfaceParams(run.objectNumber, p);
    ResolveGuideProfileName(p);
  } else {
    ZeroFirstRecordZ();
    if (!parts[0].empty()) parts[0][0].z = 0;
  }
  const bool accepted = RunGuideSurfaceDialog(run, p);
  bool kept = false;
  if (accepted) {
    DeleteFileIfExists(kReliefSafetyCopyName);
    // The contours go into the store before the parameters, since the property line is written for
    // the object that file holds. No surface is computed here.
    StoreGuideSurfaceContours(parts);
    StripGuideProfileName(p);
    kept = WriteGuideSurfaceParams(kVectorStoreName, p);
  }
  FinishReliefGenerator(run, kept);
}

}  // namespace

// --- entry and replay -----------------------------------------------------------------------------------

void GenerateGuideCurveSurface(uint8_t mode) {
  if (mode == 0) {
    EditGuideCurveSurface();
    return;
  }
  if (!RequireCurrentRelief() || !RequireFreeObjectNumber()) return;
  std::vector<TVectorRecord> parts[3];
  TGeneratorRun run;
  if (!PickGuideContour(kGuidePromptFirst, parts[0])) {
    HandGuideContoursBack(parts);
    FinishReliefGenerator(run, false);
    return;
  }
  if (!PickGuideContour(kGuidePromptSecond, parts[1])) {
    HandGuideContoursBack(parts);
    FinishReliefGenerator(run, false);
    return;
  }
  // Picking nothing is allowed here and simply means a surface without Z profile, unlike the two
  // guides, where it ends the command.
  if (!PickGuideContour(kGuidePromptZ, parts[2]) && !parts[2].empty()) {
    // A lone start is no Z profile: it goes back where it came from.
    WriteVectorRecords(kScratchStoreName, parts[2].data(), parts[2].size(), true);
    parts[2].clear();
  }
  TGuideSurfaceParams p;
  if (!RunGuideSurfaceDialog(run, p)) {
    HandGuideContoursBack(parts);
    FinishReliefGenerator(run, false);
    return;
  }
  DeleteFileIfExists(kReliefSafetyCopyName);
  parts[0][0].z = 0;  // the chain gets a fresh object number
  // An inactive operation is stored with its contours and parameters but leaves the relief as it
  // is.
  if ((p.mode & kRelInactive) == 0) {
    ComputeGuideCurveSurface(parts[0], parts[1], parts[2], p, true);
    AfterGeneratorCompute();
  }
  StoreGuideSurfaceContours(parts);
  // Only now may the folder be taken off the name, because the computation above opens the profile
  // by it.
  StripGuideProfileName(p);
  const bool kept = WriteGuideSurfaceParams(kVectorStoreName, p);
  FinishReliefGenerator(run, kept);
}

// Computes a stored operation again without dialog or drawing. The work is handed over as a
// function, so ReplayGeneratorOperation can do its part around it.
void ReplayGuideCurveSurface(int32_t n) {
  TGuideSurfaceParams p;
  ReadGuideSurfaceParams(n, p);
  ReplayGeneratorOperation(n, p.mode, [&] {
    // Kept for the message: if resolving leaves the name empty, the user still sees the one that
    // was stored.
    const std::string stored = p.profileName;
    ResolveGuideProfileName(p);
    if (p.profileName.empty() || GetFileByteSize(p.profileName) <= 1) {
      ShowFileNameMessage(p.profileName.empty() ? stored : p.profileName);
      return;
    }
    std::vector<TVectorRecord> parts[3];
    LoadGuideSurfaceContours(parts);
    // Both guides need a start and at least one more point; the Z profile may be empty.
    if (parts[0].size() > 1 && parts[1].size() > 1) ComputeGuideCurveSurface(parts[0], parts[1], parts[2], p, false);
  });
}
