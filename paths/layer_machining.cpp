// Automatic machining of a drawing layer; see layer_machining.h.
//
// Sections: the work files held in memory; writing and drawing the output;
// offsets and depth passes; pockets and object properties; one contour and
// its curves as line points; the entries.
#include "paths/layer_machining.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "paths/machining_messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/circle_paths.h"
#include "paths/contour_offset.h"
#include "paths/depth_pass_paths.h"
#include "paths/hatching.h"
#include "paths/machining_values.h"
#include "paths/object_properties.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/point_files.h"
#include "paths/tool_table.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "view/character_cells.h"
#include "view/contour_file_tests.h"
#include "model/curve_records.h"
#include "view/view_transform.h"

namespace {

constexpr const char* kContourFile = "VekAR2.TMP";
constexpr const char* kReducedFile = "VekAR9.TMP";
constexpr const char* kRoughFile = "VekAR10.TMP";
constexpr const char* kFinishFile = "VekAR11.TMP";
constexpr int16_t kMarkColour = 12;
// In radians, 20 degrees. The memory road and the file road share it, so both round corners alike.
constexpr float kRoundingAngle = 0.34906584f;

// The work files while they are held in memory: what each holds, and
// whether the file on disk is behind.
struct TWorkFiles {
  std::vector<TVectorRecord> contour, reduced, rough, finish;
  // Whoever changes one of the vectors must raise its flag, or the file on disk keeps the older
  // contour. WriteWorkFiles lowers them.
  bool contourBehind = false, reducedBehind = false, roughBehind = false, finishBehind = false;
};

// One layer's run.
struct TLayerRun {
  int16_t layer = 0;
  int slot = 0;
  TExtentsPair* extents = nullptr;
  // A copy of the table's entry: a depth per pass corrected during the run holds for this layer
  // only and does not reach the tool table.
  TToolRecord tool{};
  TMachiningValues values{};
  // At 0.01 or less no contour is offset; those marked for it go out as drawn.
  float r = 0;  // cutting radius
  int16_t colour = 0;
  bool warned = false;
  bool depthLimited = false;  // message 7150 shown in this layer
  bool notFiniteTold = false;  // message 7990 shown in this layer
  bool failed = false;  // a write to the output failed
  // The contour being gathered. A contour start waits in start, with pending set, until a point
  // follows it, so a start with nothing behind it never gets in here.
  std::vector<TVectorRecord> collection;
  TVectorRecord start{};
  bool pending = false;
  TWorkFiles files;
  TCurveWalker walker;  // arcs and curves of the layer become the line points the view draws
};

// Brings the work files on disk up to what the memory road holds.
void WriteWorkFiles(TWorkFiles& w) {
  auto put = [](const char* name, const std::vector<TVectorRecord>& records, bool& behind) {
    if (behind) WriteVectorRecords(name, records.data(), records.size(), false);
    behind = false;
  };
  put(kContourFile, w.contour, w.contourBehind);
  put(kReducedFile, w.reduced, w.reducedBehind);
  put(kRoughFile, w.rough, w.roughBehind);
  put(kFinishFile, w.finish, w.finishBehind);
  EnsureOffsetWorkFiles();
}

// Only point records count; the coordinates of other records, such as tool feeds, must not widen
// the extents.
void Grow(TExtentsPair& e, const TVectorRecord& r) {
  if (r.type != kRecLinePoint && r.type != kRecContourStart && r.type != kRec3DPoint) return;
  e.minCorner.x = std::min(float(e.minCorner.x), float(r.x));
  e.minCorner.y = std::min(float(e.minCorner.y), float(r.y));
  e.maxCorner.x = std::max(float(e.maxCorner.x), float(r.x));
  e.maxCorner.y = std::max(float(e.maxCorner.y), float(r.y));
}

// Writes records to the output slot, drawing each and growing the extents.
void Emit(TLayerRun& run, const TVectorRecord* records, size_t count) {
  if (count == 0 || run.failed) return;
  TRecordBuffer out;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min<size_t>(count - done, kSlotBlockRecords);
    out.bytes.assign(n * sizeof(TVectorRecord), 0);
    std::memcpy(out.bytes.data(), records + done, out.bytes.size());
    for (size_t i = 0; i < n; ++i) {
      DrawVectorRecord(records[done + i]);
      Grow(*run.extents, records[done + i]);
    }
    int32_t written = 0;
    WriteDataFileSlot(run.slot, out, int32_t(n), written);
    if (written < int32_t(n)) {
      // The disk is full: told as the output file's failure, with its cause.
      run.failed = true;
      // An error code already set says more about the cause, so it is not overwritten.
      if (ErrorCode <= 0) FailShortWrite(DataFileSlotFile(run.slot));
      return;
    }
    done += n;
  }
}

