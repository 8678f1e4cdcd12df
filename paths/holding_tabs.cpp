// Holding tabs; see holding_tabs.h.
//
// Sections: settings - checks - the methods on one contour - the whole
// layer - the forms - the command.
#include "paths/holding_tabs.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "paths/circle_paths.h"
#include "paths/lead_moves.h"
#include "paths/passed_contours.h"
#include "paths/path_block_list.h"
#include "paths/record_lanes.h"
#include "paths/sideways_offset.h"
#include "paths/tool_table.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/prompt_strip.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr uint16_t kGeneralBlockSizeTab = 153;
static_assert(kTabMethodAt < kGeneralBlockSizeTab);

// Messages.
constexpr int16_t kMsgNoDataTab = 42, kMsgPickPointTab = 32;
constexpr int16_t kMsgToolHeadTab = 4960, kMsgNoTipTab = 1032, kMsgNoStationTab = 1034, kMsgLayerTab = 1511;
constexpr int16_t kMsgAttentionTab = 5700, kMsgNoDepthTab = 978, kMsgTabTooHighTab = 2845;
constexpr int16_t kMsgTooShortTab = 2361, kMsgOnly3DTab = 2362, kMsgOpenTab = 1508;
constexpr int16_t kMsgNoBlocks1Tab = 3744, kMsgNoBlocks2Tab = 3745;
constexpr int16_t kMsgFormTitleTab = 2345, kMsgWidthTab = 2346, kMsgHeightTab = 2347, kMsgMethodTab = 2944;
constexpr int16_t kMsgMethod1Tab = 2945;
constexpr int16_t kMsgToolPopupTab = 1782;
// A contour cut in passes whose passes cannot be read back.
constexpr int16_t kMsgPassesUnreadTab = 7400, kMsgNoTabSetTab = 7401;
// A path with a lead: the stretch over its attach point, or on the lead.
constexpr int16_t kMsgAttachInTabTab = 7403, kMsgTabCutThroughTab = 7404, kMsgTabOnLeadTab = 7405;
// The path runs over the tab's stretch elsewhere at depth.
constexpr int16_t kMsgCutElsewhereTab = 7841;
// Points compared while looking for a lead's loop, at most.
constexpr int64_t kMostLoopComparisonsTab = 20000000;

constexpr float kLeastTipTab = 0.01f, kLeastDepthTab = 0.01f;
constexpr double kSamePointTab = 0.001;
constexpr int kOutlineColourTab = 12;
// The second outline lies this much farther out, so that the outline is closed.
constexpr double kOutlineGapTab = 0.02;

bool IsPointTab(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint || type == kRecContourStart; }

TVectorRecord TabPoint(uint8_t type, double x, double y, double z = 0) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

// A copy with a negative z set to 0.
TVectorRecord ClampedTab(TVectorRecord r) {
  if (r.z < 0) r.z = 0;
  return r;
}

void ShowLinesTab(std::initializer_list<int16_t> numbers) {
  std::string text;
  for (int16_t n : numbers) {
    if (!text.empty()) text += "\r\n";
    text += GetMessageLine(n);
  }
  ShowTitledMessage(text);
}

// Offsets a polyline sideways through the stepped offset.
std::vector<TVectorRecord> OffsetStretchTab(const std::vector<TVectorRecord>& stretch, double d) {
  TVectorArray in{}, out{};
  if (!AllocVectorBuffer(in, int32_t(stretch.size()))) return {};
  std::copy(stretch.begin(), stretch.end(), in.records);
  in.count = int32_t(stretch.size());
  OffsetPathsInSteps(in, out, 1, d);
  std::vector<TVectorRecord> result(out.records, out.records + out.count);
  FreeVectorBuffer(in);
  FreeVectorBuffer(out);
  return result;
}

// After the stretch was raised: the tool cuts at its depth up to the
// stretch and rises there vertically, instead of climbing along the path
// before it. The path is path[from, end).
void StepUpAtStretch(std::vector<TVectorRecord>& path, float raised, size_t from) {
  size_t k = path.size();
  while (k > from && path[k - 1].type == kRec3DPoint && path[k - 1].z == raised) --k;
  if (k == from || k == path.size()) return;
  const TVectorRecord& before = path[k - 1];
  if (!IsLineOr3DPointType(before.type)) return;
  TVectorRecord step = before;
  step.x = path[k].x;
  step.y = path[k].y;
  if (step.x == before.x && step.y == before.y) return;
  path.insert(path.begin() + long(k), step);
}

// The last length of the path (path[from, end)) raised to D - H; refused
// (and nothing changed): a 3D point lies there.
void RaiseStretch(std::vector<TVectorRecord>& path, const TTabValues& v, bool& refused, size_t from = 0) {
  const float raised = v.depth - v.height;
  SetPathEndDepth(path, refused, raised, v.length, from);
  if (!refused) StepUpAtStretch(path, raised, from);
}

}  // namespace

// --- settings ------------------------------------------------------------------------------------

void LoadTabSettings(TTabSettings& s) {
  uint8_t block[kGeneralBlockSizeTab];
  GetParamBlock(0, block, sizeof block);
  std::memcpy(&s.width, block + kTabWidthAt, 4);
  std::memcpy(&s.height, block + kTabHeightAt, 4);
  s.method = block[kTabMethodAt];
  if (!std::isfinite(s.width) || s.width < 0.001f || s.width > 1000) s.width = 1.0f;
  if (!std::isfinite(s.height) || s.height < 0.001f || s.height > 1000) s.height = 0.2f;
  if (s.method == 0 || s.method > 4) s.method = 1;
}

void StoreTabSettings(const TTabSettings& s) {
  uint8_t block[kGeneralBlockSizeTab];
  GetParamBlock(0, block, sizeof block);
  std::memcpy(block + kTabWidthAt, &s.width, 4);
  std::memcpy(block + kTabHeightAt, &s.height, 4);
  block[kTabMethodAt] = s.method;
  PutParamBlock(0, block, sizeof block);
}

// --- checks --------------------------------------------------------------------------------------

