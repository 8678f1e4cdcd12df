// The multi-axis projection onto the relief.
//
// Sections: the settings; the run; the tilt correction; the rotation and
// its preview.
#include "projection/multi_axis_projection.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "projection/projection_sources.h"
#include "projection/relief_projection.h"
#include "projection/surface_unit_frame.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/machining/tilted_relief_following.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Leads a tilting tool over the relief along a drawing or a set of tool layers, then lets the user
// correct the resulting tilt. The run writes path layer files and, if it ended normally, measures
// how the tool's tilt differs between two reference points. These two angles are the starting
// values of a menu for each filled layer file, where they are adjusted under a preview and, on OK,
// turned into the file. Angles are kept in radians and become degrees only for forms and captions.
// Reading the reference tilts relies on each angle record standing directly before its point.
constexpr int kMultiAxisFieldCount = 13;
constexpr float kDeadBandMostDegrees = 10.0f;
constexpr float kReferenceOffsetMost = 10000.0f;
constexpr float kSmallContourMost = 10000.0f;
constexpr float kTiltSpreadMost = 180.0f;
constexpr int kProjectionPathLayers = 16;
constexpr int kTiltCaptionChars = 12;
constexpr int16_t kTiltPreviewColour = 12;  // xor: the highlight colour
constexpr uint8_t kTiltLineOn = 17, kTiltLineGrey = 19, kTiltLineOk = 33;
constexpr const char kDegreeSign[] = "\xF8";  // in the DOS code page

float ToDegrees(float radians) { return float(double(radians) / kDegree); }
float ToRadians(float degrees) { return float(double(degrees) * kDegree); }

}  // namespace

// --- the settings ---------------------------------------------------------------------------------

bool AskMultiAxisSettings(TProjectionParams& p) {
  // The positions 0 to 12 link the fields filled here with the values read back after the form. A
  // field inserted in one place has to be moved in the other too.
  TInputField f[kInputFieldEntries];
  const float limit = kTiltAngleLimitDegrees;
  const float angles[6] = {p.AngleAUpper, p.AngleALower, p.AngleBUpper,
                           p.AngleBLower, p.AngleAOffset, p.AngleBOffset};
  // The order has to match the array angles above, since one index serves both.
  const int16_t angleCaptions[6] = {kMsgAngleAUpper,      int16_t(kMsgAngleAUpper + 1), int16_t(kMsgAngleAUpper + 2),
                                    int16_t(kMsgAngleAUpper + 3), kMsgAngleAOffset, int16_t(kMsgAngleAOffset + 1)};
  for (int i = 0; i < 6; ++i) f[i] = MessageRealField(angleCaptions[i], ToDegrees(angles[i]), -limit, limit);
  f[6] = MessageRealField(kMsgAngleDeadBand, ToDegrees(p.AngleDeadBand), 0, kDeadBandMostDegrees);
  f[7] = MessageRealField(kMsgApproachRadius, p.ApproachToolRadius, -limit, limit);
  // A stored value other than 2 is shown as 1, so the form starts on one of its two choices.
  const float axisSwitch = p.AxisOffsetSwitch == 2 ? 2.0f : 1.0f;
  SetMessageField(f[8], kMsgAxisOffsetSwitch, 'A', axisSwitch, 1.0f, 2.0f, 8, 0, "", 0, 0);
  // The options are written through the field's choiceList, so the list has to be made before they
  // are set.
  NewFieldChoiceList(f[8].choiceList);
  SetFieldChoiceOption(*f[8].choiceList, 1, GetMessageText(kMsgAxisOffsetAlong, 39));
  SetFieldChoiceOption(*f[8].choiceList, 2, GetMessageText(kMsgAxisOffsetAlong + 1, 39));
  f[9] = MessageRealField(kMsgReferenceOffsetX, p.ReferenceOffsetX, -kReferenceOffsetMost, kReferenceOffsetMost);
  f[10] = MessageRealField(kMsgReferenceOffsetX + 1, p.ReferenceOffsetY, -kReferenceOffsetMost, kReferenceOffsetMost);
  f[11] = MessageRealField(kMsgSmallContourSize, p.SmallContourSize, 0, kSmallContourMost);
  f[12] = MessageRealField(kMsgSmallContourSize + 1, p.SmallContourTiltSpread, 0, kTiltSpreadMost);
  const uint8_t code =
      RunInputFormWithPicture(GetMessageText(kMsgMultiAxisTitle, -39), f, kMultiAxisFieldCount, 0, 0, "");
  // Up to here p has only been read, so cancel leaves the settings as they were.
  if (code == 3) return false;
  p.AngleAUpper = ToRadians(f[0].value);
  p.AngleALower = ToRadians(f[1].value);
  p.AngleBUpper = ToRadians(f[2].value);
  p.AngleBLower = ToRadians(f[3].value);
  p.AngleAOffset = ToRadians(f[4].value);
  p.AngleBOffset = ToRadians(f[5].value);
  p.AngleDeadBand = ToRadians(f[6].value);
  p.ApproachToolRadius = f[7].value;
  // The form returns the choice as a float; rounding picks the number, and whatever is not 2
  // becomes 1.
  p.AxisOffsetSwitch = int16_t(std::lround(f[8].value)) == 2 ? 2 : 1;
  p.ReferenceOffsetX = f[9].value;
  p.ReferenceOffsetY = f[10].value;
  p.SmallContourSize = f[11].value;
  p.SmallContourTiltSpread = f[12].value;
  PutProjectionParams(p);
  return true;
}

