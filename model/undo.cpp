// Undo and redo: snapshots of work files in memory slots.
#include "model/undo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/property_store.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "model/text_job.h"

namespace {
// Keeps steps of earlier file contents in memory and writes them back on undo or redo. A TUndoSlot
// works like a small file: WriteUndoSlot and ReadUndoSlot move its position, and blocks are
// allocated as writing reaches them. TakeUndoSnapshot fills a slot set aside, then shifts the
// older steps and moves the new one into slot 0; StepUndoRedo saves the present state of the same
// files before RestoreSnapshot overwrites them. Steps change slots by handing over block pointers,
// and a move needs an empty target, so the order of the moves matters.
uint8_t* DefaultAllocUndoBlock(uint32_t bytes) { return new (std::nothrow) uint8_t[bytes]; }

// A slot step that fails: the slot keeps the status, the RAM file message
// shows and nothing counts as moved.
void FailUndoStep(TUndoSlot& slot, int16_t status, int16_t message, int32_t& moved) {
  slot.status = status;
  ShowRamFileError(message);
  moved = 0;
}

// The slots live on the heap because each carries a table of 4000 block pointers. The empty
// parentheses zero them, and a shortage gives null instead of an exception.
TUndoSlot* NewUndoSlots() { return new (std::nothrow) TUndoSlot[kUndoSlotCount](); }
}  // namespace

TUndoSlot* UndoSlots = NewUndoSlots();
int16_t AuxLayerNumber = 0;
std::string AuxLayerFileName;
uint8_t* (*AllocUndoBlockMemory)(uint32_t bytes) = DefaultAllocUndoBlock;

// --- slot primitives ----------------------------------------------------------------------------

void ClearUndoSlot(TUndoSlot& slot) {
  // Taken by reference so that the null is stored in the slot's own table; clearing a slot twice
  // therefore frees nothing twice.
  for (uint8_t*& block : slot.blocks) {
    delete[] block;
    block = nullptr;
  }
  slot.size = 0;
  slot.position = 0;
  // Resetting the status makes a failed slot usable again; writing and reading refuse while it is
  // negative.
  slot.status = 0;
}

void WriteUndoSlot(TUndoSlot& slot, const void* bytes, int32_t count, int32_t& written) {
  written = 0;
  // A failure sticks: after one failed step each later write is refused with a message until the
  // slot is cleared.
  if (slot.status < 0) {
    ShowRamFileError(kRamLogicalError);
    return;
  }
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  int32_t done = 0;
  // Each pass handles the part that falls into one block. With position 32760 and count 20, the
  // first pass puts 8 bytes at the end of block 0 and the second puts 12 at the start of block 1.
  while (done < count) {
    const int32_t block = slot.position / kUndoBlockBytes;
    const int32_t offset = slot.position % kUndoBlockBytes;
    if (block >= kUndoBlockCount) {
      // The count handed back becomes 0 although earlier pieces may already be stored and the
      // position moved, so a caller must give up the whole slot content rather than continue.
      FailUndoStep(slot, kUndoBlockRange, kRamBlockRange, written);
      return;
    }
    if (slot.blocks[block] == nullptr) {
      slot.blocks[block] = AllocUndoBlockMemory(kUndoBlockBytes);
      if (slot.blocks[block] == nullptr) {
        FailUndoStep(slot, kUndoLogicalError, kRamNoMemory, written);
        return;
      }
    }
    const int32_t piece = std::min(count - done, kUndoBlockBytes - offset);
    memcpy(slot.blocks[block] + offset, source + done, static_cast<size_t>(piece));
    done += piece;
    slot.position += piece;
    // The size only grows here: writing over earlier bytes leaves the end where it was.
    slot.size = std::max(slot.size, slot.position);
  }
  written = done;
}

void ReadUndoSlot(TUndoSlot& slot, void* buffer, int32_t count, int32_t& read) {
  read = 0;
  if (slot.status < 0) {
    ShowRamFileError(kRamLogicalError);
    return;
  }
  uint8_t* target = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  // Running into the end of the data is no error: the loop stops, the status stays and the caller
  // sees a count smaller than it asked for. The snapshot reader finds its last entry this way.
  while (done < count && slot.position < slot.size) {
    const int32_t block = slot.position / kUndoBlockBytes;
    const int32_t offset = slot.position % kUndoBlockBytes;
    if (block >= kUndoBlockCount) {
      FailUndoStep(slot, kUndoReadRange, kRamBlockRange, read);
      return;
    }
    // A gap is possible because SetUndoSlotPosition can raise the size without allocating a block.
    if (slot.blocks[block] == nullptr) {
      FailUndoStep(slot, kUndoLogicalError, kRamLogicalError, read);
      return;
    }
    // Three limits hold a piece: what the caller still wants, what is left of this block and what
    // is left of the data.
    const int32_t piece = std::min({count - done, kUndoBlockBytes - offset, slot.size - slot.position});
    memcpy(target + done, slot.blocks[block] + offset, static_cast<size_t>(piece));
    done += piece;
    slot.position += piece;
  }
  read = done;
}

