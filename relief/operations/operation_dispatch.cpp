// The relief kinds, the edit dispatcher and the recompute.
// Sections: the kinds; entry and edit; fetching operations; the recompute.
#include "relief/operations/operation_dispatch.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "platform/system.h"
#include "model/curve_records.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_in_memory.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/area_smoothing.h"
#include "relief/operations/ball_surface.h"
#include "relief/operations/contour_cylinder.h"
#include "relief/operations/contour_relief.h"
#include "relief/operations/crest_surface.h"
#include "relief/operations/directional_surface.h"
#include "relief/operations/insert_layer_relief.h"
#include "relief/operations/edge_surface.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/gradient_relief.h"
#include "relief/operations/grid_surface.h"
#include "relief/operations/guide_curve_relief.h"
#include "relief/operations/guide_curve_surface.h"
#include "relief/operations/inclined_plane.h"
#include "relief/operations/line_equalising.h"
#include "relief/operations/line_transition.h"
#include "relief/operations/polygon_radius.h"
#include "relief/operations/profile_contour_relief.h"
#include "relief/operations/line3d_relief.h"
#include "relief/operations/mirror_surface.h"
#include "relief/operations/relief_along_path.h"
#include "relief/operations/relief_insert_replay.h"
#include "relief/operations/sculpt_operation.h"
#include "relief/operations/relief_placement.h"
#include "relief/operations/operation_list.h"
#include "ui/common_dialogs.h"
#include "ui/info_window.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// --- the kinds -----------------------------------------------------------------------------------

namespace {

constexpr uint8_t kAnySelectionState = 0;
// A kind whose routines the textures set: through their door.
template <TReliefTextureKind TReliefTextureDoor::*kind>
void DoorKindEntry(uint8_t mode) {
  const TReliefTextureKind& door = ReliefTextureDoor.*kind;
  if (door.entry != nullptr) door.entry(mode);
}
template <TReliefTextureKind TReliefTextureDoor::*kind>
void DoorKindReplay(int32_t n) {
  const TReliefTextureKind& door = ReliefTextureDoor.*kind;
  if (door.replay != nullptr) door.replay(n);
}
template <TReliefTextureKind TReliefTextureDoor::*kind>
constexpr TReliefKind KindThroughDoor(TPropertyKind code, uint8_t state) {
  return {code, state, DoorKindEntry<kind>, nullptr, DoorKindReplay<kind>};
}
template <TReliefTextureKind TReliefTextureDoor::*kind>
void DoorKindEdit() {
  const TReliefTextureKind& door = ReliefTextureDoor.*kind;
  if (door.edit != nullptr) door.edit();
}
// The same for a kind edited by a routine of its own.
template <TReliefTextureKind TReliefTextureDoor::*kind>
constexpr TReliefKind KindThroughDoorWithEdit(TPropertyKind code, uint8_t state) {
  return {code, state, DoorKindEntry<kind>, DoorKindEdit<kind>, DoorKindReplay<kind>};
}

}  // namespace

TReliefTextureDoor ReliefTextureDoor;

