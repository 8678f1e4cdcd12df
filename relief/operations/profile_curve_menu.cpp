// The profile curve menu; see profile_curve_menu.h.
// Sections: profile points and guide lines, the forms, the panel, the menu
// entries, the menu.
#include "relief/operations/profile_curve_menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cad/contour_direction.h"
#include "cad/mouse_selection.h"
#include "cad/snapping.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/contour_groups.h"
#include "paths/self_intersection.h"
#include "paths/path_joining.h"
#include "paths/vector_cleanup.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/profile_tables.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_previews.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "cad/radius_height_dialog.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgMenuTitle = 1618;
constexpr int16_t kMsgPanelTitle = 6044;
constexpr int16_t kMsgDrawFrameTitle = 1613;
constexpr int16_t kMsgWidth = 1614, kMsgHeight = 1615;
constexpr int16_t kMsgStartOffset = 1937, kMsgAngle = 1938, kMsgCurveWidth = 1939;
constexpr int16_t kMsgControlX = 1940, kMsgControlY = 1941, kMsgControl2X = 1942, kMsgControl2Y = 1943;
constexpr int16_t kMsgTurned = 1944;
constexpr int16_t kMsgDiagonalTitle = 1945, kMsgRadiusTitle = 1946, kMsgParabolaTitle = 1947,
                  kMsgCurveTitle = 1948;
constexpr int16_t kMsgStartOffsetRaised = 6043;
constexpr int16_t kMsgFrameNotClosed = 1617;
constexpr int16_t kMsgCurveNotAtOrigin = 1813, kMsgMoveToOrigin = 6040;
constexpr int16_t kMsgProfileTooLong = 5017;  // only the first kProfilePointMax points count

constexpr int kFileDialogKind = 5;
constexpr int16_t kSaveFolderBlock = 12;
// The menu loads curves into this file and reads the marked selection back from it, so a step that
// overwrites it is preceded by a flush to the current layer.
constexpr const char* kVectorStoreFile = "VekAR1.TMP";
constexpr int kFormPictureWidth = 48, kFormPictureHeight = 80;
constexpr float kSizeMax = 9999.99f;
// Serves both as the field limit and as the clamp of the starting value, so an accepted frame has
// a positive width and height.
constexpr float kFrameSizeMin = 0.1f;
constexpr uint8_t kFormCancelled = 3;
constexpr int16_t kFrameColour = 12;
constexpr int16_t kThinningSilent = 256;
constexpr int kDrawFrameSnap = 1;
constexpr uint8_t kViewLayout = 2;
constexpr int16_t kLayoutParamBlock = 3;
// Byte positions inside parameter block 3. The buffer of kLayoutBlockBytes has to reach past the
// end of both copied values.
constexpr int kLayoutAreaByte = 14, kLayoutDetailsByte = 32, kLayoutBlockBytes = 50;

std::string Msg(int16_t n) { return GetMessageText(n, -kMessageTextMax); }

void ReadPanelValues(TProfileCurveBlock& block) { ReadProfileCurveBlock(block); }

float FrameWidth(const TProfilePanelValues& v) { return v.frameX2 - v.frameX1; }
float FrameHeight(const TProfilePanelValues& v) { return v.frameY2 - v.frameY1; }

// Control points stay inside the frame: x in [0, width], y in [0, height].
void ClampControlPoints(TProfilePanelValues& v) {
  // A reversed or empty frame gives the limit 0, which keeps std::clamp's rule that low is not
  // above high and moves the points to 0. With a frame 100 wide and 50 high, an x of 120 becomes
  // 100 and a y of -3 becomes 0; a value that is not finite becomes 0, not the limit.
  const float w = std::max(0.0f, FrameWidth(v)), h = std::max(0.0f, FrameHeight(v));
  // Packed fields: read and written by value.
  auto clamp = [](float value, float high) { return std::isfinite(value) ? std::clamp(value, 0.0f, high) : 0.0f; };
  v.parabolaX = clamp(v.parabolaX, w);
  v.parabolaY = clamp(v.parabolaY, h);
  v.curve1X = clamp(v.curve1X, w);
  v.curve1Y = clamp(v.curve1Y, h);
  v.curve2X = clamp(v.curve2X, w);
  v.curve2Y = clamp(v.curve2Y, h);
}

TInputField RealField(int16_t caption, float value, float low, float high) {
  TInputField f = MessageRealField(caption, value, low, high);
  f.width = 8;
  f.decimals = 3;
  return f;
}