void EmitFile(TLayerRun& run, const std::string& name) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, -1, records);
  // Emit draws with the pen as it finds it, so the colour has to be set before the call.
  SetDrawColorAndMode(kCopyMode, run.colour);
  Emit(run, records.data(), records.size());
}

// A contour going out as drawn keeps its 3D points between the surface
// and the tool's plunge depth: a depth beyond them (or none, NaN) would move
// the tool past what this layer's tool may cut.
void KeepDrawnDepthsWithinTool(TLayerRun& run) {
  // A plunge depth that is negative or NaN gives 0 here, because std::max keeps its first argument
  // when the comparison fails. The drawn depths then all end at the surface.
  const float deepest = std::max(0.0f, float(run.tool.plungeDepth));
  bool limited = false;
  for (TVectorRecord& r : run.collection) {
    if (r.type != kRec3DPoint) continue;
    const float z = r.z;
    if (z >= 0 && z <= deepest) continue;
    // With a plunge depth of 3, a z of 5 becomes 3 and a z of -1 becomes 0. A NaN fails the range
    // test above and the comparison here, so it becomes 0 too.
    r.z = z > deepest ? deepest : 0.0f;
    limited = true;
  }
  if (!limited || run.depthLimited) return;
  run.depthLimited = true;
  ShowPromptLine(1, GetMessageLine(kMsgDrawnDepthLimited) + " #" + std::to_string(run.layer), 261, 274);
  BeepSignal();
}

// Sends the gathered records out without compensation and empties the collection.
void EmitCollection(TLayerRun& run) {
  KeepDrawnDepthsWithinTool(run);
  Emit(run, run.collection.data(), run.collection.size());
  run.collection.clear();
}

// The ends may differ by less than 0.001 in x and in y. A start and one point on the same spot
// count as closed, which is how a hole of two records gets as far as ObjectProperty.
bool IsClosed(const std::vector<TVectorRecord>& c) {
  return c.size() >= 2 && std::fabs(c.front().x - c.back().x) < 0.001f && std::fabs(c.front().y - c.back().y) < 0.001f;
}

// Reverses the contour unless it already runs the wanted way.
void TurnContour(std::vector<TVectorRecord>& c, bool counterClockwise) {
  if (c.size() < 3) return;
  if (TestContourCounterClockwise(c.data(), int32_t(c.size())) == counterClockwise) return;
  // After the reversal the old last point comes first, so the record types are dealt out anew and
  // the start's z, which carries the machining mark, moves to the new start. Start, A, B becomes B
  // as start, then A, then the old start as line points.
  const TVectorRecord first = c.front();
  std::reverse(c.begin(), c.end());
  for (TVectorRecord& r : c) r.type = kRecLinePoint;
  c.front().type = kRecContourStart;
  c.front().z = first.z;
}

// Draws the contour in the marking colour with the two diagonals of its bounding box across it.
// This goes to the screen only, not into the output.
void MarkFailedContour(const std::vector<TVectorRecord>& records) {
  if (records.empty()) return;
  DrawVectorRecords(records.data(), records.size(), 13, kMarkColour, 0);
  float x1 = records[0].x, y1 = records[0].y, x2 = x1, y2 = y1;
  for (const TVectorRecord& r : records)
    x1 = std::min(x1, float(r.x)), y1 = std::min(y1, float(r.y)), x2 = std::max(x2, float(r.x)), y2 = std::max(y2, float(r.y));
  const TVectorRecord cross[4] = {{kRecContourStart, x1, y1, 0}, {kRecLinePoint, x2, y2, 0},
                                  {kRecContourStart, x1, y2, 0}, {kRecLinePoint, x2, y1, 0}};
  DrawVectorRecords(cross, 4, 13, kMarkColour, 0);
}

float DepthPerPass(const TToolRecord& tool) { return tool.extra[1]; }
// A percentage. The upper limit of 99 keeps the factor 1 - allowance / 100 above zero, so the
// rough passes still get some depth.
float Allowance(const TToolRecord& tool) { return std::clamp(float(tool.extra[3]), 0.0f, 99.0f); }

