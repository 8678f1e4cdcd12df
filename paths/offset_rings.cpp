// Contour-parallel offset rings and corner rounding.
//
// Sections: ring counts and limits; the level writer (stretches above a
// level); one ring set, alternating sets, clearing and engraving rings;
// assembling a ring and the ring passes; level markers and copies above a
// level; rounding corners by offsets.
#include "paths/offset_rings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/contour_direction.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/path_errors.h"
#include "paths/radius_compensation.h"
#include "platform/files.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"
#include "view/world_lines.h"

namespace {

// Ring file A holds the first ring that the passes start from. A set reads one ring file and
// assembles into the other, so its last ring becomes the source of the next set.
constexpr const char* kRingFileA = "VekAR11.TMP";
constexpr const char* kRingFileB = "VekAR8.TMP";
constexpr const char* kResultFile = "VekAR10.TMP";
constexpr const char* kScratchFile = "VekAR12.TMP";
// The same name as kOffsetPiecesFile, so what is stored here lasts only until the next ring is
// joined.
constexpr const char* kJoinScratchFile = "VekAR2.TMP";
constexpr const char* kFirstRingCopy = "VekAR3.TMP";
constexpr float kInnerLimit = static_cast<float>(kPi);
// Inner limit of the clipped rings and the engraving offsets (pi / 5).
constexpr float kClippedInnerLimit = static_cast<float>(kPi / 5.0);
constexpr int kEngravingRingsPerSet = 4;
constexpr int kAssemblyTries = 6;
constexpr int kRingSetTries = 3;
// Per-point value from which a point of a clipped ring is valid.
constexpr double kValidLevel = 0.49;
constexpr int kReadBlock = 500;
constexpr int kRingWriteBlock = 5000;
constexpr size_t kMaxRoundedContourPoints = 32766;

bool IsFileOpen(const plat::TPasFile& f) { return f.state >= plat::kFileInput; }

// The comparison is negated so that NaN is refused as well; the second test refuses infinity.
bool StepRefused(float value) { return !(value >= kMinRingStep) || !std::isfinite(value); }

// Gives the width divided by the step, rounded to the nearest whole number and held between 1 and
// kMaxRingsPerSet: width 1.0 at step 0.3 gives 3.33, so 3 rings. NaN gives 1, and the cap is
// applied before the conversion to int, so a huge ratio cannot overflow.
int RingCount(float width, float step) {
  const double ratio = std::nearbyint(double(width) / double(step));
  if (!(ratio >= 1.0)) return 1;
  return ratio > kMaxRingsPerSet ? kMaxRingsPerSet : int(ratio);
}

// Keeps the angle within 10 to 30 degrees, with NaN becoming 10. It changes the caller's settings,
// and retries in RunRingSet may later lower the angle below 10.
void ClampRoundingAngle(TCompensationSettings& settings) {
  if (!(settings.roundingAngle >= 10.0f)) settings.roundingAngle = 10.0f;
  if (settings.roundingAngle > 30.0f) settings.roundingAngle = 30.0f;
}

int32_t RecordCount(const std::string& name) { return CountVectorRecordsQuiet(name); }

// Output buffer of CopyPointsAboveLevel: a stretch's start is held back until
// a second point follows, so that no lone start reaches the target.
struct TLevelWriter {
  std::string target;
  std::vector<TVectorRecord> buffer;
  // The held-back start, written by AddStretchPoint together with the first point that lies far
  // enough from it.
  TVectorRecord pendingStart{};
  bool hasPending = false;
  bool open = false;  // a stretch is being written
  // Kept apart from the buffer because a flush empties the buffer while the next distance check
  // still needs the last point.
  TVectorRecord last{};
  // Stays false after one failed write, so the caller can report the failure once at the end.
  bool ok = true;
  int16_t colour = -1;
};

// Adds the buffered records to the target. The buffer is emptied even when the write fails, so it
// cannot grow without limit; ok then tells of the loss.
void FlushLevelWriter(TLevelWriter& w) {
  if (w.buffer.empty()) return;
  if (!WriteVectorRecords(w.target, w.buffer.data(), w.buffer.size(), true)) w.ok = false;
  w.buffer.clear();
}

void PutLevelRecord(TLevelWriter& w, const TVectorRecord& r) {
  w.buffer.push_back(r);
  w.last = r;
  if (w.colour >= 0) DrawVectorRecord(r);
  if (w.buffer.size() >= size_t(kRingWriteBlock)) FlushLevelWriter(w);
}

void StartStretch(TLevelWriter& w, double x, double y) {
  w.pendingStart = TVectorRecord{kRecContourStart, float(x), float(y), 0.0f};
  w.hasPending = true;
  w.open = true;
}

void AddStretchPoint(TLevelWriter& w, double x, double y) {
  if (!w.open) return;
  const TVectorRecord& previous = w.hasPending ? w.pendingStart : w.last;
  // The distance is measured from the last point kept, not the last one offered, so a run of tiny
  // steps still yields a point once they add up to kMinRingStep. This also drops a point that
  // coincides with a cut made on the level.
  if (std::hypot(double(previous.x) - x, double(previous.y) - y) < kMinRingStep) return;
  if (w.hasPending) {
    PutLevelRecord(w, w.pendingStart);
    w.hasPending = false;
  }
  PutLevelRecord(w, TVectorRecord{kRecLinePoint, float(x), float(y), 0.0f});
}

// A start still pending here has had no second point and is dropped unwritten.
void EndStretch(TLevelWriter& w) {
  w.hasPending = false;
  w.open = false;
}

// Cuts name back to count records (the rings of a failed try).
void CutRecordFile(const std::string& name, int32_t count) {
  // A file that is already short enough is left alone, as is any file when the count is negative.
  if (count < 0 || RecordCount(name) <= count) return;
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, kVectorRecordSize, 2);
  if (!IsFileOpen(f)) return;
  // Truncate cuts at the current position, so the seek must come first.
  plat::Seek(f, count);
  plat::Truncate(f);
  CloseFileQuiet(f);
}

