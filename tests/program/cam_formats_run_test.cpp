// Files of other CAM, engraving and laser programs through the real menus,
// headless. Imports: "Datei > Importieren", "Alle ...", then "Mastercam"
// ("*.NCI (3D)"), "Kuhlmann *.SOR" and "LaserProj *.LOG" with the file
// dialog. Exports: a closed polyline written through the layer list's
// output as NCI, SOR, LOG and LDP (the LDP menu's save dialog), then the
// three text files read back into layer 2 through the same import menus;
// a path job of two tools exported as NCI, SOR and LOG and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/sor_export.h"
#include "milling_session.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"

namespace cam_formats_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

std::string Dos(const fs::path& p) { return plat::DosPathOf(p.string()); }

// "Datei > Importieren", "Alle ...", the format's line k (from 1) of the full list.
std::string ImportEntry(int k) { return Click(20, 8) + Click(70, 146) + Click(185, 214) + Click(315, 198 + 21 * k); }
// The layer list's output, the full list of export formats, line k.
std::string ExportEntry(int k) { return Click(20, 8) + Click(60, 197) + kOutput + Click(965, 166) + Click(920, 150 + 21 * k); }
std::string NameIn(const fs::path& file) { return "text " + Dos(file) + "\n" + Pause(50) + Key("Enter"); }

constexpr const char* kNci =
    "1011\r\n0. 0. 0. 0. 0. 0. 0. 0. 0. 0.\r\n1013\r\n0 4. 0. 1 1 0 0 0 0\r\n"
    "1001\r\n0 1 1 3 3 3 0 18000 2. 0 0. 0. 0. 0. 0. 50. 0 1.\r\n"
    "0\r\n0 100. 100. 5. -2.\r\n1\r\n0 100. 100. -1.5 500.\r\n1\r\n0 200. 100. -1.5 2000.\r\n"
    "1002\r\n0 1 1 4 4 4 0 12000 2. 0 0. 0. 0. 0. 0. 50. 0 1.\r\n"
    "0\r\n0 200. 200. 5. -2.\r\n1\r\n0 250. 200. -1. 500.\r\n3\r\n0 0 300. 200. 275. 200. -1. -1.\r\n"
    "1003\r\n0. 0. 50.\r\n";
constexpr const char* kSor = "PR MAIN\r\nM 100 300\r\nCALL Q 1 1 0 90 N 3\r\nEND\r\nPR Q\r\nD 40 0\r\nEND\r\n";
constexpr const char* kLog = ">\tKOPF\r\n{\r\nSCALE=1000\r\nOFFSET=0,0,0\r\n}\r\n>\tOBJ=0\r\nGEO\t400\t100\r\n"
                             "GE\t450\t100\r\nKV\t20\t450\t150\r\nENDOBJ\r\n";

const TPixel kCorners[] = {{250, 600}, {550, 600}, {500, 300}, {270, 350}};

