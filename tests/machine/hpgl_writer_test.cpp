// The HPGL-family writer: a golden per machine variant of the fixture job,
// the variants' rules as tables of cases, the relative variants integrated
// by an own tokenizer, hp2xx reading the HPGL (2D) output, and the output
// channels (file, a raw job to a recorded print queue or kept as a file, a port that cannot
// be opened).
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "frame/arc_fit_setting.h"
#include "hpgl_test_support.h"
#include "support/arc_sampler_settings.h"
#include "machine/hpgl_moves.h"
#include "platform/files.h"
#include "platform/printing.h"

namespace hpgl_writer_test {

namespace {

using namespace hpgltest;

std::string GoldenName(THpglVariant v) { return "variant_" + std::to_string(v) + ".txt"; }

// The text a piece of the writer puts into the buffer of a file run.
std::string Emitted(THpglJobState& st) { return std::string(reinterpret_cast<const char*>(st.buffer.data()), st.count); }

struct TState {
  THpglJobState* st;
  explicit TState(THpglVariant v, const TPlotterSettings& s = DefaultSettings()) : st(new THpglJobState) {
    InitHpglJobState(*st, v, s);
  }
  ~TState() { delete st; }
  TState(const TState&) = delete;
  TState& operator=(const TState&) = delete;
  std::string Take() {
    std::string text = Emitted(*st);
    st->count = 0;
    return text;
  }
};

bool HasLine(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class HpglWriterTest : public HpglTest {};

// Every variant of the menu writes the fixture job as its golden says
// (reviewed line by line against the variant's rules when recorded).
TEST_F(HpglWriterTest, EveryVariantMatchesItsGolden) {
  SetArcFitTolerance(0.05f);
  for (int n = 1; n <= kHpglMenuVariants; ++n) {
    const THpglVariant v = GetHpglMenuEntry(n)->variant;
    SCOPED_TRACE(GetHpglVariantName(v));
    CheckGolden(GoldenName(v), Run(v, VariantSettings(v), FixtureJob()));
  }
}

// The arc variants cut the fitted quarter circle as one arc command about
// its centre; the others have no arc command.
TEST_F(HpglWriterTest, ArcVariantsCutTheFittedArc) {
  SetArcFitTolerance(0.05f);
  static const std::regex kArc(R"(AA(-?\d+) (-?\d+) (-?[0-9.]+);)");
  for (const THpglVariant v : {4, 9, 14}) {
    const std::string text = Run(v, VariantSettings(v), FixtureJob());
    const double unit = VariantSettings(v).PlotterUnit;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, kArc)) << v << "\n" << text;
    EXPECT_NEAR(std::stod(m[1]) * unit, 60.0, 0.01) << v;
    EXPECT_NEAR(std::stod(m[2]) * unit, 20.0, 0.01) << v;
    EXPECT_NEAR(std::stod(m[3]), 90.0, 0.01) << v;
  }
  for (const THpglVariant v : {-1, 0, 7}) EXPECT_EQ(Run(v, VariantSettings(v), FixtureJob()).find("AA"), std::string::npos);
}

// A job that is not arc-fitted (tolerance 0) keeps the arcs about their
// centres as drawn: the centre record holds only the turn (1
// counter-clockwise, 0 clockwise). Each arc variant writes the sweep from
// the arc's start (80, 20) to its end about (70, 20) in that turn, the
// whole circle when the end is the start; never the turn read as radians.
TEST_F(HpglWriterTest, ArcsHoldingOnlyTheirTurnAreCutFromStartToEnd) {
  SetArcFitTolerance(0.0f);
  static const std::regex kArc(R"(AA(-?\d+) (-?\d+) (-?[0-9.]+);)");
  const struct {
    float turn, endX, endY;
    double degrees;
  } cases[] = {{1, 60, 20, 180}, {0, 60, 20, -180}, {1, 70, 30, 90},
               {0, 70, 30, -270}, {1, 80, 20, 360}, {0, 80, 20, -360}};
  for (const THpglVariant v : {4, 9, 14})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "variant " << v << " turn " << c.turn << " to " << c.endX << " " << c.endY);
      std::vector<TVectorRecord> job;
      AddTool(job, "T", 0.5f, 2.0f, 0.3f, 1.0f, 18000.0f, 1.0f);
      job.push_back(Rec(11, 80, 20, 0));
      job.push_back(Rec(kRecArcCentre, 70, 20, c.turn));
      job.push_back(Rec(10, c.endX, c.endY, 0));
      const std::string text = Run(v, VariantSettings(v), job);
      std::smatch m;
      ASSERT_TRUE(std::regex_search(text, m, kArc)) << text;
      const double unit = VariantSettings(v).PlotterUnit;
      EXPECT_NEAR(std::stod(m[1]) * unit, 70.0, 1e-3);
      EXPECT_NEAR(std::stod(m[2]) * unit, 20.0, 1e-3);
      EXPECT_NEAR(std::stod(m[3]), c.degrees, 1e-3) << text;
    }
}

