// Point and line data into the relief through the real menus, headless: an
// ".LG1" file of two 3D lines (page 45 "LG1 als Relief"), the 3D lines of
// tool layer 11 ("Spiegelfläche imp."), a WinPC-NC MES file, DXF support
// points (written by ezdxf), an ASCII point list, Kuhlmann MF and ASC files
// and surveying coordinates through the import menu each become a new relief
// after the preview and the new-relief form; numpy finds every point of the
// lines at its height in the cells, with the source named in the relief's
// comment. A file without a point names itself in a box and changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "platform/files.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace point_import_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 45 lines.
constexpr int kImportMenu = 19, kLg1Lines = 22, kMirrorSurface = 24;
constexpr int kAsciiEntry = 5, kDxfPointsEntry = 6, kWinPcNcEntry = 7, kKuhlmannEntry = 11, kGaussKruegerEntry = 12;

// Entry k of the menu opened by page 45 line i (its title strip above).
std::string MenuEntry(int line, int k) { return Click(940, 76 + 17 * line + 6 + 21 * (k - 1)); }

std::string RecordBytes(const std::vector<TVectorRecord>& r) {
  return torvtest::RecordFileBytes(r);
}

// Two lines of depths, apart from each other.
const std::vector<TVectorRecord> kLines = {{11, 0, 0, 0},  {12, 0, 0, 1},     {12, 20, 0, 2},
                                           {12, 20, 10, 3}, {11, 0, 10, 0},   {12, 0, 10, 1.5f},
                                           {12, 8, 6, 2.5f}};

class PointImportRun : public ReliefSessionTest {
 protected:
  void TearDown() override { KeepTrialShots(home_, "points_", {"transcript.txt"}); }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
  std::string TypedName(const char* name) const {
    return "text " + plat::DosPathOf(Path(name)) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
  }
  // The new-relief form (origin X, Y, base height, size X, Y, relief
  // height, steps X and Y, the two gap widths) confirmed with steps of 0.1.
  // The settings form of two fields (a number or choice, then a choice)
  // confirmed as it stands.
  static std::string ConfirmSettings() { return Key("Enter") + Pause(100) + Key("Enter") + Pause(300); }
  static std::string ConfirmForm() {
    std::string s;
    for (int i = 0; i < 6; ++i) s += Key("Enter");
    s += Typed("0.1") + Typed("0.1") + Key("Enter") + Key("Enter");
    return s + Pause(500);
  }
  // The import menu's line entry with the typed file, its settings form
  // when it has one, and the new-relief form; the relief then pictured.
  TContourCheck ImportThroughMenu(int entry, const char* file, bool settings, const std::string& comment) {
    PutOldRelief();
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kImportMenu) +
                    MenuEntry(kImportMenu, entry) + TypedName(file);
    if (settings) s += Shot(home_, (std::string(file) + "-settings.png").c_str()) + ConfirmSettings();
    s += Shot(home_, (std::string(file) + "-form.png").c_str()) + ConfirmForm() + Shot(home_, (std::string(file) + "-relief.png").c_str()) +
         "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    const std::string transcript = Read("transcript.txt");
    EXPECT_TRUE(run.finished) << file;
    EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
    TContourCheck check = Check({"lines", Path("EXPECTED.VEC"), Path("RELAR0.TMR"), comment});
    check.out += transcript;
    return check;
  }
  // The points the reader must give, as type-12 records.
  void PutExpected(const std::vector<TVectorRecord>& points) const {
    std::ofstream(home_.Path() / "EXPECTED.VEC", std::ios::binary | std::ios::trunc) << RecordBytes(points);
  }
  TContourCheck Check(const std::vector<std::string>& args) const {
    return RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_point_import.py").string(),
                           args);
  }
  // A relief of its own before each import, for the undo copy.
  void PutOldRelief() const {
    std::string b(128, '\0');
    const uint16_t rows = 2, columns = 2;
    std::memcpy(&b[2], &rows, 2);
    std::memcpy(&b[4], &columns, 2);
    const float steps[3] = {1, 1, 0.01f};
    std::memcpy(&b[10], steps, sizeof steps);
    b.append(8, '\x07');
    std::ofstream(home_.Path() / "RELAR0.TMR", std::ios::binary | std::ios::trunc) << b;
  }
};