void SetUndoSlotPosition(TUndoSlot& slot, int32_t position) {
  // A negative position becomes 0. A position beyond the end moves the end with it, but no block
  // is allocated for the range in between.
  slot.position = std::max(position, 0);
  slot.size = std::max(slot.size, slot.position);
}

void MoveUndoSlot(TUndoSlot& source, TUndoSlot& target) {
  if (&source == &target) return;
  // A filled target is refused rather than overwritten, and both slots are marked as failed.
  // Callers must therefore empty the target first and shift in an order that frees each target in
  // time.
  if (target.size != 0) {
    source.status = kUndoLogicalError;
    target.status = kUndoLogicalError;
    ShowRamFileError(kRamLogicalError);
    return;
  }
  ClearUndoSlot(target);  // no blocks are left behind unowned
  target.size = source.size;
  target.position = source.position;
  target.status = source.status;
  // Only the pointers move, not the saved bytes. The source table is then nulled, so that clearing
  // the source later cannot free blocks the target now owns.
  std::copy(std::begin(source.blocks), std::end(source.blocks), std::begin(target.blocks));
  std::fill(std::begin(source.blocks), std::end(source.blocks), nullptr);
  source.size = 0;
  source.position = 0;
  source.status = 0;
}

// --- snapshots ----------------------------------------------------------------------------------

namespace {
constexpr int32_t kFilePiece = 65000;
// This is the order of the entries in a slot, and restoring follows it because it reads the slot
// from front to back.
constexpr int kFlagOrder[] = {kUndoCurrentLayer, kUndoStore, kUndoAllLayers, kUndoTextJob,
                              kUndoProperties,   kUndoScratch, kUndoAuxLayer, kUndoView};

// Byte size of a file; 0 when missing.
int64_t FileBytes(const std::string& name) {
  const int64_t size = plat::FileSizeBytes(name);
  return size > 0 ? size : 0;
}

TVectorRecord MakeEntryHeader(int16_t id, int32_t size, int flagValue) {
  TVectorRecord header{};
  header.type = kRecLayer;
  header.x = static_cast<float>(id);
  memcpy(&header.y, &size, 4);  // exact, also beyond the range a float counts in
  header.z = static_cast<float>(flagValue);
  return header;
}

// Counterpart of MakeEntryHeader: the four bytes of y are taken as they are, not converted from a
// float.
int32_t EntryHeaderSize(const TVectorRecord& header) {
  int32_t size = 0;
  memcpy(&size, &header.y, 4);
  return size;
}

// Writes bytes and remembers whether all of them arrived.
struct TSnapshotWriter {
  // After the first failure Put does nothing more, so a run of writes needs only one look at whole
  // at the end.
  TUndoSlot& slot;
  bool whole = true;
  void Put(const void* bytes, int32_t count) {
    if (!whole || count <= 0) return;
    int32_t written = 0;
    WriteUndoSlot(slot, bytes, count, written);
    if (written != count) whole = false;
  }
};

// The file's bytes as one entry; a missing file is an entry of size 0.
void WriteFileEntry(TSnapshotWriter& writer, const std::string& name, int16_t id, int flagValue) {
  const int64_t size = FileBytes(name);
  // This limit also keeps the size within 32 bits for the header: it lies below 131,072,000.
  if (size >= kUndoSlotCapacity) {
    writer.whole = false;
    return;
  }
  const TVectorRecord header = MakeEntryHeader(id, static_cast<int32_t>(size), flagValue);
  writer.Put(&header, kVectorRecordSize);
  if (size == 0 || !writer.whole) return;
  TFileRec file;
  AssignFileChecked(file, name);
  // Opened with a record size of 1, so that the block counts below are bytes.
  ResetFileChecked(file, 1, 0);
  if (file.state < plat::kFileInput) {
    writer.whole = false;
    return;
  }
  std::vector<uint8_t> piece(kFilePiece);
  int64_t left = size;
  // Reads in pieces: a file of 150,000 bytes goes over as 65,000, 65,000 and 20,000.
  while (left > 0 && writer.whole) {
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, kFilePiece));
    const int32_t got = ReadBlockLongChecked(file, piece.data(), want);
    if (got != want) writer.whole = false;  // the file changed under us: never keep a part
    writer.Put(piece.data(), got);
    left -= got;
  }
  CloseFileChecked(file);
}

