// The operation list commands of the relief module.
//
// Sections: shared steps (the list guard, the popup column, plain contours
// into the free-contour file); picking and editing; deleting and
// converting; exchanging contours; copying out; editing an operation's
// contours (the kind table); the texture menu; the overlay switches; the
// scroll list panel.
#include "relief/operations/operation_list_commands.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <string>
#include <vector>

#include "cad/operation_contour_editor.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_palette_windows.h"
#include "relief/core/relief_pictures.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// A list file of two records or more holds something to work on.
constexpr int16_t kMsgPickForExchange = 2304;
constexpr int16_t kMsgMarkNewContours = 2305;
constexpr int16_t kMsgContoursDoNotFit = 2123;
constexpr int16_t kMsgDeleteTitle = 2014;
constexpr int16_t kMsgDeleteQuestion = 1019;
constexpr int16_t kMsgDeleteKeep = 2368;
constexpr int16_t kMsgDeleteToContours = 2369;
constexpr int16_t kMsgDeleteDrop = 609;
constexpr int16_t kMsgTextureTitle = 2124;
constexpr int16_t kMsgOverlayTitle = 2274;
constexpr int16_t kMsgOverlayOperations = 2360;
constexpr int16_t kMsgOverlayFreeContours = 1919;
constexpr int16_t kMsgOverlayPalette = 1087;
// The text of the box when the exchange position holds no contour start.
constexpr const char* kNoStartText = "Fehler";

// Answers of the delete question (its buttons from the left).
constexpr int16_t kAnswerToContours = 2;
constexpr int16_t kAnswerDrop = 3;

// The contour clean-up of operations turned into plain contours: the
// tolerances of OptimizeVectorFile, nearly closed contours closed, open
// ones kept open.
constexpr int16_t kOptimizeMinRecords = 2;
constexpr double kOptimizeCorner = 0.0022225;
constexpr double kOptimizeNear = 0.0001;
constexpr double kOptimizeArea = 4.48E-6;
constexpr double kOptimizeSmall = 0.01;
constexpr double kOptimizeGrid = 0.0001;

void RedrawReliefView() { RedrawFileView("", kReliefViewKind); }

bool StoreIsEmpty() { return CountFileRecords(kVectorStoreName) <= 0; }

// The store's records split into plain contours, cleaned up and appended to
// the free-contour file (drawn in its colour); the store is emptied, unless
// the append failed (message 8): then it keeps them.
void AppendStoreAsPlainContours() {
  SplitChainsIntoContours(kVectorStoreName);
  OptimizeVectorFile(kVectorStoreName, kOptimizeMinRecords, 0, kSilentDisplay, kOptimizeCorner, kOptimizeNear,
                     kOptimizeArea, kOptimizeSmall, kOptimizeGrid);
  if (AppendFileRecords(kVectorStoreName, kScratchStoreName, kParkedContourColour, false)) ClearVectorStore();
}

// Every numbered start of the store loses its object's property block, its
// kept relief copy "RO<n>.TMR" and its number (z 0).
void RemoveObjectProperties() {
  std::vector<TVectorRecord> records = ReadAllVectorRecords(kVectorStoreName);
  std::set<int32_t> removed;
  for (TVectorRecord& r : records) {
    const int32_t n = OperationNumberOfRecord(r);
    if (n <= 0) continue;
    if (removed.insert(n).second) {
      DeleteObjectProperties(n);
      DeleteFileIfExists(BuildObjectReliefName(n));
    }
    r.z = 0;
  }
  WriteVectorRecords(kVectorStoreName, records.data(), records.size(), false);
}

// The delete question; the button number from the left, 0 cancelled.
int16_t AskDeleteOrConvert() {
  int16_t answer = 0;
  AskWithPictureButtons(GetMessageText(kMsgDeleteTitle, -39), GetMessageText(kMsgDeleteQuestion, -39),
                        GetMessageText(kMsgDeleteKeep, -16), "", GetMessageText(kMsgDeleteToContours, -16), "",
                        GetMessageText(kMsgDeleteDrop, -16), "LOESCHEN", 0, 0, answer);
  return answer;
}