std::string SessionScript(const TempFolder& home) {
  const fs::path dir = home.Path();
  std::string s = StartScript() + "wait 10\n";
  // The imports into layer 1.
  s += LayerBar(1) + ImportEntry(8) + Shot(home, "1-mastercam-menu.png") + Key("Enter") + NameIn(dir / "IN.NCI") +
       Shot(home, "2-nci.png");
  s += ImportEntry(13) + NameIn(dir / "IN.SOR") + Shot(home, "3-sor.png");
  s += ImportEntry(16) + NameIn(dir / "IN.LOG") + Shot(home, "4-log.png");
  // A closed polyline in layer 0 (the layer list's one ticked layer),
  // exported in four formats.
  s += LayerBar(0) + DrawClosed(kCorners) + Shot(home, "5-drawn.png");
  s += ExportEntry(12) + NameIn(dir / "OUT.NCI") + Shot(home, "6-nci-form.png") + Click(570, 334) + Key("Esc") +
       Key("Esc");
  s += ExportEntry(16) + NameIn(dir / "OUT.SOR") + Shot(home, "7-sor-form.png") + Click(626, 334) + Key("Esc") +
       Key("Esc");
  s += ExportEntry(20) + NameIn(dir / "OUT.LOG") + Key("Esc") + Key("Esc");
  s += ExportEntry(4) + Shot(home, "8-ldp-menu.png") + Key("Enter") + NameIn(dir / "OUT.LDP") + Key("Esc") +
       Key("Esc") + Key("Esc") + Shot(home, "9-exported.png");
  // The configured project file while none is configured: said, then the
  // chooser, cancelled; nothing is written.
  s += ExportEntry(4) + Key("Down") + Key("Enter") + Shot(home, "13-ldp-nofolder.png") + Key("Enter") +
       Key("Esc") + Key("Esc") + Key("Esc") + Key("Esc");
  // Read back into layer 2: the NCI flat, the SOR and the LOG.
  s += LayerBar(2);
  s += ImportEntry(8) + Key("Down") + Shot(home, "10-nci2d.png") + Key("Enter") + NameIn(dir / "OUT.NCI");
  // The SOR file chosen in the dialog's list: its preview shows.
  s += ImportEntry(13) + Click(250, 286) + Pause(100) + Shot(home, "11-sor-dialog.png") + Click(695, 430) + Pause(300);
  s += ImportEntry(16) + NameIn(dir / "OUT.LOG") + Shot(home, "12-back.png");
  return s + "close\n" + Pause(300);
}

class CamFormatsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    WriteFile(home_->Path() / "IN.NCI", kNci);
    WriteFile(home_->Path() / "IN.SOR", kSor);
    WriteFile(home_->Path() / "IN.LOG", kLog);
    run_ = RunHeadless(*home_, SessionScript(*home_));
  }
  // TORV_TRIAL_SHOTS=folder keeps the screenshots there.
  static void TearDownTestSuite() {
    if (home_ != nullptr) KeepTrialShots(home_->Path(), "", {".png", ".txt"});
    home_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::vector<TFileRecord> Layer(int n) {
    const std::string bytes = ReadFile(home_->Path() / ("Layer" + std::to_string(n) + ".TMP"));
    return ParseRecords(bytes, 0, bytes.size());
  }
  static std::string Transcript() { return ReadFile(home_->Path() / "transcript.txt"); }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_;
};
std::unique_ptr<TempFolder> CamFormatsRun::home_;
TRunResult CamFormatsRun::run_;

bool Holds(const std::vector<TFileRecord>& records, int type, double x, double y, double tolerance = 1e-3) {
  for (const TFileRecord& r : records)
    if (int(r.type) == type && std::fabs(r.x - x) <= tolerance && std::fabs(r.y - y) <= tolerance) return true;
  return false;
}

TEST_F(CamFormatsRun, TheImportsFillTheCurrentLayer) {
  const std::vector<TFileRecord> layer = Layer(1);
  // The NCI: two path blocks (tools 3 and 4), rapids 27 and feeds 12, the arc as points.
  int blocks = 0;
  for (const TFileRecord& r : layer) blocks += int(r.type) == kRecTool1 ? 1 : 0;
  EXPECT_EQ(blocks, 2);
  EXPECT_TRUE(Holds(layer, kRecAltContourStart, 100, 100));
  EXPECT_TRUE(Holds(layer, kRec3DPoint, 200, 100));
  EXPECT_TRUE(Holds(layer, kRec3DPoint, 300, 200));
  // The SOR: the call's four runs close a square of 40.
  EXPECT_TRUE(Holds(layer, kRecContourStart, 100, 300));
  for (const auto& [x, y] : {std::pair{140.0, 300.0}, {140.0, 340.0}, {100.0, 340.0}, {100.0, 300.0}})
    EXPECT_TRUE(Holds(layer, kRecLinePoint, x, y)) << x << " " << y;
  // The LOG: a contour start, a line and a circle about (450, 150).
  EXPECT_TRUE(Holds(layer, kRecContourStart, 400, 100));
  EXPECT_TRUE(Holds(layer, kRecLinePoint, 450, 100));
  EXPECT_TRUE(Holds(layer, kRecLinePoint, 470, 150));
  EXPECT_EQ(Transcript().find("unbekannte"), std::string::npos) << Transcript();
}

