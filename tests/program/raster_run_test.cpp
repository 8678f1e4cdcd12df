// Module -> Scanner in the real torv: a damaged PCX is refused with message
// 26 and changes nothing; a PCX picture is loaded ("IMPORT"), inverted,
// cropped to a typed rectangle, thickened, skeletonised with two passes and
// written by "EXPGRAFI"; pcxtoppm reads the export back as the raster the
// test computes from the picture. The raster window shows the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "milling_session.h"
#include "raster/raster_passes.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace raster_run_test {

namespace {

using namespace torvtest;
using namespace torvtest::script;

constexpr int kWidth = 200, kHeight = 100, kRowBytes = 25;
// The second button of the two-line layer question of the vectorising.
constexpr int kEmptyButtonY = 451;

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> raster(size_t(kRowBytes * kHeight), 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((x > 20 && x < 180 && y > 10 && y < 90 && (x / 7 + y / 5) % 3 == 0) || x == 3 || x == 150 || y == 50)
        raster[size_t(y * kRowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
  return raster;
}

std::vector<uint8_t> Pbm(const std::vector<uint8_t>& raster, int width, int height) {
  const std::string head = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  std::vector<uint8_t> out(head.begin(), head.end());
  out.insert(out.end(), raster.begin(), raster.end());
  return out;
}

int Pixel(const std::vector<uint8_t>& r, int n, int x, int y) {
  return x < 0 || y < 0 || x >= n * 8 ? 0 : (r[size_t(y * n + x / 8)] >> (7 - x % 8)) & 1;
}

// What the session must leave: inverted, bytes 2 to 14 of rows 30 to 69
// (columns 20 to 115 snapped to whole bytes) with 8 blank rows to make 48,
// thickened (3 x 3 dilation, blank border), two skeleton passes.
std::vector<uint8_t> Expected(int& width, int& height) {
  std::vector<uint8_t> raster = Picture();
  for (uint8_t& b : raster) b = uint8_t(~b);
  const int n = 13;
  width = n * 8, height = 48;
  std::vector<uint8_t> cropped(size_t(n * height), 0);
  for (int r = 0; r < 40; ++r)
    std::memcpy(&cropped[size_t(r * n)], &raster[size_t((r + 30) * kRowBytes + 2)], size_t(n));
  std::vector<uint8_t> thick(cropped.size(), 0);
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x) {
      int any = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) any |= Pixel(cropped, n, x + dx, y + dy);
      if (any) thick[size_t(y * n + x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
  std::vector<uint8_t> once = RunRasterPassInMemory(TRasterPass::kSkeleton, thick, width, height);
  return RunRasterPassInMemory(TRasterPass::kSkeleton, once, width, height);
}

// The test picture as "in.pcx" of the folder (netpbm's ppmtopcx).
void PutTestPicture(const TempFolder& home) {
  const fs::path pbm = home.Path() / "pic.pbm";
  const std::vector<uint8_t> picture = Pbm(Picture(), kWidth, kHeight);
  WriteFile(pbm, std::string(picture.begin(), picture.end()));
  const auto made = RunPythonScript(std::string(TORV_SOURCE_DIR) + "/tests/raster/netpbm_convert.py",
                                    {"ppmtopcx", "-packed", pbm.string(), (home.Path() / "in.pcx").string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
}

}  // namespace

TEST(RasterRun, ImportInvertCropThickenSkeletonAndExport) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_NO_FATAL_FAILURE(PutTestPicture(home));
  // A PCX whose header is not one of a 1-bit picture (encoding 0).
  std::string bad(200, '\0');
  bad[0] = 10, bad[3] = 1, bad[65] = 1, bad[8] = 7, bad[66] = 1;
  WriteFile(home.Path() / "bad.pcx", bad);

  std::string s = StartScript() + Click(415, 8) + Click(440, 78) + Shot(home, "empty.png");  // Module, Scanner
  s += Click(900, 77) + Typed("bad.pcx") + Key("Enter");      // "Bild laden": refused, message 26
  s += Click(900, 77) + Typed("in.pcx") + Shot(home, "loaded.png");
  s += Click(905, 263) + Key("Enter");                          // "Invertieren", yes
  s += Click(905, 246) + Typed("1.693 2.540") + Typed("9.820 5.926") + Key("Enter");  // "Ausschnitt", yes
  s += Click(905, 314) + Key("Enter");                          // "Verdicken", yes
  s += Click(898, 348) + Key("Backspace") + "wait 1\ntext 2\n" + Pause(50) + Key("Enter");  // "Skelett", 2 passes
  s += Click(910, 110) + Typed("out.pcx") + Shot(home, "exported.png");  // "Bild exportieren"
  s += Click(897, 467) + "close\n";                             // "Zurück"
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);

  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  for (const char* line : {"msgbox|TORV|Bild kann nicht gelesen werden:\\n", "msgbox|TORV|Rasterbild invertieren?|Yes",
                           "msgbox|TORV|\xC3\x9C" "bernehmen (J/N)?|Yes", "msgbox|TORV|Rasterbild jetzt bearbeiten?|Yes"})
    EXPECT_NE(transcript.find(line), std::string::npos) << line << "\n" << transcript;
  EXPECT_EQ(transcript.find("noch nicht"), std::string::npos) << transcript;

  // The export, read by pcxtoppm, is the raster the steps make.
  int width = 0, height = 0;
  const std::vector<uint8_t> expected = Expected(width, height);
  const fs::path back = home.Path() / "back.pbm";
  const auto read = RunPythonScript(std::string(TORV_SOURCE_DIR) + "/tests/raster/pcx_to_pbm.py",
                                    {(home.Path() / "out.PCX").string(), back.string()});
  ASSERT_EQ(read.exitCode, 0) << read.out;
  const std::string got = ReadFile(back);
  const std::vector<uint8_t> want = Pbm(expected, width, height);
  EXPECT_EQ(got, std::string(want.begin(), want.end()));
  const std::string raster = ReadFile(home.Path() / "Scan0.TMP");
  EXPECT_EQ(raster, std::string(expected.begin(), expected.end()));

  // The window showed the picture after loading and the result at the end.
  const TPicture empty = ReadPng(home.Path() / "empty.png"), loaded = ReadPng(home.Path() / "loaded.png"),
                 exported = ReadPng(home.Path() / "exported.png");
  for (const TPicture* p : {&empty, &loaded, &exported}) ASSERT_TRUE(p->error.empty()) << p->error;
  EXPECT_GT(CountChanged(empty, loaded, 37, 360, 850, 767), 200000) << "the picture, 4 times magnified";
  EXPECT_GT(CountChanged(loaded, exported, 37, 360, 850, 767), 100000) << "the smaller result";
}

// "Bild laden" of a 135-byte PCX whose header states 59925 x 34569 pixels
// (a fuzzer's find): refused at once as ending early, instead of a raster of
// 260 MB made of white past the end of the file; the raster stays as the
// picture loaded before made it.
TEST(RasterRun, APcxStatingMoreRowsThanItsBytesIsRefused) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_NO_FATAL_FAILURE(PutTestPicture(home));
  const std::string lying =
      ReadFile(fs::path(TORV_SOURCE_DIR) / "fuzz/corpus/raster_pcx/refused_rows_past_the_end.pcx");
  ASSERT_EQ(lying.size(), 135u);
  WriteFile(home.Path() / "lies.pcx", lying);

  std::string s = StartScript() + Click(415, 8) + Click(440, 78);  // Module, Scanner
  s += Click(900, 77) + Typed("in.pcx");                              // "Bild laden"
  s += Click(900, 77) + Typed("lies.pcx") + Key("Enter");             // refused: one box
  s += Click(897, 467) + "close\n";                                   // "Zurück"
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const std::vector<std::string> boxes = MessageBoxLines(transcript);
  ASSERT_EQ(boxes.size(), 1u) << "one box: " << transcript;
  EXPECT_EQ(boxes[0].rfind("msgbox|TORV|Bild kann nicht gelesen werden:\\n", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("\\lies.PCX\\nDie Datei endet vorzeitig.\\n"), std::string::npos) << boxes[0];
  const std::string raster = ReadFile(home.Path() / "Scan0.TMP");
  const std::vector<uint8_t> picture = Pbm(Picture(), kWidth, kHeight);
  EXPECT_EQ(raster, std::string(picture.end() - kRowBytes * kHeight, picture.end())) << "the raster of in.pcx stays";
}

// "Bild laden" of pictures the raster window cannot take: one box each,
// naming the file and why (damaged, cut short, a depth it does not read and
// what it reads, where grey BMP pictures go), and the raster stays as it was.
TEST(RasterRun, PicturesThatCannotBeReadSayWhyInOneBoxEach) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const std::string convert = std::string(TORV_SOURCE_DIR) + "/tests/raster/netpbm_convert.py";
  const fs::path pbm = home.Path() / "pic.pbm", pgm = home.Path() / "grey.pgm";
  const std::vector<uint8_t> picture = Pbm(Picture(), kWidth, kHeight);
  WriteFile(pbm, std::string(picture.begin(), picture.end()));
  std::string grey = "P5\n64 32\n255\n";
  for (int i = 0; i < 64 * 32; ++i) grey += char(i % 251);
  WriteFile(pgm, grey);
  for (const auto& [program, in, out] :
       {std::tuple{"ppmtobmp", pbm, "one.bmp"}, {"pamtotiff", pbm, "one.tif"}, {"pamtotiff", pgm, "GRAU.TIF"}}) {
    const auto made = RunPythonScript(convert, {program, in.string(), (home.Path() / out).string()});
    ASSERT_EQ(made.exitCode, 0) << program << made.out;
  }
  const std::string bmp = ReadFile(home.Path() / "one.bmp"), tif = ReadFile(home.Path() / "one.tif");
  ASSERT_GT(bmp.size(), 100u);
  ASSERT_GT(tif.size(), 100u);
  std::string damagedBmp = bmp;
  damagedBmp.replace(14, 4, std::string(4, '\0'));  // info header of 0 bytes
  std::string damagedTif = tif;
  damagedTif.replace(0, 4, "XX\0\0");
  WriteFile(home.Path() / "KAPUTT.BMP", damagedBmp);
  WriteFile(home.Path() / "HALB.BMP", bmp.substr(0, bmp.size() * 2 / 3));
  WriteFile(home.Path() / "KAPUTT.TIF", damagedTif);
  WriteFile(home.Path() / "HALB.TIF", tif.substr(0, tif.size() / 3));

  const std::string damaged = "Die Datei ist beschädigt.", cut = "Die Datei endet vorzeitig.";
  const std::string oneBit = "Das Rasterfenster liest nur Bilder\\nmit 1 Bit je Bildpunkt (schwarzweiß).";
  const std::string toRelief = "Graustufen: Relief > Bild als Relief";
  const struct {
    const char* file;
    std::string why;
    bool toRelief;
  } cases[] = {
      {"KAPUTT.BMP", damaged, false},
      {"HALB.BMP", cut, false},
      {"NavFront.BMP", "Bits je Bildpunkt: 8\\n" + oneBit, true},
      {"KAPUTT.TIF", damaged, false},
      {"HALB.TIF", cut, false},
      {"GRAU.TIF", "Bits je Bildpunkt: 8\\n" + oneBit, false},
  };
  std::string s = StartScript() + Click(415, 8) + Click(440, 78);  // Module, Scanner
  for (const auto& c : cases) s += Click(900, 77) + Typed(c.file) + Key("Enter");  // "Bild laden", the box
  s += Click(897, 467) + "close\n";
  const std::string rasterBefore = ReadFile(home.Path() / "Scan0.TMP");
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const std::vector<std::string> boxes = MessageBoxLines(transcript);
  ASSERT_EQ(boxes.size(), std::size(cases)) << transcript;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string& box = boxes[i];
    EXPECT_EQ(box.rfind("msgbox|TORV|Bild kann nicht gelesen werden:\\n", 0), 0u) << box;
    EXPECT_NE(box.find(std::string("\\") + c.file + "\\n" + c.why + "\\n"), std::string::npos) << c.file << "\n" << box;
    EXPECT_EQ(box.find(toRelief) != std::string::npos, c.toRelief) << box;
    EXPECT_NE(box.find("Das Rasterbild bleibt unverändert.|OK"), std::string::npos) << box;
  }
  EXPECT_EQ(ReadFile(home.Path() / "Scan0.TMP"), rasterBefore);
}

// The "Scanner" entry of the raster menu: with no clipboard picture and no
// scanner program its popup offers the choose entry alone; a PNG put on the
// clipboard by the script brings the paste entry above it, and the paste
// makes the picture the raster (dark pixels ink).
TEST(RasterRun, TheScannerMenuPastesTheClipboardPicture) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  std::vector<uint8_t> raster(size_t(kRowBytes * kHeight), 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((x + 2 * y) % 23 < 4 || y == 7) raster[size_t(y * kRowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
  const fs::path pbm = home.Path() / "clip.pbm", png = home.Path() / "clip.png";
  const std::vector<uint8_t> picture = Pbm(raster, kWidth, kHeight);
  WriteFile(pbm, std::string(picture.begin(), picture.end()));
  const auto made = RunPythonScript(std::string(TORV_SOURCE_DIR) + "/tests/raster/netpbm_convert.py",
                                    {"pnmtopng", pbm.string(), png.string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;

  std::string s = StartScript() + Click(415, 8) + Click(440, 78);  // Module, Scanner
  s += Click(900, 94) + Shot(home, "choose_only.png") + Key("Esc");
  s += "clipboard " + png.string() + "\n" + Pause(20);
  s += Click(900, 94) + Shot(home, "with_paste.png");
  s += Click(940, 103) + Shot(home, "pasted.png");  // the first entry
  s += Click(897, 467) + "close\n";
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile(home.Path() / "Scan0.TMP"), std::string(raster.begin(), raster.end()));
  const TPicture choose = ReadPng(home.Path() / "choose_only.png"), paste = ReadPng(home.Path() / "with_paste.png");
  for (const TPicture* p : {&choose, &paste}) ASSERT_TRUE(p->error.empty()) << p->error;
  // The popup's entry lines at the right edge of the window: one line
  // ("Scanner wählen ...") without the picture, two with it.
  EXPECT_GT(CountDark(choose, 905, 97, 1010, 110), 30) << "the choose entry";
  EXPECT_EQ(CountDark(choose, 905, 119, 1010, 132), 0) << "a second entry";
  EXPECT_GT(CountDark(paste, 905, 97, 1010, 110), 30) << "the paste entry";
  EXPECT_GT(CountDark(paste, 905, 119, 1010, 132), 30) << "the choose entry below it";
  EXPECT_GT(CountChanged(choose, paste, 905, 97, 1010, 110), 20) << "another first entry";
}

// Under Xvfb a PNG put on the window system's clipboard by xclip is pasted
// from the scanner popup as the raster.
TEST(RasterRun, UnderXvfbAPngOnTheX11ClipboardIsPasted) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  std::vector<uint8_t> raster(size_t(kRowBytes * kHeight), 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((3 * x + y) % 31 < 5 || x == 100) raster[size_t(y * kRowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
  const fs::path pbm = home.Path() / "clip.pbm", png = home.Path() / "clip.png";
  const std::vector<uint8_t> picture = Pbm(raster, kWidth, kHeight);
  WriteFile(pbm, std::string(picture.begin(), picture.end()));
  const auto made = RunPythonScript(std::string(TORV_SOURCE_DIR) + "/tests/raster/netpbm_convert.py",
                                    {"pnmtopng", pbm.string(), png.string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  // The window is 768 pixels wide under Xvfb: the side menu stands at x 600.
  const std::string script = StartScript() + Click(415, 8) + Click(440, 78) + Click(650, 94) + Click(690, 103) +
                             Click(640, 467) + "close\n";
  WriteFile(home.Path() / "script.txt", script);
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
  // xclip serves the picture from the display's start on; then torv runs.
  const TRunResult run = RunProgram(
      {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c",
       "xclip -selection clipboard -t image/png -i clip.png && exec \"$0\"", kTorv},
      {{"TORV_VIDEO", ""},
       {"TORV_SCREEN", ""},
       {"TORV_SCRIPT", (home.Path() / "script.txt").string()},
       {"TORV_TRANSCRIPT", ""},
       {"TORV_HOME", home.Path().string()},
       {"SDL_AUDIODRIVER", "dummy"},
       {"ASAN_OPTIONS", asanOptions}},
      home.Path(), 120);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile(home.Path() / "Scan0.TMP"), std::string(raster.begin(), raster.end()));
}

// "Randsuche" (smoothed outlines: the settings, then the level dialog) over
// a layer that holds a rectangle, answered "Layer leeren": cancelling the
// settings dialog keeps the rectangle; after a confirmed run the contours
// stand alone in the layer and one undo brings the rectangle back.
TEST(RasterRun, EmptyingTheLayerForTheContoursWaitsForTheDialogsAndIsOneUndo) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_NO_FATAL_FAILURE(PutTestPicture(home));
  const std::string rectangle = Click(115, 8) + Click(150, millingrun::PopupLine(23)) + Typed("10 10") + Typed("40 30");
  const TRunResult drawn = RunHeadless(home, StartScript() + "wait 10\n" + millingrun::LayerBar(0) + rectangle + "close\n");
  ASSERT_TRUE(drawn.finished);
  const std::string layer = ReadFile(home.Path() / "Layer0.TMP");
  ASSERT_GE(layer.size(), 5u * 13) << "the rectangle";

  // Layer 0 current, Module, Scanner, the picture loaded.
  const std::string raster =
      millingrun::LayerBar(0) + Click(415, 8) + Click(440, 78) + Click(900, 77) + Typed("in.pcx");
  const std::string edgeSearch = Click(905, 398);                                                // "Randsuche"
  const std::string emptyButton = Click(427, kEmptyButtonY);                                     // "Layer leeren"
  std::string s = StartScript() + "wait 10\n" + raster + edgeSearch + Shot(home, "question.png") + emptyButton +
                  Shot(home, "settings.png") + Key("Esc") + Click(897, 467) + "close\n";
  TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile(home.Path() / "Layer0.TMP"), layer) << "the settings dialog was cancelled";

  s = StartScript() + "wait 10\n" + raster + edgeSearch + emptyButton + Key("F1") + Key("F1") + Pause(300) +
      Shot(home, "traced.png") + "close\n";
  run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string traced = ReadFile(home.Path() / "Layer0.TMP");
  EXPECT_GT(traced.size(), 20u * 13) << "the contours";
  EXPECT_EQ(traced.find(layer.substr(13, 13)), std::string::npos) << "the rectangle's first point is gone";

  // Again from the rectangle, and the undo icon after the run.
  WriteFile(home.Path() / "Layer0.TMP", layer);
  run = RunHeadless(home, StartScript() + "wait 10\n" + raster + edgeSearch + emptyButton + Key("F1") + Key("F1") + Pause(300) +
                              Click(437, 37) + Pause(100) + "close\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(ReadFile(home.Path() / "Layer0.TMP"), layer) << "one undo brings the rectangle back";
}

}  // namespace raster_run_test