bool CheckTabTool(const TToolRecord& tool, float height) {
  // The tool head names the layer whose tool it is, as the other tool checks do.
  const auto showToolFault = [](int16_t fault) {
    ShowTitledMessage(GetMessageText(kMsgLayerTab, -39) + " " + std::to_string(CurrentLayer) + "  " +
                      GetMessageLine(kMsgToolHeadTab) + "\r\n" + GetMessageLine(fault));
  };
  if (!(tool.tipRadius >= kLeastTipTab)) {
    showToolFault(kMsgNoTipTab);
    return false;
  }
  if (!(tool.plungeDepth >= kLeastDepthTab) || tool.plungeDepth < height) {
    ShowLinesTab({kMsgAttentionTab, kMsgNoDepthTab, kMsgTabTooHighTab});
    return false;
  }
  if (tool.changeStation == 0) {
    showToolFault(kMsgNoStationTab);
    return false;
  }
  return true;
}

bool PrepareTabValues(const TToolRecord& tool, float width, float height, TTabValues& v) {
  TToolRecord copy = tool;
  v.depth = tool.plungeDepth;
  v.tipRadius = tool.tipRadius;
  v.angle = tool.angle;
  v.cutRadius = ComputeToolRadiusAtDepth(copy);
  v.width = width;
  v.height = height;
  v.length = 2 * v.tipRadius + width;
  return tool.changeStation != 0 && v.depth >= height && v.tipRadius >= kLeastTipTab && std::isfinite(v.length);
}

bool CheckTabContour(const std::vector<TVectorRecord>& contour, float length) {
  double sum = 0;
  bool have = false;
  double px = 0, py = 0;
  const TVectorRecord* first = nullptr;
  const TVectorRecord* last = nullptr;
  for (const TVectorRecord& r : contour) {
    if (!IsPointTab(r.type)) continue;
    if (IsLineOr3DPointType(r.type) && have) sum += std::hypot(r.x - px, r.y - py);
    px = r.x, py = r.y, have = true;
    if (!first) first = &r;
    last = &r;
  }
  bool ok = true;
  if (!(sum > 5.0 * length)) {
    ShowMessageNumber(kMsgTooShortTab);
    ok = false;
  }
  if (!first || first == last || std::hypot(first->x - last->x, first->y - last->y) > kSamePointTab) {
    ShowMessageNumber(kMsgOpenTab);
    ok = false;
  }
  return ok;
}

bool FindTabAttachPoint(const std::vector<TVectorRecord>& contour, int32_t i, double px, double py, double& fx,
                        double& fy) {
  if (i < 1 || size_t(i) >= contour.size()) return false;
  const TVectorRecord& s = contour[size_t(i) - 1];
  const TVectorRecord& e = contour[size_t(i)];
  const double dx = double(e.x) - s.x, dy = double(e.y) - s.y, len2 = dx * dx + dy * dy;
  if (!(len2 > 0) || !std::isfinite(len2)) return false;
  const double t = std::clamp(((px - s.x) * dx + (py - s.y) * dy) / len2, 0.0, 1.0);
  fx = s.x + t * dx;
  fy = s.y + t * dy;
  return true;
}

// --- the methods on one contour -----------------------------------------------------------------

bool TabCutByPathElsewhere(const std::vector<TVectorRecord>& path, float depth) {
  return RunCutsIntoTab(path, 0, path.size(), path, 0, path.size(), depth);
}

void BuildTabAtPickedPoint(const std::vector<TVectorRecord>& contour, int32_t i, double fx, double fy,
                           const TTabValues& v, std::vector<TVectorRecord>& out, bool& refused) {
  out.clear();
  out.reserve(contour.size() + 10);
  out.push_back(TabPoint(kRecContourStart, fx, fy));
  const size_t n = contour.size();
  const size_t from = std::clamp<size_t>(size_t(std::max(i, 1)), 1, n);
  for (size_t k = from; k < n; ++k) out.push_back(ClampedTab(contour[k]));
  // A path that ends above the depth comes down before it runs on.
  if (out.back().type == kRec3DPoint && out.back().z < v.depth - 0.001f)
    out.push_back(TabPoint(kRecLinePoint, out.back().x, out.back().y));
  for (size_t k = 1; k < from && k < n; ++k) out.push_back(ClampedTab(contour[k]));
  out.push_back(TabPoint(kRecLinePoint, fx, fy));
  RaiseStretch(out, v, refused);
}

void BuildTabAtContourEnd(const std::vector<TVectorRecord>& contour, const TTabValues& v,
                          std::vector<TVectorRecord>& out, bool& refused) {
  out = contour;
  for (TVectorRecord& r : out)
    if (r.type == kRecLinePoint) r.z = 0;
  RaiseStretch(out, v, refused);
}

namespace {

// The point at distance d from F walking backwards (back true) or forwards
// along the closed contour, with the points passed on the way (in walking
// order).
void WalkContourTab(const std::vector<TVectorRecord>& c, int32_t i, double fx, double fy, double d, bool back,
                 std::vector<TVectorRecord>& passed, double& ex, double& ey) {
  const int32_t last = int32_t(c.size()) - 1;
  double x = fx, y = fy;
  // Backwards the next vertex is S (i - 1), forwards E (i).
  int32_t k = back ? i - 1 : i;
  for (int32_t guard = 0; guard <= 2 * last + 2; ++guard) {
    const double nx = c[size_t(k)].x, ny = c[size_t(k)].y;
    const double seg = std::hypot(nx - x, ny - y);
    if (seg >= d && seg > 0) {
      ex = x + (nx - x) * d / seg;
      ey = y + (ny - y) * d / seg;
      return;
    }
    d -= seg;
    x = nx, y = ny;
    passed.push_back(TabPoint(kRecLinePoint, x, y));
    if (back) {
      k = k - 1;
      if (k < 0) k = last - 1;  // record 0 is the last one again
    } else {
      k = k + 1;
      if (k > last) k = 1;
    }
  }
  ex = x, ey = y;
}

}  // namespace

