// A text job left in the program folder is checked at the start: its bad
// values are repaired and their number shown.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "frame/text_records.h"
#include "support/program_runner.h"
#include "support/text_lines.h"

namespace text_job_run_test {

namespace {

using namespace torvtest;

// The braces zero the whole line before its parameters are filled, so no stray bytes reach the job
// file, which takes the struct as raw memory. The default parameters must pass the start check
// without a repair, because the test counts only the values it spoils afterwards.
TTextLine SoundLine(const char* text) {
  TTextLine line{};
  line.params = torvtest::DefaultTextLine(text);
  return line;
}

// The expected count is the sum over the head and both lines: 1 for widenPercent, 2 for the
// height, 1 each for alignment and layer, so 5. The file is the head followed directly by the
// lines, and lineCount must match the two appended. The size is asserted before the copies because
// they read at fixed offsets from the file's start. The casts hand the expectations plain values,
// since packed fields bind to no reference. The text is compared over 5 bytes, the length byte 4
// and the letters of "Welt", which shows that repairing a line's neighbouring fields leaves its
// text alone.
TEST(TextJobRun, AFirstStartRepairsALeftJobAndShowsTheCount) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  TTextJobHead head{};
  head.largerPercent = 150;
  head.smallerPercent = 75;
  head.raisePercent = 50;
  head.lowerPercent = 50;
  head.widenPercent = 0.5f;  // 1 repair: below 1 (0 is unset and takes the default unsaid)
  head.italicSlant = 10;
  head.wordSpaceFactor = 1;
  head.unusedPercent = 110;
  head.spacingPercent = 150;
  head.verticalSlant = 10;
  head.numberField = 1;
  head.lineCount = 2;
  TTextLine first = SoundLine("Hallo");
  first.params.height = std::numeric_limits<float>::quiet_NaN();  // 2 repairs
  TTextLine second = SoundLine("Welt");
  second.params.alignment = 77;  // 1 repair
  second.params.layer = 99;      // 1 repair
  std::string job(reinterpret_cast<const char*>(&head), sizeof head);
  job.append(reinterpret_cast<const char*>(&first), sizeof first);
  job.append(reinterpret_cast<const char*>(&second), sizeof second);
  WriteFile(home.Path() / "HS01.TMP", job);

  TRunResult run = RunHeadless(home, Pause(1500) + "key Enter\n" + StartScript() + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("msgbox|TORV|Ungültige Daten\\n5 Einträge bereinigt"), std::string::npos) << transcript;

  const std::string after = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_GE(after.size(), sizeof head + 2 * sizeof first);
  TTextJobHead h;
  memcpy(&h, after.data(), sizeof h);
  EXPECT_EQ(float(h.widenPercent), 100.0f);
  EXPECT_EQ(int(h.lineCount), 2);
  TTextLine l1, l2;
  memcpy(&l1, after.data() + sizeof h, sizeof l1);
  memcpy(&l2, after.data() + sizeof h + sizeof l1, sizeof l2);
  EXPECT_EQ(float(l1.params.height), 10.0f);
  EXPECT_EQ(int(l2.params.alignment), int(kAlignCentreBottom));
  EXPECT_EQ(int(l2.params.layer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(l2.params.text), 5), std::string("\x04Welt"));
}

}  // namespace

}  // namespace text_job_run_test
