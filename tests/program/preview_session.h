// What the sessions of the tool path preview share: the side menu's rows,
// the method block of the rows machined, and the program folder started
// once and prepared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "paths/tool_files.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"

namespace previewrun {

// Row i of the side menu.
inline std::string SideItem(int i) { return torvtest::Click(920, 76 + 17 * i) + torvtest::Pause(300); }

// The guide's popup list: entry n (1-based) from y 78 in rows of 21 pixels.
inline std::string GuideEntry(int n) { return torvtest::Click(100, 78 + 21 * (n - 1)); }

// A session from the main screen, layer 0 current: "Extras > Navigation",
// the chooser's third guide ("Stempel"), afterGuide, then "next" eight times
// to the guide's preview step, which opens the extended preview.
inline std::string StampGuidePreview(const std::string& afterGuide = "") {
  std::string s = torvtest::StartScript() + "wait 10\n" + torvtest::Click(10, 61);
  s += torvtest::Click(292, 8) + torvtest::script::Key("Esc") + torvtest::Click(920, 110) + torvtest::Click(200, 78 + 21 * 2);
  s += afterGuide;
  for (int i = 0; i < 8; ++i) s += GuideEntry(12);
  return s + GuideEntry(9) + torvtest::Pause(300);
}

// The method block (17): rows 0 .. rows - 1 hold the tools of their number
// with method '2', the other rows none; the clearing given, ground 'S',
// direction 'V'.
inline void PutMethodRows(const std::filesystem::path& home, int rows, char clearing) {
  TMethodSettings m;
  std::memset(&m, 0, sizeof m);
  for (int i = 0; i < kMethodRows; ++i) m.rows[i] = TMethodRowEntry{int16_t(i < rows ? i : -1), '2'};
  m.clearingMethod = clearing;
  m.groundLetter = 'S';
  m.directionLetter = 'V';
  torvtest::PutParamBytes(home, 17, 0, &m, sizeof m);
}

// The shipped files, a first start closed at once, then the folder
// prepared; the first start's result.
inline torvtest::TRunResult FirstStartThenPrepared(const torvtest::TempFolder& home,
                                                   const std::function<void(const std::filesystem::path&)>& prepare) {
  torvtest::CopyShippedFiles(home.Path());
  const torvtest::TRunResult first = torvtest::RunHeadless(home, torvtest::StartScript() + "close\n");
  prepare(home.Path());
  return first;
}

// The folder started and prepared as above, then the script run in it: the
// test stops unless both runs ended by themselves with 0.
inline void RunPrepared(const torvtest::TempFolder& home,
                        const std::function<void(const std::filesystem::path&)>& prepare, const std::string& script) {
  ASSERT_TRUE(FirstStartThenPrepared(home, prepare).finished);
  const torvtest::TRunResult run = torvtest::RunHeadless(home, script);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
}

// A suite whose sessions run once in one program folder: the folder started
// and prepared, the preview session, the direct milling of layer 20 (run by
// the suite); every case stops unless each ended by itself with 0.
template <typename Suite>
class PreviewSuite : public ::testing::Test {
 protected:
  // The folder started and prepared, then the preview script run in it;
  // returns the folder of the trial shots.
  static std::filesystem::path StartWithPreview(
      const std::function<void(const std::filesystem::path&)>& prepare,
      const std::function<std::string(const std::filesystem::path&)>& previewScript) {
    home_ = std::make_unique<torvtest::TempFolder>();
    first_ = FirstStartThenPrepared(*home_, prepare);
    const std::filesystem::path shots = torvtest::TrialShotsFolder(home_->Path());
    preview_ = torvtest::RunHeadless(*home_, previewScript(shots));
    return shots;
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override {
    for (const torvtest::TRunResult* r : {&first_, &preview_, &milling_}) {
      ASSERT_TRUE(r->finished);
      ASSERT_EQ(r->exitCode, 0);
    }
  }
  inline static std::unique_ptr<torvtest::TempFolder> home_;
  inline static torvtest::TRunResult first_, preview_, milling_;
};

}  // namespace previewrun
