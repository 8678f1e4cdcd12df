// The merge of the DXF work files into the drawing: line types as dashes and
// gaps, joining, layers with their names, texts into the text job.
#include "exchange/dxf_import.h"
#include "platform/backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"
#include "support/arc_sampler_settings.h"

namespace dxf_import_test {

namespace {

using uitest::TScreen;
using viewtest::NameRecord;
using viewtest::ReadRecordFile;
using viewtest::Rec;
using viewtest::ToolName;
using viewtest::WriteRecordFile;

TDxfLineTypeRecord LineType(uint8_t index, float pattern, std::vector<float> dashes) {
  TDxfLineTypeRecord t{};
  t.index = index;
  t.dashCount = uint8_t(dashes.size());
  t.patternLength = pattern;
  for (size_t i = 0; i < dashes.size() && i < kLineTypeDashes; ++i) t.dashes[i] = dashes[i];
  return t;
}

void WriteLineTypes(const std::vector<TDxfLineTypeRecord>& types) {
  std::ofstream out(plat::HostPathOf(kDxfLineTypeFile), std::ios::binary);
  out.write(reinterpret_cast<const char*>(types.data()), std::streamsize(types.size() * sizeof(TDxfLineTypeRecord)));
}

// "CONTINUOUS" and a dash of 5 with a gap of 2.5.
std::vector<TDxfLineTypeRecord> DashedTypes() { return {LineType(0, 0, {}), LineType(1, 7.5f, {5, -2.5f})}; }

struct TPoint {
  int type;
  float x, y, z;
  bool operator==(const TPoint&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TPoint& p) {
  return o << "(" << p.type << " " << p.x << " " << p.y << " " << p.z << ")";
}

std::vector<TPoint> Points(const std::vector<TVectorRecord>& records) {
  std::vector<TPoint> out;
  for (const TVectorRecord& r : records) {
    // Rounded to 1e-4 so that float cuts compare.
    auto q = [](float v) { return float(std::round(double(v) * 1e4) / 1e4); };
    out.push_back({r.type, q(r.x), q(r.y), q(r.z)});
  }
  return out;
}


// A dash of 5 and a gap of 2.5 cut a line from 0 to 20 into 0-5, 7.5-12.5
// and 15-20; the next line goes on with the gap that was due, since a move
// does not restart the pattern; the line type record itself is not kept.
TEST(DxfImport, LineTypesBecomeDashesAndGaps) {
  TScreen screen;
  WriteLineTypes(DashedTypes());
  WriteRecordFile(kDxfStoreFile, {Rec(128, 1, 0), Rec(22, 1, 0), Rec(11, 0, 0), Rec(10, 20, 0), Rec(11, 30, 0),
                                  Rec(10, 50, 0)});
  ExpandLineTypes();
  const std::vector<TPoint> expected = {
      {128, 1, 0, 0},  {11, 0, 0, 0},    {10, 5, 0, 0},  {11, 7.5, 0, 0}, {10, 12.5, 0, 0},
      {11, 15, 0, 0},  {10, 20, 0, 0},   {11, 30, 0, 0}, {11, 32.5, 0, 0}, {10, 37.5, 0, 0},
      {11, 40, 0, 0},  {10, 45, 0, 0},   {11, 47.5, 0, 0}, {10, 50, 0, 0}};
  EXPECT_EQ(Points(ReadRecordFile(kDxfStoreFile)), expected);
  EXPECT_FALSE(plat::FileExists(kDxfLineTypeFile));
  EXPECT_FALSE(plat::FileExists(kDxfVectorFile)) << "the scratch copy replaced the store";
}

// A store that holds bytes but cannot be opened is left as it is: no empty
// scratch copy takes its place, and the failed open is told with its code.
// Even root cannot open a write-only kernel attribute for reading, and it
// shows a size: the store here is a link to one (it is never written).
TEST(DxfImport, AStoreThatCannotBeOpenedIsNotReplaced) {
  TScreen screen;
  WriteLineTypes(DashedTypes());
  const char* kWriteOnly = "/sys/bus/pci/rescan";
  std::error_code absent;
  if (!std::filesystem::exists(kWriteOnly, absent)) GTEST_SKIP() << kWriteOnly << " is missing on this machine";
  std::filesystem::create_symlink(kWriteOnly, screen.Dir() / kDxfStoreFile);
  ASSERT_GT(GetFileByteSize(kDxfStoreFile), 0) << kWriteOnly << " is the fixture";
  const TErrorCode kept = ErrorCode;
  ErrorCode = 0;
  ExpandLineTypes();
  const TErrorCode code = ErrorCode;
  ErrorCode = kept;
  EXPECT_EQ(code, 1001) << "the open's failure";
  EXPECT_TRUE(std::filesystem::is_symlink(screen.Dir() / kDxfStoreFile)) << "the store is not replaced";
  EXPECT_FALSE(plat::FileExists(kDxfVectorFile)) << "no scratch copy";
  EXPECT_FALSE(plat::FileExists(kDxfLineTypeFile));
}

// 3D points are cut the same way: a dash ends in a 3D point with the z of
// its record, a gap starts with a move at z 0; a diagonal is measured in
// the plane.
TEST(DxfImport, ThreeDPointsKeepTheirDepthInDashes) {
  TScreen screen;
  WriteLineTypes(DashedTypes());
  WriteRecordFile(kDxfStoreFile, {Rec(22, 1, 0), Rec(11, 0, 0), Rec(12, 6, 8, -2)});
  ExpandLineTypes();
  const std::vector<TPoint> expected = {{11, 0, 0, 0}, {12, 3, 4, -2}, {11, 4.5, 6, 0}, {12, 6, 8, -2}};
  EXPECT_EQ(Points(ReadRecordFile(kDxfStoreFile)), expected);
}

// Line types that draw solid: the store keeps its points (only the line
// type records go), and "Linetype.TMP" is deleted in every case.
TEST(DxfImport, SolidLineTypesLeaveThePointsAlone) {
  const std::vector<TVectorRecord> line = {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 10)};
  const struct {
    const char* what;
    std::vector<TDxfLineTypeRecord> types;
    float number;
    bool recordKept;
  } cases[] = {
      {"fewer than two line types: no expansion", {LineType(0, 7.5f, {5, -2.5f})}, 0, true},
      {"pattern length 0.0001", {LineType(0, 0, {}), LineType(1, 0.0001f, {5, -2.5f})}, 1, false},
      {"line type beyond the table", DashedTypes(), 2, false},
      {"negative line type", DashedTypes(), -1, false},
      {"one dash only", {LineType(0, 0, {}), LineType(1, 5, {5})}, 1, false},
      // Dashes of no length would never move along the line.
      {"dashes of no length", {LineType(0, 0, {}), LineType(1, 1, {0, -0.0f, 0})}, 1, false},
      {"dash that is no number", {LineType(0, 0, {}), LineType(1, 1, {NAN, -1})}, 1, false},
  };
  for (const auto& c : cases) {
    TScreen screen;
    WriteLineTypes(c.types);
    std::vector<TVectorRecord> store = {Rec(22, c.number, 0)};
    store.insert(store.end(), line.begin(), line.end());
    WriteRecordFile(kDxfStoreFile, store);
    ExpandLineTypes();
    EXPECT_EQ(Points(ReadRecordFile(kDxfStoreFile)), Points(c.recordKept ? store : line)) << c.what;
    EXPECT_FALSE(plat::FileExists(kDxfLineTypeFile)) << c.what;
  }
}

// A second line type record of the same number keeps the pattern going; a
// switch to another dashed type starts that one at its first dash.
TEST(DxfImport, OnlyANewLineTypeRestartsThePattern) {
  TScreen screen;
  std::vector<TDxfLineTypeRecord> types = DashedTypes();
  types.push_back(LineType(2, 3, {1, -2}));
  WriteLineTypes(types);
  WriteRecordFile(kDxfStoreFile, {Rec(22, 1, 0), Rec(11, 0, 0), Rec(10, 6, 0), Rec(22, 1, 0), Rec(11, 0, 5),
                                  Rec(10, 3, 5), Rec(22, 2, 0), Rec(11, 0, 9), Rec(10, 3, 9)});
  ExpandLineTypes();
  // 0-6: the dash to 5, then 1 of the gap (a gap writes nothing); 1.5 of it is left.
  const std::vector<TPoint> expected = {{11, 0, 0, 0}, {10, 5, 0, 0}, {11, 0, 5, 0},
                                        {11, 1.5, 5, 0}, {10, 3, 5, 0}, {11, 0, 9, 0}, {10, 1, 9, 0},
                                        {11, 3, 9, 0}};
  EXPECT_EQ(Points(ReadRecordFile(kDxfStoreFile)), expected);
}

TTextParams ImportedText(const std::string& text, uint16_t layer, uint8_t kind, float widthFactor) {
  TTextParams p{};
  p.fontName[0] = 0;
  p.capitals = 'K';
  p.height = 2.5f;
  p.kind = kind;
  p.widthFactor = widthFactor;
  p.textWidth = 0;
  p.spacing = 2.5f;
  p.alignment = 12 + 64;
  p.direction = 'P';
  p.x = 10;
  p.y = 20;
  p.text[0] = uint8_t(text.size());
  memcpy(p.text + 1, text.data(), text.size());
  p.layer = layer;
  return p;
}

std::vector<TTextLine> JobLines(const TScreen& screen, TTextJobHead& head) {
  const std::string bytes = screen.ReadFile("HS01.TMP");
  std::vector<TTextLine> lines;
  if (bytes.size() < size_t(kTextJobHeadBytes)) return lines;
  memcpy(&head, bytes.data(), kTextJobHeadBytes);
  for (size_t at = kTextJobHeadBytes; at + kTextLineBytes <= bytes.size(); at += kTextLineBytes) {
    TTextLine line;
    memcpy(&line, bytes.data() + at, kTextLineBytes);
    lines.push_back(line);
  }
  return lines;
}

// Texts follow the lines already in the job; their layers wrap onto the
// existing layers; a free width factor gets 1.0 in the width field, other
// kinds and tiny factors keep theirs; a torn last record is left out.
TEST(DxfImport, TextsAreAppendedToTheTextJob) {
  TScreen screen;
  viewtest::TDefaultParamImage params;
  HighestLayer = 3;
  TTextJobHead head{};
  ReadOrCreateTextJobHead(head);
  TTextLine existing{};
  existing.params = ImportedText("OLD", 1, 'V', 1);
  existing.placement.radius1 = 7;
  WriteTextJobHead(head, 1);
  {
    std::fstream job(plat::HostPathOf("HS01.TMP"), std::ios::in | std::ios::out | std::ios::binary);
    job.seekp(kTextJobHeadBytes);
    job.write(reinterpret_cast<const char*>(&existing), kTextLineBytes);
  }
  std::vector<TTextParams> texts = {ImportedText("A", 2, 'V', 0.8f), ImportedText("B", 7, 'V', 0.005f),
                                    ImportedText("C", 65535, 'B', 1)};
  {
    std::ofstream out(plat::HostPathOf(kDxfTextFile), std::ios::binary);
    out.write(reinterpret_cast<const char*>(texts.data()), std::streamsize(texts.size() * sizeof(TTextParams)));
    out.write("torn", 4);
  }
  AppendImportedTextLines();
  const std::vector<TTextLine> lines = JobLines(screen, head);
  ASSERT_EQ(int(head.lineCount), 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(memcmp(&lines[0], &existing, kTextLineBytes), 0) << "the existing line stays";
  const struct { char letter; uint16_t layer; float width; } expected[] = {{'A', 2, 1.0f}, {'B', 3, 0}, {'C', 3, 0}};
  for (int i = 0; i < 3; ++i) {
    const TTextLine& l = lines[size_t(i) + 1];
    EXPECT_EQ(l.params.text[1], expected[i].letter);
    EXPECT_EQ(int(l.params.layer), int(expected[i].layer)) << expected[i].letter;
    EXPECT_EQ(float(l.params.textWidth), expected[i].width) << expected[i].letter;
    const TTextPlacement cleared{};
    EXPECT_EQ(memcmp(&l.placement, &cleared, sizeof cleared), 0) << expected[i].letter;
  }
}

// A DXF text names its style, which is a font only when the program folder
// holds a font file of that name: the others are set in the font of new text
// lines, so that the imported text is drawn.
TEST(DxfImport, TextsTakeAFontThatIsThere) {
  TScreen screen;
  viewtest::TDefaultParamImage params;
  HighestLayer = 3;
  TTextParams defaults{};
  GetParamBlock(38, &defaults, sizeof defaults);
  const std::string defaultFont(reinterpret_cast<const char*>(defaults.fontName + 1), defaults.fontName[0]);
  ASSERT_FALSE(defaultFont.empty());
  std::ofstream(plat::HostPathOf("SCHRIFT.HZE"), std::ios::binary) << "a font";
  std::ofstream(plat::HostPathOf("EIGEN.HZE"), std::ios::binary) << "a font";
  const struct {
    const char* style;
    std::string font;
  } cases[] = {{"STANDARD", defaultFont}, {"", defaultFont}, {"SCHRIFT", "SCHRIFT.HZE"},
               {"EIGEN.HZE", "EIGEN.HZE"}, {"TXT.SHX", defaultFont}};
  std::vector<TTextParams> texts;
  for (const auto& c : cases) {
    TTextParams t = ImportedText(c.style, 1, 'V', 1);
    t.fontName[0] = uint8_t(std::strlen(c.style));
    std::memcpy(t.fontName + 1, c.style, std::strlen(c.style));
    texts.push_back(t);
  }
  std::ofstream(plat::HostPathOf(kDxfTextFile), std::ios::binary)
      .write(reinterpret_cast<const char*>(texts.data()), std::streamsize(texts.size() * sizeof(TTextParams)));
  AppendImportedTextLines();
  TTextJobHead head{};
  const std::vector<TTextLine> lines = JobLines(screen, head);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    const TTextParams& p = lines[i].params;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.fontName + 1), p.fontName[0]), cases[i].font) << cases[i].style;
    EXPECT_FALSE(IsTextLineInvalid(p)) << cases[i].style;
  }
}

