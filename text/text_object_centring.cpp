// Centring marked text lines on an object and turning them into layer
// contours.
//
// Sections: picking an object; centring; conversion into layers.
#include "text/text_object_centring.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "cad/align_to_contour.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/graphic_controls.h"
#include "ui/layer_list_dialog.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"
#include "text/text_conversion.h"
#include "text/text_job_lines.h"
#include "text/text_line_marks.h"
#include "text/text_placement.h"

namespace {

constexpr int16_t kMsgPickObjectPoint = 1168;
constexpr int16_t kMsgNoObjectPicked = 1854;
constexpr int16_t kMsgPickTextLine = 1167;
constexpr int16_t kMsgNoLineMarked = 1249;
constexpr int16_t kMsgConvertTitle = 2035;
constexpr int16_t kMsgKeepLines = 2036;
constexpr int16_t kMsgDeleteLines = 2037;
constexpr int16_t kMsgOwnLayers = 2038;
constexpr int16_t kMsgTargetLayer = 2039;
constexpr int16_t kMsgConvertOk = 2040;
constexpr int16_t kMsgConvertInfo1 = 2201;
constexpr int16_t kMsgConvertInfo2 = 2202;
constexpr int16_t kMsgDoubleQuestion1 = 5731;
constexpr int16_t kMsgDoubleQuestion2 = 2306;
constexpr int16_t kMsgDoubleQuestion3 = 2307;
constexpr int16_t kMsgContinueQuestion = 15;

// Where a selection the store held waits while an object is picked.
constexpr const char* kPickParkedStore = "VekARTO.TMP";
// Where the marked lines' strokes go for measuring their extent.
constexpr const char* kCentringStrokes = "VekAR2.TMP";
// A pick reaches this many pixels.
constexpr double kLinePickPixels = 20.0;
// Ctrl: pick in any layer by segment; 128 would make the hit's layer current.
constexpr int kPickAnyLayerKeep = -127;  // negative: the current layer stays; low bits 1
constexpr int kPickAnyLayerSwitch = 129;
// A displacement at least this many times the other is one-sided.
constexpr double kOneSidedRatio = 1.5;
constexpr int kCentreMarker = 2, kCentreMarkerColour = 12;
constexpr int16_t kMovedColour = 13;
constexpr int kLineMarker = 9;
// The own-layer choice keeps the target layer number this far below 0.
constexpr int16_t kOwnLayerOffset = 1000;
// Horizontal code of a centred line, vertical bits of a middle one.
constexpr uint8_t kHorizontalCentre = 26, kVerticalMiddle = 0x80;
constexpr uint8_t kHorizontalMask = 63, kVerticalMask = 0xC0;
// Entry colours of the conversion popup: black on yellow pressed, black on grey.
constexpr uint8_t kEntryPressed = 0x61, kEntryRaised = 0x01;

void ToggleCentringMarker(double x, double y) {
  SetDrawColorAndMode(kXorMode, kCentreMarkerColour);
  DrawSquareMark(kCentreMarker, float(x), float(y));
  SetRopCopy();
}

bool HasText(const TTextParams& p) { return p.text[0] != 0 && !IsTextLineInvalid(p); }

}  // namespace

// --- picking an object ----------------------------------------------------------------

bool PickObjectExtent(TExtentsPair& extent, bool keepLayer) {
  TPointRecord point{};
  PromptPoint(GetMessageText(kMsgPickObjectPoint, -39), point);
  if (point.type != kRecLinePoint || ButtonResult != 2) return false;
  const bool anyLayer = !IsCtrlKeyUp();
  WaitForMouseRelease();
  // A selection in the store is parked, not emptied: its contours were
  // taken out of their layers.
  const bool parked = StoreHoldsData != 0 && CountVectorRecordsQuiet(kVectorStoreName) > 0;
  if (parked) CopyOrAppendRecordFile(kVectorStoreName, kPickParkedStore, kCopyNew, 0);
  ClearVectorStore();
  uint8_t found = 0;
  if (anyLayer) {
    PickContourFromAnyLayerAt(keepLayer ? kPickAnyLayerKeep : kPickAnyLayerSwitch, point);
    found = StoreHoldsData;
    if (!keepLayer) DrawLayerButton(CurrentLayer, 0);
  } else {
    PickContourIntoStore(GetCurrentLayerFileName(), point, kPickBySegment, found);
    if (found != 0) StoreHoldsData = 1;
  }
  bool picked = false;
  if (StoreHoldsData != 0 && CountVectorRecordsQuiet(kVectorStoreName) > 0) {
    GetVectorFileExtentOwnBuffer(kVectorStoreName, true, extent);
    picked = std::isfinite(extent.minCorner.x) && std::isfinite(extent.maxCorner.y) &&
             extent.minCorner.x <= extent.maxCorner.x && extent.minCorner.y <= extent.maxCorner.y;
  }
  // The picked contour stays in its layer; the store goes back to what it held.
  ClearVectorStore();
  if (parked) {
    CopyOrAppendRecordFile(kPickParkedStore, kVectorStoreName, kCopyNew, 0);
    StoreHoldsData = 1;
  }
  DeleteFileQuiet(kPickParkedStore);
  if (!picked) ShowMessageNumber(kMsgNoObjectPicked);
  return picked;
}

