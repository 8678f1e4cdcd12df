// The relief module in the real program, headless: a fixture relief and a
// selection parked while the module runs. "Module" -> "Relief" shows the
// entry info box and the relief in the caption; the first command redraws
// the view and removes the box; the surface chooser opens from page 50;
// back (9900) shows page 44 from another page; "Relief beenden" (9998)
// leaves and the selection comes back unchanged; the path layers in the
// oblique view; "Programm beenden" (9999) ends the program from inside the
// module. A new relief by the short form in its height colours, saved packed
// and opened again through the file dialog (numpy reads the cells back); the
// raster window's memory size; no save dialog with save format 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/relief_header.h"
#include "frame/projection_params.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "dxf_import_session.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/counting_relief.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace relief_module_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;


// Page 44 lines: the six pages; pages 45 ("Datei"), 47 ("Fräsen") and 50
// ("Flächen") as in the menu file, each ending with "Zurück" (9900) and
// "Relief beenden" (9998).
constexpr int kPage45 = 0, kPage47 = 2, kPage50 = 5;
constexpr int kChooserOnPage50 = 10, kBackOnPage50 = 16, kLeaveOnPage50 = 17;
constexpr int kObliqueOnPage47 = 7, kBackOnPage47 = 20, kQuitOnPage45 = 8;
constexpr int kNewOnPage45 = 0, kOpenOnPage45 = 1, kSaveOnPage45 = 2, kBackOnPage45 = 10, kRasterOnPage47 = 3;

// Pixels of the rectangle whose colour passes the test.
template <typename T>
int CountColour(const TPicture& pic, int x1, int y1, int x2, int y2, T test) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const uint32_t c = pic.At(x, y);
      n += test(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF));
    }
  return n;
}

bool CaptionHolds(const std::string& transcript, const std::string& text) {
  for (size_t at = transcript.find("caption|"); at != std::string::npos; at = transcript.find("caption|", at + 1))
    if (transcript.substr(at, transcript.find('\n', at) - at).find(text) != std::string::npos) return true;
  return false;
}

// The value cells of the entry info box's rows of the open and the closed
// contours (the values stand 216 pixels right of the graphic window's left).
constexpr int kCountsX1 = 250, kCountsX2 = 355, kOpenRowY1 = 124, kClosedRowY2 = 154;
// The "Formen" title of the main menu bar.
constexpr int kShapesTitleX = 470;

// A closed square and an open line in layer 0.
const std::string kLayer = Records({Rec(11, 10, 10), Rec(10, 60, 10), Rec(10, 60, 60), Rec(10, 10, 60),
                                    Rec(10, 10, 10), Rec(11, 70, 20), Rec(10, 90, 40)});

class ReliefModuleRun : public ::testing::Test {
 protected:
  // TORV_TRIAL_SHOTS=folder keeps the screenshots for a look.
  void TearDown() override { reliefrun::KeepTrialShots(home_, ""); }
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    WriteFile(home_.Path() / "RELAR0.TMR", CountingRelief(3, 4, 11, "Rosette"));
    WriteFile(home_.Path() / "Layer0.TMP", kLayer);
  }
  TempFolder home_;
};

