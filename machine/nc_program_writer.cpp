// The NC program writer: the run and its record loop, the program head and
// the program end. With the block writer (machine/nc_blocks.cpp) it is the
// one place that reads and changes the run's state.
//
// Sections: small services of the loop; arc fitting of the input; the
// state of a run; the record loop; the run; the job scan; pieces of the
// head, the end and the record loop (insert files, tool list, start
// position); the program head; the set-up section of the head; the program
// end.
#include "machine/nc_program_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cad/arc_fitting.h"
#include "frame/arc_fit_setting.h"
#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "machine/nc_blocks.h"
#include "machine/nc_comment_lines.h"
#include "machine/nc_dialect.h"
#include "machine/nc_job_prepasses.h"
#include "machine/nc_output_guard.h"
#include "machine/nc_preview.h"
#include "machine/nc_sequences.h"
#include "machine/nc_settings.h"
#include "machine/nc_words.h"
#include "model/geometry_2d.h"
#include "model/geometry_tolerances.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "platform/files.h"
#include "ui/info_window.h"
#include "model/curve_records.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

const char* const kNcArcFittedName = "VekAR2.TMP";
const char* const kNcPreparedName = "VekAR3.TMP";

namespace {

constexpr uint16_t kLoopBlockRecords = 5000;

int64_t RoundedInt(float v) { return RoundHalfEven(static_cast<double>(v)); }

// The adjustments on the fields of a packed record (no references into it).
void FixtureShift(const TNcWriterState& st, TVectorRecord& r) {
  float x = r.x, y = r.y;
  ApplyFixtureOffset(st, x, y);
  r.x = x;
  r.y = y;
}

void RoundXY(const TNcWriterState& st, TVectorRecord& r) {
  float x = r.x, y = r.y;
  RoundXYToNcResolution(st, x, y);
  r.x = x;
  r.y = y;
}

bool SamePoint(const TVectorRecord& a, const TVectorRecord& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Dialect 55's mode with the indexed rotary axis (Dialect55Mode 1).
bool IndexedAxisMode(const TNcWriterState& st) {
  return st.Rows.Has(kNcIndexedAxisMode) && st.Machine.Dialect55Mode == 1;
}

// The values that cut the records ahead of the job's first tool header (a
// layer sent on without a tool, loose points before a path block). They are
// the first tool's, which the program's head has already called and
// started: its depth, clearance, feeds and speed. The writer's start values
// (S1000, 1 m/min, the depth plus the clearance) would drill such points
// deeper than any tool of the job, with a speed and feeds nobody set. A job
// without any tool header keeps them: the surface, depth 0.
void TakeFirstToolAheadOfItsHeader(TNcWriterState& st) {
  st.CutDepth = st.ApproachDepth + st.FirstToolClearance;
  st.SurfaceDepth = st.FirstToolClearance;
  if (st.ToolCount <= 0 || st.ToolTable.empty()) return;
  const TToolRecord& first = st.ToolTable.front();
  st.CutDepth = st.ApproachDepth;
  ApplyDepthOffset(st, st.CutDepth);
  st.SurfaceDepth = 0.0f;
  st.ClearanceHeight = st.FirstToolClearance;
  st.FeedXY = first.feedXY;
  if (first.feedZ >= 0.0f) st.FeedZ = first.feedZ;
  st.SpindleSpeed = st.FirstToolSpeed;
}

}  // namespace

// --- small services of the loop ------------------------------------------------------

void ApplyDepthOffset(const TNcWriterState& st, float& depth) {
  if (!st.Rows.Has(kNcDepthOffset)) return;
  depth -= st.DepthOffset5;
  if (depth < 0.0f) depth = 0.0f;
}

void ApplyFixtureOffset(const TNcWriterState& st, float& x, float& y) {
  if (!st.Rows.Has(kNcFixtureStations) || st.ToolStation <= 1000) return;
  static const float kShift[9][2] = {{0, 0},  {0, 32},  {0, 64},  {0, 96},  {0, 128},
                                     {32, 128}, {64, 128}, {96, 128}, {128, 128}};
  const uint32_t bits = static_cast<uint32_t>(st.ToolStation - 1000) & 0xFFFFu;
  for (int b = 0; b <= 8; ++b) {
    if ((bits & (1u << b)) != 0) {
      x += kShift[b][0];
      y += kShift[b][1];
      return;
    }
  }
}

void ShiftIndexAxisY(const TNcWriterState& st, TVectorRecord& record) {
  if (IndexedAxisMode(st)) record.y -= st.IndexAxisShift;
}

void WriteDinInsertFile(TNcWriterState& st, bool start) {
  if (!IndexedAxisMode(st)) return;
  CopyInsertFile(st, start ? "ErgaenzStart.DIN" : "ErgaenzEnde.DIN");
}

bool IsAtContourStart(const TNcWriterState& st, const TVectorRecord& record) {
  return record.x == RoundedToNcResolution(st, st.TargetPos.x) &&
         record.y == RoundedToNcResolution(st, st.TargetPos.y);
}

// --- arc fitting of the input --------------------------------------------------------

bool FitArcsForOutput(TNcWriterState& st) {
  if (st.RotaryActive != 0) return true;
  if (GetDialectRecord(st.Machine, st.Dialect).SimpleForm == 1) return true;
  const float tolerance = GetArcFitTolerance();
  if (!(tolerance > 0.0f)) return true;
  const float angleLimit = st.Rows.Has(kNcQuarterArcs) ? 1.5629814f : 6.2831855f;
  const float grid = st.Rows.Has(kNcFineArcGrid) ? 0.0001f : 0.001f;
  // The snap rewrites its file: never the caller's, only a scratch copy.
  // A step that cannot read its file whole stops the run (told by the
  // checked wrappers): a part of the job is no program.
  if (st.InputFileName != kNcPreparedName) {
    if (!CopyFileBlocks(st.InputFileName, kNcPreparedName, false)) return false;
    st.InputFileName = kNcPreparedName;
  }
  if (!SnapVectorFileToGridWhole(st.InputFileName, 1, grid)) return false;
  if (!FitArcsInVectorFile(st.InputFileName, kNcArcFittedName, 1, angleLimit, tolerance, 10000.0f)) return false;
  st.InputFileName = kNcArcFittedName;
  return true;
}

// --- the state of a run --------------------------------------------------------------

void InitNcWriterState(TNcWriterState& st) {
  const int d = st.Dialect;
  const TNcDialectRecord& entry = GetDialectRecord(st.Machine, d);
  // Rotary axis.
  if (std::fabs(st.Machine.RotaryDiameter) <= 0.001f) {
    st.RotaryFactor = 1.0f;
    st.RotaryActive = st.RotaryOn = 0;
  } else {
    const long double f = 57.29577951308232L / st.Machine.RotaryDiameter * 2.0L;
    st.RotaryFactor = static_cast<float>(f);
    st.RotaryActive = st.RotaryOn = 1;
  }
  if (st.Rows.Has(kNcNoRotaryOutput)) st.RotaryActive = 0;
  st.ToolChangerBits = static_cast<uint8_t>(st.Machine.MazakToolFormat & 0xFF);
  st.CompensationSide = entry.RadiusCompSide;
  if (st.Rows.Has(kNcDepthOffset)) st.DepthOffset5 = st.Machine.FdinZOffset;
  if (st.Rows.Has(kNcNeverNumbered)) st.Machine.BlockNumbering = 0;
  st.BlockNumber = GetNcBlockNumberStart(d);
  st.BlockNumberLimit = GetNcBlockNumberLimit(d);
  st.LastPos = {0, kNcUnsetCoordinate, kNcUnsetCoordinate, 0.0f};
  st.TargetPos = st.LastPos;
  st.FirstContourStart = st.LastPos;
  st.NumberNextMove = 1;
  st.NumberNextToolBlock = 0;
  st.AngleFactorA = 1.0f;
  st.AngleFactorB = entry.SignB;
  st.AngleFactorC = entry.SignC;
  st.RotaryAxis = entry.RotaryLetter;
  st.RotaryMode = entry.RotaryParallel;
  st.OutTotal = 0;
  if (st.Rows.Has(kNcAlwaysNumbered) && st.Machine.BlockNumbering == 0) st.Machine.BlockNumbering = 1;
}

namespace {

// Dialect 32 asks for its tool changer; confirmed bits are kept in block 14
// for the next run.
void AskRunToolChanger(TNcWriterState& st) {
  uint8_t bits = st.ToolChangerBits;
  if (!NcPreview.ToolChanger(bits)) return;
  st.ToolChangerBits = bits;
  st.Machine.MazakToolFormat = bits;
  StoreNcSettings(st.Machine);
}

}  // namespace

void SetUpToolChangerBits(TNcWriterState& st) {
  st.RotaryIncremental = (st.Rows.Has(kNcRotaryIncremental) && st.RotaryActive != 0) ? 1 : 0;
  if ((st.ToolChangerBits & 0x30) != 0) {
    st.ToolChangerBits = static_cast<uint8_t>(st.ToolChangerBits & 0x0F);
    st.ToolChangerBits = static_cast<uint8_t>(st.ToolChangerBits | (st.RotaryIncremental != 0 ? 0x20 : 0x10));
  }
}

namespace {

void AskDialectQuestions(TNcWriterState& st) {
  if (st.Rows.Has(kNcAskTipCompensation)) {
    st.DialectQuestion12 = NcPreview.Question(kMsgNcQuestion12a, kMsgNcQuestion12b);
  } else if (st.Rows.Has(kNcAskZeroPoint)) {
    st.DialectQuestion31 = NcPreview.Question(kMsgNcQuestion31, 0);
  }
}

// The start r of a contour (shifted as the fixture and index axis ask) as
// the target above which the next approach comes in at the clearance height.
void TakeContourStart(TNcWriterState& st, TVectorRecord& r) {
  FixtureShift(st, r);
  ShiftIndexAxisY(st, r);
  st.TargetPos = r;
  st.ContourAngles = st.PendingAngles;
  st.TargetPos.z = -st.ClearanceHeight;
  st.NeedApproach = 1;
}

void StartContour(TNcWriterState& st, TVectorRecord r) {
  NcPreview.MoveTo(r.x, r.y);
  TakeContourStart(st, r);
  st.ApproachDepth = st.SurfaceDepth;
}

// The line point of a contour, the record most jobs are made of: the
// dialect's traits are read once for all its steps.
// drawn: the preview already has the segment.
void HandleLinePoint(TNcWriterState& st, TNcLoopState& loop, TVectorRecord r, bool drawn) {
  const uint32_t traits = (*st.Rows.Rapids).Traits;
  if (!loop.arcPending && !drawn) NcPreview.LineTo(r.x, r.y);
  if ((traits & kNcIndexedAxisMode) != 0 && st.Machine.Dialect55Mode == 1) r.y -= st.IndexAxisShift;
  if (loop.arcPending) {
    WriteApproachMove(st, st.CutDepth);
    st.Plunging = 0;
    WriteNcArc(st, loop.centre, r, st.FeedXY);
    loop.arcPending = false;
    return;
  }
  RoundXY(st, r);
  if ((traits & kNcFixtureStations) != 0) FixtureShift(st, r);
  if (st.NeedApproach == 0 && r.x == st.LastPos.x && r.y == st.LastPos.y && st.CutDepth == st.LastPos.z) return;
  if ((traits & kNcContourCycleFile) != 0 && st.NeedApproach != 0 && IsAtContourStart(st, r)) {
    WriteApproachMove(st, st.CutDepth);
    CopyInsertFile(st, "Zyklus.PGM");
    return;
  }
  WriteApproachMove(st, st.CutDepth);
  r.z = st.CutDepth;
  if ((traits & kNcSkipsStandingPoints) != 0 && SamePoint(r, st.LastPos)) return;
  AddPathLength(st, r);
  st.Plunging = 0;
  WriteFeedMove(st, r, st.PendingAngles, st.FeedXY);
  CheckToolLife(st);
}

// A move down into the material so steep that at the XY feed the tool would
// sink faster than its Z feed: it goes at the Z feed, as a plunge does. (A
// ramp of 70 degrees at 5 m/min sinks at 4.7 m/min.) Gentler ramps keep the
// XY feed.
bool DescendsFasterThanZFeed(const TNcWriterState& st, const TVectorRecord& to) {
  const double dz = double(to.z) - st.LastPos.z;
  if (!(dz > kDescentHeightTolerance) || !(double(to.z) > st.SurfaceDepth + kDescentHeightTolerance)) return false;
  if (!(st.FeedZ > 0.0f) || !(st.FeedXY > st.FeedZ)) return false;
  const double length = std::hypot(double(to.x) - st.LastPos.x, double(to.y) - st.LastPos.y, dz);
  return dz * st.FeedXY > double(st.FeedZ) * length;
}

void HandlePoint3D(TNcWriterState& st, TNcLoopState& loop, TVectorRecord r) {
  if (!loop.arcPending) NcPreview.LineTo(r.x, r.y);
  {
        float z = r.z;
        ApplyDepthOffset(st, z);
        r.z = z;
      }
  ShiftIndexAxisY(st, r);
  if (loop.arcPending) {
    WriteApproachMove(st, st.LastPos.z);
    st.Plunging = 0;
    WriteNcArc(st, loop.centre, r, st.FeedXY);
    loop.arcPending = false;
  } else {
    RoundXY(st, r);
    FixtureShift(st, r);
    r.z += st.SurfaceDepth;
    if (st.NeedApproach != 0) WriteApproachMove(st, st.ApproachDepth);
    AddPathLength(st, r);
    if (st.NeedApproach != 0 || !SamePoint(r, st.LastPos) || r.z == st.SurfaceDepth) {
      if (CheckSteepDescent(r, st.LastPos) || DescendsFasterThanZFeed(st, r)) {
        st.Plunging = 1;
        WriteFeedMove(st, r, st.PendingAngles, st.FeedZ);
      } else {
        st.Plunging = 0;
        WriteFeedMove(st, r, st.PendingAngles, st.FeedXY);
      }
      CheckToolLife(st);
    }
  }
  st.After3DPoint = 1;
}

}  // namespace

void HandleNcRecord(TNcWriterState& st, TNcLoopState& loop, const TVectorRecord& rec) {
  // Most records are line points inside a contour with no approach due:
  // the direct road, reading the packed record's fields where they are.
  if (rec.type == 10 && !loop.arcPending && st.NeedApproach == 0 && st.After3DPoint == 0 &&
      !(st.TargetPos.x == kNcUnsetCoordinate && st.TargetPos.y == kNcUnsetCoordinate)) {
    const float x = rec.x, y = rec.y;
    NcPreview.LineTo(x, y);
    if (WriteNcLinePoint(st, loop.road, x, y)) {
      if (!(st.PathLength < st.ToolLife)) CheckToolLife(st);  // it does nothing below the tool life
    } else {
      HandleLinePoint(st, loop, rec, true);
    }
    return;
  }
  TVectorRecord r = rec;
  // A contour start or an arc of its own leaves a waiting centre unused: the
  // next point is no end of its arc.
  if (loop.arcPending && r.type != 10 && r.type != 12 && r.type != kRecArcCentre && EndsPendingArcCentre(r.type))
    loop.arcPending = false;
  switch (r.type) {
    case 10:
      // Line points before any contour start: the first one starts the
      // contour. The approach would otherwise go to the unset position.
      if (st.TargetPos.x == kNcUnsetCoordinate && st.TargetPos.y == kNcUnsetCoordinate) {
        StartContour(st, r);
        break;
      }
      HandleLinePoint(st, loop, r, false);
      break;
    case 11:
      StartContour(st, r);
      break;
    case 12:
      HandlePoint3D(st, loop, r);
      break;
    case 19:
      ShiftIndexAxisY(st, r);
      loop.centre = r;
      loop.arcPending = true;
      break;
    case 27: {
      // A start with its own depth (the first point of a height path): up
      // to the clearance height, across at it and down to that depth like
      // any contour start. A rapid straight to it from where the last cut
      // ended would run through the work.
      NcPreview.MoveTo(r.x, r.y);
      {
        float z = r.z;
        ApplyDepthOffset(st, z);
        r.z = z;
      }
      TakeContourStart(st, r);
      WriteApproachMove(st, r.z);
      break;
    }
    case 128: {
      const int64_t x = RoundedInt(r.x);
      if (x == -1 || x == 999) {
        st.NeedApproach = 0;
      } else {
        const int64_t y = RoundedInt(r.y);
        if (y == 1) CopyInsertFile(st, "ErgaenzStart.TXT");
        else if (y == 2) CopyInsertFile(st, "ErgaenzEnde.TXT");
      }
      break;
    }
    case 130:
      WriteDinInsertFile(st, false);
      break;
    case 131:
      st.PendingAngles.x = r.x;
      st.PendingAngles.y = r.y;
      st.PendingAngles.z = r.z;
      break;
    case 132:
      // Up to the safe height before the axis turns, in the dialect's Z sense.
      WriteNcBlock(st, "G0 Z" + FormatNcNumber(st, st.Machine.SafeZ * (*st.Rows.Rapids).ZUp));
      st.LastPos.z = -st.Machine.SafeZ;
      st.TargetPos.z = -st.Machine.SafeZ;
      WriteAxisIndexMove(st, r);
      break;
    case 134:
      NcPreview.MoveTo(r.x, r.y);
      ShiftIndexAxisY(st, r);
      st.TargetPos.x = r.x;
      st.TargetPos.y = r.y;
      st.NeedApproach = 0;
      WriteRapidMove(st, FormatPointWords(st, st.TargetPos));
      st.ApproachDepth = st.SurfaceDepth;
      WriteDinInsertFile(st, true);
      break;
    case 150:
      st.TipCompensation = (st.DialectQuestion12 != 0 && (r.y > 0.0f || r.z > 0.0f)) ? 1 : 0;
      break;
    case 152:
      st.FirstToolName = GetNameRecordPiece(r);
      break;
    case 153:
      st.FirstToolName += GetNameRecordPiece(r);
      if (st.FirstToolName.size() > 40) st.FirstToolName.resize(40);
      break;
    case kRecTool6: {
      TToolRecord tool{};
      ReadToolHeaderRecord(r, tool);
      if (tool.feedZ >= 0.0f) st.FeedZ = tool.feedZ;
      break;
    }
    case kRecToolFeed: {
      TToolRecord tool{};
      ReadToolHeaderRecord(r, tool);
      st.FeedXY = tool.feedXY;
      st.CutDepth = tool.plungeDepth;
      st.SurfaceDepth = 0.0f;
      st.ClearanceHeight = tool.clearanceHeight;
      ApplyDepthOffset(st, st.CutDepth);
      st.ApproachDepth = st.SurfaceDepth;
      break;
    }
    case kRecTool8: {
      TToolRecord tool{};
      ReadToolHeaderRecord(r, tool);
      st.SpindleSpeed = tool.spindleSpeed;
      st.ToolLife = tool.toolLifePath > 1.0f ? static_cast<double>(tool.toolLifePath) : 1000000000.0;
      st.ToolStation = tool.changeStation;
      st.ToolHeaderCount = static_cast<int16_t>(st.ToolHeaderCount + 1);
      st.ToolChangePending = 1;
      break;
    }
    default:
      break;
  }
}

bool RunNcRecordLoop(TNcWriterState& st) {
  TFileRec f;
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  // A failure is reported by the checked wrappers.
  if (!OpenExistingFileChecked(f, st.InputFileName, kVectorRecordSize, 0)) {
    st.ReadFailed = 1;
    return false;
  }
  const int32_t total = GetFileSizeChecked(f);
  const bool sizeKnown = ErrorCode == 0;
  StartProgressBar(total);
  TNcLoopState loop;
  PrepareNcLineRoad(st, loop.road);
  st.NeedApproach = 1;
  st.After3DPoint = 0;
  st.ApproachDepth = st.SurfaceDepth;
  st.ToolHeaderCount = -1;
  std::vector<TVectorRecord> buffer(kLoopBlockRecords);
  int32_t done = 0;
  bool aborted = false;
  uint16_t got = 0;
  do {
    got = ReadBlockChecked(f, buffer.data(), kLoopBlockRecords);
    if (got == 0) break;
    done += got;
    AdvanceProgressBar(done);
    NcPreview.Begin();
    for (uint16_t i = 0; i < got && st.WriteFailed == 0; ++i) HandleNcRecord(st, loop, buffer[i]);
    aborted = CheckNcEscapeAbort();
  } while (got == kLoopBlockRecords && !aborted && st.WriteFailed == 0);
  if (st.WriteFailed == 0 && (!sizeKnown || (!aborted && done < total))) {
    // A read that failed or came short is no job's end.
    if (ErrorCode == 0) FailShortRead(f);
    st.ReadFailed = 1;
  } else if (ErrorCode == 0) {
    ErrorCode = before;
  }
  CloseFileChecked(f);
  return aborted;
}

// --- the run --------------------------------------------------------------------------

namespace {

constexpr const char* kNcCurveLinesName = "NCLINES.TMP";

}  // namespace

bool WriteNcProgram(const std::string& inputFile, const std::string& outputFile, const std::string& programName,
                    uint8_t dialect, uint8_t autoMode) {
  auto st = std::make_unique<TNcWriterState>();
  st->InputFileName = inputFile;
  st->OutputFileName = outputFile;
  st->ProgramName = programName;
  st->CallerInputName = inputFile;
  SetNcRunDialect(*st, dialect);
  st->AutoMode = autoMode;
  LoadNcSettings(st->Machine);
  InitNcWriterState(*st);
  StartNcOutputGuard(st->Guard, (*st->Rows.Rapids).Rapid);
  // Input preparations, each on a scratch copy: the caller's file stays as it is.
  // Curves go as the line points along them (the arc fitting below makes
  // circle moves of them again where it may): left as they stand, a circle
  // would not be cut and the point after an arc would be reached along the
  // chord.
  std::string source = inputFile;
  if (JobHoldsCurves(inputFile)) {
    if (!TakeJobCurvesAsLines(inputFile, kNcCurveLinesName)) return false;
    source = kNcCurveLinesName;
    st->InputFileName = source;
  }
  if (st->Rows.Has(kNcTurnedJob)) {
    // A job not turned whole is no program: the old one stays, the picture
    // returns to the job as it lies, and the failure is left for the
    // command's loop.
    if (!RotateJobForDialect46(source, kNcPreparedName)) {
      const TErrorCode failure = ErrorCode;
      NcPreview.RunEnded(false, inputFile);
      ErrorCode = failure;
      CreateEmptyFile(kNcPreparedName);
      DeleteFileQuiet(kNcCurveLinesName);
      return false;
    }
    st->InputFileName = kNcPreparedName;
  } else if (IndexedAxisMode(*st) && st->RotaryOn != 0) {
    // A part of the job is no program: a copy not read whole stops the run.
    if (!CopyFileBlocks(source, kNcPreparedName, false)) {
      if (ErrorCode == 0) ErrorCode = 1011;
      CreateEmptyFile(kNcPreparedName);
      DeleteFileQuiet(kNcCurveLinesName);
      return false;
    }
    AddContourCentreRecords(kNcPreparedName, st->RotaryFactor);
    st->InputFileName = kNcPreparedName;
  }
  // Refused feeds and contours left out are said before any byte is written.
  if (!CheckNcJobBeforeOutput(*st->Rows.Words, st->Machine, st->InputFileName)) {
    if (ErrorCode == 0) ErrorCode = 1;
    CreateEmptyFile(kNcPreparedName);
    DeleteFileQuiet(kNcCurveLinesName);
    return false;
  }
  NcPreview.RunStarts();
  AskDialectQuestions(*st);

  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  // The program goes to a temporary and replaces the user's file only when
  // it is whole: a full disk or a kill leaves the old program, never a cut
  // one a machine could run.
  const bool created = BeginWholeFileSave(st->OutSave, outputFile, WholeFileTempName(outputFile));
  if (!created) NcPreview.SaveFailed(st->OutSave);
  if (created) ErrorCode = before;
  bool saved = false;
  bool stopped = false;
  if (created) {
    if (st->Rows.Has(kNcAskToolChanger) && autoMode == 0) AskRunToolChanger(*st);
    SetUpToolChangerBits(*st);
    ScanNcJob(*st);
    if (st->Machine.SafeZ < st->FirstToolClearance) st->Machine.SafeZ = st->FirstToolClearance;
    WriteNcProgramHeader(*st);
    TakeFirstToolAheadOfItsHeader(*st);
    if (st->WriteFailed == 0 && st->ReadFailed == 0) {
      // The header read the job as given; the moves read it arc-fitted.
      const TErrorCode kept = ErrorCode;
      ErrorCode = 0;
      if (FitArcsForOutput(*st)) stopped = RunNcRecordLoop(*st);
      else st->ReadFailed = 1;
      if (ErrorCode == 0) ErrorCode = kept;
    }
    if (st->ReadFailed != 0 && st->WriteFailed == 0) {
      // The job was not read whole: no part of a program replaces the old
      // file, and the read's failure is left to the command's loop.
      TFileRec read;
      plat::Assign(read, st->InputFileName);
      AbandonWholeFileSaveForRead(st->OutSave, read);
    } else if (stopped && st->WriteFailed == 0) {
      // Stopped by the operator: part of a job closed as a program would
      // look whole to a machine; the old program stays.
      StopWholeFileSave(st->OutSave);
    } else {
      FinishNcProgram(*st);
      saved = FinishWholeFileSave(st->OutSave, st->WriteFailed == 0);
      if (!saved) NcPreview.SaveFailed(st->OutSave);
    }
    NcPreview.RunEnded(st->SisterToolUsed != 0, st->Rows.Has(kNcTurnedJob) ? st->CallerInputName : std::string());
  }
  CreateEmptyFile(kNcArcFittedName);
  CreateEmptyFile(kNcPreparedName);
  if (plat::FileExists(kNcGuardedJobName)) CreateEmptyFile(kNcGuardedJobName);
  DeleteFileQuiet(kNcCurveLinesName);
  return saved;
}

void FinishNcProgram(TNcWriterState& st) {
  if (st.WriteFailed == 0) {
    WriteNcProgramEnd(st);
    if (st.OutCount > 0) FlushNcBuffer(st);
  }
}

// --- the job scan ------------------------------------------------------------------------

namespace {

constexpr uint16_t kScanBlockRecords = 5000;

}  // namespace

void ScanNcJob(TNcWriterState& st) {
  st.ToolTable.assign(kNcToolTableSize, TToolRecord{});
  for (int i = 0; i < kNcToolTableSize; ++i) {
    std::memset(&st.ToolTable[static_cast<size_t>(i)], 0, sizeof(TToolRecord));
    SetToolRecordDefaults(st.ToolTable[static_cast<size_t>(i)], MapLayerToColorIndex(i));
  }
  st.ToolCount = 0;

  st.ExtentMin = {1, 10000.0f, 10000.0f, 0.0f};
  st.ExtentMax = {5, -10000.0f, -10000.0f, 0.0f};
  st.ApproachDepth = 0.0f;
  st.FirstToolClearance = 0.0f;
  st.FirstToolSpeed = st.LastSpindleSpeed;
  st.FirstToolStation = static_cast<int16_t>(st.LastToolStation);
  bool firstTool = true;
  float depth = 0.0f;
  bool startMissing = true;

  const TErrorCode before = ErrorCode;
  TFileRec f;
  const bool opened = OpenExistingFileChecked(f, st.InputFileName, kVectorRecordSize, 0);
  if (!opened && before != 0) ErrorCode = before;
  if (opened) {
    ErrorCode = 0;
    const int32_t total = GetFileSizeChecked(f);
    const bool sizeKnown = ErrorCode == 0;
    int32_t done = 0;
    std::vector<TVectorRecord> buffer(kScanBlockRecords);
    // The extent in locals while the points go by (the packed record's
    // fields would be stored back for every point).
    float minX = st.ExtentMin.x, minY = st.ExtentMin.y, maxX = st.ExtentMax.x, maxY = st.ExtentMax.y;
    // An arc by its centre (19) reaches beyond its ends: the point before it
    // and its centre are kept until its end comes.
    float lastX = 0.0f, lastY = 0.0f;
    bool arcPending = false;
    TVectorRecord arcCentre{};
    uint16_t got = 0;
    do {
      got = ReadBlockChecked(f, buffer.data(), kScanBlockRecords);
      done += got;
      for (uint16_t i = 0; i < got; ++i) {
        const TVectorRecord& r = buffer[i];
        TToolRecord& tool = st.ToolTable[static_cast<size_t>(st.ToolCount)];
        if (arcPending && (r.type == 10 || r.type == 12))
          WidenExtentByArc(arcCentre, lastX, lastY, r, IsArcCentreCounterClockwise(arcCentre), minX, minY, maxX, maxY);
        if (EndsPendingArcCentre(r.type)) arcPending = false;
        switch (r.type) {
          case 10: case 11: case 12: case 27:
            lastX = r.x;
            lastY = r.y;
            if (r.x < minX) minX = r.x;
            if (r.y < minY) minY = r.y;
            if (r.x > maxX) maxX = r.x;
            if (r.y > maxY) maxY = r.y;
            if (r.z > depth) depth = r.z;
            if (startMissing && (r.type == 11 || r.type == 27)) {
              st.FirstContourStart = r;
              startMissing = false;
            }
            break;
          case kRecTool1: case kRecToolColour: case kRecToolName1: case kRecToolName2: case kRecTool6:
            ReadToolHeaderRecord(r, tool);
            break;
          case kRecToolFeed:
            ReadToolHeaderRecord(r, tool);
            if (firstTool) {
              st.ApproachDepth = tool.plungeDepth;
              st.FirstToolClearance = tool.clearanceHeight;
              if (tool.plungeDepth > depth) depth = tool.plungeDepth;
            }
            break;
          case kRecTool8:
            ReadToolHeaderRecord(r, tool);
            if (firstTool) {
              st.FirstToolSpeed = tool.spindleSpeed;
              st.FirstToolStation = tool.changeStation;
              st.FirstToolName = ToolNameText(tool);
              firstTool = false;
            }
            if (st.ToolCount < kNcToolTableLast) st.ToolCount += 1;
            break;
          case kRecArcCentre:
            arcCentre = r;
            arcPending = true;
            break;
          case kRecZCorrection:
            st.ZCorrection = r.z;
            break;
          default:
            break;
        }
      }
    } while (got == kScanBlockRecords);
    st.ExtentMin.x = minX;
    st.ExtentMin.y = minY;
    st.ExtentMax.x = maxX;
    st.ExtentMax.y = maxY;
    // A scan not read whole would give the head a tool list and extents of
    // part of the job: the run saves no program then.
    if (!sizeKnown || done < total) {
      if (ErrorCode == 0) FailShortRead(f);
      st.ReadFailed = 1;
    } else {
      ErrorCode = before;
    }
    CloseFileChecked(f);
  }

  if (startMissing) {
    st.FirstContourStart.x = 0.0f;
    st.FirstContourStart.y = 0.0f;
    st.FirstContourStart.z = 0.0f;
  }
  if (depth < st.ApproachDepth) depth = st.ApproachDepth;
  st.ExtentMin.z = -depth;
  st.ExtentMax.z = 0.0f;
}

// --- pieces of the head, the end and the record loop -------------------------------------

namespace {

std::string TrimRight(std::string s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  s.resize(end);
  return s;
}

// Up to three decimals, trailing zeros and a trailing point removed.
std::string Real3(float v) { return NcThreeDecimals(v); }

void WriteLine(TNcWriterState& st, const std::string& text, bool numbered) {
  if (numbered) WriteNcBlock(st, text);
  else AppendNcText(st, text + "\r\n");
}

// The slot whose name the header shows: the dialect chosen last, or the
// run's dialect when none is recorded.
int NamedDialect(const TNcWriterState& st) {
  const int c = st.Machine.CurrentDialect;
  return c >= 0 && c <= kNcGenericDialect ? c : st.Dialect;
}

// Removes the trailing blanks of the tool's name in the record itself.
std::string TrimToolName(TToolRecord& tool) {
  size_t n = std::min<size_t>(tool.name[0], kToolNameMax);
  while (n > 0 && tool.name[n] == ' ') --n;
  tool.name[0] = static_cast<uint8_t>(n);
  return std::string(reinterpret_cast<const char*>(tool.name + 1), n);
}

}  // namespace

void CopyInsertFile(TNcWriterState& st, const std::string& fileName) {
  if (TestFileExists(fileName) != 1) return;
  TFileRec f;
  AssignFileChecked(f, fileName);
  if (ResetTextChecked(f) == 0) return;
  const auto errorBefore = ErrorCode;
  std::string line;
  do {
    ReadLineChecked(f, line, 255);
    if (ErrorCode != errorBefore) break;  // an unreadable file would never end
    WriteNcBlock(st, line);
  } while (!plat::EofText(f));
  CloseFileChecked(f);
}

void WriteFirstToolBlock(TNcWriterState& st, const std::string& a, const std::string& b) {
  st.LastToolStation = st.FirstToolStation;
  st.LastSpindleSpeed = st.FirstToolSpeed;
  const std::string tool = FormatToolWord(st);
  WriteNcBlock(st, tool + a + FormatSpindleWord(st) + b);
  st.CoolantPending = 1;
}

std::string FormatStartPositionXY(TNcWriterState& st) {
  float x = st.Machine.StartX, y = st.Machine.StartY;
  if (!IsNcStartPositionSet(st.Machine)) {
    x = st.FirstContourStart.x;
    y = st.FirstContourStart.y;
    st.LastPos.x = RoundedToNcResolution(st, x);
    st.LastPos.y = RoundedToNcResolution(st, y);
  }
  return "X" + FormatNcNumber(st, x) + " Y" + FormatNcNumber(st, y);
}

void WriteStartPosition(TNcWriterState& st, bool withZ) {
  if (withZ) WriteNcBlock(st, "G0 Z" + FormatNcNumber(st, st.Machine.SafeZ));
  WriteNcBlock(st, "G0 " + FormatStartPositionXY(st));
}

void WriteStartPositionXY(TNcWriterState& st) { WriteStartPosition(st, false); }

std::string FormatDialectNameQuoted(const TNcWriterState& st) {
  return "\"" + TrimRight(GetDialectCaption(st.Machine, NamedDialect(st))) + "\"  ";
}

void WriteToolListComments(TNcWriterState& st, const std::string& prefix, const std::string& suffix,
                           bool numbered, TNcCommentGuard guard) {
  const int count = std::min<int>(st.ToolCount, static_cast<int>(st.ToolTable.size()));
  if (count <= 0) return;
  const bool macroLines =
      (*st.Rows.Words).MacroWords && GetDialectRecord(st.Machine, st.Machine.CurrentDialect).MacroVariables == 1;
  for (int i = 1; i <= count; ++i) {
    TToolRecord& tool = st.ToolTable[static_cast<size_t>(i - 1)];
    std::string k;
    if (tool.ballRadius > 0.0f) k = " FrK=" + Real3(tool.ballRadius);
    if (k.size() > 20) k.resize(20);
    const std::string name = TrimToolName(tool);
    const std::string line = "T" + std::to_string(tool.changeStation) + " FrS=" + Real3(tool.tipRadius) + k +
                             " FWi=" + Real3(tool.angle) + " SnR=" + Real3(tool.shankRadius) +
                             " FEt=" + Real3(tool.plungeDepth) + "  " + name;
    WriteLine(st, prefix + GuardNcCommentText(guard, line) + suffix, numbered);
    if (macroLines) {
      const std::string n = std::to_string(i);
      WriteLine(st, ".VorschubXY" + n + " = " + FormatRoundedInteger(tool.feedXY * 1000.0f), numbered);
      WriteLine(st, ".VorschubZ_" + n + " = " + FormatRoundedInteger(tool.feedZ * 1000.0f), numbered);
      WriteLine(st, ".SpdDrehz__" + n + " = " + FormatRoundedInteger(tool.spindleSpeed), numbered);
    }
  }
}

void WriteRotaryDiameterComment(TNcWriterState& st, const std::string& prefix, const std::string& suffix,
                                TNcCommentGuard guard) {
  if (st.RotaryActive == 0 && st.Dialect != 74) return;
  const std::string text =
      GetMessageText(kMsgNcRotaryDiameter, -29) + NcDecimals(st.Machine.RotaryDiameter, 3, 8);
  AppendNcText(st, prefix + GuardNcCommentText(guard, text) + suffix + "\r\n");
}

void WriteProgramNoteLines(TNcWriterState& st) {
  NcPreview.ProgramNotes(TrimRight(GetDialectCaption(st.Machine, NamedDialect(st))));
  for (int k = 0; k < kNcCommentLines; ++k) {
    const std::string line = GetNcCommentLine(k);
    if (!line.empty()) AppendNcText(st, line + "\r\n");
  }
}

void WriteWorkpiecePathHeader(TNcWriterState& st) {
  std::string folder, extension, name;
  SplitFileName(st.OutputFileName, folder, 255, extension, 255, name, 255);
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  AppendNcText(st, "%_N_" + name + "_" + extension + "\r\n");
  AppendNcText(st, ";$PATH=/_N_WKS_DIR/_N_" + folder + "_WPD\r\n");
}

// --- the program head --------------------------------------------------------------------

namespace {

constexpr const char* kLineEnd = "\r\n";

// Texts of the program are kept in the DOS code page; NC programs are
// written in the Windows code page.
std::string WinText(std::string text) {
  static uint8_t table[256];
  static bool built = false;
  if (!built) {
    for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c);
    for (int w = 128; w < 256; ++w) {
      const uint8_t dos = MapAnsiCharToOem(static_cast<uint8_t>(w));
      if (dos != w) table[dos] = static_cast<uint8_t>(w);
    }
    built = true;
  }
  for (char& c : text) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
  return text;
}

void Line(TNcWriterState& st, bool asBlock, const std::string& text) {
  if (asBlock) WriteNcBlock(st, text);
  else AppendNcText(st, text + kLineEnd);
}

std::string Comment(const TNcCommentMarks& marks, const std::string& text) {
  return std::string(marks.Open) + GuardNcCommentText(marks.Guard, text) + marks.Close;
}

// "DD.MM.YY  HH:MM:SS h " of the export line.
std::string ExportDateTimeText() {
  std::string date, time;
  FormatDate(date);
  FormatTimeOfDay(time);
  return date + time;
}

// Title, version and export line.
void WriteTitleLines(TNcWriterState& st, const TNcHeaderRow& row) {
  Line(st, row.SetBlocks, WinText(Comment(row.Set, FormatProgramTitleLine())));
  Line(st, row.SetBlocks, WinText(Comment(row.Set, FormatVersionLine())));
  Line(st, row.SetBlocks,
       WinText(Comment(row.Set, "Export " + FormatDialectNameQuoted(st) + ExportDateTimeText())));
}

void WriteRotaryLine(TNcWriterState& st, const TNcHeaderRow& row) {
  WriteRotaryDiameterComment(st, row.Rotary.Open, row.Rotary.Close, row.Rotary.Guard);
}

void WriteToolLines(TNcWriterState& st, const TNcHeaderRow& row) {
  WriteToolListComments(st, row.Tools.Open, row.Tools.Close, row.ToolBlocks, row.Tools.Guard);
}

// Message 222 and the diameter of the rotary axis, to stand in parentheses.
std::string DiameterText(const TNcWriterState& st) {
  const std::string diameter = NcDecimals(st.Machine.RotaryDiameter, 3, 8);
  return WinText(GuardNcCommentText(kNcGuardParens, GetMessageText(kMsgNcRotaryDiameter, -29) + diameter));
}

std::string DateText() {
  std::string date;
  FormatDate(date);
  return date;
}

}  // namespace

