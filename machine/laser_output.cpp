// The Trotec laser output.
//
// Sections: command routines; placing; the run; entries; dialogs.
#include "machine/laser_output.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>


#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "machine/digit_text.h"
#include "machine/hpgl_moves.h"
#include "machine/hpgl_variants.h"
#include "machine/plot_exports.h"
#include "machine/serial_port.h"
#include "model/arcs_to_points.h"
#include "model/curve_records.h"
#include "model/vector_store.h"
#include "paths/path_errors.h"
#include "paths/tool_table.h"
#include "platform/large_pages.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/curves_to_lines.h"
#include "ui/prompt_line.h"
#include "view/view_transform.h"
#include "ui/field_choice_list.h"

namespace {

struct TLaserModel {
  const char* name;
  float unit;
  int64_t speedLimit;
  const char* axisX;
  const char* axisY;
  bool outputs13And14;
};
constexpr TLaserModel kModels[2] = {
    {"Trotec Speedy", 0.005f, 200000, "AX9", "AY4", false},
    {"Trotec Professional", 0.001047f, 955000, "AX3", "AY3", true},
};

const TLaserModel* LaserModelOf(int16_t model) { return model == 1 || model == 2 ? &kModels[model - 1] : nullptr; }

void LaserLine(TLaserJobState& st, const std::string& text) { WriteHpglLine(st.out, text); }

int64_t LaserRounded(double v, double low, double high) {
  if (!std::isfinite(v)) return int64_t(low);
  return HpglRound(std::clamp(v, low, high));
}

// step(v): whole laser steps, halves to even. Placing keeps every point
// inside the working area, so only a damaged value reaches the guard.
constexpr double kLaserStepLimit = 999999999.0;
int64_t LaserStep(const TLaserJobState& st, double v) {
  return LaserRounded(v / double(st.out.settings.PlotterUnit), -kLaserStepLimit, kLaserStepLimit);
}

std::string LaserSep(const TLaserJobState& st) { return std::string(1, st.out.settings.CoordSeparator); }

// The safe tail of a broken-off port run: pen up, the outputs off, end.
void LaserWriteLaserOutputsOff(TLaserJobState& st) {
  LaserLine(st, "EO3");
  LaserLine(st, "EO4");
  if (st.model == 2) {
    LaserLine(st, "EO13");
    LaserLine(st, "EO14");
  }
}

}  // namespace

std::string GetLaserModelName(int16_t model) {
  const TLaserModel* m = LaserModelOf(model);
  return m == nullptr ? std::string("unbekannt") : std::string(m->name);
}

void InitLaserJobState(TLaserJobState& st, int16_t model, const TPlotterSettings& settings) {
  st = TLaserJobState{};
  st.model = model;
  // The channel as the HPGL-family writer has it; the printer target is none of the laser's.
  TPlotterSettings s = settings;
  if (s.OutputTarget != 'N') s.OutputTarget = 'J';
  InitHpglJobState(st.out, kHpglPlainVariant, s);
  st.out.lastType = 11;
  if (const TLaserModel* m = LaserModelOf(model)) {
    st.out.settings.CoordSeparator = ',';
    st.out.settings.PlotterUnit = m->unit;
  }
}

// --- command routines ------------------------------------------------------------------------------

void SelectLaserParamSet(TLaserJobState& st, int32_t n) {
  n = std::clamp(n, 1, kLaserParamSets);
  if (n == st.currentSet) return;
  if (LaserModelOf(st.model) == nullptr) return;
  WriteLaserParamSet(st, int16_t(n));
  st.currentSet = int16_t(n);
}

void WriteLaserParamSet(TLaserJobState& st, int16_t set) {
  const TLaserModel* m = LaserModelOf(st.model);
  if (m == nullptr) return;
  const TLaserParamSet& p = st.out.settings.LaserParamSets[std::clamp<int>(set, 1, kLaserParamSets) - 1];
  // A damaged speed is sent as the slowest one rather than as none.
  const double unit = double(m->unit);
  const double limit = double(m->speedLimit);
  LaserLine(st, "VL" + std::to_string(LaserRounded(double(p.CutSpeed) / unit * 1000.0, 1, limit)));
  LaserLine(st, "VS" + std::to_string(LaserRounded(double(p.TravelSpeed) / unit * 1000.0, 1, limit)));
  LaserLine(st, m->axisX);
  LaserLine(st, m->axisY);
  LaserLine(st, "AV" + std::to_string(p.AvValue));
  LaserLine(st, "AC" + std::to_string(p.AcValue));
  LaserLine(st, "CA" + std::to_string(LaserRounded(double(p.CaValue) * 100.0, -1e9, 1e9)));
  LaserLine(st, p.CmFlag != 0 ? "CM" : "CO");
  LaserLine(st, "LC" + std::to_string(LaserRounded(double(p.LcValue) * 100.0, -1e9, 1e9)));
  LaserLine(st, "LF" + std::to_string(p.LfValue));
  LaserLine(st, "LP" + std::to_string(LaserRounded(double(p.LpValue) * 100.0, -1e9, 1e9)));
  LaserLine(st, "TA" + std::to_string(p.TaValue));
  LaserLine(st, "TB" + std::to_string(p.TbValue));
  LaserLine(st, "TC" + std::to_string(LaserRounded(double(p.TcValue) * 100.0, -1e9, 1e9)));
  LaserLine(st, p.Output3Flag != 0 ? "ED3" : "EO3");
  LaserLine(st, p.Output4Flag != 0 ? "ED4" : "EO4");
  if (m->outputs13And14) {
    LaserLine(st, p.Output13Flag != 0 ? "ED13" : "EO13");
    LaserLine(st, p.Output14Flag != 0 ? "ED14" : "EO14");
  }
}

