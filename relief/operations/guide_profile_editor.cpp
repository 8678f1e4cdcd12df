// The guide profile and its editor; see guide_profile_editor.h.
// Sections: values and layout; the curve; parameter records and files;
// drawing; fields; the event loop; the editor and the choice.
#include "relief/operations/guide_profile_editor.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_value_panel.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/help_texts.h"
#include "ui/spin_value.h"
#include "ui/text_files.h"
#include "view/character_cells.h"

namespace {

constexpr const char* kGuideWrongKindMessage = "Falscher Spiegelverlauf!";
constexpr int16_t kMsgGuideCurveExists = 120;  // with 121 and 122: replace the existing file?
constexpr int16_t kMsgGuideCurveReplace = 121;
constexpr int16_t kMsgGuideCurveOtherName = 122;
// ReadGuideProfileParamRecords picks records by these types, not by position. A type outside 135
// to 139, such as the 0 of an unfilled record, is passed over.
constexpr uint8_t kGuideTypeFormat = 135, kGuideTypeApex = 136, kGuideTypeLeft = 137, kGuideTypeRight = 138,
                  kGuideTypeAngles = 139;

// min and max serve both the field limits and the clamping of loaded values. min also replaces a
// value that is not a finite number.
struct TGuideValueRow {
  const char* caption;      // the field's caption
  const char* spinCaption;  // the spin popup's caption
  float min, max, step;
};
// The row order is the value index that GetGuideValue, SetGuideValue and the field boxes share, so
// a row moved here must move there too. The apex height starts at 0.01, so a clamped profile
// cannot have an apex of height 0.
constexpr TGuideValueRow kGuideValueRows[kGuideValueCount] = {
    {"H\x94he links HL [mm]", "HL", 0, 1000, 0.05f},
    {"Endwinkel links EWL  [\xF8]", "EWL", 0, 90, 1},
    {"H\x94he Scheitel HS [mm]", "HS", 0.01f, 1000, 0.05f},
    {"Scheitelwinkel links SWL  [\xF8]", "SWL", -90, 90, 1},
    {"Scheitelwinkel rechts SWR  [\xF8]", "SWR", -90, 90, 1},
    {"H\x94he rechts HR [mm]", "HR", 0, 1000, 0.05f},
    {"Endwinkel rechts EWR  [\xF8]", "EWR", 0, 90, 1},
};

// HandleGuideEditorClick subtracts kGuideFirstField from the hit box to get a value index. The
// build stops if that numbering parts from the shared editor's.
static_assert(kGuideFirstField == kEditorFirstField);

constexpr int16_t kGuideApexColour = 1;
constexpr int16_t kGuideHandleColour = 4;
constexpr int16_t kGuideCurveColour = 274;

// Exact comparison is enough because kept is a plain copy of the values. A value edited and then
// set back to the same number counts as unchanged.
bool SameGuideValues(const TGuideProfileValues& a, const TGuideProfileValues& b) {
  for (int i = 0; i < kGuideValueCount; ++i)
    if (GetGuideValue(a, i) != GetGuideValue(b, i)) return false;
  return true;
}

// A negative maxLength is raised to 0 first; cast directly to size_t it would become a huge length
// and leave the name uncut.
std::string CutGuideName(const std::string& s, int maxLength) { return s.substr(0, size_t(std::max(maxLength, 0))); }

}  // namespace

// --- values and layout ---------------------------------------------------------------------------

// The values are a packed record: read and written by copy, never bound to a reference.
float GetGuideValue(const TGuideProfileValues& v, int i) {
  assert(i >= 0 && i < kGuideValueCount);
  const float fields[kGuideValueCount] = {v.leftHeight,     v.leftEndAngle, v.apexHeight,   v.apexLeftAngle,
                                          v.apexRightAngle, v.rightHeight,  v.rightEndAngle};
  return fields[i];
}

