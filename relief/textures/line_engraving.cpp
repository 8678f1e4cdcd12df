// The line engraving.
// Sections: the profile; the records; the dialogs; new line, edit and replay.
#include "relief/textures/line_engraving.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_state.h"
#include "model/property_store.h"
#include "model/record_files.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/relief_along_path.h"
#include "relief/operations/texture_operation_params.h"
#include "relief/textures/line_engraving_input.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {
constexpr int32_t kLineWriteFailedMessage = 8;  // a write that did not store all its data
}  // namespace

// The name is rewritten in place, so a caller that still needs the stored form passes a copy, as
// EngraveStoreLine does with its by-value parameter. An empty name fails the first test before
// name[0] is read and goes to the project folder branch.
void ResolveEngravingProfile(std::string& name) {
  if (!name.empty() && name[0] == '#') ResolveStandardProfile(name, kPropertyLineMax, LineSplineResolution());
  else ResolveProjectCurveFile(name, kPropertyLineMax);
}

// --- the records ---------------------------------------------------------------------------------

void RemoveSplineControlRecords(std::vector<TVectorRecord>& records) {
  // A pen-up record of a freehand line is of this type too, so running this on a freehand line
  // would join its strokes. EngraveStoreLine therefore tests for a spline first.
  std::erase_if(records, [](const TVectorRecord& r) { return r.type == kRecLinePoint; });
}

// Drops the computed curve points and the type-12 copy of the first point; RebuildSplineLine makes
// both again from what is left. A positions line has no control records and would lose its points
// here, so EditLineEngraving calls this for splines alone.
void KeepSplineControlRecords(std::vector<TVectorRecord>& records) {
  std::erase_if(records,
                [](const TVectorRecord& r) { return r.type != kRecLinePoint && r.type != kRecContourStart; });
}

// Sorts the records into the start and the control points, then feeds the control points to the
// builder that the line input uses too. Three control points A, B, C give the start, A twice, up
// to n curve points and B, up to n more and C: with n = 10 that is at most 25 records. Type-12
// records that come in are not carried over.
void RebuildSplineLine(std::vector<TVectorRecord>& records, int resolution) {
  std::vector<TVectorRecord> out;
  std::vector<TVectorRecord> controls;
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart && out.empty()) out.push_back(r);
    else if (r.type == kRecLinePoint) controls.push_back(r);
  }
  // With no control point the result is the start alone, or nothing when there was no start
  // either.
  if (!controls.empty()) {
    TVectorRecord first = controls[0];
    first.type = kRec3DPoint;
    out.push_back(first);
    out.push_back(controls[0]);
    TSplineLineBuilder builder;
    StartSplineLine(builder, controls[0], resolution);
    // The last control point is passed as ending the line, and that call puts out the spans still
    // held back. A single control point skips the loop, which leaves a line without a curve.
    for (size_t i = 1; i < controls.size(); ++i)
      AddSplineLinePoint(builder, controls[i], i + 1 == controls.size(), out);
  }
  records = std::move(out);
}

namespace {

// The shared path of the three store functions: read, change in memory, replace. A failed read
// returns before change runs, so the store is not touched.
bool RewriteLineStore(void (*change)(std::vector<TVectorRecord>&)) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(kVectorStoreName, -1, records)) return false;
  change(records);
  // Put in place whole: a disk that cannot take the line leaves it as it was.
  return ReplaceVectorFileWhole(kVectorStoreName, records);
}

}  // namespace

bool RemoveSplineControlRecordsInStore() { return RewriteLineStore(RemoveSplineControlRecords); }

bool KeepSplineControlRecordsInStore() { return RewriteLineStore(KeepSplineControlRecords); }

bool RebuildSplineLineInStore() {
  // The lambda captures nothing, which is what lets it convert to the plain function pointer. The
  // resolution is the one in force now, not the one the line was drawn with.
  return RewriteLineStore([](std::vector<TVectorRecord>& r) { RebuildSplineLine(r, LineSplineResolution()); });
}

bool WriteBackEditedLine() {
  std::vector<TVectorRecord> first;
  // One record is enough: it is the start, whose z names the object to replace. The functions that
  // change the control records leave the start in first place, so this also works after
  // RebuildSplineLineInStore.
  if (!ReadVectorRecords(kVectorStoreName, 1, first) || first.empty()) return false;
  // The list's replace routine, not an overwrite in place: a line with
  // another count of records (a spline rebuilt at another resolution)
  // must neither overwrite nor strand the objects after it.
  return ReplaceListObjectWithStore(first[0].z);
}