// With one layer only every text lands on layer 0 (no division by zero).
TEST(DxfImport, TextsOnASingleLayerDrawing) {
  TScreen screen;
  viewtest::TDefaultParamImage params;
  HighestLayer = 0;
  std::vector<TTextParams> texts = {ImportedText("A", 5, 'V', 1)};
  std::ofstream(plat::HostPathOf(kDxfTextFile), std::ios::binary)
      .write(reinterpret_cast<const char*>(texts.data()), sizeof(TTextParams));
  AppendImportedTextLines();
  TTextJobHead head{};
  const std::vector<TTextLine> lines = JobLines(screen, head);
  ASSERT_EQ(int(head.lineCount), 1);
  EXPECT_EQ(int(lines.at(0).params.layer), 0);
}

// Parser errors are reported by their message; 0 reports nothing.
TEST(DxfImport, ParseErrorsShowTheirMessages) {
  const struct { uint8_t error; int16_t message; } cases[] = {
      {1, kMsgDxfNotOpened}, {2, kMsgDxfWorkFile}, {3, kMsgDxfAborted}, {4, kMsgDxfWorkFile},
      {5, kMsgDxfDamaged},   {6, kMsgNotDxf},     {7, kMsgBinaryDxf}};
  for (const auto& c : cases) {
    TScreen screen("key Enter\n");
    const std::string text = GetMessageText(c.message, -39);
    ASSERT_FALSE(text.empty()) << c.message;
    EXPECT_TRUE(ReportDxfParseError(c.error));
    const std::string transcript = screen.ReadFile("transcript.txt");
    EXPECT_NE(transcript.find("msgbox|"), std::string::npos) << int(c.error);
    // The box shows the text as given (headless, no code page conversion).
    EXPECT_NE(transcript.find(plat::wnd::Utf8FromWin(text)), std::string::npos) << int(c.error) << ": " << transcript;
  }
  TScreen screen;
  EXPECT_FALSE(ReportDxfParseError(0));
  EXPECT_EQ(screen.ReadFile("transcript.txt").find("msgbox|"), std::string::npos);
}

