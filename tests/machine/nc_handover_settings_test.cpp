// The hand-over settings run with scripted clicks and keys over block 14:
// the target menu and its mark, the pages that set the program and the data
// file, "Pfad löschen", and the WinPC-NC paths from the registry file.
#include "machine/nc_handover_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/main_window.h"
#include "frame/param_file.h"
#include "machine/nc_settings.h"
#include "platform/files.h"
#include "platform/registry_file.h"
#include "tests/ui/ui_screen.h"

namespace nc_handover_settings_test {

namespace {

namespace fs = std::filesystem;

constexpr int16_t kStartX = 100, kStartY = 400;

class HandoverSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = ParamImage;
    image_ = std::make_unique<TParameterImage>();
    ParamImage = image_.get();
    MakeNcSettingsDefaults(settings_, "C:\\");
    StoreNcSettings(settings_);
    fs::create_directories(screen_.Dir() / "prog");
    fs::create_directories(screen_.Dir() / "out");
    std::ofstream(screen_.Dir() / "prog" / "CTL.EXE") << "#!/bin/sh\n";
    MouseX = kStartX;
    MouseY = kStartY;
  }
  void TearDown() override { ParamImage = kept_; }
  static TNcSettings Stored() {
    TNcSettings s;
    LoadNcSettings(s);
    return s;
  }
  std::string Dos(const std::string& relative) const { return plat::DosPathOf((screen_.Dir() / relative).string()); }
  // The click on entry k of the menu (target -1) or of a target's page as it
  // is shown over the settings at the mouse position (x, y): entries
  // right-aligned in rows of 21 pixels below the title strip. The mouse then
  // rests there, where the next list opens.
  static std::string ClickEntry(const TNcSettings& s, int target, int k, int16_t& x, int16_t& y) {
    MouseX = x;
    MouseY = y;
    TPopupList list;
    if (target < 0) {
      BuildAutoExportMenu(list, s);
    } else {
      BuildHandoverPage(list, s, target);
    }
    const TPopupLayout l = LayOutPopupList(list, 21, 2);
    x = int16_t(l.right - 12);
    y = int16_t(l.top + 4 + 24 + (k - 1) * 21 + 10);
    MouseX = kStartX;
    MouseY = kStartY;
    return "wait 1\nclick " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  std::string Transcript() const { return screen_.ReadFile("transcript.txt"); }

  uitest::TScreen screen_;
  TParameterImage* kept_ = nullptr;
  std::unique_ptr<TParameterImage> image_;
  TNcSettings settings_{};
};

// A fresh record: target 0, the isel program shown missing under its default
// path, an empty data path, the feed line.
TEST_F(HandoverSettings, AFreshRecordShowsMissingProgramAndData) {
  EXPECT_EQ(int(settings_.HandoverTarget), 0);
  const THandoverPageLines lines = BuildHandoverPageLines(settings_, kHandoverIselNcp);
  ASSERT_EQ(lines.count, 3);
  EXPECT_EQ(lines.captions[0], "Program: C:\\Programme\\VazEzuz\\EtOpen.EXE");
  EXPECT_EQ(lines.states[0], kHandoverMissing);
  EXPECT_EQ(lines.captions[1], "Data: ");
  EXPECT_EQ(lines.states[1], kHandoverMissing);
  EXPECT_EQ(lines.captions[2], "Vorschub = 10.000 m/min");
  // Existing files are marked and shown by their path alone.
  TNcSettings s = settings_;
  WriteNcString(s.GPiloteProgramPath, 255, Dos("prog/CTL.EXE"));
  WriteNcString(s.LastNcFile, 255, Dos("out/TEIL.ISO"));
  const THandoverPageLines found = BuildHandoverPageLines(s, kHandoverGPilote);
  EXPECT_EQ(found.count, 2);
  EXPECT_EQ(found.captions[0], std::string(1, kHandoverFoundMark) + Dos("prog/CTL.EXE"));
  EXPECT_EQ(found.states[0], kHandoverFound);
  EXPECT_EQ(found.captions[1], std::string(1, kHandoverFoundMark) + Dos("out/TEIL.ISO"));
  EXPECT_EQ(found.states[1], kHandoverFound);
  EXPECT_EQ(BuildHandoverPageLines(s, kHandoverWinPcNcHpgl).captions[2], "Pfad l\x94schen");
}

// The menu lists the seven targets and marks the current one; a choice is
// stored and opens its page; a cancel stores nothing.
TEST_F(HandoverSettings, TheTargetMenuMarksTheCurrentTargetAndStoresTheChoice) {
  const char* captions[] = {"Auto - Export",      "isel - Editask",  "Charlyrobot GPilote", "isel - REMOTE",
                            "WinPC-NC + DIN/ISO", "WinPC-NC + HPGL", "BEAMICON"};
  TNcSettings marked = settings_;
  marked.HandoverTarget = 3;
  TPopupList list;
  BuildAutoExportMenu(list, marked);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(list.captions[i], captions[i]);
    EXPECT_EQ(list.states[i], i == 3 ? kHandoverMarked : 1) << i;
  }
  EXPECT_TRUE(list.captions[7].empty());