// --- the run ----------------------------------------------------------------------------------------

void ProjectOntoReliefMultiAxis(TProjectionParams& p) {
  const char mode = p.ProjectionMode;
  const std::string relief = GetCurrentReliefFileName();
  // A relief file no longer than its header holds no heights to follow.
  if (GetFileByteSize(relief) <= kReliefHeaderBytes || !ProjectionSourceReady(false, mode)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  // A false here ends the run before a path layer has been touched.
  if (!TakeProjectionToolValues(p, false, false)) return;
  CheckProjectionStep(p);
  p.ReliefOutputMode = 0;
  // A flag left from an earlier abort must not count against this run.
  AbortFlag = 0;
  MarkWorkStartTime();
  int16_t status = kTiltDone;
  if (mode == kSourceDrawing) {
    const std::string target = BuildPLayerFileName(0);
    // A source that already is a tool path starts from an empty target. A plain drawing gets a
    // header with the ball radius, the clearance height and the plunge depth first.
    if (IsToolPathFile(kProjectionSourceName)) CreateEmptyFile(target);
    else WriteProjectionToolHeader(CurrentLayer, true, target, p.BallRadius, p.ClearanceHeight, p.PlungeDepth,
                                   kReliefPathKind);
    // If the target could not be set up, the relief is not followed into it.
    if (ErrorCode == 0) {
      FollowReliefWithTiltedTool(kProjectionSourceName, target, relief, p, p.ApproachToolRadius, p.PlungeDepth,
                                 kTiltFilterFiveTaps, status);
      EvenOutContourTilts(target, p.SmallContourSize, p.SmallContourTiltSpread);
    }
    // The export collects all path layers: none of an earlier pass may stay.
    DeletePLayerFilesBetween(1, kProjectionPathLayers - 1);
  } else if (mode == kSourceToolLayers) {
    for (int32_t n = 0; n < kProjectionPathLayers; ++n) {
      const std::string target = BuildPLayerFileName(n);
      // Each layer's target is emptied even if its source is missing or the run was aborted, so no
      // path of an earlier run stays behind.
      CreateEmptyFile(target);
      const std::string source = ToolLayerSourceName(p, n);
      // After an abort the remaining layers are no longer followed and their files stay empty.
      if (status != kTiltAborted && TestFileExists(source) != 0)
        FollowReliefWithTiltedTool(source, target, relief, p, p.ApproachToolRadius, kToolLayerStartDepth,
                                   kTiltFilterFiveTaps, status);
      EvenOutContourTilts(target, p.SmallContourSize, p.SmallContourTiltSpread);
    }
  } else {
    // Other modes have no source here and end without a working time or a tilt correction.
    return;
  }
  ShowWorkingTime();
  // An aborted or failed run has incomplete paths, so no correction is offered for them.
  if (status == kTiltDone && ErrorCode == 0) CorrectProjectionTilt(p);
}

// --- the tilt correction -----------------------------------------------------------------------------

bool ReadReferenceTilts(const std::vector<TVectorRecord>& records, double& a, double& b) {
  // A contour start sets armed, and the angles of the first point after it are taken. Further
  // points of the same contour are passed over until the next start, so each reference contour
  // gives one tilt.
  bool armed = false;
  int taken = 0;
  TVectorRecord first{}, second{};
  // Records are read in twos, angles then point. The bound i + 1 leaves out an odd record at the
  // end.
  for (size_t i = 0; i + 1 < records.size(); i += 2) {
    const TVectorRecord& angles = records[i];
    const TVectorRecord& point = records[i + 1];
    if (angles.type != kRecTiltAngles) continue;
    if (point.type == kRecContourStart) {
      armed = true;
      continue;
    }
    if (!armed) continue;
    (taken == 0 ? first : second) = angles;
    ++taken;
    armed = false;
  }
  // With one reference point alone there is no difference to measure; a and b stay untouched.
  if (taken < 2) return false;
  // The y angles give a and the x angles b, the same pairing RotateTiltedRecords uses when it adds
  // them. With first.y = 0.02 and second.y = 0.05, a is 0.03.
  a = double(second.y) - first.y;
  b = double(second.x) - first.x;
  return true;
}

void CorrectProjectionTilt(TProjectionParams& p) {
  // Without an offset both reference points would coincide and their tilts could not differ.
  if (p.ReferenceOffsetX == 0 && p.ReferenceOffsetY == 0) return;
  TExtentsPair e;
  if (p.ProjectionMode == kSourceToolLayers) GetLayerFilesExtent(1, e);
  else GetVectorFileExtentOwnBuffer(kProjectionSourceName, true, e);
  // The first reference is the middle of the source's extent: corners at 10 and 50 give 30, and an
  // offset of 5 puts the second at 35. The sum is formed in double before it is rounded to float.
  const float x1 = float((double(e.minCorner.x) + e.maxCorner.x) / 2);
  const float y1 = float((double(e.minCorner.y) + e.maxCorner.y) / 2);
  const float x2 = x1 + p.ReferenceOffsetX, y2 = y1 + p.ReferenceOffsetY;
  // Each reference is a contour of one point. The start arms ReadReferenceTilts and the 3D point
  // at the same place brings the angles.
  TVectorRecord points[4] = {{kRecContourStart, x1, y1, 0}, {kRec3DPoint, x1, y1, 0},
                             {kRecContourStart, x2, y2, 0}, {kRec3DPoint, x2, y2, 0}};
  // The array only borrows the four records on the stack, so it must not be freed.
  TVectorArray pair{points, 4, 4};
  WriteVectorBufferToFile(kTiltReferenceName, pair);
  CreateEmptyFile(kTiltReferencePathName);
  if (ErrorCode != 0) return;
  int16_t status = kTiltDone;
  // Radius and depth are passed as 0 because only the angles at the two points are wanted from
  // this path.
  FollowReliefWithTiltedTool(kTiltReferenceName, kTiltReferencePathName, GetCurrentReliefFileName(), p, 0, 0,
                             kTiltFilterPlain, status);
  // A partly followed reference path gives no usable difference, so the layer files stay as the
  // run left them.
  if (status != kTiltDone) return;
  TVectorArray read;
  LoadVectorFileToBuffer(kTiltReferencePathName, read);
  // Copied so that the buffer can be freed before the early return below.
  const std::vector<TVectorRecord> records(read.records, read.records + read.count);
  FreeVectorBuffer(read);
  double a = 0, b = 0;
  if (!ReadReferenceTilts(records, a, b)) return;
  // A drawing fills only layer 0, while tool layers can fill all 16.
  const int layers = p.ProjectionMode == kSourceToolLayers ? kProjectionPathLayers : 1;
  for (int n = 0; n < layers && !CloseRequested; ++n) {
    const std::string file = BuildPLayerFileName(n);
    // Empty layers get no menu. The angles are handed over by value, so each layer starts from the
    // measured ones and not from what was edited for the layer before.
    if (CountVectorRecordsQuiet(file) > 0) RunTiltCorrectionMenu(file, a, b, p);
  }
}

// --- the rotation and its preview ------------------------------------------------------------------

std::vector<TVectorRecord> RotateTiltedRecords(const TVectorRecord* records, int32_t count, double a, double b) {
  std::vector<TVectorRecord> out;
  out.reserve(size_t(count) + 16);
  const TVectorRecord zeroAngles{kRecTiltAngles, 0, 0, 0};
  const TVectorRecord origin{kRecContourStart, 0, 0, 0};
  // The latest angles wait here until a point needs them. A point without angles of its own takes
  // those of the point before, even across a contour start.
  TVectorRecord current = zeroAngles;
  // True at the beginning too, so points without a contour start before them are given one.
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord r = records[i];
    switch (r.type) {
      case kRecLinePoint:
      case kRec3DPoint: {
        float x = r.x, y = r.y, z = r.z;
        // The turn by a works on x and z, the turn by b on y and the z left by the first. Swapping
        // the two would change the result.
        RotatePointAroundCentre(x, z, origin, a);
        RotatePointAroundCentre(y, z, origin, b);
        r.x = x;
        r.y = y;
        r.z = z;
        // The contour start is written only now because it has to lie at the turned position of
        // its first point. A start, angles and a point thus become zero angles, a start at the
        // turned x and y, the adjusted angles and the turned point.
        if (first) {
          out.push_back(zeroAngles);
          out.push_back(TVectorRecord{kRecContourStart, x, y, 0});
          first = false;
        }
        out.push_back(current);
        out.push_back(r);
        break;
      }
      case kRecContourStart:
      case kRecAltContourStart:
        first = true;
        // The start's own coordinates are dropped, and a contour without points vanishes from the
        // result.
        break;
      case kRecTiltAngles:
        current = r;
        // The angles are corrected crosswise: x takes b and y takes a. The record is not written
        // here but in front of each point that uses it.
        current.x = float(current.x + b);
        current.y = float(current.y + a);
        break;
      default:
        // Other records pass through unchanged and keep their place among the points.
        out.push_back(r);
        break;
    }
  }
  return out;
}