// The parser's output of a two-layer drawing: a square of four lines drawn
// in mixed directions on layer 1 (named "KONTUR"), an arc on layer 2, a text.
void WriteTwoLayerWorkFiles() {
  WriteRecordFile(kDxfVectorFile,
                  {Rec(128, 1, 0), NameRecord(152, "KONTUR    "), NameRecord(153, ""), Rec(22, 0, 0),
                   Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10, 10), Rec(10, 10, 0), Rec(11, 10, 10), Rec(10, 0, 10),
                   Rec(11, 0, 0), Rec(10, 0, 10), Rec(128, 2, 0), NameRecord(152, "BOGEN     "),
                   NameRecord(153, ""), Rec(22, 0, 0), Rec(11, 25, 0), Rec(13, 5, 0, 3.14159265f)});
  WriteLineTypes({LineType(0, 0, {})});
  std::vector<TTextParams> texts = {ImportedText("TEXT", 2, 'V', 1)};
  std::ofstream(plat::HostPathOf(kDxfTextFile), std::ios::binary)
      .write(reinterpret_cast<const char*>(texts.data()), sizeof(TTextParams));
}

// Signed area of a closed point list (positive counter-clockwise).
double SignedArea(const std::vector<TVectorRecord>& r) {
  double a = 0;
  for (size_t i = 0; i + 1 < r.size(); ++i) a += double(r[i].x) * r[i + 1].y - double(r[i + 1].x) * r[i].y;
  return a / 2;
}