// The store erased from the screen and emptied.
void EraseAndDropStore() {
  DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, 0);
  ClearVectorStore();
}

}  // namespace

// --- picking and editing ----------------------------------------------------------------------

void PickAndEditReliefOperation() {
  if (!RequireOperationListRecords()) return;
  if (!PickOperationIntoStore()) return;
  EditSelectedReliefOperation();
}

void PickOperationToExchangeContours() {
  if (!RequireOperationListRecords()) return;
  TPointRecord point{};
  PromptPoint(GetMessageText(kMsgPickForExchange, -39), point);
  if (point.type == 0 || ButtonResult != 2) return;
  WaitForMouseRelease();
  const int32_t position = FindNearestListObject(OperationListFile, point.x, point.y);
  if (position == kNoListObject) return;
  DrawListObject(position, kPickedObjectColour);
  ExchangeOperationContours(position);
}

// --- deleting and converting ----------------------------------------------------------------------

void ConvertStoreOperationsToContours() {
  RemoveObjectProperties();
  AppendStoreAsPlainContours();
}

void AskDeleteListOperation(int32_t position) {
  const int16_t answer = AskDeleteOrConvert();
  if (answer != kAnswerToContours && answer != kAnswerDrop) {
    DrawListObject(position, kListObjectColour);
    return;
  }
  TakeReliefUndoSnapshot(answer == kAnswerToContours);
  // The list loses the operation only once the store holds it.
  if (!CopyListObjectToStore(position) || StoreIsEmpty() || !DeleteListObject(position)) {
    ClearVectorStore();
    return;
  }
  if (answer == kAnswerToContours) {
    ConvertStoreOperationsToContours();
    return;
  }
  EraseAndDropStore();
  RedrawReliefView();
}

void DeleteReliefOperations() {
  if (!RequireOperationListRecords()) return;
  TakeReliefUndoSnapshot(true);
  const std::string backup = MakeBackupName(OperationListFile);
  if (!CopyVectorFile(OperationListFile, backup)) return;
  PickListFileObjectsPlain();
  const int16_t answer = StoreIsEmpty() ? 0 : AskDeleteOrConvert();
  if (answer == kAnswerToContours || answer == kAnswerDrop) {
    DeleteFileIfExists(backup);
    if (answer == kAnswerToContours) {
      ConvertStoreOperationsToContours();
    } else {
      EraseAndDropStore();
      RedrawReliefView();
    }
    return;
  }
  RenameFileReplacing(backup, OperationListFile);
  DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
  ClearVectorStore();
}

// --- exchanging contours ----------------------------------------------------------------------------