namespace {
// The move, inline where the file run's loop calls it for every point.
[[gnu::always_inline]] inline void PutLaserMove(TLaserJobState& st, uint8_t type, float x, float y) {
  if (LaserModelOf(st.model) == nullptr) return;
  THpglJobState& o = st.out;
  const uint8_t recorded = (type == 11 || type == 27) ? 11 : type;
  const double unit = double(o.settings.PlotterUnit);
  if (recorded == o.lastType && std::fabs(double(x) - double(o.lastX)) <= unit &&
      std::fabs(double(y) - double(o.lastY)) <= unit)
    return;
  // x / unit and y / unit in one instruction: each lane is the exact quotient.
  using TPair = double __attribute__((vector_size(16)));
  const TPair q = TPair{double(x), double(y)} / TPair{unit, unit};
  // Inside the limit (never a value that is not a number) the rounding is
  // the shift of HpglRound; the rest goes the guarded way.
  constexpr double kShift = 6755399441055744.0;
  const int64_t sx = std::fabs(q[0]) < kLaserStepLimit ? int64_t((q[0] + kShift) - kShift)
                                                        : LaserRounded(q[0], -kLaserStepLimit, kLaserStepLimit);
  const int64_t sy = std::fabs(q[1]) < kLaserStepLimit ? int64_t((q[1] + kShift) - kShift)
                                                        : LaserRounded(q[1], -kLaserStepLimit, kLaserStepLimit);
  // The pen line and the move go out as one piece: straight into the buffer
  // of a file run, else put together here and sent.
  char text[64];
  char* const room = HpglBufferRoom(o, sizeof text);
  char* const start = room != nullptr ? room : text;
  char* at = start;
  if (recorded == 10 || recorded == 12) {
    if (o.lastType == 0 || o.lastType == 11 || o.lastType == 27) at = std::copy_n("PD\r\n", 4, at);
  } else if (o.lastType == 10 || o.lastType == 12) {
    at = std::copy_n("PU\r\n", 4, at);
  }
  *at++ = 'P';
  *at++ = 'A';
  at = digittext::AppendSigned(at, sx);
  *at++ = o.settings.CoordSeparator;
  at = digittext::AppendSigned(at, sy);
  *at++ = '\r';
  *at++ = '\n';
  if (room != nullptr) CommitHpglChars(o, size_t(at - start));
  else WriteHpglChars(o, text, size_t(at - start));
  o.lastType = recorded;
  o.lastX = float(double(sx) * unit);
  o.lastY = float(double(sy) * unit);
}
}  // namespace

void WriteLaserMove(TLaserJobState& st, uint8_t type, float x, float y) { PutLaserMove(st, type, x, y); }

void WriteLaserArc(TLaserJobState& st, float endX, float endY) {
  THpglJobState& o = st.out;
  const TVectorRecord arc = o.pendingArc;
  o.pendingArc = TVectorRecord{};
  if (LaserModelOf(st.model) == nullptr) return;
  const int64_t cx = LaserStep(st, arc.x), cy = LaserStep(st, arc.y);
  const double sweep = ComputeArcCentreSweep(arc, o.jobX, o.jobY, endX, endY);
  // No arc turns more than once: a damaged sweep becomes a full turn.
  const int64_t a = LaserRounded(sweep * 180.0 / std::numbers::pi * 100.0, -36000.0, 36000.0);
  {
    THpglCommand c(o);
    if (o.lastType == 11) c << "PD\r\n";
    (c << "AA").Int(cx).Sep().Int(cy).Sep().Int(a).Line();
  }
  // The end as the laser computes it: the centre on the step grid, the
  // radius from the last position, the sweep in whole hundredths.
  const double unit = double(o.settings.PlotterUnit);
  const double ux = double(cx) * unit, uy = double(cy) * unit;
  const double r = std::hypot(double(o.lastX) - ux, double(o.lastY) - uy);
  const double start = ComputePointAngleOnCircle(o.lastX, o.lastY, ux, uy, r);
  double ex = o.lastX, ey = o.lastY;
  ComputeArcEndPoint(o.lastX, o.lastY, r, start, double(a) / 100.0 * std::numbers::pi / 180.0, ex, ey);
  o.lastX = float(ex);
  o.lastY = float(ey);
  o.lastType = 10;
}

void HandleLaserRecord(TLaserJobState& st, const TVectorRecord& r) {
  switch (r.type) {
    case 10:
    case 12:
      if (st.out.pendingArc.type != 0) {
        WriteLaserArc(st, r.x, r.y);
        FlushWorldTrace();
        DrawSquareMark(1, r.x, r.y);
      }
      TraceLineOrDotToWorldPoint(r.x, r.y);
      WriteLaserMove(st, 10, r.x, r.y);
      st.out.jobX = r.x;
      st.out.jobY = r.y;
      break;
    case 11:
    case 27:
      // A contour start: the laser moves there with the beam off, and an
      // arc centre waiting before it is left uncut (as the area check reads it).
      st.out.pendingArc = TVectorRecord{};
      MoveToWorldPoint(r.x, r.y);
      WriteLaserMove(st, 11, r.x, r.y);
      st.out.jobX = r.x;
      st.out.jobY = r.y;
      break;
    case 19:
      st.out.pendingArc = r;
      break;
    case 128:
      SelectLaserParamSet(st, int32_t(LaserRounded(double(r.x), -1e6, 1e6)) + 1);
      break;
    case 152:
    case 153:
      ReadToolHeaderRecord(r, st.out.tool);
      st.out.toolName = ToolNameText(st.out.tool).substr(0, 40);
      break;
    case 157:
      SelectLaserParamSet(st, int32_t(LaserRounded(double(r.z), -1e6, 1e6)));
      break;
    default:
      break;
  }
}

// --- placing ---------------------------------------------------------------------------------------

