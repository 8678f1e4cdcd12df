// The photo milling window's popups and guide in a headless window, driven
// by scripted clicks on their entries (1024 x 768): the line popup raises a
// cell below four tip widths on leaving, a cancelled popup leaves block 27
// as it was and computes nothing, a dot popup left with flank angle 0 is
// refused with message 2359, and the guide's export step before any path
// goes back to the computing step. "Bahnen in Layer" without paths says so.
#include "raster/photo_milling_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "commands/icon_panel.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "ui/help_texts.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "relief_core/relief_test_support.h"
#include "support/contour_checker.h"
#include "support/host_files.h"

namespace photo_milling_window_test {

class PhotoWindowTest : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "raster" / "make_photo_reliefs.py").string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, {dir_.string(), "BLACK"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    Put("RELAR0.TMR", Get("BLACK.TMR"));
  }
  void TearDown() override {
    PhotoGuideStep = 0;
    ReliefWindowTest::TearDown();
  }
  static TPhotoMillingSettings Settings(int16_t method, float tipWidth, float angle, float cellFactor) {
    TPhotoMillingSettings s;
    FillPhotoMillingDefaults(s);
    s.method = method;
    s.tipWidth = tipWidth;
    s.flankAngle = angle;
    s.cellFactor = cellFactor;
    return s;
  }
  static std::string Block27() {
    std::string b(sizeof(TPhotoMillingSettings), '\0');
    GetParamBlock(kPhotoMillingBlock, b.data(), uint16_t(b.size()));
    return b;
  }
  // Entry k of a popup standing at the window's top left corner.
  static std::string Entry(int k) {
    const std::string at = std::to_string(70) + " " + std::to_string(53 + 21 * (k - 1));
    return "move " + at + "\nclick " + at + " left\n";
  }
};

// Q 1 makes a cell of two tip widths: OK stores Q 4, and the paths are cut
// with cells of 4 x 0.5 = 2 mm.
TEST_F(PhotoWindowTest, TheLinePopupRaisesACellBelowFourTipWidths) {
  WritePhotoMillingSettings(Settings(kPhotoLine, 0.5f, 45.0f, 1.0f));
  Script(Entry(8));
  ASSERT_TRUE(RunPhotoMethod(0));
  TPhotoMillingSettings s{};
  ReadPhotoMillingSettings(s);
  EXPECT_NEAR(s.cellFactor, 4.0f, 1e-5);
  const std::string paths = Get("WLayer0.TMP");
  ASSERT_GT(paths.size(), 12u * 13);
  EXPECT_EQ(paths.substr(7 * 13 + 2, 8), "   2.000") << "the cell size record";
}

// Esc on the popup: false, block 27 byte for byte as it was, no path.
TEST_F(PhotoWindowTest, CancellingAPopupKeepsBlockTwentySevenAndComputesNothing) {
  for (int kind : {0, 1}) {
    WritePhotoMillingSettings(Settings(kind == 0 ? kPhotoDashes : kPhotoFineDots, 0.3f, 40.0f, 9.0f));
    const std::string before = Block27();
    std::filesystem::remove(dir_ / "WLayer0.TMP");
    Script("key Esc\n");
    EXPECT_FALSE(RunPhotoMethod(kind)) << kind;
    EXPECT_EQ(Block27(), before) << kind;
    EXPECT_FALSE(Exists("WLayer0.TMP")) << kind;
  }
}

// The dot popup allows 0 degrees; the run then refuses with message 2359
// and writes no path, the settings stay as confirmed.
TEST_F(PhotoWindowTest, ADotPopupLeftWithFlankAngleZeroIsRefused) {
  WritePhotoMillingSettings(Settings(kPhotoCoarseDots, 0.3f, 0.0f, 4.0f));
  Put("WLayer0.TMP", "");
  Script(Entry(8) + "wait 50\nkey Enter\n");
  EXPECT_FALSE(RunPhotoMethod(1));
  EXPECT_NE(Transcript().find("Bild zu klein oder ohne Kontrast"), std::string::npos) << Transcript();
  EXPECT_EQ(Get("WLayer0.TMP"), "");
  TPhotoMillingSettings s{};
  ReadPhotoMillingSettings(s);
  EXPECT_EQ(s.flankAngle, 0.0f);
}

// At the export step without a path the guide goes back to step 3
// (computing); Esc leaves it there.
TEST_F(PhotoWindowTest, TheGuidesExportBeforeAPathGoesBackToComputing) {
  ClearToolLayerFiles();
  PhotoGuideStep = 4;
  Script(Entry(5) + "wait 50\nkey Esc\n");
  EXPECT_EQ(RunPhotoMillingGuide(), 0);
  EXPECT_EQ(PhotoGuideStep, 3);
  // An entry out of its step does nothing: "Foto laden" at step 3.
  Script(Entry(1) + "wait 50\nkey Esc\n");
  EXPECT_EQ(RunPhotoMillingGuide(), 0);
  EXPECT_EQ(PhotoGuideStep, 3);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// The method menu's help row opens a topic that tells what the menu's
// methods do (the help goes to the editor's file, as byte 103 of block 0
// asks), not the text of another command; the menu then shows again.
TEST_F(PhotoWindowTest, TheMethodMenusHelpTellsTheMethods) {
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / kMenuTextFileName, dir_ / kMenuTextFileName,
                             std::filesystem::copy_options::overwrite_existing);
  OpenMenuTextFile();
  EnsureMenuTables();
  uint8_t block0[104] = {};
  GetParamBlock(0, block0, sizeof block0);
  block0[103] |= 1;
  PutParamBlock(0, block0, sizeof block0);
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT", dir_ / "TORVHILF.TXT",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string keptProgram = ProgramFolderName;
  ProgramFolderName = plat::ProgramFolder();
  const std::string topicFile = plat::HostPathOf(ProgramFolderName + "HILFTHEM.TXT");
  Script(Entry(4) + "wait 50\nkey Esc\nwait 50\nkey Esc\n");
  EXPECT_EQ(ShowPhotoMethodMenu(), 0);
  CloseMenuTextFile();
  ProgramFolderName = keptProgram;
  const std::string topic = torvtest::ReadHostFile(topicFile);
  ASSERT_TRUE(!topic.empty() && topic.find(kHelpNotFoundText) == std::string::npos) << topicFile << "\n" << topic;
  for (const char* word : {"Linien", "Punkte", "Schraffur"})
    EXPECT_NE(topic.find(word), std::string::npos) << word << "\n" << topic;
}