namespace {

// The list record at position; type 0 when there is none.
TVectorRecord ListRecordAt(int32_t position) {
  std::vector<TVectorRecord> list;
  ReadVectorRecords(OperationListFile, -1, list);
  TVectorRecord r{};
  if (position >= 0 && size_t(position) < list.size()) r = list[size_t(position)];
  return r;
}

bool SameRecord(const TVectorRecord& a, const TVectorRecord& b) {
  return a.type == b.type && a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

void ExchangeOperationContours(int32_t position) {
  // The snapshot comes before the marking: an undo then gives back the new
  // contours to the free-contour file as well as the old ones to the list.
  TakeReliefUndoSnapshot(true);
  // Before any choice of a relief layer the list is the free-contour file
  // itself, so the marking may move records of the list: the start must
  // still stand at position afterwards.
  const TVectorRecord start = ListRecordAt(position);
  PromptMarkContours(1, kMsgMarkNewContours);
  const std::vector<TVectorRecord> marked = ReadAllVectorRecords(kVectorStoreName);
  if (marked.empty()) {
    ClearVectorStore();
    DrawListObject(position, kListObjectColour);
    return;
  }
  // Nothing exchanged: the marked contours go back where they came from.
  const auto giveBack = [&marked] {
    if (WriteVectorRecords(kVectorStoreName, marked.data(), marked.size(), false) &&
        AppendFileRecords(kVectorStoreName, kScratchStoreName, kParkedContourColour, false))
      ClearVectorStore();
  };
  if (start.type != kRecContourStart || !SameRecord(ListRecordAt(position), start)) {
    ShowTitledMessage(kNoStartText);
    giveBack();
    return;
  }
  RecodeContourStarts(kVectorStoreName, 1);
  std::vector<TVectorRecord> chain = ReadAllVectorRecords(kVectorStoreName);
  if (chain.empty()) return giveBack();
  chain[0].z = start.z;
  if (!WriteVectorRecords(kVectorStoreName, chain.data(), chain.size(), false) || !ReplaceListObjectAt(position))
    return giveBack();
  const int32_t n = DecodeObjectNumberFromZ(start.z);
  if (n > 0) DeleteFileIfExists(BuildObjectReliefName(n));
  ClearVectorStore();
  RedrawReliefView();
}

// --- copying out ---------------------------------------------------------------------------------

void CopyOperationsAsContours() {
  if (!RequireOperationListRecords()) return;
  TakeUndoSnapshot(kUndoScratch);
  PickListFileObjects();
  if (StoreIsEmpty()) {
    ClearVectorStore();
    return;
  }
  SplitChainsIntoContours(kVectorStoreName);
  ZeroFirstRecordZ();
  AppendStoreAsPlainContours();
}

// --- editing an operation's contours ---------------------------------------------------------------

namespace {

// The contour state an operation kind needs before its contours are edited.
enum class TContourNeed : uint8_t { kClosed, kSinglePoints, kOpen, kNonEmpty, kAny };

struct TContourNeedRow {
  const char* keyword;  // DOS code page bytes, as the store holds them
  TContourNeed need;
};

// Kinds not listed (LINIEA, RELIEF, KOZYLI, EINFÜG, SURFAR, POLYLA and the
// non-relief kinds) never have their contours edited.
constexpr TContourNeedRow kContourNeeds[] = {
    {"SCHR\x8EG", TContourNeed::kClosed},       {"SPIEGF", TContourNeed::kClosed},
    {"RANDFL", TContourNeed::kClosed},          {"VERLAU", TContourNeed::kClosed},
    {"SURFA2", TContourNeed::kClosed},          {"GITTER", TContourNeed::kClosed},
    {"SURFA3", TContourNeed::kClosed},          {"RMAUER", TContourNeed::kClosed},
    {"SURFAS", TContourNeed::kClosed},          {"SAND__", TContourNeed::kClosed},
    {"RSSKAL", TContourNeed::kClosed},          {"KONTUR", TContourNeed::kClosed},
    {"BALLFL", TContourNeed::kClosed},          {"MUSTFL", TContourNeed::kClosed},
    {"HAMMER", TContourNeed::kClosed},          {"STRECK", TContourNeed::kAny},
    {"LINGRA", TContourNeed::kAny},             {"STREKA", TContourNeed::kAny},
    {"KORDEL", TContourNeed::kAny},             {"LINE3D", TContourNeed::kAny},
    {"RKETTE", TContourNeed::kAny},             {"RWEAVE", TContourNeed::kAny},
    {"RWEAS1", TContourNeed::kAny},             {"MUSTLI", TContourNeed::kAny},
    {"LEITKU", TContourNeed::kAny},             {"SCULPT", TContourNeed::kAny},
    {"ELLIPS", TContourNeed::kSinglePoints},    {"ORNPKT", TContourNeed::kSinglePoints},
    {"RSCHNE", TContourNeed::kSinglePoints},    {"LINVER", TContourNeed::kOpen},
    {"POLYRA", TContourNeed::kOpen},            {"FLAE3D", TContourNeed::kNonEmpty},
};

}  // namespace

bool OperationContoursFitKind(TPropertyKind kind, int state) {
  const std::string keyword = PropertyKindKeyword(kind);
  for (const TContourNeedRow& row : kContourNeeds) {
    if (keyword != row.keyword) continue;
    switch (row.need) {
      case TContourNeed::kClosed: return state == kClassClosed;
      case TContourNeed::kSinglePoints: return state == kClassSinglePoint;
      case TContourNeed::kOpen: return state == kClassOpen;
      case TContourNeed::kNonEmpty: return state != 0;
      case TContourNeed::kAny: return true;
    }
  }
  return false;
}

void EditOperationContours() {
  if (!RequireOperationListRecords()) return;
  if (!PickOperationIntoStore()) return;
  const std::vector<TVectorRecord> picked = ReadAllVectorRecords(kVectorStoreName);
  assert(!picked.empty());
  int32_t classified = 0;
  const int state = ClassifyContoursInFile(kVectorStoreName, 1, classified);
  const int32_t n = OperationNumberOfRecord(picked[0]);
  if (n <= 0 || !OperationContoursFitKind(GetObjectPropertyKind(n), state)) {
    ShowErrorText(GetMessageText(kMsgContoursDoNotFit, -39));
    DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
    ClearVectorStore();
    return;
  }
  TakeReliefUndoSnapshot(false);
  const float startZ = picked[0].z;
  EditContoursInteractively();
  std::vector<TVectorRecord> edited = ReadAllVectorRecords(kVectorStoreName);
  // An editor that left nothing, or no start first, would cut the
  // operation out of the list: the list keeps it as it was.
  if (!edited.empty() && edited[0].type == kRecContourStart) {
    edited[0].z = startZ;
    if (WriteVectorRecords(kVectorStoreName, edited.data(), edited.size(), false)) {
      WriteVectorStoreIntoListFile(startZ);
      DeleteFileIfExists(BuildObjectReliefName(n));
    }
  }
  ClearVectorStore();
}

// --- the texture menu --------------------------------------------------------------------------------

namespace {

// Caption message 5135 stands for the ornament shapes (1382 is a prompt).
struct TTextureRow {
  int16_t caption;
  const char* picture;
  const char* keyword;
};
constexpr TTextureRow kTextureRows[] = {
    {710, "RelGitter", "GITTER"},      {137, "RelMauerWerk", "RMAUER"},   {3446, "_RELMUSTERFL", "MUSTFL"},
    {3401, "_RELHAMMER", "HAMMER"},    {2125, "RelSand", "SAND__"},       {3465, "_RMUSTERLINE", "MUSTLI"},
    {2573, "RelKordel", "KORDEL"},     {3321, "_RELKETTE", "RKETTE"},     {5135, "ZeBohrung", "ORNPKT"},
    {3368, "AbrSpirale", "RSCHNE"},
};
constexpr int kTextureRowCount = int(std::size(kTextureRows));
static_assert(kTextureRowCount <= kPopupEntries);

}  // namespace

void ChooseNewReliefOperation() {
  TPopupList list;
  InitPopupList(list);
  list.title = GetMessageText(kMsgTextureTitle, -39);
  for (int i = 0; i < kTextureRowCount; ++i) {
    list.captions[i] = GetMessageText(kTextureRows[i].caption, -39);
    list.names[i] = kTextureRows[i].picture;
  }
  PlaceAtPopupColumn(list);
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  ShowPopupMenu(list);
  if (list.result < 1 || list.result > kTextureRowCount) return;
  ReliefOperationEntry(kTextureRows[list.result - 1].keyword, 1, 0);
}

// --- the overlay switches ----------------------------------------------------------------------------

namespace {

// Row states: a switch that is on, one that is off.
constexpr uint8_t kOperationsOnState = 5;
constexpr uint8_t kFreeContoursOnState = 6;
constexpr uint8_t kSwitchOffState = 3;

uint8_t& ReliefLayerVisible() {
  const int layer = std::clamp<int>(ReliefLayer, 0, kMaxLayerNumber);
  return LayerVisible[layer];
}

const char* SwitchPicture(bool on) { return on ? "Eingabe" : "Abbruch"; }

}  // namespace

void SetReliefOverlayOptions() {
  uint8_t& visible = ReliefLayerVisible();
  ReliefOverlayFlag = visible;
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kMsgOverlayTitle, -39);
  const TPopupEntry entries[] = {{kMsgOverlayOperations, SwitchPicture(ReliefOverlayFlag)},
                                 {kMsgOverlayFreeContours, SwitchPicture(ReliefOverlay2Flag)},
                                 {kMsgOverlayPalette, "PaletteAusw"}};
  SetPopupEntries(list, entries);
  list.states[0] = ReliefOverlayFlag ? kOperationsOnState : kSwitchOffState;
  list.states[1] = ReliefOverlay2Flag ? kFreeContoursOnState : kSwitchOffState;
  ShowPopupMenu(list);
  switch (list.result) {
    case 1:
      visible = visible ? 0 : 1;
      ReliefOverlayFlag = visible;
      break;
    case 2: ReliefOverlay2Flag = ReliefOverlay2Flag ? 0 : 1; break;
    case 3: ChooseReliefPalette(RedrawFileView, kReliefViewKind); break;
    default: return;
  }
  RedrawReliefView();
}

// --- the scroll list panel -------------------------------------------------------------------------

namespace {
constexpr int kPanelMargin = 32;      // added to the text width
constexpr int kScrollBarWidth = 17;   // added with a scroll bar
constexpr int kFieldInset = 8;        // the white field from the panel's edges
constexpr int kFieldTop = 32;         // the white field below the panel's top
constexpr int kFieldFrameGap = 4;     // the field's frame outside it
constexpr int kPanelExtraLines = 5;   // title, buttons and margins
constexpr int kCancelFromRight = 26;  // 22-pixel buttons, 4 pixels in
constexpr int kOkFromRight = 48;
constexpr int kButtonTop = 4;
constexpr int16_t kScrollBarFill = 260;
}  // namespace

void DrawScrollListPanel(TPopupFrame& panel, int column, int width, TScrollListButtons& buttons, bool withScrollBar,
                         const std::string& title, int lines, int row) {
  const int x1 = 8 * column, y1 = 16 * row;
  const int x2 = x1 + 8 * width + kPanelMargin + (withScrollBar ? kScrollBarWidth : 0);
  const int y2 = y1 + 16 * (lines + kPanelExtraLines);
  panel.left = int16_t(x1);
  panel.top = int16_t(y1);
  panel.right = int16_t(x2);
  panel.bottom = int16_t(y2);
  panel.lines = int16_t(lines + kPanelExtraLines + 1);
  OpenPopupFrame(panel);
  DrawGreyDialogPanel(x1, y1, x2, title, y2);
  const int fx1 = x1 + kFieldInset, fy1 = y1 + kFieldTop, fx2 = x2 - kFieldInset, fy2 = y2 - kFieldInset;
  DrawWhiteField(fx1, fy1, fx2, fy2, kFieldFrameGap);
  if (withScrollBar) {
    FillColorRect(fx2 - kScrollBarWidth, fy1, fx2, fy2, GetColorRef(kScrollBarFill));
    DrawScrollBarButtons(fx2, fy1, fy2, kScrollBarWidth, buttons.scroll[0], buttons.scroll[1], buttons.scroll[2],
                         buttons.scroll[3]);
  } else {
    for (TButtonRect& b : buttons.scroll) b = TButtonRect{};
  }
  PlaceCancelButton(x2 - kCancelFromRight, y1 + kButtonTop, buttons.cancel);
  PlaceOkButton(x2 - kOkFromRight, y1 + kButtonTop, buttons.ok);
}
