// The DATRON macro export: a golden of the plotter fixture job (two tools,
// a feed change, 3D points, a fitted arc), the writer's edge cases as a
// table, and an own reader that replays the "Axyz" and "Kreis" lines onto
// the job's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <regex>

#include "frame/arc_fit_setting.h"
#include "frame/whole_file_save.h"
#include "hpgl_test_support.h"
#include "machine/datron_macro.h"
#include "machine/nc_fixed_clock.h"
#include "model/arcs_to_points.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace datron_macro_test {

namespace {

using namespace hpgltest;

class DatronMacroTest : public HpglTest {
 protected:
  void SetUp() override {
    HpglTest::SetUp();
    ASSERT_TRUE(nctest::FixClock());
    savedEscape_ = DatronEscapeHook;
    DatronEscapeHook = [] { return false; };
  }
  void TearDown() override {
    DatronEscapeHook = savedEscape_;
    HpglTest::TearDown();
  }
  std::string Body(const std::vector<TVectorRecord>& job, bool toolNumbers = true) {
    WriteJob(screen_.Dir() / "JOB.TMP", job);
    std::string text;
    EXPECT_TRUE(WriteDatronMacroText("JOB.TMP", toolNumbers, text));
    return text;
  }
  bool (*savedEscape_)() = nullptr;
};

bool Has(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int CountPrefix(const std::string& text, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : Lines(text)) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TEST_F(DatronMacroTest, TheFixtureJobMatchesItsGolden) {
  SetArcFitTolerance(0.05f);
  WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
  uitest::Script(screen_, "wait 10\nkey F1\n");
  ASSERT_TRUE(WriteDatronMacro("JOB.TMP", "OUT.MCR"));
  const std::string text = ReadAll(screen_.Dir() / "OUT.MCR");
  CheckGolden("datron.mcr", text);
  // The Windows code page, CR LF, no empty line.
  EXPECT_NE(text.find("Materialoberfl\xE4" "che"), std::string::npos);
  EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(Lines(text).back(), " ; !Programmende!");
  EXPECT_NE(text.find("Kreis "), std::string::npos) << "the fitted arc";
}

TEST_F(DatronMacroTest, CancellingTheOptionFormWritesNothing) {
  WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
  uitest::Script(screen_, "wait 10\nkey Esc\n");
  EXPECT_FALSE(WriteDatronMacro("JOB.TMP", "OUT.MCR"));
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.MCR"));
}

// A run stopped by Esc leaves the old program as it was, not a program that
// ends with the tool in the work.
TEST_F(DatronMacroTest, AStoppedRunKeepsTheOldProgram) {
  WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
  {
    std::ofstream old(screen_.Dir() / "OUT.MCR", std::ios::binary);
    old << "OLD PROGRAM\r\n";
  }
  DatronEscapeHook = [] { return true; };
  EXPECT_FALSE(WriteDatronMacroFile("JOB.TMP", true, "OUT.MCR"));
  EXPECT_EQ(ReadAll(screen_.Dir() / "OUT.MCR"), "OLD PROGRAM\r\n");
  EXPECT_FALSE(fs::exists(screen_.Dir() / WholeFileTempName("OUT.MCR"))) << "no leftover of the stopped run";
}

// The tool number is record 157's change station as the tool header codec
// reads it: a new station changes the tool, a float of the same station
// does not, and a number beyond 16 bits is held at the edge.
TEST_F(DatronMacroTest, ToolChangesFollowTheDecodedStation) {
  struct TCase {
    float first, second;
    int changes;
    const char* last;
  };
  const TCase cases[] = {
      {1.2f, 1.4f, 1, "Werkzeug 1, 0, 0, 1;"},
      {40000.0f, 40000.0f, 1, "Werkzeug 32767, 0, 0, 1;"},
      {2.5f, 3.0f, 2, "Werkzeug 3, 0, 0, 1;"},
      {NAN, 0.0f, 0, nullptr},
  };
  for (const TCase& c : cases) {
    std::vector<TVectorRecord> job;
    AddTool(job, "T", 0.5f, 1.0f, 1.0f, 2.0f, 30000.0f, c.first);
    job.push_back(Rec(11, 1, 1, 0));
    job.push_back(Rec(10, 2, 1, 0));
    AddTool(job, "U", 0.5f, 1.0f, 1.0f, 2.0f, 30000.0f, c.second);
    job.push_back(Rec(11, 3, 1, 0));
    job.push_back(Rec(10, 4, 1, 0));
    const std::string text = Body(job);
    EXPECT_EQ(CountPrefix(text, "Werkzeug "), c.changes) << c.first << " " << c.second << "\n" << text;
    if (c.last != nullptr) {
      EXPECT_TRUE(Has(text, c.last)) << text;
    }
  }
}

// The edge cases of the writer.
TEST_F(DatronMacroTest, EdgeCases) {
  std::vector<TVectorRecord> station0;
  AddTool(station0, "T", 0.5f, 1.0f, 1.0f, 2.0f, 18000.0f, 0.0f);
  station0.push_back(Rec(11, 1, 1, 0));
  station0.push_back(Rec(10, 2, 1, 0));
  std::string text = Body(station0);
  EXPECT_EQ(CountPrefix(text, "Werkzeug "), 0) << text;
  EXPECT_TRUE(Has(text, "Drehzahl 3, 18, 0, 0;")) << text;

  std::vector<TVectorRecord> same;
  AddTool(same, "T", 0.5f, 1.0f, 1.0f, 2.0f, 30000.0f, 1.0f);
  same.push_back(Rec(11, 1, 1, 0));
  same.push_back(Rec(10, 2, 1, 0));
  AddTool(same, "U", 0.5f, 1.0f, 1.0f, 2.0f, 30000.0f, 2.0f);
  same.push_back(Rec(11, 3, 1, 0));
  same.push_back(Rec(10, 4, 1, 0));
  text = Body(same);
  // The spindle is started before the first cut also at 30000 rpm, the
  // speed the writer starts from; the second header at that speed writes
  // no second line.
  EXPECT_EQ(CountPrefix(text, "Drehzahl"), 1) << text;
  EXPECT_LT(text.find("Drehzahl 3, 30, 0, 0;"), text.find("Axyz 0,")) << text;
  // A new feed writes "Vorschub" before the next feed move, unchanged or not.
  EXPECT_EQ(CountPrefix(text, "Vorschub 1, 0.5, 1, 1;"), 2) << text;
  EXPECT_TRUE(Has(text, "Werkzeug 1, 0, 0, 1;")) << text;
  EXPECT_TRUE(Has(text, "Werkzeug 2, 0, 0, 1;")) << text;
  EXPECT_TRUE(Has(text, "Fdurch 1, 0.2, 1;")) << text;  // tip radius 0.5
  EXPECT_TRUE(Has(Body(same, false), "Werkzeug 0, 0, 0, 1;"));
  // A header whose speed no cut followed: the next header at that speed
  // still starts the spindle before its cut.
  std::vector<TVectorRecord> unused;
  AddTool(unused, "T", 0.5f, 1.0f, 1.0f, 2.0f, 18000.0f, 1.0f);
  AddTool(unused, "U", 0.5f, 1.0f, 1.0f, 2.0f, 18000.0f, 2.0f);
  unused.push_back(Rec(11, 3, 1, 0));
  unused.push_back(Rec(10, 4, 1, 0));
  text = Body(unused);
  EXPECT_EQ(CountPrefix(text, "Drehzahl"), 1) << text;
  EXPECT_LT(text.find("Drehzahl 3, 18, 0, 0;"), text.find("Axyz 0,")) << text;

  // 90 -> 0 degrees about (0, 0) from (0, 10), then a draw to its end.
  std::vector<TVectorRecord> arc;
  AddTool(arc, "T", 0.5f, 1.0f, 1.0f, 2.0f, 30000.0f, 1.0f);
  arc.push_back(Rec(11, 0, 10, 0));
  arc.push_back(Rec(13, 10, float(std::numbers::pi / 2), float(-std::numbers::pi / 2)));
  arc.push_back(Rec(10, 10, 0, 0));
  arc.push_back(Rec(10, 10, 5, 0));
  text = Body(arc);
  EXPECT_TRUE(Has(text, "Kreis 20,0,0,-360,90,0,0,0,2,1,0;")) << text;
  EXPECT_FALSE(Has(text, "Axyz 0,10,0,-1,0,0;")) << "a draw at the arc's end writes nothing\n" << text;
  EXPECT_TRUE(Has(text, "Axyz 0,10,5,-1,0,0;")) << text;

  // A pen-up record then a 3D point: lift, rapid, no plunge; a trailing
  // pen-up is never written.
  std::vector<TVectorRecord> threeD;
  AddTool(threeD, "T", 0.5f, 1.0f, 1.0f, 2.0f, 30000.0f, 1.0f);
  threeD.push_back(Rec(11, 1, 1, 0));
  threeD.push_back(Rec(10, 2, 1, 0));
  threeD.push_back(Rec(11, 5, 5, 0));
  threeD.push_back(Rec(12, 6, 6, 0.7f));
  threeD.push_back(Rec(11, 9, 9, 0));
  text = Body(threeD);
  const std::vector<std::string> lines = Lines(text);
  const auto at = std::find(lines.begin(), lines.end(), "Axyz 0,2,1,-1,0,0;");
  ASSERT_NE(at, lines.end()) << text;
  const std::vector<std::string> next(at + 1, at + 4);
  EXPECT_EQ(next, (std::vector<std::string>{"Axyz 1,2,1,2,0,0;", "Axyz 1,5,5,2,0,0;", "Axyz 0,6,6,-0.7,0,0;"}))
      << text;
  EXPECT_EQ(text.find(",9,9,"), std::string::npos) << text;
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Axyz 1,6,6,2,0,0;", "Axyz 1,0,0,2,0,0;", " ; !Programmende!"})) << text;
}

// The trace of a run over more than one block, with arcs (a mark at each
// arc's end, where the pen moves) and moves: the pixels the world pen draws
// point by point.
TEST_F(DatronMacroTest, TheTraceDrawsWhatTheWorldPenDraws) {
  std::vector<TVectorRecord> job = {{156, 1.2f, 2, 5}, {157, 18000, 0, 1}};
  // radius 2, from 0.5 rad, 1 rad round
  AppendPenWalk(job, 9, [](float, float) { return TVectorRecord{13, 2.0f, 0.5f, 1.0f}; });
  WriteJob(screen_.Dir() / "JOB.TMP", job);
  FitViewToExtent({{1, 0, 0}, {5, 100, 100}});
  ClearGraphicWindow();
  const std::vector<uint32_t> blank = UpperHalfPixels();
  std::string text;
  ASSERT_TRUE(WriteDatronMacroText("JOB.TMP", true, text));
  const std::vector<uint32_t> drawn = UpperHalfPixels();

  ClearGraphicWindow();
  SetDrawColorAndMode(plat::kRopCopy, 13);
  double curX = 0, curY = 0;
  bool arcJust = false;
  for (const TVectorRecord& r : job) {
    if (r.type == 11) {
      MoveToWorldPoint(r.x, r.y);
      curX = r.x, curY = r.y;
      arcJust = false;
    } else if (r.type == 13) {
      double ex = curX, ey = curY;
      ComputeArcEndPoint(curX, curY, r.x, r.y, r.z, ex, ey);
      DrawSquareMark(1, float(ex), float(ey));
      MoveToWorldPoint(float(ex), float(ey));
      curX = ex, curY = ey;
      arcJust = true;
    } else if (r.type == 10 || r.type == 12) {
      if (!(r.type == 10 && arcJust && std::fabs(r.x - curX) <= 0.001 && std::fabs(r.y - curY) <= 0.001)) {
        LineToWorldPoint(r.x, r.y);
        curX = r.x, curY = r.y;
      }
      arcJust = false;
    }
  }
  EXPECT_TRUE(drawn != blank) << "the run draws its trace";
  EXPECT_TRUE(drawn == UpperHalfPixels()) << "the trace differs from the world pen's";
}

TEST_F(DatronMacroTest, RealNumbers) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{12.5, "12.5"}, {0, "0"}, {-2, "-2"}, {-0.0001, "0"}, {1.23456, "1.235"}, {100, "100"}};
  for (const auto& c : cases) EXPECT_EQ(DatronReal(c.v), c.text) << c.v;
}