// A contour start (11) or an alternative start (27) after an arc centre
// ends the centre's wait: the arc variants cut no arc about the abandoned
// centre from the new start, only the line drawn there.
TEST_F(HpglWriterTest, AContourStartEndsAnArcCentresWait) {
  SetArcFitTolerance(0.0f);
  for (const THpglVariant v : {4, 9, 14})
    for (const uint8_t start : {uint8_t(11), uint8_t(27)}) {
      SCOPED_TRACE(testing::Message() << "variant " << v << " start " << int(start));
      std::vector<TVectorRecord> job;
      AddTool(job, "T", 0.5f, 2.0f, 0.3f, 1.0f, 18000.0f, 1.0f);
      job.push_back(Rec(11, 0, 0, 0));
      job.push_back(Rec(10, 10, 0, 0));
      job.push_back(Rec(kRecArcCentre, 10, 5, 1));
      job.push_back(Rec(start, 50, 50, 0));
      job.push_back(Rec(10, 60, 50, 0));
      const std::string text = Run(v, VariantSettings(v), job);
      EXPECT_EQ(text.find("AA"), std::string::npos) << text;
      const double unit = VariantSettings(v).PlotterUnit;
      const std::string end = std::to_string(int(std::lround(60 / unit))) + " " + std::to_string(int(std::lround(50 / unit)));
      EXPECT_NE(text.find(end), std::string::npos) << "the line after the start is cut\n" << text;
    }
}

// Circles and arcs of the job are cut along them by every variant: a
// circle in record form about (30, 20) of radius 10 and an arc about its
// centre (70, 20) from (80, 20) over the top to (60, 20). The pen's points
// (HPGL (2D): PD x y in steps of 0.025 mm) lie on the circles and reach
// their tops; an arc variant (MultiCam) cuts the circle from its fitted
// arcs, which also reach the top.
TEST_F(HpglWriterTest, CirclesAndArcsAreCutAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  std::vector<TVectorRecord> job;
  AddTool(job, "T", 0.5f, 2.0f, 0.3f, 1.0f, 18000.0f, 1.0f);
  job.push_back(Rec(11, 40, 20, 0));
  job.push_back(Rec(kRecEllipseRadii, 10, 10, -1));
  job.push_back(Rec(kRecEllipticArc, 0, float(2 * std::numbers::pi), 0));
  job.push_back(Rec(10, 40, 20, 0));
  job.push_back(Rec(11, 80, 20, 0));
  job.push_back(Rec(kRecArcCentre, 70, 20, 1));
  job.push_back(Rec(10, 60, 20, 0));
  const std::string text = Run(-1, DefaultSettings(), job);
  static const std::regex kDraw(R"(PD(-?\d+) (-?\d+);)");
  int draws = 0;
  bool circleTop = false, arcTop = false;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kDraw); it != std::sregex_iterator(); ++it) {
    const double x = std::stod((*it)[1]) * 0.025, y = std::stod((*it)[2]) * 0.025;
    ++draws;
    const double toCircle = std::fabs(std::hypot(x - 30, y - 20) - 10), toArc = std::fabs(std::hypot(x - 70, y - 20) - 10);
    EXPECT_LT(std::min(toCircle, toArc), 0.05) << x << " " << y;
    circleTop = circleTop || (std::fabs(x - 30) < 0.5 && std::fabs(y - 30) < 0.05);
    arcTop = arcTop || (std::fabs(x - 70) < 0.5 && std::fabs(y - 30) < 0.05);
  }
  EXPECT_GT(draws, 20) << text;
  EXPECT_TRUE(circleTop) << text;
  EXPECT_TRUE(arcTop) << text;
  // An arc from a 3D point of a path is cut at that point's depth (Mimaki 3D:
  // ZM x y z), not at the pen-down depth of a line point.
  std::vector<TVectorRecord> path;
  AddTool(path, "T", 0.5f, 2.0f, 0.3f, 1.0f, 18000.0f, 1.0f);
  path.push_back(Rec(11, 40, 20, 0));
  path.push_back(Rec(12, 40, 20, 0.25f));
  path.push_back(Rec(kRecArc, 10, 0, float(std::numbers::pi)));
  path.push_back(Rec(12, 20, 20, 0.25f));
  const std::string mimaki = Run(7, DefaultSettings(), path);
  static const std::regex kMove(R"(ZM(-?\d+) (-?\d+) (-?\d+);)");
  std::set<std::string> depthsOnArc;
  int onArc = 0;
  for (auto it = std::sregex_iterator(mimaki.begin(), mimaki.end(), kMove); it != std::sregex_iterator(); ++it) {
    const double x = std::stod((*it)[1]) * 0.025, y = std::stod((*it)[2]) * 0.025;
    if (y < 20.5 || std::fabs(std::hypot(x - 30, y - 20) - 10) > 0.05) continue;
    ++onArc;
    depthsOnArc.insert((*it)[3]);
  }
  EXPECT_GT(onArc, 10) << mimaki;
  EXPECT_EQ(depthsOnArc.size(), 1u) << mimaki;
  EXPECT_NE(mimaki.find("ZM1600 800 " + *depthsOnArc.begin() + ";"), std::string::npos) << "the start's depth\n" << mimaki;
  // MultiCam fits arcs to the circle's points and cuts them as arc commands.
  SetArcFitTolerance(0.05f);
  const std::string multiCam = Run(9, VariantSettings(9), job);
  EXPECT_NE(multiCam.find("AA"), std::string::npos) << multiCam;
}