// The head of the dialect's row; the comment pieces write their own lines
// (raw or numbered as the row says) and leave no text in their block.
void WriteNcCommentHeader(TNcWriterState& st) {
  const TNcHeaderRow& row = (*st.Rows.Header);
  const int16_t measuring = st.Machine.ToolMeasuring;
  if (row.CommentBlocksFrom != 0) st.BlockNumber = row.CommentBlocksFrom;
  WriteNcSequence(
      st, row.Head,
      {NcAction("comments",
                [&] {
                  WriteTitleLines(st, row);
                  WriteRotaryLine(st, row);
                  WriteToolLines(st, row);
                }),
       NcAction("title", [&] { WriteTitleLines(st, row); }),
       NcAction("rotary", [&] { WriteRotaryLine(st, row); }),
       NcAction("tools", [&] { WriteToolLines(st, row); }),
       {"diameter", [&] { return DiameterText(st); }},
       {"commentname", [&] { return GuardNcCommentText(kNcGuardParens, st.ProgramName); }},
       {"P3", [&] { return FormatZeroPaddedInteger(st.Machine.Dialect55Count, 3); }},
       {"date", [] { return DateText(); }},
       NcAction("notes", [&] { WriteProgramNoteLines(st); }),
       NcAction("paths", [&] { WriteWorkpiecePathHeader(st); })},
      {{"wanted", [&] { return GetDialectRecord(st.Machine, st.Machine.CurrentDialect).CommentHeaderOn == 1; }},
       {"laser", [&] { return measuring == 1; }},
       {"probe", [&] { return measuring == 2; }},
       {"nomeasuring", [&] { return measuring == 3; }}});
  if (row.CommentBlocksFrom != 0) st.BlockNumber = 1;
}