// The name without its extension ("VekAR8.TMP" -> "VekAR8").
std::string StemOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("\\/");
  // A dot before the last slash belongs to a folder name and does not count as an extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// One ring set. The clipped form offsets with the inner limit pi / 5, checks
// against the extents grown by 0.01 whatever the option, and appends each
// ring's valid stretches (the whole chain written again at i s, the parts at
// least halfway out) instead of the joined ring; its retries lower the angle
// by 2, restart at ring 1 and end with W = 1.01 s.
void RunRingSet(const std::string& source, const std::string& output, const std::string& ringFile,
                TCompensationSettings& settings, char option, int16_t colour, int n, float s, bool clipped) {
  if (StepRefused(s)) {
    ErrorCode = kRingStepTooSmall;
    return;
  }
  n = std::clamp(n, 1, kMaxRingsPerSet);
  if (!TestFileExistsQuiet(output)) CreateEmptyFileQuiet(output);
  // The records already in the output belong to earlier work; a clipped retry cuts back to this
  // point.
  const int32_t outputStart = RecordCount(output);
  const std::string stem = StemOf(ringFile);
  float tol = GetRingTolerance(s);
  // One offset run serves the whole set, so the computing distance is derived from the farthest
  // ring, at n times s.
  float W = ComputeBasicTolerance(float(n) * s);
  int tries = 0;
  int i = 1;
  for (;;) {
    // The reduction leaves its target alone when the source is missing: an
    // old reduced file must not be offset again.
    CreateEmptyFileQuiet(kReducedPointsFile);
    CompensationStages.reduce(source, kReducedPointsFile, colour, tol, -float(settings.reductionMode), W, s);
    // Three records cannot hold a closed triangle, which takes a start and three points. Code 100
    // therefore means that nothing is left to offset, and the ring passes turn it into a normal
    // end.
    if (RecordCount(kReducedPointsFile) <= 3) {
      ErrorCode = 100;
      return;
    }
    TExtentsPair extents;
    ComputeFileExtents(kReducedPointsFile, extents);
    // With 'V' a ring may pass the source's extents by no more than 0.01; with other letters it
    // may lie outside by up to W.
    GrowExtents(extents, option == 'V' || clipped ? 0.01f : W);
    ++tries;
    // The negative code is a preset. If the stage leaves it negative it is cleared to 0 below,
    // while a positive code stays as an error and skips the ring loop.
    ErrorCode = -2;
    CompensationStages.offset(kReducedPointsFile, settings.sideFlag, W, settings.roundingAngle * kDegreeFloat,
                              clipped ? kClippedInnerLimit : kInnerLimit);
    if (ErrorCode < 0) ErrorCode = 0;
    // In the plain form i survives a retry, so the work goes on with the ring that failed and the
    // rings already in the output are not made twice.
    while (ErrorCode == 0 && i <= n) {
      const float b = float(i) * s;
      AssembleOffsetRing(ringFile, settings.sideFlag, colour, tries == kRingSetTries, b, W);
      // A ring beyond the source's extents is a failed offset, not a ring.
      if (ErrorCode == 0 && AnyPointOutsideExtents(ringFile, extents) != 0) {
        ErrorCode = 103;
        break;
      }
      if (clipped) {
        // Code 100, too few pieces for a joined ring, is let through here because the chain may
        // still have valid stretches to copy. The loop then ends below.
        if (ErrorCode != 0 && ErrorCode != 100) break;
        // The code from the assembly decides whether the loop goes on, so it is put back after the
        // two calls that follow.
        const int32_t kept = ErrorCode;
        // This overwrites the joiner's scratch file, so it must come after the assembly. The
        // output's per-point values are what CopyPointsAboveLevel compares with kValidLevel.
        WriteOffsetResultFiles(stem, kJoinScratchFile, settings.sideFlag, W, b, 0.0f, 0, colour, 1);
        CopyPointsAboveLevel(kJoinScratchFile, output, colour);
        ErrorCode = kept;
        if (ErrorCode != 0) break;
      } else {
        if (ErrorCode != 0) break;
        CopyFileConvertingRecords(ringFile, output, 0);
      }
      ++i;
    }
    // Only 103, a ring that could not be joined or that left the extents, is worth another offset
    // run. Success, 100 and other codes go back to the caller as they are.
    if (ErrorCode != 103 || tries >= kRingSetTries) return;
    ErrorCode = 0;
    if (clipped) {
      // The retry makes every ring again: the failed try's rings go.
      CutRecordFile(output, outputStart);
      i = 1;
      if (tries == 1) {
        W = 1.1f * W;
      } else {
        W = 1.01f * s;
      }
    } else if (tries == 1) {
      W = 1.1f * W;
    } else {
      // The last try shortens the set to the ring that failed. With n = 5 and ring 3 failing
      // twice, W is worked out for 3 s and the set ends after ring 3; in the ring passes the next
      // set goes on from there.
      W = ComputeBasicTolerance(float(i) * s);
      n = i;
    }
    const float drop = clipped ? 2.0f : 1.0f;
    // The settings are the caller's, so a lowered angle also holds for the sets that follow. A
    // plain set starting at 30 tries 30, 29 and 28; a clipped one 30, 28 and 26.
    settings.roundingAngle = settings.roundingAngle > 45.0f ? 45.0f : settings.roundingAngle - drop;
    // Each retry reduces the points more coarsely: 0.001 goes to 0.002 and then 0.004, while
    // values from 0.01 up grow by a tenth.
    tol = tol < 0.01f ? 2.0f * tol : 1.1f * tol;
  }
}

