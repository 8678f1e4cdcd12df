// The screen of the construction tests: world (0, 0) at the lower left of
// the graphic area, 2 pixels per mm, no snapping, layer 0 current, arcs
// sampled as with a fresh parameter file; clicks and typed values as script
// lines and the records they leave.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cad/arc_constructions.h"
#include "cad/construction_frame.h"
#include "cad/snapping.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "support/arc_sampler.h"
#include "platform/system.h"
#include "ui/popup_list.h"
#include "ui/ui_screen.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace cadtest {


inline TVectorRecord Rec(uint8_t type, float x, float y) { return TVectorRecord{type, x, y, 0.0f}; }

// World (0, 0) at the lower left of the graphic area, 2 pixels per mm, no
// snapping; layer 0 is the current layer. The arc sampler's settings do not
// depend on the tests run before, and what a test sets is put back.
class TLineScreen : public uitest::TScreen {
 public:
  TLineScreen() {
    uitest::UseTwoPixelWorldView();
    GridSnapOn = 0;
    GuideSnapOn = 0;
    SnapRadius = 0;
    HighestLayer = 0;
    CurrentLayer = 0;
    StoreHoldsData = 0;
    savedLevel_ = SignalLevel;
    SignalLevel = 2;  // one beep per signal
    Write(GetCurrentLayerFileName(), {});
    InvalidateSnapPointCache();
  }
  ~TLineScreen() {
    SignalLevel = savedLevel_;
    StoreHoldsData = 0;
    InvalidateSnapPointCache();
  }
  void Write(const std::string& name, const std::vector<TVectorRecord>& records) const {
    std::ofstream(Dir() / BareName(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  std::vector<TVectorRecord> Read(const std::string& name) const {
    const std::string bytes = ReadFile(BareName(name));
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
  }
  std::vector<TVectorRecord> Layer() const { return Read(GetCurrentLayerFileName()); }
  static std::string BareName(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
  }
  static int ScreenX(double x) { return SetUp().x1 + int(std::lround(x * 2)); }
  static int ScreenY(double y) { return SetUp().y2 - int(std::lround(y * 2)); }
  // The drawing area that places a click; a click made before any screen is
  // set up would land beside the drawing and test nothing.
  static const decltype(DrawingArea)& SetUp() {
    if (DrawingArea.y2 <= DrawingArea.y1) ADD_FAILURE() << "a click placed before the screen is set up";
    return DrawingArea;
  }
  // World point of a click at (x, y) after pixel rounding.
  static double WorldX(double x) { return (ScreenX(x) - DrawingArea.x1) / 2.0; }
  static double WorldY(double y) { return (DrawingArea.y2 - ScreenY(y)) / 2.0; }
  static std::string Click(double x, double y, const char* button = "left") {
    const std::string at = std::to_string(ScreenX(x)) + " " + std::to_string(ScreenY(y));
    return "move " + at + "\nclick " + at + " " + button + "\n";
  }
  // A press, a drag and a release: a window from (x1, y1) to (x2, y2).
  static std::string Window(double x1, double y1, double x2, double y2) {
    auto at = [](double x, double y) { return std::to_string(ScreenX(x)) + " " + std::to_string(ScreenY(y)); };
    return "move " + at(x1, y1) + "\npress " + at(x1, y1) + " left\nwait 50\nmove " + at((x1 + x2) / 2, (y1 + y2) / 2) +
           "\nmove " + at(x2, y2) + "\nrelease " + at(x2, y2) + " left\n";
  }
  // Typed numbers and Enter. The wait is taken by the wait for the mouse
  // release that begins a run, so that no typed character is lost to the
  // key buffer being emptied at the prompt.
  static std::string Typed(const char* numbers) { return std::string("wait 1\ntext ") + numbers + "\nkey Enter\n"; }
  void Run(int code) const { RunConstructionCommand(GetCurrentLayerFileName(), code); }

 private:
  TFreshArcSampler arcSampler_;
  uint8_t savedLevel_ = 0;
};

inline void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    EXPECT_EQ(got[i].type, want[i].type);
    EXPECT_NEAR(got[i].x, want[i].x, 0.001);
    EXPECT_NEAR(got[i].y, want[i].y, 0.001);
    EXPECT_NEAR(got[i].z, want[i].z, 0.001);
  }
}

// The click that picks an entry of a popup as ShowPopupMenu lays it out
// (entries right-aligned in rows of 21 pixels below the title strip).
inline std::string PopupEntryClick(TPopupList list, int entry) {
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  const int y = l.top + 4 + (list.title.empty() ? 0 : 24) + (entry - 1) * 21 + 10;
  return "wait 1\nclick " + std::to_string(l.right - 12) + " " + std::to_string(y) + "\n";
}

// The arc kind popup (its help lines in `help`) as it opens with the mouse
// at (300, 300), after a contour start at (10, 0) on the current layer.
inline TPopupList ArcPopupAfterAStart(const TLineScreen& screen, std::string (&help)[kPopupHelpLines]) {
  screen.Write(GetCurrentLayerFileName(), {TVectorRecord{kRecContourStart, 10, 0, 0}});
  MouseX = 300;
  MouseY = 300;
  TPopupList list;
  FillArcKindPopup(list, help);
  return list;
}

// Whether a message box showed the text (its first characters, plain ASCII).
inline bool TranscriptShows(const uitest::TScreen& screen, const std::string& text) {
  return screen.ReadFile("transcript.txt").find(text) != std::string::npos;
}

// Signed area of the points (x right, y up): positive counter-clockwise.
inline double SignedArea(const std::vector<TVectorRecord>& points) {
  double a = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TVectorRecord& p = points[i];
    const TVectorRecord& q = points[(i + 1) % points.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return a / 2;
}

}  // namespace cadtest
