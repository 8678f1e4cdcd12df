// Ornaments at points.
// Sections: the shapes and their computation; storing a point; the
// placement; the shape browser; the dialog; entry and replay.
#include "relief/textures/ornament_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_state.h"
#include "model/property_store.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_tables.h"
#include "relief/textures/area_pattern.h"
#include "relief/textures/symbol_shapes.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"

// --- the shapes and their computation -------------------------------------------------------------------

int OrnamentProfileRange(int shape) {
  // The two limits split the numbers without checking their ends: 5 gives 0, 6 and 23 give 1, 24
  // gives 2, and so do 58 and 59. The result also indexes the dialog's profiles array, so it must
  // stay within 0..2.
  if (shape <= kOrnamentSolidLast) return 0;
  return shape <= kOrnamentContourLast ? 1 : 2;
}

bool ComputeOrnamentAtPoint(int shape, float x, float y, uint8_t mode, bool echo, float lowerLimit, float size) {
  // Written as a negated comparison so that a NaN size is refused as well. Shapes 58 and 59 pass
  // this test although the browser stops at 57.
  if (!(size >= kOrnamentLeastSize) || shape < 1 || shape > kOrnamentStampedLast) return false;
  auto points = std::make_unique<TProfilePointList>();
  // Solid shapes skip the load, so whatever profile lies in the scratch file has no effect on
  // them. For the other two ranges the caller must have filled that file beforehand, as the
  // placement and the replay do.
  if (shape > kOrnamentSolidLast) LoadContourPoints(kProfileScratchName, *points);
  TReliefGrid g;
  int rowIndex = 0;
  // Reset before the buffer is opened, because the return value at the end is read from ErrorCode
  // and an older error would make a finished ornament look cancelled.
  ErrorCode = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return false;
  if (shape <= kOrnamentSolidLast) {
    StampSolidShape(shape, mode, echo, x, y, size, 0, 1, 1, lowerLimit, g, rowIndex);
  } else if (shape <= kOrnamentContourLast) {
    // The contour shapes count from 1 in their own range: shape 6 becomes 6 - 5 = 1 and shape 23
    // becomes 18.
    StampContourShape(shape - kOrnamentSolidLast, points->points, points->count, x, y, size, 0, 1, lowerLimit, echo,
                      g, rowIndex);
  } else {
    // The same shift for the stroke shapes: 24 - 23 = 1, up to 57 - 23 = 34.
    StampStrokeShape(shape - kOrnamentContourLast, points->points, points->count, x, y, size, 0, 1, lowerLimit,
                     echo, g, rowIndex);
  }
  // Once opened, the buffer is closed whether or not the stamping set ErrorCode. A negative row
  // index is raised to 0 first.
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), TReliefCombineMode(mode));
  return ErrorCode == 0;
}

// --- storing a point ---------------------------------------------------------------------------------------

bool WriteOrnamentPointToStore(float x, float y) {
  // Both records carry the same coordinates, a contour start and one line point on top of it. The
  // replay relies on this when it takes the position from the first record alone.
  const TVectorRecord point[2] = {{kRecContourStart, x, y, 0}, {kRecLinePoint, x, y, 0}};
  return WriteVectorRecords(kVectorStoreName, point, 2, false);
}

bool StoreOrnamentAtPoint(const TOrnamentPointParams& p, float x, float y) {
  // Tested before anything is computed, so that without a free object number the relief stays as
  // it was.
  if (!RequireFreeObjectNumber()) return false;
  // Only a copy computed here becomes the point's.
  DeleteFileIfExists(kReliefSafetyCopyName);
  // An inactive ornament is stored without computing, as the replay treats
  // it: its mode byte would merge as the minimum with clearing.
  if ((p.mode & kRelInactive) == 0) ComputeOrnamentAtPoint(p.shape, x, y, p.mode, true, p.lowerLimit, p.size);
  if (!WriteOrnamentPointToStore(x, y)) return false;
  const bool written = WriteOrnamentPointParams(kVectorStoreName, p);
  // The operation list grows only when the parameter line was written, so it gets no point without
  // parameters. The store is emptied in both cases, ready for the next point.
  if (written) CopyOrAppendRecordFile(kVectorStoreName, OperationListFile, kCopyDraw, kListObjectColour);
  ClearVectorStore();
  return written;
}

// --- the placement ------------------------------------------------------------------------------------------

