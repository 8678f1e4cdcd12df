// Records of the ".MV3" export.
#include "exchange/mv3_records.h"

#include <cassert>
#include <vector>

#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"

namespace {

// The record types of the target. They are apart from the drawing's kRec values, so a type must
// pass through the switch in ConvertMv3Block before it is written.
constexpr uint8_t kMv3Move = 10, kMv3Line = 11, kMv3Point3D = 20;
constexpr uint8_t kMv3Tool1 = 5, kMv3Feed = 3, kMv3Spindle = 4;
constexpr uint8_t kFirstToolRecord = kRecTool1, kLastToolRecord = kRecTool8;

void Widen(TMv3Extents& e, const TVectorRecord& r) {
  e.minX = Lesser(e.minX, r.x);
  e.minY = Lesser(e.minY, r.y);
  e.minZ = Lesser(e.minZ, r.z);
  e.maxX = Greater(e.maxX, r.x);
  e.maxY = Greater(e.maxY, r.y);
  e.maxZ = Greater(e.maxZ, r.z);
}

// The file is opened in units of one vector record, so the block reads count records, not bytes.
// After false the callers return without closing f.
bool OpenSource(plat::TPasFile& f, const std::string& name) {
  if (!FileExistsPlain(name)) return false;
  plat::Assign(f, name);
  ResetFileQuiet(f, kVectorRecordSize, 0);
  return f.state >= plat::kFileInput;
}

}  // namespace

bool NeedsMv3ToolForm(const std::string& fileName) {
  plat::TPasFile f;
  if (!OpenSource(f, fileName)) return false;
  std::vector<TVectorRecord> block(kMv3BlockRecords);
  bool needs = false;
  for (;;) {
    uint32_t got = 0;
    BlockReadQuiet(f, block.data(), kMv3BlockRecords, got);
    // A hit stops the scan within the block, and the test after the loop then leaves the outer
    // loop too, so the file is closed on one path.
    for (uint32_t k = 0; k < got && !needs; ++k) {
      const TVectorRecord& r = block[k];
      // A z of 0.5 asks for the form; 1.0, 0 and -3.0 do not.
      if (IsLineOr3DPointType(r.type) && r.z > 0.0f && r.z != 1.0f) needs = true;
      if (r.type >= kFirstToolRecord && r.type <= kLastToolRecord) needs = true;
    }
    // A short block is the end of the file. A file of exactly 40000 records takes a second read,
    // which gets 0.
    if (needs || got < uint32_t(kMv3BlockRecords)) break;
  }
  CloseFileQuiet(f);
  return needs;
}

int32_t ConvertMv3Block(TVectorRecord* records, int32_t count, TMv3Conversion& state) {
  int32_t out = 0;
  // The extents are widened in a copy: the records' stores could otherwise
  // overwrite them, and the state would be read again after each record.
  TMv3Extents extents = state.extents;
  for (int32_t k = 0; k < count; ++k) {
    const TVectorRecord r = records[k];
    TVectorRecord m{0, 0, 0, 0};
    switch (r.type) {
      case kRecLinePoint: m = TVectorRecord{kMv3Line, r.x, r.y, r.z}; break;
      case kRecContourStart: m = TVectorRecord{kMv3Move, r.x, r.y, r.z}; break;
      case kRec3DPoint: m = TVectorRecord{kMv3Point3D, r.x, r.y, r.z}; break;
      case kRecTool1: m = TVectorRecord{kMv3Tool1, r.y, r.z, 0}; break;
      case kRecToolFeed: m = TVectorRecord{kMv3Feed, r.y, r.z, 0}; break;
      case kRecTool8:
        // Stations 2, 2, 3 give two records, since the second 2 equals the one kept. The continue
        // belongs to the for loop, so out does not advance.
        if (r.z == state.last157) continue;
        state.last157 = r.z;
        m = TVectorRecord{kMv3Spindle, r.z, 0, 0};
        break;
      default: continue;
    }
    // Tool records carry depths, radii or stations in x and y, which would spoil the extents of
    // the geometry.
    if (m.type == kMv3Line || m.type == kMv3Move || m.type == kMv3Point3D) Widen(extents, m);
    // Each record read gives at most one written, and r is already a copy, so the store never hits
    // a record still to be read.
    assert(out <= k);
    records[out++] = m;
  }
  state.extents = extents;
  return out;
}

void ConvertRecordsForMv3(const std::string& sourceName, TFileRec& target, TMv3Conversion& state, int32_t& count) {
  plat::TPasFile f;
  if (!OpenSource(f, sourceName)) {
    ShowMessageNumber(kMsgMv3CannotOpen);
    return;
  }
  std::vector<TVectorRecord> block(kMv3BlockRecords);
  for (;;) {
    uint32_t got = 0;
    BlockReadQuiet(f, block.data(), kMv3BlockRecords, got);
    // The count is the caller's and goes on from the value it came with; it counts records read,
    // also those that give no output.
    count += int32_t(got);
    AdvanceProgressBar(count);
    const int32_t out = ConvertMv3Block(block.data(), int32_t(got), state);
    // At most 40000 records come out of a block, which fits the 16-bit count. A block of nothing
    // but skipped types writes nothing.
    if (out > 0) WriteBlockChecked(target, block.data(), uint16_t(out));
    if (got < uint32_t(kMv3BlockRecords)) break;
  }
  CloseFileQuiet(f);
}