// Ring sets alternating between the two ring files until nothing is left.
void RunRingPasses(const std::string& output, int n, int16_t colour, TCompensationSettings& settings, float s,
                   bool clipped) {
  if (StepRefused(s)) {
    ErrorCode = kRingStepTooSmall;
    return;
  }
  ClampRoundingAngle(settings);
  // Ring file A must already hold the first ring; B is emptied so that no ring of an earlier run
  // can serve as a source.
  CreateEmptyFileQuiet(kRingFileB);
  // Every set moves n s inwards, so the area is used up after this many; the
  // bound keeps rings that never vanish from running forever.
  TExtentsPair extents;
  ClearPointExtents(extents);
  if (TestFileExistsQuiet(kRingFileA)) ComputeFileExtents(kRingFileA, extents);
  const double span = std::max(double(extents.maxCorner.x) - extents.minCorner.x,
                               double(extents.maxCorner.y) - extents.minCorner.y);
  const double setDepth = double(std::clamp(n, 1, kMaxRingsPerSet)) * s;
  // A span of 100 with n = 4 and s = 0.5 gives 100 / 2 + 10 = 60 sets. Without a usable span the
  // bound of 1 still lets one pair of sets run.
  const double most = std::isfinite(span) && span > 0 ? span / setDepth + 10.0 : 1.0;
  for (double sets = 0; ErrorCode == 0 && sets < most; sets += 2) {
    RunRingSet(kRingFileA, output, kRingFileB, settings, 'V', colour, n, s, clipped);
    if (ErrorCode != 0) break;
    // The source and ring files change places: the last ring of the set above is offset here, and
    // its result feeds the next round.
    RunRingSet(kRingFileB, output, kRingFileA, settings, 'V', colour, n, s, clipped);
  }
  // Nothing left to offset is how the passes normally end, so it is not passed on as an error.
  if (ErrorCode == 100) ErrorCode = 0;
}