namespace {

// Memory for n records on large pages: a job of some MB then costs a few
// page faults instead of thousands (each dear on a virtual machine). Null
// when there is no memory for it.
TVectorRecord* NewHeldRecords(size_t n) {
  return static_cast<TVectorRecord*>(plat::AllocateLargePageMemory(n * sizeof(TVectorRecord)));
}

bool IsLaserPoint(uint8_t type) { return type == 10 || type == 11 || type == 12 || type == 27; }
// A point as placing and the area check take it: with spline points those
// (18) too, which the arc fitting turns into line points.
bool IsLaserPlacedPoint(uint8_t type, bool splinePoints) { return IsLaserPoint(type) || (splinePoints && type == 18); }
// A point's coordinates on the laser table.
inline float PlacedLaserX(double dx, float x) { return float(double(x) + dx); }
inline float PlacedLaserY(double top, float y) { return float(top - double(y)); }
// An arc record (19) of the job is placed with its points: its centre
// moves with them, and with Y turned downwards its sweep turns the other
// way. Left where it was, the laser would cut an arc about a centre far
// off the placed path.
inline void PlaceLaserArcRecord(double dx, double top, TVectorRecord& r) {
  // A turn (1, 0) swaps, a signed sweep changes its sign.
  MapRecordAxes(r, 1.0, dx, -1.0, top);
}

// How far the job's arcs about a centre (19) bow beyond their ends: the
// laser cuts them as arcs, so the working area must hold their whole
// course, not only the points they join. Walked block after block: the
// last point and a centre waiting for its end carry over.
struct TLaserArcBows {
  TVectorRecord last{};
  bool haveLast = false, pending = false, any = false;
  TVectorRecord centre{};
  double lowX = 0, highX = 0, lowY = 0, highY = 0;
};

void WidenArcBows(TLaserArcBows& b, double x, double y) {
  if (!b.any) {
    b.lowX = b.highX = x;
    b.lowY = b.highY = y;
    b.any = true;
    return;
  }
  b.lowX = std::min(b.lowX, x), b.highX = std::max(b.highX, x);
  b.lowY = std::min(b.lowY, y), b.highY = std::max(b.highY, y);
}

// The arc from the last point to end about the waiting centre, with the
// sweep the laser cuts (ComputeArcCentreSweep: the record's own signed
// sweep, or the one from the ends in the record's turn).
void AddArcBow(TLaserArcBows& b, const TVectorRecord& end) {
  const double cx = b.centre.x, cy = b.centre.y, sx = b.last.x, sy = b.last.y;
  const double r = std::hypot(sx - cx, sy - cy);
  const double sweep = ComputeArcCentreSweep(b.centre, sx, sy, end.x, end.y);
  if (!std::isfinite(r) || r == 0.0 || sweep == 0.0) return;
  const double from = std::atan2(sy - cy, sx - cx);
  // The quarter points of the circle the arc passes.
  for (int k = -8; k <= 8; ++k) {
    const double a = k * std::numbers::pi / 2;
    const double along = sweep > 0.0 ? a - from : from - a;
    if (along > 0.0 && along < std::fabs(sweep)) WidenArcBows(b, cx + r * std::cos(a), cy + r * std::sin(a));
  }
}

void AddLaserArcBows(TLaserArcBows& b, const TVectorRecord* r, size_t n, bool splinePoints) {
  for (size_t i = 0; i < n; ++i) {
    if (r[i].type == kRecArcCentre) {
      b.centre = r[i];
      b.pending = b.haveLast;
      continue;
    }
    if (!IsLaserPlacedPoint(r[i].type, splinePoints)) continue;
    if (b.pending && r[i].type != 11 && r[i].type != 27) AddArcBow(b, r[i]);
    b.pending = false;
    b.last = r[i];
    b.haveLast = true;
  }
}

// Reads the open job in blocks from where it stands and hands each to take
// (false from take stops). False when a read fails (its code stays).
template <typename TTake>
bool ReadLaserBlocksFrom(TFileRec& f, std::vector<TVectorRecord>& block, TTake take) {
  for (;;) {
    const uint16_t got = ReadBlockChecked(f, block.data(), uint16_t(block.size()));
    if (ErrorCode != 0) return false;
    if (got > 0 && !take(block.data(), got)) return true;
    if (got < block.size()) return true;
  }
}
// The same from the job's start.
template <typename TTake>
bool ReadLaserBlocks(TFileRec& f, std::vector<TVectorRecord>& block, TTake take) {
  plat::Seek(f, 0);
  if (const int result = plat::IoResult()) {
    ErrorCode = TErrorCode(result);
    return false;
  }
  return ReadLaserBlocksFrom(f, block, take);
}

}  // namespace

void AddLaserExtents(TLaserExtents& e, const TVectorRecord* r, size_t n) {
  // Without branches: a record that is no point, or a coordinate that is
  // not finite, takes part as the far value that changes no extent. Four
  // records at a time where the processor has SSE2 (a coordinate less
  // itself is 0 when it is finite), the rest one at a time.
  constexpr float kFar = std::numeric_limits<float>::infinity();
  size_t i = 0;
  bool points = false, notFinite = false;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), far = _mm_set1_ps(kFar), nearFar = _mm_set1_ps(-kFar);
  __m128 lowX = far, highX = nearFar, lowY = far, highY = nearFar, anyPoint = zero, anyNotFinite = zero;
  auto pick = [](__m128 used, __m128 v, __m128 otherwise) {
    return _mm_or_ps(_mm_and_ps(used, v), _mm_andnot_ps(used, otherwise));
  };
  for (; i + 4 <= n; i += 4) {
    const bool s = e.splinePoints;
    const __m128 point = _mm_castsi128_ps(
        _mm_setr_epi32(-int(IsLaserPlacedPoint(r[i].type, s)), -int(IsLaserPlacedPoint(r[i + 1].type, s)),
                       -int(IsLaserPlacedPoint(r[i + 2].type, s)), -int(IsLaserPlacedPoint(r[i + 3].type, s))));
    const __m128 x = _mm_setr_ps(r[i].x, r[i + 1].x, r[i + 2].x, r[i + 3].x);
    const __m128 y = _mm_setr_ps(r[i].y, r[i + 1].y, r[i + 2].y, r[i + 3].y);
    const __m128 xUsed = _mm_and_ps(point, _mm_cmpeq_ps(_mm_sub_ps(x, x), zero));
    const __m128 yUsed = _mm_and_ps(point, _mm_cmpeq_ps(_mm_sub_ps(y, y), zero));
    anyPoint = _mm_or_ps(anyPoint, point);
    anyNotFinite = _mm_or_ps(anyNotFinite, _mm_andnot_ps(_mm_and_ps(xUsed, yUsed), point));
    lowX = _mm_min_ps(pick(xUsed, x, far), lowX);
    highX = _mm_max_ps(pick(xUsed, x, nearFar), highX);
    lowY = _mm_min_ps(pick(yUsed, y, far), lowY);
    highY = _mm_max_ps(pick(yUsed, y, nearFar), highY);
  }
  alignas(16) float lanes[4][4];
  _mm_store_ps(lanes[0], lowX);
  _mm_store_ps(lanes[1], highX);
  _mm_store_ps(lanes[2], lowY);
  _mm_store_ps(lanes[3], highY);
  for (int k = 0; k < 4; ++k) {
    e.lowX = Lesser(e.lowX, lanes[0][k]);
    e.highX = Greater(e.highX, lanes[1][k]);
    e.lowY = Lesser(e.lowY, lanes[2][k]);
    e.highY = Greater(e.highY, lanes[3][k]);
  }
  points = _mm_movemask_ps(anyPoint) != 0;
  notFinite = _mm_movemask_ps(anyNotFinite) != 0;
