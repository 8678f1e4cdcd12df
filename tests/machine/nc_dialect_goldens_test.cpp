// Today's DIN/ISO output of every dialect, pinned byte for byte: each
// fixture job exported through ExportDinIso for the dialects 0..99 and the
// generic 100 gives tests/fixtures/nc/dialects/dialect_NN_<job>_<variant>.nc.
// Variants: "nostart" (StartX/StartY -10000: the first contour start is
// taken, every other setting as the fixture has it) and the settings
// variants of kVariants ("start": a real start position; others change the
// rotary axis, the arc and numbering forms, coolant and tool measuring). A
// variant's golden is kept only where the variant changes the program;
// elsewhere the test checks that the program equals the golden of the
// variant it builds on. TORV_RECORD_GOLDENS=1 records the goldens instead of
// comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/param_file.h"
#include "machine/nc_export_fixture.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "platform/files.h"

namespace nc_dialect_goldens_test {

namespace {

namespace fs = std::filesystem;
using nctest::ReadAll;

const fs::path kDialectGoldenDir = nctest::kGoldenDir / "dialects";

// Dialects whose export takes more than the file name. Every other dialect
// writes its program from the name "PROG" without a further question, and
// every dialect 0..100 writes one program file and nothing else beside it.
struct TDialectRun {
  int dialect;
  const char* name;     // what the file dialog is answered with
  const char* answers;  // script lines for what the run asks next
  int boxes;            // message boxes among the questions
  const char* why;
};
const TDialectRun kDialectRuns[] = {
    {5, "PROG", "key Enter\n", 1, "says the spindle speed is capped at 127: OK"},
    {12, "PROG", "key Enter\n", 1, "asks whether the tip radius is compensated (G41): yes"},
    {14, "4711", "", 0, "takes only program names of digits"},
    {31, "PROG", "key Enter\n", 1, "asks whether the zero point is taken from VV30/VV31: yes"},
    {32, "4711", "key Enter\n", 0, "takes only digits; asks the tool changer kind (defaults kept)"},
    {35, "PROG", "key Esc\n", 0, "opens the comment lines of the program head: cancelled, none written"},
    {62, "O4711", "", 0, "takes only program names O and up to four digits"},
};

const TDialectRun& RunOf(int dialect) {
  static const TDialectRun kPlain{-1, "PROG", "", 0, ""};
  for (const TDialectRun& run : kDialectRuns)
    if (run.dialect == dialect) return run;
  return kPlain;
}

struct TFixtureJob {
  const char* name;
  ncfixture::TJob (*build)();
};
const TFixtureJob kJobs[] = {
    {"base", ncfixture::BuildJob},
    {"arcs", ncfixture::BuildArcJob},
    {"passes", ncfixture::BuildDepthPassJob},
    {"tools", ncfixture::BuildThreeToolJob},
    {"index", ncfixture::BuildIndexJob},
    {"fixtures", ncfixture::BuildFixtureStationJob},
    {"shared", ncfixture::BuildSharedAxisJob},
    {"slow", ncfixture::BuildSlowFeedJob},
};

// The dialects whose feed word (whole mm/s) cannot say the slow job's feeds:
// they refuse the job with message 5210 and write nothing.
const int kRefusingSlowFeeds[] = {25, 41, 58, 81};

bool RefusesJob(int dialect, const std::string& job) {
  return job == "slow" && std::find(std::begin(kRefusingSlowFeeds), std::end(kRefusingSlowFeeds), dialect) !=
                              std::end(kRefusingSlowFeeds);
}

// The settings variants beside "nostart". Each starts from the fixture's
// settings and changes what its name says; settings the defaults leave on
// one side are moved together where they gate different dialects, so that
// few goldens reach every branch. A variant runs with the jobs it names and
// is compared with its base variant where it keeps no golden of its own.
struct TSettingsVariant {
  const char* name;
  const char* base;
  const char* jobs;  // blank-separated job names
  void (*apply)(TNcSettings&);
};
const TSettingsVariant kVariants[] = {
    {"start", "nostart", "base arcs passes tools index fixtures shared slow",
     [](TNcSettings& s) {
       s.StartX = -12.5f;
       s.StartY = 7.25f;
     }},
    // Start and park positions at the origin, where a start X or Y of 0
    // must not be taken for "no start position".
    {"zero", "nostart", "base tools shared", [](TNcSettings& s) {
       s.StartX = s.StartY = 0.0f;
       s.EndX = s.EndY = 0.0f;
     }},
    // A rotary axis of 40 mm: the dialect's axis letter replaces X or Y.
    {"rotary", "nostart", "base index", [](TNcSettings& s) { s.RotaryDiameter = 40.0f; }},
    // Dialect 55 with the axis indexed and centre records before contours.
    {"index55", "rotary", "base", [](TNcSettings& s) {
       s.RotaryDiameter = 40.0f;
       s.Dialect55Mode = 1;
     }},
    // Arc centre words in the other form (dialects 0, 41 and 58).
    {"arcform1", "nostart", "arcs", [](TNcSettings& s) { s.ArcFormat = 1; }},
    // Arc fitting of the input with a tolerance of 0.05 mm.
    {"arcfit", "nostart", "base arcs", [](TNcSettings&) { SetArcFitTolerance(0.05f); }},
    // The block numbering modes 0..3 (the default is 4), each with other
    // settings that no default reaches: coolant off or M7 or M50, approach
    // before the rapid, the park position, tool measuring and program end.
    {"number0", "nostart", "base", [](TNcSettings& s) {
       s.BlockNumbering = 0;
       s.CoolantOn = 0;
       s.ToolMeasuring = 2;
       s.ZeroOffsetG59 = 0;
       s.ProgramEndCode = 2;
     }},
    {"number1", "nostart", "base", [](TNcSettings& s) {
       s.BlockNumbering = 1;
       s.CoolantKind = 2;
       s.ApproachBeforeRapid = 1;
       s.ToolMeasuring = 3;
       s.EndX = 5.0f;
       s.EndY = 15.0f;
     }},
    {"number2", "nostart", "base", [](TNcSettings& s) {
       s.BlockNumbering = 2;
       s.CoolantKind = 3;
       s.ToolMeasuring = 0;
     }},
    {"number3", "nostart", "base", [](TNcSettings& s) { s.BlockNumbering = 3; }},
};

bool RunsWith(const TSettingsVariant& variant, const std::string& job) {
  return (std::string(" ") + variant.jobs + " ").find(" " + job + " ") != std::string::npos;
}

std::string GoldenName(int dialect, const std::string& job, const std::string& variant) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", dialect);
  return std::string("dialect_") + number + "_" + job + "_" + variant + ".nc";
}

class NcDialectGoldens : public nctest::NcExportTest {
 protected:
  // The program of one export, the program file removed again so that the
  // next export cannot be mistaken for it.
  std::string ExportText(int dialect) {
    const TDialectRun& run = RunOf(dialect);
    if (refusing_) return RefusedExport(dialect, run);
    std::set<fs::path> before;
    for (const auto& e : fs::directory_iterator(screen_.Dir())) before.insert(e.path().filename());
    EXPECT_TRUE(nctest::FixClock());  // every program's export line reads the same time
    const fs::path program = Export(dialect, run.name, run.answers);
    for (const auto& e : fs::directory_iterator(screen_.Dir())) {
      const fs::path name = e.path().filename();
      const bool known = before.count(name) == 1 || e.path() == program || name == "transcript.txt" ||
                         name == kNcArcFittedName || name == kNcPreparedName;
      EXPECT_TRUE(known) << "dialect " << dialect << " wrote " << name << " beside its program";
    }
    EXPECT_FALSE(program.empty()) << "dialect " << dialect << " wrote no program; transcript:\n"
                                  << screen_.ReadFile("transcript.txt");
    if (program.empty()) return "";
    std::string text = ReadAll(program);
    fs::remove(program);
    // The program folder is made anew for every run: its path stands as <folder>.
    const std::string folder = plat::DosPathOf(screen_.Dir().string()) + "\\";
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
      text.replace(at, folder.size(), "<folder>\\");
    // The message boxes of the run: as many as the table answers.
    const std::string transcript = screen_.ReadFile("transcript.txt");
    int boxes = 0;
    for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
      ++boxes;
    EXPECT_EQ(boxes, run.boxes) << transcript;
    fs::remove(screen_.Dir() / "transcript.txt");
    return text;
  }

