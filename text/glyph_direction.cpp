// Contour direction of glyphs.
#include "text/glyph_direction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/contour_direction.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/progress_bar.h"
#include "model/arcs_to_points.h"
#include "paths/vector_cleanup.h"
#include "text/font_file.h"
#include "text/glyph_view.h"
#include "view/curves_to_lines.h"

namespace {

constexpr int kDirectionProgressSteps = 224;
constexpr int kTestArcResolution = 5, kTestCurveResolution = 8;
constexpr double kSmallestArcTolerance = 0.005;
constexpr double kArcFitRadiusLimit = 5000.0;

bool IsLineType(uint8_t t) { return t == kRecLinePoint || t == kRecContourStart || t == 12; }

// The type a record takes when written in reverse, by the type of the
// record that followed it in the source (0 for the last one); 0 drops it.
uint8_t ReversedType(uint8_t type, uint8_t after) {
  switch (type) {
    case kRecLinePoint:
      if (after == 0 || after == kRecContourStart) return kRecContourStart;
      if (after == kRecBezierControl1) return kRecBezierEnd;
      if (after == kRecCurveListPoint) return kRecCurvePieceEnd;
      return kRecLinePoint;
    case kRecContourStart:
      if (after == kRecLinePoint || after == kRecCurvePieceEnd) return kRecLinePoint;
      if (after == kRecBezierControl1) return kRecBezierEnd;
      if (after == kRecCurveListPoint) return kRecCurvePieceEnd;
      return kRecContourStart;
    case kRecBezierEnd: case kRecCurvePieceEnd:
      if (after == 0 || after == kRecContourStart) return kRecContourStart;
      if (after == kRecLinePoint || after == kRecCurvePieceEnd) return kRecLinePoint;
      if (after == kRecCurveListPoint) return kRecCurvePieceEnd;
      return type;
    case kRecBezierControl1: return after == kRecBezierControl2 ? kRecBezierControl2 : kRecBezierControl1;
    case kRecBezierControl2: return after == kRecBezierEnd ? kRecBezierControl1 : kRecBezierControl2;
    case kRecCurveListPoint: return kRecCurveListPoint;
    default: return 0;
  }
}

// The resolutions glyphs are turned into lines with, for as long as it lives.
struct TGlyphLineResolution {
  uint16_t word = ArcResolutionWord;
  uint8_t resolution = ArcResolution;
  float perRadian = ArcPointsPerRadian, step = ArcStepAngle;
  TGlyphLineResolution() {
    ArcResolutionWord = kTestArcResolution;
    ArcResolution = kTestCurveResolution;
    SetArcPointLimits(kTestCurveResolution);
  }
  ~TGlyphLineResolution() {
    ArcResolutionWord = word;
    ArcResolution = resolution;
    ArcPointsPerRadian = perRadian;
    ArcStepAngle = step;
  }
};

void ConvertGlyphToLines(const std::string& source, const std::string& target) {
  TGlyphLineResolution lines;
  ConvertCurvesToLines(source, target, kGlyphConvertColour, 0);
}

}  // namespace

namespace {

// The verdict on each contour of the line records of a glyph, in order.
enum TContourVerdict : uint8_t { kNotJudged, kOpenContour, kWrongContour, kRightContour };

std::vector<TContourVerdict> JudgeContours(const std::vector<TVectorRecord>& input) {
  std::vector<TVectorRecord> all;
  for (size_t i = 0; i < input.size() && i < size_t(kJudgedRecords); ++i)
    if (IsLineType(input[i].type)) all.push_back(input[i]);
  std::vector<TContourVerdict> verdicts;
  int judged = 0;
  auto judge = [&](size_t from, size_t to) {
    const int32_t count = int32_t(to - from);
    if (judged >= kMaxJudgedContours || count <= 3) {
      verdicts.push_back(kNotJudged);
      return;
    }
    ++judged;
    const TVectorRecord* c = all.data() + from;
    const bool closed = std::fabs(c[0].x - c[count - 1].x) < kClosedContourGap &&
                        std::fabs(c[0].y - c[count - 1].y) < kClosedContourGap;
    if (!closed) {
      verdicts.push_back(kOpenContour);
      return;
    }
    double minY = c[0].y, maxY = c[0].y;
    for (int32_t i = 1; i < count; ++i) {
      minY = std::min<double>(minY, c[i].y);
      maxY = std::max<double>(maxY, c[i].y);
    }
    double level = (minY + maxY) / 2.0;
    bool descending = false, outer = false;
    IsOuterContour(all.data(), int32_t(all.size()), c, count, true, level, descending, outer);
    verdicts.push_back(descending != outer ? kWrongContour : kRightContour);
  };
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].type == kRecContourStart && i > start) {
      judge(start, i);
      start = i;
    }
  }
  if (start < all.size()) judge(start, all.size());
  return verdicts;
}