void WriteNcProgramHeader(TNcWriterState& st) {
  const bool known = st.Dialect <= 99;
  // Stage 1: the comment lines.
  if (known) WriteNcCommentHeader(st);

  // Stage 2: the last written position.
  st.LastPos.x = st.Machine.StartX;
  st.LastPos.y = st.Machine.StartY;
  st.LastPos.z = -st.Machine.SafeZ;
  if (st.RotaryActive != 0) {
    if (st.RotaryMode == 1) st.LastPos.x = kNcUnsetCoordinate;
    else if (st.RotaryMode == 2) st.LastPos.y = kNcUnsetCoordinate;
  }

  // Stage 3: the set-up section.
  if (known) WriteNcSetupBlocks(st);

  // Stage 4: hand-over to the record loop.
  st.ToolStation = st.LastToolStation;
  st.ClearanceHeight = st.Machine.SafeZ;
}

// --- the set-up section of the head ------------------------------------------------------
// The sequences are the rows of machine/nc_dialect_setup.cpp, the pieces
// they name are here.

namespace {

std::string XYText(const TNcWriterState& st, float x, float y) {
  return "X" + FormatNcNumber(st, x) + " Y" + FormatNcNumber(st, y);
}

// The first contour start; the last position follows, rounded to the
// output resolution.
const TVectorRecord& FollowFirstContourStart(TNcWriterState& st) {
  const TVectorRecord& p = st.FirstContourStart;
  st.LastPos.x = RoundedToNcResolution(st, p.x);
  st.LastPos.y = RoundedToNcResolution(st, p.y);
  return p;
}

std::string FirstContourStartXY(TNcWriterState& st) {
  const TVectorRecord& p = FollowFirstContourStart(st);
  return XYText(st, p.x, p.y);
}

// The start point of the lathe-form approaches (dialects 11 and 74): the
// start position when set, else the first contour start, which the last
// position then follows.
void StartPoint(TNcWriterState& st, float& x, float& y) {
  if (IsNcStartPositionSet(st.Machine)) {
    x = st.Machine.StartX;
    y = st.Machine.StartY;
    return;
  }
  const TVectorRecord& p = FollowFirstContourStart(st);
  x = p.x;
  y = p.y;
}

void SelectFirstTool(TNcWriterState& st) {
  st.LastToolStation = st.FirstToolStation;
  st.LastSpindleSpeed = st.FirstToolSpeed;
}

// The upper Z of the blank definitions: a tenth above the first tool's
// clearance over the top of the work.
float BlankTopZ(const TNcWriterState& st) { return 1.1f * st.FirstToolClearance + st.ExtentMax.z; }

// The radius parameter of the Eckelmann dialects: with the rotary axis in
// use the control winds the mantle itself, so the rotary substitution of
// the X or Y words ends for the run.
void WriteRadiusParameter(TNcWriterState& st) {
  if (st.RotaryActive != 0) {
    WriteNcBlock(st, ":P2011=" + FormatNcNumber(st, st.Machine.RotaryDiameter / 2.0f));
    st.RotaryActive = 0;
  } else {
    WriteNcBlock(st, ":P2011=0");
  }
}

}  // namespace