// --- centring --------------------------------------------------------------------------

TCentringAxes ChooseSingleLineAxes(double dx, double dy) {
  if (std::fabs(dx) >= kOneSidedRatio * std::fabs(dy)) return kCentreYOnly;
  if (std::fabs(dy) >= kOneSidedRatio * std::fabs(dx)) return kCentreXOnly;
  return kCentreNone;
}

bool ComputeMarkedTextCentre(const std::vector<int16_t>& marked, double& x, double& y) {
  int slot = 0;
  OpenDataFileSlot(kCentringStrokes, 2, slot, 2);
  if (slot == 0) return false;
  TTextJobHead head;
  ReadOrCreateTextJobHead(head);
  bool any = false;
  for (int16_t n : marked) {
    TTextLine line;
    if (!ReadTextJobLine(n, line) || !HasText(line.params)) continue;
    TTextPlacement placement;
    ClearTextPlacement(placement);
    ComputeTextPlacement(head, line.params, placement, kXorMode, kMovedColour, false);
    SetDrawColorAndMode(plat::kRopCopy, TextLineColour(line.params));
    ConvertTextLineToVectors(head, line.params, placement, uint16_t(slot));
    any = true;
  }
  CloseDataFileSlot(slot);
  if (!any) return false;
  TExtentsPair e{};
  GetVectorFileExtentOwnBuffer(kCentringStrokes, true, e);
  if (!(e.minCorner.x <= e.maxCorner.x && e.minCorner.y <= e.maxCorner.y)) return false;
  x = (double(e.minCorner.x) + e.maxCorner.x) / 2;
  y = (double(e.minCorner.y) + e.maxCorner.y) / 2;
  return std::isfinite(x) && std::isfinite(y);
}

void MoveMarkedTextForCentring(const std::vector<int16_t>& marked, double centreX, double centreY, double dx,
                               double dy) {
  assert(marked.size() <= size_t(kMaxTextLines));
  TTextJobHead head;
  ReadOrCreateTextJobHead(head);
  const bool single = marked.size() == 1;
  for (int16_t n : marked) {
    TTextLine line;
    if (!ReadTextJobLine(n, line) || !HasText(line.params)) continue;
    TTextParams& p = line.params;
    // The line at its old place goes from the screen.
    TTextPlacement old;
    ClearTextPlacement(old);
    ComputeTextPlacement(head, p, old, kXorMode, kMovedColour, false);
    DrawTextLine(p, 0, TextEraseColour());
    if (single) {
      if (dx != 0) {
        p.x = float(centreX);
        p.alignment = uint8_t((p.alignment & kVerticalMask) | kHorizontalCentre);
      }
      if (dy != 0) {
        p.y = float(centreY);
        p.alignment = uint8_t((p.alignment & kHorizontalMask) | kVerticalMiddle);
      }
    } else {
      p.x = float(p.x + dx);
      p.y = float(p.y + dy);
    }
    // The placement is measured again at the new place: shifting the stored
    // corners would carry a never measured (all zero) placement along as
    // junk, and a single line's new alignment moves its box otherwise.
    ComputeTextPlacement(head, p, line.placement, kXorMode, kMovedColour, false);
    WriteTextJobLine(n, line);
    SetDrawColorAndMode(kXorMode, kMovedColour);
    DrawTextOutline(line.placement);
    DrawSquareMark(kLineMarker, p.x, p.y);
    SetRopCopy();
    DrawTextLine(p, 0, TextLineColour(p));
  }
  StoreHoldsData = 0;
}

