// The profile curve chooser and editor; see profile_curve_editor.h.
// Sections: layout and limits, drawing, fields, the event loop, choosing.
#include "relief/operations/profile_curve_editor.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <span>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_value_panel.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "view/character_cells.h"

namespace {

// Lets the user pick a profile curve and edit it through five numbers: end height, start value,
// width and two angles. ChooseProfileCurve reads block 45 and hands the editor a pointer into it,
// so edits land in that copy and reach the parameter file only when the block is written after OK.
// RunProfileCurveEditor loads the file's values, clamps them, takes the snapshot for the unchanged
// test and then runs the field loop, in that order. The value panel reaches the values only
// through callbacks set up over one TEditor, which clicks, drawing and saving share.
constexpr int16_t kMsgEditorCaption = 2168;
constexpr int16_t kMsgFieldCaptions[5] = {2169, 2170, 2171, 2172, 2173};
constexpr int16_t kMsgSpinCaptions[5] = {2165, 2166, 2167, 568, 569};
constexpr int16_t kMsgTakeOpened = 1936;
constexpr float kValueSpinStep = 0.05f;
constexpr float kAngleSpinStep = 1.0f;
constexpr int kValueCount = 5;

// Box indices of TProfileEditorLayout besides the shared ones.
constexpr int kTakeOpenedBox = kEditorFirstField + kValueCount, kPreviewBox = kTakeOpenedBox + 1;

constexpr int16_t kTextColour = 274;
constexpr int16_t kButtonFace = 260;
constexpr int16_t kHandleColour = 4;
constexpr int16_t kLastSegmentColour = 1;

// The value limits: [value][kind 0 or falling].
struct TValueLimits {
  float min, max;
};
// Both tables use the index order of GetValue and SetValue. Sizes have the same limits for every
// kind, while the angle ranges change sign: a start angle of 45 is valid for a rising curve, but
// the falling table clamps it to 0.
constexpr TValueLimits kRisingLimits[kValueCount] = {{0.01f, 1000}, {0, 1000}, {0.01f, 1000}, {0, 90}, {-90, 90}};
constexpr TValueLimits kFallingLimits[kValueCount] = {{0.01f, 1000}, {0, 1000}, {0.01f, 1000}, {-90, 0}, {0, 90}};

// The values are a packed record: read and written by copy, never bound
// to a reference.
float GetValue(const TProfileEditorValues& v, int i) {
  assert(i >= 0 && i < kValueCount);
  // This order is the index used by the limits, captions and spin steps, so a new value must be
  // added at the same place in all of them.
  const float fields[kValueCount] = {v.endHeight, v.startValue, v.width, v.startAngle, v.endAngle};
  return fields[i];
}

void SetValue(TProfileEditorValues& v, int i, float x) {
  assert(i >= 0 && i < kValueCount);
  switch (i) {
    case 0: v.endHeight = x; break;
    case 1: v.startValue = x; break;
    case 2: v.width = x; break;
    case 3: v.startAngle = x; break;
    default: v.endAngle = x; break;
  }
}

// Exact comparison is enough here, because the kept values are a plain copy taken after clamping;
// a value that was never touched stays equal.
bool SameValues(const TProfileEditorValues& a, const TProfileEditorValues& b) {
  return a.endHeight == b.endHeight && a.startValue == b.startValue && a.width == b.width &&
         a.startAngle == b.startAngle && a.endAngle == b.endAngle;
}

// The name and the values belong to the caller and are changed in place, also when the editor ends
// with cancel. The panel callbacks hold a reference to this object, so it must stay where it is
// once SetUpValuePanel has run.
struct TEditor {
  std::string& name;
  int maxLength;
  TProfileEditorValues& values;
  int kind;
  TProfileEditorValues kept{};  // the values of the unchanged test
  TProfileEditorLayout layout;
  TProfileValuePanel panel{};
};

// --- drawing -------------------------------------------------------------------------------------

void DrawProfileEditorPreview(const TEditor& e) {
  const TBox& box = e.layout.boxes[kPreviewBox];
  // The field is cleared before the curve is built, so values that give no curve leave an empty
  // white box, not the previous picture.
  DrawWhiteField(box.x1, box.y1, box.x2, box.y2, 0);
  std::vector<TVectorRecord> points;
  float handle = 0;
  TVectorRecord controls[4] = {};
  if (!BuildEditorProfileCurve(e.values, e.kind, points, &handle, controls)) return;
  const TVectorRecord last = points.back();
  // A level stretch of half the handle length continues the curve past its end: with the last x at
  // 10 and a handle of 4 it runs to 12. It takes part in the fit, as do the control points, so
  // that they count in the scale as well.
  const TVectorRecord beyond{kRecLinePoint, last.x + handle / 2, last.y, 0};
  TPreviewFit fit;
  if (!FitProfilePreview(box, {std::span(&beyond, 1), points, controls}, fit)) return;
  auto sx = [&fit](float x) { return fit.X(x); };
  auto sy = [&fit](float y) { return fit.Y(y); };
  SetPenColor(kHandleColour);
  for (int h = 0; h < 2; ++h) {
    // The handles run from the curve ends to their control points: 0 to 1 at the start and 3 to 2
    // at the end, in the order BuildEditorProfileCurve fills them.
    const TVectorRecord& from = controls[h == 0 ? 0 : 3];
    const TVectorRecord& to = controls[h == 0 ? 1 : 2];
    DrawScreenLine(sx(from.x), sy(from.y), sx(to.x), sy(to.y));
    DrawFrameRect(sx(to.x) - 2, sy(to.y) - 2, sx(to.x) + 2, sy(to.y) + 2);
  }
  SetPenColor(kTextColour);
  MoveToScreenPoint(sx(points[0].x), sy(points[0].y));
  for (size_t i = 1; i < points.size(); ++i) LineToScreenPoint(sx(points[i].x), sy(points[i].y));
  SetPenColor(kLastSegmentColour);
  DrawScreenLine(sx(last.x), sy(last.y), sx(beyond.x), sy(beyond.y));
  const std::string caption = FormatRealText(3, 3, e.values.width) + "mm x " +
                              FormatRealText(3, 3, e.values.endHeight) + "mm";
  SetPenColor(kTextColour);
  // Right-aligned by the measured width, ending 4 pixels inside the box.
  DrawScreenText(box.x2 - 4 - MeasureScreenTextWidth(caption), box.y2 - 18, caption);
}

void DrawTakeOpenedButton(const TEditor& e, bool pressed) {
  DrawCaptionButton(GetMessageText(kMsgTakeOpened, -39), e.layout.boxes[kTakeOpenedBox], kButtonFace,
                    pressed ? 1 : 0, kTextColour);
}

void RedrawProfileEditor(const TEditor& e) {
  DrawProfileEditorPanel(e.panel, e.layout.boxes[kEditorPanelBox], GetMessageText(kMsgEditorCaption, -39), e.name);
  DrawTakeOpenedButton(e, false);
}

// --- fields --------------------------------------------------------------------------------------

// The boxes of the layout and the value column of the panel.
void LayOutEditor(TProfileEditorLayout& layout, TProfileValuePanel& p) {
  LayOutProfileEditorPanel(kProfileEditorWidth, kProfileEditorTop, kProfileEditorBottom, kValueCount, layout.boxes,
                           kPreviewBox, p);
  layout.firstFieldRow = p.firstFieldRow;
  layout.fieldColumn = p.fieldColumn;
  layout.labelColumn = p.labelColumn;
  const TBox& panel = layout.boxes[kEditorPanelBox];
  // The button takes the cell row right below the last field, with 16 pixels to a row. With the
  // first field in row 10 it lies in row 15, from y 242 to 262.
  const int takeRow = layout.firstFieldRow + kValueCount;
  layout.boxes[kTakeOpenedBox] = TBox{1, int16_t(panel.x1 + 8), int16_t(takeRow * 16 + 2), int16_t(panel.x2 - 8),
                                      int16_t(takeRow * 16 + 22)};
}

// Connects the shared value panel to this editor. Each callback reads e when it is called, so
// values loaded later from another file show up without setting the panel up again.
void SetUpValuePanel(TEditor& e) {
  TProfileValuePanel& p = e.panel;
  LayOutEditor(e.layout, p);
  p.get = [&e](int i) { return GetValue(e.values, i); };
  p.set = [&e](int i, float v) { SetValue(e.values, i, v); };
  p.limits = [&e](int i, float& min, float& max) { GetProfileValueLimits(e.kind, i, min, max); };
  // Indices 0 to 2 are lengths and step by 0.05, 3 and 4 are angles and step by 1.
  p.spinStep = [](int i) { return i < 3 ? kValueSpinStep : kAngleSpinStep; };
  p.caption = [](int i) { return GetMessageText(kMsgFieldCaptions[i], -39); };
  p.spinCaption = [](int i) { return GetMessageText(kMsgSpinCaptions[i], -39); };
  p.drawPreview = [&e] { DrawProfileEditorPreview(e); };
}

// --- the event loop ------------------------------------------------------------------------------

// A name chosen by "OEFFNEN": its values are loaded; a header that does not
// fit the kind ends the editor with the opened file taken as it is.
uint8_t OpenFromEditor(TEditor& e) {
  std::string opened;
  OpenProfileCurveFile(opened, e.maxLength);
  // Nothing usable was opened: name and values stay as they were.
  if (opened.empty()) return kProfileEditorRunning;
  e.name = opened;
  bool ok = true;
  LoadProfileParamsFromFile(e.values, e.kind, ok, e.name);
  if (!ok) return kProfileEditorTakeOpened;
  ClampProfileEditorValues(e.values, e.kind);
  // The snapshot follows the clamping, so a file that was opened and not edited counts as
  // unchanged on OK.
  e.kept = e.values;
  RedrawProfileEditor(e);
  return kProfileEditorRunning;
}

void SaveProfileCurveAs(TEditor& e) {
  std::string chosen;
  AskProfileCurveSaveName(chosen, e.maxLength);
  // An empty name means that no file was chosen; then only the panel is redrawn.
  if (!chosen.empty()) {
    e.name = chosen;
    // The dialog asked before replacing a file: written without asking again.
    if (e.kind == kProfileKindFallingOwn) SaveProfileCurveByKind(e.values, kProfileKindFalling, true, e.maxLength, e.name);
    else WriteProfileCurveFile(e.values, e.kind, e.kind, true, e.name);
  }
  RedrawProfileEditor(e);
}

// A left click: the result it gives, with current the field it makes current.
uint8_t HandleProfileEditorClick(TEditor& e, int& current) {
  // The position is copied before the wait, since the mouse may move until the button is released.
  const int x = MouseX, y = MouseY;
  WaitForMouseRelease();
  const int hit = HitProfileEditorBox(e.layout.boxes, kEditorCancelBox, kTakeOpenedBox, x, y);
  switch (hit) {
    case kEditorCancelBox: return kProfileEditorCancel;
    case kEditorOkBox: return kProfileEditorOk;
    case kEditorSaveAsBox: SaveProfileCurveAs(e); return kProfileEditorRunning;
    case kEditorOpenBox: return OpenFromEditor(e);
    case kEditorHelpBox: OpenHelpTopic(kProfileEditorHelpTopic); return kProfileEditorRunning;
    case kTakeOpenedBox: {
      DrawTakeOpenedButton(e, true);
      // False when there is no opened file to take; the editor then goes on.
      const bool taken = TakeOpenedProfileCurve(e.name, e.maxLength);
      DrawTakeOpenedButton(e, false);
      return taken ? kProfileEditorTakeOpened : kProfileEditorRunning;
    }
    case 0: return kProfileEditorRunning;
    // What remains are the value fields, boxes 6 to 10: a hit on box 8 makes value 2, the width,
    // current.
    default: current = hit - kEditorFirstField; return kProfileEditorRunning;
  }
}

}  // namespace