// The switch travels through the form as 1 or 0 in the float value. The forms read it back with
// YesNoFieldValue, where 'J' stands for yes.
TInputField YesNoField(uint8_t value) {
  TInputField f;
  f.caption = Msg(kMsgTurned);
  f.kind = 'B';
  f.width = 5;
  f.value = value ? 1.0f : 0.0f;
  f.upperLimit = 1;
  f.lowerLimit = 0;
  return f;
}

uint8_t RunProfileForm(int16_t title, TInputField (&fields)[kInputFieldEntries], int count, const char* picture) {
  return RunInputFormWithPicture(Msg(title), fields, uint8_t(count), kFormPictureWidth, kFormPictureHeight, picture);
}

// The layout area of block 3 and its switches back into the working values.
void ReloadLayoutArea() {
  // The buffer starts as zeros, so both copies below read defined bytes even where the block
  // supplies none. SetFrameGuideLinesAndView changes LayoutArea without writing block 3 itself,
  // which is why reading the block brings the former area back.
  uint8_t block3[kLayoutBlockBytes] = {};
  GetParamBlock(kLayoutParamBlock, block3, sizeof block3);
  std::memcpy(&LayoutArea, block3 + kLayoutAreaByte, sizeof LayoutArea);
  std::memcpy(&LayoutDetails, block3 + kLayoutDetailsByte, sizeof LayoutDetails);
}

void RedrawOnLayoutArea() { RedrawFileInView(GetCurrentLayerFileName(), LayoutArea, kViewLayout); }

}  // namespace

// --- profile points and guide lines ------------------------------------------------------------

void BuildProfilePoints(const TProfilePanelValues& v, std::vector<TVectorRecord>& points, int curvePoints) {
  points.clear();
  // The list is already cleared, so a kind without a shape of its own yields no points. A loaded
  // profile is among these: its points come from a file, not from the panel's values.
  if (v.kind == kPanelProfileNone || v.kind == kPanelProfileLoaded || v.kind > kPanelProfileRadiusHeight) return;
  TProfileShapeParams p;
  p.kind = v.kind;  // the panel's kinds 1-7 are the shape kinds 1-7
  p.height = v.height;
  p.offset = v.startOffset;
  p.angle = v.angle;
  p.extension = v.runOut;
  p.endX = v.width;
  // The shape parameters have one first control point for both curve forms, while the panel stores
  // them apart. Choosing here lets the parabola and the Bezier curve keep their own entries when
  // the user changes between them.
  if (v.kind == kPanelProfileParabola) {
    p.controlX = v.parabolaX;
    p.controlY = v.parabolaY;
  } else {
    p.controlX = v.curve1X;
    p.controlY = v.curve1Y;
    p.control2X = v.curve2X;
    p.control2Y = v.curve2Y;
  }
  p.radius = v.radius;
  p.depth = v.radiusHeight;
  p.yScale = v.radiusThird;
  p.invert = v.invert ? 1 : 0;
  // A count of 0 or less is raised to 1 before it reaches the generator.
  GenerateShapeProfilePoints(p, points, std::max(1, curvePoints));
}

// The used values stand without gaps from the start of the list, and the first value at or below
// kFreeGuideLine ends them. Walking to that slot therefore also compares v with every value in
// use. With 0 in the list, adding 100 fills the second slot and returns true; adding 0 again
// returns false and changes nothing.
bool AddGuideLineValue(float* list, float v) {
  for (int i = 0; i < kGuideLinesManaged + 1 && i < kGuideLineSlots; ++i) {
    if (list[i] <= kFreeGuideLine) {
      // The loop may look one slot past the managed ones, but that slot is not filled: a full list
      // returns false.
      if (i >= kGuideLinesManaged) return false;
      list[i] = v;
      return true;
    }
    if (std::fabs(list[i] - v) <= kGuideLineTolerance) return false;
  }
  return false;
}

// Keeps the user's guide lines in a second parameter block before a frame replaces them. A set
// flag byte means a copy is waiting to be restored, so a second frame in a row does not overwrite
// the user's lines with those of the first frame.
void SaveGuideLinesOnce() {
  uint8_t copy[sizeof(TGuideLineBlock)] = {};
  GetParamBlock(kGuideCopyBlock, copy, sizeof copy);
  if (copy[kGuideCopyFlagByte] != 0) return;
  TGuideLineBlock block;
  ReadGuideLineBlock(block);
  std::memcpy(copy, &block, sizeof copy);
  // The flag lies inside the copied bytes, so it has to be set after the memcpy, which would
  // otherwise overwrite it.
  copy[kGuideCopyFlagByte] = 1;
  PutParamBlock(kGuideCopyBlock, copy, sizeof copy);
}

