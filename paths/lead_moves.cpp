// Lead-in and lead-out moves; see lead_moves.h.
//
// Sections: settings - checks - the paths - the dialog - the command.
#include "paths/lead_moves.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "paths/circle_paths.h"
#include "paths/depth_pass_paths.h"
#include "paths/holding_tabs.h"
#include "paths/path_block_list.h"
#include "paths/record_lanes.h"
#include "paths/tool_table.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

int TabScanWidestLoop = 512;

namespace {

constexpr uint16_t kGeneralBlockSizeLead = 153, kMachiningBlockSizeLead = 57;
constexpr int16_t kMachiningBlockLead = 35;
constexpr size_t kPlungeAngleAtLead = 68, kArcAngleAtLead = 72, kFactorAtLead = 76, kFanAtLead = 82, kKindAtLead = 134, kSideAtLead = 136;
constexpr size_t kPercentAtLead = 24, kExitAtLead = 28;

constexpr int16_t kMsgNoDataLead = 42, kMsgPickPointLead = 32, kMsgOpenLead = 1641, kMsgNoLengthLead = 2856;
// A contour in passes that cannot be read back: the lead is not set.
constexpr int16_t kMsgPassesUnreadLead = 7400, kMsgNoLeadSetLead = 7402;
// The attach point inside a holding tab's raised stretch, a ramp running
// down through one, or an arc crossing one at depth.
constexpr int16_t kMsgAttachInTabLead = 7403, kMsgTabCutThroughLead = 7404, kMsgRampInTabLead = 7800;
constexpr int16_t kMsgArcInTabLead = 7840;
// A run within this (XY) of a tab's stretch runs on it, within this (Z) at
// its top; along it for this length it passes over it.
constexpr double kOnStretchLead = 0.002, kAtTopLead = 0.001, kAlongStretchLead = 0.125;
// A point this much above the tool's depth stands on a tab.
constexpr float kRaisedLead = 0.001f;
constexpr double kSamePointLead = 0.001;
constexpr int16_t kMsgToolHeadLead = 4960, kMsgNoTipLead = 1032, kMsgNoDepthLead = 978, kMsgNoStationLead = 1034;
constexpr int16_t kMsgTitleLead = 2849, kMsgSideLead = 5709, kMsgRightLead = 2561, kMsgLeftLead = 2560;
constexpr int16_t kMsgArcAngleLead = 3484, kMsgFactorLead = 3485, kMsgPlungeAngleLead = 2854, kMsgFanAngleLead = 2855;
constexpr int16_t kMsgPercentLead = 2881, kMsgExitLead = 2882, kMsgOkLead = 2040;
constexpr int16_t kMsgAskAngleLead = 48, kMsgAskFactorLead = 958, kMsgAskPercentLead = 2883, kMsgAskExitLead = 5702;

// The lead on the chosen side would cut into the part; the other side then.
constexpr int16_t kMsgLeadInPartLead = 4731, kMsgOtherSideLead = 4732;

constexpr float kLeastArcTipLead = 0.1f, kLeastDepthLead = 0.01f, kLeastFeedLead = 0.01f, kLeastExitLead = 0.01f;

TVectorRecord LeadPoint(uint8_t type, double x, double y, double z = 0) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

float FloatAtLead(const uint8_t* block, size_t at, float fallback, float low, float high) {
  float v = 0;
  std::memcpy(&v, block + at, 4);
  return std::isfinite(v) && v >= low && v <= high ? v : fallback;
}

// The exit stretch at the reduced feed, on a path before it is written.
void ReduceFeedForExitLead(std::vector<TVectorRecord>& path, const TToolRecord& tool, const TLeadSettings& s) {
  if (!(tool.feedXY >= kLeastFeedLead) || !(s.exitDistance >= kLeastExitLead) || s.feedPercent > 99) return;
  TEndFeedValues v;
  v.percentage = s.feedPercent;
  v.length = s.exitDistance;
  ReduceFeedBeforePathEnd(path, v, tool.clearanceHeight, tool.plungeDepth, tool.feedXY, tool.tipRadius);
}

// The full feed again after the path, under the same conditions.
void AppendFeedRestoreRecordLead(std::vector<TVectorRecord>& path, const TToolRecord& tool, const TLeadSettings& s) {
  if (!(tool.feedXY >= kLeastFeedLead) || !(s.exitDistance >= kLeastExitLead) || s.feedPercent > 99) return;
  path.push_back(TVectorRecord{kRecToolFeed, tool.feedXY, tool.plungeDepth, tool.clearanceHeight});
}

// The contour from record i round to i - 1 (record 0, the start, left out:
// the contour is closed).
// 3D points keep their depth: a holding tab set before the lead stays on
// the path. A raised stretch that ends at the contour's start (a tab ending
// at its pick) steps down there, where the start record did it, before the
// contour goes on at depth: also when F lies on the first segment, so that
// the stretch from the start to F is cut at depth, not as a slope down
// from the tab.
void AppendRotatedLead(const std::vector<TVectorRecord>& c, int32_t i, std::vector<TVectorRecord>& out) {
  const size_t n = c.size();
  const size_t from = std::clamp<size_t>(size_t(std::max(i, 1)), 1, n);
  auto put = [&](const TVectorRecord& r) {
    out.push_back(r.type == kRec3DPoint ? r : LeadPoint(kRecLinePoint, r.x, r.y));
  };
  for (size_t k = from; k < n; ++k) put(c[k]);
  if (n > 1 && c[n - 1].type == kRec3DPoint && c[1].type != kRec3DPoint)
    out.push_back(LeadPoint(kRecLinePoint, c[0].x, c[0].y));
  for (size_t k = 1; k < from; ++k) put(c[k]);
}

}  // namespace

// --- settings -------------------------------------------------------------------------------------