// Clearing inside; the clipped form runs clipped sets of one ring at 2 s.
void ClearInside(const std::string& target, const std::string& frameName, int flag, int16_t colour,
                 const TExtentsPair& extents, TCompensationSettings& settings, float W, float s, float d, float w1,
                 bool clipped) {
  // Too small a distance, or NaN, ends the call without an error code and before anything is
  // written.
  if (!(d >= 0.01f)) return;
  if (StepRefused(s) || (!clipped && StepRefused(W))) {
    ErrorCode = kRingStepTooSmall;
    return;
  }
  AppendLevelMarker(target, 2.0f * d);
  // No offset run is started here: the engine's work files must already hold a result computed at
  // w1, and d must lie below it.
  AssembleOffsetRing(kRingFileA, settings.sideFlag, colour, true, d, w1);
  if (flag == 0) {
    AppendBoundaryContour(kRingFileA, kScratchFile, frameName, settings.sideFlag, extents, colour);
    AppendBoundaryContour(kResultFile, kScratchFile, frameName, settings.sideFlag, extents, -1);
  }
  // Tested after the boundary contours have been added, so a code set by the assembly above also
  // keeps the passes from running.
  if (ErrorCode != 0) return;
  if (clipped) {
    RunRingPasses(target, 1, colour, settings, 2.0f * s, true);
  } else {
    RunRingPasses(target, RingCount(W, s), colour, settings, s, false);
  }
}

