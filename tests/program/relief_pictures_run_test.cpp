// Pictures and reliefs in the real program, headless, through the relief
// module's "Datei" page: "Bild als Relief" with a 24-bit BMP, an 8-bit GIF
// (pamtogif) and a JPEG (cjpeg, JFIF density 300 dpi), each named in the
// file dialog and its size form cancelled, read back by numpy against
// netpbm's decoding; "Relief als PCX" and "Relief als BMP" read back by
// pcxtoppm and bmptopnm; "Differenz" entry 1 against numpy's difference in
// mm and entry 4 making "Hintergr.TMH" the shifted relief. The screens go
// to TORV_TRIAL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace relief_pictures_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 45 lines.
constexpr int kPictureAsRelief = 3, kReliefAsPcx = 13, kReliefAsBmp = 14, kDifference = 16, kColourTable = 17,
              kFrameAsPicture = 18;
// Entry k of the popup opened by side menu line i (its title strip above).
std::string MenuEntry(int line, int k) { return Click(930, 76 + 17 * line + 6 + 21 * (k - 1)); }

class ReliefPicturesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    const TContourCheck made = Check({"fixtures", home_.Path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.out;
    PutLayoutArea100x50(home_.Path());
  }
  void TearDown() override {
    KeepTrialShots(home_, "pictures_",
                   {"RELAR0.TMR", "Hintergr.TMH", "OUT.PCX", "OUT.BMP", "FRAME.BMP", "before_frame.png", "transcript.txt"});
  }
  static TContourCheck Check(const std::vector<std::string>& args) {
    return RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_pictures.py").string(),
                           args);
  }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
  std::string TypedName(const char* name) const {
    return "text " + plat::DosPathOf(Path(name)) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
  }
  // "Bild als Relief" with the picture, the size form cancelled.
  TRunResult ImportPicture(const char* picture, const char* shot) {
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kPictureAsRelief) +
                    TypedName(picture) + Shot(home_, (std::string("form_") + shot).c_str()) + Key("Esc") + Pause(300) +
                    Shot(home_, shot) + "close\n" + Pause(300);
    return RunHeadless(home_, s);
  }
  TempFolder home_;
};

TEST_F(ReliefPicturesRun, PicturesBecomeReliefsAsNumpyReadsThem) {
  const struct {
    const char* picture;
    const char* mode;
    const char* zUnit;
    const char* stepX;
    const char* stepY;
  } cases[] = {
      {"PIC24.BMP", "x100", "0.0002", "0.254", "0.254"},          // 1000 / 3937 pixels a metre
      {"PIC8.GIF", "grey", "0.02", "2.5", "2.5"},                 // 41 x 20: the longer side 100 mm
      {"PIC.JPG", "x100", "0.0002", "0.0846667", "0.0846667"},    // 25.4 / 300 dpi
  };
  for (const auto& c : cases) {
    fs::remove(home_.Path() / "RELAR0.TMR");
    const std::string shot = std::string(c.picture) + ".png";
    const TRunResult run = ImportPicture(c.picture, shot.c_str());
    ASSERT_TRUE(run.finished) << c.picture;
    EXPECT_EQ(run.exitCode, 0) << c.picture;
    const TContourCheck check =
        Check({"import", Path("RELAR0.TMR"), Path(c.picture), c.mode, c.zUnit, c.stepX, c.stepY});
    EXPECT_EQ(check.exitCode, 0) << c.picture << ": " << check.out;
    const TPicture screen = ReadPng(home_.Path() / shot);
    EXPECT_EQ(screen.error, "") << c.picture;
    const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
    EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  }
}