void LoadLeadSettings(TLeadSettings& s) {
  uint8_t g[kGeneralBlockSizeLead], m[kMachiningBlockSizeLead];
  GetParamBlock(0, g, sizeof g);
  GetParamBlock(kMachiningBlockLead, m, sizeof m);
  s.plungeAngle = FloatAtLead(g, kPlungeAngleAtLead, 30, 5, 85);
  s.arcAngle = FloatAtLead(g, kArcAngleAtLead, 90, 10, 90);
  s.radiusFactor = FloatAtLead(g, kFactorAtLead, 2, 0.5f, 5);
  s.fanAngle = FloatAtLead(g, kFanAtLead, 1, 1, 10);
  std::memcpy(&s.kind, g + kKindAtLead, 2);
  std::memcpy(&s.side, g + kSideAtLead, 2);
  if (s.kind < 1 || s.kind > 4) s.kind = 1;
  if (s.side != 2) s.side = 1;
  s.feedPercent = FloatAtLead(m, kPercentAtLead, 100, 1, 100);
  s.exitDistance = FloatAtLead(m, kExitAtLead, 0, 0, 9999);
}

void StoreLeadSettings(const TLeadSettings& s) {
  uint8_t g[kGeneralBlockSizeLead], m[kMachiningBlockSizeLead];
  GetParamBlock(0, g, sizeof g);
  std::memcpy(g + kPlungeAngleAtLead, &s.plungeAngle, 4);
  std::memcpy(g + kArcAngleAtLead, &s.arcAngle, 4);
  std::memcpy(g + kFactorAtLead, &s.radiusFactor, 4);
  std::memcpy(g + kFanAtLead, &s.fanAngle, 4);
  std::memcpy(g + kKindAtLead, &s.kind, 2);
  std::memcpy(g + kSideAtLead, &s.side, 2);
  PutParamBlock(0, g, sizeof g);
  GetParamBlock(kMachiningBlockLead, m, sizeof m);
  std::memcpy(m + kPercentAtLead, &s.feedPercent, 4);
  std::memcpy(m + kExitAtLead, &s.exitDistance, 4);
  PutParamBlock(kMachiningBlockLead, m, sizeof m);
}

// --- checks ---------------------------------------------------------------------------------------

bool CheckLeadTool(const TToolRecord& tool, int16_t kind) {
  int16_t failed = 0;
  if ((kind == 1 || kind == 2) && !(tool.tipRadius >= kLeastArcTipLead)) failed = kMsgNoTipLead;
  else if (!(tool.plungeDepth >= kLeastDepthLead)) failed = kMsgNoDepthLead;
  else if (tool.changeStation == 0) failed = kMsgNoStationLead;
  if (failed == 0) return true;
  ShowTitledMessage(GetMessageLine(kMsgToolHeadLead) + "\r\n" + GetMessageLine(failed));
  return false;
}

// --- the paths ------------------------------------------------------------------------------------

void BuildTangentialArcLead(const std::vector<TVectorRecord>& c, int32_t i, double fx, double fy,
                            const TToolRecord& tool, const TLeadSettings& s, std::vector<TVectorRecord>& out) {
  out.clear();
  if (i < 1 || size_t(i) >= c.size()) return;
  const TVectorRecord& S = c[size_t(i) - 1];
  const TVectorRecord& E = c[size_t(i)];
  const double len = std::hypot(double(E.x) - S.x, double(E.y) - S.y);
  if (!(len > 0)) return;
  const double dx = (double(E.x) - S.x) / len, dy = (double(E.y) - S.y) / len;
  const double nx = dy, ny = -dx;  // right-hand normal
  const double r = double(s.radiusFactor) * tool.tipRadius;
  const double R = s.side == 2 ? -r : r;
  const double cx = fx + R * nx, cy = fy + R * ny;
  const double a0 = std::atan2(fy - cy, fx - cx);
  const double sweep = double(s.arcAngle) * M_PI / 180.0;
  auto direction = [&](double lx, double ly) {
    const double cross = (fx - cx) * (ly - cy) - (fy - cy) * (lx - cx);
    return cross > 0 ? 1.0 : -1.0;
  };
  std::vector<TVectorRecord> arc(kMaxSampledPoints);
  // Lead-in: from Q on the circle behind F round to F.
  const double bIn = direction(cx - r * dx, cy - r * dy) * sweep;
  const double qx = cx + r * std::cos(a0 + bIn), qy = cy + r * std::sin(a0 + bIn);
  out.push_back(LeadPoint(kRecContourStart, qx, qy));
  int32_t n = 0;
  SampleEllipticArc(arc.data(), n, float(qx), float(qy), 0, float(r), float(r), float(a0 + bIn), float(-bIn));
  for (int32_t k = 0; k < n; ++k) out.push_back(LeadPoint(kRecLinePoint, arc[size_t(k)].x, arc[size_t(k)].y));
  // The contour from F round to F.
  std::vector<TVectorRecord> round;
  round.reserve(c.size() + 10);
  round.push_back(LeadPoint(kRecLinePoint, fx, fy));
  AppendRotatedLead(c, i, round);
  round.push_back(LeadPoint(kRecLinePoint, fx, fy));
  ReduceFeedForExitLead(round, tool, s);
  out.insert(out.end(), round.begin() + 1, round.end());
  if (s.kind == 2) {
    // Lead-out: from F ahead along the circle.
    const double bOut = direction(cx + r * dx, cy + r * dy) * sweep;
    n = 0;
    SampleEllipticArc(arc.data(), n, float(fx), float(fy), 0, float(r), float(r), float(a0), float(bOut));
    for (int32_t k = 0; k < n; ++k) out.push_back(LeadPoint(kRecLinePoint, arc[size_t(k)].x, arc[size_t(k)].y));
  }
  AppendFeedRestoreRecordLead(out, tool, s);
}