// The finish contour at b from the last offset into "VekAR11.TMP".
void WriteFinishContour(float side, float t, float b, int16_t colour) {
  EmptyVectorFile(kFinishFile);
  WriteOffsetResultFiles("VekAR2", kFinishFile, uint8_t(side >= 0 ? 1 : 0), t, b, 0, 1, colour, 1);
}

void MarkFailedContour() { MarkFailedContour(ReadAllVectorRecords(kContourFile)); }

// Shows a failed offset's code; false.
bool ReportOffsetFailure() {
  char code[8];
  std::snprintf(code, sizeof code, "%4d", int(ErrorCode % 10000));
  ShowErrorText(GetMessageLine(kMsgOffsetFailed) + " " + code);
  ErrorCode = 0;
  return false;
}

// OffsetContourForMilling with the work files in memory.
bool OffsetInMemory(TLayerRun& run, float e, float& t) {
  TWorkFiles& w = run.files;
  w.contour = run.collection;
  w.contourBehind = true;
  const float d = std::fabs(e);
  // Kept at least 0.03 above the offset distance: for a distance of 3, t is 3.03 or more.
  t = std::max(ComputeOffsetTolerance(LayoutArea, d), d + 0.03f);
  // The steps below go on while the code is 0 or less. If it is still negative at the end, it is
  // turned into 0.
  ErrorCode = -1;
  w.rough.clear();
  w.roughBehind = true;
  ReduceContourRecords(w.contour, w.reduced, 0, 0.0001f, -1.0f, t);
  w.reducedBehind = true;
  // Fewer than three records enclose no area. Code 100 skips the offset and leads to the failure
  // message.
  if (w.reduced.size() < 3) ErrorCode = 100;
  const uint8_t side = e >= 0 ? 1 : 0;
  if (ErrorCode <= 0) {
    OffsetContourRecords(w.reduced, side, t, kRoundingAngle, kHalfTurnInnerLimit);
    if (ErrorCode <= 0) WriteOffsetResultRecords(w.rough, side, t, d, run.colour, 1);
  }
  // Codes of 2 and above are told to the user. Code 1, which MachineDrawingLayer also sets on Esc,
  // passes without a message, and the callers do not mark the contour for it.
  if (ErrorCode < 2) {
    if (ErrorCode < 0) ErrorCode = 0;
    return w.rough.size() > 1;
  }
  return ReportOffsetFailure();
}

// The depth passes of an offset contour: holding tabs, staying down, the
// finish allowance (the rough contour lies this much beyond the finish
// contour) and the rough passes' final depth.
void SetOffsetPassParams(const TLayerRun& run, float x, float e, TDepthPassParams& p) {
  const TMachiningValues& v = run.values;
  p.tabHeight = v.tabHeight;
  // The tool eats its radius from both ends of a tab, so the tab on the tool path is wider by the
  // diameter: a radius of 3 and a tab of 5 give 11.
  p.tabWidth = 2 * std::fabs(x) + v.tabWidth;
  p.tabStartAngle = v.tabStartAngle;
  p.tabCount = v.tabCount;
  p.stayDown = 1;
  // With x = -3 and an allowance of 10 percent, e is -3.3 and 0.3 is left at the side. The same
  // percentage shortens the depth: a plunge depth of 10 is roughed down to 9.
  p.finishAllowance = std::fabs(e) - std::fabs(x);
  p.roughFinalDepth = run.tool.plungeDepth * (1 - Allowance(run.tool) / 100);
}