const TReliefKind ReliefKinds[kReliefKindCount] = {
    {-995, kClassClosed, GenerateInclinedPlaneEntry, nullptr, ReplayInclinedPlaneOperation},          // SCHRÄG
    {-994, kClassClosed, GenerateProfileContourRelief, nullptr, ReplayProfileContourOperation},       // SPIEGF
    {-993, kClassClosed, GenerateEdgeSurfaceRelief, nullptr, ReplayEdgeSurfaceOperation},             // RANDFL
    {-992, kAnySelectionState, GenerateReliefAlongPath, nullptr, ReplayReliefAlongPathOperation},     // STRECK
    {-991, kClassClosed, GenerateLineEqualisingRelief, nullptr, ReplayLineEqualisingOperation},       // LINIEA
    {-990, kClassClosed, InsertReliefEntry, EditInsertReliefOperation, ReplayReliefInsertOperation},  // RELIEF
    KindThroughDoorWithEdit<&TReliefTextureDoor::ellipse>(-989, kClassSinglePoint),  // ELLIPS ellipse relief
    {-988, kClassClosed, GenerateGradientRelief, nullptr, ReplayGradientOperation},  // VERLAU
    {-987, kClassClosed, GenerateContourCylinderRelief, nullptr, ReplayContourCylinderOperation},  // KOZYLI
    {-986, kClassOpen, GenerateLineTransitionRelief, nullptr, ReplayLineTransitionOperation},      // LINVER
    {-985, kClassClosed, GenerateMirrorSurfaceRelief, nullptr, ReplayMirrorSurfaceOperation},      // SURFA2
    KindThroughDoor<&TReliefTextureDoor::grid>(-984, kClassClosed),                                // GITTER woven grid
    KindThroughDoor<&TReliefTextureDoor::lineEngraving>(-983,
                                                        kAnySelectionState),  // LINGRA line engraving (entry 0 edits)
    // SURFA3 surface rising to a crest curve: the crest follows the contours, the edit splits it off first
    {-982, kAnySelectionState, GenerateCrestSurfaceRelief, EditCrestSurfaceOperation, ReplayCrestSurfaceOperation},
    KindThroughDoor<&TReliefTextureDoor::masonry>(-981, kClassClosed),  // RMAUER masonry
    // SURFAS free-form surface: its grid follows the contours, the edit splits it off before the state check
    {-980, kAnySelectionState, GenerateGridSurfaceRelief, EditGridSurfaceOperation, ReplayGridSurfaceOperation},
    KindThroughDoor<&TReliefTextureDoor::sand>(-979, kClassClosed),                // SAND__ sand texture
    KindThroughDoor<&TReliefTextureDoor::ornamentPoint>(-978, kClassSinglePoint),  // ORNPKT ornament shapes at points
    KindThroughDoor<&TReliefTextureDoor::segmentArea>(-977, kAnySelectionState),   // STREKA segment area
    {-976, kAnySelectionState, GenerateAreaSmoothingRelief, nullptr, ReplayAreaSmoothingOperation},  // RSSKAL
    {-975, kClassClosed, GenerateContourRelief, nullptr, ReplayContourReliefOperation},              // KONTUR
    {-974, kAnySelectionState, GenerateInsertLayerRelief, nullptr, ReplayInsertLayerOperation},      // EINFÜG
    KindThroughDoor<&TReliefTextureDoor::surfaceEffect>(-973, kAnySelectionState),  // FLAE3D 3D surface effect
    {-972, kAnySelectionState, GeneratePolygonRadiusRelief, nullptr, ReplayPolygonRadiusOperation},      // POLYRA
    {-971, kClassClosed, GenerateDirectionalSurfaceRelief, nullptr, ReplayDirectionalSurfaceOperation},  // SURFAR
    // POLYLA relief along guide curves: the curves follow the contours, the edit splits them off first
    {-970, kAnySelectionState, GeneratePolylineRelief, EditPolylineReliefOperation, ReplayPolylineOperation},
    KindThroughDoor<&TReliefTextureDoor::cord>(-969, kAnySelectionState),                        // KORDEL cord
    {-968, kAnySelectionState, GenerateBallSurfaceRelief, nullptr, ReplayBallSurfaceOperation},  // BALLFL
    {-967, kAnySelectionState, Generate3DLineRelief, nullptr, Replay3DLineOperation},            // LINE3D
    KindThroughDoor<&TReliefTextureDoor::chain>(-966, kAnySelectionState),                       // RKETTE chain
    KindThroughDoor<&TReliefTextureDoor::areaPattern>(-965, kAnySelectionState),  // MUSTFL pattern in an area
    KindThroughDoor<&TReliefTextureDoor::crossSection>(-964,
                                                       kAnySelectionState),  // RWEAVE cross-section relief along paths
    KindThroughDoor<&TReliefTextureDoor::spiral>(-963, kClassSinglePoint),   // RSCHNE spiral and circles
    KindThroughDoor<&TReliefTextureDoor::hammer>(-962, kAnySelectionState),  // HAMMER hammer-blow texture
    KindThroughDoor<&TReliefTextureDoor::weaveStrand>(-961, kAnySelectionState),  // RWEAS1 weave strand relief
    KindThroughDoor<&TReliefTextureDoor::linePattern>(-960, kAnySelectionState),  // MUSTLI pattern along a line
    {-959, kAnySelectionState, GenerateGuideCurveSurface, nullptr, ReplayGuideCurveSurface},  // LEITKU
    {-958, kAnySelectionState, GenerateSculptRelief, nullptr, ReplaySculptOperation},         // SCULPT
    // STREUF scattered caps: the shape list follows the contours, the edit splits it off first
    KindThroughDoorWithEdit<&TReliefTextureDoor::scatteredCaps>(-957, kAnySelectionState),
};