void BuildRampLead(const std::vector<TVectorRecord>& c, int32_t i, double fx, double fy, const TToolRecord& tool,
                   const TLeadSettings& s, std::vector<TVectorRecord>& out) {
  out.clear();
  if (i < 1 || size_t(i) >= c.size()) return;
  std::vector<TVectorRecord> closed;
  closed.reserve(c.size() + 2);
  closed.push_back(LeadPoint(kRecContourStart, fx, fy));
  AppendRotatedLead(c, i, closed);
  // The first record after F keeps its own type and depth.
  if (closed.size() > 1) {
    closed[1].type = c[size_t(i)].type == kRec3DPoint ? kRec3DPoint : kRecLinePoint;
    closed[1].z = c[size_t(i)].type == kRec3DPoint ? c[size_t(i)].z : 0.0f;
  }
  closed.push_back(LeadPoint(kRecLinePoint, fx, fy));
  const double depth = tool.plungeDepth;
  const double h = depth * std::tan((90.0 - s.plungeAngle) * M_PI / 180.0);
  double w = 0;
  if (s.kind == 4) {
    w = 2 * h * std::tan(double(s.fanAngle) * M_PI / 180.0);
    if (s.side == 1) w = -w;
  }
  std::vector<TVectorRecord> ramp;
  BuildRampPoints(closed, ramp, true, w, depth, h, depth);
  out = ramp;
  out.insert(out.end(), closed.begin() + 1, closed.end());
  ReduceFeedForExitLead(out, tool, s);
  AppendFeedRestoreRecordLead(out, tool, s);
}

// --- the dialog -----------------------------------------------------------------------------------

namespace {

std::string FixedLead(float v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, double(v));
  return text;
}

}  // namespace

bool EditLeadParameters(TLeadSettings& s) {
  LoadLeadSettings(s);
  const int16_t x = MouseX, y = int16_t(MouseY - kPopupLiftAboveMouse);
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = x;
    list.y = y;
    list.title = GetMessageLine(kMsgTitleLead);
    list.keyboardChoice = 1;
    list.result = 1;
    const bool arc = s.kind <= 2, ramp = s.kind >= 3;
    const bool exitOn = s.exitDistance >= kLeastExitLead;
    const std::string deg = "\xF8";  // the degree sign of the DOS code page
    struct TLine {
      std::string caption;
      const char* key;
      uint8_t state;
    } lines[13] = {
        {GetMessageLine(2850), "_ANFTANGEIN", uint8_t(s.kind == 1 ? 0x21 : 0x22)},
        {GetMessageLine(2851), "_ANFTANGEINAUS", uint8_t(s.kind == 2 ? 0x21 : 0x22)},
        {GetMessageLine(2852), "_ANF3DKONTUR", uint8_t(s.kind == 3 ? 0x21 : 0x22)},
        {GetMessageLine(2853), "_ANF3DTANG", uint8_t(s.kind == 4 ? 0x21 : 0x22)},
        {GetMessageLine(kMsgSideLead) + " " + GetMessageLine(kMsgRightLead), "_ANFVONRECHTS",
         uint8_t(s.kind == 3 ? 0x43 : (s.side == 1 ? 0x41 : 0x42))},
        {GetMessageLine(kMsgSideLead) + " " + GetMessageLine(kMsgLeftLead), "_ANFVONLINKS",
         uint8_t(s.kind == 3 ? 0x43 : (s.side == 2 ? 0x41 : 0x42))},
        {GetMessageLine(kMsgArcAngleLead) + ":" + FixedLead(s.arcAngle, 3) + deg, "BogRAWEW", uint8_t(arc ? 0x11 : 0x13)},
        {GetMessageLine(kMsgFactorLead) + ":" + FixedLead(s.radiusFactor, 3), "ProjER", uint8_t(arc ? 0x11 : 0x13)},
        {GetMessageLine(kMsgPlungeAngleLead) + ":" + FixedLead(s.plungeAngle, 3) + deg, "SpanEintWi",
         uint8_t(ramp ? 0x11 : 0x13)},
        {GetMessageLine(kMsgFanAngleLead) + ":" + FixedLead(s.fanAngle, 3) + deg, "_ANFTANGWI",
         uint8_t(s.kind == 4 ? 0x11 : 0x13)},
        {GetMessageLine(kMsgPercentLead) + ":" + FixedLead(s.feedPercent, 0) + "%", "_VorschubMind",
         uint8_t(exitOn ? 0x31 : 0x33)},
        {GetMessageLine(kMsgExitLead) + ":" + FixedLead(s.exitDistance, 3) + "mm", "_AusfahrStre",
         uint8_t(exitOn ? 0x31 : 0x33)},
        {GetMessageLine(kMsgOkLead), "OK", 0x51},
    };
    for (int k = 0; k < 13; ++k) {
      list.captions[k] = lines[k].caption.substr(0, kPopupCaptionMax);
      list.names[k] = lines[k].key;
      list.states[k] = lines[k].state;
    }
    ShowPopupMenu(list);
    uint8_t code = 0;
    switch (list.result) {
      case 1: case 2: case 3: case 4:
        s.kind = list.result;
        break;
      case 5:
        if (s.kind != 3) s.side = 1;
        break;
      case 6:
        if (s.kind != 3) s.side = 2;
        break;
      case 7:
        if (arc) AskSpinValue(GetMessageLine(kMsgAskAngleLead), 7, s.arcAngle, 10, 90, 5, code);
        break;
      case 8:
        if (arc) AskSpinValue(GetMessageLine(kMsgAskFactorLead), 8, s.radiusFactor, 0.5f, 5, 0.5f, code);
        break;
      case 9:
        if (ramp) AskSpinValue(GetMessageLine(kMsgAskAngleLead), 9, s.plungeAngle, 5, 85, 5, code);
        break;
      case 10:
        if (s.kind == 4) AskSpinValue(GetMessageLine(kMsgAskAngleLead), 10, s.fanAngle, 1, 10, 1, code);
        break;
      case 11:
        AskSpinValue(GetMessageLine(kMsgAskPercentLead), 11, s.feedPercent, 1, 100, 1, code);
        s.feedPercent = std::round(s.feedPercent);
        break;
      case 12:
        AskSpinValue(GetMessageLine(kMsgAskExitLead), 12, s.exitDistance, 0, 9999, 1, code);
        break;
      case 13:
        StoreLeadSettings(s);
        return true;
      default:
        return false;
    }
  }
}

