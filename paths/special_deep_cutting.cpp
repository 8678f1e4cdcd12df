// Special deep cutting.
//
// Sections: the values; the menu and its forms; the passes.
#include "paths/special_deep_cutting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/depth_passes.h"
#include "paths/method_machining.h"
#include "paths/offset_tolerances.h"
#include "paths/path_errors.h"
#include "paths/path_generation.h"
#include "paths/radius_compensation.h"
#include "paths/self_intersection.h"
#include "paths/tool_table.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/extents.h"
#include "view/frame_file.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "cad/contour_direction.h"

namespace {

// Carries the prepared contours of the whole run: the preparation writes it once, and each pass
// then offsets from it again rather than from the previous pass's result.
constexpr const char* kDcPrepared = "VekAR1.TMP";
constexpr const char* kDcScratch10 = "VekAR10.TMP";
constexpr const char* kDcScratch2 = "VekAR2.TMP";
constexpr const char* kDcWallPath = "VekAR8.TMP";
constexpr const char* kDcSecondOutputName = "VekAR9";
// Layer 1 holds the wall path of the current pass only and is emptied around each pass. Layer 0
// collects the finished blocks of the passes one after another.
constexpr int kDcWallLayer = 1;
constexpr int kDcOutputLayer = 0;
// The path records of a pass begin this many records after its block start; appending and patching
// the header both rely on it.
constexpr int32_t kDcHeaderRecords = 12;
constexpr int kDcFeedRecord = 9;  // the type-155 record of the header

constexpr int16_t kDcMsgNothingToMachine = 42;
constexpr int16_t kDcMsgTitle = 3229;
constexpr int16_t kDcMsgAngleBelowFlank = 3220;
constexpr int16_t kDcMsgTipWidthTooSmall = 3221;
constexpr int16_t kDcMsgToolIncomplete = 4960;

constexpr float kDcLeastTipWidth = 0.01f;
// Serves twice: as the least depth per pass accepted, and as the leftover height that no longer
// earns a pass of its own.
constexpr float kDcPassEnd = 0.001f;
constexpr float kDcReductionTolerance = 0.0001f;
constexpr float kDcReductionSpare = 0.01f;
constexpr float kDcInnerLimit = 0.6283185f;  // 36 degrees
constexpr float kDcRampedFlank = 1.0f;       // degrees: above it the wall follows the tool's flank
constexpr float kDcStraightPlunge = 89.0f;   // degrees: above it no ramps
constexpr int16_t kDcPathListColour = 12;

std::string DcPathLayer(int n) { return BuildWLayerFileName(n); }

float DcRadians(float degrees) { return degrees * float(kPi / 180.0); }

bool DcFinite(float v) { return std::isfinite(v); }

}  // namespace

// --- the values ---------------------------------------------------------------------------

float ComputeEffectiveTipWidth(const TToolRecord& tool) {
  // A ball of radius r meets a flank inclined by the tool angle at r * cos(angle) from its centre
  // line. With tipRadius 0.1, ballRadius 1 and 30 degrees the width is 0.1 + 0.866 = 0.966.
  const float ball = tool.ballRadius > 0 ? tool.ballRadius * std::cos(DcRadians(tool.angle)) : 0.0f;
  return tool.tipRadius + ball;
}

// Half the width of the cut at depth z. With a ball, the straight flank starts only (1 - sin a) *
// ballRadius above the tip, so that height is taken off first. At 45 degrees, tipWidth 0.5 and z =
// 3 this gives 3.5 without a ball and 2.707 + 0.5 = 3.207 with ballRadius 1.
float ComputeDeepCutHalfWidth(const TToolRecord& tool, float angle, float tipWidth, float z) {
  const float a = DcRadians(angle);
  const float z1 = tool.ballRadius > 0 ? z - (1 - std::sin(a)) * tool.ballRadius : z;
  return std::tan(a) * z1 + tipWidth;
}

// Adds 5 percent to w, but at least 0.01 and at most e. With e = 0.25, w = 0.1 gives 0.11, w = 1
// gives 1.05 and w = 10 gives 10.25.
float ComputeMarginDistance(float w, float e) { return std::min(std::max(1.05f * w, w + 0.01f), w + e); }

