// Printing through the real menus, headless: a rectangle drawn with typed
// points on a 200 x 100 mm layout, "Datei > Drucken", the layer list, the
// print form (fit to the page, lines, frame, label), the printer form with
// "PDF-Datei" on A4 across; pdfinfo reads the kept page and pdftoppm's
// picture shows the layout frame and the rectangle where the fit of the
// 204 x 102 mm extent to the page puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <string>

#include "frame/param_file.h"
#include "support/pdf_pages.h"
#include "support/program_runner.h"

namespace printing_run_test {

namespace {

using namespace torvtest;
using namespace torvtest::script;

constexpr int kRectangleDxDy = 23;  // of the "Zeichnen" page
const std::string kPrint = Click(20, 8) + Click(60, 231);  // "Datei > Drucken"
// No print server: the printer list holds the file destination alone.
const std::map<std::string, std::string> kNoServer = {{"CUPS_SERVER", "/nonexistent/cups.sock"}};

// The layout area (block 3 @14) set to 0..200 x 0..100 mm in the settings
// a first run wrote.
void SetLayout(const TempFolder& home) {
  std::string params = ReadFile(home.Path() / "TORV.PAR");
  ASSERT_GT(params.size(), size_t(GetParamBlockOffset(3) + 32));
  char* area = params.data() + GetParamBlockOffset(3) + 14;
  const float corners[4] = {0, 0, 200, 100};
  area[0] = 1;
  std::memcpy(area + 1, &corners[0], 4);
  std::memcpy(area + 5, &corners[1], 4);
  area[9] = 5;
  std::memcpy(area + 10, &corners[2], 4);
  std::memcpy(area + 14, &corners[3], 4);
  WriteFile(home.Path() / "TORV.PAR", params);
}

bool DarkNear(const TGreyPage& p, double x, double y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = int(std::lround(x)) + dx, py = int(std::lround(y)) + dy;
      // A one-pixel line can come out as two rows of half grey.
      if (px >= 0 && py >= 0 && px < p.width && py < p.height && p.At(px, py) < 200) return true;
    }
  return false;
}

TEST(PrintingRun, TheFittedPageShowsTheLayoutAndTheRectangle) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_TRUE(RunHeadless(home, StartScript() + "close\n" + Pause(300), kNoServer).finished);
  SetLayout(home);
  std::string s = StartScript() + "wait 10\n";
  // The rectangle (20, 20) .. (180, 80) by its corner and dx dy typed.
  s += Click(115, 8) + Key("Esc") + SideLine(kRectangleDxDy) + Typed("20 20") + Typed("160 60");
  // The layer list: layer 15 (the current one) ticked, then "Ausgabe".
  s += kPrint + Click(578, 358) + Click(812, 25);
  // The print form: fit "J" and lines as they are, frame and label "J", OK.
  s += Key("Enter") + Key("Enter") + Typed("J") + Typed("J") + Key("F1");
  // The printer list: "PDF-Datei"; its paper as it is, across, OK; the box naming the file.
  s += Key("Enter") + Key("Enter") + Key("Down") + Key("Enter") + Key("F1") + Key("Enter");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s, kNoServer);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const fs::path pdf = home.Path() / "DRUCK001.PDF";
  ASSERT_TRUE(fs::exists(pdf)) << ReadFile(home.Path() / "transcript.txt");

  std::string info;
  ASSERT_TRUE(CaptureToolOutput({"pdfinfo", pdf.string()}, info));
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +841.89 x 595.276 pts"))) << info;

  const TGreyPage page = RenderPdfGrey(pdf, 300, home.Path());
  ASSERT_EQ(page.width, 3508);
  // The fit: the 200 x 100 mm layout widened by 1% on each side (204 x 102
  // mm) fitted to the 3508 x 2480 pixel page, 10 pixels of the height kept
  // free, its lower-left corner at the page's lower-left corner.
  const double w = 3508, h = 2480;
  const double scale = (h - 10) / std::max(204.0 * h / w, 102.0);
  auto X = [&](double x) { return (x + 2.0) * scale; };
  auto Y = [&](double y) { return h - (y + 1.0) * scale; };
  struct TEdge {
    const char* what;
    double x, y;      // a point on the edge
    double ox, oy;    // a step off it, still inside or outside
  } edges[] = {
      {"frame left", X(0), Y(50), 6, 0},      {"frame right", X(200), Y(50), -6, 0},
      {"frame top", X(100), Y(100), 0, 6},    {"frame bottom", X(100), Y(0), 0, -6},
      {"rectangle left", X(20), Y(50), 6, 0}, {"rectangle right", X(180), Y(50), -6, 0},
      {"rectangle top", X(100), Y(80), 0, 6}, {"rectangle bottom", X(100), Y(20), 0, -6},
  };
  for (const TEdge& e : edges) {
    EXPECT_TRUE(DarkNear(page, e.x, e.y, 2)) << e.what;
    EXPECT_FALSE(DarkNear(page, e.x + e.ox, e.y + e.oy, 2)) << e.what;
  }
  // The label's ink near the page's lower left.
  int ink = 0;
  for (int y = 2480 - 120; y < 2480 - 60; ++y)
    for (int x = 60; x < 900; ++x) ink += page.At(x, y) < 128 ? 1 : 0;
  EXPECT_GT(ink, 200) << "the label";
}

// "Grafik ausgeben" of layer 15, then the export menu's "Bitmap BMP/GIF/JPG":
// a ".PCX" name is refused with a box; "BILD.BMP" with 400 x 300 in the
// picture form is saved and bmptopnm reads it back at that size.
TEST(PrintingRun, TheExportMenuSavesTheViewAsAPicture) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  const std::string kGraphicOutput = Click(20, 8) + Click(60, 197) + Click(578, 358) + Click(812, 25);
  const std::string kBitmap = Click(965, 166) + Click(940, 654);  // "Alle ...", then the entry
  std::string s = StartScript() + "wait 10\n";
  s += Click(115, 8) + Key("Esc") + SideLine(kRectangleDxDy) + Typed("20 20") + Typed("160 60");
  // The refusal, then Esc leaves the format list that comes back after it.
  s += kGraphicOutput + kBitmap + "text BILD.PCX\n" + Pause(50) + Key("Enter") + Key("Enter") + Key("Esc");
  s += kGraphicOutput + kBitmap + "text BILD.BMP\n" + Pause(50) + Key("Enter");
  s += Key("Enter") + Key("Enter") + Typed("400") + Typed("300");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s, kNoServer);
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Nur BMP, GIF oder JPG speicherbar:"), std::string::npos) << transcript;
  EXPECT_FALSE(fs::exists(home.Path() / "BILD.PCX"));
  std::string out;
  ASSERT_TRUE(CaptureToolOutput({"bmptopnm", (home.Path() / "BILD.BMP").string()}, out)) << transcript;
  EXPECT_EQ(out.rfind("P6\n400 300\n", 0), 0u) << out.substr(0, 20);
}

}  // namespace

}  // namespace printing_run_test