// The records from the last to the first with their types adjusted to the
// new direction, curve records included; false when they hold an arc or a
// spline record, which cannot be reversed that way.
bool ReverseRecordsExactly(const TVectorRecord* in, size_t count, std::vector<TVectorRecord>& out) {
  out.clear();
  out.reserve(count);
  uint8_t after = 0;
  for (size_t i = count; i-- > 0;) {
    const TVectorRecord& r = in[i];
    if (r.type == kRecArc || r.type == kRecSplineStartEnd || r.type == kRecSplinePoint) return false;
    const uint8_t type = ReversedType(r.type, after);
    // A dropped record (a layer change) leaves its neighbours joined.
    if (type == 0) continue;
    after = r.type;
    TVectorRecord w = r;
    w.type = type;
    out.push_back(w);
  }
  return true;
}

bool HoldsArcsOrSplines(const std::vector<TVectorRecord>& records) {
  return std::any_of(records.begin(), records.end(), [](const TVectorRecord& r) {
    return r.type == kRecArc || r.type == kRecSplineStartEnd || r.type == kRecSplinePoint;
  });
}

// The records with each contour the verdicts call wrong reversed by turn
// (a type-11 record starts a contour, as the judging counts them). False
// when the records hold another number of contours than were judged, or a
// wrong contour cannot be turned.
bool ReverseContoursByVerdict(const std::vector<TVectorRecord>& records,
                              const std::vector<TContourVerdict>& verdicts,
                              bool (*turn)(const TVectorRecord*, size_t, std::vector<TVectorRecord>&),
                              std::vector<TVectorRecord>& out) {
  out.clear();
  out.reserve(records.size());
  size_t contour = 0, start = 0;
  std::vector<TVectorRecord> turned;
  auto finish = [&](size_t to) {
    const bool wrong = contour < verdicts.size() && verdicts[contour] == kWrongContour;
    ++contour;
    if (!wrong) {
      out.insert(out.end(), records.begin() + long(start), records.begin() + long(to));
      return true;
    }
    if (!turn(records.data() + start, to - start, turned)) return false;
    out.insert(out.end(), turned.begin(), turned.end());
    return true;
  };
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].type != kRecContourStart) continue;
    if (!finish(i)) return false;
    start = i;
  }
  if (!records.empty() && !finish(records.size())) return false;
  return contour == verdicts.size();
}

// A contour of line records run the other way (its start keeps its z).
bool ReverseLineContour(const TVectorRecord* in, size_t count, std::vector<TVectorRecord>& out) {
  out.assign(in, in + count);
  ReverseContourRecords(out.data(), int32_t(out.size()), -1);
  return true;
}

// Writes the records to the backup of name and puts it in the name's place:
// a failed write names its error (ErrorCode) and leaves the name as it was.
bool ReplaceGlyphFile(const std::string& name, const std::vector<TVectorRecord>& records) {
  const std::string backup = MakeBackupName(name);
  if (!WriteGlyphRecords(backup, records)) {
    DeleteFileIfExists(backup);
    return false;
  }
  RenameFileReplacing(backup, name);
  return true;
}

enum TContourFix { kContoursFixed, kReverseWholeGlyph, kContourFixFailed };

// A glyph with wrong and right closed contours: reversing it as a whole
// would only swap which are wrong, so only its wrong contours turn. Without
// arcs they turn record by record, Bezier and curve records exactly
// reversed; with arcs the line version (lines) gets them turned and the
// arcs are fitted again. kReverseWholeGlyph when the contours cannot be
// matched with the judged ones; kContourFixFailed when a write failed (the
// glyph is left as it was, ErrorCode names the failure).
TContourFix ReverseWrongContours(const std::vector<TVectorRecord>& lines,
                                 const std::vector<TContourVerdict>& verdicts) {
  if (lines.size() > size_t(kJudgedRecords)) return kReverseWholeGlyph;
  const std::vector<TVectorRecord> glyph = ReadGlyphRecords(kGlyphWorkFile);
  std::vector<TVectorRecord> fixed;
  if (!HoldsArcsOrSplines(glyph)) {
    if (!ReverseContoursByVerdict(glyph, verdicts, ReverseRecordsExactly, fixed)) return kReverseWholeGlyph;
    return ReplaceGlyphFile(kGlyphWorkFile, fixed) ? kContoursFixed : kContourFixFailed;
  }
  if (!std::all_of(lines.begin(), lines.end(), [](const TVectorRecord& r) { return IsLineType(r.type); }))
    return kReverseWholeGlyph;
  if (!ReverseContoursByVerdict(lines, verdicts, ReverseLineContour, fixed)) return kReverseWholeGlyph;
  const std::string backup = MakeBackupName(kGlyphWorkFile);
  if (!WriteGlyphRecords(backup, fixed)) {
    DeleteFileIfExists(backup);
    return kContourFixFailed;
  }
  const bool fitted =
      FitGlyphArcsWhole(backup, kGlyphWorkFile, std::max(ReadGlyphArcTolerance(), kSmallestArcTolerance),
                        kArcFitRadiusLimit);
  DeleteFileIfExists(backup);
  return fitted ? kContoursFixed : kContourFixFailed;
}

}  // namespace