// Counts the passes that ComputeDeepCuttingPasses would make, without building them; 0 means the
// values allow none. Height 10 at 3 per pass gives 3 whole passes and a rest of 1, so 4; height
// 9.0005 stays at 3 because the rest is below 0.001.
int16_t RecountDepthPasses(float height, float perPass) {
  if (!DcFinite(height) || !DcFinite(perPass) || !(perPass >= kDcPassEnd) || !(height > 0)) return 0;
  const float q = height / perPass;
  // Caps the count before the cast, so that neither the conversion nor the increment below can
  // leave the int16_t range.
  if (q >= 32766.0f) return 32767;
  int16_t n = int16_t(std::trunc(q));
  if (height - float(n) * perPass > kDcPassEnd) ++n;
  return n;
}

std::vector<TDeepCutPass> ComputeDeepCuttingPasses(float height, float perPass) {
  std::vector<TDeepCutPass> passes;
  // A step below 0.001 or a height that is no number would never end.
  if (!DcFinite(height) || !DcFinite(perPass) || !(perPass >= kDcPassEnd) || !(height > 0)) return passes;
  float from = 0;
  bool last = false;
  // Height 10 at 3 per pass gives 0-3, 3-6, 6-9 and 9-10, the fourth marked last. A rest below
  // 0.001 is dropped: at height 9.0005 the pass 6-9 is already the last and ends at 9.
  while (!last) {
    const float to = std::min(from + perPass, height);
    last = height - to < kDcPassEnd;
    passes.push_back({from, to, last});
    from = to;
  }
  return passes;
}

// Depth per pass and pass count depend on each other through the height, so the one the user set
// last is kept and the other recomputed. From 4 passes of 2.5, a new height of 12 gives 5 passes
// when deepCutSetLast is 1, or 4 passes of 3 when it is 2. With another value both stay as they
// are.
void SetDeepCutHeightAndAngle(TCompensationSettings& s, float height, float angle) {
  s.deepCutDepth = height;
  s.deepCutAngle = angle;
  if (s.deepCutSetLast == 1) s.deepCutPasses = RecountDepthPasses(s.deepCutDepth, s.deepCutPassDepth);
  else if (s.deepCutSetLast == 2 && s.deepCutPasses > 0) s.deepCutPassDepth = s.deepCutDepth / float(s.deepCutPasses);
}

void SetDeepCutPassDepth(TCompensationSettings& s, float perPass) {
  // Set even when the value is unchanged: confirming the depth per pass is enough to make it the
  // one kept at the next change of height.
  s.deepCutSetLast = 1;
  if (perPass != s.deepCutPassDepth) {
    s.deepCutPassDepth = perPass;
    s.deepCutPasses = RecountDepthPasses(s.deepCutDepth, s.deepCutPassDepth);
  }
}

void SetDeepCutPassCount(TCompensationSettings& s, int16_t count) {
  s.deepCutSetLast = 2;
  // A count of zero or less never reaches the division. The resulting depth can still fall below
  // 0.001, for example 0.05 in 99 passes; RunSpecialDeepCuttingPasses then refuses the run.
  if (count != s.deepCutPasses && count > 0) {
    s.deepCutPasses = count;
    s.deepCutPassDepth = s.deepCutDepth / float(count);
  }
}

int16_t CheckDeepCuttingValues(TCompensationSettings& s, const TToolRecord& tool) {
  if (s.deepCutAngle < tool.angle) return kDcMsgAngleBelowFlank;
  // Written as a negated comparison so that a width that is no number is refused as well.
  if (!(s.deepCutTipWidth >= kDcLeastTipWidth)) {
    s.deepCutTipWidth = kDcLeastTipWidth;
    return kDcMsgTipWidthTooSmall;
  }
  if (CheckToolValues(tool, kToolCheckRadius | kToolCheckFeedXY | kToolCheckFeedZ | kToolCheckStation) != 0)
    return kDcMsgToolIncomplete;
  return 0;
}

// --- the menu and its forms --------------------------------------------------------------

