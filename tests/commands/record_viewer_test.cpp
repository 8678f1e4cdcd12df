// The record viewer's list lines and its edit texts read back.
#include <gtest/gtest.h>

#include <cstring>

#include "commands/record_viewer.h"

namespace record_viewer_test {

namespace {
TVectorRecord Rec(uint8_t t, float x, float y, float z = 0) { return TVectorRecord{t, x, y, z}; }
TVectorRecord Text(uint8_t t, const char* s) {
  TVectorRecord r{t, 0, 0, 0};
  char bytes[12] = {};
  std::strncpy(bytes, s, sizeof bytes);
  std::memcpy(&r.x, bytes, 4);
  std::memcpy(&r.y, bytes + 4, 4);
  std::memcpy(&r.z, bytes + 8, 4);
  return r;
}
float IntBits(int32_t i) {
  float f;
  std::memcpy(&f, &i, 4);
  return f;
}
}  // namespace

TEST(RecordViewerLines, EachTypeShowsItsColumns) {
  const struct {
    TVectorRecord r;
    const char* line;
  } cases[] = {
      {Rec(10, 12.5f, -3, 0), "PE  12.500  -3.000  0"},
      {Rec(10, 1, 2, -905), "PE   1.000   2.000  KrP"},
      {Rec(10, 1, 2, -917), "PE   1.000   2.000  AkE"},
      {Rec(10, 1, 2, -900), "PE   1.000   2.000 -900.0"},
      {Rec(11, 1234.5678f, 0, 1.25f), "PA 1234.56   0.000  1.250"},
      {Rec(12, 0, 0, -2), "P3   0.000   0.000 -2.000"},
      {Rec(131, 0.5235988f, 1.5707964f, 0), "W5  30.000  90.000  0"},
      {Rec(7, 1, 0, IntBits(16)), "O3   1.000   0.000      16"},
      {Rec(1, 0, 0, IntBits(3)), "R0   0.000   0.000       3"},
      {Rec(157, 12000, 0, 1), "T8   12000   0.000  1.000"},
      {Text(152, "FRAESER3"), "T3   \"FRAESER\""},
      {Rec(128, 3, 0), "Bl   3.000   0.000  0"},
      {Rec(42, 1, 1), "42   1.000   1.000  0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatViewerLine(c.r), c.line) << int(c.r.type);
}

TEST(RecordViewerEdits, TheTextChoosesTheNewRecord) {
  EXPECT_EQ(ViewerEditText(Rec(12, 1, 2, 3)), "P3 =     1.0000     2.0000     3.0000");
  EXPECT_EQ(ViewerEditText(Rec(10, -5, 6)), "PE =    -5.0000     6.0000");
  const struct {
    const char* text;
    bool changed;
    TVectorRecord after;
  } cases[] = {
      {"PE 5 6", true, Rec(10, 5, 6, 0)},
      {"pa = 1.5 -2", true, Rec(11, 1.5f, -2, 0)},
      {"P3 = 7 8 -9", true, Rec(12, 7, 8, -9)},
      {"P3 = 7 8", false, Rec(12, 1, 2, 3)},
      {"PE 5", false, Rec(12, 1, 2, 3)},
      {"XX 1 2 3", false, Rec(12, 1, 2, 3)},
      {"PE 1e300 2", false, Rec(12, 1, 2, 3)},
  };
  for (const auto& c : cases) {
    TVectorRecord r = Rec(12, 1, 2, 3);
    EXPECT_EQ(ParseViewerEdit(c.text, r), c.changed) << c.text;
    // Copies: the packed fields must not be bound to references.
    EXPECT_EQ(int(r.type), int(c.after.type)) << c.text;
    EXPECT_EQ(float(r.x), float(c.after.x)) << c.text;
    EXPECT_EQ(float(r.y), float(c.after.y)) << c.text;
    EXPECT_EQ(float(r.z), float(c.after.z)) << c.text;
  }
}

}  // namespace record_viewer_test

// --- the viewer run on the current layer, keys from the script ----------------------------------

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "view/cursor_tracking.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace record_viewer_test {

// Records 0..6: a contour of three points, a 3D point, a second contour.
const std::vector<TVectorRecord> kFile = {Rec(11, 10, 10), Rec(10, 20, 10), Rec(10, 30, 10), Rec(12, 35, 15, 3),
                                          Rec(11, 40, 20), Rec(10, 50, 20), Rec(10, 60, 20)};

class RecordViewerRun : public ::testing::TestWithParam<int> {};

struct TViewerCase {
  const char* keys;    // script lines after the start on record 0
  int pointerRecord;   // the record the mouse pointer ends on
};
const TViewerCase kCases[] = {
    {"key a\n", 4},                 // to the next contour start
    {"key l\nkey z\n", 5},          // to the last, one back
    {"key p\nkey p\n", 2},          // two forward
    {"key s\n", 1},                 // a page forward ends on the last row (two rows fit)
    {"key z\n", 0},                 // back from the first does nothing
};

TEST_P(RecordViewerRun, KeysStepAsTheyShould) {
  const TViewerCase& c = kCases[GetParam()];
  viewtest::TViewScreen screen(std::string("wait 5\n") + c.keys + "key Esc\n");
  OpenParamImage(1);
  FillParamDefaults();
  FitViewToExtent(viewtest::Extent(0, 0, 100, 75));
  viewtest::WriteRecordFile("VIEW.TMP", kFile);
  ViewRecordFile("VIEW.TMP", 12);
  int16_t sx, sy;
  WorldToScreen(kFile[size_t(c.pointerRecord)].x, kFile[size_t(c.pointerRecord)].y, sx, sy);
  EXPECT_EQ(MouseX, sx) << c.keys;
  EXPECT_EQ(MouseY, sy) << c.keys;
  EXPECT_EQ(viewtest::ReadRecordFile("VIEW.TMP").size(), kFile.size()) << "stepping changes nothing";
  OpenParamImage(0);
}
INSTANTIATE_TEST_SUITE_P(Keys, RecordViewerRun, ::testing::Range(0, 5));

// The mouse: the right button ends the run, the middle one steps forward,
// the left one takes the pointed button's key (and leaves the pointer on
// the button) or pages forward away from the buttons. Two rows fit: a page
// from record 0 ends on 1, the next one on 3.
TEST(RecordViewerMouse, EachButtonDoesItsStep) {
  // The button bar's second button ("one record forward") and a point of the
  // list away from the bar.
  std::string forward, away;
  {
    viewtest::TViewScreen screen;
    const int x0 = std::max<int>(DrawingArea.x1, DrawingArea.x2 - MeasureScreenTextWidth("PE 999.999 999.999 99.999"));
    const int width = std::max(8, (DrawingArea.x2 - x0) / 8);
    forward = std::to_string(x0 + width + width / 2) + " 100";
    away = std::to_string(x0 + 3) + " 150";
  }
  // A left press and release apart, so that the pointer the viewer moves is
  // not put back by the release before the next step.
  const std::string leftAway = "press " + away + " left\nwait 5\nrelease " + away + " left\nwait 5\n";
  const struct {
    std::string script;
    int pointerRecord;  // -1: the pointer stays on the forward button
  } cases[] = {
      {"click " + away + " right\nkey p\n", 0},  // the run ends at the right button
      {"click " + away + " middle\nclick " + away + " middle\nkey p\nkey Esc\n", 3},
      {leftAway + leftAway + "key p\nkey Esc\n", 4},
      {"click " + forward + " left\nkey Esc\n", -1},
      {"click " + forward + " left\nkey p\nkey Esc\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    viewtest::TViewScreen screen("wait 5\n" + c.script);
    OpenParamImage(1);
    FillParamDefaults();
    FitViewToExtent(viewtest::Extent(0, 0, 100, 75));
    viewtest::WriteRecordFile("VIEW.TMP", kFile);
    ViewRecordFile("VIEW.TMP", 12);
    int16_t sx = 0, sy = 0;
    if (c.pointerRecord >= 0) {
      WorldToScreen(kFile[size_t(c.pointerRecord)].x, kFile[size_t(c.pointerRecord)].y, sx, sy);
    } else {
      sx = int16_t(std::stoi(forward));
      sy = 100;
    }
    if (c.pointerRecord == 0) {  // the right click's place: no step after it moved the pointer
      sx = int16_t(std::stoi(away));
      sy = 150;
    }
    EXPECT_EQ(MouseX, sx);
    EXPECT_EQ(MouseY, sy);
    OpenParamImage(0);
  }
}

// "M" asks for a point; a press on the menu bar ends that wait as the right
// button does, and the viewer holds the screen again: the press is not kept
// for the menus, which would open the title long after, once the viewer is
// closed. The pointer stays on the record it was on.
TEST(RecordViewerPick, AMenuPressEndsThePickAndIsNotKept) {
  viewtest::TViewScreen screen("wait 5\nkey m\nwait 5\nmove 100 8\nclick 100 8 left\nwait 20\nkey Esc\n");
  OpenParamImage(1);
  FillParamDefaults();
  FitViewToExtent(viewtest::Extent(0, 0, 100, 75));
  viewtest::WriteRecordFile("VIEW.TMP", kFile);
  bool (*const savedArea)(int, int) = MenuClickAreaHook;
  MenuClickAreaHook = [](int, int y) { return y < 20; };
  PendingMenuClick = TMenuClick{};
  ViewRecordFile("VIEW.TMP", 12);
  MenuClickAreaHook = savedArea;
  EXPECT_FALSE(PendingMenuClick.pending) << "the press at " << PendingMenuClick.x << " " << PendingMenuClick.y;
  PendingMenuClick = TMenuClick{};
  EXPECT_EQ(viewtest::ReadRecordFile("VIEW.TMP").size(), kFile.size());
  OpenParamImage(0);
}

// "E" on the 3D point and "PE 5 6" make it a line point at (5, 6, 0) in the
// file; a second edit in the same run takes no second snapshot, so one undo
// step gives the file back as it was.
TEST(RecordViewerEdit, AnEditIsWrittenAndUndoneInOneStep) {
  std::string erase;
  for (int i = 0; i < 45; ++i) erase += "key Backspace\n";
  viewtest::TViewScreen screen("wait 5\nkey p\nkey p\nkey p\nkey e\nwait 5\n" + erase +
                               "text PE 5 6\nkey Enter\nwait 5\nkey p\nkey e\nwait 5\n" + erase +
                               "text PA 7 8\nkey Enter\nwait 5\nkey Esc\n");
  OpenParamImage(1);
  FillParamDefaults();
  InitUndoSlots();
  for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
  FitViewToExtent(viewtest::Extent(0, 0, 100, 75));
  CurrentLayer = 0;
  RedrawState = 0;  // as the main loop leaves it: no repaint since the command began
  const std::string layer = GetCurrentLayerFileName();
  viewtest::WriteRecordFile(layer, kFile);
  ViewRecordFile(layer, 12);
  const std::vector<TVectorRecord> edited = viewtest::ReadRecordFile(layer);
  ASSERT_EQ(edited.size(), kFile.size());
  EXPECT_EQ(int(edited[3].type), 10);
  EXPECT_EQ(float(edited[3].x), 5.0f);
  EXPECT_EQ(float(edited[3].y), 6.0f);
  EXPECT_EQ(float(edited[3].z), 0.0f);
  EXPECT_EQ(int(edited[4].type), 11);
  EXPECT_EQ(float(edited[4].x), 7.0f);
  EXPECT_TRUE(StepUndoRedo(0));
  const std::vector<TVectorRecord> undone = viewtest::ReadRecordFile(layer);
  ASSERT_EQ(undone.size(), kFile.size());
  for (size_t i = 0; i < kFile.size(); ++i) {
    EXPECT_EQ(int(undone[i].type), int(kFile[i].type)) << i;
    EXPECT_EQ(float(undone[i].x), float(kFile[i].x)) << i;
  }
  for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
  OpenParamImage(0);
}

}  // namespace record_viewer_test