// The counterpart of SetFrameGuideLinesAndView: it puts back the saved guide lines, the layout
// area and the view, and empties the vector store.
void RestoreGuideLinesAndView() {
  uint8_t copy[sizeof(TGuideLineBlock)] = {};
  GetParamBlock(kGuideCopyBlock, copy, sizeof copy);
  if (copy[kGuideCopyFlagByte] != 0) {
    // Cleared before the bytes go back into the guide line block, so the mark does not travel with
    // them. The copy block is then stored with the cleared flag too, and the next frame saves the
    // lines afresh.
    copy[kGuideCopyFlagByte] = 0;
    TGuideLineBlock block;
    std::memcpy(&block, copy, sizeof block);
    WriteGuideLineBlock(block);
    UpdateGuideSnapFlag(block);
    PutParamBlock(kGuideCopyBlock, copy, sizeof copy);
  }
  // Runs even when no guide lines were saved. The redraw comes last because it uses the reloaded
  // area and should show the emptied store.
  ReloadLayoutArea();
  ClearVectorStore();
  RedrawOnLayoutArea();
}

void SetFrameGuideLinesAndView(float x1, float y1, float x2, float y2) {
  // A tenth of the size is added on each side as a margin: a frame from (0, 0) to (100, 50) is
  // shown from (-10, -5) to (110, 55).
  const float dx = (x2 - x1) / 10, dy = (y2 - y1) / 10;
  const uint8_t frame = LayoutArea.minCorner.type;
  LayoutArea.minCorner = TPointRecord{frame, x1 - dx, y1 - dy};
  LayoutArea.maxCorner = TPointRecord{kRecMaxCorner, x2 + dx, y2 + dy};
  // Has to come before the lines are cleared and written below, or the copy would hold the frame's
  // lines instead of the user's.
  SaveGuideLinesOnce();
  TGuideLineBlock block;
  ReadGuideLineBlock(block);
  // Taken out before ClearGuideLines and put back after it, so setting up a frame leaves this
  // setting as it was.
  const uint8_t catching = block.catching;
  ClearGuideLines(block);
  block.catching = catching;
  block.shown = 1;
  // The two edges in a direction become two lines. If they lie within kGuideLineTolerance of each
  // other, the second is refused as a duplicate and one line remains.
  AddGuideLineValue(block.xLines, x1);
  AddGuideLineValue(block.xLines, x2);
  AddGuideLineValue(block.yLines, y1);
  AddGuideLineValue(block.yLines, y2);
  WriteGuideLineBlock(block);
  UpdateGuideSnapFlag(block);
  RedrawOnLayoutArea();
}

// --- the forms -----------------------------------------------------------------------------------

bool EnterDiagonalProfile(TProfilePanelValues& v, uint8_t kind) {
  // The three kinds share these four fields and differ in title and picture. Values and kind go
  // into v after the form was accepted, so a cancelled form leaves v unchanged.
  TInputField fields[kInputFieldEntries];
  fields[0] = RealField(kMsgHeight, v.height, 0.01f, kSizeMax);
  fields[1] = RealField(kMsgStartOffset, v.startOffset, 0, kSizeMax);
  fields[2] = RealField(kMsgAngle, v.angle, 0, 89.99f);
  fields[3] = YesNoField(v.invert);
  const int16_t title = kind == kPanelProfileDiagonal ? kMsgDiagonalTitle : kMsgRadiusTitle;
  const char* picture = kind == kPanelProfileDiagonal ? "PolyDiagonal" : kind == kPanelProfileRadius ? "PolyRadius"
                                                                                                    : "PolyRadiusE";
  if (RunProfileForm(title, fields, 4, picture) == kFormCancelled) return false;
  v.height = fields[0].value;
  v.startOffset = fields[1].value;
  v.angle = fields[2].value;
  v.invert = YesNoFieldValue(fields[3]) == 'J' ? 1 : 0;
  // Both values have to be near zero: offset 0 with angle 5 stays as entered, while offset 0 with
  // angle 0 becomes offset 0.01 and is reported. The two radius kinds keep 0 and 0.
  if (kind == kPanelProfileDiagonal && v.startOffset < 0.001f && v.angle < 0.01f) {
    // A vertical drop from the origin is no curve: start a little right.
    v.startOffset = 0.01f;
    ShowMessageNumber(kMsgStartOffsetRaised);
  }
  v.kind = kind;
  return true;
}