void SetGuideValue(TGuideProfileValues& v, int i, float x) {
  assert(i >= 0 && i < kGuideValueCount);
  switch (i) {
    case 0: v.leftHeight = x; break;
    case 1: v.leftEndAngle = x; break;
    case 2: v.apexHeight = x; break;
    case 3: v.apexLeftAngle = x; break;
    case 4: v.apexRightAngle = x; break;
    case 5: v.rightHeight = x; break;
    // This is index 6; the assert above is what keeps other indexes out of this branch.
    default: v.rightEndAngle = x; break;
  }
}

void GetGuideValueLimits(int i, float& min, float& max) {
  assert(i >= 0 && i < kGuideValueCount);
  min = kGuideValueRows[i].min;
  max = kGuideValueRows[i].max;
}

// Run after loading from the block or a file, and before the values are copied to kept, so that a
// correction made here does not count as an edit.
void ClampGuideProfileValues(TGuideProfileValues& values) {
  for (int i = 0; i < kGuideValueCount; ++i) {
    const float v = GetGuideValue(values, i);
    // std::clamp would pass a NaN through, hence the test for a finite number first. A left height
    // of 1200 becomes 1000 and an apex height of 0 becomes 0.01, but an infinite height becomes
    // the row's min, not its max.
    SetGuideValue(values, i, std::isfinite(v) ? std::clamp(v, kGuideValueRows[i].min, kGuideValueRows[i].max)
                                              : kGuideValueRows[i].min);
  }
}

// Gives the positions alone, through a temporary panel. The layout arguments must stay the same as
// in SetUpGuideValuePanel, or these positions would differ from those the editor uses.
void LayOutGuideProfileEditor(TGuideEditorLayout& layout) {
  TProfileValuePanel panel;
  LayOutProfileEditorPanel(kGuideEditorWidth, kGuideEditorTop, kGuideEditorBottom, kGuideValueCount, layout.boxes,
                           kGuidePreviewBox, panel);
  layout.firstFieldRow = panel.firstFieldRow;
  layout.fieldColumn = panel.fieldColumn;
  layout.labelColumn = panel.labelColumn;
}

// --- the curve -----------------------------------------------------------------------------------

bool BuildGuideProfileHalves(const TGuideProfileValues& values, std::vector<TVectorRecord>& left,
                             std::vector<TVectorRecord>& right, TVectorRecord* leftControls,
                             TVectorRecord* rightControls) {
  // c[0] belongs to the left half and c[1] to the right, each in the order start, control 1,
  // control 2, end, which the preview's handle drawing relies on.
  TVectorRecord c[2][4] = {};
  TVectorRecord built[2][kBezierMaxPoints];
  int count[2] = {0, 0};
  float handle = 0;
  int8_t status[2] = {kBezierStatusNone, kBezierStatusNone};
  // Both calls pass the apex height before the outer height, but the angles follow x: end then
  // apex for the left half, apex then end for the right. The neighbouring arguments are all plain
  // numbers, so a swap would compile unnoticed.
  BuildBezierProfileCurve(kBezierRising, c[0][0], c[0][1], values.apexHeight, values.leftHeight,
                          kGuideProfileHalfWidth, values.leftEndAngle, values.apexLeftAngle, c[0][2], c[0][3],
                          built[0], count[0], handle, status[0]);
  BuildBezierProfileCurve(kBezierFallingToStep, c[1][0], c[1][1], values.apexHeight, values.rightHeight,
                          kGuideProfileHalfWidth, values.apexRightAngle, values.rightEndAngle, c[1][2], c[1][3],
                          built[1], count[1], handle, status[1]);
  // The clamp keeps the copied range inside the built array whatever count comes back; a count of
  // 0 gives an empty half.
  left.assign(built[0], built[0] + std::clamp(count[0], 0, kBezierMaxPoints));
  right.assign(built[1], built[1] + std::clamp(count[1], 0, kBezierMaxPoints));
  // The controls are copied even when a half could not be built, so a caller must test the result
  // before using them.
  for (int k = 0; k < 4; ++k) {
    if (leftControls != nullptr) leftControls[k] = c[0][k];
    if (rightControls != nullptr) rightControls[k] = c[1][k];
  }
  return status[0] == kBezierStatusMade && status[1] == kBezierStatusMade;
}