namespace {

// The turned records in xor; their extent as a frame.
void DrawTiltPreview(const TVectorArray& path, double a, double b) {
  // The turning always starts from the unturned path. A second call with the same angles therefore
  // draws the same lines and removes them, so the old angles must still be in place when a preview
  // is taken off.
  const std::vector<TVectorRecord> turned = RotateTiltedRecords(path.records, path.count, a, b);
  SetDrawColorAndMode(kXorMode, kTiltPreviewColour);
  // The corners start out reversed, so that the first point replaces both.
  TExtentsPair e{{kRecMinCorner, kEmptyExtentsMin, kEmptyExtentsMin}, {kRecMaxCorner, kEmptyExtentsMax, kEmptyExtentsMax}};
  for (const TVectorRecord& r : turned) {
    // Records that are neither a start nor a point must stay out of the extent: in an angle record
    // x and y are angles, not positions.
    if (r.type == kRecContourStart || r.type == kRecAltContourStart) MoveToWorldPoint(r.x, r.y);
    else if (r.type == kRecLinePoint || r.type == kRec3DPoint) LineToWorldPoint(r.x, r.y);
    else continue;
    e.minCorner.x = Lesser(e.minCorner.x, r.x);
    e.minCorner.y = Lesser(e.minCorner.y, r.y);
    e.maxCorner.x = Greater(e.maxCorner.x, r.x);
    e.maxCorner.y = Greater(e.maxCorner.y, r.y);
  }
  // Without records the corners still hold their starting values, which make no frame.
  if (!turned.empty()) DrawExtentFrame(e);
  SetDrawColorAndMode(kCopyMode, kTiltPreviewColour);
}

// Angles come in radians and are shown in degrees with three decimals: 0.01 appears as 0.573.
std::string TiltLine(int16_t caption, double angle) {
  char value[40];
  std::snprintf(value, sizeof value, "%.3f", angle / kDegree);
  return GetMessageText(caption, kTiltCaptionChars) + " " + value + kDegreeSign;
}

// The spin popup for one angle; the preview follows every change. Cancel
// keeps the angle as it was.
void EditTiltAngle(const TVectorArray& path, double& a, double& b, bool editA) {
  // A reference to the caller's variable, so assigning to it changes what the next DrawTiltPreview
  // call receives through a or b.
  double& angle = editA ? a : b;
  const double kept = angle;
  TSpinValue spin;
  spin.value = float(angle / kDegree);
  spin.min = -kTiltAngleLimitDegrees;
  spin.max = kTiltAngleLimitDegrees;
  spin.step = kTiltAngleStepDegrees;
  spin.decimals = 3;
  ResetSpinRunState(spin);
  ShowSpinValuePopup(MaxX / 8, 1, GetMessageText(editA ? kMsgOnlyInX : kMsgOnlyInY, kTiltCaptionChars), spin);
  // The click and the keys that led here must not act on the new popup.
  WaitForMouseRelease();
  ClearKeyBuffer();
  do {
    const float before = spin.value;
    HandleSpinValueEvent(spin);
    if (spin.value != before) {
      DrawTiltPreview(path, a, b);  // the old preview off
      angle = double(spin.value) * kDegree;
      DrawTiltPreview(path, a, b);
    }
  } while (spin.exitCode == 0 && !CloseRequested);
  ClosePopupFrame(spin.frame);
  // Exit code 0 gets here only when a close request ended the loop; it is treated like cancel.
  if (spin.exitCode == 3 || spin.exitCode == 0) {
    DrawTiltPreview(path, a, b);
    angle = kept;
    DrawTiltPreview(path, a, b);
  }
}

}  // namespace

