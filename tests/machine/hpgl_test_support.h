// What the plotter output tests share: the fixture job (two tools, layer
// changes, a contour of one point, a quarter circle drawn as points, 3D
// points and a 2500 mm coordinate), settings with defaults, a headless
// screen whose program folder holds the job, one run of a variant into a
// file, goldens under tests/fixtures/hpgl/ and hp2xx as outside reader.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/nc/nc_job_fixture.h"
#include "machine/hpgl_goldens.h"
#include "frame/param_file.h"
#include "machine/hpgl_variants.h"
#include "machine/hpgl_writer.h"
#include "machine/plot_exports.h"
#include "machine/plotter_settings.h"
#include "frame/window_state.h"
#include "platform/window.h"
#include "tests/ui/ui_screen.h"

namespace hpgltest {

namespace fs = std::filesystem;
using ncfixture::NameRecord;
using ncfixture::Rec;

// Tool header: name, Z feed, XY feed (m/min), plunge depth, clearance, spindle, station.
inline void AddTool(std::vector<TVectorRecord>& r, const std::string& name, float feedZ, float feedXY, float depth,
                    float clearance, float spindle, float station) {
  r.push_back(Rec(150, 3.0f, 0.5f, 30.0f));
  r.push_back(Rec(151, 0.0f, 0.0f, 0.0f));
  r.push_back(NameRecord(152, name.substr(0, 10)));
  r.push_back(NameRecord(153, name.size() > 10 ? name.substr(10, 10) : ""));
  r.push_back(Rec(154, 0.0f, 0.0f, 0.0f));
  r.push_back(Rec(155, 0.0f, 0.0f, feedZ));
  r.push_back(Rec(156, feedXY, depth, clearance));
  r.push_back(Rec(157, spindle, 0.0f, station));
}

// The fixture job. The quarter circle about (60, 20) from (60, 10) to
// (70, 20) is drawn as points so that the arc fitting of PORTATEC, MultiCam
// and VISION has something to fit.
inline std::vector<TVectorRecord> FixtureJob() {
  std::vector<TVectorRecord> r;
  r.push_back(Rec(1, 0, 0, 0));
  AddTool(r, "Stichel 30 Grad", 0.5f, 2.0f, 0.3f, 1.0f, 18000.0f, 1.0f);
  r.push_back(Rec(128, 0, 0, 0));
  for (const auto& [type, x, y] : std::vector<std::tuple<uint8_t, float, float>>{
           {11, 10, 10}, {10, 30, 10}, {10, 30, 20}, {10, 10, 10}, {11, 40, 40}, {10, 40, 40}, {11, 50, 10}, {10, 60, 10}})
    r.push_back(Rec(type, x, y, 0));
  for (int i = 1; i <= 12; ++i) {
    const double a = -std::numbers::pi / 2 + std::numbers::pi / 2 * i / 12.0;
    r.push_back(Rec(10, float(60 + 10 * std::cos(a)), float(20 + 10 * std::sin(a)), 0));
  }
  r.push_back(Rec(128, 2, 0, 0));
  r.push_back(Rec(11, 20, 30, 0));
  r.push_back(Rec(12, 25, 35, 0.8f));
  r.push_back(Rec(12, 30, 30, 0.2f));
  AddTool(r, "Fraeser 2 mm", 1.0f, 1.5f, 0.5f, 2.0f, 40000.0f, 2.0f);
  r.push_back(Rec(11, 2500, 5, 0));
  r.push_back(Rec(10, 2500, 15, 0));
  r.push_back(Rec(10, 2490, 15, 0));
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

// A long random walk of the pen in the view's upper half (x 1 .. 99, y
// 51 .. 99) from (50, 75), appended to job: a jump every 700th record, the
// arc record arcAt(x, y) every 301st, a line every fifth and a move else.
template <typename ArcAt>
void AppendPenWalk(std::vector<TVectorRecord>& job, unsigned seed, ArcAt arcAt) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> step(-0.3f, 0.3f), anywhere(5, 95);
  float x = 50, y = 75;
  for (int i = 0; i < 12000; ++i) {
    if (i % 700 == 0) {
      x = anywhere(rng), y = 50 + anywhere(rng) / 2;
      job.push_back({11, x, y, 0});
    } else if (i % 301 == 0) {
      job.push_back(arcAt(x, y));
    } else {
      x = std::clamp(x + step(rng), 1.0f, 99.0f), y = std::clamp(y + step(rng), 51.0f, 99.0f);
      job.push_back({uint8_t(i % 5 == 0 ? 12 : 10), x, y, 0});
    }
  }
}

// The pixels of the drawing area's upper half, where the pen walk lies (away
// from the prompt line and the progress bar).
inline std::vector<uint32_t> UpperHalfPixels() {
  const int top = DrawingArea.y1, bottom = (DrawingArea.y1 + DrawingArea.y2) / 2;
  const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
  return std::vector<uint32_t>(fb.pixels.begin() + ptrdiff_t(top) * fb.width,
                               fb.pixels.begin() + ptrdiff_t(bottom) * fb.width);
}

inline void WriteJob(const fs::path& path, const std::vector<TVectorRecord>& records) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
}