TEST_F(PointImportRun, LinesOfAFileAndOfToolLayer11BecomeReliefs) {
  PutOldRelief();
  std::ofstream(home_.Path() / "L.LG1", std::ios::binary) << RecordBytes(kLines);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
  s += SideItem(kLg1Lines) + TypedName("L.LG1") + Shot(home_, "lg1-form.png") + ConfirmForm() +
       Shot(home_, "lg1-relief.png");
  s += "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  std::string transcript = Read("transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  TContourCheck check = Check({"lines", Path("L.LG1"), Path("RELAR0.TMR"), "LG1-Zeilen: L.LG1"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;

  // The same lines as tool layer 11.
  PutOldRelief();
  std::ofstream(home_.Path() / "WLayer11.TMP", std::ios::binary | std::ios::trunc) << RecordBytes(kLines);
  s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kMirrorSurface) + ConfirmForm() +
      Shot(home_, "mirror-relief.png") + "close\n" + Pause(300);
  run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  transcript = Read("transcript.txt");
  check = Check({"lines", Path("WLayer11.TMP"), Path("RELAR0.TMR"), "Import Spiegelfl\x84" "che"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
  for (const char* shot : {"lg1-form.png", "lg1-relief.png", "mirror-relief.png"})
    EXPECT_EQ(ReadPng(home_.Path() / shot).error, "") << shot;
}

TEST_F(PointImportRun, AMesFileThroughTheImportMenu) {
  // Rows 1 mm apart, reference 10 mm: z = 10 - Z.
  std::string mes = "3 2 0 2000 0 1000 1000 1000 10000\r\n";
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      mes += "X" + std::to_string(col * 1000) + " Y" + std::to_string(row * 3000) + " Z" +
             std::to_string(8000 - 1000 * col - 500 * row) + "\r\n";
  std::ofstream(home_.Path() / "P.MES", std::ios::binary) << mes;
  // The points as the reader must find them: z = 10 - Z.
  std::vector<TVectorRecord> expected;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) expected.push_back({12, float(col), 3.0f * row, 2.0f + col + 0.5f * row});
  std::ofstream(home_.Path() / "EXPECTED.VEC", std::ios::binary) << RecordBytes(expected);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
  s += SideItem(kImportMenu) + MenuEntry(kImportMenu, kWinPcNcEntry) + TypedName("P.MES") + ConfirmForm() +
       Shot(home_, "mes-relief.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  const std::string transcript = Read("transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  const TContourCheck check = Check({"lines", Path("EXPECTED.VEC"), Path("RELAR0.TMR"), "WinPC-NC - MES: P.MES"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
}

TEST_F(PointImportRun, DxfSupportPointsThroughTheImportMenu) {
  ASSERT_EQ(Check({"dxfpoints", Path("P.DXF"), Path("EXPECTED.VEC")}).exitCode, 0);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
  s += SideItem(kImportMenu) + MenuEntry(kImportMenu, kDxfPointsEntry) + TypedName("P.DXF") + ConfirmForm() +
       Shot(home_, "dxf-relief.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  const std::string transcript = Read("transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  const TContourCheck check =
      Check({"lines", Path("EXPECTED.VEC"), Path("RELAR0.TMR"), "DXF - St\x81tzpunkdaten: P.DXF"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
}

// A serpentine of two rows: x y z per line, read as they stand (one line,
// the form's defaults: build mode 2, line rule 1).
TEST_F(PointImportRun, AnAsciiPointListThroughTheImportMenu) {
  const std::vector<TVectorRecord> points = {{12, 0, 0, 1},   {12, 1, 0, 1.5f}, {12, 2, 0, 2},
                                             {12, 2, 3, 2.2f}, {12, 1, 3, 1.7f}, {12, 0, 3, 1.2f}};
  std::string text = "; Punkte\r\n";
  for (const TVectorRecord& p : points)
    text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\r\n";
  std::ofstream(home_.Path() / "P.ASC", std::ios::binary) << text;
  PutExpected(points);
  const TContourCheck check = ImportThroughMenu(kAsciiEntry, "P.ASC", true, "Import ASCII: P.ASC");
  EXPECT_EQ(check.exitCode, 0) << check.out;
  for (const char* shot : {"P.ASC-settings.png", "P.ASC-relief.png"})
    EXPECT_EQ(ReadPng(home_.Path() / shot).error, "") << shot;
}

// Kuhlmann MF: "m" starts a line, "d" continues it, the point (x, y, -d);
// the ".ASC" form of the same line takes x mirrored.
TEST_F(PointImportRun, KuhlmannMeasuringFilesThroughTheImportMenu) {
  std::ofstream(home_.Path() / "K.MF", std::ios::binary)
      << "Kopf 1\r\nm 0 0 1\r\nd 1 0 1.5\r\nd 2 0 2\r\nm 0 3 1.2\r\nd 1 3 1.7\r\nd 2 3 2.2\r\nende\r\n";
  PutExpected({{12, 0, 0, -1}, {12, 1, 0, -1.5f}, {12, 2, 0, -2}, {12, 0, 3, -1.2f}, {12, 1, 3, -1.7f},
               {12, 2, 3, -2.2f}});
  TContourCheck check = ImportThroughMenu(kKuhlmannEntry, "K.MF", false, "Kuhlmann - MF: K.MF");
  EXPECT_EQ(check.exitCode, 0) << check.out;

  std::ofstream(home_.Path() / "K.ASC", std::ios::binary) << "1 0 0.5\r\n2 0 1\r\n3 0 1.5\r\n3 2 2\r\n";
  PutExpected({{12, -1, 0, 0.5f}, {12, -2, 0, 1}, {12, -3, 0, 1.5f}, {12, -3, 2, 2}});
  check = ImportThroughMenu(kKuhlmannEntry, "K.ASC", false, "Kuhlmann ASCII: K.ASC");
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

// Easting, northing and height in metres at millions of metres; factor
// 0.001 (the form's start) gives millimetres from the minima, a new line
// where the easting changes (choice 2).
TEST_F(PointImportRun, SurveyingCoordinatesThroughTheImportMenu) {
  std::ofstream(home_.Path() / "GK.TXT", std::ios::binary)
      << "3500000.0 5800000.0 100.0\r\n3500000.0 5800002.0 100.5\r\n3500000.0 5800004.0 101.0\r\n"
         "3500003.5 5800000.0 100.2\r\n3500003.5 5800002.0 100.7\r\n3500003.5 5800004.0 101.2\r\n";
  PutExpected({{12, 0, 0, 0}, {12, 0, 2, 0.5f}, {12, 0, 4, 1}, {12, 3.5f, 0, 0.2f}, {12, 3.5f, 2, 0.7f},
               {12, 3.5f, 4, 1.2f}});
  const TContourCheck check =
      ImportThroughMenu(kGaussKruegerEntry, "GK.TXT", true, "Gau\xE1-Kr\x81ger: GK.TXT");
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_EQ(ReadPng(home_.Path() / "GK.TXT-relief.png").error, "");
}

// A chosen file without a single point (only a head or a remark) names
// itself in a box, and the relief stays the one before.
TEST_F(PointImportRun, AFileWithoutPointsSaysSoAndKeepsTheRelief) {
  struct TCase {
    int entry;
    const char* file;
    const char* text;
    bool settings;
  };
  for (const TCase& c : {TCase{kAsciiEntry, "LEER.ASC", "; nur eine Bemerkung\r\n", true},
                         TCase{kKuhlmannEntry, "LEER.MF", "Kopf 1\r\nende\r\n", false}}) {
    SCOPED_TRACE(c.file);
    PutOldRelief();
    const std::string old = Read("RELAR0.TMR");
    std::ofstream(home_.Path() / c.file, std::ios::binary | std::ios::trunc) << c.text;
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kImportMenu) +
                    MenuEntry(kImportMenu, c.entry) + TypedName(c.file);
    if (c.settings) s += ConfirmSettings();
    s += Pause(300) + Key("Enter") + Pause(300) + "close\n" + Pause(300);
    fs::remove(home_.Path() / "transcript.txt");
    const TRunResult run = RunHeadless(home_, s);
    ASSERT_TRUE(run.finished);
    const std::string transcript = Read("transcript.txt");
    const size_t box = transcript.find("msgbox|");
    ASSERT_NE(box, std::string::npos) << transcript;
    const std::string line = transcript.substr(box, transcript.find('\n', box) - box);
    EXPECT_NE(line.find(BuiltMessageText(5020)), std::string::npos) << line;
    EXPECT_NE(line.find(c.file), std::string::npos) << line;
    EXPECT_EQ(Read("RELAR0.TMR"), old);
  }
}

}  // namespace

}  // namespace point_import_run_test
