// The raster settings dialog, the level dialog, the vectorise run on the
// work files and the outline command's band.
#include "raster/vectorise_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/program_runner.h"
#include "paths/contour_outline_command.h"
#include "raster/raster_tracing.h"
#include "raster/raster_work_file.h"
#include "support/contour_checker.h"
#include "tests/raster/raster_test_support.h"
#include "tests/ui/ui_screen.h"
#include "ui/popup_list.h"

namespace vectorise_command_test {

using Block8 = std::vector<uint8_t>;
Block8 ReadBlock8() {
  Block8 b(31);
  GetParamBlock(8, b.data(), 31);
  return b;
}
int32_t IntAt(const Block8& b, int at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A screen with the message file and a script, the settings of a new
// parameter file.
class Dialog {
 public:
  explicit Dialog(const std::string& script) : screen_(script) {
    OpenParamImage(1);
    FillParamDefaults();
    LoadRasterSettings();
  }
  ~Dialog() { OpenParamImage(0); }
  uitest::TScreen screen_;
};

TEST(ScanSettingsDialog, TooLowAResolutionIsRefusedThenTaken) {
  Dialog d("text 40\nkey Enter\ntext 600\nkey Enter\nkey F1\n");
  const int beeps = plat::BeepCount();
  ASSERT_TRUE(EditScanSettings());
  EXPECT_GE(plat::BeepCount() - beeps, 1) << "40 dpi sounds the signal";
  EXPECT_EQ(IntAt(ReadBlock8(), 8), 600);
  EXPECT_EQ(ScanRasterResolution, 600);
}

TEST(ScanSettingsDialog, CancelStoresNothing) {
  Dialog d("text 600\nkey Enter\nkey Esc\n");
  const Block8 before = ReadBlock8();
  const int32_t resolution = ScanRasterResolution;
  EXPECT_FALSE(EditScanSettings());
  EXPECT_EQ(ReadBlock8(), before);
  EXPECT_EQ(ScanRasterResolution, resolution);
}

TEST(ScanSettingsDialog, ResolutionFromTheList) {
  TPopupList list;
  std::string click;
  {
    // The place of entry 7 ("   1200") as the list lays itself out.
    Dialog layout("");
    FillScanResolutionList(list);
    const TPopupLayout l = LayOutPopupList(list, 21, 2);
    EXPECT_EQ(list.captions[6], "   1200");
    click = "click " + std::to_string(l.left + 40) + " " + std::to_string(l.top + 28 + 6 * 21 + 10) + " left\n";
  }
  Dialog d("key F2\n" + click + "key Enter\nkey F1\n");
  ASSERT_TRUE(EditScanSettings());
  EXPECT_EQ(IntAt(ReadBlock8(), 8), 1200);
  LoadScanSettings();
  EXPECT_FLOAT_EQ(GetScanPixelSize(), float(std::nearbyint(25.4 / 1200 * 16384) / 16384));
}

// The smoothing field is drawn with the disabled face for methods 0 and 1.
TEST(ScanSettingsDialog, SmoothingFieldDisabledForMethodsZeroAndOne) {
  int disabled[3] = {};
  for (int method : {0, 1, 2}) {
    torvtest::TempFolder folder;
    const std::string shot = (folder.Path() / "dialog.png").string();
    Dialog d("wait 1\nshot " + shot + "\nkey Esc\n");
    ScanVectoriseMethod = uint8_t(method);
    SaveScanSettings();
    EditScanSettings();
    const torvtest::TPicture p = torvtest::ReadPng(shot);
    ASSERT_EQ(p.error, "");
    const uint32_t grey = 0xC0C0C0u;  // the silver of box colour 260
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) disabled[method] += p.At(x, y) == grey;
  }
  EXPECT_GT(disabled[0], disabled[2]);
  EXPECT_GT(disabled[1], disabled[2]);
}

TEST(VectoriseLevels, ConfirmedStoresBytes15To30CancelNothing) {
  {
    Dialog d("text 35\nkey F1\n");
    TVectoriseLevels levels;
    ASSERT_TRUE(EditVectoriseLevels(levels));
    const Block8 b = ReadBlock8();
    EXPECT_EQ(IntAt(b, 15), 35);
    EXPECT_EQ(IntAt(b, 19), 6);
    EXPECT_EQ(IntAt(b, 23), 6);
    EXPECT_EQ(IntAt(b, 27), 6);
    EXPECT_EQ(levels.smoothCount, 35);
    EXPECT_DOUBLE_EQ(levels.smoothFactor, 0.75);
    EXPECT_DOUBLE_EQ(levels.cornerFactor, 0.5);
    EXPECT_DOUBLE_EQ(levels.simplifyDivisor, 50);
  }
  {
    Dialog d("text 99\nkey Esc\n");
    const Block8 before = ReadBlock8();
    TVectoriseLevels levels;
    EXPECT_FALSE(EditVectoriseLevels(levels));
    EXPECT_EQ(ReadBlock8(), before);
  }
}

// --- the work files ------------------------------------------------------------------------

class VectoriseRun : public rastertest::RasterFolder {};

// Tracing reads "Scan0.TMP" and leaves it as it was, also with ink in its
// top and bottom rows.
TEST_F(VectoriseRun, TracingLeavesTheRasterFileUntouched) {
  std::vector<uint8_t> raster(size_t(2 * 10), 0xFF);
  PutRaster(raster, 16, 10);
  const std::vector<uint8_t> before = rastertest::ReadWork(kScanRasterFile);
  RunRasterEdgeSearch(1, 0, 0, "VekAR2.TMP", 1, 1, 0, 0);
  EXPECT_EQ(ErrorCode, 0);
  RunRasterTraceMode12(1, 0, 0, "VekAR2.TMP", 1, 1, 0, 0);
  RunRasterLineTrace(1, 0, 0, "VekAR2.TMP", 1, 1, 0, 0, 1);
  RunRasterBlockTrace(1, 0, 0, "VekAR2.TMP", 200000, 0.5f, 0.75f, 20, 0.5f, 6, 0, 0, 1, 1);
  EXPECT_EQ(rastertest::ReadWork(kScanRasterFile), before);
  EXPECT_FALSE(ReadAllVectorRecords("VekAR2.TMP").empty());
}

// A raster file shorter than its stated size is traced as far as it goes;
// a width that is no multiple of 8 is refused without a trace.
TEST_F(VectoriseRun, DamagedRasterSizes) {
  std::vector<uint8_t> raster(size_t(2 * 4), 0x3C);
  PutRaster(raster, 16, 40);
  RunRasterTraceMode12(1, 0, 0, "VekAR2.TMP", 1, 1, 0, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_FALSE(ReadAllVectorRecords("VekAR2.TMP").empty());
  ScanRasterWidth = 13;
  RunRasterTraceMode12(1, 0, 0, "VekAR2.TMP", 1, 1, 0, 0);
  EXPECT_EQ(ErrorCode, 60);
  EXPECT_TRUE(ReadAllVectorRecords("VekAR2.TMP").empty());
}

// A raster work file that cannot be read (a folder of that name here) is
// said as the picture readers say an unreadable picture, naming the file,
// by the edge search, the line trace and the smoothed trace alike: never
// as a disk without room (59); nothing is traced.
TEST_F(VectoriseRun, AnUnreadableRasterIsSaidAsAnUnreadablePicture) {
  const rastertest::TShippedMessages messages;
  const std::string noRoom = uitest::TranscriptMessage(59);
  ASSERT_FALSE(noRoom.empty());
  PutRaster(std::vector<uint8_t>(size_t(2 * 10), 0xFF), 16, 10);
  const std::string host = plat::HostPathOf(kScanRasterFile);
  std::filesystem::remove(host);
  std::filesystem::create_directory(host);
  rastertest::WriteWork("transcript.txt", {});
  RunRasterEdgeSearch(1, 0, 0, "VekAR2.TMP", 1, 1, 0, 0);
  EXPECT_EQ(ErrorCode, 60);
  ErrorCode = 0;
  RunRasterLineTrace(1, 0, 0, "VekAR2.TMP", 1, 1, 0, 0, 1);
  EXPECT_EQ(ErrorCode, 60);
  ErrorCode = 0;
  RunRasterBlockTrace(1, 0, 0, "VekAR2.TMP", 200000, 0.5f, 0.75f, 20, 0.5f, 6, 0, 0, 1, 1);
  EXPECT_EQ(ErrorCode, 60);
  EXPECT_TRUE(ReadAllVectorRecords("VekAR2.TMP").empty());
  const std::vector<uint8_t> bytes = rastertest::ReadWork("transcript.txt");
  const std::string transcript(bytes.begin(), bytes.end());
  const std::string said = "Bild kann nicht gelesen werden:\\nScan0.TMP\\nDie Datei kann nicht gelesen werden.";
  size_t boxes = 0;
  for (size_t at = transcript.find(said); at != std::string::npos; at = transcript.find(said, at + 1)) ++boxes;
  EXPECT_EQ(boxes, 3u) << transcript;
  EXPECT_EQ(transcript.find(noRoom), std::string::npos) << transcript;
  std::filesystem::remove(host);
}

// --- the outline command's band -----------------------------------------------------------------

TEST_F(VectoriseRun, OutlineBandMatchesShapelysBuffer) {
  const std::string checker =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "raster" / "check_outline_buffer.py").string();
  for (float w : {0.01f, 2.0f}) {
    const TVectorRecord square[5] = {{11, 10, 10, 0}, {10, 40, 10, 0}, {10, 40, 40, 0}, {10, 10, 40, 0}, {10, 10, 10, 0}};
    ASSERT_TRUE(WriteVectorRecords(kVectorStoreName, square, 5, false));
    EmptyVectorFile(GetCurrentLayerFileName());
    OutlineContours(w);
    const std::string layer = plat::HostPathOf(GetCurrentLayerFileName());
    const torvtest::TContourCheck check =
        torvtest::RunPythonScript(checker, {layer, "10", "10", "30", std::to_string(w), "0.01"});
    EXPECT_EQ(check.exitCode, 0) << w << "\n" << check.out;
    EXPECT_TRUE(ReadAllVectorRecords(kVectorStoreName).empty()) << "the store is emptied";
  }
}

}  // namespace vectorise_command_test