// Engraving rings: the first ring at c out of one offset of source (at the
// second rounding angle), then the passes at step b. The status-line
// progress display stays silent meanwhile.
void EngraveRings(const std::string& source, const std::string& output, TCompensationSettings& settings,
                  int16_t colour, float b, float c, bool clipped) {
  // Both early returns below come before the display is switched off, so the restore at the end is
  // enough.
  const uint8_t progressWas = ProgressDisplayOn;
  // Without a usable first distance the source itself becomes the first ring, and no level marker
  // is written.
  if (clipped && !(c > 0.01f)) {
    ErrorCode = 0;
    CopyOrAppendRecordFile(source, kRingFileA, kCopyNew | kCopyDropAttributes, colour);
  } else {
    if (!(c >= 0.01f)) return;
    if (!clipped && StepRefused(b)) {
      ErrorCode = kRingStepTooSmall;
      return;
    }
    ProgressDisplayOn = 0;
    const float W = ComputeBasicTolerance(c);
    AppendLevelMarker(output, 2.0f * c);
    SetLinePenMode(13, 12);
    // Preset as in RunRingSet: a code still negative after the stage counts as success.
    ErrorCode = -2;
    CompensationStages.offset(source, settings.sideFlag, W, settings.secondRoundingAngle * kDegreeFloat,
                              kClippedInnerLimit);
    if (ErrorCode < 0) ErrorCode = 0;
    if (ErrorCode == 0) AssembleOffsetRing(kRingFileA, settings.sideFlag, colour, true, c, W);
    if (ErrorCode == 0) {
      CopyFileConvertingRecords(kRingFileA, kFirstRingCopy, 1);
      CopyFileConvertingRecords(kRingFileA, output, 0);
      if (!clipped) RunRingPasses(output, kEngravingRingsPerSet, colour, settings, b, false);
    }
  }
  // The clipped passes run here for both ways of getting the first ring, whether copied or
  // assembled. A step b of 0.01 or less leaves it at that ring.
  if (clipped && b > 0.01f && ErrorCode == 0) {
    ProgressDisplayOn = 0;
    RunRingPasses(output, 1, colour, settings, b, true);
  }
  ProgressDisplayOn = progressWas;
}

// A file holding arcs or curves rewritten with them as line points.
void RewriteCurvesAsLines(const std::string& name) {
  std::vector<TVectorRecord> records;
  // A file that cannot be read, or that has no curves, is left untouched rather than rewritten.
  if (!ReadVectorRecords(name, -1, records) || !HoldsCurveRecords(records)) return;
  records = ConvertRecordsToLines(records);
  WriteVectorRecords(name, records.data(), records.size(), false);
}

}  // namespace

// Point reduction tolerance for the first try of a set, growing with the step: s = 0.6 gives
// 0.003. Retries in RunRingSet raise it further.
float GetRingTolerance(float s) {
  if (s <= 0.25f) return 0.001f;
  if (s <= 0.5f) return 0.002f;
  if (s <= 0.75f) return 0.003f;
  if (s <= 1.0f) return 0.004f;
  if (s <= 2.0f) return 0.008f;
  return 0.01f;
}

// Joins the pieces of the current offset result into a ring at b, and moves b outwards a little
// when a piece is left over (102). On return ErrorCode is 103 when no attempt worked, which asks
// the caller for a new offset run; other joiner codes pass through.
void AssembleOffsetRing(const std::string& target, uint8_t side, int16_t colour, bool lastTry, float b, float c) {
  // At most half the gap to c is used, and no more than 0.01. With c = 1.1 and b = 1.0 the step is
  // 0.01, so six attempts run from 1.00 to 1.05. If b is not below c there is no step and only one
  // attempt.
  const float step = std::min((c - b) / 2.0f, 0.01f);
  bool atBound = false;
  for (int attempt = 1;; ++attempt) {
    // The joiner's flag is set just for the sixth attempt of the caller's last try.
    const uint8_t flag = attempt == kAssemblyTries && lastTry ? 1 : 0;
    CompensationStages.joinPath("VekAR9", target, side, c, b, flag, colour);
    if (ErrorCode != 102) return;
    if (attempt >= kAssemblyTries || atBound || !(step > 0.0f)) {
      ErrorCode = 103;
      return;
    }
    ErrorCode = 0;
    b += step;
    // The ring must stay inside the computing distance, so b is held at 0.999 c and one final
    // attempt is made there.
    if (b >= 0.999f * c) {
      b = 0.999f * c;
      atBound = true;
    }
  }
}

void OffsetRingSet(const std::string& source, const std::string& output, const std::string& ringFile,
                   TCompensationSettings& settings, char option, int16_t colour, int n, float s) {
  RunRingSet(source, output, ringFile, settings, option, colour, n, s, false);
}

void OffsetRingSetClipped(const std::string& source, const std::string& output, const std::string& ringFile,
                          TCompensationSettings& settings, int16_t colour, int n, float s) {
  RunRingSet(source, output, ringFile, settings, 'V', colour, n, s, true);
}