// The whole merge with joining and the layer names taken: the square is one
// closed counter-clockwise contour in layer 1, the arc is line points in
// layer 2, the tools take the layer names, the text joins the text job.
TEST(DxfImport, MergeFillsTheLayersAndTheTextJob) {
  TScreen screen("key y\nkey y\n");  // join, then take the layer names
  viewtest::TDefaultParamImage params;
  // Arcs sampled finely enough to show (the working values of a default start).
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  HighestLayer = 3;
  CurrentLayer = 0;
  for (int n = 0; n <= 3; ++n) WriteRecordFile(BuildLayerFileName(n), {});
  WriteTwoLayerWorkFiles();
  MergeDxfWorkFiles(0, 1);
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("zu Konturen verbinden?"), std::string::npos) << transcript;
  const auto square = ReadRecordFile(BuildLayerFileName(1));
  ASSERT_EQ(square.size(), 5u);
  EXPECT_EQ(int(square[0].type), int(kRecContourStart));
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(int(square[i].type), int(kRecLinePoint));
  EXPECT_EQ(float(square[4].x), float(square[0].x));
  EXPECT_EQ(float(square[4].y), float(square[0].y));
  EXPECT_NEAR(SignedArea(square), 100.0, 1e-3) << "an outer contour runs counter-clockwise";
  const auto arc = ReadRecordFile(BuildLayerFileName(2));
  ASSERT_GT(arc.size(), 3u);
  for (const auto& r : arc) {
    EXPECT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint);
    EXPECT_NEAR(std::hypot(double(r.x) - 20, double(r.y)), 5.0, 1e-3);
  }
  EXPECT_NEAR(double(arc.back().x), 15, 1e-3);
  EXPECT_TRUE(ReadRecordFile(BuildLayerFileName(0)).empty());
  EXPECT_EQ(LayerRecordCounts[1], 5);
  EXPECT_EQ(ToolName(1).rfind("KONTUR", 0), 0u) << ToolName(1);
  EXPECT_EQ(ToolName(2).rfind("BOGEN", 0), 0u) << ToolName(2);
  TTextJobHead head{};
  const auto lines = JobLines(screen, head);
  ASSERT_EQ(int(head.lineCount), 1);
  EXPECT_EQ(lines.at(0).params.text[1], 'T');
  EXPECT_FALSE(plat::FileExists(kDxfLineTypeFile));
}

