// Collecting the layer path files: the 2D tool paths ("WLayer<n>.TMP") or
// the relief paths ("PLayer<n>.TMP") of every layer gathered into one
// vector file, layer by layer, drawn as they pass, each block's head patched
// and closed by exactly one end record; and the command that copies the
// collected paths into a drawing layer.
//
// A path layer file begins with its block's tool header (13 records); a
// file of 12 records or fewer counts as empty and is skipped. Per appended
// block the collector patches the head the machining code wrote:
//   record 0: x, y := minimum x, y of the block's points (types 10-12),
//             z := the block's record count (without its end record)
//   record 1: x, y := maximum x, y; z := minimum x
//   record 3: y := minimum y
// (the extents start at 10000 / -10000, so a block without points keeps them).
#pragma once

#include <cstdint>
#include <string>

// Flags of AppendLayerPathFiles.
constexpr uint16_t kCollectToolLayers = 1;      // "WLayer<n>.TMP"
constexpr uint16_t kCollectPathLayers = 2;      // "PLayer<n>.TMP"
constexpr uint16_t kCollectKindMask = 7;        // any other kind names no file
constexpr uint16_t kCollectAscending = 8;       // layer 0 first, else from the last down
constexpr uint16_t kCollectLayer10Last = 0x10;  // layer 10 out of the order, collected last
constexpr uint16_t kCollectAppend = 0x80;       // append to the target, else create it empty
constexpr uint16_t kCollectKeepWindow = 0x100;  // else the graphic window is cleared first

// A path layer file of this many records or fewer holds only a header.
constexpr int32_t kPathLayerHeaderRecords = 12;

void AppendLayerPathFiles(const std::string& target, uint16_t flags);
// True when the named path file exists and holds more than its header.
bool PathFileHoldsPaths(const std::string& name);
// True when a path file of the kind (1 tool layers, 2 path layers) holds
// more than its header, that is, something to collect.
bool AnyPathLayerFileHoldsPaths(uint16_t kind);
// 16 when byte 25 of parameter block 7 is 0 (layer 10 last), else 0.
uint16_t GetPathOrderFlag();
// Asks a drawing layer and copies the collected path files of the kind (1
// tool layers, 2 path layers) into it, appending or replacing (asked when
// the layer holds data). No path file with data: message 42.
void CopyPathsToLayer(int kind);
// The copy itself: the path files of flags' kind collected after the layer's
// records (kCollectAppend) or in their place; the layer is replaced whole, so
// that a failed write keeps it as it was (message 8 or the failed write's
// error code).
void CopyPathsIntoLayerFile(int16_t layer, uint16_t flags);

// The path layer dialog (parameter block 7, bytes 52 to 69): which path
// layers 0-11 are shown and used, and the two display values. The caption of
// a layer tells its kind ("2D", "3D" or "-") from its file.
void EditPathLayerSelection();
// The caption of path layer n (0-11) from its file's first 500 records.
std::string PathLayerCaption(int n);