// --- the dialogs -----------------------------------------------------------------------------------

namespace {

constexpr const char* kLineEngravingTitle = "LINE - Grav";
constexpr int16_t kLineEngravingMsgChooseProfile = 1951;
constexpr int16_t kLineEngravingMsgParameters = 2102;
constexpr int16_t kLineEngravingMsgKind = 9543;  // 816 says something else
constexpr int16_t kLineEngravingMsgUpper = 2111, kLineEngravingMsgCurrentZ = 2112, kLineEngravingMsgStep = 2113;
constexpr int16_t kLineEngravingMsgEnds = 1959;
constexpr int16_t kLineEngravingMsgLower = 1969;
constexpr int16_t kLineEngravingMsgMove = 9542;  // 665 says something else
constexpr int16_t kLineEngravingMsgScrollZ = 2137, kLineEngravingMsgEnterZ = 2138, kLineEngravingMsgTable = 2139;
constexpr int16_t kLineEngravingSetUpTop = 160;
constexpr float kLineEngravingStepMin = 0.001f, kLineEngravingStepMax = 10;
constexpr float kLineEngravingUnitRange = 32767;
constexpr int kLineEngravingFormWidth = 8, kLineEngravingFormDecimals = 3;

// Rows of the settings dialog and of the edit.
constexpr int kSetUpProfileRow = 1, kSetUpParametersRow = 2, kSetUpKindRow = 3, kSetUpModeRows = 4,
              kSetUpLastRow = 9;
constexpr int kEditProfileRow = 1, kEditEndsRow = 2, kEditLowerRow = 3, kEditMoveRow = 4, kEditScrollRow = 5,
              kEditEnterRow = 6, kEditTableRow = 7, kEditModeRows = 8, kEditActiveRow = 14,
              kEditApplyRow = kLineEngravingEditApplyRow;

// Rows count from 1 and the arrays from 0, so row 3 fills index 2. Caption and picture name are
// cut to the popup's limits.
void SetLineEngravingRow(TPopupList& list, int row, const std::string& caption, const char* picture) {
  assert(row >= 1 && row <= kPopupEntries);
  list.captions[row - 1] = caption.substr(0, kPopupCaptionMax);
  list.names[row - 1] = std::string(picture).substr(0, kPopupIconNameMax);
  list.states[row - 1] = 17;
}

void BeginLineEngravingPopup(TPopupList& list, int16_t x) {
  InitPopupList(list);
  list.x = x;
  list.y = int16_t(DrawingArea.y1 + kLineEngravingSetUpTop);
  list.title = kLineEngravingTitle;
}

TPreviewBox LineEngravingPanelBox(const TPopupFrame& panel) {
  return TPreviewBox{panel.left, panel.top, panel.right, panel.bottom};
}

}  // namespace

// The extension decides here, whatever the case of its letters: "nut.pli" gives ".PLI" and is
// shown as a curve. A name shorter than four characters has no extension and is shown as a
// standard profile.
void ShowEngravingProfilePreview(const std::string& name, const TPopupFrame& panel) {
  const TPreviewBox box = LineEngravingPanelBox(panel);
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".PLI") {
    // Resolved on a copy, since the caller's name has to stay as it is stored. An empty result
    // means that there is no curve to draw.
    std::string resolved = name;
    ResolveProjectCurveFile(resolved, kPropertyLineMax);
    if (!resolved.empty()) ShowProfileCurvePreview(resolved, box.x1, box.x2, box.y1, box.y2);
  } else {
    ShowStandardProfilePreview(name, 0, box.x1, box.x2, box.y1, box.y2);
  }
}

// Built anew for each pass of the loop in SetUpLineEngraving, because the kind row and the mode
// rows show the current settings. The loop's switch tests the same row constants, so a moved row
// has to be moved through them.
void BuildLineEngravingSetUpPopup(const TLineEngravingSettings& s, TPopupList& list) {
  BeginLineEngravingPopup(list, int16_t(DrawingArea.x1));
  SetLineEngravingRow(list, kSetUpProfileRow, GetMessageText(kLineEngravingMsgChooseProfile, -39), "OEFFNEN");
  SetLineEngravingRow(list, kSetUpParametersRow, GetMessageText(kLineEngravingMsgParameters, -39), "Parameter");
  SetLineEngravingRow(list, kSetUpKindRow, GetMessageText(kLineEngravingMsgKind, -39) + GetLineKindSuffix(s.lineKind),
                      GetLineKindPicture(s.lineKind));
  AddCombineModeMenuRows(list, kSetUpModeRows, TReliefCombineMode(s.mode), true, false, "RelLinGravPar");
}