// Joins the two halves into one curve running from x 0 over the apex to the right end. When either
// half fails, points stays empty and status stays kBezierStatusNone, which the callers test before
// drawing or writing.
void BuildGuideProfileCurve(const TGuideProfileValues& values, std::vector<TVectorRecord>& points, int8_t& status) {
  points.clear();
  status = kBezierStatusNone;
  std::vector<TVectorRecord> left, right;
  if (!BuildGuideProfileHalves(values, left, right)) return;
  points = left;
  // Must come before the right half is appended, while back() is still the apex. It relies on a
  // made half holding at least one point. The type goes into the saved file with the point.
  points.back().type = kRecBezierEnd;  // the apex
  // The right half starts at its own x 0 with the apex again, so its first point is skipped and
  // the others move right by the half width. Halves of 3 and 4 points give 3 + 3 = 6 points.
  for (size_t i = 1; i < right.size(); ++i) {
    TVectorRecord r = right[i];
    r.x += kGuideProfileHalfWidth;
    points.push_back(r);
  }
  assert(points.size() <= size_t(kGuideProfileMaxPoints));
  status = kBezierStatusMade;
}

// --- parameter records and files -----------------------------------------------------------------

void BuildGuideProfileParamRecords(const TGuideProfileValues& values, TPointRecord (&records)[kGuideParamRecords]) {
  // The format record leads, so the reader can refuse the file before it has changed any value.
  records[0] = TPointRecord{kGuideTypeFormat, kProfileParamFormat, kGuideProfileKindMarker};
  // The width is written beside the apex height, but ReadGuideProfileParamRecords takes only the
  // height back.
  records[1] = TPointRecord{kGuideTypeApex, values.apexHeight, kGuideProfileWidth};
  records[2] = TPointRecord{kGuideTypeLeft, values.leftHeight, values.leftEndAngle};
  records[3] = TPointRecord{kGuideTypeRight, values.rightHeight, values.rightEndAngle};
  records[4] = TPointRecord{kGuideTypeAngles, values.apexLeftAngle, values.apexRightAngle};
}

// Values change as the records are met, so a refusal keeps whatever earlier records have already
// set. A value whose record does not occur keeps what the caller passed in.
TProfileParamCheck ReadGuideProfileParamRecords(TGuideProfileValues& values,
                                                const TPointRecord (&records)[kGuideParamRecords]) {
  for (const TPointRecord& r : records) {
    switch (r.type) {
      case kGuideTypeFormat:
        // Written as a negated >= so that a NaN also counts as an old format; a plain < would let
        // it pass.
        if (!(r.x >= kProfileParamFormat)) return TProfileParamCheck::kOldFormat;
        if (r.y != kGuideProfileKindMarker) return TProfileParamCheck::kWrongKind;
        break;
      case kGuideTypeApex: values.apexHeight = r.x; break;
      case kGuideTypeLeft:
        values.leftHeight = r.x;
        values.leftEndAngle = r.y;
        break;
      case kGuideTypeRight:
        values.rightHeight = r.x;
        values.rightEndAngle = r.y;
        break;
      case kGuideTypeAngles:
        values.apexLeftAngle = r.x;
        values.apexRightAngle = r.y;
        break;
      default: break;
    }
  }
  return TProfileParamCheck::kAccepted;
}