#endif
  for (; i < n; ++i) {
    const bool point = IsLaserPlacedPoint(r[i].type, e.splinePoints);
    const float x = r[i].x, y = r[i].y;
    const bool xUsed = point && std::isfinite(x), yUsed = point && std::isfinite(y);
    points |= point;
    notFinite |= point && !(xUsed && yUsed);
    e.lowX = Lesser(e.lowX, xUsed ? x : kFar);
    e.highX = Greater(e.highX, xUsed ? x : -kFar);
    e.lowY = Lesser(e.lowY, yUsed ? y : kFar);
    e.highY = Greater(e.highY, yUsed ? y : -kFar);
  }
  e.points = e.points || points;
  e.notFinite = e.notFinite || notFinite;
}

void PlaceLaserRecords(const TLaserPlacement& placement, TVectorRecord* records, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    TVectorRecord& r = records[i];
    if (r.type == kRecArcCentre) PlaceLaserArcRecord(placement.dx, placement.top, r);
    if (!IsLaserPlacedPoint(r.type, true)) continue;
    r.x = PlacedLaserX(placement.dx, r.x);
    r.y = PlacedLaserY(placement.top, r.y);
  }
}

bool FindLaserPlacement(const TPlotterSettings& settings, const std::string& inputName, TLaserPlacement& placement,
                        bool splinePoints) {
  placement = TLaserPlacement{};
  const TErrorCode before = ErrorCode;
  TFileRec f;
  if (!OpenExistingFileChecked(f, inputName, kVectorRecordSize, 0)) return false;
  // A file torn inside a record is told in the journal and placed as no job.
  placement.whole = CheckRecordFileLength(inputName, kVectorRecordSize, true);
  std::vector<TVectorRecord> block(kHpglBlockRecords);
  // One pass finds the extents of the points. Adding dx and taking y from
  // top round monotonically, so the extents' corners are the placed
  // points farthest out: every point lies inside the area when they do.
  TLaserExtents e;
  e.splinePoints = splinePoints;
  TLaserArcBows bows;
  auto extents = [&e, &bows, splinePoints](const TVectorRecord* r, uint16_t n) {
    AddLaserExtents(e, r, n);
    AddLaserArcBows(bows, r, n, splinePoints);
    return true;
  };
  bool read = true;
  if (placement.whole) {
    // A job within the bound is read once into memory, with one block of
    // room beyond its size: a read that fills the room means the file grew
    // while read, and the job is read in blocks after all.
    const int64_t size = plat::FileSize(f);
    const bool sized = plat::IoResult() == 0 && size >= 0;
    const size_t room = size_t(size) + kHpglBlockRecords;
    if (sized && uint64_t(size) <= kLaserHeldRecords) placement.records.reset(NewHeldRecords(room));
    if (placement.records != nullptr) {
      // One read for the whole room: the system is asked once, not once a block.
      const int32_t got = ReadBlockLongChecked(f, placement.records.get(), int32_t(room));
      const size_t at = size_t(std::max<int32_t>(got, 0));
      read = ErrorCode == 0;
      if (read) {
        AddLaserExtents(e, placement.records.get(), at);
        AddLaserArcBows(bows, placement.records.get(), at, splinePoints);
      }
      const bool full = at == room;
      if (read && full) {
        // The rest in blocks; the run reads the file.
        placement.records.reset();
        read = ReadLaserBlocksFrom(f, block, extents);
      } else if (read) {
        placement.count = at;
        placement.held = true;
      } else {
        placement.records.reset();
      }
    } else {
      read = ReadLaserBlocks(f, block, extents);
    }
  }
  const TErrorCode readCode = ErrorCode;
  CloseFileChecked(f);
  if (!read) {
    ErrorCode = readCode;
    return false;
  }
  // The job's own top-left corner lands on the clamping position (the
  // corner of the empty extents as far as the job stays within them). Where
  // an arc about a centre bows left of or above the points, the corner is
  // that of the drawn shape: placed by its points alone, the bow would be
  // cut beyond the clamping position. A job whose arcs stay within its
  // points is placed by them as ever.
  const float lowX = e.lowX, highX = e.highX, lowY = e.lowY, highY = e.highY;
  const bool points = e.points, notFinite = e.notFinite;
  double left = double(Lesser(kEmptyExtentsMin, lowX)), top = double(Greater(kEmptyExtentsMax, highY));
  if (bows.any && bows.lowX < left) left = bows.lowX;
  if (bows.any && bows.highY > top) top = bows.highY;
  placement.dx = double(settings.LaserClampX) - left;
  placement.top = top + double(settings.LaserClampY);
  const double width = std::trunc(double(LayoutArea.maxCorner.x) - double(LayoutArea.minCorner.x));
  const double height = std::trunc(double(LayoutArea.maxCorner.y) - double(LayoutArea.minCorner.y));
  auto inside = [&](double x, double y) { return x >= 0.0 && x <= width && y >= 0.0 && y <= height; };
  // A non-finite point is outside any area; so is every point when one
  // coordinate has no finite value at all.
  const bool outside = points && (notFinite || !inside(double(lowX) + placement.dx, placement.top - double(highY)) ||
                                  !inside(double(highX) + placement.dx, placement.top - double(lowY)) ||
                                  (bows.any && (!inside(bows.lowX + placement.dx, placement.top - bows.highY) ||
                                                !inside(bows.highX + placement.dx, placement.top - bows.lowY))));
  if (outside) {
    ShowTitledMessage(GetMessageLine(kMsgLaserOutside) + "\r\n" + GetMessageLine(kMsgLaserNothingSent));
    ErrorCode = 1;
    return false;
  }
  ErrorCode = before;
  return true;
}