void BuildTabOutline(const std::vector<TVectorRecord>& contour, int32_t i, double fx, double fy,
                     const TTabValues& v, std::vector<TVectorRecord>& stretch, std::vector<TVectorRecord>& out) {
  stretch.clear();
  out.clear();
  if (contour.size() < 3 || i < 1 || size_t(i) >= contour.size()) return;
  std::vector<TVectorRecord> before, after;
  double x1 = fx, y1 = fy, x2 = fx, y2 = fy;
  WalkContourTab(contour, i, fx, fy, v.length / 2, true, before, x1, y1);
  WalkContourTab(contour, i, fx, fy, v.length / 2, false, after, x2, y2);
  stretch.push_back(TabPoint(kRecContourStart, x1, y1));
  for (auto it = before.rbegin(); it != before.rend(); ++it) stretch.push_back(*it);
  stretch.push_back(TabPoint(kRecLinePoint, fx, fy));
  stretch.insert(stretch.end(), after.begin(), after.end());
  stretch.push_back(TabPoint(kRecLinePoint, x2, y2));
  const double w = 2 * (v.tipRadius + (v.depth - v.height) * std::tan(v.angle * M_PI / 180.0));
  const std::vector<TVectorRecord> near = OffsetStretchTab(stretch, -w);
  std::vector<TVectorRecord> far = OffsetStretchTab(stretch, -w - kOutlineGapTab);
  if (near.empty() || far.empty()) return;
  out = near;
  for (auto it = far.rbegin(); it != far.rend(); ++it) {
    TVectorRecord r = *it;
    if (r.type == kRecContourStart) r.type = kRecLinePoint;
    out.push_back(r);
  }
  TVectorRecord close = near.front();
  close.type = kRecLinePoint;
  out.push_back(close);
}

// --- a path with a lead -------------------------------------------------------------------------

bool FindLeadLoop(const std::vector<TVectorRecord>& path, int32_t& from, int32_t& to) {
  return FindLeadLoop(path.data(), path.size(), from, to);
}

bool FindLeadLoop(const TVectorRecord* path, size_t count, int32_t& from, int32_t& to) {
  from = to = -1;
  auto same = [&](int32_t a, int32_t b) {
    return std::hypot(double(path[size_t(a)].x) - path[size_t(b)].x, double(path[size_t(a)].y) - path[size_t(b)].y) <=
           kSamePointTab;
  };
  // A closed path (the most) has no loop: told before the points are gathered.
  size_t firstPoint = 0, lastPoint = count;
  while (firstPoint < count && !IsPointTab(path[firstPoint].type)) ++firstPoint;
  while (lastPoint > firstPoint && !IsPointTab(path[lastPoint - 1].type)) --lastPoint;
  if (firstPoint == count || same(int32_t(firstPoint), int32_t(lastPoint - 1))) return false;
  std::vector<int32_t> points;
  for (size_t k = firstPoint; k < lastPoint; ++k)
    if (IsPointTab(path[k].type)) points.push_back(int32_t(k));
  if (points.size() < 5) return false;
  // The loop's last point is the last point met before (the lead-out's
  // points never are); its first the first point there.
  int64_t compared = 0;
  for (size_t e = points.size(); e-- > 3;) {
    for (size_t b = 0; b + 3 <= e; ++b) {
      if (++compared > kMostLoopComparisonsTab) return false;
      if (!same(points[b], points[e])) continue;
      from = points[b];
      to = points[e];
      return true;
    }
  }
  return false;
}

TLeadLoopTab BuildTabOnLeadLoop(const std::vector<TVectorRecord>& path, int32_t from, int32_t to, int32_t i,
                                double fx, double fy, const TTabValues& v, std::vector<TVectorRecord>& out) {
  out.clear();
  if (from < 0 || i <= from || i > to || size_t(to) >= path.size()) return kLeadLoopTabOffLoop;
  // The loop's length up to F: the stretch must end there without reaching back over the attach point.
  double along = 0;
  for (int32_t k = from + 1; k < i; ++k)
    along += std::hypot(double(path[size_t(k)].x) - path[size_t(k) - 1].x,
                        double(path[size_t(k)].y) - path[size_t(k) - 1].y);
  along += std::hypot(fx - path[size_t(i) - 1].x, fy - path[size_t(i) - 1].y);
  if (along < double(v.length) - kSamePointTab) return kLeadLoopTabOverLead;
  std::vector<TVectorRecord> head(path.begin(), path.begin() + i);
  const TVectorRecord& before = head.back();
  if (std::hypot(fx - before.x, fy - before.y) > kSamePointTab) head.push_back(TabPoint(kRecLinePoint, fx, fy));
  bool refused = false;
  RaiseStretch(head, v, refused);
  if (refused) return kLeadLoopTabOn3D;
  out = head;
  // Down at F before the path runs on at its depth (also when F lies inside
  // the loop's last segment: the rest of that segment is cut at depth).
  size_t next = size_t(i);
  if (next < path.size() && std::hypot(fx - path[next].x, fy - path[next].y) <= kSamePointTab) ++next;
  if (next < path.size()) out.push_back(TabPoint(kRecLinePoint, fx, fy));
  out.insert(out.end(), path.begin() + long(next), path.end());
  // A ramp lead comes down along the loop's end: through the stretch there
  // it would cut the tab; so would an arc lead-in or lead-out swinging
  // across the stretch at a sharp corner. The lead-out follows the loop's
  // end, kept as it was at the end of out (F pushed before it when the
  // stretch ends there).
  const size_t outFrom = out.size() - (path.size() - std::max(next, size_t(to))) - (next > size_t(to) ? 1 : 0);
  if (RunCutsIntoTab(out, 0, size_t(from) + 1, out, size_t(from), out.size(), v.depth) ||
      RunCutsIntoTab(out, outFrom, out.size(), out, size_t(from), outFrom + 1, v.depth)) {
    out.clear();
    return kLeadLoopTabOnLeadRamp;
  }
  if (TabCutByPathElsewhere(out, v.depth)) {
    out.clear();
    return kLeadLoopTabCutElsewhere;
  }
  return kLeadLoopTabBuilt;
}