namespace {

// The first line with text whose position lies nearer than radius to the
// point, nearer than every line before it; 0 when none.
int16_t FindTextLineNearPoint(double x, double y, double radius) {
  TTextJobHead head;
  std::vector<TTextLine> lines;
  if (!ReadTextJobLines(head, lines)) return 0;
  int16_t best = 0;
  double bestDistance = radius;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!HasText(lines[i].params)) continue;
    const double d = std::hypot(double(lines[i].params.x) - x, double(lines[i].params.y) - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = int16_t(i + 1);
    }
  }
  return best;
}

}  // namespace

bool CentreMarkedTextOnObject(std::vector<int16_t>& marked) {
  bool single = false;
  if (marked.empty()) {
    TPointRecord point{};
    PromptPoint(GetMessageText(kMsgPickTextLine, -39), point);
    if (point.type != kRecLinePoint) return false;
    const int16_t n = FindTextLineNearPoint(point.x, point.y, kLinePickPixels / std::max(1e-9, double(ViewScaleX)));
    if (n == 0) return false;
    marked.push_back(n);
    single = true;
  }
  TakeUndoSnapshot(kUndoTextJob);
  bool moved = false;
  TExtentsPair object{};
  if (PickObjectExtent(object, false)) {
    const double ox = (double(object.minCorner.x) + object.maxCorner.x) / 2;
    const double oy = (double(object.minCorner.y) + object.maxCorner.y) / 2;
    ToggleCentringMarker(ox, oy);
    double tx = 0, ty = 0;
    if (ComputeMarkedTextCentre(marked, tx, ty)) {
      double dx = ox - tx, dy = oy - ty;
      TCentringAxes axes = single ? ChooseSingleLineAxes(dx, dy) : kCentreNone;
      if (axes == kCentreNone) axes = TCentringAxes(AskAlignAxes());
      KeepAlignOffsets(axes, dx, dy);
      if (dx != 0 || dy != 0) {
        MoveMarkedTextForCentring(marked, ox, oy, dx, dy);
        moved = true;
      }
    }
    ToggleCentringMarker(ox, oy);
  }
  if (single) marked.clear();
  return moved;
}

// --- conversion into layers ---------------------------------------------------------------

TTextToLayerChoice TextToLayerChoice;

static_assert(kPopupHelpLines == 11, "the conversion popup fills eleven help lines");

int16_t TargetLayerOfChoice(const TTextToLayerChoice& choice) {
  return choice.layerCode >= 0 ? choice.layerCode : int16_t(choice.layerCode + kOwnLayerOffset);
}

void ChooseOwnLayers(TTextToLayerChoice& choice) {
  if (choice.layerCode >= 0) choice.layerCode = int16_t(choice.layerCode - kOwnLayerOffset);
}

void ChooseTargetLayer(TTextToLayerChoice& choice) {
  if (choice.layerCode < 0) choice.layerCode = int16_t(choice.layerCode + kOwnLayerOffset);
}

int ConvertTextLinesToLayers(const std::vector<int16_t>& marked, const TTextToLayerChoice& choice) {
  assert(marked.size() <= size_t(kMaxTextLines));
  TTextJobHead head;
  ReadOrCreateTextJobHead(head);
  int converted = 0;
  for (int16_t n : marked) {
    TTextLine line;
    if (!ReadTextJobLine(n, line)) continue;
    TTextParams& p = line.params;
    // A line that cannot be converted stays as it is, whatever was chosen.
    if (!HasText(p)) continue;
    const int32_t layer = choice.layerCode < 0 ? WrapLayerNumber(p.layer) : WrapLayerNumber(choice.layerCode);
    const std::string name = BuildLayerFileName(layer);
    const int slot = OpenVectorSlotAtEnd(name);
    if (slot == 0) continue;
    // A line that goes is framed in the paper colour, one that stays in
    // the colour of moved lines.
    const bool going = choice.deleteLines != 0;
    const int16_t pen = going ? int16_t(plat::kRopCopy) : int16_t(kXorMode);
    const int16_t outline = going ? TextEraseColour() : kMovedColour;
    TTextPlacement placement;
    ClearTextPlacement(placement);
    ComputeTextPlacement(head, p, placement, pen, outline, true);
    SetDrawColorAndMode(pen, outline);
    DrawSquareMark(kLineMarker, p.x, p.y);
    SetDrawColorAndMode(plat::kRopCopy, MapLayerToColorIndex(layer));
    ConvertTextLineToVectors(head, p, placement, uint16_t(slot));
    LayerRecordCounts[layer] = DataFileSlotSize(slot);
    CloseDataFileSlot(slot);
    ++converted;
    if (choice.deleteLines != 0) {
      p.text[0] = 0;
      ClearTextPlacement(line.placement);
      WriteTextJobLine(n, line);
    }
  }
  RecountAllLayerRecords();
  return converted;
}