TEST_F(CamFormatsRun, TheExportsReadBackAsTheDrawnPolyline) {
  // The drawn corners, as layer 0 holds them.
  std::vector<TFileRecord> corners;
  for (const TFileRecord& r : Layer(0))
    if (int(r.type) == kRecContourStart || int(r.type) == kRecLinePoint) corners.push_back(r);
  ASSERT_EQ(corners.size(), 5u) << "a closed polyline of four corners";
  const std::string nci = ReadFile(home_->Path() / "OUT.NCI");
  EXPECT_EQ(nci.rfind("1011\r\n", 0), 0u) << nci.substr(0, 200);
  const std::string sor = ReadFile(home_->Path() / "OUT.SOR");
  EXPECT_EQ(sor.rfind("PR MAIN\r\n", 0), 0u) << sor;
  EXPECT_NE(sor.find("END\r\n"), std::string::npos);
  const std::string log = ReadFile(home_->Path() / "OUT.LOG");
  EXPECT_EQ(log.rfind(">\tKOPF\r\n{\r\n", 0), 0u) << log.substr(0, 200);
  const std::string ldp = ReadFile(home_->Path() / "OUT.LDP");
  ASSERT_GE(ldp.size(), 58u);
  EXPECT_EQ(ldp.substr(1, 21), "LDRIVER-Projekt-Datei");
  uint32_t points = 0;
  std::memcpy(&points, ldp.data() + 54, 4);
  EXPECT_GE(points, 5u);
  // The configured file's line with no folder configured: said, nothing written.
  EXPECT_NE(Transcript().find("Erst die Treiber-Projektdatei wählen"), std::string::npos) << Transcript();
  // Each text file read back into layer 2 holds every corner.
  const std::vector<TFileRecord> back = Layer(2);
  for (const TFileRecord& c : corners) {
    int found = 0;
    for (const TFileRecord& r : back)
      if (std::fabs(r.x - c.x) <= 1e-3 && std::fabs(r.y - c.y) <= 1e-3) ++found;
    EXPECT_GE(found, 3) << "in the NCI, the SOR and the LOG: " << c.x << " " << c.y;
  }
}

// The point lists of the Mastercam menu, its third and fourth lines: a
// ".DOC" into layer 3 (x y z a line; a point within 0.01 of the last one
// dropped, a text line ends the list) and a ".FIA" into layer 4 (X, Y and
// Z words, M starting a contour, any other word ending the line). Each
// layer holds the points as 3D points behind a contour start.
TEST(CamFormatsPointLists, DocAndFiaListsThroughTheMastercamMenu) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  const fs::path dir = home.Path();
  WriteFile(dir / "P.DOC", "1 2 3\r\n1.004 2.004 9\r\n4E0 5 6\r\nX Y Z\r\n7 8 9\r\n");
  WriteFile(dir / "P.FIA", "M01\nX1 Y2 Z-3\nX5\nN10 X9\n  M02\nX7 Y8\nX7.001 Y8\nY9 F100 X3\n");
  std::string s = StartScript() + "wait 10\n";
  s += LayerBar(3) + ImportEntry(8) + Key("Down") + Key("Down") + Key("Enter") + NameIn(dir / "P.DOC");
  s += LayerBar(4) + ImportEntry(8) + Key("Down") + Key("Down") + Key("Down") + Key("Enter") + NameIn(dir / "P.FIA");
  const TRunResult run = RunHeadless(home, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  struct TWant {
    int layer;
    std::vector<TFileRecord> records;
  };
  const TWant wants[] = {
      {3, {{11, 1, 2, 3}, {12, 4, 5, 6}}},
      {4, {{11, 1, 2, 0}, {12, 1, 2, -3}, {12, 5, 2, -3}, {11, 7, 8, 0}, {12, 7, 8, -3}, {12, 7.001f, 9, -3}}},
  };
  for (const TWant& w : wants) {
    SCOPED_TRACE("layer " + std::to_string(w.layer));
    const std::string bytes = ReadFile(dir / ("Layer" + std::to_string(w.layer) + ".TMP"));
    const std::vector<TFileRecord> got = ParseRecords(bytes, 0, bytes.size());
    ASSERT_EQ(got.size(), w.records.size()) << ReadFile(dir / "transcript.txt");
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(int(got[i].type), int(w.records[i].type)) << i;
      EXPECT_FLOAT_EQ(got[i].x, w.records[i].x) << i;
      EXPECT_FLOAT_EQ(got[i].y, w.records[i].y) << i;
      EXPECT_FLOAT_EQ(got[i].z, w.records[i].z) << i;
    }
  }
}