// The text job head and the parameter part of each line.
void WriteTextJobEntry(TSnapshotWriter& writer, int flagValue) {
  const int64_t size = FileBytes(kTextJobFileName);
  // Without a full head there is nothing to keep. The entry of size 0 still goes in, and restoring
  // it leaves an empty job file.
  if (size < kTextJobHeadBytes) {
    const TVectorRecord header = MakeEntryHeader(-2, 0, flagValue);
    writer.Put(&header, kVectorRecordSize);
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int64_t>(size, kUndoSlotCapacity)));
  if (!ReadFileBytes(kTextJobFileName, bytes.data(), static_cast<int32_t>(bytes.size()))) {
    writer.whole = false;
    return;
  }
  int16_t lines = 0;
  // The number of lines is a 16-bit integer at byte 35 of the head; RestoreTextJobEntry reads it
  // at the same place.
  memcpy(&lines, bytes.data() + 35, 2);
  std::vector<uint8_t> data(bytes.begin(), bytes.begin() + kTextJobHeadBytes);
  for (int16_t line = 0; line < lines; ++line) {
    // Lines follow each other in the file at full length, although only the first 160 bytes of
    // each are copied.
    const size_t at = size_t(kTextJobHeadBytes) + size_t(line) * kTextLineBytes;
    if (at + kTextLineBytes > bytes.size()) break;
    data.insert(data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + kTextParamsBytes));
  }
  // The size here is that of the whole file, not of the bytes that follow. Restoring uses it only
  // to tell whether a head was saved and takes the number of lines from the head itself.
  const TVectorRecord header = MakeEntryHeader(-2, static_cast<int32_t>(size), flagValue);
  writer.Put(&header, kVectorRecordSize);
  writer.Put(data.data(), static_cast<int32_t>(data.size()));
}

// The auxiliary layer's file; its layer file while no command has named one.
std::string AuxLayerFile() { return AuxLayerFileName.empty() ? BuildLayerFileName(AuxLayerNumber) : AuxLayerFileName; }

// Bytes the snapshot of the flags needs, from the files' real sizes.
int64_t SnapshotBytes(int flags) {
  // Must count the same entries WriteSnapshot writes. For the text job the full file is counted
  // although the placements are left out, so the result may lie above the real need.
  int64_t total = kVectorRecordSize;  // opening header
  if (flags & kUndoCurrentLayer) total += kVectorRecordSize + FileBytes(GetCurrentLayerFileName());
  if ((flags & kUndoStore) && StoreHoldsData) total += kVectorRecordSize + FileBytes(kVectorStoreName);
  if (flags & kUndoAllLayers)
    for (int n = 0; n <= HighestLayer; ++n) total += kVectorRecordSize + FileBytes(BuildLayerFileName(n));
  if (flags & kUndoTextJob) total += kVectorRecordSize + FileBytes(kTextJobFileName);
  if (flags & kUndoProperties) total += kVectorRecordSize + FileBytes(kPropertyStoreName);
  if (flags & kUndoScratch) total += kVectorRecordSize + FileBytes(kScratchStoreName);
  if (flags & kUndoAuxLayer) total += kVectorRecordSize + FileBytes(AuxLayerFile());
  if (flags & kUndoView) total += kVectorRecordSize + int64_t(sizeof(TExtentsPair));
  return total;
}