bool EnterRadiusHeightProfile(TProfilePanelValues& v) {
  // The panel structure is packed, so its floats cannot be bound to references. The dialog works
  // on these copies, which also keeps v unchanged when it is cancelled.
  float r = v.radius, h = v.radiusHeight, t = v.radiusThird;
  if (!AskRadiusAndHeight(r, h, t)) return false;
  v.radius = r;
  v.radiusHeight = h;
  v.radiusThird = t;
  // This dialog does not ask for these three, but BuildProfilePoints hands them to the generator.
  // Without the reset, values left by another form would alter the shape.
  v.startOffset = 0;
  v.runOut = 0;
  v.invert = 0;
  v.kind = kPanelProfileRadiusHeight;
  return true;
}

namespace {

// A control point value of the curve forms, after height, start offset and
// width.
struct TControlValue {
  int16_t caption;
  // A pointer to member, so one list of controls serves both to fill the fields and to take the
  // values back.
  float TProfilePanelValues::*value;
};

// The form of a curve kind: height, start offset, width, its control values
// and the turn; OK takes them (control points clamped before and after).
bool EnterControlPointProfile(TProfilePanelValues& v, int16_t title, const char* help,
                              std::initializer_list<TControlValue> controls, uint8_t kind) {
  // Works on v itself, so the form starts with points inside the frame, and the clamped values
  // stay in v even when the form is cancelled.
  ClampControlPoints(v);
  TInputField fields[kInputFieldEntries];
  fields[0] = RealField(kMsgHeight, v.height, 0.01f, kSizeMax);
  fields[1] = RealField(kMsgStartOffset, v.startOffset, 0, kSizeMax);
  fields[2] = RealField(kMsgCurveWidth, v.width, 0, kSizeMax);
  // Fields 0 to 2 are fixed, the controls follow from 3 and the turn comes last. The parabola has
  // controls at 3 and 4 and the turn at 5, six fields in all; the Bezier curve has controls at 3
  // to 6 and the turn at 7, eight fields.
  int n = 3;
  for (const TControlValue& c : controls) fields[n++] = RealField(c.caption, v.*c.value, 0, kSizeMax);
  fields[n] = YesNoField(v.invert);
  if (RunProfileForm(title, fields, n + 1, help) == kFormCancelled) return false;
  v.height = fields[0].value;
  v.startOffset = fields[1].value;
  v.width = fields[2].value;
  // The second pass has to run through the controls in the same order as the first, and n then
  // again stands at the turn field.
  n = 3;
  for (const TControlValue& c : controls) v.*c.value = fields[n++].value;
  v.invert = YesNoFieldValue(fields[n]) == 'J' ? 1 : 0;
  // The control fields accept values up to kSizeMax, not up to the frame, so an x of 150 typed for
  // a frame 100 wide is cut to 100 here.
  ClampControlPoints(v);
  v.kind = kind;
  return true;
}

}  // namespace

bool EnterParabolaProfile(TProfilePanelValues& v) {
  return EnterControlPointProfile(v, kMsgParabolaTitle, "PolyParabel",
                                  {{kMsgControlX, &TProfilePanelValues::parabolaX},
                                   {kMsgControlY, &TProfilePanelValues::parabolaY}},
                                  kPanelProfileParabola);
}

bool EnterBezierProfile(TProfilePanelValues& v) {
  return EnterControlPointProfile(v, kMsgCurveTitle, "PolyBezier",
                                  {{kMsgControlX, &TProfilePanelValues::curve1X},
                                   {kMsgControlY, &TProfilePanelValues::curve1Y},
                                   {kMsgControl2X, &TProfilePanelValues::curve2X},
                                   {kMsgControl2Y, &TProfilePanelValues::curve2Y}},
                                  kPanelProfileCurve);
}

// --- saving --------------------------------------------------------------------------------------

namespace {

// The records of the file without path header records, written to the
// user's file in one piece: all of them. The generators read the first
// kProfilePointMax of a profile; a longer curve is said to count only so far.
bool CopyProfileWithoutHeaders(const std::string& source, const std::string& target) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(source, -1, records)) return false;
  // Records of types other than the three kept ones are dropped, not converted. Arcs and curves
  // therefore have to be turned into points before the file comes here.
  std::vector<TVectorRecord> kept;
  kept.reserve(records.size());
  for (const TVectorRecord& r : records)
    if (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRec3DPoint) kept.push_back(r);
  // The message text states the limit as a number, so changing the constant stops the build until
  // the text is brought into line.
  static_assert(kProfilePointMax == 2000, "message 5017 names the count");
  if (kept.size() > size_t(kProfilePointMax)) ShowTitledMessage(Msg(kMsgProfileTooLong) + "\r\n" + target);
  // The target's name decides the record format. For a point file the z values are dropped.
  if (ProfileCurveRecordSize(target) == sizeof(TPointRecord)) {
    std::vector<TPointRecord> points;
    points.reserve(kept.size());
    for (const TVectorRecord& r : kept) points.push_back(TPointRecord{r.type, r.x, r.y});
    return WriteCurveFileInOnePiece(target, points.data(), points.size() * sizeof(TPointRecord), true);
  }
  return WriteCurveFileInOnePiece(target, kept.data(), kept.size() * sizeof(TVectorRecord), true);
}