namespace {

// One-field and two-field forms: false when cancelled.
bool DcAskValues(int16_t title, TInputField* fields, int count, const char* picture) {
  // The form edits a copy, so the caller's fields keep their values when the form returns 3, which
  // counts as cancelled. count must not exceed kInputFieldEntries.
  TInputField f[kInputFieldEntries];
  for (int i = 0; i < count; ++i) f[i] = fields[i];
  if (RunInputFormWithPicture(GetMessageText(title, -39), f, uint8_t(count), 64, 64, picture) == 3) return false;
  for (int i = 0; i < count; ++i) fields[i] = f[i];
  return true;
}

void DcEditCuttingHeightAndAngle(TCompensationSettings& s) {
  // The upper limit keeps the angle below 80 degrees, where the tangent used for the cut width is
  // still only about 5.67; towards 90 degrees it would grow without bound.
  TInputField f[2] = {MessageRealField(3216, s.deepCutDepth, 0.001f, 999.999f),
                      MessageRealField(3217, s.deepCutAngle, 0.0f, 79.999f)};
  if (DcAskValues(kDcMsgTitle, f, 2, "_SPEZSCHNEIDHOEH")) SetDeepCutHeightAndAngle(s, f[0].value, f[1].value);
}

void DcEditTipOffset(TCompensationSettings& s) {
  // The lower limit keeps tip width plus offset at 0.01 or more: a tip width of 0.5 allows offsets
  // down to -0.49.
  TInputField f[1] = {MessageRealField(3222, s.deepCutTipOffset, -(s.deepCutTipWidth - 0.01f), 99.999f)};
  if (DcAskValues(3219, f, 1, "_SPITZENOFFSET")) s.deepCutTipOffset = f[0].value;
}

void DcEditDepthPerPass(TCompensationSettings& s) {
  TInputField f[1] = {MessageRealField(3223, s.deepCutPassDepth, 0.01f, 99.999f)};
  if (DcAskValues(3224, f, 1, "SpanTiefen")) SetDeepCutPassDepth(s, f[0].value);
}

void DcEditPassCount(TCompensationSettings& s) {
  TInputField f[1] = {MessageRealField(2591, float(s.deepCutPasses), 2, 99)};
  f[0].decimals = 0;
  // Truncates before clamping, so 2.9 becomes 2, and clamps before the cast, so the count always
  // fits int16_t.
  if (DcAskValues(3226, f, 1, "SpanTiefen")) SetDeepCutPassCount(s, int16_t(std::clamp(std::trunc(f[0].value), 2.0f, 99.0f)));
}

void DcEditPlungeAngle(TCompensationSettings& s) {
  TInputField f[1] = {MessageRealField(2849, s.deepCutPlungeAngle, 10, 90)};
  if (DcAskValues(3225, f, 1, "SpanEintWi")) s.deepCutPlungeAngle = f[0].value;
}

struct DcTClearingName {
  char letter;
  int16_t message;
};
// The order matters: the first five entries are the choices of the clearing menu, picked by
// position. The last two only supply the caption for a letter already in the settings.
constexpr DcTClearingName kDcClearingNames[] = {{'Z', 1545}, {'Y', 1477}, {'C', 1546}, {'D', 1548},
                                            {'K', 1547}, {'A', 1544}, {'B', 1723}};

std::string DcClearingText(uint8_t letter) {
  for (const DcTClearingName& c : kDcClearingNames)
    if (c.letter == char(letter)) return GetMessageText(c.message, 18);
  // An unknown letter gives 18 blanks rather than an error, so the menu line can still be built.
  return std::string(18, ' ');
}

void DcChooseDeepCuttingClearing(TCompensationSettings& s) {
  // The first line switches the time of clearing and shows the list again with the new caption;
  // any other result ends the loop. Results 2 to 6 map to table entries 0 to 4, so 4 selects 'C';
  // a result outside that range leaves the letter unchanged.
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - 32);
    list.title = "Abr\x84umverfahren";
    list.captions[0] = GetMessageText(s.deepCutClearWhen == 2 ? 3228 : 3227, -39);
    for (int i = 0; i < 5; ++i) list.captions[i + 1] = GetMessageText(kDcClearingNames[i].message, -39);
    list.result = 1;
    ShowPopupMenu(list);
    if (list.result == 1) {
      s.deepCutClearWhen = s.deepCutClearWhen == 2 ? 1 : 2;
      continue;
    }
    if (list.result >= 2 && list.result <= 6) s.deepCutClearing = uint8_t(kDcClearingNames[list.result - 2].letter);
    return;
  }
}