// The preview is drawn once before the loop and once more on each way out, which takes it off
// again. The file is rewritten only when the OK line is chosen.
void RunTiltCorrectionMenu(const std::string& file, double a, double b, const TProjectionParams& p) {
  // The workplace's view of the source as it stands.
  RedrawFileView(kProjectionSourceName, ViewKind);
  TVectorArray path;
  LoadVectorFileToBuffer(file, path);
  if (path.count <= 0) {
    FreeVectorBuffer(path);
    return;
  }
  DrawTiltPreview(path, a, b);
  // An axis without a reference offset has its line greyed, and choosing that line only brings the
  // menu back.
  const bool xOn = p.ReferenceOffsetX != 0, yOn = p.ReferenceOffsetY != 0;
  for (;;) {
    // The list is built anew each round so that its captions show the angles as last edited.
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = MouseY;
    list.title = GetMessageText(kMsgTiltCorrectionTitle, -39);
    list.captions[0] = TiltLine(kMsgOnlyInX, a);
    list.names[0] = "VERZERRX";
    list.states[0] = xOn ? kTiltLineOn : kTiltLineGrey;
    list.captions[1] = TiltLine(kMsgOnlyInY, b);
    list.names[1] = "VERZERRY";
    list.states[1] = yOn ? kTiltLineOn : kTiltLineGrey;
    list.captions[2] = GetMessageText(kMsgCorrectionOk, -39);
    list.names[2] = "OK";
    list.states[2] = kTiltLineOk;
    list.result = 1;  // line 1 preselected: Enter takes it
    list.keyboardChoice = 1;
    ShowPopupMenu(list);
    if (list.result == 1) {
      if (xOn) EditTiltAngle(path, a, b, true);
    } else if (list.result == 2) {
      if (yOn) EditTiltAngle(path, a, b, false);
    } else if (list.result == 3) {
      // Written whole; drawn once more in xor, which takes the preview off.
      const std::vector<TVectorRecord> turned = RotateTiltedRecords(path.records, path.count, a, b);
      // The array borrows the vector's storage, which lives until after the write, so it is not
      // passed to FreeVectorBuffer.
      TVectorArray out{const_cast<TVectorRecord*>(turned.data()), int32_t(turned.size()), int32_t(turned.size())};
      WriteVectorBufferToFile(file, out);
      DrawTiltPreview(path, a, b);
      break;
    } else {
      // Leaving the menu in another way keeps the file as it was.
      DrawTiltPreview(path, a, b);
      break;
    }
    // A close request during an angle edit has already restored that angle; the preview still has
    // to come off.
    if (CloseRequested) {
      DrawTiltPreview(path, a, b);
      break;
    }
  }
  // The loop is left only by break, so the loaded path is freed on each of its exits.
  FreeVectorBuffer(path);
}