// --- layout and limits ---------------------------------------------------------------------------

void LayOutProfileEditor(TProfileEditorLayout& layout) {
  TProfileValuePanel panel;
  LayOutEditor(layout, panel);
}

void GetProfileValueLimits(int kind, int i, float& min, float& max) {
  assert(i >= 0 && i < kValueCount);
  // Every kind except the rising one uses the falling table, so both falling kinds share their
  // limits.
  const TValueLimits& l = kind == kProfileKindRising ? kRisingLimits[i] : kFallingLimits[i];
  min = l.min;
  max = l.max;
}

void ClampProfileEditorValues(TProfileEditorValues& values, int kind) {
  for (int i = 0; i < kValueCount; ++i) {
    float min = 0, max = 0;
    GetProfileValueLimits(kind, i, min, max);
    const float v = GetValue(values, i);
    // A not-a-number value would pass through std::clamp unchanged, since its comparisons are
    // false, hence the test before it. An end height of 0 becomes 0.01.
    SetValue(values, i, std::isfinite(v) ? std::clamp(v, min, max) : min);
  }
}

void RunProfileCurveEditor(std::string& name, int maxLength, TProfileEditorValues& values, uint8_t& result,
                           int kind) {
  TEditor e{name, maxLength, values, kind, {}, {}, {}};
  bool ok = true;
  // The flag is not needed here: a missing file, an old format or a wrong kind leaves the values
  // as passed in, and the editor starts from those.
  LoadProfileParamsFromFile(values, kind, ok, name);
  ClampProfileEditorValues(values, kind);
  e.kept = values;
  SetUpValuePanel(e);
  const auto redraw = [&e] { RedrawProfileEditor(e); };
  // No field is current at first: the editor waits for a click.
  result = RunInProfileEditorFrame(e.layout.boxes[kEditorPanelBox], redraw, [&] {
    return RunProfilePanelFields(e.panel, -1, [&e](int& current) { return HandleProfileEditorClick(e, current); },
                                 redraw);
  });
  if (result != kProfileEditorOk) return;
  // A name without a folder or drive is completed against the project folder first, so that the
  // existence test and the save use the same file.
  if (name.find_first_of("\\:") == std::string::npos) ResolveProjectCurveFile(name, maxLength);
  if (name.empty() || (SameValues(values, e.kept) && TestFileExists(name) != 0)) return;
  // This kind is drawn with the falling shape but stored under its own parameter marker, which
  // SaveProfileCurveByKind takes care of. The other kinds go through SaveProfileCurvePli, which
  // asks before replacing a file and may change the name.
  if (kind == kProfileKindFallingOwn) SaveProfileCurveByKind(values, kProfileKindFalling, true, maxLength, name);
  else SaveProfileCurvePli(values, kind, true, maxLength, name);
}