std::string DcDecimals(float v) { return FormatRealText(8, 3, v); }

}  // namespace

// Loads the stored settings into s and edits them there until the last menu line is accepted. Only
// then is the block stored and true returned. On false the stored block is untouched, but s holds
// whatever was edited, so the caller must not use it.
bool EditSpecialDeepCutting(TCompensationSettings& s) {
  GetParamBlock(kCompensationBlock, &s, sizeof(s));
  TToolRecord tool;
  ReadToolRecord(tool, s.deepCutTool);
  // The tip width always follows from the tool, so the stored value is overwritten here and again
  // after each choice of tool. The lower bound covers tools whose computed width is below 0.01.
  s.deepCutTipWidth = std::max(ComputeEffectiveTipWidth(tool), kDcLeastTipWidth);
  // Carries the last chosen line over to the next round, so the menu reopens where the user left
  // it.
  int16_t choice = 1;
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - 32);
    list.title = GetMessageText(kDcMsgTitle, -39);
    list.pictureName = kDeepCutPicture;
    list.pictureWidth = 64;
    list.pictureHeight = 64;
    // The position in this table decides the action: entry i comes back as result i + 1 and must
    // match the case of that number in the switch below. A line inserted here shifts all the cases
    // after it.
    const struct {
      std::string caption;
      const char* key;
      uint8_t state;
    } lines[] = {
        {GetMessageText(1257, -20) + " #:" + FormatIntegerText(s.deepCutTool, 3), "Werkzeug", 17},
        {GetMessageText(3230, -20) + DcDecimals(s.deepCutDepth), "_SPEZSCHNEIDHOEH", 17},
        {GetMessageText(3231, -20) + DcDecimals(s.deepCutAngle), "_SPEZSCHNEIDWI", 17},
        {GetMessageText(3232, -20) + DcDecimals(s.deepCutTipWidth), "_SPEZSPITZVERS", 18},
        {GetMessageText(3222, -20) + ":" + DcDecimals(s.deepCutTipOffset), "_SPITZENOFFSET", 49},
        {GetMessageText(3223, -20) + ":" + DcDecimals(s.deepCutPassDepth), "SpanTiefen", 49},
        {GetMessageText(2591, -20) + ":" + FormatIntegerText(s.deepCutPasses, 3), "SpanTiefen", 49},
        {GetMessageText(3225, -20) + DcDecimals(s.deepCutPlungeAngle), "SpanEintWi", 49},
        {GetMessageText(1439, 10) + ":" + DcClearingText(s.deepCutClearing), "_SpezAbraeum", 49},
        {GetMessageText(3233, -20) + GetMessageText(s.deepCutDirection == 'V' ? 1550 : 1549, 8), "_SPEZERHVERT", 49},
        {GetMessageText(2594, -20), "OK", 33},
    };
    for (size_t i = 0; i < std::size(lines); ++i) {
      list.captions[i] = lines[i].caption;
      list.names[i] = lines[i].key;
      list.states[i] = lines[i].state;
    }
    list.result = choice;
    ShowPopupMenu(list);
    choice = list.result;
    switch (choice) {
      case 1: {
        int16_t chosen = s.deepCutTool;  // a copy: the packed block's member is no reference
        RunToolSelectionDialog(chosen, kHighestTool, 0);
        s.deepCutTool = chosen;
        ReadToolRecord(tool, s.deepCutTool);
        s.deepCutTipWidth = std::max(ComputeEffectiveTipWidth(tool), kDcLeastTipWidth);
        break;
      }
      case 2:
      case 3: DcEditCuttingHeightAndAngle(s); break;
      // The tip width has no form of its own because it is derived from the tool; this line only
      // shows a message.
      case 4: ShowTitledMessage(GetMessageLine(3234) + "\r\n" + GetMessageLine(3235)); break;
      case 5: DcEditTipOffset(s); break;
      case 6: DcEditDepthPerPass(s); break;
      case 7: DcEditPassCount(s); break;
      case 8: DcEditPlungeAngle(s); break;
      case 9: DcChooseDeepCuttingClearing(s); break;
      case 10: s.deepCutDirection = s.deepCutDirection == 'V' ? 'E' : 'V'; break;
      case 11: {
        const int16_t refused = CheckDeepCuttingValues(s, tool);
        // A refusal keeps the menu open with the edited values, so they can be corrected without
        // starting again.
        if (refused != 0) {
          ShowMessageNumber(refused);
          break;
        }
        PutParamBlock(kCompensationBlock, &s, sizeof(s));
        return true;
      }
      default: return false;
    }
  }
}

