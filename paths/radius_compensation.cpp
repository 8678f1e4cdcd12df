// Radius compensation driver.
#include "paths/radius_compensation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/contour_direction.h"
#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/contour_order.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/path_errors.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "ui/spin_value.h"
#include "view/curves_to_lines.h"
#include "view/extents.h"
#include "view/frame_file.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

// Offsets contours by a tool radius in three replaceable stages: reduce the points, offset them,
// join the result. Two retry loops surround the stages: the inner one widens the joining width on
// error 102 and gives up with 103, the outer one repeats all stages with looser values on 103. The
// commands below them orient the input, choose the side and append the result to the current layer
// or put it back into the vector store. The steps pass data through work files with fixed names
// and report through the global ErrorCode, so one run must finish before the next starts.
TCompensationStages CompensationStages = {ReduceContourPoints, OffsetContourFile, WriteJoinedOffsetPath};

void ResetCompensationStages() {
  CompensationStages = {ReduceContourPoints, OffsetContourFile, WriteJoinedOffsetPath};
}

namespace {

constexpr const char* kOrientedFile = "VekAR3.TMP";
constexpr const char* kCompensationResultFile = "VekAR10.TMP";
constexpr const char* kCompensationRingFileA = "VekAR11.TMP";
constexpr const char* kCompensationRingFileB = "VekAR8.TMP";
// Serves both as the starting value of the leftmost-vertex search and as the answer for no
// crossing, so outline coordinates have to lie below it.
constexpr float kNoVertexX = 10000.0f;

// Appends the records of source to target; colour >= 0 draws them.
void AppendVectorFile(const std::string& source, const std::string& target, int16_t colour) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(source, -1, records)) return;
  // A failed write is only shown. ErrorCode is not set here, so callers go on.
  if (!WriteVectorRecords(target, records.data(), records.size(), true)) ShowMessageNumber(8);
  if (colour >= 0 && !records.empty()) DrawVectorFile(source, 13, colour, 0);
}

// Copies source over target (a missing source leaves the target empty);
// colour >= 0 draws the copy.
void CopyAndDrawVectorFile(const std::string& source, const std::string& target, int16_t colour) {
  if (!plat::FileExists(source)) {
    EmptyVectorFile(target);
    return;
  }
  if (!CopyVectorFile(source, target)) ShowMessageNumber(8);
  // A file shorter than one record has nothing to draw.
  if (colour >= 0 && plat::FileSizeBytes(target) >= static_cast<int64_t>(kVectorRecordSize))
    DrawVectorFile(target, 13, colour, 0);
}

}  // namespace

void AssembleOffsetPath(const std::string& name, const std::string& output, uint8_t side, float p, float W,
                        int16_t colour, bool /*lastTry*/) {
  int tries = 0;
  // Half the gap between p and W, at most 0.01: with p 5.2 and W 5 the step is 0.01, with p 5.01
  // it is 0.005. W is a local copy, so each call starts again from the caller's width.
  const float step = std::min((p - W) / 2.0f, 0.01f);
  for (;;) {
    CompensationStages.joinPath(name, output, side, p, W, 0, colour);
    if (ErrorCode != 102) return;
    W += step;
    // W must stay below p. Once it reaches the cap, further tries would repeat the same width, so
    // the counter jumps to at least 4 to shorten the rest.
    if (W > 0.999f * p) {
      W = 0.999f * p;
      tries = std::max(tries, 4);
    }
    ErrorCode = 0;
    ++tries;
    if (tries > kAssemblyRetries) {
      // Tells OffsetWithRetries that widening alone did not help and that the stages before the
      // joining have to run again.
      ErrorCode = 103;
      return;
    }
  }
}

void CompensateRadiusWithRetry(const std::string& input, const std::string& output, int16_t colour,
                               TCompensationSettings& settings, float W, float W2) {
  // A width this small would creep along the contour without end.
  if (!(W >= kMinCompensationWidth)) {
    // Also reached for a width that is not a number, since the test is a negated comparison. The
    // clearing loop takes code 100 as its normal end.
    ErrorCode = 100;
    return;
  }
  OffsetWithRetries(input, output, settings, W, ComputeBasicTolerance(W), colour, W2, 13);
}

