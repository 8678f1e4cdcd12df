// Damaged files through the thirteen imports of outside drawings, headless,
// through the real menus: for each a cut file and one that lies (counts that
// do not match, values beyond every work area, pens or tools beyond the
// layers) each give one box, captioned "TORV", that names the file and its
// fault; no coordinate beyond the largest work area reaches a layer file;
// the layers the import does not write stay byte for byte; and a huge
// hostile file costs at most twice the processor time of an intact one of
// the same size.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dxf_import_session.h"
#include "platform/files.h"
#include "relief_session.h"
#include "support/program_runner.h"

namespace import_refusals_run_test {

namespace {

using namespace torvtest;

constexpr double kLargestCoordinate = 9999.999;
constexpr size_t kHugeBytes = 1 << 20;

// Causes of the import report.
constexpr int kEndsEarly = 4642, kCountDiffers = 4643, kOutOfRange = 4646, kBeyondLayers = 4648,
              kBadValue = 4650, kNotWhole = 4641;

// "Datei" -> "Importieren ..." -> "Alle ..." -> line k of the full list.
std::string FullList(int k) { return Click(20, 8) + Click(70, 146) + Click(185, 214) + Click(315, 219 + 21 * k); }
// The relief module's import menu (page 45, line 19), entry k.
std::string ReliefImport(int k) {
  return reliefrun::kModuleRelief + reliefrun::SideItem(reliefrun::kPage45) + reliefrun::SideItem(19) +
         Click(940, 76 + 17 * 19 + 6 + 21 * (k - 1));
}

// Text repeated up to about n bytes.
std::string Repeated(const std::string& unit, size_t n) {
  std::string s;
  s.reserve(n + unit.size());
  while (s.size() < n) s += unit;
  return s;
}

// A WMF of polylines (2 points each); count overrides the first record's
// point count; cut leaves the file inside its last record.
std::string Wmf(int polylines, int16_t count, bool cut) {
  std::string b;
  auto word = [&](uint16_t w) { b.append(reinterpret_cast<const char*>(&w), 2); };
  auto dword = [&](uint32_t d) { b.append(reinterpret_cast<const char*>(&d), 4); };
  word(1), word(9), word(0x300), dword(0), word(0), dword(7), word(0);
  for (int i = 0; i < polylines; ++i) {
    dword(3 + 1 + 4), word(0x0325), word(uint16_t(i == 0 ? count : 2));
    word(uint16_t(10 * (i % 50))), word(0), word(100), word(100);
  }
  dword(3), word(0);
  if (cut) b.resize(b.size() - 9);
  return b;
}

// A binary STL: count stated, then the facets at (x, y) offsets of 10.
std::string Stl(uint32_t stated, size_t facets, float far, size_t extraBytes = 0) {
  std::string b(80, '\0');
  b.append(reinterpret_cast<const char*>(&stated), 4);
  for (size_t i = 0; i < facets; ++i) {
    const float x = float(i % 100), y = float(i / 100 % 100);
    const float v[12] = {0, 0, 1, x + far, y, 0, x + 1 + far, y, 1, x, y + 1, 2};
    b.append(reinterpret_cast<const char*>(v), sizeof v);
    b.append(2, '\0');
  }
  b.append(extraBytes, '\x01');
  return b;
}

std::string Face(const std::string& x) {
  return "0\n3DFACE\n10\n" + x + "\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n12\n10\n22\n10\n32\n1\n13\n0\n23\n10\n33\n1\n";
}

struct TRoad {
  const char* name;
  std::string open;       // up to the file dialog
  std::string afterName;  // what the import asks before it reads
  const char* extension;
  std::string cut, lying;
  std::vector<int> cutCauses, lyingCauses;  // message numbers each box holds
  std::function<std::string(bool hostile)> huge;
};

std::vector<TRoad> Roads() {
  const std::string nci = FullList(7) + "key Enter\n" + Pause(100);
  const std::string doc = FullList(7) + "key Down\nkey Down\nkey Enter\n" + Pause(100);
  const std::string dinForm = "key F1\n" + Pause(300);
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%EndProlog\n";
  const std::string log = "> KOPF {\nSCALE=1000\n}\n";
  return {
      {"HP-GL", FullList(4), "", "PLT", "IN;SP1;PU0,0;PD400,0,400,400,800", "IN;SP99999;PD4000,4000;SP1;PU0,0;PD4000000000,1;PD400,400;",
       {kEndsEarly}, {kOutOfRange, kBeyondLayers},
       [](bool h) { return "IN;SP1;PU0,0;" + Repeated(h ? "PD4000000000,1;" : "PD300000,1;PD4,1;", kHugeBytes); }},
      {"vhf", FullList(18), "", "HPG", "PA0,0,0;PA1000,1000,0;PA2000,20", "PA0,0,0;PA4000000000,-4000000000,100000000000;PA1000,1000,0;",
       {kEndsEarly}, {kOutOfRange},
       [](bool h) { return Repeated(h ? "PA4000000000,1,1;" : "PA400000,1,1;PA4,1,1;", kHugeBytes); }},
      {"DIN/ISO", FullList(16), dinForm, "NC", "G0 X0 Y0 Z1\nG1 X10 Y10 Z0\nG1 X20 Y2", "G0 X0 Y0 Z1\nG1 X99999999 Y0 Z0\nG1 X10 Y10 Z0\nM30\n",
       {kEndsEarly}, {kOutOfRange},
       [](bool h) { return "G0 X0 Y0 Z1\n" + Repeated(h ? "G1 X99999999 Y1 Z0\n" : "G1 X1 Y1 Z0\nG1 X2 Y2 Z0\n", kHugeBytes) + "M30\n"; }},
      {"EPS/AI", FullList(3), "", "EPS", eps + "0 0 m\n100 100 L\n200 10", eps + "0 0 m\n99999999 0 L\n100 100 L\nS\n%%Trailer\n",
       {kEndsEarly}, {kOutOfRange},
       [eps](bool h) { return eps + "0 0 m\n" + Repeated(h ? "99999999 1 L\n" : "9999 1 L\n1 1 L\n", kHugeBytes) + "S\n%%Trailer\n"; }},
      {"NCI", nci, "", "NCI", "0\n0 10 10 0 0\n1\n0 20 20 1 0\n1\n", "0\n0 10 10 0 0\n1\n0 99999999 0 1 0\n1\n0 20 20 1 0\n",
       {kEndsEarly}, {kOutOfRange},
       [](bool h) { return "0\n0 1 1 0 0\n" + Repeated(h ? "1\n0 99999999 1 1 0\n" : "1\n0 1 1 1 0\n1\n0 2 2 1 0\n", kHugeBytes); }},
      {"SOR", FullList(12), "", "SOR", "PR MAIN\nM 0 0\nD 10 10\nD 20", "PR MAIN\nWZ 99\nM 0 0\nD 10 10\nWZ 0\nM 0 0\nD 99999999 0\nD 5 5\nEND\n",
       {kEndsEarly}, {kOutOfRange, kBeyondLayers},
       [](bool h) { return "PR MAIN\nM 0 0\n" + Repeated(h ? "D 99999999 1\n" : "D 1 1\nD 2 2\n", kHugeBytes) + "END\n"; }},
      {"LOG", FullList(15), "", "LOG", log + "GEO 0 0\nGE 10 10\nGE 20", log + "GEO 0 0\nGE 99999999 0\nGE 10 10\n",
       {kEndsEarly}, {kOutOfRange},
       [log](bool h) { return log + "GEO 0 0\n" + Repeated(h ? "GE 99999999 1\n" : "GE 1 1\nGE 2 2\n", kHugeBytes); }},
      {"WMF", FullList(5), "", "WMF", Wmf(3, 2, true), Wmf(3, 1000, false),
       {kEndsEarly}, {kBadValue},
       [](bool h) { return Wmf(int(kHugeBytes / 22), h ? 1000 : 2, h); }},
      {"Excellon", FullList(9), "", "NCD", "M48\nMETRIC\nT1C0.8\n%\nT1\nX10000Y20000\nX300", "M48\nMETRIC\n%\nT99\nX1000Y1000\nT1\nX99999999999Y0\nX1000Y1000\nM30\n",
       {kEndsEarly}, {kOutOfRange, kBeyondLayers},
       [](bool h) { return "M48\nMETRIC\n%\nT1\n" + Repeated(h ? "X99999999999Y1\n" : "X1000Y1000\nX2000Y1\n", kHugeBytes) + "M30\n"; }},
      {"Macro", FullList(11), "", "MCR", "LI, 0, 0;\n    10, 10;\nLI, 5, 5;\n", "PO, 99999999, 0;\nPO, 1, 1;\n",
       {kEndsEarly}, {kOutOfRange},
       [](bool h) { return Repeated(h ? "PO, 99999999, 1;\n" : "PO, 1, 1;\nPO, 2, 2;\n", kHugeBytes); }},
      {"points", doc, "", "DOC", "0 0 0\n10 10 1\n20 2", "0 0 0\n99999999 0 0\n1 1 1\n",
       {kEndsEarly}, {kOutOfRange},
       [](bool h) { return "0 0 0\n" + Repeated(h ? "99999999 1 1\n" : "1 1 1\n2 2 2\n", kHugeBytes); }},
      {"STL", ReliefImport(13), "", "STL", Stl(2, 0, 0, 30), Stl(1000000000, 2, 100000),
       {kEndsEarly}, {kCountDiffers, kOutOfRange},
       [](bool h) { return Stl(uint32_t((kHugeBytes - 84) / 50), (kHugeBytes - 84) / 50, h ? 100000.0f : 0.0f); }},
      {"DXF faces", ReliefImport(14), "", "DXF", "0\nSECTION\n2\nENTITIES\n" + Face("0").substr(0, 40),
       "0\nSECTION\n2\nENTITIES\n" + Face("99999999") + "0\nENDSEC\n0\nEOF\n",
       {kEndsEarly}, {kOutOfRange},
       [](bool h) { return "0\nSECTION\n2\nENTITIES\n" + Repeated(Face(h ? "99999999" : "0"), kHugeBytes) + "0\nENDSEC\n0\nEOF\n"; }},
  };
}

// The processor time of the children so far (seconds).
double ChildrenCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Every point record of the layer files within the largest work area.
void ExpectLayersWithinWorkArea(const fs::path& home, const std::string& road) {
  for (const auto& [name, bytes] : dxfsession::WorkFiles(home)) {
    if (name == "HS01.TMP") continue;
    for (const TFileRecord& r : ParseRecords(bytes, 0, bytes.size())) {
      if (r.type != 10 && r.type != 11 && r.type != 12 && r.type != 27) continue;
      EXPECT_TRUE(std::fabs(r.x) <= kLargestCoordinate && std::fabs(r.y) <= kLargestCoordinate &&
                  std::fabs(r.z) <= kLargestCoordinate)
          << road << ": " << name << " holds (" << r.x << ", " << r.y << ", " << r.z << ")";
    }
  }
}

std::string ImportScript(const TRoad& road, const std::string& file) {
  return road.open + "text " + file + "\nkey Enter\n" + Pause(100) + road.afterName + Pause(200) + Answer("Enter") +
         Pause(100) + Idle() + "key Esc\n" + Pause(100);
}

class ImportRefusalsRun : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.Path().empty());
    CopyShippedFiles(home_.Path());
    // Layers 1 to 3 hold a drawing of their own that no import here writes.
    const float line[2][3] = {{1, 2, 0}, {3, 4, 0}};
    for (int layer = 1; layer <= 3; ++layer) {
      std::string bytes;
      for (int i = 0; i < 2; ++i) {
        bytes += char(i == 0 ? 11 : 10);
        bytes.append(reinterpret_cast<const char*>(line[i]), 12);
      }
      kept_["Layer" + std::to_string(layer) + ".TMP"] = bytes;
    }
  }
  TRunResult Run(const std::string& script) {
    for (const auto& [name, bytes] : kept_) WriteFile(home_.Path() / name, bytes);
    return RunHeadlessIn(home_.Path(), StartScript() + script + "close\n" + Pause(300), "");
  }
  std::string Transcript() { return ReadFile(home_.Path() / "transcript.txt"); }

  TempFolder home_;
  std::map<std::string, std::string> kept_;
};

