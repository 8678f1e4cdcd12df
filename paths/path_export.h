// Export of the assembled paths (usually "VekAR1.TMP") as a ".LG1" vector
// file: the path block headers get the layout area as extents and their
// true record counts, on request the 2D paths become 3D paths with lifts
// between contours, and a target on a removable disk ("A:" or "B:") is
// continued on further disks when it does not fit.
//
// Parameter block 71 (6 bytes):
//   OFFSET SIZE DESCRIPTION
//        0    1 lift option (1 on)
//        1    4 lift height (float, 0 to 100)
//        5    1 1: ask the options before an export
// Parameter block 11: the folder of the last export (length-prefixed).
// Parameter block 21, byte 283: 1 when layer change records are removed.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kExportOptionsBlock = 71;
constexpr int16_t kExportFolderParamBlock = 11;

#pragma pack(push, 1)
struct TPathExportOptions {
  uint8_t lift;
  float liftHeight;
  uint8_t ask;
};
#pragma pack(pop)
static_assert(sizeof(TPathExportOptions) == 6);

// The export for code 3106; a source of fewer than 2 records exports nothing.
void ExportPathsAsVectorFile(const std::string& source);
// The one-field form asking whether to remove the layer change records
// (128), its last answer the preset (block 21, byte 283); true on yes. Esc
// counts as no and is stored as no.
bool AskDropLayerRecords();
// Asks whether to remove the layer change records (128) and does so on yes.
// The rewrites below are false when the file could not be read or written
// whole (it is then left as it was).
bool DropLayerChangeRecords(const std::string& name);
// 2D paths to 3D points at the plunge depth of their feed records, with
// lifts (type 13 at the lowest depth minus the lift height) between contours.
bool ConvertPathsTo3D(const std::string& name, uint8_t lift, float liftHeight);
// The layout area as each block's extents and each block's record count in
// its type-1 record; feed records (155) cleared.
bool SetExportHeaderValues(const std::string& name, bool clearFeed);
// Copies source to target; a removable target continues on further disks.
// False when the user stopped or a write failed (said in a box naming the
// target, whose old file stays).
bool CopyFileAcrossDisks(const std::string& source, const std::string& target);
// The options form; false when cancelled.
bool AskExportOptions();