// Declining the joining leaves the pieces as the parser wrote them.
TEST(DxfImport, DecliningTheJoinKeepsThePieces) {
  TScreen screen("key n\nkey n\n");
  viewtest::TDefaultParamImage params;
  HighestLayer = 3;
  CurrentLayer = 0;
  for (int n = 0; n <= 3; ++n) WriteRecordFile(BuildLayerFileName(n), {});
  WriteTwoLayerWorkFiles();
  MergeDxfWorkFiles(0, 1);
  const std::vector<TPoint> pieces = {{11, 0, 0, 0},  {10, 10, 0, 0}, {11, 10, 10, 0}, {10, 10, 0, 0},
                                      {11, 10, 10, 0}, {10, 0, 10, 0}, {11, 0, 0, 0},  {10, 0, 10, 0}};
  EXPECT_EQ(Points(ReadRecordFile(BuildLayerFileName(1))), pieces);
  EXPECT_TRUE(ToolName(1).empty()) << "names declined";
}

// Without askJoin nothing is asked; a 3DLINE, SOLID or TRACE (flag 8) puts
// message 807 on the prompt line.
TEST(DxfImport, SolidsAreNamedOnThePromptLine) {
  std::vector<uint32_t> band[2];
  for (int run = 0; run < 2; ++run) {
    TScreen screen("key n\n");  // the layer names
    ASSERT_FALSE(GetMessageText(kMsgDxfSolids, -39).empty());
    viewtest::TDefaultParamImage params;
    HighestLayer = 3;
    CurrentLayer = 0;
    for (int n = 0; n <= 3; ++n) WriteRecordFile(BuildLayerFileName(n), {});
    WriteTwoLayerWorkFiles();
    MergeDxfWorkFiles(run == 0 ? 0 : kDxfSolidOr3dLine, 0);
    EXPECT_EQ(screen.ReadFile("transcript.txt").find("zu Konturen verbinden?"), std::string::npos);
    EXPECT_EQ(ReadRecordFile(BuildLayerFileName(1)).size(), 8u) << "not joined";
    for (int y = 37; y < 37 + 16; ++y)
      for (int x = 8; x < 8 + 8 * 30; ++x) band[run].push_back(TScreen::PixelAt(x, y));
  }
  int differing = 0;
  for (size_t i = 0; i < band[0].size(); ++i) differing += band[0][i] != band[1][i];
  EXPECT_GT(differing, 50) << "message 807 on prompt line 1";
}

}  // namespace