bool AttachPointOnTab(const std::vector<TVectorRecord>& contour, int32_t i, double fx, double fy,
                      const TToolRecord& tool) {
  if (i < 1 || size_t(i) >= contour.size()) return false;
  auto raised = [&](const TVectorRecord& r) {
    return r.type == kRec3DPoint && r.z < tool.plungeDepth - kRaisedLead;
  };
  const TVectorRecord& S = contour[size_t(i) - 1];
  const TVectorRecord& E = contour[size_t(i)];
  if (!raised(S) && !raised(E)) return false;
  // On an end at the depth the tool stands beside the tab, not in it.
  auto at = [&](const TVectorRecord& r) { return std::hypot(fx - r.x, fy - r.y) <= kSamePointLead; };
  return !((at(S) && !raised(S)) || (at(E) && !raised(E)));
}

namespace {

// A raised point: a 3D point above the tool's depth.
bool RaisedLead(const TVectorRecord& r, const TToolRecord& tool) {
  return r.type == kRec3DPoint && r.z < tool.plungeDepth - kRaisedLead;
}

// F on the segment ending at record i stands at one end of a holding tab's
// raised stretch, where the path runs on at depth beside it (the tab's end
// at the contour's start, its step up or down): the neighbouring segment
// there, reached past segments without length, whose end at F lies at
// depth; 0 when there is none.
int32_t SegmentBesideTabLead(const std::vector<TVectorRecord>& c, int32_t i, double fx, double fy,
                             const TToolRecord& tool) {
  const int32_t last = int32_t(c.size()) - 1;
  if (last < 2) return 0;
  auto at = [&](int32_t k) { return std::hypot(fx - c[size_t(k)].x, fy - c[size_t(k)].y) <= kSamePointLead; };
  auto length = [&](int32_t k) {
    return std::hypot(double(c[size_t(k)].x) - c[size_t(k) - 1].x, double(c[size_t(k)].y) - c[size_t(k) - 1].y);
  };
  // The contour is closed: record 0 and the last record are one point.
  const auto usable = [&](int32_t k) { return length(k) > kSamePointLead && !AttachPointOnTab(c, k, fx, fy, tool); };
  if (at(i)) {
    // Forwards: the segments that start at F.
    int32_t k = i;
    for (int32_t guard = 0; guard <= last; ++guard) {
      k = k == last ? 1 : k + 1;
      if (!at(k - 1)) break;
      if (usable(k) && !RaisedLead(c[size_t(k) - 1], tool)) return k;
      if (length(k) > kSamePointLead) break;
    }
  }
  if (at(i - 1)) {
    // Backwards: the segments that end at F.
    int32_t k = i;
    for (int32_t guard = 0; guard <= last; ++guard) {
      k = k == 1 ? last : k - 1;
      if (!at(k)) break;
      if (usable(k) && !RaisedLead(c[size_t(k)], tool)) return k;
      if (length(k) > kSamePointLead) break;
    }
  }
  return 0;
}

}  // namespace

namespace {

// A raised piece of a tab's stretch, for the exact test of a run against it:
// its ends, its unit direction, its length and its box widened by the
// tolerance. Direction and length are worked out when a run segment first
// comes near (length 0 till then).
struct TTabPieceLead {
  double ax, ay, az, bx, by, bz, ux, uy, length;
  double minX, minY, maxX, maxY;
  const TVectorRecord* from;  // the piece's first record
};
constexpr size_t kNearPiecesLead = 32;
// Below this size the rounding of a z along a segment or a piece stays far
// under the top's margin.
constexpr double kPlainZLead = 1e6;

// Whether the run segment from (ax, ay, za) to (bx, by, zb) passes inside
// the piece below its top. The points within kOnStretchLead of the piece's
// line and more than kOnStretchLead from both its ends along it form one
// interval of the segment. The segment passes inside when the interval holds
// a point on the piece's line, one of the segment's ends, or at least
// kAlongStretchLead of its length; a segment only grazing the piece's end
// at a sharp corner (the path joining the stretch) does not. The run's and
// the piece's z are linear along the interval, so its two ends decide.
bool SegmentCutsPieceLead(double ax, double ay, double za, double bx, double by, double zb, const TTabPieceLead& p) {
  const double rx = bx - ax, ry = by - ay;
  const double wx = ax - p.ax, wy = ay - p.ay;
  // Along the piece (s) and across it (h), linear in the run's parameter t.
  const double s0 = wx * p.ux + wy * p.uy, sr = rx * p.ux + ry * p.uy;
  const double h0 = wx * p.uy - wy * p.ux, hr = rx * p.uy - ry * p.ux;
  // Both ends on one side of the band or beyond one end of the piece: apart.
  const double h1 = h0 + hr, s1 = s0 + sr;
  if ((h0 > kOnStretchLead && h1 > kOnStretchLead) || (h0 < -kOnStretchLead && h1 < -kOnStretchLead)) return false;
  const double sEnd = p.length - kOnStretchLead;
  if ((s0 <= kOnStretchLead && s1 <= kOnStretchLead) || (s0 >= sEnd && s1 >= sEnd)) return false;
  double lo = 0, hi = 1;
  // The parameters where from <= c0 + t cr <= to, kept in [lo, hi].
  const auto within = [&](double c0, double cr, double from, double to) {
    if (cr == 0) return c0 >= from && c0 <= to;
    double t1 = (from - c0) / cr, t2 = (to - c0) / cr;
    if (t1 > t2) std::swap(t1, t2);
    lo = std::max(lo, t1);
    hi = std::min(hi, t2);
    return lo <= hi;
  };
  if (!within(h0, hr, -kOnStretchLead, kOnStretchLead)) return false;
  if (!within(s0, sr, kOnStretchLead, p.length - kOnStretchLead)) return false;
  const double hLo = h0 + lo * hr, hHi = h0 + hi * hr;
  const bool onLine = (hLo <= 0 && hHi >= 0) || (hLo >= 0 && hHi <= 0);
  const double along = (hi - lo) * std::sqrt(rx * rx + ry * ry);
  if (!onLine && lo > 0 && hi < 1 && along < kAlongStretchLead) return false;
  const auto over = [&](double t) {
    const double u = (s0 + t * sr) / p.length;
    return za + (zb - za) * t > p.az + (p.bz - p.az) * u + kAtTopLead;
  };
  return over(lo) || over(hi);
}

// The pieces' box as the points of a run are compared with it.
struct TTabBoxLead {
  float minX, minY, maxX, maxY;
};

// Which of up to 64 points lie outside the box to the left, below, to the
// right and above: bit j for point j in each mask.
struct TBoxSidesLead {
  uint64_t left = 0, below = 0, right = 0, above = 0;
};

// The places of the points r[0, n) one by one.
void BoxSidesLead(const TVectorRecord* r, size_t n, const TTabBoxLead& box, TBoxSidesLead& s) {
  s = TBoxSidesLead{};
#if defined(__SSE2__)
  // The four comparisons in one step: (x, y, -x, -y) below (left, bottom, -right, -top).
  const __m128 lower = _mm_setr_ps(box.minX, box.minY, -box.maxX, -box.maxY);
  const __m128 negateHigh = _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f);
#endif
  for (size_t j = 0; j < n; ++j) {
#if defined(__SSE2__)
    int64_t xy = 0;
    std::memcpy(&xy, reinterpret_cast<const char*>(r + j) + offsetof(TVectorRecord, x), 8);
    const __m128 low = _mm_castsi128_ps(_mm_cvtsi64_si128(xy));
    const __m128 both = _mm_xor_ps(_mm_movelh_ps(low, low), negateHigh);
    const uint64_t bits = unsigned(_mm_movemask_ps(_mm_cmplt_ps(both, lower)));
#else
    const float x = r[j].x, y = r[j].y;
    const uint64_t bits = unsigned(x < box.minX) | unsigned(y < box.minY) << 1 | unsigned(-x < -box.maxX) << 2 |
                          unsigned(-y < -box.maxY) << 3;
#endif
    s.left |= (bits & 1) << j;
    s.below |= ((bits >> 1) & 1) << j;
    s.right |= ((bits >> 2) & 1) << j;
    s.above |= ((bits >> 3) & 1) << j;
  }
}