// Writes the snapshot of the flags into the (cleared) slot; false when it
// could not be stored whole (the slot is then cleared).
bool WriteSnapshot(TUndoSlot& slot, int flags) {
  ClearUndoSlot(slot);
  if (flags == 0) return true;
  EraseMouseCursor();
  // The value 128 is added to the flags in each header, which is why no snapshot flag may use that
  // bit. It lets a restore bring StoreHoldsData back along with the files.
  const int storeBit = StoreHoldsData ? 128 : 0;
  TSnapshotWriter writer{slot};
  // The opening header carries the whole flag set, so that SnapshotFlags can tell what a step
  // covers without walking its entries.
  const TVectorRecord opening = MakeEntryHeader(-1, 1, flags + storeBit);
  writer.Put(&opening, kVectorRecordSize);
  for (int flag : kFlagOrder) {
    if ((flags & flag) == 0) continue;
    const int value = flag + storeBit;
    switch (flag) {
      case kUndoCurrentLayer: WriteFileEntry(writer, GetCurrentLayerFileName(), CurrentLayer, value); break;
      case kUndoStore:
        if (StoreHoldsData) WriteFileEntry(writer, kVectorStoreName, CurrentLayer, value);
        break;
      case kUndoAllLayers:
        for (int n = 0; n <= HighestLayer; ++n) WriteFileEntry(writer, BuildLayerFileName(n), int16_t(n), value);
        break;
      case kUndoTextJob: WriteTextJobEntry(writer, value); break;
      case kUndoProperties: WriteFileEntry(writer, kPropertyStoreName, -3, value); break;
      case kUndoScratch: WriteFileEntry(writer, kScratchStoreName, -4, value); break;
      case kUndoAuxLayer: WriteFileEntry(writer, AuxLayerFile(), AuxLayerNumber, value); break;
      case kUndoView: {
        // The size 2 is not a byte count here: the restore reads sizeof(TExtentsPair) for this
        // entry. The id is the same as the scratch file's, and the flag value in z tells the two
        // apart.
        const TVectorRecord header = MakeEntryHeader(-4, 2, value);
        writer.Put(&header, kVectorRecordSize);
        writer.Put(&CurrentViewExtent, sizeof(TExtentsPair));
        break;
      }
      default: break;
    }
  }
  // A snapshot is kept whole or not at all; a partial one would restore some files and leave
  // others changed.
  if (!writer.whole || slot.status < 0) {
    ClearUndoSlot(slot);
    return false;
  }
  slot.position = 0;
  return true;
}

void ReportUndoUnavailable() {
  ModelUiDoor.showPrompt(0, "Too little storage capacity for data back-up.", 261, 12);
  ModelUiDoor.showPrompt(1, "UnDo is not available!", 261, 12);
  ModelViewDoor.beep(1000);
}

// Slots 4 -> 5 .. 0 -> 1 after slot 5 is freed; slot 0 is then empty.
void ShiftUndoSlotsOlder() {
  // The oldest step is lost here, which makes room for the shift.
  ClearUndoSlot(UndoSlots[5]);
  // Runs from the oldest down, because each move needs an empty target: 4 goes to 5, which leaves
  // 4 free for 3, and so on down to 0.
  for (int i = 4; i >= 0; --i) MoveUndoSlot(UndoSlots[i], UndoSlots[i + 1]);
}

// Rewrites the file with the next size bytes of the slot; false when not
// all of them could be read or written.
bool RestoreFileEntry(TUndoSlot& slot, const std::string& name, int32_t size) {
  TFileRec file;
  AssignFileChecked(file, name);
  // Rewriting empties the file before any data arrives, so an entry of size 0 leaves an empty
  // file, also where the file was missing when the snapshot was taken.
  RewriteFileChecked(file, 1);
  if (file.state < plat::kFileInput) {
    // Without this skip the next header would be read out of the middle of this entry's data.
    SetUndoSlotPosition(slot, slot.position + size);  // skip the entry
    return false;
  }
  std::vector<uint8_t> piece(kFilePiece);
  int32_t left = size;
  bool whole = true;
  while (left > 0) {
    int32_t read = 0;
    ReadUndoSlot(slot, piece.data(), std::min(left, kFilePiece), read);
    // Guards against an endless loop: at the end of the slot a read brings 0 bytes and left would
    // never reach 0.
    if (read <= 0) {
      whole = false;
      break;
    }
    if (WriteBlockLongChecked(file, piece.data(), read) != read) {
      whole = false;
      break;
    }
    left -= read;
  }
  CloseFileChecked(file);
  return whole;
}