void OffsetRingSetWithOptions(const std::string& source, const std::string& output, const std::string& ringFile,
                              const uint8_t* options, TCompensationSettings& settings, int16_t colour, int n,
                              float s) {
  // Without options the letter is 'E', which allows rings to pass the source's extents by W.
  const char option = options != nullptr ? char(options[kRingOptionLetterByte]) : 'E';
  OffsetRingSet(source, output, ringFile, settings, option, colour, n, s);
}

void RunOffsetRingPasses(const std::string& output, int n, int16_t colour, TCompensationSettings& settings, float s) {
  RunRingPasses(output, n, colour, settings, s, false);
}

void RunOffsetRingPassesClipped(const std::string& output, int n, int16_t colour, TCompensationSettings& settings,
                                float s) {
  RunRingPasses(output, n, colour, settings, s, true);
}

void RunOffsetRingPassOnce(const std::string& output, int n, int16_t colour, TCompensationSettings& settings,
                           float s) {
  ClampRoundingAngle(settings);
  CreateEmptyFileQuiet(kRingFileB);
  OffsetRingSet(kRingFileA, output, kRingFileB, settings, 'V', colour, n, s);
  // A source too small for another ring counts as a normal end, as in RunRingPasses.
  if (ErrorCode == 100) ErrorCode = 0;
}

void RunFirstRingAndSet(const std::string& output, const uint8_t* options, TCompensationSettings& settings,
                        int16_t colour, int n, float s, float d, float w1) {
  // Tested before the assembly so that a refused step leaves ring file A as it was.
  if (StepRefused(s)) {
    ErrorCode = kRingStepTooSmall;
    return;
  }
  AssembleOffsetRing(kRingFileA, settings.sideFlag, colour, true, d, w1);
  ClampRoundingAngle(settings);
  CreateEmptyFileQuiet(kRingFileB);
  OffsetRingSetWithOptions(kRingFileA, output, kRingFileB, options, settings, colour, n, s);
  if (ErrorCode == 100) ErrorCode = 0;
}

void ClearInsideByOffsetRings(const std::string& target, const std::string& frameName, int flag, int16_t colour,
                              const TExtentsPair& extents, TCompensationSettings settings, float W, float s,
                              float d, float w1) {
  // The settings came in by value, so angles lowered by retries do not reach the caller.
  ClearInside(target, frameName, flag, colour, extents, settings, W, s, d, w1, false);
}

void ClearInsideByOffsetRingsClipped(const std::string& target, const std::string& frameName, int flag,
                                     int16_t colour, const TExtentsPair& extents, TCompensationSettings settings,
                                     float W, float s, float d, float w1) {
  ClearInside(target, frameName, flag, colour, extents, settings, W, s, d, w1, true);
}

void EngraveRingsInside(const std::string& output, TCompensationSettings settings, int16_t colour, float b,
                        float c) {
  EngraveRings(kVectorStoreName, output, settings, colour, b, c, false);
}

void EngraveRingsInsideClipped(const std::string& source, const std::string& output,
                               TCompensationSettings settings, int16_t colour, float b, float c) {
  EngraveRings(source, output, settings, colour, b, c, true);
}

void OffsetRingsAroundFile(const std::string& source, const std::string& target, TCompensationSettings settings,
                           int16_t colour, float B, float c) {
  if (StepRefused(c) || StepRefused(B)) {
    ErrorCode = kRingStepTooSmall;
    return;
  }
  const int n = RingCount(B, c);
  ClampRoundingAngle(settings);
  CreateEmptyFileQuiet(kRingFileB);
  ErrorCode = 0;
  // This turns the contours in the source file itself, before the copy, so the target gets the
  // same direction.
  if (settings.sideFlag == 0) ReverseFileContours(source, -1);
  CopyFileConvertingRecords(source, target, 1);
  // The rings are offset from the line points of arcs and curves: the
  // point reduction keeps points only.
  RewriteCurvesAsLines(source);
  OffsetRingSet(source, target, kRingFileB, settings, 'E', colour, n, c);
  if (ErrorCode == 100) ErrorCode = 0;
  // Adds the source contours behind the last ring, so ring file B ends up holding both.
  CopyFileConvertingRecords(source, kRingFileB, 0);
}