  int16_t x = kStartX, y = kStartY;
  uitest::Script(screen_, "key Esc\n");
  RunAutoExportMenu();
  EXPECT_EQ(int(Stored().HandoverTarget), 0);
  const std::string beamicon = ClickEntry(settings_, -1, 7, x, y);
  uitest::Script(screen_, beamicon + "wait 1\nkey Esc\n");
  MouseX = kStartX;
  MouseY = kStartY;
  RunAutoExportMenu();
  EXPECT_EQ(int(Stored().HandoverTarget), 6);
}

// A page: entry 1 takes the program from the open dialog, entry 2 the data
// file from the save dialog, each stored at once; a cancelled data dialog
// keeps the data file.
TEST_F(HandoverSettings, APageSetsProgramAndDataAndACancelKeepsThem) {
  // The program's path is the longest line, so the page keeps its width
  // once it is set.
  std::ofstream(screen_.Dir() / "prog" / "CONTROLLER.EXE") << "#!/bin/sh\n";
  const std::string program = Dos("prog/CONTROLLER.EXE");
  int16_t x = kStartX, y = kStartY;
  TNcSettings expected = settings_;
  std::string script = ClickEntry(expected, kHandoverGPilote, 1, x, y) + "text " + program + "\nkey Enter\n";
  WriteNcString(expected.GPiloteProgramPath, 255, program);
  script += ClickEntry(expected, kHandoverGPilote, 2, x, y) + "text " + Dos("out/T") + "\nkey Enter\n";
  WriteNcString(expected.LastNcFile, 255, Dos("out/T.ISO"));
  script += ClickEntry(expected, kHandoverGPilote, 2, x, y) + "key Esc\n";
  script += "wait 1\nkey Esc\n";
  uitest::Script(screen_, script);
  EditGPilotePaths();
  const TNcSettings s = Stored();
  EXPECT_EQ(ReadNcString(s.GPiloteProgramPath, 255), program);
  const std::string data = ReadNcString(s.LastNcFile, 255);
  EXPECT_EQ(data.rfind(Dos("out/T"), 0), 0u) << "the data file, kept after the cancelled dialog: " << data;
}

// WinPC-NC: a missing program asks whether to look for it (no: nothing);
// "Pfad löschen" empties program and data path, stored when the page ends.
TEST_F(HandoverSettings, ClearingTheWinPcNcPathsStoresThemEmpty) {
  WriteNcString(settings_.WinPcNcProgramPath, 255, Dos("prog/FEHLT.EXE"));
  WriteNcString(settings_.LastNcFile, 255, Dos("out/WINPCNC.TMP"));
  StoreNcSettings(settings_);
  int16_t x = kStartX, y = kStartY;
  uitest::Script(screen_, "key n\n" + ClickEntry(settings_, kHandoverWinPcNcDin, 3, x, y) + "wait 1\nkey Esc\n");
  EditWinPcNcPaths();
  EXPECT_NE(Transcript().find("WinPC-NC - Pfad suchen J/N?"), std::string::npos) << Transcript();
  const TNcSettings s = Stored();
  EXPECT_EQ(ReadNcString(s.WinPcNcProgramPath, 255), "");
  EXPECT_EQ(ReadNcString(s.LastNcFile, 255), "");
}

// The registry's install path fills both WinPC-NC paths on a yes; a no, a
// missing value or a path to no file changes nothing.
TEST_F(HandoverSettings, TheRegistryPathFillsTheWinPcNcPathsOnAYes) {
  EXPECT_EQ(ReadWinPcNcInstallPath(), "") << "no registry file: empty";
  std::ofstream(screen_.Dir() / plat::kRegistryFileName)
      << "HKEY_CURRENT_USER\\Software\\Other\\EXEPath=C:\\x.exe\r\n"
      << "hkey_current_user\\software\\blsoft\\winpc-nc\\EXEPath=" << Dos("prog/CTL.EXE") << "\r\n";
  EXPECT_EQ(ReadWinPcNcInstallPath(), Dos("prog/CTL.EXE"));

  const struct {
    const char* answer;
    bool filled;
  } cases[] = {{"key n\n", false}, {"key y\n", true}};
  for (const auto& c : cases) {
    TNcSettings s = settings_;
    WriteNcString(s.WinPcNcProgramPath, 255, "");
    uitest::Script(screen_, c.answer);
    FindWinPcNcPaths(s);
    EXPECT_EQ(ReadNcString(s.WinPcNcProgramPath, 255), c.filled ? Dos("prog/CTL.EXE") : "") << c.answer;
    EXPECT_EQ(ReadNcString(s.LastNcFile, 255), c.filled ? Dos("prog") + "\\WINPCNC.TMP" : "") << c.answer;
  }
  std::ofstream(screen_.Dir() / plat::kRegistryFileName)
      << "HKEY_CURRENT_USER\\Software\\BLSoft\\WinPC-NC\\EXEPath=" << Dos("prog/FEHLT.EXE") << "\n";
  TNcSettings s = settings_;
  WriteNcString(s.WinPcNcProgramPath, 255, "");
  uitest::Script(screen_, "key y\n");
  FindWinPcNcPaths(s);
  EXPECT_EQ(ReadNcString(s.WinPcNcProgramPath, 255), "") << "a path to no file is not taken";
}

}  // namespace

}  // namespace nc_handover_settings_test