bool WriteNcSetupBlocks(TNcWriterState& st) {
  const char* sequence = (*st.Rows.Setup).Sequence;
  if (sequence == nullptr) return false;
  const TNcSettings& m = st.Machine;
  auto num = [&](float v) { return FormatNcNumber(st, v); };
  WriteNcSequence(
      st, sequence,
      {
          NcAction("first", [&] { SelectFirstTool(st); }),
          NcAction("station", [&] { st.LastToolStation = st.FirstToolStation; }),
          NcAction("viastation", [&] {
            st.ToolStation = st.FirstToolStation;
            st.LastSpindleSpeed = st.FirstToolSpeed;
          }),
          NcAction("firstBlock", [&] { WriteFirstToolBlock(st, " ", ""); }),
          NcAction("firstBlockG17", [&] { WriteFirstToolBlock(st, " G17 ", GetToolChangeCode(st)); }),
          NcAction("start", [&] { WriteStartPosition(st, true); }),
          NcAction("startXY", [&] { WriteStartPositionXY(st); }),
          {"XY", [&] { return FormatStartPositionXY(st); }},
          {"SXY", [&] { return XYText(st, m.StartX, m.StartY); }},
          {"SX", [&] { return num(m.StartX); }},
          {"SY", [&] { return num(m.StartY); }},
          {"FXY", [&] { return FirstContourStartXY(st); }},
          {"XZ11",
           [&] {
             float x, y;
             StartPoint(st, x, y);
             return "X" + num(-x) + " Z" + num(y);
           }},
          {"ZY74",
           [&] {
             float x, y;
             StartPoint(st, x, y);
             return "Z" + num(x) + " Y" + num(-y);
           }},
          // The start position written by a move of its own is where the
          // tool stands: the next move writes only the words that change.
          NcAction("atStart", [&] {
            st.LastPos.x = RoundedToNcResolution(st, m.StartX);
            st.LastPos.y = RoundedToNcResolution(st, m.StartY);
          }),
          NcAction("atSZ", [&] { st.LastPos.z = -m.SafeZ; }),
          NcAction("y0", [&] { st.LastPos.y = 0.0f; }),
          {"user", [&] { return ReadNcString(m.StartBlockText, 16); }},
          NcAction("insert", [&] { CopyInsertFile(st, "ErgaenzKopf.PGM"); }),
          {"shiftz", [&] { return num(st.ZCorrection); }},
          {"clearance", [&] { return num(st.FirstToolClearance); }},
          NcAction("atclearance", [&] { st.LastPos.z = -st.FirstToolClearance; }),
          NcAction("nofeed", [&] { st.LastFeed = 0.0f; }),
          NcAction("coolantDone", [&] { st.CoolantPending = 0; }),
          {"measure", [&] { return std::string(m.ToolMeasuring == 1 ? "G383" : "G188"); }},
          {"g59", [&] { return std::string(m.ZeroOffsetG59 == 1 ? "G59 P3" : ";G59 P3"); }},
          // The blank: the extents of the job and the layout area.
          {"minX", [&] { return num(st.ExtentMin.x); }},
          {"minY", [&] { return num(st.ExtentMin.y); }},
          {"minZ", [&] { return num(st.ExtentMin.z); }},
          {"minZ5", [&] { return num(st.ExtentMin.z - 5.0f); }},
          {"maxX", [&] { return num(st.ExtentMax.x); }},
          {"maxY", [&] { return num(st.ExtentMax.y); }},
          {"maxZ", [&] { return num(st.ExtentMax.z); }},
          {"blankTop", [&] { return num(BlankTopZ(st)); }},
          {"blankDepth", [&] { return num(st.ExtentMax.z - st.ExtentMin.z); }},
          NcAction("blk99",
                   [&] {
                     WriteNcBlock(st, "BLK FORM 0.1 Z X" + num(st.ExtentMin.x) + " Y" + num(st.ExtentMin.y) + " Z" +
                                          num(st.ExtentMin.z));
                     WriteNcBlock(st, "BLK FORM 0.2 X" + num(st.ExtentMax.x) + " Y" + num(st.ExtentMax.y) + " Z" +
                                          num(BlankTopZ(st)));
                   }),
          {"areaX1", [&] { return num(LayoutArea.minCorner.x); }},
          {"areaY1", [&] { return num(LayoutArea.minCorner.y); }},
          {"areaX2", [&] { return num(LayoutArea.maxCorner.x); }},
          {"areaY2", [&] { return num(LayoutArea.maxCorner.y); }},
          {"areaDX", [&] { return num(LayoutArea.maxCorner.x - LayoutArea.minCorner.x); }},
          {"areaDY", [&] { return num(LayoutArea.maxCorner.y - LayoutArea.minCorner.y); }},
          // Rotary axis and lathe forms.
          NcAction("radius", [&] { WriteRadiusParameter(st); }),
          NcAction("axisDecl", [&] { WriteNcRotaryAxisDeclaration(st); }),
          {"absRD", [&] { return num(std::fabs(m.RotaryDiameter)); }},
          {"C32", [&] { return num(-st.RotaryFactor * m.StartY); }},
          {"RD3", [&] { return NcThreeDecimals(m.RotaryDiameter); }},
          {"RR3", [&] { return NcThreeDecimals(m.RotaryDiameter / 2.0f); }},
          // Tool and spindle.
          {"Nblock",
           [&] {
             if (m.BlockNumbering != 0) return std::string();
             std::string n = "N" + std::to_string(st.LastToolStation) + " ";
             if (n.size() > 20) n.resize(20);
             return n;
           }},
          NcAction("dwellDialect", [&] { WriteNcDialectDwell(st); }),
          NcAction("toolUse", [&] { WriteNcToolUseCondition(st); }),
          NcAction("toolVars", [&] {
            st.ToolHeaderCount = 0;  // the variables of the first tool of the table
            WriteNcToolMacroVariables(st);
          }),
          {"fastvel", [&] { return FormatRoundedInteger(m.IselNcpFeed * 1000000.0f / 60.0f); }},
      },
      {
          {"measuring", [&] { return m.ToolMeasuring == 1 || m.ToolMeasuring == 2; }},
          {"question31", [&] { return st.DialectQuestion31 != 0; }},
          {"unroll", [&] { return m.Dialect55Mode == 1; }},
          {"changeCode", [&] { return !GetToolChangeCode(st).empty(); }},
          {"cylinderStart", [&] { return st.RotaryIncremental != 0 && IsNcStartPositionSet(m); }},
          {"faceStart", [&] { return st.RotaryIncremental == 0 && IsNcStartPositionSet(m); }},
      });
  return true;
}

