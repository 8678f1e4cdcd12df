// The settings window through the real menus ("Extras" -> "Einstellungen"):
// what its pages leave in "TORV.PAR", the layer files and the journal, the
// screen they rebuild, and that Esc on every page leaves the settings as
// they were.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "frame/param_file.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"

namespace settings_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::Shot;
using script::Typed;

// The menu bar title "Extras" and its side menu's first line; the window's tabs.
const std::string kExtras = Click(292, 8) + Key("Esc");
const std::string kOpenSettings = kExtras + Click(920, 76);
constexpr int kTabY = 182;
constexpr int kTabX[6] = {280, 372, 465, 558, 651, 744};
std::string Tab(int n) { return Click(kTabX[n], kTabY); }

std::string Block(const std::string& params, int16_t block) {
  return params.substr(size_t(GetParamBlockOffset(block)), kParamBlockSizes[block]);
}
template <typename T>
T ParamAt(const std::string& params, int16_t block, int at) {
  T v;
  std::memcpy(&v, params.data() + GetParamBlockOffset(block) + at, sizeof v);
  return v;
}
int CountLines(const std::string& text, const std::string& start) {
  int n = 0;
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
    n += at == 0 || text[at - 1] == '\n';
  return n;
}

// A program folder after one run, with 40 layers and a record on layer 25.
void PrepareHome(const TempFolder& home) {
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
  const int16_t layers = 40;
  PutParamBytes(home.Path(), 3, 60, std::string(reinterpret_cast<const char*>(&layers), 2));
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
  PutParamBytes(home.Path(), 3, 63, std::string(1, '\x01'));  // menu style "Text"
  for (int n = 0; n < 40; ++n) ASSERT_TRUE(fs::exists(home.Path() / ("Layer" + std::to_string(n) + ".TMP"))) << n;
  std::string record(13, '\0');
  record[0] = 11;
  WriteFile(home.Path() / "Layer25.TMP", record);
}

TEST(SettingsRun, PagesStoreTheirSettingsAndRebuildTheScreen) {
  TempFolder home;
  PrepareHome(home);
  const std::string journalBefore = ReadFile(home.Path() / "MENUREC.TXT");
  std::string s = StartScript() + kExtras + Shot(home, "before.png") + Click(920, 76);
  // Page 0: arc resolution, curve points and colours as shown, both grid
  // steps 0, the cursor circle 2.5 mm; OK.
  s += Key("Enter") + Key("Enter") + Key("Enter") + Typed("0") + Typed("0") + "wait 1\ntext 2.5\n" + Key("F1");
  // Page 2: 20 layers while layer 25 holds a record: refused (the error box).
  s += Tab(2) + "wait 1\ntext 20\n" + Key("F1") + Key("Enter");
  // Page 2 again: 30 layers, the menu style "ICON", no rulers; OK.
  s += Tab(2) + "wait 1\ntext 30\n" + Key("Enter") + Key("Down") + Key("Enter") + "wait 1\ntext n\n" + Key("F1");
  // Page 1 stored as it stands.
  s += Tab(1) + Key("F1");
  s += Key("Esc") + Shot(home, "after.png") + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);

  const std::string params = ReadFile(home.Path() / "TORV.PAR");
  ASSERT_EQ(params.size(), size_t(kParamImageSize));
  EXPECT_FLOAT_EQ(ParamAt<float>(params, 3, 0), 0.0001f) << "grid step x of 0";
  EXPECT_FLOAT_EQ(ParamAt<float>(params, 3, 4), 0.0001f) << "grid step y of 0";
  EXPECT_FLOAT_EQ(ParamAt<float>(params, 3, 53), 2.5f);
  EXPECT_EQ(ParamAt<int16_t>(params, 3, 60), 30);
  EXPECT_EQ(ParamAt<uint8_t>(params, 3, 63), 2) << "menu style ICON";
  EXPECT_EQ(ParamAt<uint8_t>(params, 3, 85), 0) << "rulers off";

  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Layer mit Daten k\xC3\xB6nnen nicht entfallen"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFile(home.Path() / "Layer25.TMP").size(), 13u) << "the layer with data stays";
  for (int n = 0; n < 30; ++n) EXPECT_TRUE(fs::exists(home.Path() / ("Layer" + std::to_string(n) + ".TMP"))) << n;
  for (int n = 30; n < 40; ++n) EXPECT_FALSE(fs::exists(home.Path() / ("Layer" + std::to_string(n) + ".TMP"))) << n;

  // The start writes 9800-9802 once; the stored screen and switch pages
  // once more.
  const std::string journal = ReadFile(home.Path() / "MENUREC.TXT");
  const std::string added = journal.substr(journalBefore.size());
  EXPECT_EQ(CountLines(added, "#9800 : EPar"), 2) << added;
  EXPECT_EQ(CountLines(added, "#9801 : EPar"), 2) << added;
  EXPECT_EQ(CountLines(added, "#9802 : FPar"), 2) << added;
  EXPECT_NE(added.find(" EX=0.000 EY=0.000 CK=2.500"), std::string::npos) << added;

  // Rulers gone from the top of the drawing area; the side menu in the
  // icon style.
  const TPicture before = ReadPng(home.Path() / "before.png");
  const TPicture after = ReadPng(home.Path() / "after.png");
  ASSERT_GT(before.width, 0);
  ASSERT_GT(after.width, 0);
  EXPECT_GT(CountChanged(before, after, 60, 52, 700, 64), 500) << "the top ruler";
  EXPECT_GT(CountChanged(before, after, 856, 52, 1023, 400), 500) << "the side menu in icon style";
}

TEST(SettingsRun, EscOnEveryPageLeavesTheSettingsByteForByte) {
  TempFolder home;
  PrepareHome(home);
  const std::string before = ReadFile(home.Path() / "TORV.PAR");
  std::string s = StartScript() + kOpenSettings;
  s += "wait 1\ntext 5\n" + Key("Enter") + Key("Esc");        // page 0
  s += Tab(1) + "wait 1\ntext j\n" + Key("Esc");              // page 1
  s += Tab(2) + "wait 1\ntext 20\n" + Key("Esc");             // page 2
  s += Tab(3) + "wait 1\ntext 40\n" + Key("Esc");             // page 3
  s += Tab(4) + "wait 1\ntext 50\n" + Key("Esc");             // page 4
  s += Tab(5) + Key("Esc");                                   // the layer panel
  s += Key("Esc") + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::string after = ReadFile(home.Path() / "TORV.PAR");
  ASSERT_EQ(after.size(), before.size());
  // The start and the exit keep their run clock in block 0 (bytes 49-56).
  std::string b0Before = Block(before, 0), b0After = Block(after, 0);
  for (int i = 49; i <= 56; ++i) b0Before[size_t(i)] = b0After[size_t(i)] = 0;
  EXPECT_EQ(b0After, b0Before);
  EXPECT_EQ(Block(after, 3), Block(before, 3));
  EXPECT_EQ(Block(after, 71), Block(before, 71));
  EXPECT_EQ(Block(after, 7), Block(before, 7)) << "the compensation page";
  EXPECT_EQ(ReadFile(home.Path() / "Layer25.TMP").size(), 13u);
  EXPECT_TRUE(fs::exists(home.Path() / "Layer39.TMP"));
}

}  // namespace

}  // namespace settings_run_test
