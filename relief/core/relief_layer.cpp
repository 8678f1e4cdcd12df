// The relief layer and the operation list file.
#include "relief/core/relief_layer.h"

#include <cassert>

#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "model/layer_files.h"

// Keeps the number of the relief layer as one byte of parameter block 3. Reading it back sets the
// layer and the name of its list file together.
int16_t ReliefLayer = kInitialReliefLayer;
std::string OperationListFile = kInitialOperationListFile;

void StoreReliefLayerSetting(int16_t layer) {
  assert(layer >= 0 && layer <= 255);
  uint8_t block3[kParamBlockSizes[3]] = {};
  GetParamBlock(3, block3, sizeof block3);
  // An unchanged byte ends here, so the block is not put back needlessly.
  if (block3[kReliefLayerSettingByte] == uint8_t(layer)) return;
  block3[kReliefLayerSettingByte] = uint8_t(layer);
  PutParamBlock(3, block3, sizeof block3);
}

void RestoreReliefLayer() {
  uint8_t block3[kParamBlockSizes[3]] = {};
  GetParamBlock(3, block3, sizeof block3);
  const int layer = block3[kReliefLayerSettingByte];
  if (layer > HighestLayer) return;
  ReliefLayer = int16_t(layer);
  OperationListFile = BuildLayerFileName(layer);
}