// --- the program end ---------------------------------------------------------------------
// The dialects' ends are rows of machine/nc_dialect_end.cpp; this section
// holds the pieces they name.

namespace {

// A rapid move to a position; the move writers position from TargetPos.
void RapidTo(TNcWriterState& st, const TVectorRecord& target, const std::string& words) {
  st.TargetPos = target;
  WriteRapidMove(st, words);
}

// No tool change by the end moves.
void KeepTool(TNcWriterState& st) { st.LastToolStation = st.ToolStation; }

// A rapid to the target at the safe height. The position words are formatted
// from a copy (formatting may change it); the move goes to the target as
// given. Without a word to write, no block unless blockWithoutWords.
void RapidAtSafeHeight(TNcWriterState& st, TVectorRecord target, const std::string& extraWords,
                       bool blockWithoutWords) {
  target.z = -st.Machine.SafeZ;
  const TVectorRecord place = target;
  const std::string words = FormatPointWords(st, target);
  if (words.empty() && !blockWithoutWords) return;
  RapidTo(st, place, words + extraWords);
}

void WriteRetract(TNcWriterState& st, const char* extraWords) {
  KeepTool(st);
  RapidAtSafeHeight(st, st.LastPos, extraWords, true);
}

// The park move never sets off below the safe height: where the tool still
// stands lower (LastPos: no retract came before) and the row did not lift it
// in words of its own, it first goes straight up in a block of its own,
// since one rapid to the park position would drag it across through the
// work on its way up.
void WriteParkMove(TNcWriterState& st, bool zKnown, bool rowLifted) {
  const TNcSettings& m = st.Machine;
  if (!IsNcParkPositionSet(m)) return;
  if (zKnown) st.LastPos.z = -m.SafeZ;
  else if (!rowLifted && st.LastPos.z > -m.SafeZ + 0.0005f)
    RapidAtSafeHeight(st, st.LastPos, "", false);
  TVectorRecord target = st.LastPos;
  target.x = m.EndX;
  target.y = m.EndY;
  RapidAtSafeHeight(st, target, "", true);
}

// A word written once while a mode is on; writing it ends the mode.
template <typename TMode>
std::string EndMode(TMode& mode, const char* word) {
  if (mode == 0) return "";
  mode = 0;
  return word;
}

}  // namespace