std::vector<uint8_t> JudgeGlyphContours(const std::vector<TVectorRecord>& input) {
  std::vector<uint8_t> flags;
  for (TContourVerdict v : JudgeContours(input))
    if (v != kNotJudged) flags.push_back(v == kWrongContour ? 1 : 0);
  return flags;
}

bool ReverseRecordOrder(const std::string& source, const std::string& target) {
  // The whole file is read first: a glyph is reversed as one piece however
  // many records it holds.
  const std::vector<TVectorRecord> in = ReadGlyphRecords(source);
  std::vector<TVectorRecord> out;
  if (!ReverseRecordsExactly(in.data(), in.size(), out)) return false;
  return WriteGlyphRecords(target, out);
}

bool ReverseGlyphFile(const std::string& name) {
  const std::vector<TVectorRecord> in = ReadGlyphRecords(name);
  std::vector<TVectorRecord> out;
  // A failed write of the reversal stops here: the name stays as it was.
  if (ReverseRecordsExactly(in.data(), in.size(), out)) return ReplaceGlyphFile(name, out);
  const std::string backup = MakeBackupName(name);
  ConvertGlyphToLines(name, backup);
  ReverseFileContours(backup, -1);
  const bool fitted =
      FitGlyphArcsWhole(backup, name, std::max(ReadGlyphArcTolerance(), kSmallestArcTolerance), kArcFitRadiusLimit);
  DeleteFileIfExists(backup);
  return fitted;
}

bool FitGlyphArcsWhole(const std::string& source, const std::string& target, double tolerance,
                       double largestRadius) {
  const std::string aside = ReplaceFileExtension(target, ".FIT");
  DeleteFileIfExists(aside);
  if (!FitArcsToVectorFile(source, aside, 0, kTwoPi, tolerance, largestRadius)) {
    const TErrorCode failure = ErrorCode != 0 ? ErrorCode : TErrorCode(1011);
    DeleteFileIfExists(aside);
    ErrorCode = failure;
    return false;
  }
  // An empty source fits to nothing and writes nothing: the target stays.
  if (FileExistsPlain(aside)) RenameFileReplacing(aside, target);
  return true;
}

void ReverseCurrentGlyph(TFontEditorState& state) {
  if (!CheckFontSelected(state)) return;
  ReverseGlyphFile(kGlyphWorkFile);
  ShowGlyphEditView(state);
}

bool CorrectGlyphDirection(TFontEditorState& state) {
  ConvertGlyphToLines(kGlyphWorkFile, kGlyphSecondFile);

  const std::vector<TVectorRecord> lines = ReadGlyphRecords(kGlyphSecondFile);
  const std::vector<TContourVerdict> verdicts = JudgeContours(lines);
  if (std::find(verdicts.begin(), verdicts.end(), kWrongContour) == verdicts.end()) return false;
  const bool mixed = std::find(verdicts.begin(), verdicts.end(), kRightContour) != verdicts.end();
  const TContourFix fix = mixed ? ReverseWrongContours(lines, verdicts) : kReverseWholeGlyph;
  if (fix == kContourFixFailed || (fix == kReverseWholeGlyph && !ReverseGlyphFile(kGlyphWorkFile))) return false;
  ShowGlyphEditView(state);
  return true;
}

void CorrectFontDirections(TFontEditorState& state) {
  if (!CheckFontSelected(state)) return;
  LoadFontFile(state.name);
  if (CachedFontName.empty()) return;
  StartProgressBar(kDirectionProgressSteps);
  for (int c = kFirstGlyphCode; c <= 255; ++c) {
    if (!HasGlyph(c)) continue;
    UpdateProgressBar(c - kFirstGlyphCode);
    SetGlyphEditView();
    DrawGlyphGrid(state);
    state.code = uint16_t(c);
    DecodeGlyphToVectorFile(kGlyphWorkFile, c);
    CorrectGlyphDirection(state);
    StoreGlyphFromVectorFile(kGlyphWorkFile, c);
  }
  ShowGlyphEditView(state);
}
