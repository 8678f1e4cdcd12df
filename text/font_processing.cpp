// Font processing. Sections: names and settings; one glyph; the report; the
// tool values; the dialog; the run.
#include "text/font_processing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/contour_direction.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/system_services.h"
#include "frame/file_copy.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "model/geometry_2d.h"
#include "paths/contour_booleans.h"
#include "paths/contour_order.h"
#include "paths/offset_rings.h"
#include "paths/offset_tolerances.h"
#include "paths/radius_compensation.h"
#include "paths/self_intersection.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "platform/files.h"
#include "platform/full_disk.h"
#include "text/font_file.h"
#include "text/font_index_rebuild.h"
#include "text/glyph_render.h"
#include "text/glyph_view.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/wide_lines.h"

namespace {

constexpr const char* kFpRenderedGlyph = "VekAR3.TMP";
constexpr const char* kFpThinnedGlyph = "VekAR1.TMP";
constexpr const char* kFpPathsFile = "VekAR10.TMP";
constexpr const char* kFpOrderedFile = "VekAR11.TMP";
constexpr const char* kFpFinalGlyph = "VekAR2.TMP";

constexpr int16_t kFpMsgToolListTitle = 540;
constexpr int16_t kFpMsgStrategyC = 1546, kFpMsgStrategyD = 1548, kFpMsgRoundCorners = 1727, kFpMsgSharpCorners = 1728;
constexpr int16_t kFpMsgPreviewHeading = 738, kFpMsgPreviewOn = 1667, kFpMsgGoOn = 15, kFpMsgOtherName = 122;
constexpr int16_t kFpMsgNoPreview = 2241, kFpMsgPaceSecond = 2242, kFpMsgPaceKey = 2243;
constexpr int16_t kFpMsgReplaceFont = 2244, kFpMsgOutsideFolder = 2245, kFpMsgDialogTitle = 2246;
constexpr int16_t kFpMsgDialogHeading = 2247, kFpMsgSourceFont = 2248, kFpMsgTargetFont = 2249, kFpMsgToolHeading = 2250;
constexpr int16_t kFpMsgOffsetWidth = 2251, kFpMsgPathSpacing = 2252, kFpMsgCorners = 2253, kFpMsgStrategy = 2254;
constexpr int16_t kFpMsgPreview = 2255, kFpMsgPacing = 2256;
constexpr int16_t kFpMsgProcessed = 2257, kFpMsgNoFailures = 2258, kFpMsgFailuresAt = 2259, kFpMsgAborted = 2260;
constexpr int16_t kFpMsgDone = 2261, kFpMsgFontLoaded = 2262, kFpMsgNextGlyph = 2263;
constexpr int16_t kFpMsgRunThrough = 6610, kFpMsgCornerHeading = 6611, kFpMsgTargetIsSource = 6612;
constexpr int16_t kFpMsgStoredPartly = 6613, kFpMsgPathsTitle = 7700;
constexpr const char* kFpSpecialStrategy = "Spezial";
// Links may pass this much nearer the glyph's edge than the offset width:
// the rings on the inset lie at it up to rounding.
constexpr float kFpLinkClearanceSlack = 0.002f;
constexpr const char* kFpUnnamedTarget = "KeinName.HZE";

// Error code of a strategy 'E' offset that failed.
constexpr int32_t kFpOffsetFailedCode = 103;
constexpr int kFpReportListShown = 20;
constexpr double kFpArcRadiusLimit = 10000.0;
constexpr int32_t kFpArcFitMode = 0xC0;
constexpr float kFpReductionTolerance = 0.0001f, kFpReductionStep = 0.01f;
constexpr float kFpGridStep = 0.001f;
// A merged contour whose ends lie further apart than this is not closed.
constexpr double kFpClosedGap = 0.001;

std::string FpMsg(int16_t n) { return GetMessageText(n, -39); }

bool FpIsKnownStrategy(uint8_t c) { return c == 'C' || c == 'D' || c == 'E'; }

// The checked file wrappers' codes (1001 .. 1011).
bool FpIsFileError(int32_t code) { return code >= 1001 && code <= 1011; }

bool FpIsWidthInRange(float v) { return v >= kFontProcessingMinWidth && v <= kFontProcessingMaxWidth; }

std::string FpUpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string FpNameAndExtension(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// --- names and settings ---------------------------------------------------------------------------

std::string MakeProcessedFontName(const std::string& name) {
  if (name.empty()) return kFpUnnamedTarget;
  std::string target = name;
  target[0] = target[0] == 'G' ? 'Z' : 'G';
  return target;
}

void LoadFontProcessingParams(TFontProcessingParams& p) {
  uint8_t block[kFontProcessingBlockBytes] = {};
  GetParamBlock(kFontProcessingBlock, block, sizeof block);
  float width = 0, spacing = 0;
  std::memcpy(&width, block, 4);
  std::memcpy(&spacing, block + 4, 4);
  if (FpIsWidthInRange(width)) p.offsetWidth = width;
  if (FpIsWidthInRange(spacing)) p.pathSpacing = spacing;
  if (block[8] <= 1) p.cornerStyle = block[8];
  if (FpIsKnownStrategy(block[9])) p.strategy = char(block[9]);
  if (block[10] <= 1) p.preview = block[10];
  if (block[11] <= 2) p.pacing = block[11];
}

void SaveFontProcessingParams(const TFontProcessingParams& p) {
  uint8_t block[kFontProcessingBlockBytes] = {};
  std::memcpy(block, &p.offsetWidth, 4);
  std::memcpy(block + 4, &p.pathSpacing, 4);
  block[8] = p.cornerStyle;
  block[9] = uint8_t(p.strategy);
  block[10] = p.preview;
  block[11] = uint8_t(p.pacing & 0xFF);
  PutParamBlock(kFontProcessingBlock, block, sizeof block);
}

void PrepareFontProcessingRun(const TFontProcessingParams& p, TFontProcessingRun& run) {
  ReadCompensationSettings(run.block7);
  const float angle = p.cornerStyle == 0 ? 150.0f : 20.0f;
  run.block7.roundingAngle = angle;
  run.block7.secondRoundingAngle = angle;
  run.arcTolerance = ReadGlyphArcTolerance();
}

// --- one glyph -------------------------------------------------------------------------------------

namespace {

// The operands and the result of merging overlapping contours (free while
// the thinned outline is made ready).
constexpr const char* kFpMergeContour = "VekAR3.TMP";
constexpr const char* kFpMergeRest = "VekAR4.TMP";
constexpr const char* kFpMergeResult = "VekAR10.TMP";
// Merges per glyph; a composite glyph has a few parts.
constexpr int kFpMergePasses = 8;
// Outlines of more records are left as they are: the search for meeting
// contours tests every pair of segments (a letter has a few hundred).
constexpr size_t kFpMergeMostRecords = 4000;
// Path spacings tried after a clearing that failed: the given one, then
// slightly closer rings.
constexpr float kFpSpacingTries[] = {1.0f, 0.99f, 0.97f, 0.95f, 0.9f};

struct TFpContourSpan {
  size_t first, end;  // records [first, end)
  double minX, minY, maxX, maxY;
};

std::vector<TFpContourSpan> FpContourSpans(const std::vector<TVectorRecord>& r) {
  std::vector<TFpContourSpan> spans;
  for (size_t i = 0; i < r.size(); ++i) {
    const bool start = r[i].type == kRecContourStart;
    const bool point = r[i].type == kRecLinePoint || r[i].type == kRec3DPoint;
    if (!start && !point) continue;
    if (start || spans.empty()) spans.push_back({i, i, r[i].x, r[i].y, r[i].x, r[i].y});
    TFpContourSpan& c = spans.back();
    c.end = i + 1;
    c.minX = std::min<double>(c.minX, r[i].x);
    c.minY = std::min<double>(c.minY, r[i].y);
    c.maxX = std::max<double>(c.maxX, r[i].x);
    c.maxY = std::max<double>(c.maxY, r[i].y);
  }
  return spans;
}

// True when a segment of contour a meets one of contour b (crossing or touching).
bool FpContoursMeet(const std::vector<TVectorRecord>& r, const TFpContourSpan& a, const TFpContourSpan& b) {
  if (a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY) return false;
  for (size_t i = a.first + 1; i < a.end; ++i)
    for (size_t j = b.first + 1; j < b.end; ++j) {
      float x = 0, y = 0;
      if (IntersectSegments(r[i - 1], r[i], r[j - 1], r[j], x, y)) return true;
    }
  return false;
}

// Contours of the outline that overlap (the parts of a composite glyph, as
// the cedilla under the C, may overlap in a well-formed font) are merged
// into one outline: the offset would take their crossings for a glyph that
// crosses itself. Each pass unites the contour that meets most others with
// the rest of the outline (inside by the even-odd rule).
void FpMergeOverlappingContours(const std::string& file) {
  for (int pass = 0; pass < kFpMergePasses; ++pass) {
    const std::vector<TVectorRecord> records = ReadAllVectorRecords(file);
    if (records.size() > kFpMergeMostRecords) return;
    const std::vector<TFpContourSpan> spans = FpContourSpans(records);
    std::vector<int> meets(spans.size(), 0);
    for (size_t a = 0; a < spans.size(); ++a)
      for (size_t b = a + 1; b < spans.size(); ++b)
        if (FpContoursMeet(records, spans[a], spans[b])) {
          ++meets[a];
          ++meets[b];
        }
    const auto most = std::max_element(meets.begin(), meets.end());
    if (most == meets.end() || *most == 0) return;
    const size_t pick = size_t(most - meets.begin());
    assert(pick < spans.size() && spans[pick].end <= records.size());
    std::vector<TVectorRecord> contour(records.begin() + long(spans[pick].first), records.begin() + long(spans[pick].end));
    std::vector<TVectorRecord> rest;
    for (size_t k = 0; k < spans.size(); ++k)
      if (k != pick) rest.insert(rest.end(), records.begin() + long(spans[k].first), records.begin() + long(spans[k].end));
    if (!WriteVectorRecords(kFpMergeContour, contour.data(), contour.size(), false) ||
        !WriteVectorRecords(kFpMergeRest, rest.data(), rest.size(), false))
      return;
    // The union reports nothing itself: one that fails leaves the outline
    // as it was, and the crossing check then lists the glyph.
    const TErrorCode before = ErrorCode;
    const bool united = CombineContourFiles(kFpMergeContour, kFpMergeRest, kFpMergeResult, kKeepOutside, kKeepOutside, false);
    ErrorCode = before;
    if (!united) return;
    const std::vector<TVectorRecord> merged = ReadAllVectorRecords(kFpMergeResult);
    // A union that came apart keeps the outline as it was (the crossing check reports it).
    const std::vector<TFpContourSpan> mergedSpans = FpContourSpans(merged);
    if (merged.size() < 4 || mergedSpans.empty()) return;
    for (const TFpContourSpan& c : mergedSpans) {
      const TVectorRecord &f = merged[c.first], &l = merged[c.end - 1];
      if (std::fabs(double(f.x) - l.x) > kFpClosedGap || std::fabs(double(f.y) - l.y) > kFpClosedGap) return;
    }
    if (!WriteVectorRecords(file, merged.data(), merged.size(), false)) return;
  }
}

// Clearing paths by the strategy from the thinned outline into the paths file.
void FpBuildClearing(const TFontProcessingParams& p, TCompensationSettings settings, float spacing) {
  switch (p.strategy) {
    case 'C': EngraveRingsInside(kFpPathsFile, settings, 13, spacing, p.offsetWidth); break;
    case 'D': EngraveRingsInsideClipped(kFpThinnedGlyph, kFpPathsFile, settings, 13, spacing, p.offsetWidth); break;
    case 'E':
      // An offset that fails leaves the glyph as it was: the bare outline
      // would put the tool on the letter's edge.
      if (!OffsetVectorStoreContours(0, p.offsetWidth)) {
        ErrorCode = kFpOffsetFailedCode;
        break;
      }
      FlattenVectorFileZ(kFpThinnedGlyph);
      CopyOrAppendRecordFile(kFpThinnedGlyph, kFpPathsFile, kCopyNew, 0);
      ClearVectorStore();
      break;
    default: break;
  }
}

}  // namespace

TGlyphProcessResult ProcessGlyphOutline(const std::string& source, const std::string& target,
                                        const TFontProcessingParams& p, const TFontProcessingRun& run) {
  ErrorCode = 0;
  TCompensationSettings settings = run.block7;
  ReduceContourPoints(source, kFpThinnedGlyph, 274, kFpReductionTolerance, -float(settings.reductionMode), p.offsetWidth,
                      kFpReductionStep);
  if (ErrorCode == 0 && CountFileRecords(kFpThinnedGlyph) <= 3) ErrorCode = 100;
  if (ErrorCode == 0) FpMergeOverlappingContours(kFpThinnedGlyph);
  if (ErrorCode == 0) {
    EmptyVectorFile(kFpPathsFile);
    AppendContoursOriented(kFpThinnedGlyph, kFpPathsFile, true, true, false);
  }
  if (ErrorCode == 0 && settings.checkCrossings != 0 && CheckPathSelfIntersections(kFpPathsFile, 1, 0)) ErrorCode = 2;
  if (ErrorCode == 0) RenameFileReplacing(kFpPathsFile, kFpThinnedGlyph);
  if (ErrorCode == 0 && settings.sideFlag != 0) ReverseFileContours(kFpThinnedGlyph, -1);
  if (ErrorCode == 0) {
    // A clearing ring deep inside a nearly used-up area (the counter of a
    // "p", the end of an "s") can pinch into slivers that the offset cannot
    // join (103) at just that depth: the clearing is made again with rings
    // slightly closer together, which only overlap more. The contour at the
    // offset width is the same in every try.
    const std::vector<TVectorRecord> outline = ReadAllVectorRecords(kFpThinnedGlyph);
    for (const float factor : kFpSpacingTries) {
      if (factor != 1.0f) {
        if (!WriteVectorRecords(kFpThinnedGlyph, outline.data(), outline.size(), false)) break;
        ErrorCode = 0;
      }
      EmptyVectorFile(kFpPathsFile);
      FpBuildClearing(p, settings, std::max(kFontProcessingMinWidth, p.pathSpacing * factor));
      if (ErrorCode != 103 || (p.strategy != 'C' && p.strategy != 'D')) break;
    }
  }
  if (ErrorCode == 0) {
    EmptyVectorFile(kFpOrderedFile);
    // A link keeps the tool (of the offset width's radius) off the glyph's
    // edge: one along a counter's side would cut into it.
    SortContoursNearestFirst(kFpPathsFile, kFpOrderedFile, kFpRenderedGlyph, false, true, 13, 2.0f * p.pathSpacing,
                             p.offsetWidth - kFpLinkClearanceSlack);
  }
  if (ErrorCode == 0) {
    if (run.arcTolerance > 0.0) {
      // Stopped by Esc (ErrorCode 1) or not read whole: no glyph of a part of the paths.
      if (FitArcsToVectorFile(kFpOrderedFile, kFpRenderedGlyph, kFpArcFitMode, kTwoPi, run.arcTolerance,
                              kFpArcRadiusLimit)) {
        EmptyVectorFile(target);
        RoundGlyphArcs(kFpRenderedGlyph, target);
      } else if (ErrorCode == 0) {
        ErrorCode = 1011;
      }
    } else {
      SnapVectorFileToGrid(kFpOrderedFile, kSnapDropLayers, kFpGridStep);
      CopyOrAppendRecordFile(kFpOrderedFile, target, kCopyNew, 0);
    }
  }
  switch (ErrorCode) {
    case 0: return kGlyphProcessed;
    case 1: return kGlyphAborted;
    case 100: return kGlyphEmpty;
    default: return kGlyphFailed;
  }
}

std::string MakeProcessedFontTitle(const std::string& sourceTitle, float offsetWidth) {
  const std::string suffix = " " + FpMsg(kFpMsgPathsTitle) + " " + FormatRealText(0, 3, offsetWidth);
  const size_t room = suffix.size() < size_t(kFontNameMax) ? size_t(kFontNameMax) - suffix.size() : 0;
  std::string title = sourceTitle.substr(0, std::min(room, sourceTitle.size()));
  while (!title.empty() && title.back() == ' ') title.pop_back();
  if (title.empty()) return suffix.substr(1, size_t(kFontNameMax));
  return (title + suffix).substr(0, size_t(kFontNameMax));
}

namespace {

bool FpSameFile(const std::string& a, const std::string& b) {
  return plat::HostPathOf(a) == plat::HostPathOf(b) || FpUpperCase(GetFullPath(a)) == FpUpperCase(GetFullPath(b));
}

}  // namespace

std::string ProcessedFontWorkName(const std::string& target) { return FpNameAndExtension(target); }

bool IsProcessingTargetSource(const std::string& target, const std::string& source) {
  // Fonts are loaded and stored by name in the program folder, so the glyphs
  // of any target are processed in the file of its name there.
  return FpSameFile(target, source) || FpSameFile(ProcessedFontWorkName(target), source);
}

// --- the report --------------------------------------------------------------------------------------

void AddFontFailure(TFontProcessingRun& run, uint8_t ch) {
  if (run.failures.size() >= 255) return;
  if (!run.failures.empty()) run.failures += ',';
  run.failures += char(ch);
  if (run.failures.size() > 255) run.failures.resize(255);
}

std::string FormatFontProcessingReport(const TFontProcessingRun& run) {
  std::string text = std::to_string(run.processed) + " " + FpMsg(kFpMsgProcessed) + "\r\n";
  if (run.failures.empty()) {
    text += FpMsg(kFpMsgNoFailures) + "\r\n";
  } else {
    const std::string shown = run.failures.size() > size_t(kFpReportListShown)
                                  ? run.failures.substr(0, kFpReportListShown) + ".."
                                  : run.failures;
    text += FpMsg(kFpMsgFailuresAt) + " " + shown + "\r\n";
  }
  if (run.storeFailed) text += FpMsg(kFpMsgStoredPartly);
  else if (run.aborted) text += FpMsg(kFpMsgAborted);
  else text += FpMsg(kFpMsgDone) + "\r\n" + FpMsg(kFpMsgFontLoaded);
  return text;
}

void ReportFontProcessing(const TFontProcessingRun& run) { ShowTitledMessage(FormatFontProcessingReport(run)); }

// --- the tool values -------------------------------------------------------------------------------

bool ApplyToolRadius(int selector, float depth, float tipRadius, float angleDegrees, TFontProcessingParams& p) {
  if (!(depth > 0.0f) || !(tipRadius > 0.0f || angleDegrees > 0.0f)) return false;
  if (selector == 1) {
    const double w = tipRadius + std::tan(double(angleDegrees) * kPi / 180.0) * depth;
    if (!std::isfinite(w)) return false;
    p.offsetWidth = float(w);
  } else {
    p.pathSpacing = tipRadius;
  }
  return true;
}

void TakeRadiusFromTool(int selector, TFontProcessingParams& p, int16_t& toolIndex) {
  std::vector<TToolRecord> tools(kToolCount);
  GetParamBlock(kToolTableBlock, tools.data(), int(tools.size() * sizeof(TToolRecord)));
  int16_t index = std::clamp<int16_t>(toolIndex, 0, int16_t(kToolCount - 1));
  if (!ShowToolListDialog(FpMsg(kFpMsgToolListTitle), tools.data(), index, int16_t(kToolCount - 1), GetToolEditorGroup()))
    return;
  PutParamBlock(kToolTableBlock, tools.data(), int(tools.size() * sizeof(TToolRecord)));
  if (index < 0 || index >= kToolCount) return;
  toolIndex = index;
  const TToolRecord& t = tools[size_t(index)];
  ApplyToolRadius(selector, t.plungeDepth, t.tipRadius, t.angle, p);
}

// --- the dialog ------------------------------------------------------------------------------------

namespace {

constexpr int kFpFirstItem = 1, kFpLastItem = 7, kFpValueEndColumn = 40;
constexpr int kFpItemRows[kFpLastItem + 1] = {0, 7, 9, 10, 12, 13, 15, 16};
constexpr int kFpItemWidths[kFpLastItem + 1] = {0, 12, 8, 8, 12, 20, 12, 12};
constexpr int16_t kFpFaceNormal = 274, kFpFaceInert = 260, kFpFieldBox = 261;

int FpItemColumn(int item) { return kFpValueEndColumn - kFpItemWidths[item]; }

std::string FpRightAligned(const std::string& text, int width) {
  const std::string cut = text.substr(0, size_t(width));
  return std::string(size_t(width) - cut.size(), ' ') + cut;
}

std::string FpStrategyText(char s) {
  if (s == 'C') return FpMsg(kFpMsgStrategyC);
  if (s == 'D') return FpMsg(kFpMsgStrategyD);
  if (s == 'E') return kFpSpecialStrategy;
  return std::string();
}

std::string FpCornerText(uint8_t c) { return FpMsg(c == 0 ? kFpMsgSharpCorners : kFpMsgRoundCorners); }
std::string FpPreviewText(uint8_t v) { return FpMsg(v == 1 ? kFpMsgPreviewOn : kFpMsgNoPreview); }
std::string FpPacingText(int16_t v) { return FpMsg(v == 1 ? kFpMsgPaceSecond : v == 2 ? kFpMsgPaceKey : kFpMsgRunThrough); }

std::string FpItemText(const TFontProcessingParams& p, int item) {
  switch (item) {
    case 1: return FpNameAndExtension(p.target);
    case 2: return FormatRealText(0, 3, p.offsetWidth);
    case 3: return FormatRealText(0, 3, p.pathSpacing);
    case 4: return FpCornerText(p.cornerStyle);
    case 5: return FpStrategyText(p.strategy);
    case 6: return FpPreviewText(p.preview);
    default: return FpPacingText(p.pacing);
  }
}

void FpDrawItem(const TFontProcessingParams& p, int item) {
  DrawCellButton(FpItemColumn(item), kFpItemRows[item], FpRightAligned(FpItemText(p, item), kFpItemWidths[item]), false, 0,
                 kFpFieldBox);
}

// A choice field of the item; the option picked (0-based) or the current one.
int FpDropChoice(int item, const std::vector<std::string>& options, int current, uint8_t& exitCode) {
  TFieldChoiceList list;
  list.Column = int16_t(FpItemColumn(item));
  list.Row = int16_t(kFpItemRows[item]);
  list.Width = int16_t(kFpItemWidths[item]);
  list.Chosen = int16_t(current + 1);
  for (size_t i = 0; i < options.size(); ++i) SetFieldChoiceOption(list, int(i) + 1, options[i]);
  RunFieldChoiceList(list, true);
  exitCode = list.ExitCode == kChoicePicked ? 2 : list.ExitCode;
  return std::clamp<int>(list.Chosen - 1, 0, int(options.size()) - 1);
}

bool FpSameFolder(const std::string& a, const std::string& b) {
  std::string x = FpUpperCase(a), y = FpUpperCase(b);
  if (!x.empty() && x.back() != '\\') x += '\\';
  if (!y.empty() && y.back() != '\\') y += '\\';
  return x == y;
}

void FpChooseTargetName(TFontProcessingParams& p) {
  const std::string programFolder = GetFullPath("");
  std::string name = GetFullPath(p.target);
  RunFileDialog(programFolder, ".HZE", 0, name, 1);
  if (name.empty()) return;
  if (FpSameFolder(GetFileFolder(name), programFolder)) {
    p.target = FpNameAndExtension(name);
    return;
  }
  uint8_t answer = 0;
  AskYesNoTwoLines(FpMsg(kFpMsgOutsideFolder), FpMsg(kFpMsgGoOn), answer);
  if (answer == 1) p.target = name;
}

void FpDrawDialogTexts(const TFontProcessingParams& p, const std::string& sourceName) {
  constexpr int kLabelColumn = 1;
  WriteCellText(kLabelColumn, 5, FpMsg(kFpMsgDialogHeading), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 6, FpMsg(kFpMsgSourceFont), false, kFpFaceNormal, kFpFaceNormal);
  DrawCellButton(kFpValueEndColumn - 12, 6, FpRightAligned(sourceName, 12), false, 0, kFpFaceInert);
  WriteCellText(kLabelColumn, 7, FpMsg(kFpMsgTargetFont), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 8, FpMsg(kFpMsgToolHeading), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 9, FpMsg(kFpMsgOffsetWidth), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 10, FpMsg(kFpMsgPathSpacing), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 11, FpMsg(kFpMsgCornerHeading), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 12, FpMsg(kFpMsgCorners), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 13, FpMsg(kFpMsgStrategy), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 14, FpMsg(kFpMsgPreviewHeading) + ":", false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 15, FpMsg(kFpMsgPreview), false, kFpFaceNormal, kFpFaceNormal);
  WriteCellText(kLabelColumn, 16, FpMsg(kFpMsgPacing), false, kFpFaceNormal, kFpFaceNormal);
  for (int item = kFpFirstItem; item <= kFpLastItem; ++item) FpDrawItem(p, item);
}


// The exit code of one item's edit.
uint8_t FpEditItem(TFontProcessingParams& p, int item, int16_t& toolIndex) {
  uint8_t code = 0;
  switch (item) {
    case 1:
      FpChooseTargetName(p);
      code = 2;
      break;
    case 2:
    case 3: {
      float& v = item == 2 ? p.offsetWidth : p.pathSpacing;
      EditRealField(v, FpItemColumn(item), kFpItemRows[item], kFontProcessingMaxWidth, kFontProcessingMinWidth, 3, code);
      if (code == 9) {
        TakeRadiusFromTool(item - 1, p, toolIndex);
        code = 0;
      }
      break;
    }
    case 4: p.cornerStyle = uint8_t(FpDropChoice(4, {FpMsg(kFpMsgSharpCorners), FpMsg(kFpMsgRoundCorners)}, p.cornerStyle, code)); break;
    case 5: {
      const int current = p.strategy == 'C' ? 0 : p.strategy == 'E' ? 2 : 1;
      static const char kLetters[3] = {'C', 'D', 'E'};
      p.strategy = kLetters[FpDropChoice(5, {FpMsg(kFpMsgStrategyC), FpMsg(kFpMsgStrategyD), kFpSpecialStrategy}, current, code)];
      break;
    }
    case 6: p.preview = uint8_t(FpDropChoice(6, {FpMsg(kFpMsgNoPreview), FpMsg(kFpMsgPreviewOn)}, p.preview, code)); break;
    default:
      p.pacing = int16_t(FpDropChoice(7, {FpMsg(kFpMsgRunThrough), FpMsg(kFpMsgPaceSecond), FpMsg(kFpMsgPaceKey)}, p.pacing, code));
      break;
  }
  return code;
}

}  // namespace

void RunFontProcessingDialog(TFontProcessingParams& p) {
  const std::string sourceName = FpNameAndExtension(FontEditorState.name);
  TPopupFrame frame{};
  TBox cancelBox{}, okBox{};
  OpenPopupWithOkCancel(frame, 3, 40, 15, FpMsg(kFpMsgDialogTitle), cancelBox, okBox);
  FpDrawDialogTexts(p, sourceName);
  int item = 2;
  int16_t toolIndex = 0;
  uint8_t code = 0;
  while (code != 3 && code != 8) {
    if (CloseRequested) {
      code = 3;
      break;
    }
    code = FpEditItem(p, item, toolIndex);
    FpDrawItem(p, item);
    if (code == 1) code = 2;
    if (MouseButtonState == 2) {
      const TBox boxes[2] = {cancelBox, okBox};
      const int hit = HitTestButtons(boxes, 2);
      if (hit == 1) code = 3;
      else if (hit == 2) code = 8;
      else
        for (int i = kFpFirstItem; i <= kFpLastItem; ++i) {
          const int x = FpItemColumn(i) * 8, y = kFpItemRows[i] * 16;
          if (IsMouseInRect(x, y, x + kFpItemWidths[i] * 8 - 1, y + 15)) {
            item = i;
            code = 0;
          }
        }
      WaitForMouseRelease();
    } else if (MouseButtonState == 4) {
      code = 3;
    }
    if (code == 2 || code == 5) item = std::min(item + 1, kFpLastItem);
    else if (code == 4) item = std::max(item - 1, kFpFirstItem);
    if (code == 8 && IsProcessingTargetSource(p.target, FontEditorState.name)) {
      // Processing a font into itself would overwrite the glyphs it reads.
      ShowErrorText(FpMsg(kFpMsgTargetIsSource));
      code = 0;
      item = 1;
    }
  }
  if (code == 8 && (plat::FileSizeBytes(p.target) > 0 || plat::FileSizeBytes(ProcessedFontWorkName(p.target)) > 0)) {
    uint8_t answer = 0;
    AskYesNoTwoLines(FpMsg(kFpMsgReplaceFont), FpMsg(kFpMsgOtherName), answer);
    if (answer != 1) code = 3;
  }
  ClosePopupFrame(frame);
  WaitForMouseRelease();
  p.result = code == 8 ? 2 : 3;
}

// --- the run ----------------------------------------------------------------------------------------

namespace {

void FpRenderGlyphForProcessing(uint16_t code) {
  int slot = 0;
  OpenDataFileSlot(kFpRenderedGlyph, 2, slot, 2);
  if (slot == 0) return;
  SetDrawColorAndMode(plat::kRopCopy, 274);
  TGlyphPlacement placement;
  placement.slot = uint16_t(slot);
  placement.code = code;
  placement.height = 1.0f;
  placement.width = 1.0f;
  placement.draw = 1;
  RenderGlyphToVectors(placement);
  CloseDataFileSlot(slot);
}

// Pacing 2: waits for a key or a click; true when Esc was confirmed.
bool FpWaitForNextGlyph() {
  SetPenColor(12);
  DrawScreenText(8, 21, FpMsg(kFpMsgNextGlyph));
  BeepSignal();
  WaitForMouseRelease();
  bool key = false;
  while (!CloseRequested) {
    if (PollKeyPressed()) {
      key = true;
      break;
    }
    PollMouseButtons();
    if (MouseButtonState != 0) break;
  }
  if (CloseRequested) return true;
  return key && CheckEscapeAbort() == 1;
}

// The source font copied byte for byte, but for the font name in its header,
// which tells the processed font from its source.
bool FpCopyFontFile(const std::string& source, const std::string& target, float offsetWidth) {
  const int64_t size = plat::FileSizeBytes(source);
  if (size < 0 || size > INT32_MAX) return false;
  std::vector<uint8_t> bytes(size_t(size), 0);
  if (size > 0 && !ReadFileBytes(source, bytes.data(), int32_t(size))) return false;
  if (bytes.size() >= size_t(kFontHeaderSize)) {
    TFontHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    const size_t length = std::min<size_t>(header.fontName[0], sizeof header.fontName - 1);
    const std::string title =
        MakeProcessedFontTitle(std::string(reinterpret_cast<const char*>(header.fontName + 1), length), offsetWidth);
    std::memset(header.fontName, 0, sizeof header.fontName);
    header.fontName[0] = uint8_t(title.size());
    std::memcpy(header.fontName + 1, title.data(), title.size());
    std::memcpy(bytes.data(), &header, sizeof header);
  }
  return SaveWholeFileBytes(target, bytes.data(), bytes.size());
}

}  // namespace

void ProcessFontGlyphs(TFontEditorState& state, const TFontProcessingParams& p, TFontProcessingRun& run) {
  ProgressDisplayOn = 1;
  StartProgressBar(224);
  for (int code = kFirstGlyphCode; code <= 255; ++code) {
    if (!HasGlyph(code)) continue;
    const uint64_t fullBefore = plat::gFullDiskWrites;
    state.code = uint16_t(code);
    // The bar moves glyph by glyph; the routines below draw none of their own.
    ProgressDisplayOn = 1;
    ShowProgressStep(code - kFirstGlyphCode);
    ProgressDisplayOn = 0;
    ClearGraphicWindow();
    DrawGlyphGrid(state);
    FpRenderGlyphForProcessing(uint16_t(code));
    const TGlyphProcessResult result = ProcessGlyphOutline(kFpRenderedGlyph, kFpFinalGlyph, p, run);
    const bool fileFailed =
        plat::gFullDiskWrites != fullBefore || (result == kGlyphFailed && FpIsFileError(ErrorCode));
    ErrorCode = 0;
    if (fileFailed) {
      // A work file that cannot be written (a full disk) is no fault of the
      // glyph: the run ends with the glyphs stored so far.
      run.storeFailed = true;
      run.aborted = 1;
      break;
    }
    if (result == kGlyphProcessed) {
      if (!StoreGlyphFromVectorFileChecked(kFpFinalGlyph, code)) {
        // The copy holds every glyph stored so far; the rest keep their code.
        run.storeFailed = true;
        run.aborted = 1;
        ErrorCode = 0;
        break;
      }
      ++run.processed;
      if (p.preview == 1) DrawVectorFileWide(kFpOrderedFile, 14, true, p.pathSpacing / 2.0f);
    } else if (result == kGlyphFailed) {
      AddFontFailure(run, uint8_t(code));
    }
    if (result != kGlyphProcessed && (run.failures.size() > kFontFailureListLimit || result == kGlyphAborted)) {
      run.aborted = 1;
      break;
    }
    if (p.pacing == 1) DelayMs(1000);
    if (p.pacing == 2 && FpWaitForNextGlyph()) {
      run.aborted = 1;
      break;
    }
    if (CheckEscapeAbort() == 1) {
      run.aborted = 1;
      break;
    }
  }
  ErrorCode = 0;
  ProgressDisplayOn = 1;
}

void RunFontProcessing(TFontEditorState& state) {
  StoreHoldsData = 0;
  if (state.name.empty()) {
    ShowErrorText(FpMsg(kMsgNoFontSelected));
    return;
  }
  TFontProcessingParams p;
  p.target = MakeProcessedFontName(FpNameAndExtension(state.name));
  LoadFontProcessingParams(p);
  RunFontProcessingDialog(p);
  if (p.result != 2) return;
  RunFontProcessingWith(state, p);
}

void RunFontProcessingWith(TFontEditorState& state, const TFontProcessingParams& p) {
  if (IsProcessingTargetSource(p.target, state.name)) {
    ShowErrorText(FpMsg(kFpMsgTargetIsSource));
    return;
  }
  SaveFontProcessingParams(p);
  TFontProcessingRun run;
  const std::string work = ProcessedFontWorkName(p.target);
  if (!FpCopyFontFile(state.name, work, p.offsetWidth)) return;
  PrepareFontProcessingRun(p, run);
  ShowGlyphEditView(state);
  state.name = work;
  state.valid = 1;
  LoadFontFile(state.name);
  ProcessFontGlyphs(state, p, run);
  // The new font is offered by every font chooser at once.
  EnterFontInIndex(state.name);
  // A target outside the program folder gets the processed font whole.
  if (!FpSameFile(p.target, work)) SaveFileCopyWhole(work, p.target);
  ProgressDisplayOn = 1;
  ShowGlyphEditView(state);
  ReportFontProcessing(run);
}