// Repeats all three stages until the joining succeeds or kCompensationRuns is reached. The
// rounding angle is lowered in the caller's settings, so later calls with the same settings, such
// as the next ring of a clearing, start from the lowered angle.
void OffsetWithRetries(const std::string& input, const std::string& output, TCompensationSettings& settings, float W,
                       float p, int16_t reduceColour, float reduceWidth, int16_t pathColour) {
  float t = 0.001f;
  for (int run = 1;; ++run) {
    CompensationStages.reduce(input, kReducedPointsFile, reduceColour, t, -float(settings.reductionMode), p,
                              reduceWidth);
    // Even a closed triangle needs four records: the start, two corners and the repeated start.
    if (CountVectorRecordsQuiet(kReducedPointsFile) <= 3) {
      ErrorCode = 100;
      return;
    }
    CompensationStages.offset(kReducedPointsFile, settings.sideFlag, p, settings.roundingAngle * kDegreeFloat,
                              kHalfTurnInnerLimit);
    if (ErrorCode > 0) return;
    AssembleOffsetPath("VekAR9", output, settings.sideFlag, p, W, pathColour, run == kCompensationRuns);
    // Only 103 is worth another run. After the last run it is left standing for the caller.
    if (ErrorCode != 103 || run >= kCompensationRuns) return;
    ErrorCode = 0;
    // With W 5 and p 5.2 the second run uses 5.72, and every later run uses 5.005, just above W.
    p = run == 1 ? 1.1f * p : 1.001f * W;
    // An angle of 160 degrees falls to 45 at once and then by one degree per run: 44, 43 and so
    // on.
    if (settings.roundingAngle > 45.0f) {
      settings.roundingAngle = 45.0f;
    } else {
      settings.roundingAngle -= 1.0f;
    }
    // The reduction tolerance runs 0.001, 0.002, 0.004, 0.008, 0.016 and then grows by a tenth
    // each time.
    t = t < 0.01f ? 2.0f * t : 1.1f * t;
  }
}

bool CompensateIntoCurrentLayer(bool sameSide, bool smallRounding, bool keepInput, float W) {
  return CompensateIntoCurrentLayerWith(sameSide, smallRounding ? 20.0f : 160.0f, keepInput, W);
}

bool CompensateIntoCurrentLayerAtAngle(float roundingDegrees, float W) {
  return CompensateIntoCurrentLayerWith(true, roundingDegrees, false, W);
}

bool CompensateIntoCurrentLayerWith(bool sameSide, float roundingDegrees, bool keepInput, float W) {
  ErrorCode = 0;
  // A missing store or too small a width returns false with no message.
  if (!plat::FileExists(kVectorStoreName) || !(W >= kMinCompensationWidth)) return false;
  TCompensationSettings settings;
  ReadCompensationSettings(settings);
  // The side is fixed whatever the stored settings say. The other side is reached by reversing the
  // oriented contours below.
  settings.sideFlag = 1;
  settings.roundingAngle = roundingDegrees;
  EmptyVectorFile(kOrientedFile);
  AppendContoursOriented(kVectorStoreName, kOrientedFile, false, false, false);
  if (!sameSide) ReverseFileContours(kOrientedFile, -1);
  EmptyVectorFile(kCompensationResultFile);
  CompensateRadiusWithRetry(kOrientedFile, kCompensationResultFile, 8, settings, W, W);
  bool appended = false;
  // The layer is touched only after the whole compensation has succeeded, so an error leaves it as
  // it was.
  if (ErrorCode == 0) {
    const std::string layer = GetCurrentLayerFileName();
    const int16_t colour = GetCurrentLayerColour();
    if (keepInput) AppendVectorFile(kVectorStoreName, layer, colour);
    AppendVectorFile(kCompensationResultFile, layer, colour);
    appended = true;
  }
  if (ErrorCode > 0) ReportGlobalError();
  return appended;
}