const TReliefKind* FindReliefKind(TPropertyKind code) {
  for (const TReliefKind& kind : ReliefKinds)
    if (kind.code == code) return &kind;
  return nullptr;
}

// --- entry and edit --------------------------------------------------------------------------------

void ReliefOperationEntry(const char* keyword, int a, int b) {
  const TReliefKind* kind = FindReliefKind(PropertyKindOfLine(keyword));
  assert(kind != nullptr && "the command table names relief kinds only");
  if (kind == nullptr) return;
  kind->entry(uint8_t(a == 0 ? 0 : 1 + (b != 0)));
}

void EditSelectedReliefOperation() {
  int32_t n = 0;
  const int state = ClassifyContoursInFile(kVectorStoreName, 1, n);
  const TReliefKind* kind = FindReliefKind(GetObjectPropertyKind(n));
  if (kind == nullptr) {
    DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
    ClearVectorStore();
    return;
  }
  // A selection the kind cannot edit (its contours exchanged for others of
  // another class) is said, as the kind's own entry says it.
  if (kind->editState != kAnySelectionState && state != kind->editState) {
    ShowErrorText(GetMessageText(kMsgWrongSelection, -39));
    return;
  }
  if (kind->edit != nullptr) kind->edit();
  else kind->entry(0);
}

// --- fetching operations ------------------------------------------------------------------------------

namespace {

constexpr uint32_t kFetchBlockRecords = 500;

}  // namespace

int32_t CountOperationStarts() { return CountListOperations(); }

namespace {

// The list's object rule: an operation starts at a start record with an
// object number and runs to the next start with another z. Takes the
// records from position on through next (false at the list's end): the
// contour records (starts, line and 3D points) into object, and with whole
// every record of the operation there as well.
template <typename TNext>
void TakeNextOperation(int32_t& position, int32_t& n, std::vector<TVectorRecord>& object,
                       std::vector<TVectorRecord>* whole, TNext next) {
  float startZ = 0;
  TVectorRecord r;
  while (next(r)) {
    if (n == 0) {
      ++position;
      if (OperationNumberOfRecord(r) <= 0) continue;
      n = OperationNumberOfRecord(r);
      startZ = r.z;
      object.push_back(r);
      if (whole != nullptr) whole->push_back(r);
      continue;
    }
    if (r.type == kRecContourStart && r.z != startZ) break;
    ++position;
    if (whole != nullptr) whole->push_back(r);
    // Arcs (also about a centre) and curves belong to the contour: without
    // them an operation drawn with arcs would be computed along its chords.
    if (r.type == kRecContourStart || r.type == kRecLinePoint || r.type == kRec3DPoint ||
        IsDrawingCurveType(r.type) || r.type == kRecArcCentre)
      object.push_back(r);
  }
}

// The operation list of a recompute, read once: its records and what
// identified its file then (a list written since is read again), and the
// program's count of file changes when it was last looked at.
struct THeldList {
  std::string name;
  int64_t bytes = -1, seconds = 0, nanoseconds = 0;
  uint64_t device = 0, inode = 0;
  uint64_t changes = 0;
  std::vector<TVectorRecord> records;
};
THeldList* gHeldList = nullptr;

// The held list, read again when its file's size is not the one read;
// null when it cannot be read whole (the caller reads the file itself).
const THeldList* CurrentHeldList() {
  if (gHeldList == nullptr) return nullptr;
  THeldList& h = *gHeldList;
  // Most operations merge their copy and change no file: the list is then
  // the one held without a look. After any change the program made to a
  // file, one look at its stamp (a missing file or a folder has none).
  const uint64_t changes = plat::FileChangeCount();
  if (h.bytes >= 0 && h.name == OperationListFile && h.changes == changes) return &h;
  plat::TFileStamp st;
  if (!plat::FileStampByName(OperationListFile, st)) return nullptr;
  const int64_t bytes = st.size;
  h.changes = changes;
  if (h.name == OperationListFile && h.bytes == bytes && h.device == st.device && h.inode == st.inode &&
      h.seconds == st.modifiedSec && h.nanoseconds == st.modifiedNsec)
    return &h;
  h.bytes = -1;
  h.name = OperationListFile;
  h.device = st.device, h.inode = st.inode;
  h.seconds = st.modifiedSec, h.nanoseconds = st.modifiedNsec;
  h.records.assign(size_t(bytes) / kVectorRecordSize, TVectorRecord{});
  TFileRec list;
  AssignFileChecked(list, OperationListFile);
  ResetFileChecked(list, kVectorRecordSize, 0);
  if (list.state < plat::kFileInput) return nullptr;
  const int32_t count = GetFileSizeChecked(list);
  bool whole = count >= 0 && size_t(count) == h.records.size();
  if (whole && count > 0) {
    TRecordFileReader reader;
    StartRecordFileReader(reader, list, kVectorRecordSize, kFetchBlockRecords, ReadBlockCheckedCall);
    for (TVectorRecord& r : h.records)
      if (!GetRecord(reader, &r)) whole = false;
  }
  CloseFileChecked(list);
  if (!whole) return nullptr;
  h.bytes = bytes;
  return &h;
}

}  // namespace