TEST_F(ReliefPicturesRun, PicturesOutAndTheDifferenceWithTheBackground) {
  fs::copy_file(home_.Path() / "RELIEF.TMR", home_.Path() / "RELAR0.TMR", fs::copy_options::overwrite_existing);
  fs::copy_file(home_.Path() / "BACK.TMH", home_.Path() / "Hintergr.TMH", fs::copy_options::overwrite_existing);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
  s += SideItem(kReliefAsPcx) + TypedName("OUT.PCX") + SideItem(kReliefAsBmp) + TypedName("OUT.BMP");
  s += SideItem(kDifference) + Shot(home_, "difference_menu.png") + MenuEntry(kDifference, 1) + Pause(300);
  s += Shot(home_, "difference.png") + SideItem(kDifference) + MenuEntry(kDifference, 4) + Pause(300);
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));

  TContourCheck check = Check({"pcx", Path("RELIEF.TMR"), Path("OUT.PCX")});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  check = Check({"bmp", Path("RELIEF.TMR"), Path("OUT.BMP")});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // The relief is numpy's difference.
  check = Check({"combine", Path("RELAR0.TMR"), Path("RELIEF.TMR"), Path("BACK.TMH"), "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // Entry 4: the background is the difference moved 2 right and 2 up.
  check = Check({"shift", Path("Hintergr.TMH"), Path("RELAR0.TMR"), "2", "2"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  for (const char* shot : {"difference_menu.png", "difference.png"})
    EXPECT_EQ(ReadPng(home_.Path() / shot).error, "") << shot;
}

// "Rahmen als Bild", entry "Zeichenfläche": the BMP (8 bits, rows bottom-up,
// the screen's palette) is the drawing area as the screen showed it before
// the menu; neither the menu nor the file dialog is in the picture.
TEST_F(ReliefPicturesRun, TheDrawingAreaAsAPictureIsTheScreenBeforeTheMenu) {
  fs::copy_file(home_.Path() / "RELIEF.TMR", home_.Path() / "RELAR0.TMR", fs::copy_options::overwrite_existing);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + Shot(home_, "before_frame.png");
  s += SideItem(kFrameAsPicture) + MenuEntry(kFrameAsPicture, 2) + Pause(300) + TypedName("FRAME.BMP");
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));
  const TPicture before = ReadPng(home_.Path() / "before_frame.png");
  ASSERT_EQ(before.error, "");
  const std::string bmp = ReadFile(home_.Path() / "FRAME.BMP");
  ASSERT_GE(bmp.size(), 1078u);
  ASSERT_EQ(bmp.substr(0, 2), "BM");
  const auto le32 = [&bmp](size_t at) {
    return int32_t(uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
                   uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24);
  };
  // The relief module's drawing area of the 1024 x 768 screen: (35, 65)-(854, 767).
  const int width = le32(18), height = le32(22), x0 = 35, y0 = 65;
  ASSERT_EQ(width, 820);
  ASSERT_EQ(height, 703);
  const size_t row = (size_t(width) + 3) / 4 * 4;
  ASSERT_EQ(bmp.size(), 1078 + row * size_t(height));
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t index = uint8_t(bmp[1078 + size_t(height - 1 - y) * row + size_t(x)]);
      const uint8_t* entry = reinterpret_cast<const uint8_t*>(bmp.data()) + 54 + 4 * size_t(index);
      const uint32_t shown = before.At(x0 + x, y0 + y);
      const int dr = std::abs(int(shown >> 16 & 255) - entry[2]), dg = std::abs(int(shown >> 8 & 255) - entry[1]),
                db = std::abs(int(shown & 255) - entry[0]);
      differing += std::max({dr, dg, db}) > 24;
    }
  EXPECT_LT(differing, width * height / 200) << "pixels unlike the screen before the menu";
}

// A picture of a kind "Bild als Relief" does not read (its file dialog
// refuses the name), and pictures without a 256-colour palette given to
// "Farbtabelle BMP": each is told in a box, the relief stays and no table
// is written.
TEST_F(ReliefPicturesRun, PicturesItCannotReadAreTold) {
  fs::copy_file(home_.Path() / "RELIEF.TMR", home_.Path() / "RELAR0.TMR", fs::copy_options::overwrite_existing);
  const std::string relief = ReadFile(home_.Path() / "RELAR0.TMR");
  fs::copy_file(home_.Path() / "PIC24.BMP", home_.Path() / "PIC.TIF");
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
  s += SideItem(kPictureAsRelief) + TypedName("PIC.TIF") + Key("Enter");
  s += SideItem(kColourTable) + TypedName("PIC8.GIF") + Key("Enter");
  s += SideItem(kColourTable) + TypedName("PIC24.BMP") + Key("Enter");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  for (const char* told : {"Dateiendung hier nicht zul", "Nur BMP-Bilder mit 256 Farben",
                           "PIC8.GIF", "Bits je Bildpunkt: 24", "PIC24.BMP"})
    EXPECT_NE(transcript.find(told), std::string::npos) << told << "\n" << transcript;
  EXPECT_EQ(ReadFile(home_.Path() / "RELAR0.TMR"), relief) << "the relief stays";
  EXPECT_FALSE(fs::exists(home_.Path() / "help" / "z_Farbtab" / "ZFarbTab.TXT")) << "no table of pixels";
}

}  // namespace

}  // namespace relief_pictures_run_test