#if defined(TORV_RECORD_LANES_AVX512)
bool HasWideBoxSidesLead() { return HasRecordLanesAvx512(); }

// Where record j's x (lanes 0-7) and y (lanes 8-15) lie in the 128 bytes
// from record 0 of a group of eight.
struct TPickLead {
  uint8_t at[64];
};
constexpr TPickLead MakePickLead() {
  TPickLead p{};
  for (int lane = 0; lane < 16; ++lane)
    for (int b = 0; b < 4; ++b)
      p.at[lane * 4 + b] = uint8_t(int(kVectorRecordSize) * (lane % 8) +
                                   int(lane < 8 ? offsetof(TVectorRecord, x) : offsetof(TVectorRecord, y)) + b);
  return p;
}
constexpr TPickLead kPickLead = MakePickLead();
static_assert(kVectorRecordSize * 7 + offsetof(TVectorRecord, y) + 4 <= 128);

// The same places eight points a step: the x and y of eight records picked
// from their bytes into one register and compared with the box in both
// directions (a coordinate that is no number lies on no side, as above).
// No byte after record n - 1 is read.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void BoxSidesWideLead(const TVectorRecord* r, size_t n,
                                                                             const TTabBoxLead& box,
                                                                             TBoxSidesLead& s) {
  s = TBoxSidesLead{};
  const __m512i pick = _mm512_loadu_si512(kPickLead.at);
  const __m512 low = _mm512_mask_blend_ps(0xFF00, _mm512_set1_ps(box.minX), _mm512_set1_ps(box.minY));
  const __m512 high = _mm512_mask_blend_ps(0xFF00, _mm512_set1_ps(box.maxX), _mm512_set1_ps(box.maxY));
  for (size_t g = 0; g < n; g += 8) {
    const __m512 xy = _mm512_castsi512_ps(PickEightRecordsBytes(r, n, g, pick));
    const uint64_t below = _mm512_cmp_ps_mask(xy, low, _CMP_LT_OQ), above = _mm512_cmp_ps_mask(xy, high, _CMP_GT_OQ);
    s.left |= (below & 0xFF) << g;
    s.below |= (below >> 8) << g;
    s.right |= (above & 0xFF) << g;
    s.above |= (above >> 8) << g;
  }
}
#else
bool HasWideBoxSidesLead() { return false; }
void BoxSidesWideLead(const TVectorRecord* r, size_t n, const TTabBoxLead& box, TBoxSidesLead& s) {
  BoxSidesLead(r, n, box, s);
}
#endif

}  // namespace