void AppendLevelMarker(const std::string& file, float level) {
  // The level travels in z; x and y carry nothing.
  const TVectorRecord marker{kRecLayer, 0.0f, 0.0f, level};
  plat::TPasFile f;
  plat::Assign(f, file);
  if (TestFileExistsQuiet(file)) {
    ResetFileQuiet(f, kVectorRecordSize, 2);
  } else {
    RewriteFileQuiet(f, kVectorRecordSize);
  }
  if (!IsFileOpen(f)) return;
  // Opening puts the position at the start, so without this seek the marker would overwrite the
  // first record.
  plat::Seek(f, plat::FileSize(f));
  uint32_t written = 0;
  BlockWriteQuiet(f, &marker, 1, written);
  CloseFileQuiet(f);
}

void CopyPointsAboveLevel(const std::string& source, const std::string& target, int16_t colour) {
  if (!TestFileExistsQuiet(source)) return;
  plat::TPasFile in;
  plat::Assign(in, source);
  ResetFileQuiet(in, kVectorRecordSize, 0);
  if (!IsFileOpen(in)) return;
  TLevelWriter w;
  w.target = target;
  w.colour = colour;
  w.buffer.reserve(kRingWriteBlock);
  if (colour >= 0) SetLinePenMode(13, colour);
  TVectorRecord block[kReadBlock];
  // Kept outside the block loop so that a segment crossing from one block to the next is still cut
  // correctly.
  TVectorRecord previous{};
  bool havePrevious = false;
  for (;;) {
    uint32_t got = 0;
    BlockReadQuiet(in, block, kReadBlock, got);
    if (got == 0) break;
    for (uint32_t k = 0; k < got; ++k) {
      const TVectorRecord& r = block[k];
      if (r.type == kRecContourStart) {
        EndStretch(w);
        previous = r;
        havePrevious = true;
        if (r.z >= kValidLevel) StartStretch(w, r.x, r.y);
        continue;
      }
      // Any other record type breaks the contour, and line points after it are ignored until the
      // next contour start.
      if (r.type != kRecLinePoint || !havePrevious) {
        EndStretch(w);
        havePrevious = false;
        continue;
      }
      const bool wasAbove = previous.z >= kValidLevel;
      const bool isAbove = r.z >= kValidLevel;
      if (wasAbove != isAbove) {
        // One end is below the level and the other is not, so the divisor cannot be zero. Values
        // 0.2 and 0.8 give t = 0.29 / 0.6 = 0.483, which puts the cut at x = 4.83 on a segment
        // from x = 0 to 10.
        const double t = (kValidLevel - double(previous.z)) / (double(r.z) - double(previous.z));
        const double x = previous.x + t * (double(r.x) - previous.x);
        const double y = previous.y + t * (double(r.y) - previous.y);
        if (isAbove) {
          StartStretch(w, x, y);
        } else {
          // The cut point must be added before the stretch is ended, since a closed stretch takes
          // no more points.
          AddStretchPoint(w, x, y);
          EndStretch(w);
        }
      }
      if (isAbove) AddStretchPoint(w, r.x, r.y);
      previous = r;
    }
    if (got < uint32_t(kReadBlock)) break;
  }
  CloseFileQuiet(in);
  // Writes the remainder that never filled a whole block; a start still pending is not in the
  // buffer and is lost on purpose.
  FlushLevelWriter(w);
  if (!w.ok) ShowMessageNumber(8);
}