// Flag 4 chooses repeated clearing instead of one offset, and flag 2 keeps the input beside a
// single offset. ErrorCode is not reset here: callers clear it first, or an old code would stop
// the clearing before its first ring.
bool CompensateOrClearSelection(int flags, float W) {
  TCompensationSettings settings;
  ReadCompensationSettings(settings);
  settings.sideFlag = 1;
  bool appended = false;
  const std::string layer = GetCurrentLayerFileName();
  const int16_t colour = GetCurrentLayerColour();
  if (!(W >= kMinCompensationWidth)) {
    // Refused before anything is copied: the frame clearing would otherwise
    // append the bare input.
    ErrorCode = 100;
  } else if ((flags & 4) == 0) {
    EmptyVectorFile(kCompensationResultFile);
    CompensateRadiusWithRetry(kVectorStoreName, kCompensationResultFile, 8, settings, W, W);
    if (ErrorCode == 0) {
      if ((flags & 2) != 0) AppendVectorFile(kVectorStoreName, layer, colour);
      AppendVectorFile(kCompensationResultFile, layer, colour);
      appended = true;
    }
  } else {
    // The selection's extent along its arcs and curves: a circle's record
    // points alone are one point on its rim.
    TExtentsPair frame;
    GetContourFileExtent(kVectorStoreName, frame);
    GrowExtents(frame, W);
    TExtentsPair widened;
    MergeExtents(frame, LayoutArea, widened);
    // The result file starts with the selection itself, and the rings are appended behind it.
    CopyAndDrawVectorFile(kVectorStoreName, kCompensationResultFile, colour);
    const float p3 = ComputeOffsetTolerance(LayoutArea, W);
    // Flag 2 without flag 1 starts from a plain copy and forces side 1. On that side the boundary
    // step does not use its scratch file, which is this same result file, so the collected
    // contours survive.
    ClearByRepeatedOffsets(kVectorStoreName, kCompensationResultFile, GetFrameFileName(), colour, widened, 2, W, W, p3,
                           settings);
    SortContoursNearestFirst(kCompensationResultFile, layer, kVectorStoreName, true, settings.linkAlways != 0, colour,
                             W);
    // Code 100 means that nothing was left to offset, which is no error for a clearing.
    if (ErrorCode == 100) ErrorCode = 0;
    appended = true;
  }
  if (ErrorCode > 0) ReportGlobalError();
  return appended;
}

bool CompensateWithToolRadius(int flags) {
  ErrorCode = 0;
  if (!plat::FileExists(kVectorStoreName)) return false;
  float W = GetCurrentToolCutRadius();
  if ((flags & 1) != 0) AskCompensationWidth(W);
  // This is also the way out after a cancelled width question, which reports itself only through a
  // tiny width.
  if (!(W >= kMinCompensationWidth)) return false;
  return CompensateOrClearSelection(flags, W);
}

bool OutlineStoreContours(int flags) {
  ErrorCode = 0;
  if (!plat::FileExists(kVectorStoreName)) return false;
  float W = GetCurrentToolCutRadius();
  if ((flags & 1) != 0) AskCompensationWidth(W);
  if (!(W >= kMinCompensationWidth)) return false;
  // Same side, 20 degrees of rounding, and the input is not appended. Of the flags only 1 has a
  // meaning here.
  return CompensateIntoCurrentLayer(true, true, false, W);
}

void AskCompensationWidth(float& value) {
  uint8_t exitCode = 0;
  AskSpinValue(GetMessageText(1446, -39), 6, value, 0.0f, 1000.0f, 0.1f, exitCode);
  if (exitCode == 3) value = 0.0001f;
}