namespace {

// A small R12 drawing: line types CONTINUOUS and DASHED (5, -2.5), the
// layers 0, KONTUR and STRICH (dashed), a square of four lines on KONTUR,
// a line on STRICH, a SOLID triangle on 0 and a text on STRICH.
std::string SmallDxf() {
  std::string s;
  auto pair = [&s](int code, const std::string& value) { s += std::to_string(code) + "\r\n" + value + "\r\n"; };
  auto line = [&pair](const char* layer, const char* x1, const char* y1, const char* x2, const char* y2) {
    pair(0, "LINE");
    pair(8, layer);
    pair(10, x1);
    pair(20, y1);
    pair(11, x2);
    pair(21, y2);
  };
  pair(0, "SECTION");
  pair(2, "TABLES");
  pair(0, "TABLE");
  pair(2, "LTYPE");
  pair(0, "LTYPE");
  pair(2, "CONTINUOUS");
  pair(73, "0");
  pair(40, "0.0");
  pair(0, "LTYPE");
  pair(2, "DASHED");
  pair(73, "2");
  pair(40, "7.5");
  pair(49, "5.0");
  pair(49, "-2.5");
  pair(0, "ENDTAB");
  pair(0, "TABLE");
  pair(2, "LAYER");
  for (const char* name : {"0", "KONTUR", "STRICH"}) {
    pair(0, "LAYER");
    pair(2, name);
    pair(6, std::string(name) == "STRICH" ? "DASHED" : "CONTINUOUS");
  }
  pair(0, "ENDTAB");
  pair(0, "ENDSEC");
  pair(0, "SECTION");
  pair(2, "ENTITIES");
  line("KONTUR", "0", "0", "10", "0");
  line("KONTUR", "10", "10", "10", "0");
  line("KONTUR", "10", "10", "0", "10");
  line("KONTUR", "0", "0", "0", "10");
  line("STRICH", "0", "30", "20", "30");
  pair(0, "SOLID");
  pair(8, "0");
  for (int code : {10, 20, 11, 21, 12, 22, 13, 23}) pair(code, code == 11 ? "40" : code == 12 || code == 13 ? "50" : code == 23 || code == 22 ? "10" : "30");
  pair(0, "TEXT");
  pair(8, "STRICH");
  pair(10, "1");
  pair(20, "2");
  pair(40, "3");
  pair(1, "HALLO");
  pair(0, "ENDSEC");
  pair(0, "EOF");
  return s;
}

// From the DXF file to the layers and the text job: the square is joined
// into one closed contour, the dashed line comes as three dashes, the
// triangle lands on layer 0, the text joins the text job.
TEST(DxfImport, ASmallDrawingComesIntoTheLayers) {
  TScreen screen("key y\nkey n\n");  // join; no tool names
  viewtest::TDefaultParamImage params;
  HighestLayer = 3;
  CurrentLayer = 0;
  for (int n = 0; n <= 3; ++n) WriteRecordFile(BuildLayerFileName(n), {});
  std::ofstream(plat::HostPathOf("T.DXF"), std::ios::binary) << SmallDxf();
  ImportDxfFile("T.DXF", 1);
  const auto square = ReadRecordFile(BuildLayerFileName(1));
  ASSERT_EQ(square.size(), 5u);
  EXPECT_NEAR(SignedArea(square), 100.0, 1e-3);
  const std::vector<TPoint> dashes = {{11, 0, 30, 0},  {10, 5, 30, 0},  {11, 7.5, 30, 0},
                                      {10, 12.5, 30, 0}, {11, 15, 30, 0}, {10, 20, 30, 0}};
  EXPECT_EQ(Points(ReadRecordFile(BuildLayerFileName(2))), dashes);
  const auto solid = ReadRecordFile(BuildLayerFileName(0));
  ASSERT_FALSE(solid.empty());
  EXPECT_EQ(float(solid[0].x), 30.0f);
  TTextJobHead head{};
  const auto lines = JobLines(screen, head);
  ASSERT_EQ(int(head.lineCount), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines.at(0).params.text + 1), lines.at(0).params.text[0]),
            "HALLO");
  EXPECT_EQ(int(lines.at(0).params.layer), 2);
  EXPECT_EQ(float(lines.at(0).params.textWidth), 1.0f) << "width factor 1 given a width";
  EXPECT_FALSE(plat::FileExists(kDxfLineTypeFile));
}