void WriteNcProgramEnd(TNcWriterState& st) {
  // After a write failure the program stays visibly cut: no end is added.
  if (st.WriteFailed != 0) return;
  st.RotaryActive = 0;  // the end moves are written without the rotary replacement
  const TNcEndRow& row = (*st.Rows.End);
  BeginNcProgramEndGuard(st.Guard);
  // A retract leaves LastPos at the safe height, which tells the park move
  // the tool is up. A row's own lift ("lifted", a Z in the row's words) does
  // not pass LastPos, which holds the modal words: the flag tells it instead,
  // and the park move still writes its Z word as before.
  bool rowLifted = false;
  WriteNcSequence(
      st, row.Sequence,
      {
          NcAction("retract", [&] { WriteRetract(st, row.RetractWords); }),
          NcAction("lifted", [&] { rowLifted = true; }),
          NcAction("keep", [&] { KeepTool(st); }),
          NcAction("park", [&] { WriteParkMove(st, false, rowLifted); }),
          NcAction("parkXY", [&] { WriteParkMove(st, true, rowLifted); }),
          NcAction("put", [&] { st.LastToolStation = 0; }),
          {"HCI", [&] { return EndMode(st.CircleModeWritten, "HCI"); }},
          {"M48", [&] { return EndMode(st.FixtureStation, "M48"); }},
          {"M22", [&] { return EndMode(st.ApproachCodeWritten, "M22"); }},
          NcAction("B0C0", [&] { WriteRapidMove(st, " B0 C0"); }),
          {"userline", [&] { return ReadNcString(st.Machine.ProgramStartChar, 16); }},
          NcAction("insert", [&] { CopyInsertFile(st, "ErgaenzEnde.PGM"); }),
          {"end", [&] { return std::string(st.Machine.ProgramEndCode == 2 ? "M99" : "M30"); }},
      },
      {
          {"direct", [&] { return st.Machine.ApproachBeforeRapid == 0; }},
      });
  WriteNcGuardSpindleStop(st, FinishNcProgramEndGuard(st.Guard, st.WriteFailed != 0));
}