void RestoreTextJobEntry(TUndoSlot& slot, int32_t size) {
  uint8_t head[kTextJobHeadBytes] = {};
  int32_t read = 0;
  // An entry too small for a head leaves read at 0, and the file is then closed empty.
  if (size >= kTextJobHeadBytes) ReadUndoSlot(slot, head, kTextJobHeadBytes, read);
  TFileRec file;
  AssignFileChecked(file, kTextJobFileName);
  RewriteFileChecked(file, 1);
  if (file.state < plat::kFileInput) return;
  if (read == kTextJobHeadBytes) {
    WriteBlockLongChecked(file, head, kTextJobHeadBytes);
    int16_t lines = 0;
    memcpy(&lines, head + 35, 2);
    uint8_t line[kTextLineBytes];
    for (int16_t n = 0; n < lines; ++n) {
      int32_t got = 0;
      ReadUndoSlot(slot, line, kTextParamsBytes, got);
      if (got < kTextParamsBytes) break;
      // The placement part was not saved. Zeros bring each line back to its full length, so that
      // the next line starts at the right offset.
      memset(line + kTextParamsBytes, 0, kTextPlacementBytes);
      if (WriteBlockLongChecked(file, line, kTextLineBytes) != kTextLineBytes) break;
    }
  }
  // A job saved without its head comes back empty.
  CloseFileChecked(file);
  // Runs after the file is closed, so that the head is reloaded from the finished file.
  ReloadTextJobHead();
}

// Restores every entry of the slot.
void RestoreSnapshot(TUndoSlot& slot) {
  SetUndoSlotPosition(slot, 0);
  TVectorRecord header{};
  int32_t read = 0;
  ReadUndoSlot(slot, &header, kVectorRecordSize, read);
  // An empty or foreign slot is left before any file is touched.
  if (read != int32_t(kVectorRecordSize) || header.type != kRecLayer) return;
  StoreHoldsData = (static_cast<int>(header.z) & 128) ? 1 : 0;
  for (;;) {
    // The normal end of the loop: after the last entry no full header can be read.
    ReadUndoSlot(slot, &header, kVectorRecordSize, read);
    if (read != int32_t(kVectorRecordSize) || header.type != kRecLayer) break;
    const int value = static_cast<int>(header.z);
    const int16_t id = static_cast<int16_t>(header.x);
    const int32_t size = std::max(EntryHeaderSize(header), 0);
    StoreHoldsData = (value & 128) ? 1 : 0;
    switch (value & ~128) {
      case kUndoCurrentLayer:
      case kUndoAllLayers:
        // The slot holds no file name: the name is built again from the layer number in the
        // header, held to the layers that exist now.
        RestoreFileEntry(slot, BuildLayerFileName(std::clamp<int>(id, 0, HighestLayer)), size);
        break;
      case kUndoStore:
        RestoreFileEntry(slot, kVectorStoreName, size);
        // A store entry is written only while the store holds data, so its presence is enough to
        // set the mark. The layer in its id becomes the current one again.
        StoreHoldsData = 1;
        CurrentLayer = static_cast<uint8_t>(std::clamp<int>(id, 0, HighestLayer));
        ModelUiDoor.redrawLayerButton();
        break;
      case kUndoTextJob: RestoreTextJobEntry(slot, size); break;
      case kUndoProperties: RestoreFileEntry(slot, kPropertyStoreName, size); break;
      case kUndoScratch: RestoreFileEntry(slot, kScratchStoreName, size); break;
      case kUndoAuxLayer:
        RestoreFileEntry(slot, BuildLayerFileName(std::clamp<int>(id, 0, HighestLayer)), size);
        DeleteObjectReliefCopies();
        break;
      case kUndoView: {
        // Read aside first, so that a short read leaves the present view as it is.
        TExtentsPair view{};
        ReadUndoSlot(slot, &view, sizeof view, read);
        if (read == int32_t(sizeof view)) CurrentViewExtent = view;
        break;
      }
      default: return;  // unknown entry: the rest cannot be trusted
    }
  }
}

int SnapshotFlags(TUndoSlot& slot) {
  SetUndoSlotPosition(slot, 0);
  TVectorRecord header{};
  int32_t read = 0;
  ReadUndoSlot(slot, &header, kVectorRecordSize, read);
  if (read != int32_t(kVectorRecordSize) || header.type != kRecLayer) return 0;
  // Takes the store bit off again: layers and texts saved with a filled store stand as 12 + 128 =
  // 140, and 140 without 128 gives 12.
  return static_cast<int>(header.z) & ~128;
}
}  // namespace

void InitUndoSlots() {
  // Existing slots are kept, so calling this again loses no steps.
  if (UndoSlots == nullptr) UndoSlots = NewUndoSlots();
}

bool UndoSlotHoldsStep(int slot) {
  return UndoSlots != nullptr && slot >= 0 && slot < kUndoSlotCount && UndoSlots[slot].size > 0;
}