// Compensated milling with the work files in memory.
void CompensatedMillingInMemory(TLayerRun& run, TDepthPassParams& p, float x) {
  TWorkFiles& w = run.files;
  const TToolRecord& tool = run.tool;
  if (std::fabs(x) <= 0.01f) {
    // An open contour ends away from its start, so the tool may stay down between passes only on a
    // closed one.
    p.stayDown = IsClosed(run.collection) ? 1 : 0;
    p.kind = 'E';
    w.contour = run.collection;
    w.contourBehind = true;
    run.collection.clear();
    w.rough.clear();
    w.roughBehind = true;
    GenerateDepthPassRecords(w.contour, {}, w.rough, p);
    SetDrawColorAndMode(kCopyMode, run.colour);
    Emit(run, w.rough.data(), w.rough.size());
    return;
  }
  const float pc = Allowance(tool);
  const float e = x * (1 + pc / 100);
  float t = 0;
  if (!OffsetInMemory(run, e, t)) {
    if (ErrorCode != 1) MarkFailedContour(w.contour);
    return;
  }
  p.kind = 'E';
  if (pc > 0) {
    // The finish contour comes from the same offset, taken at the plain distance |x| without the
    // allowance. Kind 'L' goes with a finish contour, kind 'E' without one.
    WriteOffsetResultRecords(w.finish, uint8_t(x >= 0 ? 1 : 0), t, std::fabs(x), run.colour, 1);
    w.finishBehind = true;
    p.kind = 'L';
  }
  SetOffsetPassParams(run, x, e, p);
  // The source contour is no longer needed, so its vector now takes the finished passes.
  w.contour.clear();
  w.contourBehind = true;
  GenerateDepthPassRecords(w.rough, w.finish, w.contour, p);
  SetDrawColorAndMode(kCopyMode, run.colour);
  Emit(run, w.contour.data(), w.contour.size());
}

// Mills the collection offset by x, or on its own line when x is 0, in passes down to the plunge
// depth. It sets what both roads share, then hands over to the memory road or goes on with the
// files.
void CompensatedMilling(TLayerRun& run, uint8_t leadSide, float x) {
  TToolRecord& tool = run.tool;
  // Passes this thin would hardly get deeper, so the whole depth is taken in one pass instead. The
  // beep sounds once a layer, though the prompt may come again.
  if (DepthPerPass(tool) < 0.01f) {
    tool.extra[1] = tool.plungeDepth;
    ShowPromptLine(1,
                   GetMessageLine(kObjMsgDepthRaised) + " " + GetMessageLine(kObjMsgToolOfTable) + " #" +
                       std::to_string(run.layer) + " " + GetMessageLine(kObjMsgPerPassWarning),
                   261, 274);
    if (!run.warned) BeepSignal();
    run.warned = true;
  }
  const TMachiningValues& v = run.values;
  TDepthPassParams p;
  p.leadSide = leadSide;
  p.rampAngle = v.rampAngle;
  p.depthPerPass = DepthPerPass(tool);
  p.totalDepth = tool.plungeDepth;
  p.roughFinalDepth = tool.plungeDepth;
  if (LayerWorkFilesInMemory) {
    CompensatedMillingInMemory(run, p, x);
    return;
  }
  if (std::fabs(x) <= 0.01f) {
    // Tested here because the collection is emptied before the result is used.
    const bool closed = IsClosed(run.collection);
    WriteVectorRecords(kContourFile, run.collection.data(), run.collection.size(), false);
    run.collection.clear();
    EmptyVectorFile(kRoughFile);
    p.stayDown = closed ? 1 : 0;
    p.kind = 'E';
    GenerateDepthPassPaths(kContourFile, "", kRoughFile, p);
    EmitFile(run, kRoughFile);
    return;
  }
  const float pc = Allowance(tool);
  const float e = x * (1 + pc / 100);
  float t = 0;
  if (!OffsetContourForMilling(run.collection, e, run.colour, t)) {
    if (ErrorCode != 1) MarkFailedContour();
    return;
  }
  p.kind = 'E';
  if (pc > 0) {
    WriteFinishContour(x, t, std::fabs(x), run.colour);
    p.kind = 'L';
  }
  SetOffsetPassParams(run, x, e, p);
  // The work file that held the source contour becomes the target, and EmitFile reads the passes
  // from it.
  EmptyVectorFile(kContourFile);
  GenerateDepthPassPaths(kRoughFile, kFinishFile, kContourFile, p);
  EmitFile(run, kContourFile);
}

