// What the sessions of the tool path preview share: the side menu's rows,
// the method block of the rows machined, and the program folder started
// once and prepared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "paths/tool_files.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"

namespace previewrun {

// Row i of the side menu.
inline std::string SideItem(int i) { return torvtest::Click(920, 76 + 17 * i) + torvtest::Pause(300); }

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

}  // namespace previewrun
