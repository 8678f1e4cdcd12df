// The relief layer and the operation list file.
//
// A relief is built from an ordered list of operations kept in one vector
// file, the operation list file: the drawing layer file "Layer<n>.TMP" of
// the relief layer n once a layer is chosen (the new-relief form switches
// it, SwitchCurrentLayer), before that the parked free-contour file
// "VekArZw.TMP". The list is drawn over the relief in colour 13. The
// operations in it are read and written by relief/operations.
//
// The chosen layer is kept in the settings (parameter block 3, the byte at
// kReliefLayerSettingByte, 15 in fresh settings) and taken back with its
// list file at start, so that a recompute or a new operation after a
// restart works on the list it was left with, not on the parked selection.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kInitialReliefLayer = 15;
constexpr const char* kInitialOperationListFile = "VekArZw.TMP";
constexpr int kReliefLayerSettingByte = 61;  // block 3: the relief layer

extern int16_t ReliefLayer;             // the layer of the relief's operations
extern std::string OperationListFile;   // the file of the operation list

// Keeps layer as the relief layer of the settings (block 3).
void StoreReliefLayerSetting(int16_t layer);
// At start: the relief layer of the settings and its layer file as the
// operation list. A kept number above the highest layer is not taken (the
// list stays the free contours until a layer is chosen).
void RestoreReliefLayer();