// Clears the area inside the collection: the contour is offset inwards, filled with hatch lines
// and cut in passes, with a finish contour when there is an allowance. It runs through the work
// files whatever LayerWorkFilesInMemory says.
void Pocket(TLayerRun& run) {
  if (run.r <= 0.01f) return;
  TToolRecord& tool = run.tool;
  // The hatch lines stand 1.4 tip radii apart: without a tip radius they
  // would never advance.
  const float spacing = 1.4f * tool.tipRadius;
  if (!(tool.tipRadius >= 0.001f)) {
    ShowErrorText(GetMessageLine(kMsgPocketWithoutRadius));
    return;
  }
  if (DepthPerPass(tool) < 0.1f) tool.extra[1] = tool.plungeDepth;
  // The negative offset below lies inside only for a contour running counter-clockwise, so the
  // turn must come first.
  TurnContour(run.collection, true);
  const float pc = Allowance(tool);
  const float a = -run.r;
  const float c = a * (1 + pc / 100);
  float t = 0;
  if (!OffsetContourForMilling(run.collection, c, run.colour, t)) {
    if (ErrorCode != 1) MarkFailedContour();
    return;
  }
  char kind = 'E';
  if (pc > 0) {
    WriteFinishContour(a, t, std::fabs(a), run.colour);
    kind = 'L';
  }
  EmptyVectorFile(kContourFile);
  RotateContourStartToTop(kRoughFile);
  // Must be asked before the hatching, which replaces the contour in this file. The answer decides
  // whether the tool stays down between passes.
  const bool uniform = AreContourTurnsUniform(kRoughFile);
  HatchContoursInPlace(kRoughFile, run.colour, spacing);
  WritePocketPasses(kRoughFile, kFinishFile, kContourFile, kind, std::fabs(c) - std::fabs(a), run.values.rampAngle,
                    DepthPerPass(tool), tool.plungeDepth, tool.plungeDepth * (1 - pc / 100), uniform);
  EmitFile(run, kContourFile);
}

// Reads the kind of machining and its values by the mark and runs the matching hole or pocket. The
// flags must be down before the files are used, or the closing WriteWorkFiles would put older
// vectors over them.
void ObjectProperty(TLayerRun& run, float mark) {
  // Holes and pockets run through the work files.
  WriteWorkFiles(run.files);
  TPropertyKind kind = 0;
  float v[4] = {};
  ReadMachiningProperty(mark, kind, v);
  const size_t count = run.collection.size();
  const TPointRecord centre{kRecLinePoint, run.collection.front().x, run.collection.front().y};
  if (kind == kKindDrillHole || kind == kKindSpiralHole || kind == kKindCountersink) {
    EmptyVectorFile(kContourFile);
    // A hole is drawn as exactly two records, a start and a point; its centre is the first. Other
    // counts produce nothing.
    if (count != 2) return;
    if (kind == kKindDrillHole) MillDrillHole(centre, run.tool, run.colour, run.r, v[0]);
    if (kind == kKindSpiralHole)
      MillSpiralDrillHole(centre, run.tool, run.colour, run.r, int(std::lround(v[2])), v[1], v[0]);
    if (kind == kKindCountersink) MillCountersinkHole(centre, run.tool, run.colour, run.r, v[3], v[2], v[1], v[0]);
    EmitFile(run, kContourFile);
  } else if (kind == kKindPocket) {
    EmptyVectorFile(kContourFile);
    // A start and three points, the last closing the contour, are the least that enclose an area.
    if (count >= 4) Pocket(run);
  } else {
    run.collection.clear();
    EmptyVectorFile(kContourFile);
    ShowErrorText(GetMessageLine(kMsgNoMachiningKind));
  }
}

// A contour with a point whose place is no number (a damaged drawing) is
// left out whole: neither its cut nor its depths could be computed, and a
// NaN would reach the machine. Told once a layer.
bool LeaveOutNotFiniteContour(TLayerRun& run) {
  const bool damaged = std::any_of(run.collection.begin(), run.collection.end(), [](const TVectorRecord& r) {
    return (r.type == kRecContourStart || r.type == kRecLinePoint || r.type == kRec3DPoint) &&
           !(std::isfinite(float(r.x)) && std::isfinite(float(r.y)));
  });
  if (!damaged) return false;
  if (!run.notFiniteTold) {
    run.notFiniteTold = true;
    ShowPromptLine(1, GetMessageLine(kMsgContourNotFinite) + " #" + std::to_string(run.layer), 261, 274);
    BeepSignal();
  }
  return true;
}