// Two ring files take turns as input and output, so each ring is offset from the one before it.
// Flag 1 joins the input into the first ring, otherwise it is copied as it is; W3 and p3 matter
// only with flag 1. Flag 2 fixes the side.
void ClearByRepeatedOffsets(const std::string& input, const std::string& output, const std::string& frameName,
                            int16_t colour, const TExtentsPair& extents, int flags, float W, float W3, float p3,
                            TCompensationSettings& settings) {
  if ((flags & 2) != 0) settings.sideFlag = 1;
  if ((flags & 1) != 0) {
    AssembleOffsetPath(input, kCompensationRingFileA, settings.sideFlag, p3, W3, colour, false);
  } else {
    CopyAndDrawVectorFile(input, kCompensationRingFileA, -1);
  }
  const bool addFrame = (flags & 2) != 0 ? TestFileOutlineCounterClockwise(kCompensationRingFileA)
                                         : TestFileOutlineCounterClockwise(input) == (settings.sideFlag != 0);
  if (addFrame)
    AppendBoundaryContour(kCompensationRingFileA, kCompensationResultFile, frameName, settings.sideFlag, extents,
                          colour);
  // Every ring lies W inside the last, so the area is used up after this
  // many; the bound keeps a ring that never vanishes from running forever.
  const double span = std::max(double(extents.maxCorner.x) - extents.minCorner.x,
                               double(extents.maxCorner.y) - extents.minCorner.y);
  // A span of 300 with W 5 allows 70 rings. An infinite or undefined span or too small a width
  // gives 0, so no ring is made.
  const double most = std::isfinite(span) && W >= kMinCompensationWidth ? span / W + 10.0 : 0.0;
  // Counts by two because each pass makes two rings, from A to B and back to A.
  for (double rings = 0; ErrorCode == 0 && rings < most; rings += 2) {
    CompensateRadiusWithRetry(kCompensationRingFileA, kCompensationRingFileB, -1, settings, W, W);
    if (ErrorCode != 0) break;
    AppendVectorFile(kCompensationRingFileB, output, colour);
    CompensateRadiusWithRetry(kCompensationRingFileB, kCompensationRingFileA, -1, settings, W, W);
    if (ErrorCode != 0) break;
    AppendVectorFile(kCompensationRingFileA, output, colour);
  }
  // Running out of contour is how the loop normally ends. Other codes stay set for the caller.
  if (ErrorCode == 100) ErrorCode = 0;
}

void AppendBoundaryContour(const std::string& target, const std::string& scratch, const std::string& frameName,
                           uint8_t direction, const TExtentsPair& extents, int16_t colour) {
  if (!frameName.empty()) {
    if (direction == 1) {
      AppendVectorFile(frameName, target, -1);
    } else {
      // The frame is reversed in a copy, so the frame file keeps its own direction. Whatever the
      // scratch file held is lost.
      CopyAndDrawVectorFile(frameName, scratch, -1);
      ReverseFileContours(scratch, colour);
      AppendVectorFile(scratch, target, -1);
    }
    return;
  }
  const float x1 = extents.minCorner.x, y1 = extents.minCorner.y;
  const float x2 = extents.maxCorner.x, y2 = extents.maxCorner.y;
  // Without a frame file the extents become a closed rectangle of five records. For 0,0 to 100,50
  // direction 1 gives 0,0 - 0,50 - 100,50 - 100,0 - 0,0, and any other direction runs the opposite
  // way round.
  TVectorRecord r[5] = {{kRecContourStart, x1, y1, 0.0f}};
  if (direction == 1) {
    r[1] = {kRecLinePoint, x1, y2, 0.0f};
    r[2] = {kRecLinePoint, x2, y2, 0.0f};
    r[3] = {kRecLinePoint, x2, y1, 0.0f};
  } else {
    r[1] = {kRecLinePoint, x2, y1, 0.0f};
    r[2] = {kRecLinePoint, x2, y2, 0.0f};
    r[3] = {kRecLinePoint, x1, y2, 0.0f};
  }
  r[4] = {kRecLinePoint, x1, y1, 0.0f};
  if (!WriteVectorRecords(target, r, 5, true)) ShowMessageNumber(8);
  if (colour >= 0) {
    SetPenColor(colour);
    for (const TVectorRecord& record : r) DrawVectorRecord(record);
  }
}

