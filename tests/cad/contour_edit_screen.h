// A headless screen for the contour-editing commands: world (0, 0) at the
// lower left of the graphic area, 2 pixels per mm, no snapping, the current
// layer 0 holding the given records, an empty store and fresh undo slots.
#pragma once

#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "geometry_test_support.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "param_world_screen.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"
#include "view/view_transform.h"

namespace edittest {

// World (0, 0) at the lower left of the graphic area, 2 pixels per mm; the
// current layer holds the given records.
class TEditScreen : public cadtest::TParamWorldScreen {
 public:
  explicit TEditScreen(const std::vector<TVectorRecord>& layer) {
    HighestLayer = 0;
    CurrentLayer = 0;
    geomtest::WriteRaw(BuildLayerBareName(0), layer);
    geomtest::WriteRaw(kVectorStoreName, {});
    StoreHoldsData = 0;
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
  }
  ~TEditScreen() { StoreHoldsData = 0; }
  static std::string Click(double x, double y, const char* button = "left") {
    // A click made before any screen is set up would land beside the drawing.
    if (DrawingArea.y2 <= DrawingArea.y1) ADD_FAILURE() << "a click placed before the screen is set up";
    return "click " + std::to_string(DrawingArea.x1 + int(x * 2 + 0.5)) + " " +
           std::to_string(DrawingArea.y2 - int(y * 2 + 0.5)) + " " + button + "\n";
  }
  static std::vector<TVectorRecord> Layer() { return geomtest::ReadRaw(BuildLayerBareName(0)); }
};

}  // namespace edittest