struct TPoint3 {
  float x, y, z;
};
const std::vector<TPoint3> kPieceA = {{100, 100, 1}, {200, 100, 1}, {200, 180, 1}};
const std::vector<TPoint3> kPieceB = {{300, 120, 2}, {420, 120, 2}};

// A path job of two tools: tool 3 cuts an L 1 mm deep at 0.6 m/min, tool 4 a
// line 2 mm deep at 0.3 m/min. A tool block: the tool's records (the feed
// record: feed in m/min, plunge depth, clearance 5), the piece at the plunge
// depth, the block's end.
std::string TwoToolJob() {
  auto block = [](float station, float tip, float feed, const std::vector<TPoint3>& piece) {
    std::vector<TVectorRecord> r = {Rec(kRecTool1, 3, tip, 0), Rec(kRecToolColour, 0, 0, 0),
                                    Rec(kRecToolFeed, feed, piece[0].z, 5), Rec(kRecTool8, 12000, 0, station)};
    for (size_t i = 0; i < piece.size(); ++i) r.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, piece[i].x, piece[i].y));
    r.push_back(Rec(kRecPathEnd, 0, 0));
    return r;
  };
  std::string path;
  for (const auto& b : {block(3, 1, 0.6f, kPieceA), block(4, 0.5f, 0.3f, kPieceB)})
    for (const TVectorRecord& r : b) path += Records({r});
  return path;
}