TEST_F(ReliefModuleRun, EntryInfoBoxPagesChooserBackAndTheSelectionComesBack) {
  // The mouse leaves the layer bar (a pointer resting there shows the
  // layer's tip beside the row) before the drawing is pictured.
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + "key ctrl+a\n" + "move 900 600\n" + Pause(300) +
                  Shot(home_, "main.png");
  s += kModuleRelief + Shot(home_, "info.png");
  s += SideItem(kPage50) + Shot(home_, "page50.png");
  s += SideItem(kChooserOnPage50) + Shot(home_, "chooser.png") + "key Esc\n" + Pause(300);
  s += SideItem(kBackOnPage50) + Shot(home_, "back.png");
  s += SideItem(kPage50) + SideItem(kLeaveOnPage50) + Shot(home_, "left.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_TRUE(CaptionHolds(transcript, "Rosette")) << "the relief in the caption\n" << transcript;
  const TPicture main = ReadPng(home_.Path() / "main.png"), info = ReadPng(home_.Path() / "info.png");
  const TPicture page50 = ReadPng(home_.Path() / "page50.png"), chooser = ReadPng(home_.Path() / "chooser.png");
  const TPicture back = ReadPng(home_.Path() / "back.png"), left = ReadPng(home_.Path() / "left.png");
  for (const TPicture* p : {&main, &info, &page50, &chooser, &back, &left}) ASSERT_EQ(p->error, "");
  // The info box at the graphic window's top left, gone after the first command.
  EXPECT_GT(CountChanged(info, page50, 40, 70, 360, 200), 2000) << "the info box";
  // The chooser popup (a picture of 133 x 133 beside six lines).
  EXPECT_GT(CountChanged(chooser, page50, 600, 60, 1023, 400), 5000) << "the surface chooser";
  // Back from page 50 shows page 44 again (the side menu as at entry), and
  // "Relief beenden" leaves: the main menu bar and the drawing come back.
  EXPECT_EQ(CountChanged(back, info, 856, 72, 1023, 212), 0) << "page 44";
  EXPECT_GT(CountChanged(page50, info, 856, 72, 1023, 212), 100) << "page 50 differs from 44";
  EXPECT_EQ(CountChanged(left, main, 0, 0, 440, 16), 0) << "main menu bar";
  EXPECT_EQ(CountChanged(left, main, 37, 67, 854, 767), 0) << "the drawing with its selection";
  // The selection came back whole: in the store or, after the exit, in the layer.
  EXPECT_EQ(ReadFile(home_.Path() / "Layer0.TMP") + ReadFile(home_.Path() / "VekAR1.TMP"), kLayer);
}

TEST_F(ReliefModuleRun, PathLayersInTheObliqueViewAndQuitFromTheModule) {
  // Relief output mode 1 and a path layer: a contour dropping 5 mm deep.
  PutParamBytes(home_.Path(), kProjectionParamsBlock, 2719, std::string(1, '\1'));
  const float tilt = 60, rotation = 30;
  std::string angles(8, '\0');
  std::memcpy(&angles[0], &tilt, 4);
  std::memcpy(&angles[4], &rotation, 4);
  PutParamBytes(home_.Path(), kProjectionParamsBlock, 87, angles);
  PutParamBytes(home_.Path(), kProjectionParamsBlock, 118, std::string(1, '\1'));
  WriteFile(home_.Path() / "PLayer0.TMP",
            Records({Rec(11, 0, 0), Rec(12, 80, 0, 5), Rec(12, 80, 60, 5), Rec(12, 0, 60, 0)}));
  std::string s = StartScript() + "wait 10\n" + kModuleRelief;
  s += SideItem(kPage47) + Shot(home_, "page47.png");
  s += SideItem(kObliqueOnPage47) + Click(580, 440) + Pause(300) + Shot(home_, "oblique.png");
  s += SideItem(kBackOnPage47) + SideItem(kPage45) + SideItem(kQuitOnPage45) + Pause(300);
  s += Shot(home_, "after_quit.png");  // never taken: the program has ended
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(home_.Path() / "after_quit.png")) << "the quit command ended the program";
  const TPicture before = ReadPng(home_.Path() / "page47.png"), oblique = ReadPng(home_.Path() / "oblique.png");
  ASSERT_EQ(before.error, "");
  ASSERT_EQ(oblique.error, "");
  EXPECT_GT(CountChanged(oblique, before, 40, 70, 850, 760), 1000) << "the view was drawn";
  // The box edges in colour 11 (cyan) and the path in layer 0's colour (grey).
  EXPECT_GT(CountColour(oblique, 40, 70, 850, 760, [](int r, int g, int b) { return r < 128 && g > 200 && b > 200; }),
            1000);
  EXPECT_GT(CountColour(oblique, 40, 70, 850, 760, [](int r, int g, int b) { return r == g && g == b && r < 160; }),
            500);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << "no message on the way\n" << transcript;
}