// A cut and a lying file: one box each, captioned "TORV", naming the file
// and its causes; nothing beyond the work area in a layer file; layers 1
// to 3 untouched.
TEST_P(ImportRefusalsRun, CutAndLyingFilesSayWhatTheyCouldNotRead) {
  const TRoad road = Roads().at(size_t(GetParam()));
  SCOPED_TRACE(road.name);
  const std::string cutName = std::string("CUT.") + road.extension, lyingName = std::string("LYING.") + road.extension;
  WriteFile(home_.Path() / cutName, road.cut);
  WriteFile(home_.Path() / lyingName, road.lying);
  for (const auto& [file, causes] : {std::pair{cutName, road.cutCauses}, std::pair{lyingName, road.lyingCauses}}) {
    // Each file in a run of its own: the program starts where a user would.
    fs::remove(home_.Path() / "transcript.txt");
    const TRunResult run = Run(ImportScript(road, file));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string transcript = Transcript();
    EXPECT_EQ(transcript.find("msgbox|Error|"), std::string::npos) << transcript;
    std::vector<std::string> boxes;
    size_t at = 0;
    while ((at = transcript.find("msgbox|", at)) != std::string::npos) {
      const size_t end = transcript.find('\n', at);
      const std::string box = transcript.substr(at, end - at);
      if (box.find(file) != std::string::npos) boxes.push_back(box);
      at = end;
    }
    ASSERT_EQ(boxes.size(), 1u) << file << " named in one box:\n" << transcript;
    EXPECT_EQ(boxes[0].rfind("msgbox|TORV|" + BuiltMessageText(kNotWhole), 0), 0u) << boxes[0];
    for (int cause : causes) EXPECT_NE(boxes[0].find(BuiltMessageText(cause)), std::string::npos) << cause << ": " << boxes[0];
    ExpectLayersWithinWorkArea(home_.Path(), road.name);
    for (const auto& [name, bytes] : kept_) EXPECT_TRUE(ReadFile(home_.Path() / name) == bytes) << file << ": " << name;
  }
}