// A path job of two tools in layer 3 (tool 3 cuts an L 1 mm deep at
// 0.6 m/min, tool 4 a line 2 mm deep at 0.3 m/min) exported through the
// layer list's output as NCI, SOR, LOG and LDP; each text file read back through the
// import menus into its own layer holds every point of both pieces, the NCI
// one path block per tool, each plunged at its piece's start to its depth.
TEST(CamFormatsTwoTools, APathJobOfTwoToolsExportsAndReadsBack) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  const std::string path = TwoToolJob();
  WriteFile(home.Path() / "Layer3.TMP", path);

  const fs::path dir = home.Path();
  std::string s = StartScript() + "wait 10\n" + LayerBar(3);
  // The layer list with layer 3 ticked (its row, left column).
  const std::string tick3 = Click(20, 8) + Click(60, 197) + Click(580, 58 + 3 * 20) + Shot(home, "ticked.png");
  s += tick3 + kOutput + Click(965, 166) + Click(920, 150 + 21 * 12) + NameIn(dir / "TWO.NCI") +
       Shot(home, "nci-form.png") + Click(570, 334) + Key("Esc") +
       Key("Esc");
  s += ExportEntry(16) + Shot(home, "list2.png") + NameIn(dir / "TWO.SOR") + Click(626, 334) + Key("Esc") + Key("Esc");
  s += ExportEntry(20) + NameIn(dir / "TWO.LOG") + Key("Esc") + Key("Esc");
  s += ExportEntry(4) + Key("Enter") + NameIn(dir / "TWO.LDP") + Key("Esc") + Key("Esc") + Key("Esc");
  s += LayerBar(5) + ImportEntry(8) + Key("Enter") + NameIn(dir / "TWO.NCI");
  s += LayerBar(6) + ImportEntry(13) + NameIn(dir / "TWO.SOR");
  s += LayerBar(7) + ImportEntry(16) + NameIn(dir / "TWO.LOG") + Shot(home, "back.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(path, ReadFile(home.Path() / "Layer3.TMP")) << "the job is left as it was";

  auto layer = [&](int n) {
    const std::string bytes = ReadFile(home.Path() / ("Layer" + std::to_string(n) + ".TMP"));
    return ParseRecords(bytes, 0, bytes.size());
  };
  for (int n : {5, 6, 7}) {
    SCOPED_TRACE("layer " + std::to_string(n));
    const std::vector<TFileRecord> back = layer(n);
    ASSERT_FALSE(back.empty()) << transcript;
    for (const auto* piece : {&kPieceA, &kPieceB})
      for (const TPoint3& p : *piece) {
        bool found = false;
        for (const TFileRecord& r : back) found = found || (std::fabs(r.x - p.x) <= 1e-3 && std::fabs(r.y - p.y) <= 1e-3);
        EXPECT_TRUE(found) << p.x << " " << p.y;
      }
  }
  int blocks = 0;
  for (const TFileRecord& r : layer(5)) blocks += int(r.type) == kRecTool1 ? 1 : 0;
  EXPECT_EQ(blocks, 2) << "one NCI path block per tool";
  // The NCI changes the tool once: the first tool's block, then the next one's.
  const std::string nci = ReadFile(home.Path() / "TWO.NCI");
  const size_t first = nci.find("\r\n1001\r\n"), second = nci.find("\r\n1002\r\n");
  EXPECT_NE(first, std::string::npos) << nci;
  EXPECT_NE(second, std::string::npos) << nci;
  EXPECT_LT(first, second);
  // Each piece: the rapid to its start at the clearance, the plunge there,
  // the cuts at its depth and feed (-1: the feed as before).
  EXPECT_NE(nci.find("0\r\n0 100. 100. 5. -2.\r\n1\r\n0 100. 100. -1. "), std::string::npos) << nci;
  EXPECT_NE(nci.find("1\r\n0 200. 100. -1. 600.\r\n1\r\n0 200. 180. -1. -1.\r\n"), std::string::npos) << nci;
  EXPECT_NE(nci.find("0\r\n0 300. 120. 5. -2.\r\n1\r\n0 300. 120. -2. "), std::string::npos) << nci;
  EXPECT_NE(nci.find("1\r\n0 420. 120. -2. 300.\r\n"), std::string::npos) << nci;
  // The LDP project: its head and the five points of the two pieces.
  const std::string ldp = ReadFile(home.Path() / "TWO.LDP");
  ASSERT_GE(ldp.size(), 58u);
  EXPECT_EQ(ldp.substr(1, 21), "LDRIVER-Projekt-Datei");
  uint32_t points = 0;
  std::memcpy(&points, ldp.data() + 54, 4);
  EXPECT_EQ(points, 5u);
  KeepTrialShots(home.Path(), "",
                 {"ticked.png", "list2.png", "nci-form.png", "back.png", "TWO.NCI", "TWO.SOR", "TWO.LOG"});
  EXPECT_EQ(ReadPng(home.Path() / "back.png").error, "");
}