// An empty string is the sign of a cancelled dialog, so chosen starts empty.
std::string AskSaveName(const std::string& folder) {
  std::string chosen;
  RunFileDialog(folder, "", kFileDialogKind, chosen, 1);
  return chosen;
}

}  // namespace

bool SaveProfileToProject(const std::string& file, TProfilePanelValues& values) {
  const std::string chosen = AskSaveName(ProjectFolder());
  if (chosen.empty()) {
    // The caller's values are changed here: RunProfileGeneratorPanel writes them to block 45 on
    // leaving, so after a cancelled save the block says that there is no profile. A failed write
    // returns false too but leaves the kind.
    values.kind = kPanelProfileNone;
    return false;
  }
  return CopyProfileWithoutHeaders(file, chosen);
}

// --- the panel -----------------------------------------------------------------------------------

namespace {

constexpr int kProfilePanelWidth = 144;
// The pitch is the button height plus a gap of 4. The inset applies on both sides, so a panel 144
// wide has buttons 88 wide.
constexpr int kPanelButtonHeight = 56, kPanelButtonPitch = 60, kPanelButtonTop = 30, kPanelButtonInset = 28;
constexpr int kPanelPreviewWidth = 232, kPanelPreviewHeight = 144, kPanelPreviewTop = 321;
// The position in this list is the button number that RunShapeButton switches on, so both have to
// keep the same order, and kShapeButtons has to match the length.
constexpr const char* kProfileButtons[] = {"PolyDiagonal", "PolyRadius", "PolyRadiusE",
                                           "PolyRadiusSW", "PolyParabel", "PolyBezier"};
constexpr int kShapeButtons = 6;

// Shows the built profile beside the panel while it is saved.
void PreviewAndSaveProfile(TProfileCurveBlock& block) {
  std::vector<TVectorRecord> points;
  BuildProfilePoints(block.panel, points, kProfileCurvePoints);
  // Written before the popup opens because the preview and the save both read the profile from
  // this file.
  WriteVectorRecords(kProfileScratchFile, points.data(), points.size(), false);
  TPopupFrame frame;
  frame.right = int16_t(DrawingArea.x2);
  frame.left = int16_t(std::max(0, DrawingArea.x2 - kPanelPreviewWidth));
  frame.top = int16_t(kPanelPreviewTop);
  frame.bottom = int16_t(kPanelPreviewTop + kPanelPreviewHeight);
  frame.lines = int16_t(LinesForHeight(kPanelPreviewHeight + 2));
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, " ", frame.bottom);
  // The preview paints relative to its clip window.
  const int x1 = frame.left + 4, y1 = frame.top + 28, x2 = frame.right - 4, y2 = frame.bottom - 4;
  // The preview box starts at 0, 0 and so carries a size, not a screen position. For a popup 232
  // by 144 the inner area is 224 by 112, which gives the box the corner 223, 111.
  SetClipWindow(x1 + 1, y1 + 1, x2, y2);
  DrawVectorFilePreview(kProfileScratchFile, TBox{1, 0, 0, int16_t(x2 - x1 - 1), int16_t(y2 - y1 - 1)}, -1, false);
  // The clip window goes back to the client area before the save dialog, so that later drawing is
  // not cut to the preview.
  ClipToClientArea();
  SaveProfileToProject(kProfileScratchFile, block.panel);
  ClosePopupFrame(frame);
}

// Runs the form of profile button b (0-5); true when accepted.
bool RunShapeButton(int b, TProfilePanelValues& v) {
  switch (b) {
    case 0: return EnterDiagonalProfile(v, kPanelProfileDiagonal);
    case 1: return EnterDiagonalProfile(v, kPanelProfileRadius);
    case 2: return EnterDiagonalProfile(v, kPanelProfileRadiusE);
    case 3: return EnterRadiusHeightProfile(v);
    case 4: return EnterParabolaProfile(v);
    default: return EnterBezierProfile(v);
  }
}

}  // namespace

