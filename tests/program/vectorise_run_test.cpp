// Module -> Scanner in the real torv: a PCX of pbmtext letters is loaded,
// "Randsuche" traces it with method 0 (the level dialog and the smoothed
// trace) and with method 2 (edge search and curve fitting), "Vektorisieren"
// traces a drawing of one-pixel lines. Each run ends the raster loop, leaves
// closed contours in the current layer (as many as potrace finds in the
// picture) and one undo removes them.
#include <gtest/gtest.h>

#include <potracelib.h>

#include <string>
#include <vector>

#include "support/contour_checker.h"
#include "support/pixel_outlines.h"
#include "support/program_runner.h"

namespace vectorise_run_test {

namespace {

using namespace torvtest;
using namespace torvtest::script;

// The raster side menu: "Bild laden", "Randsuche", "Vektorisieren", "Zurück".
const std::string kLoad = Click(900, 77), kEdges = Click(900, 399), kLines = Click(900, 416);
const std::string kUndo = Click(437, 37);
const std::string kScanner = Click(415, 8) + Click(440, 78);

// Paths potrace finds in the bitmap (outer contours and holes).
int PotracePaths(const TBitmap& bitmap) {
  potrace_state_t* st = torvtest::PotraceTrace(bitmap);
  int n = 0;
  if (st != nullptr)
    for (potrace_path_t* p = st->plist; p != nullptr; p = p->next) ++n;
  if (st) potrace_state_free(st);
  return n;
}

// Contours of the layer files: one per contour start. The layer written is
// the current one, which a new program folder starts at 15.
int CountContours(const fs::path& home, fs::path* written = nullptr) {
  int n = 0;
  for (int layer = 0; layer <= 31; ++layer) {
    const fs::path file = home / ("Layer" + std::to_string(layer) + ".TMP");
    const std::string bytes = ReadFile(file);
    int here = 0;
    for (size_t i = 0; i + 13 <= bytes.size(); i += 13) here += bytes[i] == 11;
    if (here > 0 && written != nullptr) *written = file;
    n += here;
  }
  return n;
}

// The settings dialog: 300 dpi, then the method list walked up to its first
// entry (one more Up leaves it for the resolution), down `method` entries
// and confirmed with F1.
std::string Settings(int method) {
  std::string s = "wait 1\ntext 300\n" + Pause(50) + Key("Enter");
  for (int i = 0; i < 5; ++i) s += Key("Up");
  s += Key("Enter");
  for (int i = 0; i < method; ++i) s += Key("Down");
  return s + Key("F1");
}

}  // namespace

// A program folder with the shipped files and the two pictures as PCX.
void PrepareHome(const TempFolder& home, int& paths) {
  CopyShippedFiles(home.Path());
  const fs::path letters = home.Path() / "letters.pbm";
  ASSERT_TRUE(MakeNetpbmBitmap("pbmtext -builtin fixed TORV | pnmenlarge 3 | pnmpad -white -left 8 -right 8 -top 8 -bottom 8",
                               letters.string()));
  TBitmap bitmap;
  ASSERT_TRUE(ReadPbm(letters.string(), bitmap));
  paths = PotracePaths(bitmap);
  const std::string pcx = std::string(TORV_SOURCE_DIR) + "/tests/raster/netpbm_convert.py";
  ASSERT_EQ(RunPythonScript(pcx, {"ppmtopcx", "-packed", letters.string(), (home.Path() / "letters.pcx").string()}).exitCode,
            0);
  // One-pixel lines: a long horizontal and a vertical stroke apart.
  std::string plain = "P1\n64 40\n";
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) plain += ((y == 10 && x >= 5 && x < 58) || (x == 30 && y >= 16 && y < 36)) ? "1 " : "0 ";
  WriteFile(home.Path() / "lines.pbm", plain);
  ASSERT_EQ(RunPythonScript(pcx, {"ppmtopcx", "-packed", (home.Path() / "lines.pbm").string(),
                                  (home.Path() / "lines.pcx").string()})
                .exitCode,
            0);
}

// Each case runs twice in a new folder: traced (the contours checked), and
// traced then undone once (nothing left).
TEST(VectoriseRun, LettersTracedTwiceAndALineDrawingEachUndoneOnce) {
  const struct {
    const char* name;
    std::string steps;
    bool letters;  // the letters (as many contours as potrace's paths), else the lines (at least one)
  } kRuns[] = {
      {"method 0", kScanner + kLoad + Typed("letters.pcx") + kEdges + Settings(0) + Key("F1"), true},
      {"method 2", kScanner + kLoad + Typed("letters.pcx") + kEdges + Settings(2), true},
      {"lines", kScanner + kLoad + Typed("lines.pcx") + kLines + Settings(2), false},
  };
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.name);
    for (bool undo : {false, true}) {
      TempFolder home;
      ASSERT_FALSE(home.Path().empty());
      int paths = 0;
      PrepareHome(home, paths);
      ASSERT_GT(paths, 4);
      const std::string shot = std::string(run.name) + ".png";
      const TRunResult r = RunHeadless(home, StartScript() + run.steps + Pause(300) + Shot(home, shot.c_str()) +
                                                 (undo ? kUndo + Pause(300) : "") + "close\n");
      ASSERT_TRUE(r.finished);
      EXPECT_EQ(r.exitCode, 0);
      const std::string transcript = ReadFile(home.Path() / "transcript.txt");
      EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
      // The settings dialog's values (resolution, method, corners) read.
      EXPECT_EQ(transcript.find("layout|contrast|"), std::string::npos) << transcript;
      fs::path layer;
      const int contours = CountContours(home.Path(), &layer);
      if (undo) {
        EXPECT_EQ(contours, 0) << "one undo removes them";
        continue;
      }
      if (run.letters) {
        EXPECT_EQ(contours, paths);
        const TContourCheck closed = RunContourChecker({layer.string(), "--closed", "--tolerance", "0.01"});
        EXPECT_EQ(closed.exitCode, 0) << closed.out;
      } else {
        EXPECT_GE(contours, 1);
      }
      // The raster loop ended: the main screen with the contours drawn, and
      // the module menu (not the raster menu) at the side.
      const TPicture after = ReadPng(home.Path() / shot);
      ASSERT_TRUE(after.error.empty()) << after.error;
      EXPECT_GT(CountDark(after, 37, 67, 850, 767), run.letters ? 200 : 20) << "the contours drawn";
    }
  }
}

}  // namespace vectorise_run_test