// --- the whole layer ------------------------------------------------------------------------------

namespace {

// The tab at the end of one contour of a layer (method 3). On a path with a
// lead it ends where the loop ends, before the lead-out, as method 2 sets
// it there; else it is the contour's last stretch.
// A refused tab leaves the contour as it was.
enum TEndTabLayer : uint8_t {
  kEndTabBuiltLayer = 0,
  kEndTabOn3DLayer = 1,
  kEndTabShortLoopLayer = 2,
  kEndTabOnLeadLayer = 3,
  kEndTabCutElsewhereLayer = 4
};

// scratch: a buffer kept by the caller from one contour to the next.
TEndTabLayer RaiseContourEndTab(std::vector<TVectorRecord>& contour, const TTabValues& v,
                                std::vector<TVectorRecord>& scratch) {
  int32_t from = 0, to = 0;
  if (FindLeadLoop(contour, from, to)) {
    std::vector<TVectorRecord> worked;
    const TVectorRecord end = contour[size_t(to)];
    switch (BuildTabOnLeadLoop(contour, from, to, to, end.x, end.y, v, worked)) {
      case kLeadLoopTabBuilt: contour.swap(worked); return kEndTabBuiltLayer;
      case kLeadLoopTabOverLead: return kEndTabShortLoopLayer;
      case kLeadLoopTabOn3D: return kEndTabOn3DLayer;
      case kLeadLoopTabOffLoop:
      case kLeadLoopTabOnLeadRamp: return kEndTabOnLeadLayer;
      case kLeadLoopTabCutElsewhere: return kEndTabCutElsewhereLayer;
    }
    return kEndTabOn3DLayer;
  }
  std::vector<TVectorRecord>& worked = scratch;
  worked.assign(contour.begin(), contour.end());
  bool refused = false;
  RaiseStretch(worked, v, refused);
  if (refused) return kEndTabOn3DLayer;
  // A contour running back over its last stretch would cut the tab through.
  if (TabCutByPathElsewhere(worked, v.depth)) return kEndTabCutElsewhereLayer;
  contour.swap(worked);
  return kEndTabBuiltLayer;
}

// The same on the contour at the end of out (from out[at]), worked in
// place; a refused tab may leave it changed (the caller copies it again).
// flat: the contour held no 3D point before.
TEndTabLayer RaiseContourEndTabInPlace(std::vector<TVectorRecord>& out, size_t at, bool flat, const TTabValues& v,
                                       std::vector<TVectorRecord>& scratch) {
  int32_t from = 0, to = 0;
  if (FindLeadLoop(out.data() + at, out.size() - at, from, to)) {
    std::vector<TVectorRecord> contour(out.begin() + long(at), out.end());
    const TEndTabLayer outcome = RaiseContourEndTab(contour, v, scratch);
    out.resize(at);
    out.insert(out.end(), contour.begin(), contour.end());
    return outcome;
  }
  bool refused = false;
  RaiseStretch(out, v, refused, at);
  if (refused) return kEndTabOn3DLayer;
  // A contour running back over its last stretch would cut the tab through.
  // On a flat contour the raised stretch is its only run of 3D points, at
  // its end: the check looks for pieces there alone.
  // The stretch's own segments run at its top and cut none of its pieces:
  // the run ends with the segment that reaches the stretch.
  size_t stretchFirst = at, runEnd = out.size();
  if (flat) {
    stretchFirst = out.size();
    while (stretchFirst > at && out[stretchFirst - 1].type == kRec3DPoint) --stretchFirst;
    runEnd = stretchFirst + 1;
  }
  if (RunCutsIntoTab(out, at, runEnd, out, stretchFirst, out.size(), v.depth)) return kEndTabCutElsewhereLayer;
  return kEndTabBuiltLayer;
}

#if defined(TORV_RECORD_LANES_AVX512)
bool HasWideTypeScanTab() { return HasRecordLanesAvx512(); }

// The types of eight records picked from their 128 bytes into bytes 0-7.
struct TTypePickTab {
  uint8_t at[64];
};
constexpr TTypePickTab MakeTypePickTab() {
  TTypePickTab p{};
  for (int j = 0; j < 64; ++j) p.at[j] = uint8_t(int(kVectorRecordSize) * (j % 8) + int(offsetof(TVectorRecord, type)));
  return p;
}
constexpr TTypePickTab kTypePickTab = MakeTypePickTab();

// The bytes of the z of the records of an 8-bit mask among eight records
// (104 bytes), as two 64-bit masks.
struct TZBytesTab {
  uint64_t low[256], high[256];
};
constexpr TZBytesTab MakeZBytesTab() {
  TZBytesTab t{};
  for (int m = 0; m < 256; ++m)
    for (int j = 0; j < 8; ++j)
      if (m & (1 << j))
        for (int b = 0; b < 4; ++b) {
          const int at = int(kVectorRecordSize) * j + int(offsetof(TVectorRecord, z)) + b;
          (at < 64 ? t.low[m] : t.high[m]) |= uint64_t(1) << (at % 64);
        }
  return t;
}
constexpr TZBytesTab kZBytesTab = MakeZBytesTab();
static_assert(kVectorRecordSize * 8 <= 128);

// The types of the records r[g, g + 8) (those below n) as bytes 0-7; live
// gets the lanes of the records that are there. No byte after record n - 1
// is read.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i TypesOfEightTab(const TVectorRecord* r,
                                                                                     size_t n, size_t g,
                                                                                     __mmask64& live) {
  const char* bytes = reinterpret_cast<const char*>(r + g);
  const __m512i pick = _mm512_loadu_si512(kTypePickTab.at);
  if (n - g >= 8) {  // a whole group: its first 64 bytes and 40 more
    live = 0xFF;
    constexpr __mmask64 kRest = (__mmask64(1) << (8 * kVectorRecordSize - 64)) - 1;
    return _mm512_permutex2var_epi8(_mm512_loadu_si512(bytes), pick, _mm512_maskz_loadu_epi8(kRest, bytes + 64));
  }
  live = (__mmask64(1) << (n - g)) - 1;
  return PickEightRecordsBytes(r, n, g, pick);
}

