// The screen of the selection commands: the data file slots ready, the
// parameter file loaded, world (0, 0) at the lower left of the graphic area
// at 2 pixels per mm, layers 0 to 3 empty with layer 0 current, and fresh
// undo slots. At the end the slots are closed, the parameter image goes and
// the store counts as empty.
#pragma once

#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "geometry_test_support.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/ui_screen.h"
#include "view/view_transform.h"

namespace cadtest {

class TLayersScreen : public uitest::TScreen {
 public:
  TLayersScreen() {
    InitDataFileSlots();
    LoadParamFile();
    uitest::UseTwoPixelWorldView();
    HighestLayer = 3;
    CurrentLayer = 0;
    for (int n = 0; n <= HighestLayer; ++n) geomtest::WriteRaw(BuildLayerBareName(n), {});
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
  }
  ~TLayersScreen() {
    CloseOpenDataFileSlots();
    OpenParamImage(0);
    StoreHoldsData = 0;
    HighestLayer = 0;
  }
  // The records as the selection.
  static void Select(const std::vector<TVectorRecord>& records) {
    geomtest::WriteRaw(kVectorStoreName, records);
    StoreHoldsData = 1;
  }
  bool Shows(const std::string& text) const { return ReadFile("transcript.txt").find(text) != std::string::npos; }
};

}  // namespace cadtest
