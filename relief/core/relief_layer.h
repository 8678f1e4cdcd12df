// The relief layer and the operation list file.
//
// A relief is built from an ordered list of operations kept in one vector
// file, the operation list file: the drawing layer file "Layer<n>.TMP" of
// the relief layer n once a layer is chosen (the new-relief form switches
// it, SwitchCurrentLayer), before that the parked free-contour file
// "VekArZw.TMP". The list is drawn over the relief in colour 13. The
// operations in it are read and written by relief/operations.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kInitialReliefLayer = 15;
constexpr const char* kInitialOperationListFile = "VekArZw.TMP";

extern int16_t ReliefLayer;             // the layer of the relief's operations
extern std::string OperationListFile;   // the file of the operation list