// How many records from r[0] on (of n) are line or 3D points, eight a step.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t ContourPointsWideTab(const TVectorRecord* r,
                                                                                   size_t n) {
  const __m512i line = _mm512_set1_epi8(char(kRecLinePoint)), raised = _mm512_set1_epi8(char(kRec3DPoint));
  for (size_t g = 0; g < n; g += 8) {
    __mmask64 live = 0;
    const __m512i types = TypesOfEightTab(r, n, g, live);
    const __mmask64 point =
        _mm512_mask_cmpeq_epi8_mask(live, types, line) | _mm512_mask_cmpeq_epi8_mask(live, types, raised);
    if (point != live) return g + size_t(__builtin_ctzll(~point));
  }
  return n;
}

// The z of the line points among from[0, n) cleared in their copy, eight
// records a step; whether none of them is a 3D point.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) bool ClearLinePointZWideTab(const TVectorRecord* from,
                                                                                   TVectorRecord* copy, size_t n) {
  const __m512i line = _mm512_set1_epi8(char(kRecLinePoint)), raised = _mm512_set1_epi8(char(kRec3DPoint));
  const __m512i zero = _mm512_setzero_si512();
  __mmask64 any3D = 0;
  for (size_t g = 0; g < n; g += 8) {
    __mmask64 live = 0;
    const __m512i types = TypesOfEightTab(from, n, g, live);
    const unsigned lines = unsigned(_mm512_mask_cmpeq_epi8_mask(live, types, line));
    any3D |= _mm512_mask_cmpeq_epi8_mask(live, types, raised);
    char* bytes = reinterpret_cast<char*>(copy + g);
    _mm512_mask_storeu_epi8(bytes, kZBytesTab.low[lines], zero);
    if (kZBytesTab.high[lines] != 0) _mm512_mask_storeu_epi8(bytes + 64, kZBytesTab.high[lines], zero);
  }
  return any3D == 0;
}
#endif

bool WideTypeScanTab() {
#if defined(TORV_RECORD_LANES_AVX512)
  return TabScanWidestLoop >= 512 && HasWideTypeScanTab();
#else
  return false;
#endif
}

// How many records from in[first] on are line or 3D points.
size_t ContourPointsTab(const std::vector<TVectorRecord>& in, size_t first) {
#if defined(TORV_RECORD_LANES_AVX512)
  if (WideTypeScanTab()) return ContourPointsWideTab(in.data() + first, in.size() - first);
#endif
  size_t j = first;
  while (j < in.size() && (in[j].type == kRecLinePoint || in[j].type == kRec3DPoint)) ++j;
  return j - first;
}

// Appends in[first, end) to out, line points at z 0; whether none of them
// is a 3D point.
bool AppendContourTab(const std::vector<TVectorRecord>& in, size_t first, size_t end,
                      std::vector<TVectorRecord>& out) {
  const size_t at = out.size();
  out.insert(out.end(), in.begin() + long(first), in.begin() + long(end));
  // The types are read from in: loads of the copy just stored would wait
  // for its stores.
  TVectorRecord* const copy = out.data() + at - first;
#if defined(TORV_RECORD_LANES_AVX512)
  if (WideTypeScanTab()) return ClearLinePointZWideTab(in.data() + first, copy + first, end - first);
#endif
  bool flat = true;
  for (size_t k = first; k < end; ++k) {
    const uint8_t type = in[k].type;
    if (type == kRecLinePoint) copy[k].z = 0;
    else flat = flat && type != kRec3DPoint;
  }
  return flat;
}

void CountEndTabLayer(TEndTabLayer outcome, TLayerTabsResult& result) {
  if (outcome == kEndTabOn3DLayer) ++result.on3D;
  if (outcome == kEndTabShortLoopLayer) ++result.shortLoops;
  if (outcome == kEndTabOnLeadLayer) ++result.onLead;
  if (outcome == kEndTabCutElsewhereLayer) ++result.cutElsewhere;
}

// The pass that starts at a record of the layer: its contour (an index
// into the contours found in passes) and its place among their passes.
struct TPassAtLayer {
  int32_t contour = -1, pass = -1;
};

// The contours of a layer's records cut in passes: those of the blocks
// with the passes mark, or in a layer without blocks (which holds no mark)
// the contours of 3D points with deeper copies starting where they start.
void FindPassedContoursOfLayer(const std::vector<TVectorRecord>& in, const std::vector<TPathBlockSpan>& blocks,
                               std::vector<TPassedContour>& passed, int32_t& unreadable) {
  passed.clear();
  unreadable = 0;
  auto collect = [&](int32_t first, int32_t end, size_t leastPasses) {
    if (end <= first) return;
    const std::vector<TVectorRecord> body(in.begin() + first, in.begin() + end);
    std::vector<TPassedContour> found;
    int32_t notRead = 0;
    FindAllPassedContours(body, leastPasses, found, notRead);
    unreadable += notRead;
    for (TPassedContour& c : found) {
      for (int32_t& f : c.firsts) f += first;
      for (int32_t& e : c.ends) e += first;
      passed.push_back(std::move(c));
    }
  };
  if (blocks.empty()) collect(0, int32_t(in.size()), 2);
  for (const TPathBlockSpan& s : blocks) {
    const size_t kind = size_t(s.first) + 9;
    if (kind >= in.size() || in[kind].type != kRecTool6 || !(in[kind].y > 0)) continue;
    collect(s.first + int32_t(kPathBlockHeaderRecords), s.closing >= 0 ? s.closing : s.end, 1);
  }
}

// The tabs added points: each block of out (placed: where the blocks of in
// were copied) counts its records anew. Blocks whose places were not all
// seen are looked for in out again.
void RecountBlocksOfLayer(const std::vector<TPathBlockSpan>& blocks, std::vector<TPathBlockSpan>& placed,
                          std::vector<TVectorRecord>& out) {
  for (size_t k = 0; k < blocks.size(); ++k) {
    if (placed[k].first < 0 || (placed[k].closing >= 0) != (blocks[k].closing >= 0)) {
      placed = FindPathBlocks(out);
      break;
    }
  }
  for (const TPathBlockSpan& s : placed)
    if (s.closing >= 0) SetRecordZInt(out[size_t(s.first)], s.closing + 1 - s.first);
}

}  // namespace