// A missing file (message 28), a binary DXF (5351), a file that is no DXF
// (5350), a damaged one (5352) and one of block definitions only (5355) are
// reported and change neither the layers nor the text job.
TEST(DxfImport, AFailedParseChangesNothing) {
  const struct {
    const char* content;
    int16_t message;
  } cases[] = {{nullptr, kMsgDxfNotOpened},
               {"AutoCAD Binary DXF\r\n\x1a", kMsgBinaryDxf},
               {"Sehr geehrte Damen und Herren,\r\n", kMsgNotDxf},
               {"0\nSECTION\n2\nENTITIES\n0\nLINE\nzehn\n1\n", kMsgDxfDamaged},
               {"0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n11\n5\n0\nENDBLK\n0\nEOF\n", kMsgDxfNothingImported}};
  for (const auto& [content, message] : cases) {
    TScreen screen("key Enter\n");
    viewtest::TDefaultParamImage params;
    HighestLayer = 1;
    CurrentLayer = 0;
    WriteRecordFile(BuildLayerFileName(0), {Rec(11, 1, 1), Rec(10, 2, 2)});
    WriteRecordFile(BuildLayerFileName(1), {});
    if (content) std::ofstream(plat::HostPathOf("T.DXF"), std::ios::binary) << content;
    ImportDxfFile("T.DXF", 1);
    const std::string text = GetMessageLine(message);
    ASSERT_FALSE(text.empty()) << message;
    EXPECT_NE(screen.ReadFile("transcript.txt").find(plat::wnd::Utf8FromWin(text)), std::string::npos)
        << message << ": " << screen.ReadFile("transcript.txt");
    EXPECT_EQ(ReadRecordFile(BuildLayerFileName(0)).size(), 2u);
    EXPECT_TRUE(ReadRecordFile(BuildLayerFileName(1)).empty());
    EXPECT_FALSE(plat::FileExists("HS01.TMP"));
  }
}

}  // namespace

namespace {

// The import command asks for the file in the folder of the last import
// and keeps the folder of the file chosen; cancelled, it changes nothing.
TEST(DxfImport, TheCommandAsksForTheFile) {
  TScreen screen("text t.dxf\nkey Enter\nwait 1\nkey y\nkey n\n");  // the name; the dialog closes; joining; no tool names
  viewtest::TDefaultParamImage params;
  HighestLayer = 3;
  CurrentLayer = 0;
  for (int n = 0; n <= 3; ++n) WriteRecordFile(BuildLayerFileName(n), {});
  std::filesystem::create_directory(screen.Dir() / "Sub");
  std::ofstream(screen.Dir() / "Sub" / "T.DXF", std::ios::binary) << SmallDxf();
  const std::string sub = plat::DosPathOf((screen.Dir() / "Sub").string()) + "\\";
  WriteParamNameBlock(kDxfImportFolderBlock, sub);
  ImportDxf("Layer0.TMP", 0);
  EXPECT_EQ(ReadRecordFile(BuildLayerFileName(1)).size(), 5u) << "the four lines joined";
  EXPECT_EQ(ReadRecordFile(BuildLayerFileName(2)).size(), 6u);
  EXPECT_EQ(ReadParamNameBlock(kDxfImportFolderBlock), sub);

  uitest::Script(screen, "key Esc\n");
  WriteParamNameBlock(kDxfImportFolderBlock, plat::DosPathOf(screen.Dir().string()) + "\\");
  ImportDxf("Layer0.TMP", 0);
  EXPECT_EQ(ReadRecordFile(BuildLayerFileName(1)).size(), 5u);
  EXPECT_EQ(ReadParamNameBlock(kDxfImportFolderBlock), plat::DosPathOf(screen.Dir().string()) + "\\");
}

}  // namespace