namespace {

// The profile of the operation as "SPVERL.TMP": emptied first, so that a
// missing file leaves no other operation's profile behind.
void PutOrnamentProfile(const std::string& name) {
  EmptyVectorFile(kProfileScratchName);
  // A name whose file is missing or has no bytes ends like an empty name: the scratch profile
  // stays empty.
  if (!name.empty() && plat::FileSizeBytes(name) > 0)
    CopyOrAppendRecordFile(name, kProfileScratchName, kCopyNew, 0);
}

}  // namespace

void PlaceOrnamentsInteractively(const TOrnamentPointParams& p) {
  // Takes the name from p, still with its folder. The shortened name made below is only for the
  // stored lines, and the one copy made here serves all points of this placement.
  PutOrnamentProfile(p.profileName);
  // Each point's line names its profile without the project folder, as an
  // edited one does.
  TOrnamentPointParams stored = p;
  if (!stored.profileName.empty()) StripProjectFolder(stored.profileName, kPropertyLineMax);
  // One pass per point. The loop ends on a button other than 2, on a close request or when a point
  // could not be stored; unusable coordinates only bring the prompt back.
  for (;;) {
    ShowInputPrompt(GetMessageText(kMsgOrnamentPoint, -39));
    std::string typed;
    ButtonResult = 0;
    // A press on the menus ends the placement and goes to them: no point.
    while (ButtonResult == 0 && !CloseRequested) EditPointPromptLine(typed);
    // A close request can leave the inner loop with ButtonResult still 0, so it is turned into a
    // value that differs from 2 and ends the placement.
    const uint8_t buttons = CloseRequested ? uint8_t(4) : ButtonResult;
    if (buttons != 2) break;
    // The cursor position is the fallback: typing "12" gives only one number and places the
    // ornament at the cursor, while two numbers replace both coordinates.
    float x = CursorPoint.x, y = CursorPoint.y;
    TCoordinateList list{};
    int count = 0;
    if (!typed.empty() && ParseCoordinateList(typed, list, 0, count) >= 2) {
      x = CoordinateListValue(list, 1);
      y = CoordinateListValue(list, 2);
    }
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (!StoreOrnamentAtPoint(stored, x, y)) break;
    // Keeps a button still held down from counting as the press for the next point.
    WaitForMouseRelease();
  }
  // Esc ends the placement as the right button does: the error code it
  // leaves would stop the redraw that follows.
  WaitForMouseRelease();
  ButtonResult = 0;
  ErrorCode = 0;
  RestoreGraphicArea();
}

// --- the shape browser --------------------------------------------------------------------------------------

std::string OrnamentShapePictureName(int shape) { return LinePatternPreviewName(shape); }

void ChooseOrnamentShape(int16_t& shape) {
  // Browsing works on a copy, so the caller's shape changes only on take. The clamp lets a number
  // outside the list open on a real entry: 0 shows 1 and 59 shows 57.
  int16_t n = std::clamp<int16_t>(shape, 1, kOrnamentShapeLast);
  TPopupFrame panel{};
  // The panel is 208 wide and 110 high at the right edge of the drawing area. Its bottom at y1 +
  // 157 leaves 3 above the menu, which starts at y1 + 160.
  panel.right = DrawingArea.x2;
  panel.left = int16_t(DrawingArea.x2 - 208);
  panel.top = int16_t(DrawingArea.y1 + 47);
  panel.bottom = int16_t(DrawingArea.y1 + 157);
  OpenPopupFrame(panel);
  const std::string title = GetMessageText(kMsgOrnamentBrowser, -39);
  for (;;) {
    DrawShadedDialogPanel(panel.left, panel.top, panel.right, title, panel.bottom);
    // The picture gets 208 - 50 = 158 by 110 - 24 = 86, starting 20 below the panel's top and so
    // ending 4 above its bottom.
    DrawTablePicture(kPatternPictureTable, OrnamentShapePictureName(n), panel.left + 25, panel.top + 4 + 16,
                     panel.right - panel.left - 50, panel.bottom - panel.top - 8 - 16);
    // Built anew in each pass because the take row's caption carries the current number.
    TPopupList list;
    InitPopupList(list);
    list.x = DrawingArea.x2;
    list.y = int16_t(DrawingArea.y1 + 160);
    list.title = title;
    list.captions[0] = GetMessageText(kMsgOrnamentNext, -39);
    list.names[0] = "_PLUSNAECHSTE";
    list.captions[1] = GetMessageText(kMsgOrnamentPrevious, -39);
    list.names[1] = "_MINUSLETZTE";
    list.captions[2] = GetMessageText(kMsgOrnamentTake, -39) + ":#" + std::to_string(n);
    list.names[2] = "OK";
    ShowPopupMenu(list);
    // Results count from 1 while the captions count from 0, so result 1 is captions[0]. Stepping
    // stops at both ends and does not wrap.
    if (list.result == 1) {
      n = std::min<int16_t>(int16_t(n + 1), kOrnamentShapeLast);
    } else if (list.result == 2) {
      n = std::max<int16_t>(int16_t(n - 1), 1);
    } else {
      if (list.result == 3) shape = n;
      break;
    }
  }
  ClosePopupFrame(panel);
}

