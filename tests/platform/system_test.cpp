// System services: the virtual clock, outside programs, clipboard, the
// desktop opener, sounds and machine facts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/headless_folder.h"

namespace system_test {

namespace {

// Checks the process-wide services of plat by their effects: clock readings, child processes and
// the files they leave, clipboard content and the headless transcript. Tests that need a folder or
// the transcript take dir and Transcript() from the fixture's base; the parsers and machine facts
// run as plain tests. The clock lives in the shared plat::SystemState, so the test that moves its
// start and the TZ variable puts both back at its end. The clipboard steps build on what the step
// before left there, so their order matters.
class SystemServices : public torvtest::HeadlessFolderTest {};

// Turns a local time back into a time_t, so that two readings can be subtracted even across
// midnight or the end of a month. The struct tm counts years from 1900 and months from 0, and
// tm_isdst = -1 lets mktime find out whether summer time applies. Milliseconds are dropped.
time_t Seconds(const plat::TLocalTime& t) {
  tm parts{};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  parts.tm_isdst = -1;
  return mktime(&parts);
}

TEST_F(SystemServices, SleepingAdvancesTheVirtualClockWithoutWaiting) {
  // The steady clock does not depend on plat, so it shows the real time spent while the virtual
  // clock moves on by 10 s.
  auto realStart = std::chrono::steady_clock::now();
  uint32_t before = plat::TickMs();
  plat::TLocalTime t0 = plat::LocalTimeNow();
  plat::SleepMs(10000);
  uint32_t after = plat::TickMs();
  plat::TLocalTime t1 = plat::LocalTimeNow();
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
  // The unsigned difference stays right even if the millisecond counter wraps between the two
  // readings.
  EXPECT_GE(after - before, 10000u);
  EXPECT_LT(after - before, 10100u);
  double seconds = difftime(Seconds(t1), Seconds(t0));
  // Both times were cut to whole seconds: a sleep from 12.950 to 22.960 shows as 10, one from
  // 12.950 to 23.000 as 11.
  EXPECT_GE(seconds, 9.0);
  EXPECT_LE(seconds, 11.0);
}

TEST_F(SystemServices, BusyWaitingOnTheClockEnds) {
  uint32_t start = plat::TickMs();
  long reads = 0;
  // The number of reads bounds the loop, so a clock that stands still fails the test instead of
  // hanging it.
  while (plat::TickMs() - start < 20) {
    ASSERT_LT(++reads, 100000000L) << "the clock does not move";
  }
  // The hundredths of the time of day move as well.
  plat::TLocalTime first = plat::LocalTimeNow();
  reads = 0;
  // Compares for any change, not for a larger value, because the hundredths fall from 99 back to 0
  // at the turn of a second.
  while (plat::LocalTimeNow().millisecond / 10 == first.millisecond / 10) {
    ASSERT_LT(++reads, 100000000L) << "the time of day does not move";
  }
}

// The time of day read again and again (the delay loops) is the local time
// of each instant: across the turn of a second, a minute, a day and a year,
// back in time, and after the zone changed within the same second.
TEST_F(SystemServices, TheTimeOfDayFollowsEachSecondAndTheZone) {
  const char* keptZone = std::getenv("TZ");
  // Copied before the first setenv, which may invalidate the pointer from getenv. Afterwards
  // keptZone serves only as a null test, to tell an unset TZ from an empty one.
  const std::string kept = keptZone ? keptZone : "";
  const int64_t keptStart = plat::SystemState.startWallUs;
  struct TZoneCase {
    // A POSIX zone text counts hours west of Greenwich as positive. 1798761600 is midnight UTC, so
    // XYZ-2 reads 02:00 and ABC+5 still reads 19:00 of the day before.
    const char* zone;
    int64_t seconds;  // since 1970 UTC
    int hour, minute, second, day, year;
  };
  // The order of the rows matters: each is read right after the one before, so a broken-down time
  // wrongly kept from an earlier read shows up as a wrong field.
  const TZoneCase cases[] = {
      {"UTC0", 1796963415, 4, 30, 15, 11, 2026},       // 11.12.2026 04:30:15
      {"UTC0", 1796963416, 4, 30, 16, 11, 2026},       // the next second
      {"UTC0", 1796963459, 4, 30, 59, 11, 2026},
      {"UTC0", 1796963460, 4, 31, 0, 11, 2026},        // a new minute
      {"UTC0", 1796947199, 23, 59, 59, 10, 2026},      // back: the day before
      {"UTC0", 1798761599, 23, 59, 59, 31, 2026},      // the year's last second
      {"UTC0", 1798761600, 0, 0, 0, 1, 2027},          // and the next year
      {"XYZ-2", 1798761600, 2, 0, 0, 1, 2027},         // the same second two hours east
      {"ABC+5", 1798761600, 19, 0, 0, 31, 2026},       // and five hours west
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1782000000, 2, 0, 0, 21, 2026},  // summer time
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1798761600, 1, 0, 0, 1, 2027},   // winter time
  };
  for (const TZoneCase& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    // The first two milliseconds and the last one of the second; at 999 any rounding up would
    // already show the next second.
    for (int ms : {0, 1, 999}) {
      // Moves the start so that start plus elapsed virtual time lands on the wanted instant. The 5
      // us taken off place it just before that instant, so with ms = 0 the expected second appears
      // only if the clock itself moves at least that far by the time it is read.
      plat::SystemState.startWallUs = c.seconds * 1000000 + ms * 1000 - int64_t(plat::SystemState.virtualUs) - 5;
      const plat::TLocalTime t = plat::LocalTimeNow();
      const std::string where = std::string(c.zone) + " " + std::to_string(c.seconds) + " ms " + std::to_string(ms);
      EXPECT_EQ(t.hour, c.hour) << where;
      EXPECT_EQ(t.minute, c.minute) << where;
      EXPECT_EQ(t.second, c.second) << where;
      EXPECT_EQ(t.day, c.day) << where;
      EXPECT_EQ(t.year, c.year) << where;
      EXPECT_EQ(t.millisecond, ms) << where;
    }
  }
  // The loop uses EXPECT checks, which do not leave the test, so this restoring is reached after a
  // failed case too.
  plat::SystemState.startWallUs = keptStart;
  if (keptZone) setenv("TZ", kept.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST_F(SystemServices, LocalTimeIsAPlausibleDate) {
  plat::TLocalTime t = plat::LocalTimeNow();
  EXPECT_GE(t.year, 2024);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.day, 1);
  EXPECT_LE(t.day, 31);
  EXPECT_GE(t.weekday, 0);
  EXPECT_LE(t.weekday, 6);
  EXPECT_LE(t.hour, 23);
  EXPECT_LE(t.millisecond, 999);
}

// TORV_CLOCK: whole seconds since 1970 UTC, nothing else; a refused text
// leaves the start time alone.
TEST(FixedClock, ParsesWholeSecondsOnly) {
  struct TCase {
    const char* text;
    bool taken;
    int64_t us;
  };
  // The upper limit is the calendar's, not the integer's: 253402300799 seconds are about 2.5e17
  // us, well inside int64_t, yet one second more is refused.
  const TCase cases[] = {
      {"1796963415", true, 1796963415000000},
      {"0", true, 0},
      {"253402300799", true, 253402300799000000},  // the last second of 9999
      {"253402300800", false, 7},
      {"99999999999999999999999", false, 7},  // would overflow
      {"-5", false, 7},
      {"12x", false, 7},
      {" 12", false, 7},
      {"1.5", false, 7},
      {"", false, 7},
      {nullptr, false, 7},
  };
  for (const TCase& c : cases) {
    // No accepted row yields 7, so a refused text that still wrote its result would be noticed.
    int64_t us = 7;
    EXPECT_EQ(plat::ParseFixedClock(c.text, us), c.taken) << (c.text ? c.text : "null");
    EXPECT_EQ(us, c.us) << (c.text ? c.text : "null");
  }
}

// Quotes keep blanks together and are themselves removed, also in the middle of a word, so a"b c"d
// is the one argument ab cd. An empty pair gives an empty argument, and an open quote runs to the
// end of the line.
TEST(CommandLines, SplitIntoArguments) {
  struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  spaced \t out  ", {"spaced", "out"}},
      {"\"C:\\Program Files\\x.exe\" -f \"a b\"", {"C:\\Program Files\\x.exe", "-f", "a b"}},
      {"a\"b c\"d", {"ab cd"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"prog \"open end", {"prog", "open end"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::SplitCommandLine(c.line), c.args) << c.line;
}

TEST_F(SystemServices, ProgramsRunWithoutAShellAndReportTheirExitCode) {
  // The program's own exit code comes back, while -1 stands for a line that is empty or names no
  // program that can be started.
  EXPECT_EQ(plat::RunCommandLineAndWait("true"), 0);
  EXPECT_EQ(plat::RunCommandLineAndWait("false"), 1);
  // Keeps whatever the failed starts print out of the test output; the text itself is not checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(plat::RunCommandLineAndWait("/nonexistent/torv-no-such-program"), -1);
  EXPECT_EQ(plat::RunCommandLineAndWait("torv-no-such-program-either arg"), -1);
  EXPECT_FALSE(plat::RunCommandLine("torv-no-such-program-either"));
  EXPECT_EQ(plat::RunCommandLineAndWait(""), -1);
  testing::internal::GetCapturedStderr();

  // Quoted arguments arrive whole, shell characters stay characters, and
  // Windows code page text reaches the system as UTF-8.
  std::string base = dir.string();
  // One call covers three paths: a quoted blank, a semicolon that a shell would take as the end of
  // the command, and the byte E4, which must become C3 A4 in the file name.
  EXPECT_EQ(plat::RunCommandLineAndWait("touch \"" + base + "/with space.txt\" " + base + "/a;b " + base +
                                        "/\xE4.txt"),
            0);
  EXPECT_TRUE(std::filesystem::exists(dir / "with space.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "a;b"));
  EXPECT_TRUE(std::filesystem::exists(dir / "\xC3\xA4.txt"));
  // This file would exist if the quoted path had been split at its blank.
  EXPECT_FALSE(std::filesystem::exists(dir / "with"));
}

TEST_F(SystemServices, StartedProgramRunsOnItsOwn) {
  std::string marker = (dir / "started").string();
  ASSERT_TRUE(plat::RunCommandLine("touch " + marker));
  // RunCommandLine gives no sign of when the program ends, so the test looks for the file up to
  // 500 times, 10 ms apart. It needs usleep because plat::SleepMs lets no real time pass.
  for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i) usleep(10000);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(SystemServices, ClipboardKeepsTextOrPicture) {
  std::string text;
  ASSERT_TRUE(plat::SetClipboardText("Ma\xDF 10 \x80"));
  ASSERT_TRUE(plat::GetClipboardText(text));
  EXPECT_EQ(text, "Ma\xDF 10 \x80");
  EXPECT_FALSE(plat::ClipboardHasPicture());

  plat::TPixelBlock block;
  block.width = 3;
  block.height = 2;
  block.pixels = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(plat::SetClipboardPicture(block));
  EXPECT_TRUE(plat::ClipboardHasPicture());
  // The clipboard holds one kind of content at a time, so setting the picture has replaced the
  // text.
  EXPECT_FALSE(plat::GetClipboardText(text));
  plat::TPixelBlock got;
  ASSERT_TRUE(plat::GetClipboardPicture(got));
  EXPECT_EQ(got.width, 3);
  EXPECT_EQ(got.height, 2);
  EXPECT_EQ(got.pixels, block.pixels);

  // A block whose pixels do not match its size is refused and changes nothing.
  plat::TPixelBlock bad;
  // A block of 4 by 4 needs 16 pixels and this one has 2. The picture of width 3 must still be
  // there after the refusal.
  bad.width = 4;
  bad.height = 4;
  bad.pixels = {1, 2};
  EXPECT_FALSE(plat::SetClipboardPicture(bad));
  ASSERT_TRUE(plat::GetClipboardPicture(got));
  EXPECT_EQ(got.width, 3);

  ASSERT_TRUE(plat::SetClipboardText("x"));
  EXPECT_FALSE(plat::ClipboardHasPicture());
  EXPECT_FALSE(plat::GetClipboardPicture(got));
}

TEST_F(SystemServices, HeadlessDesktopOpenerOnlyRecordsTheTarget) {
  EXPECT_TRUE(plat::OpenWithDesktop("/usr/share/doc/torv/Hilfe \xFC.html"));
  EXPECT_EQ(Transcript(), "open|/usr/share/doc/torv/Hilfe \xC3\xBC.html\n");
}

TEST_F(SystemServices, HeadlessSoundsArePlayedByNoOneButBeepsAreCounted) {
  EXPECT_FALSE(plat::PlaySoundAlias("Ding"));
  EXPECT_FALSE(plat::PlaySoundAlias("SystemStart"));
  EXPECT_FALSE(plat::StopSound());
  // Only the difference is checked, so beeps counted earlier in the process do no harm.
  int before = plat::BeepCount();
  plat::MessageBeep(-1);
  plat::MessageBeep(0);
  EXPECT_EQ(plat::BeepCount(), before + 2);
}

TEST(MachineFacts, MemoryAndExecutable) {
  // 64 shifted left by 20 bits is 64 MiB.
  EXPECT_GT(plat::TotalPhysicalMemory(), uint64_t(64) << 20);
  std::string exe = plat::ExecutableHostPath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe[0], '/');
  EXPECT_EQ(std::filesystem::path(exe).filename(), "test_platform");
  EXPECT_TRUE(std::filesystem::exists(exe));
}

}  // namespace

}  // namespace system_test