// Shows the buttons, waits for one choice, carries it out and closes. Block 45 is written on every
// way out, a cancel included, so the stored kind tells what this run ended with.
void RunProfileGeneratorPanel(int mode) {
  EraseMouseCursor();
  // Mode 2 has the six shapes alone. The other modes add a seventh button: setting up the drawing
  // frame in mode 0, loading a curve file otherwise.
  const int buttons = mode == 2 ? kShapeButtons : kShapeButtons + 1;
  const int bodyHeight = buttons * kPanelButtonPitch;
  TPopupFrame frame;
  frame.right = int16_t(DrawingArea.x2);
  frame.left = int16_t(std::max(0, DrawingArea.x2 - kProfilePanelWidth));
  // With seven buttons the body is 420 high. For a drawing area ending at 768 the panel runs from
  // 266 to 720; in an area too low for it the top stays at 0.
  frame.top = int16_t(std::max(0, DrawingArea.y2 - bodyHeight - 82));
  frame.bottom = int16_t(frame.top + bodyHeight + 34);
  frame.lines = int16_t(LinesForHeight(bodyHeight + 36));
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, Msg(kMsgPanelTitle), frame.bottom);
  TBox boxes[1 + kShapeButtons + 1];
  // Box 0 is the close button, so button i lies in box i + 1.
  boxes[0] = TBox{1, int16_t(frame.right - 26), int16_t(frame.top + 4), int16_t(frame.right - 4),
                  int16_t(frame.top + 26)};
  DrawIconButton(" ", "Abbruch", boxes[0], 0, 274, 260);
  for (int i = 0; i < buttons; ++i) {
    const char* picture = i < kShapeButtons ? kProfileButtons[i] : mode == 0 ? "PolyDraw" : "PolyDisk";
    const int y = frame.top + kPanelButtonTop + i * kPanelButtonPitch;
    boxes[i + 1] = TBox{1, int16_t(frame.left + kPanelButtonInset), int16_t(y), int16_t(frame.right - kPanelButtonInset),
                        int16_t(y + kPanelButtonHeight)};
    DrawIconButton(" ", picture, boxes[i + 1], 0, 274, 260);
  }
  // The scratch file is emptied and the kind reset before the choice, so a cancelled panel leaves
  // no profile from an earlier run behind.
  EmptyVectorFile(kProfileScratchFile);
  TProfileCurveBlock block;
  ReadPanelValues(block);
  block.panel.kind = kPanelProfileNone;
  // The press that brought up the panel has to end first, or it could count as a click on a
  // button.
  WaitForMouseRelease();
  int hit = 0;
  // The hit number is one-based: 1 is the close button and 2 the first profile button. Escape or a
  // close request ends the loop with 0. Waiting for a message between the tests keeps the loop
  // from spinning.
  while (hit == 0 && !CloseRequested) {
    if (PollKeyPressed() && ReadNextKey() == 27) break;
    hit = HitTestButtons(boxes, buttons + 1);
    if (hit == 0) WaitForWindowMessage();
  }
  WaitForMouseRelease();
  // 0 and 1 both mean leaving without a choice; from 2 on, the button number is the hit less 2.
  if (hit >= 2) {
    const int b = hit - 2;
    DrawIconButton(" ", b < kShapeButtons ? kProfileButtons[b] : "PolyDraw", boxes[hit - 1], 1, 274, 260);
    if (b < kShapeButtons) {
      if (RunShapeButton(b, block.panel)) {
        // The diagonal, parabola and Bezier forms do not ask for the run-out, so a value left in
        // the block is removed before the profile is built.
        block.panel.runOut = 0;
        // Stores the accepted values before the save dialog opens. The write at the end of the
        // panel then picks up the kind, which a cancelled save resets.
        WriteProfileCurveBlock(block);
        PreviewAndSaveProfile(block);
      }
    } else if (mode == 0) {
      // SetUpProfileDrawingFrame reads block 45 anew and writes the new frame into it. This copy
      // has to be stored before that, and the return skips the final write, which would put the
      // old frame back.
      WriteProfileCurveBlock(block);
      ClosePopupFrame(frame);
      SetUpProfileDrawingFrame();
      return;
    } else {
      std::string name;
      LoadProfileCurveFromProject(kProfileScratchFile, name, 255);
      if (!name.empty()) block.panel.kind = kPanelProfileLoaded;
    }
  }
  WriteProfileCurveBlock(block);
  ClosePopupFrame(frame);
}