TLayerTabsResult InsertTabsInLayerRecords(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out,
                                          const TToolRecord& layerTool, float width, float height) {
  TLayerTabsResult result;
  out.clear();
  out.reserve(in.size() + in.size() / 16 + 16);
  std::vector<TPassedContour> passed;
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(in);
  FindPassedContoursOfLayer(in, blocks, passed, result.unreadable);
  // Where each block's header and closing record land in out: both are
  // copied as they are, and the tabs add points alone, so the blocks of out
  // are those of in at these places.
  std::vector<TPathBlockSpan> outBlocks(blocks.size(), TPathBlockSpan{-1, -1, -1});
  size_t nextBlock = 0;  // the first block not yet passed
  std::vector<TPassAtLayer> passAt;
  if (!passed.empty()) {
    passAt.assign(in.size(), TPassAtLayer{});
    for (size_t c = 0; c < passed.size(); ++c)
      for (size_t k = 0; k < passed[c].firsts.size(); ++k) {
        assert(size_t(passed[c].firsts[k]) < in.size() && passed[c].ends[k] > passed[c].firsts[k]);
        passAt[size_t(passed[c].firsts[k])] = TPassAtLayer{int32_t(c), int32_t(k)};
      }
  }
  // Each contour in passes: its one-depth path with the tab (tabbed), or
  // kept as it was (the tool unusable at its depth, the tab refused).
  std::vector<std::vector<TVectorRecord>> tabbed(passed.size());
  std::vector<uint8_t> judged(passed.size(), 0);

  TToolRecord tool = layerTool;
  TTabValues v;
  bool usable = PrepareTabValues(tool, width, height, v);
  bool toolChanged = false;
  // A block's tool is told unusable once, whatever its contours.
  bool toolTold = false;
  std::vector<TVectorRecord> scratch;
  // The contour worked at the end of out: its first record there and its
  // records in in (none: at kNoContour).
  constexpr size_t kNoContour = SIZE_MAX;
  size_t contourAt = kNoContour, sourceFirst = 0, sourceEnd = 0;
  bool flat = false;
  auto flush = [&]() {
    if (contourAt == kNoContour) return;
    const size_t at = contourAt;
    contourAt = kNoContour;
    if (toolChanged) {
      // A block's tool is judged once, at its first contour.
      toolChanged = false;
      usable = PrepareTabValues(tool, width, height, v);
      if (!usable && !toolTold) CheckTabTool(tool, height);
      toolTold = toolTold || !usable;
    }
    if (!usable) return;
    const TEndTabLayer outcome = RaiseContourEndTabInPlace(out, at, flat, v, scratch);
    CountEndTabLayer(outcome, result);
    // A refused stretch leaves the contour as it was.
    if (outcome != kEndTabBuiltLayer) {
      out.resize(at);
      AppendContourTab(in, sourceFirst, sourceEnd, out);
    }
  };
  for (size_t i = 0; i < in.size();) {
    if (!passAt.empty() && passAt[i].contour >= 0) {
      // A pass of a contour in passes: the tab is set on its one-depth path
      // with the block's tool at the passes' deepest level, and the pass is
      // cut again from it in its place.
      flush();
      const size_t c = size_t(passAt[i].contour), k = size_t(passAt[i].pass);
      const TPassedContour& found = passed[c];
      if (judged[c] == 0) {
        judged[c] = 1;
        TToolRecord atDepth = tool;
        atDepth.plungeDepth = float(found.depth);
        TTabValues pv;
        if (!PrepareTabValues(atDepth, width, height, pv)) {
          if (!toolTold) CheckTabTool(atDepth, height);
          toolTold = true;
        } else {
          std::vector<TVectorRecord> path = found.path;
          const TEndTabLayer outcome = RaiseContourEndTab(path, pv, scratch);
          CountEndTabLayer(outcome, result);
          if (outcome == kEndTabBuiltLayer) tabbed[c] = std::move(path);
        }
      }
      if (tabbed[c].empty()) {
        out.insert(out.end(), in.begin() + found.firsts[k], in.begin() + found.ends[k]);
      } else if (!CutPassesAgain(tabbed[c], {found.passes[k]}, found.depth, out)) {
        result.stopped = true;
        return result;
      }
      i = size_t(found.ends[k]);
      continue;
    }
    const TVectorRecord& r = in[i++];
    switch (r.type) {
      case kRecContourStart: {
        flush();
        // The contour's points copied in one step to the end of out, where
        // the tab is worked, up to the next record of another kind or a pass
        // of a contour in passes; line points at z 0.
        size_t j = i;
        if (passAt.empty()) {
          j += ContourPointsTab(in, i);
        } else {
          while (j < in.size() && (in[j].type == kRecLinePoint || in[j].type == kRec3DPoint) &&
                 passAt[j].contour < 0)
            ++j;
        }
        contourAt = out.size();
        sourceFirst = i - 1;
        sourceEnd = j;
        flat = AppendContourTab(in, sourceFirst, sourceEnd, out);
        i = j;
        break;
      }
      case kRecLinePoint:
        // Copied whole and z cleared in place (a copy changed on the stack
        // first stalls the store to the vector). A contour's points were
        // taken with its start: none is open here.
        flush();
        out.push_back(r);
        out.back().z = 0;
        break;
      case kRec3DPoint:
        flush();
        out.push_back(r);
        break;
      default:
        flush();
        while (nextBlock < blocks.size() && size_t(blocks[nextBlock].end) < i) ++nextBlock;
        if (nextBlock < blocks.size()) {
          const TPathBlockSpan& b = blocks[nextBlock];
          if (i - 1 == size_t(b.first)) outBlocks[nextBlock].first = int32_t(out.size());
          if (b.closing >= 0 && i - 1 == size_t(b.closing)) outBlocks[nextBlock].closing = int32_t(out.size());
        }
        if (r.type >= kRecTool1 && r.type <= kRecTool8) {
          if (r.type == kRecTool1) SetToolRecordDefaults(tool, 0);
          ReadToolHeaderRecord(r, tool);
          toolChanged = true;
          toolTold = false;
        }
        out.push_back(r);
        break;
    }
  }
  flush();
  RecountBlocksOfLayer(blocks, outBlocks, out);
  return result;
}