// --- the passes -----------------------------------------------------------------------------

namespace {

// State shared by the preparation and the passes of one run. The tool record stays as read; each
// pass changes its own copy.
struct DcTDeepCutRun {
  TCompensationSettings s{};
  TToolRecord tool{};
  TExtentsPair extent{};
  float a = 0;  // cutting angle, radians
};

bool DcPrepareDeepCuttingContours(DcTDeepCutRun& run) {
  const TCompensationSettings& s = run.s;
  DrawPanelBackground();
  // The margin at full depth, the widest any pass needs, so the view fitted once here holds all
  // passes. Tip width 0.5, 45 degrees, depth 3 and no offset give w = 3.5 and W = 3.675.
  const float W = ComputeMarginDistance(
      s.deepCutTipWidth + std::tan(run.a) * s.deepCutDepth + s.deepCutTipOffset, s.deepCutTipWidth / 2);
  run.extent = GrowExtentToLimits(run.extent, W);
  FitViewToExtent(run.extent);
  ClearToolLayerFiles();
  ReduceContourPoints(kPathListFile, kDcPrepared, kDcPathListColour, kDcReductionTolerance, -float(s.reductionMode), W,
                      kDcReductionSpare);
  // Three records or fewer are taken as no contour left after the reduction, and the run ends with
  // an error.
  if (CountVectorRecordsQuiet(kDcPrepared) <= 3) {
    ErrorCode = kErrorNoContourData;
    return false;
  }
  EmptyVectorFile(kDcScratch10);
  // The oriented contours go to a scratch file and are checked there; the rename below then puts
  // them in place of the prepared file that the passes read.
  AppendContoursOriented(kDcPrepared, kDcScratch10, true, false, false);
  if (ErrorCode <= 0 && s.checkCrossings == 1 && CheckPathSelfIntersections(kDcScratch10, 0, 1)) {
    ErrorCode = kErrorSelfIntersection;
    return false;
  }
  RenameFileQuiet(kDcScratch10, kDcPrepared);
  // Reverses when exactly one of the two conditions holds: with sideFlag 1 for direction 'V', with
  // sideFlag 0 for any other direction. The start points are chosen after this, on contours that
  // already run in their final direction.
  if (((s.sideFlag ^ 1) != 0) != (s.deepCutDirection == 'V')) ReverseFileContours(kDcPrepared, -1);
  EmptyVectorFile(kDcScratch2);
  if (s.choiceSI > 1) ChooseContourStarts(kDcPrepared, uint8_t(s.sideFlag ^ 1), s.choiceSI, -1);
  return ErrorCode <= 0;
}

// The pass's block header at the end of path layer file 0; its position.
int32_t DcAppendDepthPassHeader(const TToolRecord& tool) {
  TToolPathHeader header{};
  BuildToolHeaderBlock(kDcOutputLayer, tool, header, 10.0f);
  header.records[kDcFeedRecord].y = 1.0f;
  // Must be counted before the header is appended, since the old record count is the index of the
  // new block's first record. A negative count is taken as 0.
  const int32_t start = std::max(0, CountVectorRecordsQuiet(DcPathLayer(kDcOutputLayer)));
  WriteVectorRecords(DcPathLayer(kDcOutputLayer), header.records, kDcHeaderRecords, true);
  return start;
}

// Closes the block opened at start: its extents and record count into the
// header, the closing record at the end.
void DcPatchDepthPassHeader(int32_t start) {
  std::vector<TVectorRecord> r;
  ReadVectorRecords(DcPathLayer(kDcOutputLayer), -1, r);
  // Leaves the file unchanged if no complete header starts at this position, rather than writing
  // extents into other records.
  if (r.size() < size_t(start) + kDcHeaderRecords || r[size_t(start)].type != kRecMinCorner) return;
  // Starts with the corners inverted, so the first point sets both. If they are still inverted
  // after the loop, the block has no points and gets zero extents.
  TExtentsPair e{{kRecMinCorner, 1e30f, 1e30f}, {kRecMaxCorner, -1e30f, -1e30f}};
  for (size_t i = size_t(start) + kDcHeaderRecords; i < r.size(); ++i) {
    if (!IsContourPointType(r[i].type) && r[i].type != kRecContourStart) continue;
    // Copies: the packed records' members must not bind to references.
    const float x = r[i].x, y = r[i].y;
    e.minCorner.x = std::min(float(e.minCorner.x), x);
    e.minCorner.y = std::min(float(e.minCorner.y), y);
    e.maxCorner.x = std::max(float(e.maxCorner.x), x);
    e.maxCorner.y = std::max(float(e.maxCorner.y), y);
  }
  if (e.minCorner.x > e.maxCorner.x) e = {{kRecMinCorner, 0, 0}, {kRecMaxCorner, 0, 0}};
  TVectorRecord* h = &r[size_t(start)];
  h[0].x = e.minCorner.x;
  h[0].y = e.minCorner.y;
  // The count runs from the block's first record and includes the closing record, which is added
  // only below: start 100 and 150 records so far give 51.
  SetRecordZInt(h[0], int32_t(r.size()) - start + 1);
  h[1].x = e.maxCorner.x;
  h[1].y = e.maxCorner.y;
  h[1].z = e.minCorner.x;
  h[3].y = e.minCorner.y;
  TVectorRecord end{};
  end.type = kRecPathEnd;
  r.push_back(end);
  // Rewrites the whole file, earlier blocks included, because r was read from the start of the
  // file and not from this block.
  WriteVectorRecords(DcPathLayer(kDcOutputLayer), r.data(), r.size(), false);
}

void DcAppendLevel(const std::string& source, float from, float to, float plungeAngle) {
  // Steeper than 89 degrees the path is appended as it is; otherwise ramps lead from the previous
  // level down to this one.
  if (plungeAngle > kDcStraightPlunge) CopyFileBytes(source, DcPathLayer(kDcOutputLayer), true);
  else AppendRampBetweenLevels(source, DcPathLayer(kDcOutputLayer), from, to, plungeAngle);
}

void DcCutDeepCuttingPass(DcTDeepCutRun& run, const TDeepCutPass& pass) {
  const TCompensationSettings& s = run.s;
  TToolRecord t = run.tool;
  // Set on the copy before the header is built, so each block carries the depth of its own pass.
  t.plungeDepth = pass.to;
  const float h = ComputeDeepCutHalfWidth(t, s.deepCutAngle, s.deepCutTipWidth, pass.to);
  TMethodToolRow row;
  row.tool = s.deepCutTool;
  row.colorNumber = t.colorNumber;
  row.plungeDepth = pass.to;
  row.clearanceHeight = t.clearanceHeight;
  // For a ball tool, the half width is carried back along the cutting angle to depth 0, giving the
  // tip of an equivalent cone. With 45 degrees, ballRadius 1, tip width 0.5 and depth 3 this is
  // 3.207 - 3 = 0.207; a negative result becomes 0.
  row.tipRadius = t.ballRadius > 0 ? std::max(0.0f, h - std::tan(run.a) * pass.to) : float(t.tipRadius);
  row.angle = t.angle;
  row.ballRadius = t.ballRadius;
  row.cuttingRadius = h;
  row.method = '3';
  const int32_t start = DcAppendDepthPassHeader(t);
  // b is the distance of the wall from the contour at this depth, and D the slightly larger
  // distance at which the contour is offset. Both grow with pass.to, so deeper passes run further
  // out.
  const float b = h + s.deepCutTipOffset;
  const float D = ComputeMarginDistance(b, s.deepCutTipWidth / 2);
  SetDrawColorAndMode(kCopyMode, 12);
  OffsetContourFile(kDcPrepared, s.sideFlag, D, DcRadians(s.secondRoundingAngle), kDcInnerLimit);
  EmptyVectorFile(DcPathLayer(kDcWallLayer));
  if (ErrorCode <= 0) {
    if (t.angle > kDcRampedFlank) {
      EmptyVectorFile(kDcScratch10);
      BuildToolDepthPath(DcPathLayer(kDcWallLayer), s.sideFlag, row, s.deepCutTipOffset, D);
    } else {
      EmptyVectorFile(kDcWallPath);
      AssembleOffsetPath(kDcSecondOutputName, kDcWallPath, s.sideFlag, D, b, t.colorNumber, false);
      if (ErrorCode <= 0) CopyFileBytes(kDcWallPath, DcPathLayer(kDcWallLayer), true);
    }
  }
  // 'K' turns clearing off. Otherwise it runs on the last pass, and on the earlier ones too when
  // deepCutClearWhen is 1.
  const bool clearing = s.deepCutClearing != 'K' && (pass.last || s.deepCutClearWhen == 1);
  // Emptied even when this pass does not clear, so that no path from an earlier pass can remain in
  // it.
  EmptyVectorFile(DcPathLayer(kClearingPathLayer));
  if (ErrorCode <= 0 && clearing) {
    TMethodRun m;
    // May change only here, after the wall is built: BuildToolDepthPath needs the tip radius
    // computed above, while clearing works with the tip width from the settings.
    row.tipRadius = s.deepCutTipWidth;
    m.rows[0] = row;
    m.rows[1] = row;
    m.last = 1;
    m.comp = s;
    m.comp.flag28 = 0;
    m.extent = LayoutArea;
    m.values.direction = char(s.deepCutDirection);
    m.values.clearingMethod = char(s.deepCutClearing);
    m.values.clearingAngle = 0;
    m.clearingColour = t.colorNumber;
    m.D = D;
    m.tmax = b;
    m.values.clearingWidth = D;
    ClearRemainderByStrategy(m);
  }
  if (ErrorCode <= 0) {
    // Clearing is appended before the wall, so within each block the remaining material is cut
    // first and the wall last.
    if (clearing) DcAppendLevel(DcPathLayer(kClearingPathLayer), pass.from, pass.to, s.deepCutPlungeAngle);
    EmptyVectorFile(DcPathLayer(kClearingPathLayer));
    DcAppendLevel(DcPathLayer(kDcWallLayer), pass.from, pass.to, s.deepCutPlungeAngle);
  }
  EmptyVectorFile(DcPathLayer(kDcWallLayer));
  // Also runs after an error, so the block opened above still gets its extents and closing record.
  DcPatchDepthPassHeader(start);
}

}  // namespace