bool TakeUndoSnapshot(int flags) {
  if (UndoSlots == nullptr || flags == 0) return false;
  // Checked against the file sizes first, so that a snapshot that is too large is refused before
  // any copying.
  if (SnapshotBytes(flags) >= kUndoSlotCapacity) {
    ReportUndoUnavailable();
    return false;
  }
  // Written aside first: a snapshot that cannot be stored whole is dropped
  // and the older steps stay as they were.
  TUndoSlot* fresh = new (std::nothrow) TUndoSlot();
  if (fresh == nullptr) {
    ReportUndoUnavailable();
    return false;
  }
  const bool whole = WriteSnapshot(*fresh, flags);
  if (whole) {
    // The redo step goes only once the new snapshot is whole: it belongs to the state before the
    // coming change and would no longer fit after it.
    ClearUndoSlot(UndoSlots[kRedoSlot]);
    ShiftUndoSlotsOlder();
    MoveUndoSlot(*fresh, UndoSlots[0]);
  } else {
    ReportUndoUnavailable();
  }
  // TUndoSlot has no destructor, so its blocks must be freed before the delete. After a successful
  // move there are none left here.
  ClearUndoSlot(*fresh);
  delete fresh;
  return whole;
}

bool TakeLayerUndoSnapshot(int32_t layer) {
  const uint8_t kept = CurrentLayer;
  // Flag 1 finds its file and its id through CurrentLayer, so the layer is switched for the call
  // and put back whether or not the snapshot succeeds.
  CurrentLayer = static_cast<uint8_t>(std::clamp<int32_t>(layer, 0, HighestLayer));
  const bool taken = TakeUndoSnapshot(kUndoCurrentLayer);
  CurrentLayer = kept;
  return taken;
}

bool StepUndoRedo(int direction) {
  CommandWord = 2;
  if (UndoSlots == nullptr) return false;
  const bool redo = direction == 1;
  TUndoSlot& step = UndoSlots[redo ? kRedoSlot : 0];
  if (step.size < 1) {
    ShowMessageNumber(42);
    return false;
  }
  // The flags of the stored step decide which files have to be saved from the present state.
  const int flags = SnapshotFlags(step);
  // The present state of the same files, so that the step can be reversed.
  TUndoSlot* present = new (std::nothrow) TUndoSlot();
  if (present == nullptr) return false;
  // Must come before RestoreSnapshot, which overwrites these same files.
  const bool saved = WriteSnapshot(*present, flags);
  if (!saved) {
    // Without the present state the step could not be reversed: refuse.
    ReportUndoUnavailable();
    ClearUndoSlot(*present);
    delete present;
    return false;
  }
  RestoreSnapshot(step);
  if (redo) {
    // The redo step has been used up; the state saved just now becomes the newest undo step, so
    // another undo leads back to it.
    ClearUndoSlot(UndoSlots[kRedoSlot]);
    ShiftUndoSlotsOlder();
    MoveUndoSlot(*present, UndoSlots[0]);
  } else {
    // There is one redo step only: a second undo in a row replaces the redo of the first.
    ClearUndoSlot(UndoSlots[kRedoSlot]);
    MoveUndoSlot(*present, UndoSlots[kRedoSlot]);
    ClearUndoSlot(UndoSlots[0]);
    // Runs upwards this time: slot 0 was just cleared and takes slot 1, which frees 1 for 2, until
    // slot 5 is left empty.
    for (int i = 1; i <= 5; ++i) MoveUndoSlot(UndoSlots[i], UndoSlots[i - 1]);
  }
  ClearUndoSlot(*present);
  delete present;
  // The layer files may have been replaced, so record counts taken earlier no longer hold.
  RecountAllLayerRecords();
  ModelViewDoor.waitMouseRelease();
  return true;
}

void ReleaseUndoSlots() {
  // Null slots are taken as a sign that the release already ran; this is reported and nothing is
  // freed.
  if (UndoSlots == nullptr) {
    for (int i = 0; i < 3; ++i) {
      PlayMessageBeep(0);
      DelayMs(200);
    }
    RunMessageBox(GetProgramTitle(), "H3UnDo: Doppelter Aufruf!", 0);
    return;
  }
  // The blocks go first, because deleting the array frees only the pointer tables.
  for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
  delete[] UndoSlots;
  // The null makes the other entry points refuse from now on instead of using freed memory.
  UndoSlots = nullptr;
}