// Chooses the machining by the mark in the start's z: -4 mills on the line, -1 and -2 mill beside
// it, below -999 names an object property, and anything else goes out as drawn. So a start with z
// 0 is passed on unchanged.
void ProcessContour(TLayerRun& run) {
  if (LeaveOutNotFiniteContour(run)) {
    run.collection.clear();
    return;
  }
  // If the collection does not begin with a start, the mark is taken from the last start read.
  const float m = run.collection.front().type == kRecContourStart ? run.collection.front().z : run.start.z;
  if (m == -4.0f) {
    CompensatedMilling(run, 1, 0);
  } else if (m == -1.0f || m == -2.0f || m < -999.0f) {
    // Compensation needs a cutting radius and a closed contour. Without either, the contour goes
    // out as drawn instead of being dropped.
    if (run.r <= 0.01f || !IsClosed(run.collection)) {
      EmitCollection(run);
    } else if (m == -1.0f) {
      TurnContour(run.collection, true);
      CompensatedMilling(run, 1, -run.r);
    } else if (m == -2.0f) {
      // Same offset of -r as for mark -1; the opposite running sense and the other lead side make
      // the difference.
      TurnContour(run.collection, false);
      CompensatedMilling(run, 0, -run.r);
    } else {
      ObjectProperty(run, m);
    }
  } else {
    EmitCollection(run);
  }
  run.collection.clear();
}

// A start directly after a lone first record replaces it, so pen moves without a cut between them
// do not pile up.
void Add(TLayerRun& run, const TVectorRecord& r) {
  if (run.collection.size() == 1 && r.type == kRecContourStart) {
    run.collection[0] = r;
    return;
  }
  run.collection.push_back(r);
}

// Must run before a point is added, or the contour would lack the place it begins at.
void AddPendingStart(TLayerRun& run) {
  if (!run.pending) return;
  Add(run, run.start);
  run.pending = false;
}

// The points of an arc or curve join the contour as line points (z 0: the
// curve start's z may be its mark), after the contour start they leave.
void SettleStartBeforeCurve(void* context, const TVectorRecord*) { AddPendingStart(*static_cast<TLayerRun*>(context)); }

// Takes the points an arc or curve was broken into. The walker's current point has to follow each
// one, because the next arc or curve sets out from there.
void TakeCurvePoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  TLayerRun& run = *static_cast<TLayerRun*>(context);
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord p = points[i];
    if (p.type == kRecLinePoint) p.z = 0;
    Add(run, p);
    run.walker.current = p;
  }
}

// The sink carries the address of run, so it must not outlive it.
TCurveSink CurveSink(TLayerRun& run) { return TCurveSink{&run, SettleStartBeforeCurve, TakeCurvePoints}; }

}  // namespace

// The offset through the work files: the result is in kRoughFile and t is handed back for the
// finish contour. Returns true only if at least two records came out; failures of code 2 and above
// have been shown by then.
bool OffsetContourForMilling(const std::vector<TVectorRecord>& records, float e, int16_t colour, float& t) {
  WriteVectorRecords(kContourFile, records.data(), records.size(), false);
  const float d = std::fabs(e);
  t = std::max(ComputeOffsetTolerance(LayoutArea, d), d + 0.03f);
  ErrorCode = -1;
  EmptyVectorFile(kRoughFile);
  EmptyVectorFile(kReducedFile);
  ReduceContourPoints(kContourFile, kReducedFile, 0, 0.0001f, -1.0f, t, 0.0002f);
  if (CountVectorRecordsQuiet(kReducedFile) < 3) ErrorCode = 100;
  const uint8_t side = e >= 0 ? 1 : 0;
  if (ErrorCode <= 0) {
    OffsetContourFile(kReducedFile, side, t, kRoundingAngle, kHalfTurnInnerLimit);
    if (ErrorCode <= 0) WriteOffsetResultFiles("VekAR2", kRoughFile, side, t, d, 0, 1, colour, 1);
  }
  if (ErrorCode < 2) {
    if (ErrorCode < 0) ErrorCode = 0;
    return CountVectorRecordsQuiet(kRoughFile) > 1;
  }
  return ReportOffsetFailure();
}

// Bundles the pocket's values for the depth passes. The tab fields are not set, so a pocket runs
// with the defaults of TDepthPassParams.
void WritePocketPasses(const std::string& hatched, const std::string& finish, const std::string& target, char kind,
                       float finishAllowance, float rampAngle, float depthPerPass, float totalDepth,
                       float roughFinalDepth, bool stayDown) {
  TDepthPassParams p;
  p.kind = kind;
  p.leadSide = 1;
  p.stayDown = stayDown ? 1 : 0;
  p.finishAllowance = finishAllowance;
  p.rampAngle = rampAngle;
  p.depthPerPass = depthPerPass;
  p.totalDepth = totalDepth;
  p.roughFinalDepth = roughFinalDepth;
  GenerateDepthPassPaths(hatched, finish, target, p);
}