// --- choosing ------------------------------------------------------------------------------------

void ChooseProfileCurve(std::string& name, int maxLength, const TPreviewBox& previewBox, int kind) {
  MakeNewProfileCurveName(name, maxLength, kind == kProfileKindFallingOwn ? kProfileKindFalling : kind);
  TProfileCurveBlock block;
  ReadProfileCurveBlock(block);
  // Kept for cancel, because opening a file in the editor writes block 45 at once.
  const TProfileCurveBlock asRead = block;
  TProfileEditorValues* values = ProfileValuesOfKind(block, kind);
  // An unknown kind has no values in the block, so no editor is opened.
  if (values == nullptr) return;
  uint8_t result = kProfileEditorCancel;
  RunProfileCurveEditor(name, maxLength, *values, result, kind);
  if (result == kProfileEditorTakeOpened) {
    // The name comes from block 45 as stored, and the local block is not written, so values edited
    // before the take are dropped.
    if (!TakeOpenedProfileCurve(name, maxLength)) return;
  } else if (result == kProfileEditorOk) {
    WriteProfileCurveBlock(block);
  } else {
    // A file opened in the editor before the cancel is not kept either.
    WriteProfileCurveBlock(asRead);
    return;
  }
  if (previewBox.x1 < previewBox.x2)
    ShowProfileCurvePreview(name, previewBox.x1, previewBox.x2, previewBox.y1, previewBox.y2);
}