// A middle click on the help icon gives the program options menu here as
// in the main window: its first entry switches the start panel.
TEST_F(PhotoWindowTest, TheOptionsMenuIsOpenedInTheWindow) {
  uint8_t before[104] = {};
  GetParamBlock(0, before, sizeof before);
  MouseX = 200;  // the menu stands at the mouse: its first entry at (450, 237)
  MouseY = 232;
  Script("move 450 237\nclick 450 237 left\nwait 50\nkey Esc\n");
  RunPhotoCommand(7901);
  uint8_t after[104] = {};
  GetParamBlock(0, after, sizeof after);
  EXPECT_EQ(after[103] ^ before[103], 2) << "the start panel switch";
}

// "Bahnen in Layer" before any path is computed (no tool layer file holds
// paths) says that there is nothing to do and leaves the layers alone.
TEST_F(PhotoWindowTest, CopyingNoPathsIntoALayerSaysSo) {
  ClearToolLayerFiles();
  Script("key Enter\n");
  RunPhotoCommand(3123);
  EXPECT_EQ(MessageBoxes(), 1) << Transcript();
  EXPECT_NE(Transcript().find("Nichts zu bearbeiten (keine Daten)"), std::string::npos) << Transcript();
  EXPECT_EQ(LayerRecordCounts[CurrentLayer], 0);
}

// Commands of the main window that the photo window does not take (its
// icons: undo, the automatic export, the layer button) each say so once;
// a page code opens its page without a word.
TEST_F(PhotoWindowTest, MainWindowCommandsItDoesNotTakeAreSaid) {
  int boxes = 0;
  for (const uint16_t code : {632, 3189, 7926}) {
    Script("key Enter\n");
    RunPhotoCommand(code);
    EXPECT_EQ(MessageBoxes(), ++boxes) << code << "\n" << Transcript();
  }
  EXPECT_NE(Transcript().find("Nicht im Fotofr"), std::string::npos) << Transcript();
  RunPhotoCommand(9923);
  EXPECT_EQ(MessageBoxes(), boxes) << Transcript();
}

// "Anleitung" of the menu bar (7940) opens the help page of the current
// mode in the photo window as everywhere, not the "not here" box.
TEST_F(PhotoWindowTest, TheHelpPageOfTheModeOpensInTheWindow) {
  const int16_t keptVariant = VariantNumber;
  VariantNumber = 12;
  const std::string page = ModeHelpPageName(VariantNumber, VariantCode);
  ASSERT_FALSE(page.empty());
  std::filesystem::create_directories(dir_ / "help");
  torvtest::WriteHostFile(dir_ / "help" / page, "<html></html>");
  const int boxes = MessageBoxes();
  RunPhotoCommand(7940);
  VariantNumber = keptVariant;
  EXPECT_EQ(MessageBoxes(), boxes) << Transcript();
  EXPECT_NE(Transcript().find("open|" + (dir_ / "help" / page).string()), std::string::npos) << Transcript();
}

// The automatic run reads PCX and BMP pictures only: another picture is
// refused in words (26 with the name, 4973), a missing name with 2357, and
// the relief stays as it was.
TEST_F(PhotoWindowTest, TheAutomaticRunRefusesPicturesItCannotLoadInWords) {
  struct TCase {
    const char* picture;
    const char* told;
  } cases[] = {{"FOTO.GIF", "liest nur PCX und BMP"}, {"FOTO.JPG", "liest nur PCX und BMP"}, {"", "Keine Bilddatei"}};
  const std::string relief = Get("RELAR0.TMR");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.picture);
    TPhotoMillingSettings s = Settings(1, 0.5f, 30, 4);
    const size_t n = std::strlen(c.picture);
    s.pictureName[0] = uint8_t(n);
    std::memcpy(s.pictureName + 1, c.picture, n);
    WritePhotoMillingSettings(s);
    if (n > 0) Put(c.picture, "GIF89a");
    const int boxes = MessageBoxes();
    Script("key Enter\n");
    EXPECT_FALSE(RunPhotoMillingFromSettings());
    EXPECT_EQ(MessageBoxes(), boxes + 1) << Transcript();
    EXPECT_NE(Transcript().rfind(c.told), std::string::npos) << Transcript();
    if (n > 0) {
      EXPECT_NE(Transcript().rfind(c.picture), std::string::npos) << Transcript();
    }
    EXPECT_EQ(Get("RELAR0.TMR"), relief);
  }
}

}  // namespace photo_milling_window_test
