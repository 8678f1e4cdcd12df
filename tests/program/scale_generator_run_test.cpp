// The scale generator in the real torv: "Bemaßen > Skala" on a first start
// and the close message leave "HS07.TMP" holding the default ruler.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "frame/text_records.h"
#include "support/program_runner.h"
#include "text/scale_params.h"

namespace scale_generator_run_test {

namespace {

using namespace torvtest;

// "Bemaßen > Skala" (page 9, line 12).
std::string OpenScaleGenerator() { return Click(165, 8) + Click(200, 222) + Pause(100); }

TEST(ScaleGeneratorRun, CloseMessageLeavesTheDefaultRulerInTheWorkFile) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const std::string script = StartScript() + OpenScaleGenerator() + "shot " + (home.Path() / "ruler.png").string() +
                             "\nclose\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  const std::string bytes = ReadFile(home.Path() / "HS07.TMP");
  ASSERT_EQ(500u + 11 * 160, bytes.size());
  int16_t mark = 0;
  std::memcpy(&mark, bytes.data() + 114, 2);
  EXPECT_EQ(440, mark);
  EXPECT_EQ(1, bytes[116]);
  for (int i = 0; i < 11; ++i) {
    TTextParams label;
    std::memcpy(&label, bytes.data() + 500 + 160 * i, sizeof label);
    EXPECT_FLOAT_EQ(10.0f * float(i), label.x) << i;
    EXPECT_FLOAT_EQ(10.0f, label.y) << i;
    EXPECT_EQ(90, label.alignment) << i;
  }
  EXPECT_EQ(std::string::npos, ReadFile(home.Path() / "transcript.txt").find("noch nicht"));
}

}  // namespace

}  // namespace scale_generator_run_test