// Like the set-up popup this is rebuilt after each choice: the ends picture, the lower limit in
// its caption and the mode rows come from params.
void BuildLineEngravingEditPopup(const TLineEngravingParams& params, TPopupList& list) {
  BeginLineEngravingPopup(list, DrawingArea.x2);
  SetLineEngravingRow(list, kEditProfileRow, GetMessageText(kLineEngravingMsgChooseProfile, -39), "OEFFNEN");
  SetLineEngravingRow(list, kEditEndsRow, GetMessageText(kLineEngravingMsgEnds, -39),
                      params.endShape == 1 ? "RELENDRUND" : "RELENDGLATT");
  SetLineEngravingRow(list, kEditLowerRow,
                      GetMessageText(kLineEngravingMsgLower, -39) + " " + FormatParamNumber(params.lowerLimit),
                      "GrenzeUnten");
  SetLineEngravingRow(list, kEditMoveRow, GetMessageText(kLineEngravingMsgMove, -39), "POSVERSC");
  SetLineEngravingRow(list, kEditScrollRow, GetMessageText(kLineEngravingMsgScrollZ, -39), "ScrollZ");
  SetLineEngravingRow(list, kEditEnterRow, GetMessageText(kLineEngravingMsgEnterZ, -39), "ZEIGEPOS3DZ");
  SetLineEngravingRow(list, kEditTableRow, GetMessageText(kLineEngravingMsgTable, -39), "TEXEDIT");
  AddCombineModeMenuRows(list, kEditModeRows, TReliefCombineMode(params.mode), false, true, "Eingabe");
}

bool AskLineEngravingParameters(TLineEngravingSettings& s) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // A zero, negative or non-finite unit counts as 1, so that the range of the upper limit does not
  // collapse. A unit of 0.01 gives a range from -327.67 to 327.67.
  const float unit = std::isfinite(h.zUnit) && h.zUnit > 0 ? h.zUnit : 1.0f;
  TInputField fields[kInputFieldEntries];
  auto field = [](TInputField& f, int16_t message, float value, float low, float high) {
    f.caption = GetMessageText(message, -39);
    f.kind = 'S';
    f.width = kLineEngravingFormWidth;
    f.decimals = kLineEngravingFormDecimals;
    f.value = value;
    f.lowerLimit = low;
    f.upperLimit = high;
  };
  field(fields[0], kLineEngravingMsgUpper, s.upperLimit, -kLineEngravingUnitRange * unit,
        kLineEngravingUnitRange * unit);
  // The current Z within the limits as they stand when the form opens.
  field(fields[1], kLineEngravingMsgCurrentZ, s.currentZ, std::min(s.lowerLimit, s.upperLimit),
        std::max(s.lowerLimit, s.upperLimit));
  field(fields[2], kLineEngravingMsgStep, s.zStep, kLineEngravingStepMin, kLineEngravingStepMax);
  if (RunInputForm(GetMessageText(kLineEngravingMsgParameters, -39), fields, 3) == 3) return false;
  s.upperLimit = fields[0].value;
  s.currentZ = fields[1].value;
  s.zStep = fields[2].value;
  // Derived from both limits, so it has to follow a changed upper limit. It carries the sign of
  // the range when the upper limit is set below the lower one.
  s.levelUnit = (s.upperLimit - s.lowerLimit) / kLineEngravingLevels;
  return true;
}

void SetUpLineEngraving() {
  TLineEngravingSettings s;
  ReadLineEngravingSettings(s);
  // The set-up popup has no row for the end shape, so new lines get shape 1 here;
  // EditLineEngraving can change it for a single line.
  s.endShape = 1;
  TPopupFrame panel{};
  OpenSidePanel(panel);
  ShowEngravingProfilePreview(s.profileName, panel);
  int row = 0;
  for (;;) {
    TPopupList list;
    BuildLineEngravingSetUpPopup(s, list);
    ShowPopupMenu(list);
    row = list.result;
    if (row <= 0 || row > kSetUpLastRow) break;
    switch (row) {
      case kSetUpProfileRow: {
        std::string chosen = s.profileName;
        ChooseProfileCurve(chosen, kPropertyLineMax, LineEngravingPanelBox(panel), kProfileKindFalling);
        // An empty name coming back keeps the profile chosen before.
        if (!chosen.empty()) s.profileName = chosen;
        break;
      }
      case kSetUpParametersRow: AskLineEngravingParameters(s); break;
      case kSetUpKindRow: s.lineKind = NextLineKind(s.lineKind); break;
      default: {
        // The modes begin at row 4, so rows 4 to 9 become the indexes 0 to 5 of the mode rows.
        const int mode = CombineModeOfMenuRow(kSetUpModeRows, row - kSetUpModeRows);
        assert(mode >= 0);
        // The mode is replaced while the inactive flag, which this popup does not offer, is
        // carried over.
        s.mode = uint8_t((s.mode & kRelInactive) | mode);
        break;
      }
    }
  }
  ClosePopupFrame(panel);
  // Result 0 drops the changes; any other way out of the loop stores them.
  if (row != 0) WriteLineEngravingSettings(s);
}