bool RunCutsIntoTab(const std::vector<TVectorRecord>& run, size_t first, size_t last,
                    const std::vector<TVectorRecord>& stretches, size_t stretchFirst, size_t stretchLast,
                    double depth) {
  // A tab's stretch has a handful of pieces: they are kept on the stack, in
  // the heap only beyond that.
  TTabPieceLead nearPieces[kNearPiecesLead];
  std::vector<TTabPieceLead> farPieces;
  size_t count = 0;
  stretchLast = std::min(stretchLast, stretches.size());
  double maxWidth = 0, lowestTop = HUGE_VAL, zExtent = 0;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (size_t k = stretchFirst + 1; k < stretchLast; ++k) {
    const TVectorRecord &a = stretches[k - 1], &b = stretches[k];
    if (b.type != kRec3DPoint) {
      ++k;  // nor is the next piece raised
      continue;
    }
    if (a.type != kRec3DPoint) continue;
    if (!(a.z < depth - kRaisedLead) || !(b.z < depth - kRaisedLead)) continue;
    // Longer than twice the tolerance: the root taken only near that length.
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, square = dx * dx + dy * dy;
    constexpr double kShortest = 2 * kOnStretchLead;
    if (!(square > 2 * kShortest * kShortest) && !(std::sqrt(square) > kShortest)) continue;
    // Made in its place (a copy of one made on the stack waits for its stores).
    TTabPieceLead* slot = nullptr;
    if (count < kNearPiecesLead) {
      slot = &nearPieces[count];
    } else {
      if (farPieces.empty()) farPieces.assign(nearPieces, nearPieces + count);
      slot = &farPieces.emplace_back();
    }
    ++count;
    TTabPieceLead& p = *slot;
    p.ax = a.x, p.ay = a.y, p.az = a.z, p.bx = b.x, p.by = b.y, p.bz = b.z;
    p.ux = p.uy = p.length = 0;
    p.from = &a;
    // The box with some room for rounding beside the tolerance.
    const double room = 2 * kOnStretchLead;
    p.minX = std::min(p.ax, p.bx) - room, p.maxX = std::max(p.ax, p.bx) + room;
    p.minY = std::min(p.ay, p.by) - room, p.maxY = std::max(p.ay, p.by) + room;
    maxWidth = std::max(maxWidth, p.maxX - p.minX);
    lowestTop = std::min({lowestTop, p.az, p.bz});
    zExtent = std::max({zExtent, std::fabs(p.az), std::fabs(p.bz)});
    minX = std::min(minX, p.minX), maxX = std::max(maxX, p.maxX);
    minY = std::min(minY, p.minY), maxY = std::max(maxY, p.maxY);
  }
  if (count == 0) return false;
  TTabPieceLead* const pieces = farPieces.empty() ? nearPieces : farPieces.data();
  TTabPieceLead* const piecesEnd = pieces + count;
  // Many pieces are sorted by the box's left edge: a run segment meets only
  // the pieces whose left edge lies within its own x range widened by the
  // widest piece. A handful are passed in turn.
  const bool sorted = !farPieces.empty();
  if (sorted)
    std::sort(pieces, piecesEnd, [](const TTabPieceLead& p, const TTabPieceLead& q) { return p.minX < q.minX; });
  const bool plainZ = zExtent < kPlainZLead;
  last = std::min(last, run.size());
  // A start followed by a 3D point stands at its own z (a ramp's top), else at the depth.
  auto zOf = [&](size_t k) {
    const TVectorRecord& r = run[k];
    if (r.type == kRec3DPoint) return double(r.z);
    if (r.type == kRecContourStart && k + 1 < last && run[k + 1].type == kRec3DPoint) return double(r.z);
    return depth;
  };
  // Each point's place beside the pieces' box (outside left, below, right,
  // above, in float with the box rounded outwards): a segment with both
  // ends outside on one side is passed at once. The places of up to 64
  // points are found in one step, as masks, and only the segments not
  // passed so are tested.
  const TTabBoxLead box{std::nextafter(float(minX), -HUGE_VALF), std::nextafter(float(minY), -HUGE_VALF),
                        std::nextafter(float(maxX), HUGE_VALF), std::nextafter(float(maxY), HUGE_VALF)};
  // The segment from run[k - 1] to run[k] not passed by the box test: whether it cuts a piece.
  const auto cutsAt = [&](size_t k) {
    const TVectorRecord &a = run[k - 1], &b = run[k];
    if (!IsLineOr3DPointType(b.type) || !(IsLineOr3DPointType(a.type) || a.type == kRecContourStart)) return false;
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const double sMinX = std::min(ax, bx), sMaxX = std::max(ax, bx);
    const double sMinY = std::min(ay, by), sMaxY = std::max(ay, by);
    const double za = zOf(k - 1), zb = zOf(k);
    // A segment nowhere above the lowest piece's top by half the margin
    // (the stretch's own pieces, at the top) cuts none (a z that is no
    // number never does).
    if (plainZ && std::fabs(za) < kPlainZLead && std::fabs(zb) < kPlainZLead &&
        std::max(za, zb) - lowestTop <= kAtTopLead / 2)
      return false;
    TTabPieceLead* it =
        sorted ? std::lower_bound(pieces, piecesEnd, sMinX - maxWidth,
                                  [](const TTabPieceLead& p, double x) { return p.minX < x; })
               : pieces;
    for (; it != piecesEnd && (!sorted || it->minX <= sMaxX); ++it) {
      if (it->minX > sMaxX) continue;
      // The piece itself (run and stretches one path) runs at its own top.
      if (it->maxX < sMinX || it->maxY < sMinY || it->minY > sMaxY || it->from == &a) continue;
      if (it->length == 0) {
        const double dx = it->bx - it->ax, dy = it->by - it->ay;
        it->length = std::sqrt(dx * dx + dy * dy);
        it->ux = dx / it->length, it->uy = dy / it->length;
      }
      if (SegmentCutsPieceLead(ax, ay, za, bx, by, zb, *it)) return true;
    }
    return false;
  };
  if (first + 1 >= last) return false;
  const bool wide = TabScanWidestLoop >= 512 && HasWideBoxSidesLead();
  // The places of the point before each group, in bit 0.
  TBoxSidesLead before;
  BoxSidesLead(&run[first], 1, box, before);
  for (size_t from = first + 1; from < last; from += 64) {
    const size_t n = std::min<size_t>(64, last - from);
    TBoxSidesLead here;
    if (wide) BoxSidesWideLead(&run[from], n, box, here);
    else BoxSidesLead(&run[from], n, box, here);
    // Bit j: the segment that ends at point from + j.
    const auto apart = [](uint64_t at, uint64_t previous) { return at & ((at << 1) | previous); };
    uint64_t tested = ~(apart(here.left, before.left) | apart(here.below, before.below) |
                        apart(here.right, before.right) | apart(here.above, before.above));
    if (n < 64) tested &= (uint64_t(1) << n) - 1;
    for (; tested != 0; tested &= tested - 1)
      if (cutsAt(from + size_t(__builtin_ctzll(tested)))) return true;
    before = {here.left >> 63, here.below >> 63, here.right >> 63, here.above >> 63};
  }
  return false;
}