// "Datei > Neues Relief" by the short form over a layout area of 100 x 50 mm
// with cell size 1 (the relief height 10 kept in block 58), drawn by height
// in colour ramp A, and "Relief speichern" as ".HRP" through the file dialog.
// A second start: "Relief öffnen" of a relief of 1000 x 500 cells and its
// "Rasterinfo"; "Relief öffnen" of the ".HRP"; "Relief speichern" with save
// format 2.
TEST_F(ReliefModuleRun, NewReliefSavedPackedAndOpenedAgainRasterWindowAndNoSaveDialog) {
  fs::remove(home_.Path() / "Layer0.TMP");  // no overlay over the relief
  PutLayoutArea(home_.Path(), 0, 0, 100, 50);
  const int16_t rampA = 1001;
  PutParamBytes(home_.Path(), 3, 50, std::string(reinterpret_cast<const char*>(&rampA), 2));
  PutParamBytes(home_.Path(), 58, 6, std::string(1, '\0'));  // the height picture
  const auto typedName = [](const fs::path& p) {
    return "text " + plat::DosPathOf(p.string()) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
  };
  const fs::path hrp = home_.Path() / "FLACH.HRP", big = home_.Path() / "GROSS.HRL";
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
  s += SideItem(kNewOnPage45) + "wait 1\ntext 1\n" + Pause(50);  // the cell size
  s += "key Enter\n" + Pause(300) + "key Enter\n" + Pause(300) + "key Enter\n" + Pause(300);
  s += Shot(home_, "relief.png") + SideItem(kSaveOnPage45) + typedName(hrp) + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);

  // 51 rows of 101 cells at the lowest value 0; Z unit 0.0007 of the ladder
  // on twice the height (20 mm), the highest cell trunc(10 / 0.0007).
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_core" / "check_relief.py").string();
  const fs::path current = home_.Path() / "RELAR0.TMR", created = home_.Path() / "created.bin";
  TContourCheck check = RunPythonScript(
      script, {"flat", current.string(), "51", "101", "0", "14285", "1", "1", "0.0007", "0", "0", "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  fs::copy_file(current, created);
  ASSERT_TRUE(fs::exists(hrp));
  EXPECT_LT(fs::file_size(hrp), 500u) << "packed, not a copy of " << fs::file_size(current) << " bytes";

  // Every pixel of the relief shows its lowest value in ramp A: index 42,
  // the 6-bit colour (42, 0, 42) as 4v + 3; the area is 101 x 51 cells, with
  // the layout area's frame drawn over it.
  const TPicture shot = ReadPng(home_.Path() / "relief.png");
  ASSERT_EQ(shot.error, "");
  const uint32_t lowest = uint32_t(4 * 42 + 3) << 16 | 3u << 8 | uint32_t(4 * 42 + 3);
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1, n = 0;
  for (int y = 67; y < 768; ++y)
    for (int x = 37; x < 855; ++x)
      if (shot.At(x, y) == lowest) {
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
        ++n;
      }
  ASSERT_GT(n, 100000) << "the relief in its height colour";
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  EXPECT_GE(n, w * h - 2 * (w + h)) << "one colour over the whole relief";
  EXPECT_NEAR(double(w) / h, 101.0 / 51.0, 0.03);

  // The second start, with save format 2.
  TReliefHeader bigHeader;
  BuildReliefHeader(bigHeader, 500, 1000, 0, 100, 0.1f, 0.1f, 0.01f, 0, 0, 0, "Gross");
  WriteFile(big, std::string(reinterpret_cast<const char*>(&bigHeader), sizeof bigHeader) +
                     std::string(500 * 1000 * 2, '\0'));
  PutParamBytes(home_.Path(), 58, 5, std::string(1, '\2'));
  s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kOpenOnPage45) + typedName(big);
  s += SideItem(kBackOnPage45) + SideItem(kPage47) + SideItem(kRasterOnPage47) + Shot(home_, "raster.png");
  s += Click(600, 500, "right") + SideItem(kBackOnPage47) + SideItem(kPage45);
  s += SideItem(kOpenOnPage45) + typedName(hrp) + Shot(home_, "opened.png");
  s += SideItem(kSaveOnPage45) + Shot(home_, "after_save.png") + "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << "no message in either start\n" << transcript;
  // The ".HRP" opened again holds the new relief's grid and cells.
  check = RunPythonScript(script, {"same", created.string(), current.string()});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  const TPicture raster = ReadPng(home_.Path() / "raster.png");
  const TPicture opened = ReadPng(home_.Path() / "opened.png"), saved = ReadPng(home_.Path() / "after_save.png");
  for (const TPicture* p : {&raster, &opened, &saved}) ASSERT_EQ(p->error, "");
  // The memory row: (1000 x 500 x 2 + 128) / 1024 = 976.7 KB shows as 977,
  // width 8, in the window's text font, black on the panel from (232, 36).
  plat::TFrameBuffer fb;
  plat::ResizeFrameBuffer(fb, 1024, 64, 0xFFFFFF);
  plat::TDc dc;
  plat::DcReset(dc, &fb);
  plat::DcSetTextColor(dc, plat::Rgb(0, 0, 0));
  plat::DcSetBkMode(dc, plat::kBkTransparent);
  plat::DcSelectFont(dc, TextFont);
  plat::DcTextOut(dc, 232, 33, "     977");
  int ink = 0, differing = 0;
  for (int y = 33; y <= 47; ++y)
    for (int x = 190; x < 470; ++x) {
      const bool inked = (fb.pixels[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF) == 0;
      ink += inked;
      differing += inked != (raster.At(x, y) == 0);
    }
  EXPECT_GT(ink, 30);
  EXPECT_EQ(differing, 0) << "the raster window shows 977 KB";
  // Save format 2: no file dialog over the view.
  EXPECT_EQ(CountChanged(saved, opened, 37, 67, 854, 767), 0) << "no dialog";
}

// The entry info box counts a selected circle as one closed contour,
// whichever way it was made: drawn as line points ("Kreis Mitte Radius"),
// drawn as records ("Formen > Kreis Mitte Satz": a start, the ellipse's radii
// and arc, its end point), imported from a DXF file (its arc turned into
// line points by the import). The box's value cells of the open and the
// closed contours are compared with those of a closed square (0 open,
// 1 closed), which differ from those of an open line (1 open, 0 closed).
TEST_F(ReliefModuleRun, TheInfoBoxCountsASelectedCircleAsOneClosedContour) {
  const std::string kDrawingSide = Click(10, 61) + Click(115, 8) + Key("Esc");  // layer 0, "Zeichnen"
  const std::string kShapesSide = Click(10, 61) + Click(kShapesTitleX, 8) + Key("Esc");  // layer 0, "Formen"
  const std::string kCircle =
      "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n50\n20\n40\n40\n20\n0\nENDSEC\n0\nEOF\n";
  const struct {
    const char* what;
    std::string layer;  // Layer0.TMP before the run
    std::string draw;   // what the session does before the selection
  } cases[] = {
      {"a closed square", Records({Rec(11, 10, 10), Rec(10, 60, 10), Rec(10, 60, 60), Rec(10, 10, 60), Rec(10, 10, 10)}),
       ""},
      {"an open line", Records({Rec(11, 70, 20), Rec(10, 90, 40)}), ""},
      {"a circle drawn as line points", "",
       kDrawingSide + Click(920, 76 + 17 * 17) + Typed("50 40") + Typed("20") + Key("Esc") + Pause(100)},
      {"a circle drawn as records", "",
       kShapesSide + Click(920, 76 + 17 * 8) + Typed("50 40") + Typed("20") + Key("Esc") + Pause(100)},
      {"a circle of a DXF file", "", dxfsession::ImportScript("KREIS.DXF")},
  };
  std::vector<TPicture> boxes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(home_.Path() / "Layer0.TMP", c.layer);
    WriteFile(home_.Path() / "KREIS.DXF", kCircle);
    fs::remove(home_.Path() / "VekAR1.TMP");
    const std::string s = StartScript() + "wait 10\n" + c.draw + Click(10, 61) + "key ctrl+a\n" + Pause(300) +
                          kModuleRelief + Shot(home_, "info.png") + "close\n" + Pause(300) + "answer n\n";
    const TRunResult run = RunHeadless(home_, s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    boxes.push_back(ReadPng(home_.Path() / "info.png"));
    ASSERT_EQ(boxes.back().error, "");
  }
  const TPicture& square = boxes[0];
  const TPicture& line = boxes[1];
  EXPECT_GT(CountChanged(square, line, kCountsX1, kOpenRowY1, kCountsX2, kClosedRowY2), 10)
      << "the cells tell 0 and 1 apart";
  for (size_t i = 2; i < boxes.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(CountChanged(boxes[i], square, kCountsX1, kOpenRowY1, kCountsX2, kClosedRowY2), 0)
        << "0 open, 1 closed";
  }
}

}  // namespace

}  // namespace relief_module_run_test