void SetUpProfileDrawingFrame() {
  TProfileCurveBlock block;
  ReadPanelValues(block);
  TInputField fields[kInputFieldEntries];
  // The form starts with the present frame. A block with an empty or reversed frame starts at 0.1
  // instead, inside the field's limits.
  fields[0] = RealField(kMsgHeight, std::clamp(FrameHeight(block.panel), kFrameSizeMin, kSizeMax), kFrameSizeMin,
                        kSizeMax);
  fields[1] = RealField(kMsgWidth, std::clamp(FrameWidth(block.panel), kFrameSizeMin, kSizeMax), kFrameSizeMin,
                        kSizeMax);
  if (RunInputFormWithPicture(Msg(kMsgDrawFrameTitle), fields, 2, kFormPictureWidth, kFormPictureHeight,
                              "PolyDraw") == kFormCancelled)
    return;
  const float height = fields[0].value, width = fields[1].value;
  // A frame entered here has its lower left corner at the origin, unlike one taken from a loaded
  // curve, which keeps the curve's own position.
  block.panel.frameX1 = 0;
  block.panel.frameY1 = 0;
  block.panel.frameX2 = width;
  block.panel.frameY2 = height;
  WriteProfileCurveBlock(block);
  SetFrameGuideLinesAndView(0, 0, width, height);
}

// --- the menu entries ------------------------------------------------------------------------------

void FitViewToLoadedProfile() {
  // The menu calls this after the load dialog whatever its outcome, so the record count decides:
  // below two records there is no curve, and frame, guide lines and view stay as they are.
  if (CountFileRecords(kVectorStoreFile) < 2) return;
  StoreHoldsData = 1;
  TVectorExtentsPair e{};
  ReadFileExtents(kVectorStoreFile, e);
  TProfileCurveBlock block;
  ReadPanelValues(block);
  // The extents become the drawing frame, which later also limits the control points of the curve
  // forms. A curve from (0, 0) to (40, 12) is then shown from (-4, -1.2) to (44, 13.2).
  block.panel.frameX1 = e.minCorner.x;
  block.panel.frameY1 = e.minCorner.y;
  block.panel.frameX2 = e.maxCorner.x;
  block.panel.frameY2 = e.maxCorner.y;
  WriteProfileCurveBlock(block);
  SetFrameGuideLinesAndView(e.minCorner.x, e.minCorner.y, e.maxCorner.x, e.maxCorner.y);
}

namespace {

// The profile check of the marked curve: its arcs and curves count as the
// points along them, as the thinning before the save makes them.
bool SelectionRisesInX(const std::string& file) {
  // A file without arcs or curves is checked directly. Otherwise the conversion is done on a copy
  // in memory, so the check leaves the file as it is.
  if (!FileHoldsCurveRecords(file)) return CheckProfileRisesInX(file);
  std::vector<TVectorRecord> records;
  ReadVectorRecords(file, -1, records);
  return CheckProfileRecordsRiseInX(ConvertRecordsToLines(records));
}

}  // namespace

void SaveSelectionAsProfile(const std::string& file) {
  // The profile check stands last because it draws a marker and shows a message on a fault; an
  // empty store or a single record ends quietly before it.
  if (StoreHoldsData == 0 || CountFileRecords(file) <= 1 || !SelectionRisesInX(file)) return;
  // The name is asked before the file is changed, so cancelling leaves the selection as it was.
  const std::string chosen = ChooseFileInKeptFolder(kSaveFolderBlock, "", kFileDialogKind, 1);
  if (chosen.empty()) return;
  // Works on the file in place. It has to come before the copy, which drops arc and curve records,
  // and before the extents, which are to describe the thinned curve.
  OptimizeVectorFile(file, 2, 0, kThinningSilent, 0.0002667, 0.001, 0.000254 * 0.000254, 0.001, 0.0001);
  DrawPanelBackground();
  TVectorExtentsPair e{};
  ReadFileExtents(file, e);
  // Compares the lower left corner of the extents with the origin, not the first point. A curve
  // whose corner is (12.5, 0) is moved by (-12.5, 0) if the user agrees; otherwise it is saved
  // where it lies.
  if (std::fabs(e.minCorner.x) > kOriginTolerance || std::fabs(e.minCorner.y) > kOriginTolerance) {
    if (AskYesNo(Msg(kMsgCurveNotAtOrigin) + "\r\n" + Msg(kMsgMoveToOrigin)) != 0) {
      // The shift changes the file itself, not just the saved copy, so the view is drawn again
      // afterwards.
      TransformFileCoordinates(file, 0, 0, -double(e.minCorner.x), -double(e.minCorner.y), kTransformShift);
      ZoomToAll(GetCurrentLayerFileName(), ViewKind);
    }
  }
  CopyProfileWithoutHeaders(file, chosen);
  // Comes after the copy because it empties the vector store.
  RestoreGuideLinesAndView();
}