// With an empty name or no such file the values stay as they are, so a new profile starts from
// those the caller supplied. An old format is refused silently and only the wrong kind gives a
// message. The numbers are taken unclamped; both callers clamp afterwards.
void LoadGuideProfileParams(TGuideProfileValues& values, const std::string& name) {
  if (name.empty() || TestFileExists(name) == 0) return;
  // Zeroed so that a record the read does not fill has type 0, which the reader ignores.
  TPointRecord records[kGuideParamRecords] = {};
  ReadCurveHeadRecords(name, sizeof(TPointRecord), records, kGuideParamRecords);
  if (ReadGuideProfileParamRecords(values, records) == TProfileParamCheck::kWrongKind)
    ShowTitledMessage(kGuideWrongKindMessage);
}

void MakeNewGuideProfileName(std::string& name, int maxLength) {
  MakeNewNumberedCurveName(name, maxLength, kGuideProfilePrefix);
}

bool WriteGuideProfileFile(const TGuideProfileValues& values, const std::string& name) {
  std::vector<TVectorRecord> points;
  int8_t status = kBezierStatusNone;
  BuildGuideProfileCurve(values, points, status);
  // Tested before any file access, so a profile whose curve cannot be built leaves an existing
  // file untouched.
  if (name.empty() || status != kBezierStatusMade) return false;
  TPointRecord params[kGuideParamRecords];
  BuildGuideProfileParamRecords(values, params);
  // The parameters go ahead of the points because LoadGuideProfileParams reads them from the head
  // of the file.
  std::vector<TPointRecord> records(params, params + kGuideParamRecords);
  for (const TVectorRecord& r : points) records.push_back(TPointRecord{r.type, r.x, r.y});
  return SaveWholeFileBytes(name, records.data(), records.size() * sizeof(TPointRecord));
}

// Returns false when the user gives no other name or the write fails. A newly chosen name is
// handed back through name before the write, so the caller holds it even if writing fails.
bool SaveGuideProfileFile(const TGuideProfileValues& values, std::string& name, int maxLength) {
  if (TestFileExists(name) != 0) {
    const std::string question = GetMessageText(kMsgGuideCurveExists, -39) + "\r\n" +
                                 GetMessageText(kMsgGuideCurveReplace, -39) + "\r\n" +
                                 GetMessageText(kMsgGuideCurveOtherName, -39);
    if (AskYesNo(question) == 0) {
      // Asked into a separate string, so that cancelling the dialog leaves the caller's name as it
      // was.
      std::string other;
      AskProfileCurveSaveName(other, maxLength);
      if (other.empty()) return false;
      name = other;
    }
  }
  return WriteGuideProfileFile(values, name);
}

// --- the editor --------------------------------------------------------------------------------