// --- the dialog -----------------------------------------------------------------------------------------------

const TGeneratorKind OrnamentKind = {kMsgOrnamentTitle, "ZeBohrung", kOrnamentModeRows, 0, kClassSinglePoint,
                                     false,             144};

namespace {

// Each profile range keeps its own choice, so going from a contour shape to a stroke shape and
// back brings the earlier curve back. Slot 0 is left empty throughout, which gives solid shapes an
// empty profile name when the parameters are taken over.
struct TOrnamentDialog {
  TOrnamentPointParams params;
  std::array<std::string, 3> profiles;  // by range: none, polygons, symbols
  TPopupFrame panel{};
  bool panelOpen = false;
};

// Runs before each popup and brings the panel in line with the current shape: closed for a solid
// shape, otherwise opened once and redrawn with the profile of that range. panelOpen must follow
// every open and close, since the entry function closes the panel by it.
void ShowOrnamentSidePanel(TOrnamentDialog& d) {
  const int range = OrnamentProfileRange(d.params.shape);
  if (range == 0) {
    if (d.panelOpen) ClosePopupFrame(d.panel);
    d.panelOpen = false;
    return;
  }
  if (!d.panelOpen) OpenSidePanelAtRow(1, d.panel);
  d.panelOpen = true;
  DrawShadedDialogPanel(d.panel.left, d.panel.top, d.panel.right, "", d.panel.bottom);
  const std::string& name = d.profiles[size_t(range)];
  if (!name.empty()) ShowProfileCurvePreview(name, d.panel.left, d.panel.right, d.panel.top, d.panel.bottom);
}

void FillOrnamentRows(const TOrnamentDialog& d, TPopupList& list) {
  const TOrnamentPointParams& p = d.params;
  SetGeneratorRow(list, kOrnamentShapeRow, GetMessageText(kMsgOrnamentShapeList, -39) + ":#" + std::to_string(p.shape),
                  "Parameter");
  SetGeneratorRow(list, kOrnamentProfileRow, GetMessageText(1951, -39), "OEFFNEN");
  if (OrnamentProfileRange(p.shape) == 0) list.states[kOrnamentProfileRow - 1] = 19;
  SetGeneratorRow(list, kOrnamentSizeRow, GetMessageText(kMsgOrnamentSize, -39) + " " + FormatThreeDecimals(p.size),
                  "ProjER");
  SetGeneratorRow(list, kOrnamentLowerRow, GetMessageText(1969, -39) + ":" + FormatThreeDecimals(p.lowerLimit),
                  "GrenzeUnten");
}

void ActOnOrnamentRow(TOrnamentDialog& d, int row) {
  TOrnamentPointParams& p = d.params;
  const int textRow = GeneratorRowTextRow(OrnamentKind, 6);
  switch (row) {
    case kOrnamentShapeRow: ChooseOrnamentShape(p.shape); break;
    case kOrnamentProfileRow: {
      const int range = OrnamentProfileRange(p.shape);
      // A solid shape has no side panel, so the preview box built below would have no valid
      // coordinates.
      if (range == 0) break;
      const TPreviewBox box{d.panel.left, d.panel.top, d.panel.right, d.panel.bottom};
      // The chooser works on a copy. An empty name or one without a file is dropped, and the
      // previous choice stays.
      std::string chosen = d.profiles[size_t(range)];
      ChooseProfileCurve(chosen, kPropertyLineMax, box, range == 1 ? 0 : 1);
      if (!chosen.empty() && TestFileExists(chosen) != 0) d.profiles[size_t(range)] = chosen;
      break;
    }
    case kOrnamentSizeRow: {
      uint8_t exit = 0;
      // The lower limit of the spin value is the least size ComputeOrnamentAtPoint accepts, so a
      // size set here is not refused there.
      AskSpinValue(GetMessageText(kMsgOrnamentSize, -39), textRow, p.size, kOrnamentLeastSize, kOrnamentLargestSize,
                   0.1f, exit);
      break;
    }
    case kOrnamentLowerRow: InputValueOrPickHeight(GetMessageText(1969, -39), p.lowerLimit, textRow, 0); break;
    default: break;
  }
}

// The dialog until Esc (false) or an accepted OK (true); run.mode is the
// operation's mode throughout.
bool RunOrnamentDialog(TGeneratorRun& run, TOrnamentDialog& d) {
  // The first function builds the popup, the second acts on a chosen row, the third decides
  // whether OK is accepted. All hold d by reference, so a changed shape shows in the next popup.
  return RunGeneratorRows(
      OrnamentKind, run,
      [&](TPopupList& list) {
        ShowOrnamentSidePanel(d);
        BeginGeneratorPopup(OrnamentKind, list);
        FillOrnamentRows(d, list);
        EndGeneratorPopup(OrnamentKind, run, list);
      },
      [&](int row) { ActOnOrnamentRow(d, row); },
      [&] {
        const int range = OrnamentProfileRange(d.params.shape);
        // The file is tested again here because a name read from an existing operation enters the
        // dialog without any test.
        return RequireProfileChosen(
            range == 0 || (!d.profiles[size_t(range)].empty() && TestFileExists(d.profiles[size_t(range)]) != 0));
      });
}

}  // namespace

