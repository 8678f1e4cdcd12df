// LANG ".ZEI" exchange through the real menus, headless:
//  - a triangle drawn in layer 0, "Datei > Grafik ausgeben", the layer list's
//    output button, all formats, "Zeichen *.ZEI": one file NAME01.ZEI whose
//    letter "A" holds a move and a line point for each corner; then "Datei >
//    Importieren > Alle > Lade *.ZEI" of a set, the character grid answered
//    at "A": the character lands in the current layer;
//  - a drawing of more than 45000 bytes of elements continues in file 02;
//  - a path file of layers 10 and 11 exported as "Projekt *.ZEI" (letters
//    "A" and "S") and read back with "Importieren > Projekt *.ZEI" as the
//    passes "S" then "A", their path headers completed.
// The files are read by the test's own element reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "milling_session.h"
#include "platform/files.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace zei_exchange_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const std::string kGraphicOutput = Click(20, 8) + Click(60, 197) + Click(812, 25) + Click(965, 166);
const std::string kZeichenZei = Click(920, 171);  // "Zeichen *.ZEI" in the full export list
const std::string kProjektZei = Click(920, 192);  // "Projekt *.ZEI"
const std::string kAllImports = Click(20, 8) + Click(70, 146) + Click(185, 214);
const std::string kLadeZei = Click(315, 219);     // "Lade *.ZEI" in the full import list
const std::string kProjektImport = Click(315, 240);

std::string Dos(const fs::path& p) { return plat::DosPathOf(p.string()); }
std::string Answer(const fs::path& p) { return "wait 1\ntext " + Dos(p) + "\n" + Pause(50) + Key("Enter") + Pause(100); }

struct TElement {
  int code = 0;
  char pen = 0;
  double x = 0, y = 0;
};

double Num(const std::string& f, size_t whole, size_t hundredths) {
  const int w = uint8_t(f[whole]) | (uint8_t(f[whole + 1]) << 8);
  const int h = uint8_t(f[hundredths]);
  return h >= 100 ? -(w + (h - 100) / 100.0) : w + h / 100.0;
}

uint16_t Start(const std::string& f, int i) {
  return uint16_t(uint8_t(f[size_t(25 + 6 * i)]) | (uint8_t(f[size_t(26 + 6 * i)]) << 8));
}

// The elements of the letter "A" (index 33) of a series file.
std::vector<TElement> LetterA(const std::string& f) {
  std::vector<TElement> out;
  if (f.size() < 628) return out;
  for (size_t at = 627 + Start(f, 33); at < 627 + size_t(Start(f, 34)) && at < f.size();) {
    const size_t length = std::max<size_t>(1, uint8_t(f[at]));
    TElement e;
    e.code = uint8_t(f[at + 1]);
    if (e.code == 2) {
      e.x = Num(f, at + 2, at + 4);
      e.pen = f[at + 5];
      e.y = Num(f, at + 6, at + 8);
    }
    out.push_back(e);
    at += length;
  }
  return out;
}

std::vector<TFileRecord> Points(const std::vector<TFileRecord>& records) {
  std::vector<TFileRecord> out;
  for (const TFileRecord& r : records)
    if (r.type == kRecLinePoint || r.type == kRecContourStart) out.push_back(r);
  return out;
}

// One ".ZEI" set: "A" (index 33) a caret of two strokes, width 2.
std::string CaretSet() {
  std::string f(627, '\0');
  f[0] = 20;
  std::memcpy(&f[1], "ubu 86            20", 20);
  const uint8_t caret[] = {10, 2, 0, 0, 0, 'A', 0, 0, 0, 10, 10, 2, 1, 0, 0, 'E', 2, 0, 50, 10,
                           10, 2, 2, 0, 0, 'E', 0, 0, 0, 10};
  for (int i = 34; i <= 100; ++i) f[size_t(21 + 6 * i + 4)] = char(sizeof caret);
  f[size_t(21 + 6 * 33 + 2)] = 2;
  f.append(reinterpret_cast<const char*>(caret), sizeof caret);
  f.push_back('\0');
  return f;
}