int16_t BuildLeadOnContour(const std::vector<TVectorRecord>& contour, int32_t i, double px, double py,
                           const TToolRecord& tool, const TLeadSettings& s, std::vector<TVectorRecord>& worked,
                           double& fx, double& fy) {
  worked.clear();
  if (!FindTabAttachPoint(contour, i, px, py, fx, fy)) return kMsgNoLengthLead;
  if (AttachPointOnTab(contour, i, fx, fy, tool)) {
    i = SegmentBesideTabLead(contour, i, fx, fy, tool);
    if (i == 0) return kMsgAttachInTabLead;
  }
  if (s.kind <= 2) {
    BuildTangentialArcLead(contour, i, fx, fy, tool, s, worked);
    if (worked.empty()) return kMsgNoLengthLead;
    // The arcs lie beside the contour; at a sharp corner one swings across
    // the contour's neighbouring side, and at depth through a tab there.
    size_t firstAtF = 0, lastAtF = 0;
    for (size_t k = 0; k < worked.size(); ++k)
      if (IsLineOr3DPointType(worked[k].type) && std::hypot(fx - worked[k].x, fy - worked[k].y) <= kSamePointLead) {
        if (firstAtF == 0) firstAtF = k;
        lastAtF = k;
      }
    if (firstAtF == 0 || RunCutsIntoTab(worked, 0, firstAtF + 1, contour, 0, contour.size(), tool.plungeDepth) ||
        RunCutsIntoTab(worked, lastAtF, worked.size(), contour, 0, contour.size(), tool.plungeDepth)) {
      worked.clear();
      return firstAtF == 0 ? kMsgNoLengthLead : kMsgArcInTabLead;
    }
    return 0;
  }
  BuildRampLead(contour, i, fx, fy, tool, s, worked);
  if (worked.empty()) return kMsgNoLengthLead;
  // The ramp runs back along the contour from F: down through a tab's
  // stretch there it would cut the tab.
  size_t rampEnd = 1;
  while (rampEnd < worked.size() && !(worked[rampEnd].type == kRec3DPoint &&
                                      std::hypot(fx - worked[rampEnd].x, fy - worked[rampEnd].y) <= kSamePointLead))
    ++rampEnd;
  if (RunCutsIntoTab(worked, 0, rampEnd + 1, contour, 0, contour.size(), tool.plungeDepth)) {
    worked.clear();
    return kMsgRampInTabLead;
  }
  return 0;
}

namespace {

// A lead point this near the contour lies on it, not beside it; an
// outline this much larger (area, extent) than another is not its copy.
constexpr double kOnContourLead = 0.01, kSameOutlineLead = 0.001;

struct TOutlineLead {
  std::vector<TVectorRecord> points;  // closed: the last on the first
  double area = 0;                    // unsigned
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

TOutlineLead MakeOutlineLead(std::vector<TVectorRecord> points) {
  TOutlineLead o;
  o.points = std::move(points);
  o.minX = o.maxX = o.points[0].x;
  o.minY = o.maxY = o.points[0].y;
  double twice = 0;
  for (size_t k = 1; k < o.points.size(); ++k) {
    const TVectorRecord &a = o.points[k - 1], &b = o.points[k];
    twice += double(a.x) * b.y - double(b.x) * a.y;
    o.minX = std::min(o.minX, double(b.x));
    o.minY = std::min(o.minY, double(b.y));
    o.maxX = std::max(o.maxX, double(b.x));
    o.maxY = std::max(o.maxY, double(b.y));
  }
  o.area = std::fabs(twice) / 2;
  return o;
}

// The closed outlines of the records (a start and its points, ending on the start).
std::vector<TOutlineLead> ClosedOutlinesLead(const std::vector<TVectorRecord>& records) {
  std::vector<TOutlineLead> outlines;
  std::vector<TVectorRecord> run;
  auto close = [&] {
    if (run.size() >= 4 && std::hypot(double(run.front().x) - run.back().x, double(run.front().y) - run.back().y) <=
                               kSamePointLead)
      outlines.push_back(MakeOutlineLead(run));
    run.clear();
  };
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart) {
      close();
      run.push_back(r);
    } else if (IsLineOr3DPointType(r.type) && !run.empty()) {
      run.push_back(r);
    } else if (!IsLineOr3DPointType(r.type) && r.type != kRecToolFeed) {
      close();
    }
  }
  close();
  return outlines;
}

bool InsideOutlineLead(const TOutlineLead& o, double x, double y) {
  bool inside = false;
  for (size_t k = 1; k < o.points.size(); ++k) {
    const TVectorRecord &a = o.points[k - 1], &b = o.points[k];
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y)) inside = !inside;
  }
  return inside;
}