// hp2xx reads the HPGL (2D) output; its own HP-GL has every pen point at a
// job point (or the park position) in plotter units.
TEST_F(HpglWriterTest, Hp2xxReadsTheHpglOutput) {
  TPlotterSettings s = DefaultSettings();
  Run(-1, s, FixtureJob());
  ExpectHp2xxPenPointsAtFixturePoints(screen_.Dir(), "OUT.TXT");
}

// With plunge depth 1, clearance 2 and unit 0.025 the Z of each variant's
// cut, pen-up move and first lift (lift height 5).
TEST_F(HpglWriterTest, ZOfCutsAndPenUpMovesPerVariant) {
  std::vector<TVectorRecord> job;
  AddTool(job, "T", 1.0f, 1.0f, 1.0f, 2.0f, 10000.0f, 1.0f);
  job.push_back(Rec(11, 1, 1, 0));
  job.push_back(Rec(10, 2, 1, 0));
  const struct {
    THpglVariant v;
    char sep;
    std::vector<std::string> lines;  // each must be in the output
  } cases[] = {
      {1, ' ', {"Z80 40 -120;", "PU40 40;"}},
      {3, ' ', {"Z80 40 -120;", "PU40 40;"}},
      {8, ',', {"Z 40,40,200", "Z 40,40,80", "Z 80,40,-40"}},
      {7, ' ', {"ZM40 40 -200;", "ZM40 40 0;", "ZM80 40 120;"}},
      {13, ' ', {"PU 40 40", "Z 80 40 -40"}},
      {10, ',', {"GA40,-40,-200;", "PA80,-40,40;"}},
  };
  for (const auto& c : cases) {
    TPlotterSettings s = DefaultSettings();
    s.LiftHeight = 5.0f;
    s.CoordSeparator = c.sep;
    if (c.v == 10) s.PlotterUnit = 0.025f;
    const std::string text = Run(c.v, s, job);
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(text, line)) << c.v << ": " << line << "\n" << text;
  }
}

// The first pen-up move of a job lifts to the lift height at its point
// first; a second pen-up move right after it writes no lift in place.
TEST_F(HpglWriterTest, FirstMoveLiftsAndAPenUpAfterAPenUpDoesNotLiftInPlace) {
  TPlotterSettings s = DefaultSettings();
  s.LiftHeight = 5.0f;
  const std::string text = Run(7, s, {Rec(11, 1, 1, 0), Rec(11, 2, 2, 0), Rec(10, 3, 3, 0)});
  const std::vector<std::string> lines = Lines(text);
  const std::vector<std::string> head(lines.begin(), lines.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::string>{"DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;", "ZM40 40 -200;", "ZM40 40 0;",
                                            "ZM80 80 0;"}))
      << text;
  // HPGL (2D): after a pen-up move no plunge in place, only the draw; a job
  // without tool or layer numbers takes pen 1.
  EXPECT_EQ(Lines(Run(-1, DefaultSettings(), {Rec(11, 1, 1, 0), Rec(10, 2, 1, 0), Rec(11, 3, 3, 0), Rec(10, 4, 3, 0)})),
            (std::vector<std::string>{"IN;PA;", "SP1;", "PU40 40;", "VS1;", "PD40 40;", "PD80 40;", "PU80 40;", "PU120 120;",
                                      "PD160 120;", "PU160 120;", "PU0 0;", "SP0;"}));
}