// The same job exported as SOR alone with the Z direction -1 stored: the
// job holds tool records, so the one-field 3D form asks for the direction;
// OK writes each tool line, the plunge to (plunge depth + clearance) times
// the direction, the retracts at 0, and keeps the direction in block 21.
TEST(CamFormatsSor, AToolPathGoesOutIn3DWithTheFormsZDirection) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  WriteFile(home.Path() / "Layer3.TMP", TwoToolJob());
  const int16_t downwards = -1;
  PutParamBytes(home.Path(), kSorSettingsBlock, kSorZDirectionOffset, &downwards, sizeof downwards);
  const std::string tick3 = Click(20, 8) + Click(60, 197) + Click(580, 58 + 3 * 20);
  std::string s = StartScript() + "wait 10\n" + LayerBar(3) + tick3 + kOutput + Click(965, 166) +
                  Click(920, 150 + 21 * 16) + NameIn(home.Path() / "TWO.SOR") + Shot(home, "sor3d-form.png") +
                  Click(626, 350) + Pause(300) + Key("Esc") + Key("Esc") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile(home.Path() / "TWO.SOR"),
            "PR MAIN\r\nWZ 3\r\nM 100 100\r\nD3A 100 100 -6\r\nD 200 100\r\nD 200 180\r\nD3A 200 180 0\r\n"
            "WZ 4\r\nM 300 120\r\nD3A 300 120 -7\r\nD 420 120\r\nD3A 420 120 0\r\nEND\r\n");
  EXPECT_EQ(ReadParamBytes(home.Path(), kSorSettingsBlock, kSorZDirectionOffset, 2), std::string("\xFF\xFF", 2));
  // The form: one row (no circle option), so OK sits on its title bar.
  const TPicture form = ReadPng(home.Path() / "sor3d-form.png");
  ASSERT_EQ(form.error, "");
  EXPECT_GT(CountDark(form, 350, 370, 660, 385), 100) << "the Z direction row";
  EXPECT_LT(CountDark(form, 350, 395, 660, 410), 20) << "no second row";
}

// A long tool path exported as SOR with an arc tolerance set: Esc during
// the arc fit, confirmed with yes, stops the export there and keeps the
// program that was there before (no program of the fitted part of the job
// replaces it); the same export run through writes the whole path.
TEST(CamFormatsSor, EscDuringTheArcFitKeepsTheOldProgram) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  std::vector<TVectorRecord> job = {Rec(kRecTool1, 3, 1, 0), Rec(kRecToolColour, 0, 0, 0),
                                    Rec(kRecToolFeed, 0.6f, 1, 5), Rec(kRecTool8, 12000, 0, 3)};
  // 1500 points on a widening spiral about (200, 200), ending at its last.
  for (int i = 0; i <= 1500; ++i) {
    const double a = 2 * M_PI * i / 300, r = 10 + i / 300;
    job.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(200 + r * std::cos(a)),
                      float(200 + r * std::sin(a))));
  }
  job.push_back(Rec(kRecPathEnd, 0, 0));
  WriteFile(home.Path() / "Layer3.TMP",
            std::string(reinterpret_cast<const char*>(job.data()), job.size() * sizeof(TVectorRecord)));
  const float tolerance = 0.01f;
  PutParamBytes(home.Path(), 0, 27, &tolerance, sizeof tolerance);
  WriteFile(home.Path() / "TWO.SOR", "old program\r\n");
  const std::string tick3 = Click(20, 8) + Click(60, 197) + Click(580, 58 + 3 * 20);
  // The output, the SOR line, the file name and yes to its overwrite question.
  const std::string exportSor =
      kOutput + Click(965, 166) + Click(920, 150 + 21 * 16) + NameIn(home.Path() / "TWO.SOR") + "key y\n";
  // The form's OK, then at once (no wait: the script's time runs while the
  // program waits) Esc while the fit runs and yes to the question.
  std::string s = StartScript() + "wait 10\n" + LayerBar(3) + tick3 + exportSor + "move 626 350\n" + Pause(20) +
                  "click 626 350 left\nkey Esc\n" + Answer("y") + Pause(300) + Key("Esc") + Key("Esc") + "close\n" +
                  Pause(300);
  TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Vorgang abbrechen?"), std::string::npos) << "the stop was asked: " << transcript;
  EXPECT_EQ(ReadFile(home.Path() / "TWO.SOR"), "old program\r\n") << "no program of a part of the job";
  // Run through (the layer list opened, layer 3 still ticked): the whole
  // spiral, ending with its last point.
  s = StartScript() + "wait 10\n" + LayerBar(3) + Click(20, 8) + Click(60, 197) + exportSor + "move 626 350\n" + Pause(20) +
      "click 626 350 left\n" + Idle() + Key("Esc") + Key("Esc") + "close\n" + Pause(300);
  run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  const std::string sor = ReadFile(home.Path() / "TWO.SOR");
  ASSERT_GE(sor.size(), 12u);
  EXPECT_EQ(sor.substr(0, 9), "PR MAIN\r\n");
  EXPECT_EQ(sor.substr(sor.size() - 5), "END\r\n");
  const TVectorRecord& last = job[job.size() - 2];
  EXPECT_NE(sor.find(FormatSorNumber(std::round(last.x * 1000) / 1000) + " " +
                     FormatSorNumber(std::round(last.y * 1000) / 1000)),
            std::string::npos)
      << sor;
}