bool PlaceLaserJob(const TPlotterSettings& settings, const std::string& inputName) {
  TLaserPlacement placement;
  // The arc fitting of the placed job sends its spline points as line points.
  if (!FindLaserPlacement(settings, inputName, placement, true)) return false;
  // A work file of the run: written aside and put in place in one step, but
  // not forced onto the disk (it need not outlive a crash).
  TWholeFileSave save;
  save.durable = false;
  bool saved = BeginWholeFileSave(save, kLaserPlacedName, WholeFileTempName(kLaserPlacedName));
  bool read = true;
  if (saved && placement.whole && placement.held) {
    placement.held = false;
    for (size_t at = 0; saved && at < placement.count; at += kHpglBlockRecords) {
      const size_t n = std::min<size_t>(kHpglBlockRecords, placement.count - at);
      PlaceLaserRecords(placement, placement.records.get() + at, n);
      saved = PutWholeFileBytes(save, placement.records.get() + at, uint32_t(n) * kVectorRecordSize);
    }
  } else if (saved && placement.whole) {
    const TErrorCode before = ErrorCode;
    TFileRec f;
    std::vector<TVectorRecord> block(kHpglBlockRecords);
    read = OpenExistingFileChecked(f, inputName, kVectorRecordSize, 0) && ReadLaserBlocks(f, block, [&](TVectorRecord* r, uint16_t n) {
             PlaceLaserRecords(placement, r, n);
             saved = PutWholeFileBytes(save, r, uint32_t(n) * kVectorRecordSize);
             return saved;
           });
    const TErrorCode readCode = ErrorCode;
    CloseFileChecked(f);
    ErrorCode = read ? before : readCode;
  }
  if (!read) {
    const TErrorCode readCode = ErrorCode;
    AbandonWholeFileSave(save, kSaveStepWrite, 0);
    ErrorCode = readCode;
    return false;
  }
  saved = saved && FinishWholeFileSave(save, true);
  if (!saved) {
    if (save.failedStep == kSaveStepNone) AbandonWholeFileSave(save, kSaveStepWrite, 0);
    ShowWholeFileSaveFailure(save);
  }
  return saved;
}

// --- the run ---------------------------------------------------------------------------------------

namespace {

// The records of a block on a port run, one at a time; false when Esc or a
// serial failure broke the run off. A wait for the line redraws the output
// loop's display (error code -1): the trace goes on from the last point.
bool HandleLaserBlockOnPort(TLaserJobState& st, const TVectorRecord* block, uint16_t got) {
  THpglJobState& o = st.out;
  for (uint16_t i = 0; i < got; ++i) {
    HandleLaserRecord(st, block[i]);
    const bool stop = PlotterEscapeHook() || SerialStatus > 0 || o.writeFailed;
    if (ErrorCode == -1) {
      FlushWorldTrace();
      SetDrawColorAndMode(13, 13);
      MoveToWorldPoint(o.lastX, o.lastY);
      ErrorCode = 0;
    }
    if (stop) return false;
  }
  return true;
}

// The records of a block on a file run: as HandleLaserRecord one at a time,
// but the trace of a run of line points is drawn in one call when the run
// ends (nothing else draws in between; a redraw on error code -1 as on the
// port). With kPlace the block is the unplaced job, each point placed as it
// is taken (the block stays as it is). False when Esc or a short write
// broke the run off (the trace then reaches the record it stopped on).
template <bool kPlace>
bool HandleLaserBlockToFile(TLaserJobState& st, const TVectorRecord* block, uint16_t got, double dx, double top) {
  THpglJobState& o = st.out;
  float xs[kWorldTraceRun], ys[kWorldTraceRun];
  int run = 0;
  bool whole = true;
  for (uint16_t i = 0; i < got; ++i) {
    const TVectorRecord& r = block[i];
    if ((r.type == 10 || r.type == 12) && o.pendingArc.type == 0) {
      if (run == kWorldTraceRun) {
        TraceLinesOrDotsToWorldPoints(xs, ys, run);
        run = 0;
      }
      const float x = kPlace ? PlacedLaserX(dx, r.x) : r.x, y = kPlace ? PlacedLaserY(top, r.y) : r.y;
      xs[run] = x;
      ys[run] = y;
      ++run;
      PutLaserMove(st, 10, x, y);
      o.jobX = x;
      o.jobY = y;
    } else {
      TraceLinesOrDotsToWorldPoints(xs, ys, run);
      run = 0;
      TVectorRecord placed = r;
      if (kPlace && IsLaserPoint(placed.type)) {
        placed.x = PlacedLaserX(dx, placed.x);
        placed.y = PlacedLaserY(top, placed.y);
      }
      if (kPlace && placed.type == kRecArcCentre) PlaceLaserArcRecord(dx, top, placed);
      HandleLaserRecord(st, placed);
    }
    const bool stop = PlotterEscapeHook() || SerialStatus > 0 || o.writeFailed;
    if (ErrorCode == -1) {
      TraceLinesOrDotsToWorldPoints(xs, ys, run);
      run = 0;
      FlushWorldTrace();
      SetDrawColorAndMode(13, 13);
      MoveToWorldPoint(o.lastX, o.lastY);
      ErrorCode = 0;
    }
    if (stop) {
      whole = false;
      break;
    }
  }
  TraceLinesOrDotsToWorldPoints(xs, ys, run);
  return whole;
}

// A block of the job on the run's channel: placed first on a port run,
// on the way on a file run.
bool HandleLaserBlock(TLaserJobState& st, TVectorRecord* block, uint16_t got, const TLaserPlacement* placement) {
  if (st.out.channel == kHpglPort) {
    if (placement != nullptr) PlaceLaserRecords(*placement, block, got);
    return HandleLaserBlockOnPort(st, block, got);
  }
  if (placement != nullptr) return HandleLaserBlockToFile<true>(st, block, got, placement->dx, placement->top);
  return HandleLaserBlockToFile<false>(st, block, got, 0, 0);
}

// The records of the job in blocks, each handled and drawn; false when the
// job cannot be read to its end, or Esc, a serial failure or a short write
// broke the run off.
bool RunLaserRecordLoop(TLaserJobState& st, const std::string& inputName, const TLaserPlacement* placement) {
  if (placement != nullptr && placement->held) {
    // The job held in memory: the blocks of the file read, placed as sent.
    placement->held = false;
    const TErrorCode before = ErrorCode;
    ErrorCode = 0;  // as after the file's opening
    StartProgressBar(int32_t(placement->count));
    bool aborted = ErrorCode != 0;
    int32_t done = 0;
    for (size_t at = 0; !aborted && placement->whole; at += kHpglBlockRecords) {
      const uint16_t got = uint16_t(std::min<size_t>(kHpglBlockRecords, placement->count - at));
      TVectorRecord* const block = placement->records.get() + at;
      done += got;
      UpdateProgressBar(done);
      SetDrawColorAndMode(13, 13);
      aborted = !HandleLaserBlock(st, block, got, placement);
      FlushWorldTrace();
      if (got < kHpglBlockRecords) break;
    }
    ErrorCode = before;
    return !aborted;
  }
  TFileRec f;
  const TErrorCode before = ErrorCode;
  if (!OpenExistingFileChecked(f, inputName, kVectorRecordSize, 0)) {
    ErrorCode = before;
    return false;
  }
  StartProgressBar(GetFileSizeChecked(f));
  std::vector<TVectorRecord> block(kHpglBlockRecords);
  bool aborted = ErrorCode != 0;
  int32_t done = 0;
  uint16_t got = 0;
  // A job placed as no job (torn inside a record) sends no records.
  while (!aborted && (placement == nullptr || placement->whole)) {
    const TErrorCode kept = ErrorCode;
    ErrorCode = 0;
    got = ReadBlockChecked(f, block.data(), kHpglBlockRecords);
    // A read that fails is no end of the job: no end sequence follows it.
    const bool readFailed = ErrorCode != 0;
    ErrorCode = kept;
    if (readFailed) {
      aborted = true;
      break;
    }
    done += got;
    UpdateProgressBar(done);
    SetDrawColorAndMode(13, 13);
    aborted = !HandleLaserBlock(st, block.data(), got, placement);
    FlushWorldTrace();
    if (got < kHpglBlockRecords) break;
  }
  CloseFileChecked(f);
  ErrorCode = before;
  return !aborted;
}

}  // namespace