// Speeds and their limits per variant.
TEST_F(HpglWriterTest, SpeedCommandsAndTheirLimits) {
  const struct {
    THpglVariant v;
    float feed;
    std::string text;
  } cases[] = {
      {-1, 2.0f, "VS2;\r\n"},
      {1, 20.0f, "VS1000;\r\n"},
      {4, 0.03f, "VS1;\r\n"},
      {4, 90.0f, "VS1000;\r\n"},
      {6, 1.0f, "VW1.7;\r\n"},
      {7, 1.0f, "VS16.667;\r\n!VZ16.667;\r\n"},
      {8, 90.0f, "V 1000\r\nF 1000\r\n"},
      {9, 0.03f, "SF1;\r\n"},
      {10, 1.0f, "VS16667;\r\n"},
      {13, 1.0f, "V 17\r\n"},
      {14, 0.05f, "VS1\r\nVZ1\r\n"},
      {14, 3.0f, "VS30\r\nVZ30\r\n"},
      {15, 90.0f, "VS5.0;\r\n"},
      {16, 1.0f, "^VS17\r\n!VZ17\r\n"},
      {0, 1.0f, ""},
      {2, 1.0f, ""},
  };
  for (const auto& c : cases) {
    TState s(c.v);
    SetHpglSpeed(*s.st, c.feed);
    EXPECT_EQ(s.Take(), c.text) << c.v << " " << c.feed;
    SetHpglSpeed(*s.st, c.feed);
    EXPECT_EQ(s.Take(), "") << "the same speed twice is sent once";
  }
}

// Start lines that depend on the settings.
TEST_F(HpglWriterTest, StartLinesFromTheSettings) {
  TPlotterSettings s = DefaultSettings();
  s.AuxOption1 = s.AuxOption2 = 'J';
  s.PortatecNsChoice = 11;
  s.PlotterUnit = 0.0025f;
  TState portatec(4, s);
  WriteHpglStart(*portatec.st);
  EXPECT_EQ(portatec.Take(), "IN5000;KO2;NS100;@E;I3;SM0010;SS0011;\r\n");

  TState teetz(5);
  WriteHpglStart(*teetz.st);
  EXPECT_EQ(teetz.Take(), ":P20,0,1667,0,1667,");

  s = DefaultSettings();
  s.ZuendAsValue = 23;
  TState zuend(15, s);
  WriteHpglStart(*zuend.st);
  EXPECT_EQ(Lines(zuend.Take()).back(), "AS2,3;");

  const struct {
    int16_t choice;
    const char* text;
  } ns[] = {{1, "NS-1;"}, {2, "NS0;"}, {3, "NS1;"}, {10, "NS8;"}, {11, "NS100;"}, {0, ""}, {12, ""}};
  for (const auto& c : ns) EXPECT_EQ(PortatecNsText(c.choice), c.text) << c.choice;
}

// Roland limits the spindle to 8000..30000 rpm; the same station twice
// changes nothing.
TEST_F(HpglWriterTest, RolandSpindleLimitsAndNoChangeForTheSameStation) {
  const struct {
    THpglVariant v;
    float spindle;
    const char* line;
  } cases[] = {{8, 40000.0f, "!RC 30000"}, {8, 5000.0f, "!RC 8000"}, {16, 40000.0f, "!RC30000"}, {16, 5000.0f, "!RC8000"}};
  for (const auto& c : cases) {
    TState s(c.v);
    WriteHpglStart(*s.st);
    s.Take();
    s.st->spindleSpeed = c.spindle;
    SelectHpglTool(*s.st, 2);
    EXPECT_TRUE(HasLine(s.Take(), c.line)) << c.v << " " << c.spindle;
    SelectHpglTool(*s.st, 2);
    EXPECT_EQ(s.Take(), "") << "same station, same speed";
  }
}

TEST_F(HpglWriterTest, MultiCamToolChangeWithoutNumberOrName) {
  TPlotterSettings s = DefaultSettings();
  s.ToolNumberOption = 'N';
  TState m(9, s);
  m.st->lastType = 0;
  SelectHpglTool(*m.st, 3);
  EXPECT_EQ(Lines(m.Take()), (std::vector<std::string>{"SP1;", "TCInsert Tool;", "ZO100,1000;"}));
}