// A SOR program with words the reader does not know: the known ones are
// drawn, and the unknown ones are listed under "Nicht erkannte Befehle:" in
// a box the operator sees (not in cell rows the frame draws over); a
// program without such words shows none.
TEST(CamFormatsSor, UnknownWordsAreListedAfterTheImport) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "IN.SOR", kSor);
  WriteFile(home.Path() / "ODD.SOR", "PR MAIN\r\nM 100 300\r\nFOO 1 2\r\nD 140 300\r\nQUUX\r\nEND\r\n");
  const fs::path dir = home.Path();
  std::string s = StartScript() + "wait 10\n" + LayerBar(1) + ImportEntry(13) + NameIn(dir / "IN.SOR") + Pause(300);
  s += LayerBar(2) + ImportEntry(13) + NameIn(dir / "ODD.SOR") + Pause(300) + Shot(home, "odd.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string bytes = ReadFile(home.Path() / "Layer2.TMP");
  const std::vector<TFileRecord> layer = ParseRecords(bytes, 0, bytes.size());
  EXPECT_TRUE(Holds(layer, kRecContourStart, 100, 300));
  EXPECT_TRUE(Holds(layer, kRecLinePoint, 140, 300));
  const std::vector<std::string> boxes = MessageBoxLines(ReadFile(home.Path() / "transcript.txt"));
  ASSERT_EQ(boxes.size(), 1u) << "one box, for the second program only";
  EXPECT_NE(boxes[0].find("Nicht erkannte Befehle:"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("FOO QUUX"), std::string::npos) << boxes[0];
  EXPECT_EQ(ReadPng(home.Path() / "odd.png").error, "");
}

// An "O" line without its direction ends the program: the drawing stays as
// it was, and a box names the file and the cause instead of nothing at all.
TEST(CamFormatsSor, AnArcWithoutItsDirectionIsSaidAndKeepsTheDrawing) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "ARC.SOR", "PR MAIN\r\nM 110 100\r\nO 100 100 10 100 110\r\nD 140 300\r\nEND\r\n");
  std::string s = StartScript() + "wait 10\n" + LayerBar(2) + ImportEntry(13) + NameIn(home.Path() / "ARC.SOR") +
                  Pause(300) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(fs::exists(home.Path() / "Layer2.TMP") ? fs::file_size(home.Path() / "Layer2.TMP") : 0u, 0u);
  const std::vector<std::string> boxes = MessageBoxLines(ReadFile(home.Path() / "transcript.txt"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("ARC.SOR"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("O-Zeile ohne Richtung (+ oder -)"), std::string::npos) << boxes[0];
}

}  // namespace

}  // namespace cam_formats_run_test