TEST(ZeiExchangeRun, ATriangleGoesOutAsLetterAAndACharacterComesIn) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  fs::create_directory(home.Path() / "lang");
  WriteFile(home.Path() / "lang" / "CARET.ZEI", CaretSet());
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + kDrawPolyline;
  s += Click(300, 500) + Click(600, 500) + Click(450, 250) + Click(301, 501) + Click(700, 560, "right");
  s += kGraphicOutput + kZeichenZei + Answer(home.Path() / "lang" / "NAME.ZEI") + Key("Esc") + Key("Esc");
  s += kAllImports + kLadeZei + Answer(home.Path() / "lang" / "CARET.ZEI") + Shot(home, "grid.png") + Key("Enter");
  s += Shot(home, "inserted.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);

  const std::string layer = ReadFile(home.Path() / "Layer0.TMP");
  const std::vector<TFileRecord> points = Points(ParseRecords(layer, 0, layer.size()));
  ASSERT_GE(points.size(), 7u) << "the triangle's four points and the caret's three";
  const std::string f = ReadFile(home.Path() / "lang" / "NAME01.ZEI");
  ASSERT_EQ(f.size(), 627u + 4 * 10 + 1);
  const std::vector<TElement> e = LetterA(f);
  ASSERT_EQ(e.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(e[k].code, 2);
    EXPECT_EQ(e[k].pen, k == 0 ? 'A' : 'E') << k;
    EXPECT_EQ(points[k].type, k == 0 ? kRecContourStart : kRecLinePoint);
    EXPECT_NEAR(e[k].x, points[k].x, 0.01) << k;
    EXPECT_NEAR(e[k].y, points[k].y, 0.01) << k;
  }
  EXPECT_FALSE(fs::exists(home.Path() / "lang" / "NAME02.ZEI"));

  // The caret, at height 1 from the origin, closes the layer.
  const std::vector<TFileRecord> caret(points.end() - 3, points.end());
  const float want[3][2] = {{0, 0}, {1, 2.5f}, {2, 0}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(caret[size_t(k)].type, k == 0 ? kRecContourStart : kRecLinePoint) << k;
    EXPECT_NEAR(caret[size_t(k)].x, want[k][0], 1e-5) << k;
    EXPECT_NEAR(caret[size_t(k)].y, want[k][1], 1e-5) << k;
  }
}

TEST(ZeiExchangeRun, ALargeDrawingContinuesInFile02) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  std::string layer = Records({Rec(kRecContourStart, 0, 0)});
  for (int k = 1; k <= 5000; ++k) layer += Records({Rec(kRecLinePoint, float(k % 89) + 0.25f, float(k / 89) * 0.5f)});
  WriteFile(home.Path() / "Layer0.TMP", layer);
  std::string s = StartScript() + "wait 10\n" + kGraphicOutput + kZeichenZei + Answer(home.Path() / "GROSS.ZEI");
  s += Key("Esc") + Key("Esc") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string one = ReadFile(home.Path() / "GROSS01.ZEI"), two = ReadFile(home.Path() / "GROSS02.ZEI");
  ASSERT_GT(one.size(), 45000u);
  const std::vector<TElement> a = LetterA(one), b = LetterA(two);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b[0].pen, 'A');
  EXPECT_EQ(b[0].x, a.back().x);
  EXPECT_EQ(b[0].y, a.back().y);
  EXPECT_EQ(a.size() + b.size(), 5002u);
  EXPECT_FALSE(fs::exists(home.Path() / "GROSS03.ZEI"));
}

