// A headless screen for the contour-editing commands: world (0, 0) at the
// lower left of the graphic area, 2 pixels per mm, no snapping, the current
// layer 0 holding the given records, an empty store and fresh undo slots.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

inline bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const TVectorRecord& x, const TVectorRecord& y) {
           return x.type == y.type && x.x == y.x && x.y == y.y && x.z == y.z;
         });
}

// The XY of every position record of the records, sorted: contours that
// went back, stayed the selection or were joined still show every point;
// a lost or doubled contour does not.
inline std::vector<std::pair<float, float>> PositionMultiset(const std::vector<TVectorRecord>& records) {
  std::vector<std::pair<float, float>> points;
  for (const TVectorRecord& r : records)
    if (IsPositionRecordType(r.type)) points.emplace_back(r.x, r.y);
  std::sort(points.begin(), points.end());
  return points;
}

// Runs an editing command (its clicks in script) on a disk that fills after
// each budget in turn, from no room to the room a run that fails nothing
// uses; held is a selection the store holds when it starts. After each run the layer holds what that run wrote, or every
// contour stands whole in the layer or in the store: a store that holds
// records is the selection, and the failure was said.
inline void ExpectNoContourLostOnAFullDisk(const std::vector<TVectorRecord>& layer, const std::string& script,
                                           const std::function<void()>& run,
                                           const std::vector<TVectorRecord>& held = {}) {
  constexpr int64_t kRoom = int64_t(1) << 40, kStep = 23;
  // A selection the store holds when the command starts.
  const auto start = [&held](TEditScreen& screen, const std::string& script) {
    geomtest::WriteRaw(kVectorStoreName, held);
    StoreHoldsData = held.empty() ? 0 : 1;
    uitest::NewScript(screen, script);
  };
  std::vector<TVectorRecord> done, doneStore;
  int64_t used = 0;
  {
    TEditScreen screen(layer);
    start(screen, script);
    plat::gDiskBytesLeft = kRoom;
    run();
    used = kRoom - plat::gDiskBytesLeft;
    plat::gDiskBytesLeft = -1;
    done = TEditScreen::Layer();
    doneStore = geomtest::ReadRaw(kVectorStoreName);
    ASSERT_FALSE(SameRecords(done, layer)) << "the command changes the layer when it has room";
  }
  std::vector<TVectorRecord> everything = layer;
  everything.insert(everything.end(), held.begin(), held.end());
  const auto all = PositionMultiset(everything);
  int failures = 0;
  for (int64_t budget = 0; budget < used; budget += kStep) {
    SCOPED_TRACE("disk full after " + std::to_string(budget) + " of " + std::to_string(used) + " bytes");
    TEditScreen screen(layer);
    start(screen, script);
    plat::gDiskBytesLeft = budget;
    run();
    plat::gDiskBytesLeft = -1;
    const std::vector<TVectorRecord> now = TEditScreen::Layer();
    const std::vector<TVectorRecord> store = geomtest::ReadRaw(kVectorStoreName);
    if (SameRecords(now, done) && SameRecords(store, doneStore)) continue;
    ++failures;
    std::vector<TVectorRecord> both = now;
    both.insert(both.end(), store.begin(), store.end());
    EXPECT_EQ(PositionMultiset(both), all) << "layer " << now.size() << " records, store " << store.size();
    EXPECT_TRUE(store.empty() || StoreHoldsData == 1) << "what the store holds is the selection";
    EXPECT_FALSE(uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")).empty()) << "the failure is said";
  }
  EXPECT_GT(failures, 0) << "some budget makes a write fail";
}

// One command of a table for ExpectNoContourLostOnAFullDisk.
struct TFullDiskCase {
  const char* what;
  std::vector<TVectorRecord> layer;
  std::string script;
  void (*run)();
  std::vector<TVectorRecord> held = {};
};

inline void ExpectNoContourLostOnAFullDisk(const std::vector<TFullDiskCase>& cases) {
  for (const TFullDiskCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNoContourLostOnAFullDisk(c.layer, c.script, c.run, c.held);
  }
}

}  // namespace edittest