// A huge hostile file against an intact one of the same size: at most twice
// the processor time (and one second for the start), and nothing of it
// beyond the work area in a layer file. Each file is imported twice and the
// cheaper import counts: a busy machine (and the checked build's allocator)
// adds to one run's processor time what the file does not cost. Every run
// starts from the same layers: otherwise a run draws at its start what the
// runs before it imported, and that drawing, not the file, is measured.
TEST_P(ImportRefusalsRun, AHugeHostileFileCostsNoMoreThanAnIntactOne) {
  const TRoad road = Roads().at(size_t(GetParam()));
  SCOPED_TRACE(road.name);
  const std::map<std::string, std::string> layersBefore = dxfsession::WorkFiles(home_.Path());
  double seconds[2] = {1e9, 1e9};
  for (int round = 0; round < 2; ++round)
    for (bool hostile : {false, true}) {
      for (const auto& [file, bytes] : dxfsession::WorkFiles(home_.Path()))
        if (!layersBefore.count(file)) fs::remove(home_.Path() / file);
      for (const auto& [file, bytes] : layersBefore) WriteFile(home_.Path() / file, bytes);
      const std::string name = std::string(hostile ? "HOSTILE." : "INTACT.") + road.extension;
      const std::string bytes = road.huge(hostile);
      WriteFile(home_.Path() / name, bytes);
      const double before = ChildrenCpuSeconds();
      const TRunResult run = Run(ImportScript(road, name));
      seconds[hostile] = std::min(seconds[hostile], ChildrenCpuSeconds() - before);
      ASSERT_TRUE(run.finished) << name;
      EXPECT_EQ(run.exitCode, 0);
      fs::remove(home_.Path() / name);
    }
  EXPECT_LE(seconds[1], 2.0 * seconds[0] + 1.0) << "intact " << seconds[0] << " s, hostile " << seconds[1] << " s";
  ExpectLayersWithinWorkArea(home_.Path(), road.name);
}