// A tool path block of layer n around the body's records.
std::string PathBlock(int32_t layer, std::initializer_list<TVectorRecord> body) {
  std::string bytes;
  const uint8_t types[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (uint8_t t : types) {
    TVectorRecord r = Rec(t, 0, 0);
    if (t == kRecPathLayer) SetRecordZInt(r, layer);
    bytes += Records({r});
  }
  for (const TVectorRecord& r : body) bytes += Records({r});
  return bytes + Records({Rec(kRecPathEnd, 0, 0)});
}

TEST(ZeiExchangeRun, AProjectGoesOutByLayersAndComesBackAsPassesSThenA) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const std::string paths =
      PathBlock(10, {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 40, 10), Rec(kRecLinePoint, 40, 30)}) +
      PathBlock(11, {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 25, 45)});
  WriteFile(home.Path() / "Layer0.TMP", paths);
  std::string s = StartScript() + "wait 10\n" + kGraphicOutput + kProjektZei + Answer(home.Path() / "SCHILDER.ZEI");
  // Layer 0 (the layer bar's first row) takes the passes.
  s += Key("Esc") + Key("Esc") + Click(10, 61) + kAllImports + kProjektImport + Answer(home.Path() / "SCHILS01.ZEI");
  s += Shot(home, "passes.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_TRUE(fs::exists(home.Path() / "SCHILA01.ZEI"));
  ASSERT_TRUE(fs::exists(home.Path() / "SCHILS01.ZEI"));

  const std::string layer = ReadFile(home.Path() / "Layer0.TMP");
  ASSERT_GT(layer.size(), paths.size()) << ReadFile(home.Path() / "transcript.txt");
  const std::vector<TFileRecord> added = ParseRecords(layer, paths.size(), layer.size());
  ASSERT_GE(added.size(), 12u);
  int32_t count = 0;
  std::memcpy(&count, &added[0].z, 4);
  ASSERT_GT(count, 13);
  ASSERT_LE(size_t(count), added.size());
  const std::vector<TFileRecord> s0(added.begin(), added.begin() + count), a1(added.begin() + count, added.end());
  int32_t countA = 0;
  ASSERT_GE(a1.size(), 13u);
  std::memcpy(&countA, &a1[0].z, 4);
  EXPECT_EQ(size_t(countA), a1.size()) << "two passes and nothing else";
  struct TPass {
    const std::vector<TFileRecord>* records;
    int number;
    float minX, minY, maxX, maxY;
    std::vector<std::pair<float, float>> points;
  } passes[] = {{&s0, 0, 5, 5, 25, 45, {{5, 5}, {25, 45}}}, {&a1, 1, 10, 10, 40, 30, {{10, 10}, {40, 10}, {40, 30}}}};
  for (const TPass& p : passes) {
    SCOPED_TRACE(p.number);
    const std::vector<TFileRecord>& r = *p.records;
    const uint8_t types[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(r[size_t(k)].type, types[k]) << k;
    EXPECT_EQ(r.back().type, kRecPathEnd);
    int32_t number = -1;
    std::memcpy(&number, &r[3].z, 4);
    EXPECT_EQ(number, p.number);
    EXPECT_FLOAT_EQ(r[3].x, float(p.number));
    EXPECT_FLOAT_EQ(r[11].z, float(p.number + 1));
    EXPECT_NEAR(r[0].x, p.minX, 0.01);
    EXPECT_NEAR(r[0].y, p.minY, 0.01);
    EXPECT_NEAR(r[1].x, p.maxX, 0.01);
    EXPECT_NEAR(r[1].y, p.maxY, 0.01);
    std::vector<TFileRecord> pts = Points(std::vector<TFileRecord>(r.begin() + 12, r.end() - 1));
    ASSERT_EQ(pts.size(), p.points.size());
    for (size_t k = 0; k < pts.size(); ++k) {
      EXPECT_NEAR(pts[k].x, p.points[k].first, 0.01) << k;
      EXPECT_NEAR(pts[k].y, p.points[k].second, 0.01) << k;
    }
  }
}

}  // namespace

}  // namespace zei_exchange_run_test

namespace zei_exchange_run_test {

namespace {

// The font road through the font editor's side menu: G1500010 chosen,
// "Exportieren > LANG ZEI" into a folder of sets, then "Importieren" item 6
// of that set: the new font lies in the program folder, is indexed, and has
// the glyphs of the shipped font at the same codes.
TEST(ZeiExchangeRun, TheShippedFontTravelsThroughTheEditorAsASet) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  fs::create_directory(home.Path() / "sets");
  auto item = [](int i) { return Click(900, 76 + 17 * i); };
  constexpr int kImportItem = 15, kExportItem = 16;
  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  s += item(0) + Key("Down") + Key("Enter");  // the index lists FUTURAL, G1500010, SCRIPTS
  s += item(kExportItem) + Click(900, 76 + 17 * kExportItem + 5) + Answer(home.Path() / "sets" / "G15.ZEI");
  const int zeiY = 76 + 17 * kImportItem + 5 + 5 * 21;  // import menu item 6
  s += item(kImportItem) + Click(900, zeiY) + Answer(home.Path() / "sets" / "G15.ZEI");
  s += Click(945, zeiY + 5) + Shot(home, "imported.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  const std::string set = ReadFile(home.Path() / "sets" / "G15.ZEI");
  ASSERT_GT(set.size(), 628u);
  EXPECT_FALSE(fs::exists(home.Path() / "sets" / "G15.HZE")) << "the font goes where fonts are looked for";
  const std::string font = ReadFile(home.Path() / "G15.HZE"), shipped = ReadFile(home.Path() / "G1500010.HZE");
  ASSERT_GT(font.size(), 1661u);
  auto length = [](const std::string& f, int code) {
    int32_t a = 0, b = 0;
    std::memcpy(&a, f.data() + 48 + 6 * (code - 32), 4);
    std::memcpy(&b, f.data() + 48 + 6 * (code - 31), 4);
    return b - a;
  };
  for (int code : {int('A'), int('g'), int('0'), int('?'), int('['), 142, 148, 225}) {
    EXPECT_EQ(length(font, code) > 0, length(shipped, code) > 0) << code;
  }
  EXPECT_GT(length(font, 'A'), 0);
  EXPECT_NE(ReadFile(home.Path() / "TORVHZE.PAR").find("G15.HZE"), std::string::npos);
}

}  // namespace

}  // namespace zei_exchange_run_test