// --- new line, edit and replay ---------------------------------------------------------------------------

void EngraveStoreLine(std::string profileName, uint8_t endShape, uint8_t mode, float lowerLimit, uint8_t lineKind,
                      bool newOperation) {
  // For a spline this changes the store: its control records are gone afterwards. A caller that
  // wants to keep them has to put the line into the list first, as CreateLineEngraving does.
  ResolveEngravingProfile(profileName);
  // A line whose points could not be written engraves nothing.
  if (lineKind == kLineSpline && !RemoveSplineControlRecordsInStore()) {
    ShowMessageNumber(kLineWriteFailedMessage);
    return;
  }
  // The profile hangs from its top at every point: the point's z is its depth.
  ApplyZProfileToPaths(profileName, 0, endShape, mode, lowerLimit, newOperation ? 1 : 0, 1);
}

void CreateLineEngraving() {
  // Both checks come before the store is emptied, so a refused command leaves its contents alone.
  if (!RequireCurrentRelief()) return;
  if (!RequireFreeObjectNumber()) return;
  TLineEngravingSettings s;
  ReadLineEngravingSettings(s);
  EmptyVectorFile(kVectorStoreName);
  StartLineInput();
  bool drawn = true;
  // Freehand input has no first click that could be refused, so drawn stays true; when no stroke
  // comes of it, the record count below catches the empty line.
  if (s.lineKind == kLineFreehand) {
    InputFreehandLine(s);
  } else if (!InputFirstLinePoint(s)) {
    drawn = false;
  } else if (s.lineKind == kLinePositions) {
    InputPositionsLine(s);
  } else {
    InputSplineLine(s);
  }
  CloseZGauge();
  // The last records are still in the buffer, so the flush has to come before the records are
  // counted. Its result also covers the flushes made during the input.
  const bool stored = FlushLinePointRecords();
  // Written for an abandoned line too: the Z reached while drawing is where the next line begins.
  WriteLineEngravingSettings(s);
  // A line the store could not take whole is told and engraves nothing.
  if (drawn && !stored) ShowMessageNumber(kLineWriteFailedMessage);
  if (!drawn || !stored || CountFileRecords(kVectorStoreName) < 2) {
    ClearVectorStore();
    return;
  }
  // Two forms of the name are in use: the operation stores the one without the project folder,
  // while the engraving below works with the one from the settings.
  std::string stripped = s.profileName;
  StripProjectFolder(stripped, kPropertyLineMax);
  // Only a copy computed for this line may become its relief copy.
  DeleteFileIfExists(kReliefSafetyCopyName);
  TLineEngravingParams params;
  params.profileName = stripped;
  params.endShape = s.endShape;
  params.mode = s.mode;
  params.lowerLimit = 0;
  params.lineKind = s.lineKind;
  if (!WriteLineEngravingParams(kVectorStoreName, params)) {
    ClearVectorStore();
    return;
  }
  // The relief is engraved only once the line stands whole in the list (a
  // list the disk cannot take is cut back and the failure told).
  if (!AppendFileRecords(kVectorStoreName, OperationListFile, kListObjectColour, false)) {
    ClearVectorStore();
    return;
  }
  // An inactive line stands in the list but does not cut the relief.
  if ((s.mode & kRelInactive) == 0)
    EngraveStoreLine(s.profileName, s.endShape, s.mode, 0, s.lineKind, true);
  WriteLineEngravingParams(kVectorStoreName, params);
  ClearVectorStore();
  RedrawFileView("", kReliefViewKind);
  CheckReliefHeightRange();
}