// Finds the leftmost vertex over all contours of the file and judges the direction there, where
// the contour has its inside to the right: passing it downwards means counter-clockwise. Too few
// records, or no usable vertex, count as true.
bool TestFileOutlineCounterClockwise(const std::string& file) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(file, -1, records);
  // Judged along arcs and curves: the leftmost point of a circle lies on its
  // arcs, not at a record's radius or centre.
  if (HoldsCurveRecords(records)) records = ConvertRecordsToLines(records);
  if (records.size() <= 3) return true;
  struct TPt {
    float x, y;
  };
  float leastX = kNoVertexX;
  TPt a{0, 0}, b{0, 0}, c{0, 0};
  // Contour state: its first point, the last two points seen.
  bool inContour = false;
  TPt first{0, 0}, prev{0, 0}, vertex{0, 0};
  int seen = 0;  // points of the current contour so far
  auto consider = [&](const TPt& p, const TPt& v, const TPt& n) {
    // Among vertices of equal x the last one wins. A vertex equal to its predecessor is skipped,
    // because no direction can be read from it.
    if (v.x <= leastX && (v.x != p.x || v.y != p.y)) {
      leastX = v.x;
      a = p;
      b = v;
      c = n;
    }
  };
  auto closeContour = [&]() {
    // The start point is judged only here, as the end of the contour. When the last record repeats
    // the first, vertex and next point coincide and the incoming edge decides.
    if (inContour && seen >= 2) consider(prev, vertex, first);
  };
  for (const TVectorRecord& r : records) {
    const TPt point{r.x, r.y};
    if (r.type == kRecContourStart) {
      closeContour();
      inContour = true;
      first = point;
      vertex = point;
      seen = 1;
    } else if (IsLineOr3DPointType(r.type) && inContour) {
      if (seen >= 2) consider(prev, vertex, point);
      prev = vertex;
      vertex = point;
      ++seen;
    }
  }
  closeContour();
  if (leastX >= kNoVertexX) return true;
  if (a.y != c.y) {
    // The height of b between a and c, from 0 to 1 when the contour passes b without turning back.
    // For heights 10, 5, 0 it is 0.5 and the answer is true. At 0 the incoming edge is level, so
    // the outgoing one is asked.
    const float u = (b.y - a.y) / (c.y - a.y);
    if (u >= 0.0f && u <= 1.0f) return u == 0.0f ? b.y > c.y : a.y > b.y;
  }
  // Here b is a tip with both neighbours above or both below it. The two edges are compared at
  // half the height of the flatter one, where both can be crossed. For a 5,10, b 0,0 and c 10,8
  // the level is 4 and the crossings are x 2 on the incoming and x 5 on the outgoing edge, so the
  // incoming one lies outside and, falling, gives true.
  const float level = std::fabs(b.y - a.y) < std::fabs(b.y - c.y) ? (a.y + b.y) / 2.0f : (b.y + c.y) / 2.0f;
  auto crossing = [level](const TPt& p, const TPt& q) {
    if (q.y == p.y) return kNoVertexX;
    const float s = (level - p.y) / (q.y - p.y);
    if (!(s > 0.0f && s < 1.0f)) return kNoVertexX;
    return p.x + s * (q.x - p.x);
  };
  return crossing(b, c) > crossing(a, b) ? a.y > b.y : b.y > c.y;
}


bool OffsetVectorStoreContours(uint8_t side, float width) {
  ClearGraphicWindow();
  ErrorCode = 0;
  TCompensationSettings settings;
  ReadCompensationSettings(settings);
  settings.sideFlag = side;
  EmptyVectorFile(kCompensationResultFile);
  if (width >= kMinCompensationWidth)
    CompensateRadiusWithRetry(kVectorStoreName, kCompensationResultFile, 8, settings, width, width);
  else
    ErrorCode = 100;
  if (ErrorCode != 0) {
    ReportGlobalError();
    // Needed because ReportGlobalError clears only the codes from 1000 to 1100, and a code such as
    // 100 would stay set.
    ErrorCode = 0;
    return false;
  }
  // The store is replaced only after success; until then it is the input and stays unchanged.
  CopyOrAppendRecordFile(kCompensationResultFile, kVectorStoreName, kCopyNew, 0);
  StoreHoldsData = 1;
  return true;
}

bool FlattenVectorFileZ(const std::string& name) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(name, -1, records)) return false;
  // Host paths are compared instead of the names as given, and the snapshot has to come before the
  // layer is written over.
  if (plat::HostPathOf(name) == plat::HostPathOf(GetCurrentLayerFileName())) TakeUndoSnapshot(kUndoCurrentLayer);
  for (TVectorRecord& r : records) {
    // Points of type 12 become type 10 at height 0. All other records, contour starts included,
    // keep their type and z.
    if (r.type != 10 && r.type != 12) continue;
    r.type = 10;
    r.z = 0.0f;
  }
  return WriteVectorRecords(name, records.data(), records.size(), false);
}