namespace {

// A drawing of many lines on "KONTUR" and a text: more pairs than pass
// between two Esc checks.
std::string ManyLinesDxf(int lines) {
  std::string s;
  auto pair = [&s](int code, const std::string& value) { s += std::to_string(code) + "\r\n" + value + "\r\n"; };
  pair(0, "SECTION");
  pair(2, "ENTITIES");
  pair(0, "TEXT");
  pair(8, "KONTUR");
  pair(10, "1");
  pair(20, "2");
  pair(40, "3");
  pair(1, "HALLO");
  for (int i = 0; i < lines; ++i) {
    pair(0, "LINE");
    pair(8, "KONTUR");
    pair(10, std::to_string(i));
    pair(20, "0");
    pair(11, std::to_string(i));
    pair(21, "5");
  }
  pair(0, "ENDSEC");
  pair(0, "EOF");
  return s;
}

// A drawing of two layers and a text job of one line, as files.
struct TDrawingBefore {
  std::map<std::string, std::string> files;
};

TDrawingBefore PrepareDrawing(const TScreen& screen) {
  HighestLayer = 3;
  CurrentLayer = 0;
  WriteRecordFile(BuildLayerFileName(0), {Rec(11, 1, 1), Rec(10, 2, 2)});
  WriteRecordFile(BuildLayerFileName(1), {Rec(11, 5, 5), Rec(10, 6, 5)});
  for (int n = 2; n <= 3; ++n) WriteRecordFile(BuildLayerFileName(n), {});
  TTextJobHead head{};
  head.lineCount = 1;
  TTextLine line{};
  line.params.text[0] = 2;
  line.params.text[1] = 'A';
  line.params.text[2] = 'B';
  std::string job(reinterpret_cast<const char*>(&head), sizeof head);
  job.append(reinterpret_cast<const char*>(&line), sizeof line);
  std::ofstream(plat::HostPathOf(kTextJobFileName), std::ios::binary) << job;
  TDrawingBefore before;
  for (const std::string& name : {BuildLayerFileName(0), BuildLayerFileName(1), BuildLayerFileName(2),
                                  BuildLayerFileName(3), std::string(kTextJobFileName)})
    before.files[name] = screen.ReadFile(name);
  return before;
}

void ExpectUnchanged(const TScreen& screen, const TDrawingBefore& before, const std::string& why) {
  for (const auto& [name, bytes] : before.files) EXPECT_TRUE(screen.ReadFile(name) == bytes) << name << ": " << why;
}

// Esc during the reading, the abort confirmed: message 4440, the work
// files of the reader are gone and the drawing and text job are as they were.
TEST(DxfImport, EscDuringTheReadingChangesNothing) {
  TScreen screen("key y\nkey Enter\n");  // abort? yes; the message
  viewtest::TDefaultParamImage params;
  const TDrawingBefore before = PrepareDrawing(screen);
  std::ofstream(plat::HostPathOf("T.DXF"), std::ios::binary) << ManyLinesDxf(2000);
  PushKeyCode(27);
  ImportDxfFile("T.DXF", 1);
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("Einlesen mit Esc abgebrochen"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("zu Konturen verbinden"), std::string::npos) << "nothing merged";
  ExpectUnchanged(screen, before, "aborted");
  EXPECT_FALSE(plat::FileExists(kDxfVectorFile));
  EXPECT_EQ(GetFileByteSize(kDxfTextFile), 0) << "no text records left for the next start";
  EXPECT_FALSE(plat::FileExists(kDxfLineTypeFile));
}

// Esc answered No goes on reading: the drawing comes in whole.
TEST(DxfImport, EscNotConfirmedReadsOn) {
  TScreen screen("key n\nkey n\nkey n\n");  // abort? no; no joining; no tool names
  viewtest::TDefaultParamImage params;
  PrepareDrawing(screen);
  std::ofstream(plat::HostPathOf("T.DXF"), std::ios::binary) << ManyLinesDxf(2000);
  PushKeyCode(27);
  ImportDxfFile("T.DXF", 1);
  EXPECT_EQ(ReadRecordFile(BuildLayerFileName(0)).size(), 2u + 2u * 2000u);
  TTextJobHead head{};
  JobLines(screen, head);
  EXPECT_EQ(int(head.lineCount), 2);
}

// A work file of the import that cannot be made (here a folder of its
// name): message 8, and neither the layers nor the text job take anything.
TEST(DxfImport, AWorkFileThatCannotBeMadeMergesNothing) {
  for (const char* blocked : {kDxfVectorFile, kDxfTextFile, kDxfLineTypeFile, kDxfStoreFile}) {
    TScreen screen("key Enter\nkey Enter\nkey Enter\n");
    viewtest::TDefaultParamImage params;
    const TDrawingBefore before = PrepareDrawing(screen);
    std::ofstream(plat::HostPathOf("T.DXF"), std::ios::binary) << ManyLinesDxf(3);
    std::filesystem::create_directory(screen.Dir() / blocked);
    ImportDxfFile("T.DXF", 0);
    const std::string transcript = screen.ReadFile("transcript.txt");
    EXPECT_NE(transcript.find("Schreibfehler: Daten unvollst"), std::string::npos) << blocked << "\n" << transcript;
    ExpectUnchanged(screen, before, blocked);
  }
}

}  // namespace

}  // namespace dxf_import_test