// Picks the road for compensated milling: vectors when true, files when false.
bool LayerWorkFilesInMemory = true;

// Reads the layer block by block, gathers its records into contours and sends each through
// ProcessContour as soon as the next begins. Arcs and curves arrive as line points. The output
// goes to the caller's open slot, and extents grows with what is written.
void MachineDrawingLayer(int16_t layer, int slot, TExtentsPair& extents, uint8_t radiusSetting,
                         const TToolRecord* tools) {
  if (layer < 0 || layer > kMaxLayerNumber || tools == nullptr) return;
  TLayerRun run;
  run.layer = layer;
  run.slot = slot;
  run.extents = &extents;
  // Layers beyond the tool table share its last tool.
  run.tool = tools[std::min<int>(layer, kToolCount - 1)];
  ReadMachiningValues(run.values);
  // A tool without a change station keeps radius 0, so contours marked for compensation go out as
  // drawn. Bit 4 of the setting takes the radius at the tool's depth instead of at its tip.
  if (run.tool.changeStation > 0)
    run.r = (radiusSetting & 4) != 0 ? ComputeToolRadiusAtDepth(run.tool) : run.tool.tipRadius;
  // The negated test also catches a NaN, and the second one an infinite radius. Both count as no
  // radius.
  if (!(run.r >= 0) || !std::isfinite(run.r)) run.r = 0;
  run.colour = MapLayerToColorIndex(layer);
  if (CountVectorRecordsQuiet(BuildLayerFileName(layer)) <= 0) return;
  int in = 0;
  OpenDataFileSlot(BuildLayerFileName(layer), 1, in, 2);
  if (in == 0) return;
  SetDrawColorAndMode(kCopyMode, run.colour);
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  bool stop = false;
  while (!stop) {
    // Asked once a block. The positive code also keeps the half-gathered contour from being
    // processed after the loop.
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      break;
    }
    int32_t read = 0;
    ReadDataFileSlot(in, buffer, kSlotBlockRecords, read);
    if (read <= 0) break;
    for (int32_t i = 0; i < read && !stop; ++i) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * sizeof r, sizeof r);
      // Arcs and curves come back as the points the view draws them with.
      if (WalkRecordAsLines(run.walker, r, CurveSink(run), true)) continue;
      switch (r.type) {
        case kRecContourStart:
          // A new start ends the contour before it. A single record is no contour and is not
          // processed.
          if (run.collection.size() > 1) ProcessContour(run);
          run.start = r;
          run.pending = true;
          run.walker.current = r;
          break;
        case kRecLinePoint:
          AddPendingStart(run);
          // A point with the pen up is a move, not a cut, so it becomes a start inside the same
          // collection. Its z goes to 0 because the pen-up value would otherwise be read as a mark
          // or a depth.
          if (r.z <= kPenUpZ) {
            r.type = kRecContourStart;
            r.z = 0;
          }
          Add(run, r);
          run.walker.current = r;
          break;
        case kRec3DPoint:
          AddPendingStart(run);
          Add(run, r);
          run.walker.current = r;
          break;
        case kRecPathLead:
        case 133:
        case kRecToolFeed:
          // The contour gathered so far must go out first, or the lead or feed record would take
          // effect too early in the path. The record itself is then passed on unchanged.
          if (run.collection.size() > 1) ProcessContour(run);
          Add(run, r);
          EmitCollection(run);
          break;
        default: break;
      }
      stop = run.failed || ErrorCode > 0;
    }
    // A block that is not full is the last one.
    if (read < kSlotBlockRecords) break;
  }
  if (!stop && ErrorCode <= 0) FinishCurveWalk(run.walker, CurveSink(run));  // a curve through points left open ends
  // The last contour has no start behind it to end it. It comes after the curve walk is finished,
  // which may still add points to it.
  if (!stop && ErrorCode <= 0 && run.collection.size() > 1) ProcessContour(run);
  // Also reached after Esc or a failed write, so that the files on disk match the vectors however
  // the layer ended.
  WriteWorkFiles(run.files);
  AllocRecordBuffer(1, buffer, 0);
  CloseDataFileSlot(in);
  if (run.warned) DelayMs(500);
}