std::string RoadName(const ::testing::TestParamInfo<int>& info) {
  std::string name = Roads().at(size_t(info.param)).name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportRefusalsRun, ::testing::Range(0, 13), RoadName);

}  // namespace

}  // namespace import_refusals_run_test

namespace import_refusals_run_test {

namespace {

// A 1-bit PCX of 16 x 8 pixels whose data ends inside its first row.
std::string CutPcx() {
  std::string b(128, '\0');
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 1;
  const uint16_t head[] = {0, 0, 15, 7, 72, 72};
  std::memcpy(&b[4], head, sizeof head);
  b[65] = 1, b[66] = 2;
  return b + '\x0f';
}

// The box of the transcript that names the file; empty when none, "two"
// when more than one do.
std::string BoxNaming(const std::string& transcript, const std::string& file) {
  std::string found;
  for (size_t at = 0; (at = transcript.find("msgbox|", at)) != std::string::npos; ++at) {
    const std::string box = transcript.substr(at, transcript.find('\n', at) - at);
    if (box.find(file) == std::string::npos) continue;
    if (!found.empty()) return "two";
    found = box;
  }
  return found;
}

// The relief's "Photo" import and the raster window's "Bild laden" say a
// damaged picture in the same words: the file and why, in one box each; a
// damaged JPEG, which only the relief reads, is said too.
TEST(PictureRefusalsRun, ThePhotoImportSaysWhatTheRasterWindowSays) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "CUT.PCX", CutPcx());
  WriteFile(home.Path() / "BROKEN.JPG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x48", 17) +
                                            std::string(40, '\x55'));
  // Each picture through "Photo" in a run of its own, then the PCX through the raster window.
  const auto photo = [&](const char* name) {
    fs::remove(home.Path() / "transcript.txt");
    const std::string s = StartScript() + ReliefImport(15) + "text " + name + "\nkey Enter\n" + Pause(200) +
                          Answer("Enter") + Pause(100) + Idle() + "key Esc\n" + Pause(100) + "close\n" + Pause(300);
    EXPECT_TRUE(RunHeadlessIn(home.Path(), s, "").finished) << name;
    return ReadFile(home.Path() / "transcript.txt");
  };
  const std::string reliefTranscript = photo("CUT.PCX"), jpegTranscript = photo("BROKEN.JPG");
  fs::remove(home.Path() / "transcript.txt");
  const std::string s = StartScript() + Click(415, 8) + Click(440, 78) + Click(900, 77) + script::Typed("CUT.PCX") +
                        script::Key("Enter") + Click(897, 467);
  const TRunResult raster = RunHeadlessIn(home.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(raster.finished);
  const std::string rasterTranscript = ReadFile(home.Path() / "transcript.txt");

  const std::string head = "msgbox|TORV|" + BuiltMessageText(26) + ":\\n";
  const std::string reliefPcx = BoxNaming(reliefTranscript, "CUT.PCX"), rasterPcx = BoxNaming(rasterTranscript, "CUT.PCX");
  ASSERT_EQ(reliefPcx.rfind(head, 0), 0u) << reliefTranscript;
  ASSERT_EQ(rasterPcx.rfind(head, 0), 0u) << rasterTranscript;
  // The same words up to the window's own last line: the file and the reason.
  const std::string why = "CUT.PCX\\n" + BuiltMessageText(7258) + "\\n";
  EXPECT_NE(reliefPcx.find(why), std::string::npos) << reliefPcx;
  EXPECT_NE(rasterPcx.find(why), std::string::npos) << rasterPcx;
  const std::string jpeg = BoxNaming(jpegTranscript, "BROKEN.JPG");
  EXPECT_EQ(jpeg.rfind(head, 0), 0u) << jpegTranscript;
  EXPECT_NE(jpeg.find("BROKEN.JPG\\n" + BuiltMessageText(7257) + "\\n"), std::string::npos) << jpeg;
  EXPECT_EQ((reliefTranscript + jpegTranscript).find("msgbox|Error|"), std::string::npos) << jpegTranscript;
}

}  // namespace

}  // namespace import_refusals_run_test