  // A job the dialect refuses: the message of the refusal, then nothing
  // written. Returns the mark of a refusal in place of the program.
  std::string RefusedExport(int dialect, const TDialectRun& run) {
    const fs::path program = Export(dialect, run.name, std::string(run.answers) + "key Enter\n");
    EXPECT_TRUE(program.empty()) << "dialect " << dialect << " wrote " << program;
    if (!program.empty()) fs::remove(program);
    const std::string transcript = screen_.ReadFile("transcript.txt");
    EXPECT_NE(transcript.find("Vorschub zu klein"), std::string::npos) << transcript;
    fs::remove(screen_.Dir() / "transcript.txt");
    EXPECT_NE(ErrorCode, 0) << "the refusal is the caller's to see";
    ErrorCode = 0;  // reported: the command loop goes on from here
    return "refused";
  }
  bool refusing_ = false;

  // The fixture's settings: no start position, no park move, no arc fitting.
  void ResetSettings() {
    MakeNcSettingsDefaults(*settings_, "C:\\");
    settings_->StartX = settings_->StartY = -10000.0f;
    settings_->EndX = settings_->EndY = -1.0f;
    SetArcFitTolerance(0.0f);
  }

  // Every dialect, plain and in every settings variant of the job, against
  // the goldens.
  void CheckAllDialects(const TFixtureJob& job) {
    UseJob(job.build());
    for (int dialect = 0; dialect <= kNcGenericDialect; ++dialect) {
      SCOPED_TRACE("dialect " + std::to_string(dialect) + ", job " + job.name);
      ResetSettings();
      refusing_ = RefusesJob(dialect, job.name);
      std::map<std::string, std::string> programs;
      const std::string plain = ExportText(dialect);
      ASSERT_FALSE(plain.empty());
      programs["nostart"] = plain;
      if (refusing_) {
        refusing_ = false;
        continue;
      }
      nctest::CheckGoldenFile(kDialectGoldenDir / GoldenName(dialect, job.name, "nostart"), plain, "the program");

      for (const TSettingsVariant& variant : kVariants) {
        if (!RunsWith(variant, job.name)) continue;
        SCOPED_TRACE(std::string("variant ") + variant.name);
        ResetSettings();
        variant.apply(*settings_);
        const std::string text = ExportText(dialect);
        programs[variant.name] = text;
        ASSERT_EQ(programs.count(variant.base), 1u) << "the base variant runs first";
        const std::string& base = programs[variant.base];
        const fs::path golden = kDialectGoldenDir / GoldenName(dialect, job.name, variant.name);
        if (nctest::IsRecordingGoldens()) {
          if (text != base) nctest::CheckGoldenFile(golden, text, "the program");
          else fs::remove(golden);
        } else if (fs::exists(golden)) {
          EXPECT_EQ(text, ReadAll(golden)) << "the program differs from " << golden;
        } else {
          EXPECT_EQ(text, base) << "the settings of " << variant.name << " changed a program that equalled the "
                                << variant.base << " one";
        }
      }
    }
    ResetSettings();
  }
};

TEST_F(NcDialectGoldens, BaseJob) { CheckAllDialects(kJobs[0]); }
TEST_F(NcDialectGoldens, ArcJob) { CheckAllDialects(kJobs[1]); }
TEST_F(NcDialectGoldens, DepthPassJob) { CheckAllDialects(kJobs[2]); }
TEST_F(NcDialectGoldens, ThreeToolJob) { CheckAllDialects(kJobs[3]); }
TEST_F(NcDialectGoldens, IndexJob) { CheckAllDialects(kJobs[4]); }
TEST_F(NcDialectGoldens, FixtureStationJob) { CheckAllDialects(kJobs[5]); }
TEST_F(NcDialectGoldens, SharedAxisJob) { CheckAllDialects(kJobs[6]); }
TEST_F(NcDialectGoldens, SlowFeedJob) { CheckAllDialects(kJobs[7]); }

// A feed the whole-mm/s word would say 50 % fast (0.04 m/min as F1) or a
// third fast (0.09 m/min as F2), as Z or as XY feed: the dialects of that
// word refuse the job with 5210; a dialect writing mm/min says it as set.
TEST_F(NcDialectGoldens, FeedsTheWordWouldSayFastAreRefused) {
  struct TCase {
    float feedZ, feedXY;
    const char* mmPerMin;  // the feed word of dialect 0 for the slow feed
  };
  const TCase cases[] = {{0.04f, 1.2f, " F40"}, {0.5f, 0.04f, " F40"}, {0.5f, 0.09f, " F90"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("feeds Z " + std::to_string(c.feedZ) + " XY " + std::to_string(c.feedXY));
    ncfixture::TJob job;
    ncfixture::AddTool(job, 1.5f, "Schaftfraeser 3mm", c.feedZ, c.feedXY, 1.0f, 5.0f, 18000.0f, 0.0f, 1.0f);
    ncfixture::AddCut(job, 11, 10.0f, 10.0f, 1.0f);
    ncfixture::AddCut(job, 10, 30.0f, 10.0f, 1.0f);
    UseJob(job);
    for (const int dialect : kRefusingSlowFeeds) {
      SCOPED_TRACE("dialect " + std::to_string(dialect));
      ResetSettings();
      EXPECT_EQ(RefusedExport(dialect, RunOf(dialect)), "refused");
    }
    ResetSettings();
    const std::string program = ExportText(0);
    EXPECT_NE(program.find(c.mmPerMin), std::string::npos) << program;
  }
}

// A feed of 0, below 0 or no number, as the tool's feed or inside the path
// (a plunge slowed to 0 %): no feed word says it, and the control would cut
// on at the feed before. Every dialect with feed words refuses the job with
// 5011 and writes nothing, as for a feed no machine reaches; a Z feed record
// below 0 is no change of the feed and the job goes out.
TEST_F(NcDialectGoldens, FeedsOfZeroOrNoNumberAreRefused) {
  struct TCase {
    const char* name;
    float feedZ, feedXY;
    TVectorRecord inPath;  // between the first contour's start and its cut
    bool refused;
  };
  const TVectorRecord none = ncfixture::Rec(128, 0.0f, 0.0f, 0.0f);
  const TCase cases[] = {
      {"XY feed 0", 0.5f, 0.0f, none, true},
      {"Z feed 0", 0.0f, 1.2f, none, true},
      {"plunge at 0 %", 0.5f, 1.2f, ncfixture::Rec(155, 0.0f, 0.0f, 0.0f), true},
      {"XY feed below 0", 0.5f, 1.2f, ncfixture::Rec(156, -1.0f, 1.0f, 5.0f), true},
      {"XY feed no number", 0.5f, 1.2f, ncfixture::Rec(156, std::nanf(""), 1.0f, 5.0f), true},
      {"Z feed below 0 keeps the feed", 0.5f, 1.2f, ncfixture::Rec(155, 0.0f, 0.0f, -1.0f), false},
      // Beyond any machine (above 1000 m/min) or endless: no feed either.
      {"XY feed 1e30", 0.5f, 1e30f, none, true},
      {"XY feed 1001 m/min", 0.5f, 1001.0f, none, true},
      {"Z feed endless in the path", 0.5f, 1.2f, ncfixture::Rec(155, 0.0f, 0.0f, INFINITY), true},
      {"XY feed endless in the path", 0.5f, 1.2f, ncfixture::Rec(156, INFINITY, 1.0f, 5.0f), true},
      {"XY feed 1000 m/min goes out", 0.5f, 1000.0f, none, false},
  };
  for (const TCase& c : cases) {
    ncfixture::TJob job;
    ncfixture::AddTool(job, 1.5f, "Schaftfraeser 3mm", c.feedZ, c.feedXY, 1.0f, 5.0f, 18000.0f, 0.0f, 1.0f);
    ncfixture::AddCut(job, 11, 10.0f, 10.0f, 1.0f);
    job.records.push_back(c.inPath);
    ncfixture::AddCut(job, 12, 10.0f, 10.0f, 1.0f);
    ncfixture::AddCut(job, 10, 30.0f, 10.0f, 1.0f);
    UseJob(job);
    for (const int dialect : {0, 58}) {
      SCOPED_TRACE(std::string(c.name) + ", dialect " + std::to_string(dialect));
      ResetSettings();
      fs::remove(screen_.Dir() / "transcript.txt");
      const TDialectRun& run = RunOf(dialect);
      const fs::path program = Export(dialect, run.name, std::string(run.answers) + (c.refused ? "key Enter\n" : ""));
      const std::string transcript = screen_.ReadFile("transcript.txt");
      EXPECT_EQ(program.empty(), c.refused) << transcript;
      EXPECT_EQ(transcript.find("Vorschub 0 oder ung") != std::string::npos, c.refused) << transcript;
      if (!program.empty()) {
        EXPECT_EQ(ReadAll(program).find(" F0"), std::string::npos);
        fs::remove(program);
      }
      ErrorCode = 0;
    }
  }
  ResetSettings();
}

// The Z feed is refused only where the job uses it, as the machine run
// refuses it: in a tool block that goes below the surface (a plunge depth, a
// 3D point or a start of its own depth below it). A 2D job whose tool has
// no Z feed goes out, without a feed word of 0; a later block that plunges
// on the Z feed in force (its own record below 0 keeps it) is refused with
// 5011, one with a Z feed of its own goes out. The XY feed is used always.
TEST_F(NcDialectGoldens, OnlyTheFeedsTheJobUsesAreRefused) {
  const TVectorRecord none = ncfixture::Rec(128, 0.0f, 0.0f, 0.0f);
  struct TCase {
    const char* name;
    float feedZ, feedXY, plunge;
    TVectorRecord afterContour;  // a 3D point or a start of its own depth
    bool secondTool;             // then a tool that plunges 1 mm with secondZ
    float secondZ;
    bool refused;
  };
  const TCase cases[] = {
      {"2D job, Z feed 0", 0.0f, 1.2f, 0.0f, none, false, 0.0f, false},
      {"2D job, XY feed 0", 0.5f, 0.0f, 0.0f, none, false, 0.0f, true},
      {"plunge 1 mm, Z feed 0", 0.0f, 1.2f, 1.0f, none, false, 0.0f, true},
      {"3D point below the surface, Z feed 0", 0.0f, 1.2f, 0.0f, ncfixture::Rec(12, 40.0f, 10.0f, 0.5f), false, 0.0f,
       true},
      {"start of its own depth below the surface, Z feed 0", 0.0f, 1.2f, 0.0f, ncfixture::Rec(27, 40.0f, 10.0f, 0.5f),
       false, 0.0f, true},
      {"3D point on the surface, Z feed 0", 0.0f, 1.2f, 0.0f, ncfixture::Rec(12, 40.0f, 10.0f, 0.0f), false, 0.0f,
       false},
      {"2D tool, Z feed 0, then a plunging tool with its own", 0.0f, 1.2f, 0.0f, none, true, 0.4f, false},
      {"2D tool, Z feed 0, then a plunging tool that keeps it", 0.0f, 1.2f, 0.0f, none, true, -1.0f, true},
  };
  for (const TCase& c : cases) {
    ncfixture::TJob job;
    ncfixture::AddTool(job, 1.5f, "Schaftfraeser 3mm", c.feedZ, c.feedXY, c.plunge, 5.0f, 18000.0f, 0.0f, 1.0f);
    ncfixture::AddContour(job, c.plunge, {{10.0f, 10.0f}, {30.0f, 10.0f}});
    job.records.push_back(c.afterContour);
    if (c.secondTool) {
      ncfixture::AddTool(job, 0.5f, "Gravierstichel", c.secondZ, 0.8f, 1.0f, 3.0f, 12000.0f, 0.0f, 2.0f);
      ncfixture::AddContour(job, 1.0f, {{50.0f, 10.0f}, {70.0f, 10.0f}});
    }
    UseJob(job);
    for (const int dialect : {0, 58}) {
      SCOPED_TRACE(std::string(c.name) + ", dialect " + std::to_string(dialect));
      ResetSettings();
      fs::remove(screen_.Dir() / "transcript.txt");
      const TDialectRun& run = RunOf(dialect);
      const fs::path program = Export(dialect, run.name, std::string(run.answers) + (c.refused ? "key Enter\n" : ""));
      const std::string transcript = screen_.ReadFile("transcript.txt");
      EXPECT_EQ(program.empty(), c.refused) << transcript;
      EXPECT_EQ(transcript.find("Vorschub 0 oder ung") != std::string::npos, c.refused) << transcript;
      if (!program.empty()) {
        const std::string text = ReadAll(program);
        EXPECT_NE(text.find("X30"), std::string::npos) << "the line is cut\n" << text;
        EXPECT_EQ(text.find(" F0"), std::string::npos) << text;
        fs::remove(program);
      }
      ErrorCode = 0;
    }
  }
  ResetSettings();
}

// Every golden in the folder belongs to a dialect, job and variant the
// tests above export: a stale golden would pin nothing.
TEST(NcDialectGoldenFolder, HoldsOnlyGoldensTheTestsCompare) {
  if (nctest::IsRecordingGoldens()) GTEST_SKIP() << "recording";
  std::set<std::string> known;
  for (int dialect = 0; dialect <= kNcGenericDialect; ++dialect)
    for (const TFixtureJob& job : kJobs) {
      if (RefusesJob(dialect, job.name)) continue;
      known.insert(GoldenName(dialect, job.name, "nostart"));
      for (const TSettingsVariant& variant : kVariants)
        if (RunsWith(variant, job.name)) known.insert(GoldenName(dialect, job.name, variant.name));
    }
  for (const auto& e : fs::directory_iterator(kDialectGoldenDir)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(known.count(name) == 1) << name << " is not compared by any test";
  }
}

}  // namespace

}  // namespace nc_dialect_goldens_test