namespace {

// The next operation's records from record position on, drawn in colour 12
// (FetchNextOperationObject without the store); whole as TakeNextOperation.
void TakeNextOperationObject(int32_t& position, int32_t& n, std::vector<TVectorRecord>& object,
                             std::vector<TVectorRecord>* whole = nullptr) {
  n = 0;
  object.clear();
  if (whole != nullptr) whole->clear();
  if (const THeldList* held = CurrentHeldList()) {
    const int32_t size = int32_t(held->records.size());
    position = std::max(position, 0);
    if (position < size) {
      int32_t next = position;
      TakeNextOperation(position, n, object, whole, [&](TVectorRecord& r) {
        if (next >= size) return false;
        r = held->records[size_t(next++)];
        return true;
      });
    } else {
      position = size;
    }
  } else {
    TFileRec list;
    AssignFileChecked(list, OperationListFile);
    ResetFileChecked(list, kVectorRecordSize, 0);
    if (list.state >= plat::kFileInput) {
      position = std::max(position, 0);
      if (position < GetFileSizeChecked(list)) {
        plat::Seek(list, position);
        TRecordFileReader reader;
        StartRecordFileReader(reader, list, kVectorRecordSize, kFetchBlockRecords, ReadBlockCheckedCall);
        TakeNextOperation(position, n, object, whole, [&](TVectorRecord& r) { return GetRecord(reader, &r); });
      } else {
        position = GetFileSizeChecked(list);
      }
      CloseFileChecked(list);
    }
  }
  DrawVectorRecords(object.data(), object.size(), kCopyMode, kPickedObjectColour, 0);
}

}  // namespace

void FetchNextOperationObject(int32_t& position, int32_t& n) {
  std::vector<TVectorRecord> object;
  TakeNextOperationObject(position, n, object);
  WriteVectorRecords(kVectorStoreName, object.data(), object.size(), false);
}

// --- the recompute ------------------------------------------------------------------------------------

namespace {

constexpr int64_t kReplayFreeReserve = 2097152;        // bytes kept free besides the copies
constexpr int16_t kMsgCopiesNeed = 2266, kMsgDiskFree = 2267, kMsgDiskLine3 = 2268, kMsgDiskLine4 = 2269,
                  kMsgDiskLine5 = 2270, kMsgGoOn = 15;
constexpr int16_t kStatusTextColour = 274, kStatusBoxColour = 260;

// The status line of a recompute ("Obj:count/total  EigNr:n"): drawn for
// the first operation and then at most every kStatusLineUs, the last one
// drawn when the walk ends. Drawing it for every operation of a fast
// recompute took more than the operations' merges.
constexpr int64_t kStatusLineUs = 40000;
class TReplayStatusLine {
 public:
  void Show(std::string text) {
    const int64_t now = plat::MonotonicUs();
    if (drawn_ && now - drawnAt_ < kStatusLineUs) {
      pending_ = std::move(text);
      return;
    }
    Draw(text);
    drawnAt_ = now;
  }
  void Finish() {
    if (!pending_.empty()) Draw(pending_);
  }

