// The character set as SOR programs from the font editor's export menu
// ("Module > Schrift-Editor", "Exportieren") and its overview of all
// glyphs ("Übersicht"): without a font message 390;
// with G1500010 chosen "Kuhlmann ZCOM" writes one program of glyph blocks
// and "Kuhlmann SOR" one program per glyph, each read back by the SOR
// interpreter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/sor_program.h"
#include "support/program_runner.h"

namespace charset_sor_run_test {

namespace {

using namespace torvtest;
using torvtest::script::Key;
using torvtest::script::Shot;

constexpr int kSideX = 900;
std::string Item(int i) { return Click(kSideX, 76 + 17 * i); }
constexpr int kChooseFont = 0, kExport = 16, kOverview = 19, kLeave = 24;
std::string Dos(const fs::path& p) { return plat::DosPathOf(p.string()); }
std::string NameIn(const fs::path& file) { return "text " + Dos(file) + "\n" + Pause(50) + Key("Enter"); }
// Line k (from 1) of the export menu opened at the side menu's item.
std::string ExportLine(int k) { return Item(kExport) + Click(kSideX + 20, 76 + 17 * kExport - 32 + 30 + 21 * (k - 1)); }

TEST(CharSetSorRun, TheFontEditorWritesTheCharacterSet) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  s += Item(kExport) + Shot(home, "1-menu.png") + Key("Esc");
  s += ExportLine(2) + Shot(home, "2-nofont.png") + Key("Enter");
  s += Item(kOverview) + Key("Enter");
  // The index lists FUTURAL, G1500010, SCRIPTS; the chooser opens on the first.
  s += Item(kChooseFont) + Key("Down") + Key("Enter");
  s += ExportLine(3) + NameIn(home.Path() / "ROMAN.SOR") + Shot(home, "3-zcom.png");
  s += ExportLine(2) + NameIn(home.Path() / "AB.SOR") + Pause(5000) + Shot(home, "4-sor.png");
  s += Item(kOverview) + Pause(100) + Shot(home, "5-table.png");
  s += Item(kLeave) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  // The export and the overview, both without a font.
  size_t refusals = 0;
  for (size_t at = transcript.find("Kein Zeichensatz ausgewählt"); at != std::string::npos;
       at = transcript.find("Kein Zeichensatz ausgewählt", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 2u) << transcript;
  // The one-file program: the blank's block first, then a block per glyph.
  const std::string program = ReadFile(home.Path() / "ROMAN.SOR");
  EXPECT_EQ(program.rfind("PR SPACE 10.00\r\nEND 2.5\r\n", 0), 0u) << program.substr(0, 200);
  EXPECT_NE(program.find("PR A 10.00\r\n"), std::string::npos);
  TSorRun read;
  read.pollEscape = false;
  InterpretSorProgram("PR MAIN\r\nCALL A\r\nEND\r\n" + program, read);
  EXPECT_EQ(read.result, kSorOk);
  EXPECT_GT(read.records.size(), 2u) << "the glyph A drawn";
  // One program per glyph, named by the chosen name and the glyph.
  for (const char* name : {"AB_____A.SOR", "AB____Z7.SOR", "AB____Ka.SOR"}) {
    SCOPED_TRACE(name);
    const std::string glyph = ReadFile(home.Path() / name);
    ASSERT_FALSE(glyph.empty());
    TSorRun one;
    one.pollEscape = false;
    InterpretSorProgram(glyph, one);
    EXPECT_EQ(one.result, kSorOk);
    EXPECT_GT(one.records.size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "AB.SOR")) << "the chosen file itself is removed";
  // TORV_TRIAL_SHOTS=folder keeps the screenshots there.
  KeepTrialShots(home.Path());
}

}  // namespace

}  // namespace charset_sor_run_test