int32_t InsertTabsInRecords(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out,
                            const TToolRecord& layerTool, float width, float height) {
  return InsertTabsInLayerRecords(in, out, layerTool, width, height).on3D;
}

// --- the forms ------------------------------------------------------------------------------------

namespace {

// withTool: the layer's own tool (method 4 offered, height up to its depth).
bool EditHoldingTabParameters(TTabSettings& s, const TToolRecord* tool) {
  LoadTabSettings(s);
  if (!tool && s.method > 3) s.method = 1;
  TPopupFrame popup{};
  if (tool) {
    popup.left = 0;
    popup.right = 180;
    popup.top = int16_t(DrawingArea.y1);
    popup.lines = 14;
    // The panel ends on the last row of its saved lines, which the close
    // gives back.
    popup.bottom = int16_t(popup.top + 16 * popup.lines - 1);
    OpenPopupFrame(popup);
    DrawGreyDialogPanel(popup.left, popup.top, popup.right, GetMessageLine(kMsgToolPopupTab), popup.bottom);
    DrawToolPicture(popup.left + 8, popup.top + 28, popup.right - 8, popup.bottom - 8, 2, *tool);
  }
  TInputField f[kInputFieldEntries];
  const float depth = tool ? float(tool->plungeDepth) : 1000.0f;
  const float highest = depth > 0.001f ? depth : 0.001f;
  f[0] = MessageRealField(kMsgWidthTab, std::clamp(s.width, 0.001f, 1000.0f), 0.001f, 1000.0f);
  f[1] = MessageRealField(kMsgHeightTab, std::clamp(s.height, 0.001f, highest), 0.001f, highest);
  f[2].caption = GetMessageText(kMsgMethodTab, -kInputCaptionMax);
  f[2].kind = 'A';
  f[2].width = 8;
  f[2].lowerLimit = 1;
  f[2].upperLimit = tool ? 4 : 3;
  f[2].value = std::min<float>(s.method, f[2].upperLimit);
  NewFieldChoiceList(f[2].choiceList);
  for (int k = 0; k < int(f[2].upperLimit); ++k)
    SetFieldChoiceOption(*f[2].choiceList, k + 1, GetMessageText(int16_t(kMsgMethod1Tab + k), -20));
  const uint8_t code =
      RunInputFormWithPicture(GetMessageLine(kMsgFormTitleTab), f, 3, 80, 240, tool ? "_HaltestegeP" : "_HaltestegeP2D");
  for (TInputField& field : f) {
    delete field.choiceList;
    field.choiceList = nullptr;
  }
  if (tool) ClosePopupFrame(popup);
  if (code == 3) return false;
  s.width = f[0].value;
  s.height = f[1].value;
  s.method = uint8_t(std::clamp<long>(std::lround(f[2].value), 1, tool ? 4 : 3));
  StoreTabSettings(s);
  return true;
}

bool EditHoldingTabParameters2D(TTabSettings& s) {
  LoadTabSettings(s);
  TInputField f[kInputFieldEntries];
  f[0] = MessageRealField(kMsgWidthTab, std::clamp(s.width, 0.001f, 1000.0f), 0.001f, 1000.0f);
  f[1] = MessageRealField(kMsgHeightTab, std::clamp(s.height, 0.001f, 100.0f), 0.001f, 100.0f);
  if (RunInputFormWithPicture(GetMessageLine(kMsgFormTitleTab), f, 2, 80, 240, "_HaltestegeP2D") == 3) return false;
  s.width = f[0].value;
  s.height = f[1].value;
  s.method = 1;
  StoreTabSettings(s);
  return true;
}

}  // namespace

namespace {

// A tab on a path with a lead: on its loop, in place (methods 1, 2) or
// beside it (4); refusals in a message box.
bool WorkTabOnLeadPath(const std::vector<TVectorRecord>& path, int32_t from, int32_t to, int32_t i,
                       const TPointRecord& p, bool near, uint8_t method, const TTabValues& v,
                       std::vector<TVectorRecord>& worked) {
  std::vector<TVectorRecord> loop(path.begin() + from, path.begin() + to + 1);
  loop.front().type = kRecContourStart;
  if (!CheckTabContour(loop, v.length) || !near) return false;
  double fx = 0, fy = 0;
  if (method == 2) {
    i = to;
    fx = path[size_t(to)].x, fy = path[size_t(to)].y;
  } else if (i <= from || i > to) {
    ShowMessageNumber(kMsgTabOnLeadTab);
    return false;
  } else if (!FindTabAttachPoint(path, i, p.x, p.y, fx, fy)) {
    return false;
  }
  if (method == 4) {
    std::vector<TVectorRecord> stretch, outline;
    BuildTabOutline(loop, i - from, fx, fy, v, stretch, outline);
    DrawVectorRecords(stretch.data(), stretch.size(), kCopyMode, kOutlineColourTab, kDrawIgnoreColours);
    worked = path;
    worked.insert(worked.end(), outline.begin(), outline.end());
    return true;
  }
  switch (BuildTabOnLeadLoop(path, from, to, i, fx, fy, v, worked)) {
    case kLeadLoopTabBuilt: return true;
    case kLeadLoopTabOverLead: ShowLinesTab({kMsgAttachInTabTab, kMsgTabCutThroughTab}); break;
    case kLeadLoopTabOn3D: ShowMessageNumber(kMsgOnly3DTab); break;
    case kLeadLoopTabOffLoop:
    case kLeadLoopTabOnLeadRamp: ShowMessageNumber(kMsgTabOnLeadTab); break;
    case kLeadLoopTabCutElsewhere: ShowLinesTab({kMsgCutElsewhereTab, kMsgTabCutThroughTab}); break;
  }
  worked.clear();
  return false;
}

}  // namespace