 private:
  void Draw(const std::string& text) {
    DrawPlainCellButton(1, 1, text, kStatusTextColour, kStatusBoxColour);
    drawn_ = true;
    pending_.clear();
  }
  std::string pending_;
  int64_t drawnAt_ = 0;
  bool drawn_ = false;
};

std::string ReplayKilobytes(int64_t bytes) {
  return std::to_string(std::clamp<int64_t>(bytes / 1024, 0, INT32_MAX));
}

}  // namespace

bool CheckDiskSpaceForReplay(int32_t total) {
  const int64_t relief = GetFileByteSize(GetCurrentReliefFileName());
  const int64_t need = relief * (int64_t(std::max(total, 0)) + 1);
  const int64_t free = int64_t(GetDiskFreeClamped(0)) - kReplayFreeReserve;
  ReliefCopyFreeSpaceGuard = 0;
  if (need < free) return false;
  const std::string question = ReplayKilobytes(need) + " " + GetMessageText(kMsgCopiesNeed, -39) + "\r\n" +
                               ReplayKilobytes(free) + " " + GetMessageText(kMsgDiskFree, -39) + "\r\n" +
                               GetMessageText(kMsgDiskLine3, -39) + "\r\n" + GetMessageText(kMsgDiskLine4, -39) +
                               "\r\n" + GetMessageText(kMsgDiskLine5, -39) + "\r\n" + GetMessageText(kMsgGoOn, -39);
  if (AskYesNo(question) == 0) return true;
  ReliefCopyFreeSpaceGuard = int32_t(std::min<int64_t>(relief, INT32_MAX));
  return false;
}

void ResetReliefForReplay() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  if (h.rows > 0 && h.cellsPerRow > 0) {
    if (FloatReliefMode) {
      ClearFloatWorkRelief();
    } else {
      // The range of the emptied cells: a mode that reads the relief's
      // highest value (invert) must not see the old one.
      h.lowestCell = h.highestCell = 0;
      // Emptied in memory where it can be: the recompute holds it there.
      if (!HoldEmptiedReliefInMemory(h)) CreateReliefFileFilled(h, 0);
    }
    return;
  }
  WaitForMouseRelease();
  RunNewReliefDialog();
}

void ReplayReliefOperations(bool reset) {
  if (!RequireOperationListRecords()) return;
  ClearVectorStore();
  const int32_t total = CountOperationStarts();
  if (CheckDiskSpaceForReplay(total)) return;
  if (reset) {
    ErrorCode = 0;
    MarkWorkStartTime();
    ResetReliefForReplay();
    if (ErrorCode == 1) {
      ReleaseReliefFromMemory();
      return;
    }
  }
  UpdateWindowTitle(kVersionThousandths);
  ClearDrawingArea();
  // The relief stays in memory from the first operation to the last and
  // goes to its file once, also after an Esc (with the operations done).
  HoldReliefInMemory();
  // The list and the property store are read once for the whole walk (again
  // only when an operation changes them). A nested recompute (the layer
  // insert) keeps the outer walk's.
  THeldList list;
  const bool outer = gHeldList == nullptr;
  if (outer) {
    gHeldList = &list;
    HoldPropertyStoreLines();
  }
  int32_t position = 0, n = 0, count = 0;
  std::vector<TVectorRecord> object, whole;
  TReplayStatusLine status;
  do {
    // The operation's contours stay in memory until its replay reads them
    // from the store (HandReplayedContours).
    TakeNextOperationObject(position, n, object, &whole);
    if (n <= 0 || ErrorCode != 0) break;  // an Esc while it was drawn ends the recompute too
    ++count;
    status.Show("Obj:" + std::to_string(count) + "/" + std::to_string(total) + "  EigNr:" + std::to_string(n));
    const TReliefKind* kind = FindReliefKind(GetObjectPropertyKind(n));
    if (kind != nullptr && kind->replay != nullptr) {
      HandReplayedContours(object, &whole);
      kind->replay(n);
      DropReplayedContours();
    } else {
      ClearVectorStore();
    }
  } while (ErrorCode == 0);
  status.Finish();
  if (outer) {
    gHeldList = nullptr;
    ReleasePropertyStoreLines();
  }
  ReleaseReliefFromMemory();
  ClearVectorStore();  // no operation's copy stays behind as a selection
  if (reset) {
    RedrawFileView("", kReliefViewKind);
    CreateEmptyFile(kMillingReliefName);
  }
  CheckReliefHeightRange();
}
