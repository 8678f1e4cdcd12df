// Spreading an imported vector file over the drawing layer files.
#pragma once

#include <string>

// Question whether tool names are taken from the file's tool records.
constexpr int16_t kMsgTakeToolNames = 1637;

// Appends the file's points (types 10, 11, 12) to the layer files, starting
// with the current layer; a layer record (128) switches to layer
// round(x) mod (highest layer + 1), so a record naming the top layer keeps
// it. Tool name records (152, 153) name the tool of the target layer when
// the user agrees (asked once); every other record is dropped. The points
// are drawn as they go.
void DistributeToLayerFiles(const std::string& fileName);