namespace {

struct TGuideEditor {
  // Refers to the caller's string, so opening a file in the editor changes the caller's name at
  // once, before OK or cancel.
  std::string& name;
  int maxLength;
  TGuideProfileValues values{};
  TGuideProfileValues kept{};  // the values of the unchanged test
  TGuideEditorLayout layout;
  TProfileValuePanel panel{};
};

void DrawGuideProfilePreview(const TGuideEditor& e) {
  const TBox& box = e.layout.boxes[kGuidePreviewBox];
  // The field is cleared first, so values that give no curve show an empty box instead of the
  // previous curve.
  DrawWhiteField(box.x1, box.y1, box.x2, box.y2, 0);
  std::vector<TVectorRecord> points, left, right;
  int8_t status = kBezierStatusNone;
  BuildGuideProfileCurve(e.values, points, status);
  TVectorRecord handles[8] = {};
  if (status != kBezierStatusMade || !BuildGuideProfileHalves(e.values, left, right, handles, handles + 4)) return;
  // BuildGuideProfileHalves gives the right half's controls from x 0, while the joined curve has
  // that half shifted. The same shift is needed here, before the fit is taken.
  for (int k = 4; k < 8; ++k) handles[k].x += kGuideProfileHalfWidth;
  TPreviewFit fit;
  // Fitted over the curve and the handles together, because a control point can lie outside the
  // curve's own extent.
  if (!FitProfilePreview(box, {points, handles}, fit)) return;
  const float minY = fit.minY, maxY = fit.maxY;
  auto sx = [&fit](float x) { return fit.X(x); };
  auto sy = [&fit](float y) { return fit.Y(y); };
  auto marker = [&](float x, float y) { DrawFrameRect(sx(x) - 2, sy(y) - 2, sx(x) + 2, sy(y) + 2); };
  SetPenColor(kGuideApexColour);
  DrawScreenLine(sx(kGuideProfileHalfWidth), sy(minY), sx(kGuideProfileHalfWidth), sy(maxY));
  SetPenColor(kGuideHandleColour);
  // h = 0 to 3 draws handles 0 to 1, 3 to 2, 4 to 5 and 7 to 6; the marker sits on the control
  // point, the second of each pair.
  for (int h = 0; h < 4; ++h) {
    // Each half's handles: start to control 1, end to control 2.
    const TVectorRecord& from = handles[(h / 2) * 4 + (h % 2 == 0 ? 0 : 3)];
    const TVectorRecord& to = handles[(h / 2) * 4 + (h % 2 == 0 ? 1 : 2)];
    DrawScreenLine(sx(from.x), sy(from.y), sx(to.x), sy(to.y));
    marker(to.x, to.y);
  }
  SetPenColor(kGuideCurveColour);
  MoveToScreenPoint(sx(points[0].x), sy(points[0].y));
  for (size_t i = 1; i < points.size(); ++i) LineToScreenPoint(sx(points[i].x), sy(points[i].y));
  marker(points.front().x, points.front().y);
  marker(points.back().x, points.back().y);
}

void RedrawGuideEditor(const TGuideEditor& e) {
  DrawProfileEditorPanel(e.panel, e.layout.boxes[kEditorPanelBox], kGuideEditorCaption, e.name);
}

// --- fields ----------------------------------------------------------------------------------------

void SetUpGuideValuePanel(TGuideEditor& e) {
  TProfileValuePanel& p = e.panel;
  LayOutProfileEditorPanel(kGuideEditorWidth, kGuideEditorTop, kGuideEditorBottom, kGuideValueCount, e.layout.boxes,
                           kGuidePreviewBox, p);
  e.layout.firstFieldRow = p.firstFieldRow;
  e.layout.fieldColumn = p.fieldColumn;
  e.layout.labelColumn = p.labelColumn;
  // These functions hold a reference to e, so e must stay where it is while the panel is in use; a
  // copied editor's panel would still work on the first one's values.
  p.get = [&e](int i) { return GetGuideValue(e.values, i); };
  p.set = [&e](int i, float v) { SetGuideValue(e.values, i, v); };
  p.limits = [](int i, float& min, float& max) { GetGuideValueLimits(i, min, max); };
  p.spinStep = [](int i) { return kGuideValueRows[i].step; };
  p.caption = [](int i) { return std::string(kGuideValueRows[i].caption); };
  p.spinCaption = [](int i) { return std::string(kGuideValueRows[i].spinCaption); };
  p.drawPreview = [&e] { DrawGuideProfilePreview(e); };
}

// --- the event loop --------------------------------------------------------------------------------

void OpenGuideProfileFromEditor(TGuideEditor& e) {
  // A separate string, so that a cancelled dialog leaves the name, the values and the drawing
  // alone.
  std::string opened;
  OpenProfileCurveFile(opened, e.maxLength);
  if (opened.empty()) return;
  e.name = opened;
  LoadGuideProfileParams(e.values, e.name);
  ClampGuideProfileValues(e.values);
  // The opened file becomes the new reference: OK without further edits then does not rewrite it.
  e.kept = e.values;
  RedrawGuideEditor(e);
}

// Writes the profile under a name asked for; the editor keeps its own name.
void SaveGuideProfileAs(TGuideEditor& e) {
  // kept is not renewed here, so edits saved under the other name still count as changes on OK and
  // are written to the editor's own file too.
  std::string chosen;
  AskProfileCurveSaveName(chosen, e.maxLength);
  // The dialog asked before replacing a file: written without asking again.
  if (!chosen.empty()) WriteGuideProfileFile(e.values, chosen);
  RedrawGuideEditor(e);
}

// A left click: the result it gives, with current the field it makes current.
uint8_t HandleGuideEditorClick(TGuideEditor& e, int& current) {
  // The position is taken before waiting for the release, so the click counts where the button
  // went down even if the mouse moves on.
  const int x = MouseX, y = MouseY;
  WaitForMouseRelease();
  const int hit = HitProfileEditorBox(e.layout.boxes, kEditorCancelBox, kGuideLastField, x, y);
  switch (hit) {
    case kEditorCancelBox: return kProfileEditorCancel;
    case kEditorOkBox: return kProfileEditorOk;
    case kEditorSaveAsBox: SaveGuideProfileAs(e); return kProfileEditorRunning;
    case kEditorOpenBox: OpenGuideProfileFromEditor(e); return kProfileEditorRunning;
    case kEditorHelpBox: OpenHelpTopic(kGuideEditorHelpTopic); return kProfileEditorRunning;
    case 0: return kProfileEditorRunning;
    // Box kGuideFirstField + 2 gives index 2, the apex height.
    default: current = hit - kGuideFirstField; return kProfileEditorRunning;
  }
}

}  // namespace