void InsertTabsInLayer(const std::string& layer, const TToolRecord& layerTool, const TTabSettings& s) {
  // The layer's records and the result are kept from one call to the next
  // (fresh memory costs more to touch than the tabs take to work), up to a
  // size; beyond it they are given back when the call ends.
  static std::vector<TVectorRecord> in, out;
  struct TGiveBackLarge {
    ~TGiveBackLarge() {
      constexpr size_t kKeptRecords = size_t(1) << 21;  // 32 MB each
      if (in.capacity() > kKeptRecords) std::vector<TVectorRecord>().swap(in);
      if (out.capacity() > kKeptRecords) std::vector<TVectorRecord>().swap(out);
    }
  } giveBack;
  if (!ReadVectorRecords(layer, -1, in)) return;
  // The tab is a stretch of points: contours with arcs or curves get theirs
  // on the points they are drawn and cut along.
  if (HoldsCurveRecords(in)) in = DrawingRecordsAsLines(in);
  const TLayerTabsResult result = InsertTabsInLayerRecords(in, out, layerTool, s.width, s.height);
  // Stopped while passes were cut again: the layer stays as it was.
  if (result.stopped) return;
  if (result.on3D > 0) ShowMessageNumber(kMsgOnly3DTab);
  if (result.shortLoops > 0) ShowLinesTab({kMsgAttachInTabTab, kMsgTabCutThroughTab});
  if (result.onLead > 0) ShowMessageNumber(kMsgTabOnLeadTab);
  if (result.cutElsewhere > 0) ShowLinesTab({kMsgCutElsewhereTab, kMsgTabCutThroughTab});
  if (result.unreadable > 0) ShowLinesTab({kMsgPassesUnreadTab, kMsgNoTabSetTab});
  // The raised stretches were drawn as they were made.
  if (!SaveVectorRecordsWhole(layer, out)) ShowMessageNumber(8);
}

// --- the command ----------------------------------------------------------------------------------

void RunHoldingTabsCommand(int flag2D) {
  const std::string layer = GetCurrentLayerFileName();
  FlushVectorStoreIntoFile(layer);
  if (CountVectorRecordsQuiet(layer) <= 0) {
    ShowMessageNumber(kMsgNoDataTab);
    return;
  }
  if (!ClearContourStartMarks(layer, GetCurrentLayerColour())) return;
  const bool blocks = FileHasPathBlocks(layer);
  TTabSettings s;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  TTabValues v;
  if (blocks) {
    if (flag2D == 1 ? !EditHoldingTabParameters2D(s) : !EditHoldingTabParameters(s, nullptr)) return;
  } else {
    if (flag2D == 1) {
      ShowLinesTab({kMsgNoBlocks1Tab, kMsgNoBlocks2Tab});
      return;
    }
    ReadToolRecord(tool, CurrentLayer);
    if (!CheckTabTool(tool, 0) || !PrepareTabValues(tool, 1.0f, 0, v)) return;
    if (!EditHoldingTabParameters(s, &tool)) return;
    if (!CheckTabTool(tool, s.height) || !PrepareTabValues(tool, s.width, s.height, v)) return;
  }
  if (s.method == 3) {
    // Contours outside blocks are cut with the layer's tool.
    if (blocks) ReadToolRecord(tool, CurrentLayer);
    TakeUndoSnapshot(kUndoCurrentLayer);
    InsertTabsInLayer(layer, tool, s);
    RecountCurrentLayerRecords();
    return;
  }
  const auto toolUsable = [&](const TToolRecord& t) {
    return CheckTabTool(t, s.height) && PrepareTabValues(t, s.width, s.height, v);
  };
  const auto work = [&](const TPointRecord& p, const std::vector<TVectorRecord>& contour, const TToolRecord&,
                        std::vector<TVectorRecord>& worked) {
    if (contour.size() < 3) return false;
    TPointRecord near = p;
    int32_t i = 0;
    FindNearestVectorPoint(kVectorStoreName, near, i, kNearestSegment);
    i = std::max(i, 1);
    double fx = 0, fy = 0;
    int32_t from = 0, to = 0;
    if (FindLeadLoop(contour, from, to))
      return WorkTabOnLeadPath(contour, from, to, i, p, near.type != 0, s.method, v, worked);
    if (!CheckTabContour(contour, v.length) || near.type == 0 || !FindTabAttachPoint(contour, i, p.x, p.y, fx, fy))
      return false;
    bool refused = false;
    std::vector<TVectorRecord> stretch, outline;
    switch (s.method) {
      case 2:
        BuildTabAtContourEnd(contour, v, worked, refused);
        break;
      case 4:
        BuildTabOutline(contour, i, fx, fy, v, stretch, outline);
        DrawVectorRecords(stretch.data(), stretch.size(), kCopyMode, kOutlineColourTab, kDrawIgnoreColours);
        worked = contour;
        worked.insert(worked.end(), outline.begin(), outline.end());
        break;
      default:
        BuildTabAtPickedPoint(contour, i, fx, fy, v, worked, refused);
        break;
    }
    if (refused) ShowMessageNumber(kMsgOnly3DTab);
    if (!refused && s.method != 4 && TabCutByPathElsewhere(worked, v.depth)) {
      ShowLinesTab({kMsgCutElsewhereTab, kMsgTabCutThroughTab});
      worked.clear();
      return false;
    }
    return true;
  };
  WorkPickedPathContours(layer, blocks, kMsgPickPointTab, tool, toolUsable, work,
                         [](const std::vector<TVectorRecord>& worked, bool) {
                           DrawVectorRecords(worked.data(), worked.size(), kCopyMode, GetCurrentLayerColour(), 0);
                         },
                         GetMessageLine(kMsgPassesUnreadTab) + "\r\n" + GetMessageLine(kMsgNoTabSetTab));
  RecountCurrentLayerRecords();
}

void RunHoldingTabs() { RunHoldingTabsCommand(0); }
void RunHoldingTabs2D() { RunHoldingTabsCommand(1); }