double DistanceToOutlineLead(const TOutlineLead& o, double x, double y) {
  double best = INFINITY;
  for (size_t k = 1; k < o.points.size(); ++k) {
    const double ax = o.points[k - 1].x, ay = o.points[k - 1].y, dx = o.points[k].x - ax, dy = o.points[k].y - ay;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

bool SameOutlineLead(const TOutlineLead& a, const TOutlineLead& b) {
  return std::fabs(a.area - b.area) <= kSameOutlineLead * std::max(1.0, a.area) &&
         std::fabs(a.minX - b.minX) <= kSameOutlineLead && std::fabs(a.minY - b.minY) <= kSameOutlineLead &&
         std::fabs(a.maxX - b.maxX) <= kSameOutlineLead && std::fabs(a.maxY - b.maxY) <= kSameOutlineLead;
}

// True when outer holds inner: larger, round it, and a point of inner's
// first segment with length inside it.
bool HoldsOutlineLead(const TOutlineLead& outer, const TOutlineLead& inner) {
  if (SameOutlineLead(outer, inner) || outer.area <= inner.area) return false;
  if (outer.minX > inner.minX || outer.minY > inner.minY || outer.maxX < inner.maxX || outer.maxY < inner.maxY)
    return false;
  for (size_t k = 1; k < inner.points.size(); ++k) {
    const TVectorRecord &a = inner.points[k - 1], &b = inner.points[k];
    if (std::hypot(double(b.x) - a.x, double(b.y) - a.y) > kSamePointLead)
      return InsideOutlineLead(outer, (double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2);
  }
  return false;
}

}  // namespace

bool LeadEntersPart(const std::vector<TVectorRecord>& contour, const std::vector<TVectorRecord>& worked,
                    const std::vector<TVectorRecord>& layer) {
  const std::vector<TOutlineLead> own = ClosedOutlinesLead(contour);
  if (own.empty()) return false;
  const TOutlineLead& c = own.front();
  // The distinct outlines round the contour.
  std::vector<const TOutlineLead*> round;
  const std::vector<TOutlineLead> others = ClosedOutlinesLead(layer);
  for (const TOutlineLead& o : others) {
    if (!HoldsOutlineLead(o, c)) continue;
    const bool counted = std::any_of(round.begin(), round.end(), [&](const TOutlineLead* r) { return SameOutlineLead(*r, o); });
    if (!counted) round.push_back(&o);
  }
  const bool hole = round.size() % 2 == 1;
  for (const TVectorRecord& r : worked) {
    if (!IsLineOr3DPointType(r.type) && r.type != kRecContourStart) continue;
    if (DistanceToOutlineLead(c, r.x, r.y) <= kOnContourLead) continue;
    if (InsideOutlineLead(c, r.x, r.y) != hole) return true;
  }
  return false;
}

// The rest of the layer round the picked contour: the layer file and, in
// a layer of path blocks, the rest of the block the contour came from.
std::vector<TVectorRecord> LayerOutlinesAroundLead(bool blocks) {
  const std::string layer = GetCurrentLayerFileName();
  std::vector<TVectorRecord> records, block;
  ReadVectorRecords(layer, -1, records);
  if (blocks && ReadVectorRecords(kPathBlockWorkFile, -1, block))
    records.insert(records.end(), block.begin(), block.end());
  return records;
}

bool WorkLeadContour(const TPointRecord& p, const TToolRecord& tool, const TLeadSettings& s,
                     std::vector<TVectorRecord>& worked, bool blocks) {
  worked.clear();
  std::vector<TVectorRecord> contour;
  ReadVectorRecords(kVectorStoreName, -1, contour);
  if (!CheckAllContoursClosed(kVectorStoreName) || contour.size() < 3) {
    ShowMessageNumber(kMsgOpenLead);
    return false;
  }
  if (!AskStripToolAnd3DRecords(kVectorStoreName, 12, 6)) return false;
  TPointRecord near = p;
  int32_t i = 0;
  FindNearestVectorPoint(kVectorStoreName, near, i, kNearestSegment);
  i = std::max(i, 1);
  double fx = 0, fy = 0;
  const int16_t refused = near.type == 0 ? kMsgNoLengthLead : BuildLeadOnContour(contour, i, p.x, p.y, tool, s, worked, fx, fy);
  if (refused == 0 && LeadEntersPart(contour, worked, LayerOutlinesAroundLead(blocks))) {
    // The lead on the side asked for would cut into the part: refused,
    // naming the side, so that the operator turns it to the waste side.
    worked.clear();
    ShowTitledMessage(GetMessageLine(kMsgSideLead) + " " + GetMessageLine(s.side == 2 ? kMsgLeftLead : kMsgRightLead) +
                      ":\r\n" + GetMessageLine(kMsgLeadInPartLead) + "\r\n" + GetMessageLine(kMsgOtherSideLead));
    return false;
  }
  if (refused == kMsgAttachInTabLead || refused == kMsgRampInTabLead || refused == kMsgArcInTabLead) {
    ShowTitledMessage(GetMessageLine(refused) + "\r\n" + GetMessageLine(kMsgTabCutThroughLead));
  } else if (refused != 0) {
    ShowMessageNumber(refused);
  }
  return refused == 0;
}

// --- the command ----------------------------------------------------------------------------------

void RunLeadInOutCommand() {
  const std::string layer = GetCurrentLayerFileName();
  FlushVectorStoreIntoFile(layer);
  if (CountVectorRecordsQuiet(layer) <= 0) {
    ShowMessageNumber(kMsgNoDataLead);
    return;
  }
  const bool blocks = FileHasPathBlocks(layer);
  TLeadSettings s;
  if (!EditLeadParameters(s)) return;
  EraseMouseCursor();
  const uint16_t keptCircle = CursorCircleRadiusPx;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  if (!blocks) {
    ReadToolRecord(tool, CurrentLayer);
    if (!CheckLeadTool(tool, s.kind)) return;
    // The view's cursor shows the arc's circle.
    if (s.kind <= 2) {
      const double px = double(s.radiusFactor) * tool.tipRadius * ViewScaleX;
      CursorCircleRadiusPx = uint16_t(std::clamp(std::lround(std::isfinite(px) ? px : 0.0), 0L, 65535L));
      BuildCursorCircle();
    }
  }
  WorkPickedPathContours(
      layer, blocks, kMsgPickPointLead, tool, [&](const TToolRecord& t) { return CheckLeadTool(t, s.kind); },
      [&](const TPointRecord& p, const std::vector<TVectorRecord>&, const TToolRecord& t,
          std::vector<TVectorRecord>& worked) { return WorkLeadContour(p, t, s, worked, blocks); },
      [](const std::vector<TVectorRecord>& worked, bool done) {
        DrawVectorRecords(worked.data(), worked.size(), kCopyMode, done ? 12 : GetCurrentLayerColour(),
                          kDrawIgnoreColours);
      },
      GetMessageLine(kMsgPassesUnreadLead) + "\r\n" + GetMessageLine(kMsgNoLeadSetLead));
  CursorCircleRadiusPx = keptCircle;
  BuildCursorCircle();
  RecountCurrentLayerRecords();
}