// --- the editor and the choice ---------------------------------------------------------------------

void RunGuideProfileEditor(std::string& name, int maxLength, uint8_t& result) {
  TProfileCurveBlock block;
  ReadProfileCurveBlock(block);
  // Kept for both ways out: a cancel writes it back whole, and OK changes only its guide part.
  const TProfileCurveBlock asRead = block;
  TGuideEditor e{name, maxLength, block.guide, {}, {}, {}};
  // The block's last values are the starting point, and a file that exists under the name
  // overrides them.
  LoadGuideProfileParams(e.values, name);
  ClampGuideProfileValues(e.values);
  e.kept = e.values;
  SetUpGuideValuePanel(e);
  const auto redraw = [&e] { RedrawGuideEditor(e); };
  // The first value is current from the start.
  result = RunInProfileEditorFrame(e.layout.boxes[kEditorPanelBox], redraw, [&] {
    return RunProfilePanelFields(e.panel, 0, [&e](int& current) { return HandleGuideEditorClick(e, current); },
                                 redraw);
  });
  if (result != kProfileEditorOk) {
    // A file opened in the editor is not kept in the block either.
    WriteProfileCurveBlock(asRead);
    return;
  }
  // Starts from the block as first read, so the other parts of the block are written back as they
  // were when the editor opened.
  TProfileCurveBlock stored = asRead;
  stored.guide = e.values;
  WriteProfileCurveBlock(stored);
  // A name holding a backslash or colon already is a path and stays as it is. A bare name is
  // resolved before the existence test below, which has to look at the final name.
  if (name.find_first_of("\\:") == std::string::npos) ResolveProjectCurveFile(name, maxLength);
  // An unedited profile is still written when its file does not exist yet, so a new name accepted
  // at once gets a file. An unedited existing file is neither rewritten nor asked about.
  if (name.empty() || (SameGuideValues(e.values, e.kept) && TestFileExists(name) != 0)) return;
  SaveGuideProfileFile(e.values, name, maxLength);
}

// The editor's result is not looked at, so after a cancel too the name is cut to maxLength and the
// preview drawn. A box whose x1 is not below its x2 asks for no preview.
void ChooseGuideProfile(std::string& name, int maxLength, const TPreviewBox& previewBox) {
  MakeNewGuideProfileName(name, maxLength);
  uint8_t result = kProfileEditorCancel;
  RunGuideProfileEditor(name, maxLength, result);
  name = CutGuideName(name, maxLength);
  if (previewBox.x1 < previewBox.x2)
    ShowProfileCurvePreview(name, previewBox.x1, previewBox.x2, previewBox.y1, previewBox.y2);
}