void EditLineEngraving() {
  CommandWord = kLineEngravingCommand;
  TLineEngravingSettings s;
  ReadLineEngravingSettings(s);
  int32_t n = 0;
  ClassifyContoursInFile(kVectorStoreName, 1, n);
  TLineEngravingParams params;
  params.profileName = s.profileName;
  params.endShape = s.endShape;
  params.mode = s.mode;
  params.lineKind = s.lineKind;
  params.lowerLimit = 0;
  // When no object number of 1 or more comes back, the values taken from the settings above serve
  // as the parameters.
  if (n >= 1) {
    ReadLineEngravingParams(n, params);
    // The tools are to offer the given points and not the curve between them, so the curve is
    // taken out here and rebuilt after the popup closes. The start stays at index 0 and the first
    // point at index 1, which MovePointInteractively relies on.
    if (params.lineKind == kLineSpline) KeepSplineControlRecordsInStore();
  }
  DrawLinePointMarkers();
  // The point tools write to the vector store and set tools.modified; the list gets their changes
  // through WriteBackEditedLine at the end.
  TLinePointTools tools;
  tools.zStep = s.zStep;
  TPopupFrame panel{};
  OpenSidePanel(panel);
  ShowEngravingProfilePreview(params.profileName, panel);
  int row = 0;
  for (;;) {
    TPopupList list;
    BuildLineEngravingEditPopup(params, list);
    ShowPopupMenu(list);
    row = list.result;
    if (row <= 0 || row >= kEditApplyRow) break;
    switch (row) {
      case kEditProfileRow: {
        std::string chosen = params.profileName;
        ChooseProfileCurve(chosen, kPropertyLineMax, LineEngravingPanelBox(panel), kProfileKindFalling);
        if (!chosen.empty()) params.profileName = chosen;
        break;
      }
      case kEditEndsRow: params.endShape = params.endShape == 1 ? 0 : 1; break;
      case kEditLowerRow:
        // The third argument is a character row of 16 pixels that follows the popup: with the
        // drawing area's top at 32 it is (32 + 160) / 16 + 3 = 15.
        InputValueOrPickHeight(GetMessageText(kLineEngravingMsgLower, -39), params.lowerLimit,
                               (DrawingArea.y1 + kLineEngravingSetUpTop) / 16 + row, 0);
        // A value that is not finite must reach neither the stored parameters nor the engraving.
        if (!std::isfinite(params.lowerLimit)) params.lowerLimit = 0;
        break;
      case kEditMoveRow: MoveLinePoints(tools); break;
      case kEditScrollRow: ScrollLinePointZ(tools); break;
      case kEditEnterRow: EnterLinePointZ(tools); break;
      case kEditTableRow:
        EditLinePointTable(tools);
        ShowEngravingProfilePreview(params.profileName, panel);
        break;
      // This toggles as long as kRelInactive is the top bit of the byte: 2 - 128 wraps round to
      // 130, and 130 - 128 is 2 again.
      case kEditActiveRow: params.mode = uint8_t(params.mode - kRelInactive); break;
      default: {
        const int mode = CombineModeOfMenuRow(kEditModeRows, row - kEditModeRows);
        if (mode >= 0) params.mode = uint8_t((params.mode & kRelInactive) | mode);
        break;
      }
    }
  }
  ClosePopupFrame(panel);
  // Leaving with 0 skips this block: point changes made in the store are dropped with it, and the
  // list keeps the old line.
  if (row != 0) {
    s.profileName = params.profileName;
    s.endShape = params.endShape;
    s.mode = params.mode;
    s.lineKind = params.lineKind;
    WriteLineEngravingSettings(s);
    // A spline has to get its curve back before it goes to the list, since the store holds just
    // its control points by now.
    const bool rebuilt = params.lineKind != kLineSpline || RebuildSplineLineInStore();
    if (!rebuilt) ShowMessageNumber(kLineWriteFailedMessage);  // the list keeps the line as it was
    if (rebuilt && tools.modified) WriteBackEditedLine();
    StripProjectFolder(params.profileName, kPropertyLineMax);
    WriteLineEngravingParams(kVectorStoreName, params);
  }
  // Drawn before the store is cleared, because the line is read from there.
  DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
  ClearVectorStore();
}

void ReplayLineEngraving(int32_t n) {
  // The parameters come from the object itself and not from the settings of new lines. The
  // callback takes them by reference, so it has to run before this function returns.
  TLineEngravingParams params;
  ReadLineEngravingParams(n, params);
  ReplayGeneratorOperation(n, params.mode, [&] {
    EngraveStoreLine(params.profileName, params.endShape, params.mode, params.lowerLimit, params.lineKind, false);
  });
}

void LineEngravingKindEntry(uint8_t mode) {
  if (mode == 0) EditLineEngraving();
  else CreateLineEngraving();
}