// real(v) as printf's "%.3f" gives it, trailing zeros and point removed.
std::string PrintfReal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// The writer's own rounding against printf's over seeded random values of
// every size, the halves that binary holds exactly (0.0625 goes to even:
// 0.062) and their neighbours, which must not fall to the same side.
TEST_F(DatronMacroTest, RealNumbersRoundAsPrintfDoes) {
  std::mt19937_64 random(20261213);
  std::vector<double> values = {0.0625, -0.0625, 1.0625, 2.1875, -2.1875, 0.0005, -0.0005, 1e12, -1e12, 999.9995,
                                1e-300, -1e-300, 0.001, 123456789.0125};
  for (int k = 0; k < 4000; ++k) {
    // An odd number of sixteenths ends in 5 at the fourth decimal.
    const double tie = double(2 * (int64_t(random() % 20000001) - 10000000) + 1) / 16.0;
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 1e300));
    values.push_back(std::nextafter(tie, -1e300));
  }
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  for (int k = 0; k < 40000; ++k) values.push_back(mantissa(random) * std::pow(10.0, double(int(random() % 16) - 4)));
  int wrong = 0;
  for (const double v : values) {
    if (DatronReal(v) != PrintfReal(v) && ++wrong <= 5) ADD_FAILURE() << v << ": " << DatronReal(v) << " vs " << PrintfReal(v);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(DatronReal(std::nan("")), "0");
  EXPECT_EQ(DatronReal(1e300), "1000000000000");
}