// Cuts the contours of the path list with settings already checked, without showing the menu.
// Errors are reported here and ErrorCode is then cleared, except when there is nothing to machine
// or the depth per pass is too small: those return with it still set.
void RunSpecialDeepCuttingPasses(const TCompensationSettings& settings, TExtentsPair& extent) {
  ErrorCode = 0;
  if (CountVectorRecordsQuiet(kPathListFile) < 1) {
    ShowMessageNumber(kDcMsgNothingToMachine);
    ErrorCode = kErrorNoContourData;
    return;
  }
  const std::vector<TDeepCutPass> passes = ComputeDeepCuttingPasses(settings.deepCutDepth, settings.deepCutPassDepth);
  if (passes.empty()) {
    // A depth per pass below 0.001 (or no number) would cut forever.
    ShowMessageNumber(kMsgPassTooSmall);
    ErrorCode = 1;
    return;
  }
  MarkWorkStartTime();
  DcTDeepCutRun run;
  run.s = settings;
  run.extent = extent;
  run.a = DcRadians(settings.deepCutAngle);
  ReadToolRecord(run.tool, settings.deepCutTool);
  if (DcPrepareDeepCuttingContours(run))
    for (const TDeepCutPass& p : passes) {
      // Stops at the first failed pass; the blocks of the passes before it stay in layer file 0.
      if (ErrorCode > 0) break;
      DcCutDeepCuttingPass(run, p);
    }
  // Handed back even after an error, because the view may already have been fitted to the enlarged
  // extent.
  extent = run.extent;
  if (ErrorCode > 0) {
    // Told here; the preview's loop must not tell it again.
    ReportGlobalError();
    ErrorCode = 0;
    return;
  }
  RemoveLooseSegmentsFromPathLayers();
  RedrawFileView(kPathListFile, 3);
  ShowWorkingTime();
}

void RunSpecialDeepCutting(TExtentsPair& extent) {
  TCompensationSettings s{};
  if (EditSpecialDeepCutting(s)) RunSpecialDeepCuttingPasses(s, extent);
}