void FillTextToLayerList(TPopupList& list, const TTextToLayerChoice& choice,
                         std::string (&info)[kPopupHelpLines]) {
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kMsgConvertTitle, -39);
  const TPopupEntry entries[] = {{kMsgKeepLines, "TextZeile"}, {kMsgDeleteLines, "LOESCHEN"},
                                 {kMsgOwnLayers, "TextLayer"}, {kMsgTargetLayer, "ZielLayer"},
                                 {kMsgConvertOk, "OK"}};
  SetPopupEntries(list, entries);
  list.captions[3] += " " + std::to_string(TargetLayerOfChoice(choice));
  // The chosen option of each pair shows pressed.
  list.states[0] = choice.deleteLines == 0 ? kEntryPressed : kEntryRaised;
  list.states[1] = choice.deleteLines != 0 ? kEntryPressed : kEntryRaised;
  list.states[2] = choice.layerCode < 0 ? kEntryPressed : kEntryRaised;
  list.states[3] = choice.layerCode >= 0 ? kEntryPressed : kEntryRaised;
  for (std::string& line : info) line.clear();
  info[0] = GetMessageText(kMsgConvertInfo1, -39);
  info[1] = GetMessageText(kMsgConvertInfo2, -39);
  list.helpLines = info;
  list.result = 5;
}

namespace {

// A conversion that keeps the lines doubles them: into their own layers
// always, into a target layer when a marked line lies on it.
bool WouldDoubleContours(const std::vector<int16_t>& marked, const TTextToLayerChoice& choice) {
  if (choice.deleteLines != 0) return false;
  if (choice.layerCode < 0) return true;
  for (int16_t n : marked) {
    TTextLine line;
    if (ReadTextJobLine(n, line) && HasText(line.params) && line.params.layer == uint16_t(choice.layerCode))
      return true;
  }
  return false;
}

bool ConfirmTextToLayer(const std::vector<int16_t>& marked, const TTextToLayerChoice& choice) {
  if (!WouldDoubleContours(marked, choice)) return true;
  const std::string question = GetMessageLine(kMsgDoubleQuestion1) + "\n" + GetMessageLine(kMsgDoubleQuestion2) +
                               "\n" + GetMessageLine(kMsgDoubleQuestion3) + "\n" +
                               GetMessageLine(kMsgContinueQuestion);
  return AskYesNo(question) == 1;
}

bool RunTextToLayerDialog(const std::vector<int16_t>& marked, TTextToLayerChoice& choice) {
  for (;;) {
    if (CloseRequested) return false;
    TPopupList list;
    std::string info[kPopupHelpLines];
    FillTextToLayerList(list, choice, info);
    ShowPopupMenu(list);
    switch (list.result) {
      case 1: choice.deleteLines = 0; break;
      case 2: choice.deleteLines = 1; break;
      case 3: ChooseOwnLayers(choice); break;
      case 4: {
        ChooseTargetLayer(choice);
        int16_t layer = choice.layerCode;
        if (ChooseLayerNumber(layer) && layer >= 0 && layer <= kMaxLayerNumber) choice.layerCode = layer;
        break;
      }
      case 5:
        choice.confirmed = 1;
        if (ConfirmTextToLayer(marked, choice)) return true;
        choice.warned = 1;
        break;
      default: return false;
    }
  }
}

}  // namespace

bool ConvertMarkedTextLinesToLayer(std::vector<int16_t>& marked) {
  if (marked.empty()) {
    ShowMessageNumber(kMsgNoLineMarked);
    return false;
  }
  const uint8_t frameFlag = TextFrameFlag;
  TextFrameFlag = 1;
  TTextToLayerChoice& choice = TextToLayerChoice;
  choice.confirmed = 0;
  choice.warned = 0;
  bool converted = false;
  if (RunTextToLayerDialog(marked, choice)) {
    TakeUndoSnapshot(kUndoLayersAndTexts);
    converted = ConvertTextLinesToLayers(marked, choice) > 0;
    if (choice.deleteLines != 0) marked.clear();
  }
  TextFrameFlag = frameFlag;
  return converted;
}