TEST_F(HpglWriterTest, SkippingOfRepeatedMoves) {
  // PORTATEC: within 0.001 mm in every axis one command; MultiCam: exact.
  TPlotterSettings s = DefaultSettings();
  s.PlotterUnit = 0.0025f;
  TState p(4, s);
  WriteHpglMove(*p.st, 10, 1.0f, 1.0f, 0.5f);
  WriteHpglMove(*p.st, 10, 1.0008f, 0.9995f, 0.5f);
  const std::string portatec = p.Take();
  EXPECT_EQ(Lines(portatec).size(), 1u) << portatec;
  TState m(9);
  WriteHpglMove(*m.st, 10, 1.0f, 1.0f, 0.5f);
  WriteHpglMove(*m.st, 10, 1.0f, 1.0f, 0.5f);
  WriteHpglMove(*m.st, 10, 1.0001f, 1.0f, 0.5f);
  const std::string multiCam = m.Take();
  EXPECT_EQ(Lines(multiCam).size(), 2u) << multiCam;
}

// Full turn: the angle text "360"; other sweeps with their decimals.
TEST_F(HpglWriterTest, ArcAngleTexts) {
  const struct {
    double degrees;
    const char* text;
  } cases[] = {{360, "360"}, {90, "90"}, {-45.5, "-45.5"}, {12.34567, "12.3457"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(HpglAngleText(c.degrees), c.text) << c.degrees;
  TState v(14);
  v.st->lastX = 10.0f;
  v.st->pendingArc = Rec(19, 0, 0, float(2 * std::numbers::pi));
  WriteHpglArc(*v.st, 10.0f, 0.0f);
  EXPECT_EQ(v.Take(), "AA0 0 360;\r\n");
  EXPECT_NEAR(v.st->lastX, 10.0f, 1e-4);
  EXPECT_NEAR(v.st->lastY, 0.0f, 1e-4);
  EXPECT_EQ(v.st->pendingArc.type, 0);
  TState plain(7);
  plain.st->pendingArc = Rec(19, 0, 0, 1.0f);
  WriteHpglArc(*plain.st, 0.0f, 1.0f);
  EXPECT_EQ(plain.Take(), "") << "variants without arcs only clear the arc";
  EXPECT_EQ(plain.st->pendingArc.type, 0);
}

// The relative variants, integrated: 10,000 moves each under half a unit
// end within one unit of the job's end.
struct TRelative {
  long x = 0, y = 0;
};

// The positions after each move command.
std::vector<TRelative> Integrate(THpglVariant v, const std::string& text) {
  std::vector<TRelative> positions;
  TRelative p;
  static const std::regex kMr(R"(MR(-?\d+) (-?\d+) (-?\d+);)");
  static const std::regex kPr(R"((?:PR |PD; PR |PU; PR )(-?\d+) (-?\d+);)");
  static const std::regex kTeetz(R"(V(-?\d+),(-?\d+),(-?\d+),|W0,R(-?\d+),(-?\d+),)");
  const std::regex& re = v == 0 ? kMr : v == 2 ? kPr : kTeetz;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (v == 5 && m[4].matched) {
      p.x = std::stol(m[4]);
      p.y = std::stol(m[5]);
    } else {
      p.x += std::stol(m[1]);
      p.y += std::stol(m[2]);
    }
    positions.push_back(p);
  }
  return positions;
}

TEST_F(HpglWriterTest, RelativeVariantsEndWhereTheJobEnds) {
  std::vector<TVectorRecord> job = {Rec(11, 1, 1, 0)};
  float x = 1, y = 1;
  for (int i = 0; i < 10000; ++i) {
    x += 0.0113f;
    y += (i % 3 == 0) ? -0.007f : 0.009f;
    job.push_back(Rec(10, x, y, 0));
  }
  for (const THpglVariant v : {0, 2, 5}) {
    const std::vector<TRelative> positions = Integrate(v, Run(v, DefaultSettings(), job));
    ASSERT_GT(positions.size(), 100u) << v;
    // PERITEC parks at the origin last: the move before the park ends the job.
    const TRelative end = v == 5 ? positions.back() : positions[positions.size() - 2];
    EXPECT_NEAR(double(end.x), x / 0.025, 1.0) << v;
    EXPECT_NEAR(double(end.y), y / 0.025, 1.0) << v;
  }
}

// A job of whole read blocks (5000 records each) ends without a read past
// its end: no error code is set and the last record is still plotted.
TEST_F(HpglWriterTest, AJobOfWholeBlocksIsReadToItsEndWithoutAnError) {
  for (const size_t size : {4999u, 5000u, 5001u, 10000u}) {
    SCOPED_TRACE(size);
    std::vector<TVectorRecord> job;
    AddTool(job, "T", 1.0f, 1.0f, 1.0f, 2.0f, 10000.0f, 1.0f);
    job.push_back(Rec(11, 1, 1, 0));
    while (job.size() < size - 1) job.push_back(Rec(10, 1.0f + float(job.size() % 50), 2, 0));
    job.push_back(Rec(10, 77, 33, 0));
    ASSERT_EQ(job.size(), size);
    ErrorCode = 0;
    const std::string text = Run(-1, DefaultSettings(), job);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(HasLine(text, "PD3080 1320;")) << text.substr(text.size() > 400 ? text.size() - 400 : 0);
  }
}

// A port that cannot be opened: nothing is sent, no file, message 1612.
TEST_F(HpglWriterTest, APortThatCannotBeOpenedReportsTheSerialFailure) {
  TPlotterSettings s = DefaultSettings();
  s.OutputTarget = 'N';
  uitest::Script(screen_, "key Enter\n");
  Run(-1, s, FixtureJob());
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT"));
  EXPECT_NE(Transcript().find("Fehler an der seriellen Schnittstelle"), std::string::npos) << Transcript();
}

// The printer target: the job goes to the printer named in the settings as
// a raw job with its bytes unchanged and its file is deleted; a broken-off
// job is not printed; without any print queue the bytes are kept as a file
// in the program folder; a queue that refuses the job is told.
struct TFakeQueues {
  std::vector<plat::TPrinterDestination> table;
  explicit TFakeQueues(bool refuse) {
    plat::TPrinterDestination d;
    d.name = "Roland EGX-350";
    d.raster = false;
    d.refuseJob = refuse;
    table.push_back(d);
    plat::SetFakePrinterDestinations(&table);
    plat::gFakePrintJobs.clear();
  }
  ~TFakeQueues() {
    plat::SetFakePrinterDestinations(nullptr);
    plat::gFakePrintJobs.clear();
  }
  TFakeQueues(const TFakeQueues&) = delete;
  TFakeQueues& operator=(const TFakeQueues&) = delete;
};

TPlotterSettings PrinterSettings() {
  TPlotterSettings s = DefaultSettings();
  s.OutputTarget = 'D';
  s.CoordSeparator = ',';
  StorePlotterSettings(s);
  return s;
}

TEST_F(HpglWriterTest, PrinterJobsGoRawAndWholeToTheNamedQueue) {
  TFakeQueues queues(false);
  const TPlotterSettings s = PrinterSettings();
  const std::string file = Run(8, s, FixtureJob());
  EXPECT_EQ(file, "") << "the printer's file is deleted after printing";
  EXPECT_FALSE(fs::exists(screen_.Dir() / "PlthDat.prn"));
  ASSERT_EQ(plat::gFakePrintJobs.size(), 1u);
  const plat::TFakePrintJob& job = plat::gFakePrintJobs[0];
  EXPECT_EQ(job.destination, "Roland EGX-350");
  EXPECT_TRUE(job.raw);
  EXPECT_EQ(job.pdf.rfind("!MC 1\r\n!RC 20000\r\n", 0), 0u) << job.pdf;
  EXPECT_EQ(Lines(job.pdf).back(), "!ZM 0");

  // The same job kept as a file shows the bytes the queue got are the job's.
  plat::SetFakePrinterDestinations(nullptr);
  std::vector<plat::TPrinterDestination> none;
  plat::SetFakePrinterDestinations(&none);
  uitest::Script(screen_, "key Enter\n");
  Run(8, s, FixtureJob());
  EXPECT_EQ(ReadAll((screen_.Dir() / "DRUCK001.PRN").string()), job.pdf);
  EXPECT_NE(Transcript().find("Der Druckauftrag steht als Datei in:"), std::string::npos) << Transcript();
  EXPECT_EQ(plat::gFakePrintJobs.size(), 1u);

  plat::SetFakePrinterDestinations(&queues.table);
  PlotterEscapeHook = [] { return true; };
  Run(8, s, FixtureJob());
  EXPECT_EQ(plat::gFakePrintJobs.size(), 1u) << "a broken-off job is not printed";
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT"));
}

TEST_F(HpglWriterTest, AQueueThatRefusesTheJobIsAPrinterError) {
  TFakeQueues queues(true);
  const TPlotterSettings s = PrinterSettings();
  uitest::Script(screen_, "key Enter\n");
  Run(8, s, FixtureJob());
  EXPECT_TRUE(plat::gFakePrintJobs.empty());
  EXPECT_NE(Transcript().find("|Printer error!|"), std::string::npos) << Transcript();
  EXPECT_FALSE(fs::exists(screen_.Dir() / "PlthDat.prn")) << "the file is deleted in any case";
}

// Esc in a file run writes nothing of the stopped job: the file there
// before stays as it was, and no work file is left.
TEST_F(HpglWriterTest, EscInAFileRunKeepsTheFileThereBefore) {
  const std::string before = Run(-1, DefaultSettings(), FixtureJob());
  ASSERT_FALSE(before.empty());
  PlotterEscapeHook = [] { return true; };
  std::vector<TVectorRecord> other = FixtureJob();
  other.insert(other.end() - 1, Rec(10, 77, 77, 0));
  EXPECT_EQ(Run(-1, DefaultSettings(), other), before);
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT.$$$"));
}

// A full disk stops a file run with one message naming the file, whether
// the disk fills while the job runs (the output is far longer than the
// file's buffer) or only with the last block; the file there before stays
// whole.
TEST_F(HpglWriterTest, AFullDiskKeepsTheOldFileAndSaysSoOnce) {
  std::vector<TVectorRecord> job = FixtureJob();
  job.pop_back();
  for (int i = 0; i < 20000; ++i) job.push_back(Rec(10, float(i % 500), float(10 + i / 500), 0));
  job.push_back(Rec(9, 0, 0, 0));
  const std::string before = Run(-1, DefaultSettings(), FixtureJob());
  const std::string whole = Run(-1, DefaultSettings(), job);
  ASSERT_GT(whole.size(), 250000u);
  for (const int64_t left : {int64_t{7000}, int64_t{150000}, int64_t(whole.size()) - 3}) {
    Run(-1, DefaultSettings(), FixtureJob());
    fs::remove(screen_.Dir() / "transcript.txt");
    uitest::Script(screen_, "key Enter\n");
    plat::gDiskBytesLeft = left;
    const std::string kept = Run(-1, DefaultSettings(), job);
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(ErrorCode, 0) << "told already";
    ErrorCode = 0;
    EXPECT_EQ(kept, before) << left;
    EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT.$$$"));
    const std::string t = Transcript();
    int boxes = 0;
    for (size_t at = t.find("msgbox|"); at != std::string::npos; at = t.find("msgbox|", at + 1)) ++boxes;
    EXPECT_EQ(boxes, 1) << left << t;
    EXPECT_NE(t.find("OUT.TXT"), std::string::npos) << t;
  }
}

// A damaged unit in the settings is refused with messages 3641/3642 and the
// parameter dialog; cancelled, nothing is written.
TEST_F(HpglWriterTest, ADamagedUnitIsRefusedBeforeAnythingIsWritten) {
  for (const float unit : {0.0f, std::nanf(""), 1.0f}) {
    TPlotterSettings s = DefaultSettings();
    s.PlotterUnit = unit;
    StorePlotterSettings(s);
    WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
    uitest::Script(screen_, "key Enter\nwait 10\nkey Esc\n");
    WriteHpglFamilyJob("JOB.TMP", "OUT.TXT", -1);
    EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT")) << unit;
    EXPECT_NE(Transcript().find("Einstellung passt nicht zur Maschine."), std::string::npos) << Transcript();
  }
}

// Before a variant chosen in the menu runs, the settings it needs are
// checked: a separator or unit it cannot read, or (when the job goes to the
// port) serial settings it does not speak, is said (3641/3642) and the
// dialog to mend it opened; a file target skips the serial check.
TEST_F(HpglWriterTest, TheMenuChecksTheSettingsTheVariantNeeds) {
  const struct {
    const char* what;
    THpglVariant variant;
    char separator;
    float unit;
    char target;
    int32_t baud;
    char parity;
    bool told;
  } cases[] = {
      {"Roland with a blank separator", 8, ' ', 0.025f, 'J', 9600, 'N', true},
      {"Roland with a comma", 8, ',', 0.025f, 'J', 9600, 'N', false},
      {"vhf with a unit of 0.01 mm", 10, ',', 0.01f, 'J', 9600, 'N', true},
      {"vhf with 0.001 mm", 10, ',', 0.001f, 'J', 9600, 'N', false},
      {"Gravograph with a comma", 12, ',', 0.025f, 'J', 19200, 'O', true},
      {"Gravograph to the port at 9600 baud", 12, ' ', 0.025f, 'N', 9600, 'O', true},
      {"Gravograph to the port at 19200, odd", 13, ' ', 0.025f, 'N', 19200, 'O', false},
      {"Mimaki to a file at any baud rate", 11, ';', 0.025f, 'J', 1200, 'E', false},
      {"Mimaki to the port at 1200 baud", 11, ';', 0.025f, 'N', 1200, 'N', true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPlotterSettings s = DefaultSettings();
    s.CoordSeparator = c.separator;
    s.PlotterUnit = c.unit;
    s.OutputTarget = c.target;
    s.BaudRate = c.baud;
    s.Parity = c.parity;
    s.DataBits = 8;
    s.Handshake = 1;
    StorePlotterSettings(s);
    std::filesystem::remove(screen_.Dir() / "transcript.txt");
    uitest::Script(screen_, "key Enter\nwait 10\nkey Esc\nwait 10\n");
    CheckHpglInterfaceSettings(c.variant);
    EXPECT_EQ(Transcript().find("Einstellung passt nicht zur Maschine.") != std::string::npos, c.told) << Transcript();
  }
}

// The entry stores the variant as the last one; the repeat entry runs it
// again asking only the file name.
TEST_F(HpglWriterTest, TheLastVariantIsStoredAndRunAgain) {
  WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
  WriteHpglFamilyJob("JOB.TMP", "A.TXT", 7);
  TPlotterSettings s;
  LoadPlotterSettings(s);
  EXPECT_EQ(int16_t{s.LastHpglVariant}, 7);
  uitest::Script(screen_, "text B\nkey Enter\nwait 100\n");
  RunHpglLastVariant("JOB.TMP");
  std::string written;
  for (const auto& e : fs::directory_iterator(screen_.Dir()))
    if (e.path().stem() == "B") written = ReadAll(e.path());
  EXPECT_EQ(written, screen_.ReadFile("A.TXT"));
  EXPECT_EQ(GetHpglVariantName(7), "Mimaki 3D");
  EXPECT_EQ(GetHpglVariantName(42), "unbekannt");
}

// Damaged job records (non-finite values, huge pens and coordinates) through
// every variant: the output stays within the plotter unit range.
TEST_F(HpglWriterTest, DamagedRecordsStayWithinTheRange) {
  std::vector<TVectorRecord> job = {Rec(157, std::nanf(""), 0, 1e30f), Rec(156, INFINITY, -INFINITY, std::nanf("")),
                                    Rec(128, 1e20f, 0, 0), Rec(11, 1e30f, -1e30f, 0), Rec(19, std::nanf(""), 0, INFINITY),
                                    Rec(10, std::nanf(""), 3, 0), Rec(12, 1, 1, -1e30f), Rec(27, 2, 2, 2)};
  static const std::regex kNumber(R"(-?\d{8,})");
  for (int n = 1; n <= kHpglMenuVariants; ++n) {
    const THpglVariant v = GetHpglMenuEntry(n)->variant;
    const std::string text = Run(v, VariantSettings(v), job);
    EXPECT_FALSE(std::regex_search(text, kNumber)) << v << "\n" << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << v;
    EXPECT_EQ(text.find("inf"), std::string::npos) << v;
  }
}

}  // namespace

namespace {

using namespace hpgltest;

class HpglDialogsTest : public HpglTest {};

// The option dialog of Zünd 2D: confirmed, its fields are stored and used;
// cancelled, the run ends before anything is written.
TEST_F(HpglDialogsTest, OptionDialogIsStoredAndCancelEndsTheRun) {
  WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
  uitest::Script(screen_, "wait 10\ntext J\nwait 10\nkey F1\nwait 100\n");
  WriteHpglFamilyJob("JOB.TMP", "Z.TXT", 15);
  EXPECT_TRUE(HasLine(screen_.ReadFile("Z.TXT"), "PB2,1;")) << screen_.ReadFile("Z.TXT");
  TPlotterSettings s;
  LoadPlotterSettings(s);
  EXPECT_EQ(s.AuxOption3, 'J');
  uitest::Script(screen_, "wait 10\nkey Esc\nwait 100\n");
  WriteHpglFamilyJob("JOB.TMP", "C.TXT", 15);
  EXPECT_FALSE(fs::exists(screen_.Dir() / "C.TXT"));
}

// The interface dialog keeps a parity letter only when it is E, N or O.
TEST_F(HpglDialogsTest, InterfaceDialogTakesOnlyKnownParityLetters) {
  const struct {
    const char* typed;
    char parity;
  } cases[] = {{"o", 'O'}, {"x", 'N'}, {"E", 'E'}};
  for (const auto& c : cases) {
    TPlotterSettings s = DefaultSettings();
    StorePlotterSettings(s);
    uitest::Script(screen_, std::string("wait 10\nkey Down\nwait 10\nkey Down\nwait 10\ntext ") + c.typed +
                                "\nwait 10\nkey F1\nwait 100\n");
    EditPlotterInterface();
    LoadPlotterSettings(s);
    EXPECT_EQ(s.Parity, c.parity) << c.typed;
    EXPECT_EQ(int32_t{s.BaudRate}, 9600) << "the other fields stay";
  }
}

}  // namespace

}  // namespace hpgl_writer_test