bool FrameContoursAreClosed(const std::vector<TVectorRecord>& records) {
  if (records.empty()) return false;
  size_t start = 0;
  // Runs one step past the last record so that the last contour is tested as well. For start (0,
  // 0), (10, 0), (5, 8), (0, 0) the test falls at i = 4 and compares records 0 and 3, which agree.
  for (size_t i = 0; i <= records.size(); ++i) {
    const bool end = i == records.size() || (i > 0 && records[i].type == kRecContourStart);
    if (i < records.size() && records[i].type != kRecContourStart && records[i].type != kRecLinePoint) return false;
    if (!end) continue;
    const TVectorRecord& a = records[start];
    const TVectorRecord& b = records[i - 1];
    // Refuses records that do not begin with a contour start, and a contour of a single record,
    // which would otherwise agree with itself.
    if (a.type != kRecContourStart || i - start < 2) return false;
    if (std::fabs(double(a.x) - b.x) > 0.001 || std::fabs(double(a.y) - b.y) > 0.001) return false;
    start = i;
  }
  return true;
}

void MakeFrameFromSelection() {
  if (!EnsureSelectionInStore()) return;
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kVectorStoreFile, -1, records);
  // A frame may be drawn with arcs and curves: it closes along them.
  if (HoldsCurveRecords(records)) records = ConvertRecordsToLines(records);
  // Both refusals return before the frame contour file is written, so an earlier frame is kept.
  if (!FrameContoursAreClosed(records)) {
    ShowMessageNumber(kMsgFrameNotClosed);
    return;
  }
  if (CheckPathSelfIntersections(kVectorStoreFile, 0, 0)) return;  // reported with message 1616
  JoinPathEnds(kVectorStoreFile, 0, true, 0.0);
  ReverseFileContours(kVectorStoreFile, kFrameColour);
  SnapVectorFileToGrid(kVectorStoreFile, 0, kFrameGrid);
  // The frame is copied after joining, reversing and snapping. This file is what the fourth menu
  // entry depends on and what LoadFrameContour reads.
  CopyOrAppendRecordFile(kVectorStoreFile, kFrameContourFile, kCopyNew, 0);
  DrawPanelBackground();
}

// --- the menu ------------------------------------------------------------------------------------

namespace {

// The place in this list, counted from 1, is the result that RunProfileCurveMenu switches on.
constexpr TPopupEntry kMenuEntries[] = {
    {1619, "GRENZEN"}, {1620, "IMPORT"}, {1621, "EXPGRAFI"}, {1622, "IMPORT"}, {1623, "EXPGRAFI"}};
constexpr uint8_t kEntryGreyed = 3;

void LoadFrameContour() {
  if (CountFileRecords(kFrameContourFile) <= 0) return;
  // The copy below replaces the contents of the store file, so what the store holds goes to the
  // current layer first.
  FlushVectorStoreToCurrentLayer();
  CopyOrAppendRecordFile(kFrameContourFile, kVectorStoreFile, kCopyNew | kCopyDraw, kFrameColour);
  StoreHoldsData = 1;
}

}  // namespace

void RunProfileCurveMenu() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = Msg(kMsgMenuTitle);
  SetPopupEntries(list, kMenuEntries);
  const bool frameThere = CountFileRecords(kFrameContourFile) > 0;
  // The states count from 0, so index 3 is the fourth entry. The switch tests frameThere again
  // before loading.
  if (!frameThere) list.states[3] = kEntryGreyed;
  list.result = 1;
  ShowPopupMenu(list);
  switch (list.result) {
    case 1: RunProfileGeneratorPanel(0); break;
    case 2: {
      // Has to run before the load, which writes the chosen curve into the same store file.
      FlushVectorStoreToCurrentLayer();
      std::string name;
      LoadProfileCurveFromProject(kVectorStoreFile, name, 255);
      FitViewToLoadedProfile();
      break;
    }
    case 3:
      if (EnsureSelectionInStore()) SaveSelectionAsProfile(kVectorStoreFile);
      break;
    case 4:
      if (frameThere) LoadFrameContour();
      break;
    case 5: MakeFrameFromSelection(); break;
    default: break;
  }
}