// --- entry and replay ----------------------------------------------------------------------------------------

void GenerateOrnamentAtPointsRelief(uint8_t flag) {
  TGeneratorRun run;
  run.editing = flag == 0;
  TOrnamentDialog d;
  if (run.editing) {
    // Editing goes on only with a single-point object in the store; with anything else the
    // function returns before the dialog opens.
    if (ClassifyContoursInFile(kVectorStoreName, 0, run.objectNumber) != kClassSinglePoint) return;
    if (run.objectNumber > 0) {
      ReadOrnamentPointParams(run.objectNumber, d.params);
      std::string name = d.params.profileName;
      if (!name.empty()) {
        ResolveProjectCurveFile(name, kPropertyLineMax);
        // The stored name goes into the slot of the stored shape's range. For a solid shape it is
        // not taken over.
        const int range = OrnamentProfileRange(d.params.shape);
        if (range != 0) d.profiles[size_t(range)] = name;
      }
    }
  } else {
    // Both conditions are tested before the store is cleared, so a refused start leaves its
    // contents alone.
    if (!RequireCurrentRelief() || !RequireFreeObjectNumber()) return;
    ClearVectorStore();
    d.params.size = kOrnamentNewSize;
  }
  // The mode lives in run while the dialog is open and is copied back into the parameters after
  // OK.
  run.mode = d.params.mode;
  const bool accepted = RunOrnamentDialog(run, d);
  if (d.panelOpen) ClosePopupFrame(d.panel);
  if (!accepted) {
    if (run.editing) FinishReliefGenerator(run, false);
    return;
  }
  TOrnamentPointParams p = d.params;
  p.mode = run.mode;
  // Picked by the shape as it stands at OK, so a profile chosen for the other range is not stored.
  p.profileName = d.profiles[size_t(OrnamentProfileRange(p.shape))];
  if (run.editing) {
    if (!p.profileName.empty()) StripProjectFolder(p.profileName, kPropertyLineMax);
    // Editing computes no ornament here, so an older safety copy is removed before the line is
    // written and cannot be taken for this operation's relief.
    DeleteFileIfExists(kReliefSafetyCopyName);
    FinishReliefGenerator(run, WriteOrnamentPointParams(kVectorStoreName, p));
    CheckReliefHeightRange();
    return;
  }
  // The name is passed with its folder, because the placement first copies the profile from it and
  // shortens it afterwards.
  PlaceOrnamentsInteractively(p);
  CheckReliefHeightRange();
  RedrawFileView("", kReliefViewKind);
}

void ReplayOrnamentAtPoint(int32_t n) {
  TOrnamentPointParams p;
  ReadOrnamentPointParams(n, p);
  // Shared by the two functions below: the second one fills it, and the first one computes from
  // it. It stays empty when the point could not be read, and then nothing is stamped.
  std::vector<TVectorRecord> first;
  ReplayGeneratorOperation(
      n, p.mode,
      [&] {
        if (first.empty()) return;
        ComputeOrnamentAtPoint(p.shape, first[0].x, first[0].y, p.mode, false, p.lowerLimit, p.size);
      },
      [&] {
        // The point is read before anything can overwrite the store.
        PutReplayedContoursIntoStore();
        if (!ReadVectorRecords(kVectorStoreName, 1, first)) first.clear();
        std::string name = p.profileName;
        if (!name.empty()) ResolveProjectCurveFile(name, kPropertyLineMax);
        // Called for an empty name too, so that a profile left by an earlier operation is cleared.
        PutOrnamentProfile(name);
      });
}