inline TPlotterSettings DefaultSettings() {
  TPlotterSettings s;
  MakePlotterSettingsDefaults(s);
  return s;
}

// The settings each variant's golden is made with: the separator and unit
// its settings check asks for, a park position and a lift height.
inline TPlotterSettings VariantSettings(THpglVariant v) {
  TPlotterSettings s = DefaultSettings();
  s.ParkX = 5.0f;
  s.ParkY = 5.0f;
  s.LiftHeight = 2.0f;
  if (v == 8 || v == 16) s.CoordSeparator = ',';
  if (v == 10) {
    s.CoordSeparator = ',';
    s.PlotterUnit = 0.001f;
  }
  if (v == 4) s.PlotterUnit = 0.0025f;
  return s;
}

// A headless screen whose program folder holds the parameter image with
// defaults (block 2) and the export folder (block 11) pointing at it.
class HpglTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ParamImage;
    ParamImage = new TParameterImage{};
    WritePlotterSettingsDefaults();
    StoreExportFolderOf(plat::DosPathOf(screen_.Dir().string()) + "\\X");
    savedEscape_ = PlotterEscapeHook;
    PlotterEscapeHook = [] { return false; };
  }
  void TearDown() override {
    PlotterEscapeHook = savedEscape_;
    ErrorCode = 0;
    delete ParamImage;
    ParamImage = saved_;
  }
  // One run of the variant on the settings over the records, into OUT.TXT;
  // the arc variants fit arcs as the writer does. Returns the file.
  std::string Run(THpglVariant variant, const TPlotterSettings& settings, const std::vector<TVectorRecord>& job) {
    WriteJob(screen_.Dir() / "JOB.TMP", job);
    THpglJobState* st = new THpglJobState;
    InitHpglJobState(*st, variant, settings);
    st->outputName = "OUT.TXT";
    std::string input = "JOB.TMP";
    if (variant == 4 || variant == 9 || variant == 14) input = FitArcsForHpgl(input);
    RunHpglJob(*st, input);
    delete st;
    return screen_.ReadFile("OUT.TXT");
  }
  std::string Transcript() const { return screen_.ReadFile("transcript.txt"); }

  uitest::TScreen screen_;
  TParameterImage* saved_ = nullptr;
  bool (*savedEscape_)() = nullptr;
};

// hp2xx reads the HP-GL file `input` of `dir` and writes its own HP-GL with
// the range preset so that it keeps absolute units: every pen point it writes
// lies within one plotter unit (0.025 mm) of a point of the fixture job or of
// the origin.
inline void ExpectHp2xxPenPointsAtFixturePoints(const fs::path& dir, const std::string& input) {
  const fs::path out = dir / "hp2xx.hpgl";
  const int rc = RunProgram({"hp2xx", "-q", "-t", "-m", "hpgl", "-x", "0", "-X", "101000", "-y", "0", "-Y", "2000",
                             "-f", out.string(), (dir / input).string()},
                            dir / "hp2xx.log");
  ASSERT_EQ(rc, 0) << ReadAll(dir / "hp2xx.log");
  std::vector<std::pair<double, double>> expected = {{0, 0}};
  for (const TVectorRecord& r : FixtureJob())
    if (r.type == 10 || r.type == 11 || r.type == 12) expected.push_back({r.x / 0.025, r.y / 0.025});
  const std::string text = ReadAll(out);
  static const std::regex kPoint(R"(P[UD](-?[0-9.]+),(-?[0-9.]+);)");
  int points = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPoint); it != std::sregex_iterator(); ++it) {
    const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
    bool near = false;
    for (const auto& [ex, ey] : expected) near = near || (std::fabs(x - ex) <= 1.0 && std::fabs(y - ey) <= 1.0);
    EXPECT_TRUE(near) << x << " " << y;
    ++points;
  }
  EXPECT_GT(points, 20) << text;
}

}  // namespace hpgltest