// The reader replays the moves: every feed point lies on a job point with
// Z = safe Z - z (cuts at minus the plunge depth, 3D points at minus their
// depth), and every "Kreis" ends on a job point.
TEST_F(DatronMacroTest, TheReaderReplaysTheMovesOntoTheJob) {
  SetArcFitTolerance(0.05f);
  WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
  uitest::Script(screen_, "wait 10\nkey F1\n");
  ASSERT_TRUE(WriteDatronMacro("JOB.TMP", "OUT.MCR"));
  const std::string text = ReadAll(screen_.Dir() / "OUT.MCR");
  struct TJobPoint {
    double x, y, z;
  };
  std::vector<TJobPoint> expected;
  float depth = 0;
  for (const TVectorRecord& r : FixtureJob()) {
    if (r.type == 156) depth = r.y;
    if (r.type == 10 || r.type == 11) expected.push_back({r.x, r.y, -depth});
    if (r.type == 12) expected.push_back({r.x, r.y, -r.z});
  }
  static const std::regex kAxyz(R"(^Axyz ([01]),(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+),0,0;$)");
  static const std::regex kKreis(R"(^Kreis ([0-9.]+),0,0,(0|-360),(-?[0-9.]+),(-?[0-9.]+),0,0,2,1,0;$)");
  double x = 0, y = 0;
  int feeds = 0, arcs = 0;
  for (const std::string& line : Lines(text)) {
    std::smatch m;
    if (std::regex_match(line, m, kAxyz)) {
      x = std::stod(m[2]);
      y = std::stod(m[3]);
      const double z = std::stod(m[4]);
      if (m[1] == "1") {
        EXPECT_GT(z, 0) << line;  // rapid moves stay above the surface
        continue;
      }
      ++feeds;
      bool on = false;
      for (const TJobPoint& p : expected)
        on = on || (std::fabs(p.x - x) <= 0.001 && std::fabs(p.y - y) <= 0.001 && std::fabs(p.z - z) <= 0.001);
      EXPECT_TRUE(on) << line;
    } else if (std::regex_match(line, m, kKreis)) {
      ++arcs;
      const double r = std::stod(m[1]) / 2;
      const double a0 = std::stod(m[3]) * std::numbers::pi / 180, a1 = std::stod(m[4]) * std::numbers::pi / 180;
      const double cx = x - r * std::cos(a0), cy = y - r * std::sin(a0);
      x = cx + r * std::cos(a1);
      y = cy + r * std::sin(a1);
      bool on = false;
      for (const TJobPoint& p : expected) on = on || (std::fabs(p.x - x) <= 0.01 && std::fabs(p.y - y) <= 0.01);
      EXPECT_TRUE(on) << line << " ends at " << x << " " << y;
    }
  }
  EXPECT_GT(feeds, 8);
  EXPECT_EQ(arcs, 1);
}

}  // namespace

}  // namespace datron_macro_test