void RoundCornersByOffsets(const std::string& file, float angle, float x) {
  if (StepRefused(x)) {
    ErrorCode = kRingStepTooSmall;
    return;
  }
  // Arcs and curves are rounded along the line points the view draws of
  // them; kept as records they would drop out of their contours.
  std::vector<TVectorRecord> records;
  TVectorArray loaded;
  if (LoadRecordsAsLines(file, loaded)) records.assign(loaded.records, loaded.records + loaded.count);
  // The records have been copied by now, so the array is released on both the success and the
  // failure path.
  FreeRecordArray(loaded);
  std::vector<std::vector<TVectorRecord>> contours;
  for (const TVectorRecord& r : records) {
    const bool follows = r.type == kRecLinePoint || r.type == kRec3DPoint;
    const bool full = !contours.empty() && contours.back().size() >= kMaxRoundedContourPoints;
    if (r.type == kRecContourStart || (follows && full)) {
      contours.emplace_back();
      contours.back().push_back(TVectorRecord{kRecContourStart, r.x, r.y, r.z});
    } else if (follows && !contours.empty()) {
      // Points that come before the first contour start have no contour to belong to and are
      // dropped.
      contours.back().push_back(r);
    }
  }
  const int16_t penColour = CurrentColor;
  for (const std::vector<TVectorRecord>& contour : contours) {
    // A closed contour needs at least four records, three corners and the repeated first point;
    // smaller ones are skipped without a message.
    if (contour.size() < 4) continue;
    // An open contour ends the whole call with code 1; contours before it have already been added
    // to the layer.
    if (!TestPointsCoincide(contour.front(), contour.back())) {
      ShowMessageNumber(1641);
      ErrorCode = 1;
      return;
    }
    // Not "VekAR2.TMP": that is the joiner's scratch file.
    WriteVectorRecords(kScratchFile, contour.data(), contour.size(), false);
    TCompensationSettings settings;
    // Read again for each contour, so that changes made while compensating one do not carry over
    // to the next.
    ReadCompensationSettings(settings);
    settings.roundingAngle = angle;
    ErrorCode = -1;
    const struct {
      const char* from;
      const char* to;
      uint8_t side;
      int16_t colour;
      float width;
    } steps[3] = {{kScratchFile, kResultFile, 1, penColour, x},
                  {kResultFile, kRingFileA, 0, 8, 2.0f * x},
                  {kRingFileA, kResultFile, 1, 8, x}};
    for (const auto& step : steps) {
      settings.sideFlag = step.side;
      // Emptied first so that the record count below judges this step's output, not an older one.
      // The result file can be reused in the third step because the second has already read it.
      CreateEmptyFileQuiet(step.to);
      CompensateRadiusWithRetry(step.from, step.to, step.colour, settings, step.width, 0.01f);
      // A negative code is no error here. When a step fails or yields fewer than two records, this
      // contour is not added and the remaining ones are not tried.
      if (ErrorCode > 0 || RecordCount(step.to) < 2) return;
    }
    AppendToCurrentLayer(kResultFile);
  }
}

void RoundStoreCorners(float x) {
  if (StepRefused(x)) {
    ErrorCode = kRingStepTooSmall;
    ReportGlobalError();
    return;
  }
  if (CursorShown) EraseMouseCursor();
  TCompensationSettings settings;
  ReadCompensationSettings(settings);
  // Two offsets: the store at x on side 0, then that result at 2 x on side 1. Only the second
  // result goes to the current layer.
  settings.sideFlag = 0;
  CreateEmptyFileQuiet(kResultFile);
  ErrorCode = 0;
  CompensateRadiusWithRetry(kVectorStoreName, kResultFile, CurrentColor, settings, x, x);
  // Without a usable first result the second offset is skipped and nothing is drawn or added.
  if (ErrorCode <= 0 && RecordCount(kResultFile) > 1) {
    settings.sideFlag = 1;
    CreateEmptyFileQuiet(kRingFileA);
    CompensateRadiusWithRetry(kResultFile, kRingFileA, 8, settings, 2.0f * x, 2.0f * x);
    // Drawn before the second result is tested, so the first offset shows even when the second one
    // fails.
    DrawVectorFile(kResultFile, 13, 13, 0);
    if (ErrorCode <= 0 && RecordCount(kRingFileA) > 1) AppendToCurrentLayer(kRingFileA);
  }
  if (ErrorCode > 0) ReportGlobalError();
}