bool RunLaserJob(TLaserJobState& st, const std::string& inputName, const TLaserPlacement* placement) {
  THpglJobState& o = st.out;
  SerialStatus = 0;
  st.currentSet = -1;
  if (!OpenHpglChannel(o)) return false;
  bool aborted = o.aborted;  // a port that is not ready
  const TLaserModel* m = LaserModelOf(st.model);
  ShowPromptLine(1, GetMessageText(kMsgHpglPrompt, -8) + " Laser " + GetLaserModelName(st.model), 260, 274);
  if (!aborted && m != nullptr) {
    LaserLine(st, "IN");
    LaserLine(st, "AP");
    WriteLaserParamSet(st, 1);
    st.currentSet = 1;
    LaserLine(st, "PU");
    o.lastType = 11;
  }
  if (!aborted) aborted = !RunLaserRecordLoop(st, inputName, placement);
  if (!aborted && m != nullptr) {
    LaserLine(st, "PU");
    LaserLine(st, "VS" + std::to_string(m->speedLimit));
    LaserLine(st, "PA0" + LaserSep(st) + "0");
    LaserWriteLaserOutputsOff(st);
    LaserLine(st, "EC");
  }
  bool ok = !aborted;
  if (o.channel == kHpglPort) {
    if (aborted && m != nullptr) {
      // Nothing the operator stopped reaches the laser later; what the line
      // still takes switches the beam off and ends the job.
      PurgeSerialPort();
      if (SerialStatus == 0 || SerialStatus == 1000) {
        SerialStatus = 0;
        // The drop may have cut a command in two: a lone line end closes it.
        LaserLine(st, "");
        LaserLine(st, "PU");
        LaserWriteLaserOutputsOff(st);
        LaserLine(st, "EC");
      }
    }
    CloseSerialPort();
    ShowSerialFailureBox(SerialStatus);
  } else {
    FlushHpglBuffer(o);
    o.outOpen = false;
    if (o.writeFailed) {
      // A short write: the old file stays, the run is told as incomplete.
      FinishWholeFileSave(o.outSave, false);
      ShowMessageNumber(kMsgPlotWriteFailed);
      ok = false;
      aborted = false;  // told once
      ErrorCode = 0;
    } else if (aborted) {
      // A job the operator stopped is not written: the file there before
      // stays, as a cut-off job would leave the beam's outputs on.
      AbandonWholeFileSave(o.outSave, kSaveStepWrite, 0);
    } else if (!FinishWholeFileSave(o.outSave, true)) {
      ShowWholeFileSaveFailure(o.outSave);
      ok = false;
    }
  }
  if (aborted) ErrorCode = 1;
  return ok;
}

void WriteLaserJob(const std::string& inputName, const std::string& outputName, int16_t model) {
  SerialStatus = 0;
  ErrorCode = 0;
  TPlotterSettings settings;
  LoadPlotterSettings(settings);
  if (settings.LaserType != model) {
    settings.LaserType = model;
    StorePlotterSettings(settings);
  }
  // The file is chosen first: a work file on the way to it that cannot be
  // written (a full disk) is told naming the user's file, not the work file.
  auto st = std::make_unique<TLaserJobState>();
  InitLaserJobState(*st, model, settings);
  if (!outputName.empty()) {
    st->out.outputName = outputName;
  } else if (st->out.channel == kHpglFile) {
    const std::string chosen = AskPlotFileName(settings);
    if (chosen.empty()) return;
    st->out.outputName = chosen;
  }
  // The laser cuts lines and arcs by their centre: the other curves of the
  // drawing (arcs from the current point, Bezier segments, record-form
  // circles, curves through points) go out as the points along them, and
  // the placement check sees how far they reach. Spline points (18) without
  // a curve that opens them are the arc fitting's and stay as they are. A
  // job not converted whole is not sent.
  std::string input = inputName;
  const bool curves = VectorFileHoldsRecord(
      inputName, [](const TVectorRecord& r) { return IsCurveRecordType(r.type) && r.type != kRecSplinePoint; });
  if (curves) {
    if (!TakeJobCurvesAsLines(inputName, kLaserCurveLinesName)) return;
    input = kLaserCurveLinesName;
  }
  const std::string source = input;
  struct TScratchGone {
    bool made;
    ~TScratchGone() {
      if (made) DeleteFileQuiet(kLaserCurveLinesName);
    }
  } scratch{source != inputName};
  TLaserPlacement placement;
  const TLaserPlacement* placeOnTheWay = nullptr;
  if (LaserModelOf(model) != nullptr) {
    if (HpglArcFittingOn()) {
      // The arcs are fitted into the placed job, from a file.
      const std::string partOf = WholeFileSavePartOf;
      if (st->out.channel == kHpglFile) WholeFileSavePartOf = st->out.outputName;
      const bool placed = PlaceLaserJob(settings, source);
      if (placed) input = FitArcsForHpgl(kLaserPlacedName);
      WholeFileSavePartOf = partOf;
      if (!placed || input.empty()) return;  // not read whole: nothing is sent, the loop tells why
    } else {
      // Without arcs the job is placed record by record as it is sent.
      if (!FindLaserPlacement(settings, source, placement)) return;
      placeOnTheWay = &placement;
    }
  }
  EraseMouseCursor();
  RunLaserJob(*st, input, placeOnTheWay);
}

// --- entries ---------------------------------------------------------------------------------------

void RunLaserMenu(const std::string& inputName) {
  ShowPromptLine(1, GetMessageText(kMsgHpglPrompt, -8) + " Laser", 260, 274);
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - 32);
    list.title = GetMessageLine(kMsgLaserMenuTitle);
    list.captions[0] = kModels[0].name;
    list.names[0] = "_TROTECLASER";
    list.captions[1] = kModels[1].name;
    list.names[1] = "_TROTECLASER";
    list.captions[2] = GetMessageLine(kMsgLaserParameters);
    list.names[2] = "Parameter";
    list.captions[3] = GetMessageLine(kMsgLaserInterface);
    list.names[3] = "Schnittstelle";
    list.captions[4] = GetMessageLine(kMsgLaserClamping);
    list.names[4] = "Spannmittel";
    ShowPopupMenu(list);
    const int n = list.result;
    if (n == 1 || n == 2) {
      WriteLaserJob(inputName, "", int16_t(n));
      return;
    }
    if (n == 3) EditLaserParamSets();
    else if (n == 4) EditLaserInterface();
    else if (n == 5) EditLaserClamping();
    else return;
  }
}

void RunLaserLastType(const std::string& inputName) {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  if (s.LaserType < -1 || s.LaserType > 100) {
    RunLaserMenu(inputName);
    return;
  }
  ShowPromptLine(1, GetMessageText(kMsgHpglPrompt, -8) + " Laser " + GetLaserModelName(s.LaserType), 260, 274);
  WriteLaserJob(inputName, "", s.LaserType);
}

// --- dialogs ---------------------------------------------------------------------------------------

namespace {

void LaserField(TInputField& f, int16_t caption, char kind, double value, float low, float high, int width, int decimals) {
  SetMessageField(f, caption, kind, float(value), low, high, width, decimals, "", 0, 0);
}

float LaserReal(const TInputField& f, float low, float high, float previous) {
  return std::isfinite(f.value) ? std::clamp(f.value, low, high) : previous;
}

int16_t LaserWhole(const TInputField& f, int low, int high, int16_t previous) {
  return std::isfinite(f.value) ? int16_t(std::clamp<int64_t>(HpglRound(f.value), low, high)) : previous;
}

}  // namespace

void EditLaserParamSets() {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  TInputField pick[kInputFieldEntries];
  LaserField(pick[0], kMsgLaserSetNumber, 'I', std::clamp<int>(s.LaserSetToEdit, 1, kLaserParamSets), 1, 16, 3, 0);
  if (RunInputForm(GetMessageLine(kMsgLaserParameters), pick, 1) == 3) return;
  s.LaserSetToEdit = LaserWhole(pick[0], 1, kLaserParamSets, 1);
  StorePlotterSettings(s);
  TLaserParamSet& p = s.LaserParamSets[s.LaserSetToEdit - 1];
  TInputField f[kInputFieldEntries];
  int16_t m = kMsgLaserSetFirstField;
  LaserField(f[0], m++, 'S', p.CutSpeed, 0.001f, 1.0f, 8, 3);
  LaserField(f[1], m++, 'S', p.TravelSpeed, 0.001f, 1.0f, 8, 3);
  LaserField(f[2], m++, 'I', p.AvValue, 1, 9, 3, 0);
  LaserField(f[3], m++, 'I', p.AcValue, 1, 9, 3, 0);
  LaserField(f[4], m++, 'S', p.CaValue, 0, 45, 8, 2);
  LaserField(f[5], m++, 'B', p.CmFlag != 0 ? 1 : 0, 0, 1, 5, 0);
  LaserField(f[6], m++, 'S', p.LcValue, 0, 100, 8, 2);
  LaserField(f[7], m++, 'I', p.LfValue, 1, 10000, 6, 0);
  LaserField(f[8], m++, 'S', p.LpValue, 0, 100, 8, 2);
  LaserField(f[9], m++, 'I', p.TaValue, 1, 1000, 6, 0);
  LaserField(f[10], m++, 'I', p.TbValue, 1000, 10000, 6, 0);
  LaserField(f[11], m++, 'S', p.TcValue, 0, 10, 8, 2);
  LaserField(f[12], m++, 'B', p.Output3Flag != 0 ? 1 : 0, 0, 1, 5, 0);
  LaserField(f[13], m++, 'B', p.Output4Flag != 0 ? 1 : 0, 0, 1, 5, 0);
  LaserField(f[14], m++, 'B', p.Output13Flag != 0 ? 1 : 0, 0, 1, 5, 0);
  LaserField(f[15], m++, 'B', p.Output14Flag != 0 ? 1 : 0, 0, 1, 5, 0);
  const std::string title = GetMessageLine(kMsgLaserSetTitle) + " [WSt = " + std::to_string(s.LaserSetToEdit) + "]";
  const uint8_t code = RunInputForm(title, f, 16);
  if (code == 3 || f[kInputResultEntry].width != 1) return;
  p.CutSpeed = LaserReal(f[0], 0.001f, 1.0f, p.CutSpeed);
  p.TravelSpeed = LaserReal(f[1], 0.001f, 1.0f, p.TravelSpeed);
  p.AvValue = LaserWhole(f[2], 1, 9, p.AvValue);
  p.AcValue = LaserWhole(f[3], 1, 9, p.AcValue);
  p.CaValue = LaserReal(f[4], 0, 45, p.CaValue);
  p.CmFlag = f[5].value >= 0.5f ? 1 : 0;
  p.LcValue = LaserReal(f[6], 0, 100, p.LcValue);
  p.LfValue = LaserWhole(f[7], 1, 10000, p.LfValue);
  p.LpValue = LaserReal(f[8], 0, 100, p.LpValue);
  p.TaValue = LaserWhole(f[9], 1, 1000, p.TaValue);
  p.TbValue = LaserWhole(f[10], 1000, 10000, p.TbValue);
  p.TcValue = LaserReal(f[11], 0, 10, p.TcValue);
  p.Output3Flag = f[12].value >= 0.5f ? 1 : 0;
  p.Output4Flag = f[13].value >= 0.5f ? 1 : 0;
  p.Output13Flag = f[14].value >= 0.5f ? 1 : 0;
  p.Output14Flag = f[15].value >= 0.5f ? 1 : 0;
  StorePlotterSettings(s);
}

void EditLaserInterface() {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  TInputField f[kInputFieldEntries];
  LaserField(f[0], 1814, 'B', s.OutputTarget == 'N' ? 0 : 1, 0, 1, 5, 0);
  SetMessageField(f[1], 1112, 'T', 0, 0, 0, 3, 0, "", 0, 0);
  f[1].valueText = PlotFileExtensionOf(s);
  LaserField(f[2], 143, 'I', s.ComPort, 1, 4, 1, 0);
  LaserField(f[3], 886, 'I', s.BaudRate, 1200, 38400, 5, 0);
  SetMessageField(f[4], 887, 'T', 0, 0, 0, 1, 0, "", 0, 0);
  f[4].valueText = std::string(1, s.Parity);
  LaserField(f[5], 888, 'I', s.StopBits, 1, 2, 1, 0);
  LaserField(f[6], 889, 'I', s.DataBits, 7, 8, 1, 0);
  LaserField(f[7], 890, 'A', std::clamp<int>(s.Handshake, 1, 4), 1, 4, 8, 0);
  NewFieldChoiceList(f[7].choiceList);
  SetFieldChoiceOption(*f[7].choiceList, 1, " RTS/CTS");
  SetFieldChoiceOption(*f[7].choiceList, 2, " DTR/DSR");
  SetFieldChoiceOption(*f[7].choiceList, 3, "XON/XOFF");
  SetFieldChoiceOption(*f[7].choiceList, 4, "      NO");
  const uint8_t code = RunInputForm(GetMessageLine(kMsgLaserInterface), f, 8);
  if (code == 3 || f[kInputResultEntry].width != 1) return;
  s.OutputTarget = f[0].value >= 0.5f ? 'J' : 'N';
  std::string extension = f[1].valueText.substr(0, 3);
  UpperCaseString(extension);
  SetPlotterText(s.PlotFileExtension, 3, extension);
  s.ComPort = uint8_t(LaserWhole(f[2], 1, 4, s.ComPort));
  if (std::isfinite(f[3].value)) s.BaudRate = int32_t(std::clamp<int64_t>(HpglRound(f[3].value), 1200, 38400));
  std::string parity = f[4].valueText;
  UpperCaseString(parity);
  if (!parity.empty() && (parity[0] == 'E' || parity[0] == 'N' || parity[0] == 'O')) s.Parity = parity[0];
  s.StopBits = uint8_t(LaserWhole(f[5], 1, 2, s.StopBits));
  s.DataBits = uint8_t(LaserWhole(f[6], 7, 8, s.DataBits));
  s.Handshake = uint8_t(LaserWhole(f[7], 1, 4, s.Handshake));
  s.CharDelay = 0;
  StorePlotterSettings(s);
}

void EditLaserClamping() {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  TInputField f[kInputFieldEntries];
  LaserField(f[0], kMsgLaserClampX, 'S', s.LaserClampX, -15, 10000, 10, 3);
  LaserField(f[1], kMsgLaserClampY, 'S', s.LaserClampY, -15, 10000, 10, 3);
  const uint8_t code = RunInputForm(GetMessageLine(kMsgLaserClamping), f, 2);
  if (code == 3 || f[kInputResultEntry].width != 1) return;
  s.LaserClampX = LaserReal(f[0], -15, 10000, s.LaserClampX);
  s.LaserClampY = LaserReal(f[1], -15, 10000, s.LaserClampY);
  StorePlotterSettings(s);
}

void TLaserHeldFree::operator()(TVectorRecord* records) const { plat::FreeLargePageMemory(records); }
