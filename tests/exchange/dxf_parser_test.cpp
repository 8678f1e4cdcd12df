// The DXF reader against drawings written and read back by ezdxf: every
// line, arc, circle, ellipse and point the parser writes must match ezdxf's
// own entity values (blocks and polylines expanded by ezdxf) at float
// precision; then the tables, texts, line types and the damaged inputs.
#include "exchange/dxf_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "frame/text_records.h"
#include "model/vector_records.h"
#include "support/contour_checker.h"
#include "support/work_folder.h"

namespace dxf_parser_test {

namespace {

namespace fs = std::filesystem;

std::string CasesScript() { return (fs::path(TORV_SOURCE_DIR) / "tests/exchange/dxf_cases.py").string(); }

// A file that cannot be opened gives an empty string, not an error: the iterator of an unopened
// stream already equals the end iterator. In Parse a work file that was not written therefore
// looks like one without records.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps the CR and LF bytes exactly as a test gives them, which the line end cases
// depend on. An existing file is replaced, and the temporary stream closes at the end of the
// statement, so the parser reads the complete file straight afterwards.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What one parse leaves behind: the two values it returns by reference and the contents of its
// three work files, copied into memory so that a later parse may overwrite the files.
struct TParsed {
  uint8_t flags = 0;
  uint8_t error = 0;
  std::vector<TVectorRecord> records;
  std::vector<TTextParams> texts;
  std::vector<TDxfLineTypeRecord> lineTypes;
};

// Reinterprets the bytes of a work file as consecutive records, so T must be trivially copyable
// and laid out as the parser writes it. The division rounds down: a tail shorter than one record
// is not returned.
template <typename T>
std::vector<T> ReadRecords(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::vector<T> out(bytes.size() / sizeof(T));
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!out.empty()) memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// The parser gets bare file names while the results are read below folder.Path(), so the folder
// must be alive and bare names must resolve inside it. The output names are the same for each
// call: a second parse in one test replaces the files of the first, and results are kept only in
// the returned TParsed.
TParsed Parse(const torvtest::TWorkFolder& folder, const std::string& dxfName) {
  TParsed p;
  ParseDxfFile(dxfName, "VekAR3.TMP", "VekAR2.TMP", p.flags, p.error, "Linetype.TMP");
  p.records = ReadRecords<TVectorRecord>(folder.Path() + "/VekAR3.TMP");
  p.texts = ReadRecords<TTextParams>(folder.Path() + "/VekAR2.TMP");
  p.lineTypes = ReadRecords<TDxfLineTypeRecord>(folder.Path() + "/Linetype.TMP");
  return p;
}

// Writes the case's drawing with ezdxf; gives ezdxf's reading of it.
std::vector<std::string> WriteCase(const torvtest::TWorkFolder& folder, const std::string& name,
                                   const std::string& file) {
  // The script gets the case name and the path to write the drawing to, and prints its own reading
  // of that drawing, one item a line. A failed script is only an EXPECT here, so the calling test
  // runs on with the lines it got and its output is shown in the failure.
  const torvtest::TContourCheck run = torvtest::RunPythonScript(CasesScript(), {name, folder.Path() + "/" + file});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> lines;
  for (const std::string& line : run.Lines())
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Brings an angle into 0 to 360 degrees. fmod keeps the sign, so -90 stays -90 and becomes 270 by
// the added turn. Values above 359.9995 become 0: an angle of -0.0001 degrees, float noise around
// zero, would otherwise print as 359.9999 and differ from 0 as text.
double Degrees(double radians) {
  double d = std::fmod(radians * 180.0 / M_PI, 360.0);
  if (d < 0) d += 360.0;
  if (d > 359.9995) d = 0;
  return d;
}

// Some tests compare these lines as plain text, so equal geometry has to give equal characters.
// Values that round to zero at six decimals are set to 0.0 first, or -1e-9 would print as
// "-0.000000".
std::string Format(char tag, std::initializer_list<double> values) {
  std::ostringstream out;
  out << tag;
  for (double v : values) {
    char buffer[32];
    // snprintf cuts a number that does not fit the buffer to 31 characters. The radius 3e38 of the
    // damaged inputs is such a number; it still compares equal because the expected and the parsed
    // value are both formatted here.
    snprintf(buffer, sizeof buffer, " %.6f", std::fabs(v) < 5e-7 ? 0.0 : v);
    out << buffer;
  }
  return out.str();
}

// The parser's records as the primitives ezdxf prints.
std::vector<std::string> Primitives(const std::vector<TVectorRecord>& records) {
  std::vector<std::string> out;
  // State carried from record to record: cx, cy is the pen position, rx, ry are the half axes
  // waiting for a record 21, moved tells that the pen was just set down by a move, and first3d is
  // the start of a 3D line waiting for its end.
  double cx = 0, cy = 0, rx = 0, ry = 0;
  bool moved = false;
  const TVectorRecord* first3d = nullptr;
  for (const TVectorRecord& r : records) {
    switch (r.type) {
      case 11:
        // A move draws nothing. It also drops a record 12 still waiting for its partner, so that
        // it cannot be joined to a point after the move.
        cx = r.x, cy = r.y, moved = true, first3d = nullptr;
        break;
      case 10:
        // A point is stored as a move followed by a line point at the same place, and only moved
        // tells the two cases apart. The pen holds unchanged copies of the record's coordinates,
        // so the exact comparison is sound. For a line the start z is printed as 0, as the pen
        // keeps no z.
        if (moved && r.x == cx && r.y == cy)
          out.push_back(Format('P', {r.x, r.y, r.z}));
        else
          out.push_back(Format('L', {cx, cy, 0, r.x, r.y, r.z}));
        cx = r.x, cy = r.y, moved = false;
        break;
      case 12:
        // Records 12 come in pairs, start then end. Keeping a pointer to the first is allowed
        // because the vector is not changed during the loop. After the second the pair is closed,
        // so a third record 12 begins a new line.
        if (first3d == nullptr) {
          first3d = &r;
        } else {
          out.push_back(Format('L', {first3d->x, first3d->y, first3d->z, r.x, r.y, r.z}));
          cx = r.x, cy = r.y, first3d = nullptr;
        }
        moved = false;
        break;
      case 13: {
        // Record 13 has the radius in x, the start angle in y and the sweep in z, both in radians;
        // the centre is not stored. The arc begins at the pen, so the centre lies one radius back
        // along the start angle: pen (52, -20), radius 2 and start angle 0 give (50, -20).
        const double mx = cx - r.x * std::cos(r.y), my = cy - r.x * std::sin(r.y);
        // A sweep of a full turn in either direction is a circle and is printed without angles,
        // since its start point is of no interest. The margin of 1e-6 covers the rounding of 2 pi
        // to float.
        if (std::fabs(std::fabs(r.z) - 2 * M_PI) < 1e-6)
          out.push_back(Format('C', {mx, my, r.x}));
        else
          out.push_back(Format('A', {mx, my, r.x, Degrees(r.y), Degrees(double(r.y) + r.z)}));
        // The pen moves to the end of the arc, because a following record may continue from there
        // without a move. The cast makes the sum of the angles a double sum, which avoids a
        // further float rounding.
        cx = mx + r.x * std::cos(double(r.y) + r.z), cy = my + r.x * std::sin(double(r.y) + r.z), moved = false;
        break;
      }
      // Record 20 draws nothing itself. It supplies the half axes for the record 21 after it and
      // has to come first, or 21 would be read with old or zero axes.
      case 20:
        rx = r.x, ry = r.y;
        break;
      case 21: {
        // Like an arc, an ellipse starts at the pen, so its centre is found by going back along
        // the start angle, here with one half axis for each direction. Record 21 has the start
        // angle in x and the sweep in y. The pen stays at the start point.
        const double mx = cx - rx * std::cos(r.x), my = cy - ry * std::sin(r.x);
        out.push_back(Format('E', {mx, my, rx, ry, Degrees(r.x), Degrees(double(r.x) + r.y)}));
        moved = false;
        break;
      }
      // Records that draw nothing, such as those for layers, line types and extents, are passed
      // over and leave the pen and the moved flag as they are.
      default:
        break;
    }
  }
  return out;
}

// Equal tags and every number within float precision of the drawing's size.
void ExpectSamePrimitives(const std::vector<std::string>& expected, const std::vector<std::string>& got) {
  // A difference in count ends the comparison here, since got is indexed by the position in
  // expected below. The ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(expected.size(), got.size()) << "ezdxf:\n" << ::testing::PrintToString(expected) << "\nparser:\n"
                                         << ::testing::PrintToString(got);
  for (size_t i = 0; i < expected.size(); ++i) {
    std::istringstream a(expected[i]), b(got[i]);
    char ta = 0, tb = 0;
    a >> ta;
    b >> tb;
    EXPECT_EQ(ta, tb) << i << ": " << expected[i] << " / " << got[i];
    double va = 0, vb = 0;
    int column = 0;
    while (a >> va) {
      ASSERT_TRUE(b >> vb) << i << ": " << got[i];
      // Columns from which the numbers are angles: an arc has centre and radius before them, an
      // ellipse has centre and two half axes.
      const bool angle = (ta == 'A' && column >= 3) || (ta == 'E' && column >= 4);
      double diff = std::fabs(va - vb);
      // Angles are compared around the circle: 359.999 and 0.0005 differ by 359.9985 as numbers
      // but by only 0.0015 degrees, which is within the limit.
      if (angle) diff = std::min(diff, 360 - diff);
      // Angles have a fixed limit of 0.002 degrees. For other values the limit grows with the
      // expected number, as float precision does: 0.0002 up to a value of 1, and 0.1 at 500.
      EXPECT_LT(diff, angle ? 2e-3 : 2e-4 * std::max(1.0, std::fabs(va))) << i << ": " << expected[i] << " / " << got[i];
      ++column;
    }
  }
}

TEST(DxfParser, GeometryMatchesEzdxf) {
  torvtest::TWorkFolder folder;
  const std::vector<std::string> expected = WriteCase(folder, "geometry", "geometry.dxf");
  const TParsed p = Parse(folder, "geometry.dxf");
  EXPECT_EQ(p.error, kDxfOk);
  // The geometry case contains a 3D line, so this flag must be raised, while each layer and block
  // the drawing names must be found.
  EXPECT_EQ(p.flags & kDxfSolidOr3dLine, kDxfSolidOr3dLine);
  EXPECT_EQ(p.flags & (kDxfUnknownLayer | kDxfUnknownBlock), 0);
  ExpectSamePrimitives(expected, Primitives(p.records));
}

TEST(DxfParser, InsertsMatchEzdxf) {
  torvtest::TWorkFolder folder;
  const std::vector<std::string> expected = WriteCase(folder, "inserts", "inserts.dxf");
  const TParsed p = Parse(folder, "inserts.dxf");
  EXPECT_EQ(p.error, kDxfOk);
  EXPECT_EQ(p.flags & kDxfUnknownBlock, 0);
  ExpectSamePrimitives(expected, Primitives(p.records));
}

// Records 12 only where a line has z; a plain line is a move and a line point.
TEST(DxfParser, LinesWithAndWithoutZ) {
  torvtest::TWorkFolder folder;
  WriteCase(folder, "geometry", "geometry.dxf");
  const TParsed p = Parse(folder, "geometry.dxf");
  std::vector<uint8_t> types;
  for (const TVectorRecord& r : p.records)
    if (r.type == 10 || r.type == 11 || r.type == 12) types.push_back(r.type);
  // The iterator range below reaches seven elements into the vector and would run past its end if
  // fewer were written.
  ASSERT_GE(types.size(), size_t(7));
  // 0,0 -> 10,5; the next line starts at its end and still moves there; then the 3D line
  EXPECT_EQ(std::vector<uint8_t>(types.begin(), types.begin() + 7), (std::vector<uint8_t>{11, 10, 11, 10, 11, 12, 12}));
}

TEST(DxfParser, LayerChangesCarryTheirNames) {
  torvtest::TWorkFolder folder;
  WriteCase(folder, "geometry", "geometry.dxf");
  const TParsed p = Parse(folder, "geometry.dxf");
  ASSERT_GE(p.records.size(), size_t(3));
  // ezdxf's layer table: "0", "Defpoints"?, then ours; the number is the table position
  size_t at = 0;
  while (at < p.records.size() && p.records[at].type != 128) ++at;
  // The layer number in a record 128 is followed by two records with its name. The check also
  // catches a search that found no record 128, as at is then the number of records.
  ASSERT_LT(at + 2, p.records.size());
  EXPECT_EQ(p.records[at + 1].type, 152);
  EXPECT_EQ(p.records[at + 2].type, 153);
  uint8_t name[12];
  // The name lies as raw bytes over the coordinate fields from x on: a length byte, then 11
  // characters. The length is 11 even for a short name such as "Kontur", which fills bytes 1 to 6,
  // has spaces from byte 7 on and a NUL in byte 11.
  memcpy(name, &p.records[at + 1].x, 12);
  EXPECT_EQ(name[0], 11);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), 6), "Kontur");
  EXPECT_EQ(name[7], ' ');
  EXPECT_EQ(name[11], 0);
}

// A hand-made drawing: fixed layer and line type tables and the records in full.
std::string Pairs(const std::vector<std::pair<std::string, std::string>>& pairs, const char* eol = "\r\n") {
  std::string s;
  for (const auto& [code, value] : pairs) s += code + eol + value + eol;
  return s;
}

// Start of a drawing with two line types and the given number of layers, L0, L1 and so on, where
// the number in the name is also the table position. Only L1 has the line type STRICH. The
// ENTITIES section is left open, so callers append their entities directly.
std::vector<std::pair<std::string, std::string>> TablesWith(int layers) {
  std::vector<std::pair<std::string, std::string>> p = {
      {"0", "SECTION"}, {"2", "TABLES"}, {"0", "TABLE"}, {"2", "LTYPE"},
      {"0", "LTYPE"}, {"2", "CONTINUOUS"}, {"73", "0"}, {"40", "0.0"},
      {"0", "LTYPE"}, {"2", "STRICH"}, {"73", "2"}, {"40", "7.5"}, {"49", "5.0"}, {"49", "-2.5"},
      {"0", "ENDTAB"}, {"0", "TABLE"}, {"2", "LAYER"}};
  for (int i = 0; i < layers; ++i) {
    p.push_back({"0", "LAYER"});
    p.push_back({"2", "L" + std::to_string(i)});
    p.push_back({"6", i == 1 ? "STRICH" : "CONTINUOUS"});
  }
  // These four pairs must stay the last ones: LayerNumbersBeyond255 inserts another layer in front
  // of them by counting back from the end.
  for (auto&& e : std::vector<std::pair<std::string, std::string>>{
           {"0", "ENDTAB"}, {"0", "ENDSEC"}, {"0", "SECTION"}, {"2", "ENTITIES"}})
    p.push_back(e);
  return p;
}

TEST(DxfParser, LineTypesAndTheLineTypeOfTheLayer) {
  torvtest::TWorkFolder folder;
  auto pairs = TablesWith(2);
  for (auto&& e : std::vector<std::pair<std::string, std::string>>{
           {"0", "LINE"}, {"8", "L1"}, {"10", "0"}, {"20", "0"}, {"11", "20"}, {"21", "0"},
           {"0", "LINE"}, {"8", "L1"}, {"6", "CONTINUOUS"}, {"10", "0"}, {"20", "5"}, {"11", "20"}, {"21", "5"},
           {"0", "ENDSEC"}, {"0", "EOF"}})
    pairs.push_back(e);
  WriteBytes(folder.Path() + "/lt.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "lt.dxf");
  EXPECT_EQ(p.error, kDxfOk);
  // The line types are numbered by their place in the table, so CONTINUOUS is 0 and STRICH is 1.
  // Dashes the pattern does not use must be zero, as dashes[2] shows below.
  ASSERT_EQ(p.lineTypes.size(), size_t(2));
  EXPECT_EQ(p.lineTypes[1].index, 1);
  EXPECT_EQ(p.lineTypes[1].dashCount, 2);
  EXPECT_FLOAT_EQ(p.lineTypes[1].patternLength, 7.5f);
  EXPECT_FLOAT_EQ(p.lineTypes[1].dashes[0], 5.0f);
  EXPECT_FLOAT_EQ(p.lineTypes[1].dashes[1], -2.5f);
  EXPECT_FLOAT_EQ(p.lineTypes[1].dashes[2], 0.0f);
  // A record 22 carries the number of the new line type in x. The first line has no group 6 and
  // takes the type of its layer L1; the second names its own, which must win over the layer.
  std::vector<float> changes;
  for (const TVectorRecord& r : p.records)
    if (r.type == 22) changes.push_back(float(r.x));
  // by layer: STRICH (1); then named CONTINUOUS (0)
  EXPECT_EQ(changes, (std::vector<float>{1, 0}));
}

TEST(DxfParser, ThirteenthDashAndLtScale) {
  torvtest::TWorkFolder folder;
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"0", "SECTION"}, {"2", "HEADER"}, {"9", "$LTSCALE"}, {"40", "2.0"}, {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "TABLES"}, {"0", "LTYPE"}, {"2", "VIELE"}, {"73", "13"}, {"40", "13"}};
  for (int i = 1; i <= 13; ++i) pairs.push_back({"49", std::to_string(i)});
  pairs.push_back({"0", "ENDSEC"});
  pairs.push_back({"0", "EOF"});
  WriteBytes(folder.Path() + "/many.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "many.dxf");
  ASSERT_EQ(p.lineTypes.size(), size_t(1));
  EXPECT_EQ(p.lineTypes[0].dashCount, 12) << "never more dashes than the record holds";
  // $LTSCALE is already applied to the stored lengths: the pattern length 13 times 2 gives 26, and
  // the twelfth dash, 12 times 2, gives 24. The thirteenth dash is dropped, and dashCount says 12
  // although group 73 says 13.
  EXPECT_FLOAT_EQ(p.lineTypes[0].patternLength, 26.0f);
  EXPECT_FLOAT_EQ(p.lineTypes[0].dashes[11], 24.0f);
}

// The 257th layer keeps its own number; a layer named twice keeps the first.
TEST(DxfParser, LayerNumbersBeyond255) {
  torvtest::TWorkFolder folder;
  auto pairs = TablesWith(300);
  // Four from the end is just before ENDTAB, so the extra layer still belongs to the layer table.
  pairs.insert(pairs.end() - 4, {{"0", "LAYER"}, {"2", "L3"}});  // a second "L3": numbered 300, never found
  for (auto&& e : std::vector<std::pair<std::string, std::string>>{
           {"0", "POINT"}, {"8", "L256"}, {"10", "1"}, {"20", "2"},
           {"0", "POINT"}, {"8", "L3"}, {"10", "1"}, {"20", "3"}, {"0", "EOF"}})
    pairs.push_back(e);
  WriteBytes(folder.Path() + "/layers.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "layers.dxf");
  EXPECT_EQ(p.error, kDxfOk);
  std::vector<float> layers;
  for (const TVectorRecord& r : p.records)
    if (r.type == 128) layers.push_back(float(r.x));
  // The number 256 would come back as 0 if it passed through a single byte, and 300 in place of 3
  // would mean that the second "L3" had been found.
  EXPECT_EQ(layers, (std::vector<float>{256, 3}));
  EXPECT_EQ(p.flags & kDxfUnknownLayer, 0);
}

TEST(DxfParser, PaperSpaceEntitiesAreDropped) {
  torvtest::TWorkFolder folder;
  auto pairs = TablesWith(1);
  for (auto&& e : std::vector<std::pair<std::string, std::string>>{
           {"0", "CIRCLE"}, {"8", "L0"}, {"67", "1"}, {"10", "1"}, {"20", "2"}, {"40", "3"},
           {"0", "CIRCLE"}, {"8", "L0"}, {"67", "0"}, {"10", "4"}, {"20", "5"}, {"40", "6"},
           {"0", "EOF"}})
    pairs.push_back(e);
  WriteBytes(folder.Path() + "/paper.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "paper.dxf");
  // Group 67 with the value 1 marks paper space; the value 0 means the same as leaving the group
  // out, so the second circle stays.
  EXPECT_EQ(Primitives(p.records), (std::vector<std::string>{Format('C', {4, 5, 6})}));
}

// CR-only and LF-only files read like the CR LF file ezdxf wrote.
TEST(DxfParser, LineEndsOfEveryKind) {
  torvtest::TWorkFolder folder;
  WriteCase(folder, "geometry", "geometry.dxf");
  std::string lf = ReadBytes(folder.Path() + "/geometry.dxf");
  // All carriage returns are taken out first, so the three variants are built from the same LF
  // text whatever line ends the script's file has.
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  std::string cr = lf, crlf;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteBytes(folder.Path() + "/lf.dxf", lf);
  WriteBytes(folder.Path() + "/cr.dxf", cr);
  WriteBytes(folder.Path() + "/crlf.dxf", crlf);
  const TParsed reference = Parse(folder, "crlf.dxf");
  ASSERT_EQ(reference.error, kDxfOk);
  // Without a lower limit the comparison below would also pass if each variant gave an empty or
  // nearly empty list.
  ASSERT_GT(reference.records.size(), size_t(20));
  for (const char* name : {"lf.dxf", "cr.dxf"}) {
    const TParsed p = Parse(folder, name);
    EXPECT_EQ(p.error, kDxfOk) << name;
    ASSERT_EQ(p.records.size(), reference.records.size()) << name;
    // The records must agree byte for byte, not just within a tolerance: the line ends may have no
    // influence on a parsed number.
    EXPECT_EQ(memcmp(p.records.data(), reference.records.data(), p.records.size() * sizeof(TVectorRecord)), 0) << name;
  }
}

TEST(DxfParser, TextsWithStyleJustificationAndCodePage) {
  torvtest::TWorkFolder folder;
  const std::vector<std::string> expected = WriteCase(folder, "texts", "texts.dxf");
  const TParsed p = Parse(folder, "texts.dxf");
  EXPECT_EQ(p.error, kDxfOk);
  ASSERT_EQ(p.texts.size(), expected.size());
  // ezdxf's halign/valign -> alignment byte and which point is taken
  for (size_t i = 0; i < expected.size(); ++i) {
    std::istringstream in(expected[i]);
    char tag;
    double x, y, ax, ay, height, rotation, width, oblique;
    int h, v;
    std::string style, hex;
    in >> tag >> x >> y >> ax >> ay >> height >> rotation >> width >> oblique >> h >> v >> style >> hex;
    const TTextParams& t = p.texts[i];
    // Base value by horizontal alignment: 12 for left, 26 for centre, 18 for right and 12 again
    // for aligned. h is used as an index, so the cases in the script must keep it between 0 and 3.
    const uint8_t bases[4] = {12, 26, 18, 12};
    // Baseline and bottom (v 0 and 1) share one vertical step, middle is the next and top the
    // last. A centred text with v 2 has vertical 1 and so the alignment 26 + 64 * 2 = 154.
    const int vertical = v <= 1 ? 0 : v - 1;
    EXPECT_EQ(t.alignment, bases[h] + 64 * (vertical + 1)) << expected[i];
    // An aligned text (h 3) takes its x from the insertion point, the others from the alignment
    // point; y is compared with the alignment point in both cases.
    EXPECT_NEAR(t.x, h == 3 ? x : ax, 1e-4) << expected[i];
    EXPECT_NEAR(t.y, ay, 1e-4) << expected[i];
    EXPECT_FLOAT_EQ(t.height, float(height));
    EXPECT_NEAR(t.angle, rotation, 1e-3);
    EXPECT_NEAR(t.widthFactor, width, 1e-6);
    EXPECT_NEAR(t.slant, oblique, 1e-3);
    // The style name is stored with a length byte in front and holds at most 12 characters, so a
    // longer name is expected to be cut.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.fontName + 1), t.fontName[0]), style.substr(0, 12));
    EXPECT_EQ(t.capitals, 'K');
    EXPECT_EQ(t.kind, 'V');
    EXPECT_EQ(t.direction, 'P');
    EXPECT_FLOAT_EQ(t.spacing, 2.5f);
  }
  // "Größe" in the Windows code page arrives in the DOS code page
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.texts[0].text + 1), p.texts[0].text[0]),
            std::string("Gr\x94\xE1" "e"));
}

TEST(DxfParser, Dos850TextsKeepTheirCharacters) {
  torvtest::TWorkFolder folder;
  // The header names dos850, so the bytes must pass through unchanged. 0xE4 shows the difference:
  // read as the Windows code page it would be an a with two dots and come out as 0x84.
  auto pairs = std::vector<std::pair<std::string, std::string>>{
      {"0", "SECTION"}, {"2", "HEADER"}, {"9", "$DWGCODEPAGE"}, {"3", "dos850"}, {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "ENTITIES"},
      {"0", "TEXT"}, {"10", "1"}, {"20", "2"}, {"40", "3"}, {"1", "M\x84" "rz \xE4"},
      {"0", "TEXT"}, {"10", "1"}, {"20", "2"}, {"40", "3"}, {"1", ""}, {"0", "EOF"}};
  WriteBytes(folder.Path() + "/dos.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "dos.dxf");
  ASSERT_EQ(p.texts.size(), size_t(1)) << "an empty text writes nothing";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.texts[0].text + 1), p.texts[0].text[0]),
            std::string("M\x84" "rz \xE4"));
  EXPECT_FLOAT_EQ(p.texts[0].x, 1.0f) << "left text without alignment point: the insertion point";
  EXPECT_EQ(p.flags & kDxfUnknownStyle, kDxfUnknownStyle) << "no style table";
}

TEST(DxfParser, R2000ReadsItsR12EntitiesOnly) {
  torvtest::TWorkFolder folder;
  const std::vector<std::string> all = WriteCase(folder, "r2000", "r2000.dxf");
  std::vector<std::string> r12;
  for (const std::string& line : all)
    if (line[0] != 'E') r12.push_back(line);  // ezdxf's ELLIPSE entity is no R12 entity
  // The version check refuses the newer file, yet the parse below still succeeds: the parser does
  // not depend on the answer of the check.
  EXPECT_FALSE(CheckDxfVersion("r2000.dxf", 2));
  const TParsed p = Parse(folder, "r2000.dxf");
  EXPECT_EQ(p.error, kDxfOk);
  ExpectSamePrimitives(r12, Primitives(p.records));
  std::ifstream transcript(folder.Path() + "/transcript.txt");
  const std::string shown((std::istreambuf_iterator<char>(transcript)), std::istreambuf_iterator<char>());
  EXPECT_NE(shown.find("AC1015"), std::string::npos) << shown;
}

TEST(DxfParser, VersionNumbers) {
  EXPECT_EQ(DxfVersionNumber("AC1009"), 1009);
  EXPECT_EQ(DxfVersionNumber(" AC1015 "), 1015);
  // Without digits after the letters there is no version number, and the result is 0.
  EXPECT_EQ(DxfVersionNumber("ACAD"), 0);
  torvtest::TWorkFolder folder;
  WriteCase(folder, "geometry", "r12.dxf");
  EXPECT_TRUE(CheckDxfVersion("r12.dxf", 2));
  // A missing file passes the version check. It is ParseDxfFile that reports it, with
  // kDxfOpenFailed, as the end of DamagedInputs shows.
  EXPECT_TRUE(CheckDxfVersion("missing.dxf", 0));
}

// A block inserting itself is not expanded again; the parse ends.
TEST(DxfParser, SelfInsertingBlockIsNotExpandedAgain) {
  torvtest::TWorkFolder folder;
  auto pairs = std::vector<std::pair<std::string, std::string>>{
      {"0", "SECTION"}, {"2", "BLOCKS"},
      {"0", "BLOCK"}, {"2", "A"}, {"10", "0"}, {"20", "0"},
      {"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "0"},
      {"0", "INSERT"}, {"2", "A"}, {"10", "5"}, {"20", "0"},
      {"0", "INSERT"}, {"2", "A"}, {"10", "9"}, {"20", "0"},
      {"0", "ENDBLK"}, {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "INSERT"}, {"2", "A"}, {"10", "100"}, {"20", "0"},
      {"0", "ENDSEC"}, {"0", "EOF"}};
  WriteBytes(folder.Path() + "/self.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "self.dxf");
  EXPECT_EQ(p.error, kDxfOk);
  // Refusing the inner inserts raises the same flag as an undefined block. Only the outer insert
  // at 100 draws, moving the line from 0 to 1 to 100 to 101; expanding the inner ones as well
  // would add lines starting at 105 and 109.
  EXPECT_EQ(p.flags & kDxfUnknownBlock, kDxfUnknownBlock);
  EXPECT_EQ(Primitives(p.records), (std::vector<std::string>{Format('L', {100, 0, 0, 101, 0, 0})}));
}

// A mirrored insert (a negative scale, as a mirror command leaves it)
// mirrors its arcs with its points: the quarter arc from 0 to 90 degrees
// about the block's base lands where its mirrored ends are, turning
// counter-clockwise between them.
TEST(DxfParser, MirroredInsertsMirrorTheirArcs) {
  torvtest::TWorkFolder folder;
  const struct {
    const char* what;
    const char *sx, *sy, *rotation;
    double start, end;  // degrees about the insertion point (50, -20)
  } cases[] = {
      {"not mirrored", "1", "1", "0", 0, 90},
      {"mirrored in x", "-1", "1", "0", 90, 180},
      {"mirrored in y", "1", "-1", "0", 270, 0},
      {"mirrored in both", "-1", "-1", "0", 180, 270},
      {"mirrored in x and turned by 30 degrees", "-1", "1", "30", 120, 210},
  };
  // Mirroring in x takes the ends at 0 and 90 degrees to 180 and 90. Running counter-clockwise,
  // the arc now goes from 90 to 180, so start and end change places; the turn by 30 degrees then
  // makes it 120 to 210. Mirroring in both directions is a half turn and keeps the order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pairs = std::vector<std::pair<std::string, std::string>>{
        {"0", "SECTION"}, {"2", "BLOCKS"},
        {"0", "BLOCK"}, {"2", "B"}, {"10", "0"}, {"20", "0"},
        {"0", "ARC"}, {"10", "0"}, {"20", "0"}, {"40", "2"}, {"50", "0"}, {"51", "90"},
        {"0", "ENDBLK"}, {"0", "ENDSEC"},
        {"0", "SECTION"}, {"2", "ENTITIES"},
        {"0", "INSERT"}, {"2", "B"}, {"10", "50"}, {"20", "-20"}, {"41", c.sx}, {"42", c.sy}, {"50", c.rotation},
        {"0", "ENDSEC"}, {"0", "EOF"}};
    WriteBytes(folder.Path() + "/mirror.dxf", Pairs(pairs));
    const TParsed p = Parse(folder, "mirror.dxf");
    EXPECT_EQ(p.error, kDxfOk);
    ExpectSamePrimitives({Format('A', {50, -20, 2, c.start, c.end})}, Primitives(p.records));
  }
}

// A circle inserted with unequal scales and a turn is an ellipse whose axes
// are turned, which records 20 and 21 cannot hold: it comes as points on
// that ellipse (10 along 30 degrees, 5 across), not as an upright one.
TEST(DxfParser, TurnedEllipsesOfInsertsComeAsPointsOnThem) {
  torvtest::TWorkFolder folder;
  const struct {
    const char* what;
    const char* entity;
    double fromDegrees, toDegrees;  // the part of the ellipse, along its own axes
  } cases[] = {
      {"circle", "CIRCLE", 0, 360},
      {"quarter arc", "ARC", 0, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both entities get the angle groups 50 and 51, but only the arc may use them: the circle is
    // expected to run the full way round.
    auto pairs = std::vector<std::pair<std::string, std::string>>{
        {"0", "SECTION"}, {"2", "BLOCKS"},
        {"0", "BLOCK"}, {"2", "B"}, {"10", "0"}, {"20", "0"},
        {"0", c.entity}, {"10", "0"}, {"20", "0"}, {"40", "5"}, {"50", "0"}, {"51", "90"},
        {"0", "ENDBLK"}, {"0", "ENDSEC"},
        {"0", "SECTION"}, {"2", "ENTITIES"},
        {"0", "INSERT"}, {"2", "B"}, {"10", "50"}, {"20", "-20"}, {"41", "2"}, {"42", "1"}, {"50", "30"},
        {"0", "ENDSEC"}, {"0", "EOF"}};
    WriteBytes(folder.Path() + "/tilted.dxf", Pairs(pairs));
    const TParsed p = Parse(folder, "tilted.dxf");
    EXPECT_EQ(p.error, kDxfOk);
    const double a = 30 * M_PI / 180;
    std::vector<double> along;  // parameter angles of the points, in degrees
    for (const TVectorRecord& r : p.records) {
      EXPECT_TRUE(r.type != 20 && r.type != 21 && r.type != 13) << int(r.type);
      if (r.type != 10 && r.type != 11) continue;
      // Undoes the insert: shift back by (50, -20), turn back by 30 degrees and divide by the half
      // axes 5 * 2 and 5 * 1. A point on the ellipse then lies on the unit circle. The block point
      // (5, 0) lands at about (58.66, -15), which gives u = 1 and v = 0.
      const double u = ((r.x - 50) * std::cos(a) + (r.y + 20) * std::sin(a)) / 10;
      const double v = (-(r.x - 50) * std::sin(a) + (r.y + 20) * std::cos(a)) / 5;
      EXPECT_NEAR(std::hypot(u, v), 1.0, 2e-3) << r.x << " " << r.y;
      along.push_back(Degrees(std::atan2(v, u)));
    }
    // Enough points for a usable curve, and also the guarantee that front and back below have an
    // element to read.
    ASSERT_GT(along.size(), 16u);
    EXPECT_NEAR(along.front(), c.fromDegrees, 0.01);
    // The full ellipse ends where it began, and Degrees gives 0 for a full turn.
    EXPECT_NEAR(along.back(), c.toDegrees == 360 ? 0 : c.toDegrees, 0.01);
  }
}

TEST(DxfParser, DamagedInputs) {
  torvtest::TWorkFolder folder;
  const std::string longValue(1000, 'X');
  // One damaged file with the error it must give and the primitives that must still reach the
  // vector file. An error does not always mean an empty list: the truncated drawing keeps the line
  // completed before the cut.
  struct TCase {
    const char* what;
    std::string bytes;
    uint8_t error;
    std::vector<std::string> primitives;
  } cases[] = {
      // the rest of an over-long line is dropped: the next pair is still a pair
      {"long value", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"999", longValue},
                            {"10", "1"}, {"20", "2"}, {"11", "3"}, {"21", "4"}, {"0", "EOF"}}),
       kDxfOk, {Format('L', {1, 2, 0, 3, 4, 0})}},
      {"long code line", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0" + std::string(300, ' '), "LINE"},
                                {"10", "1"}, {"20", "2"}, {"11", "3"}, {"21", "4"}, {"0", "EOF"}}),
       kDxfOk, {Format('L', {1, 2, 0, 3, 4, 0})}},
      {"word as code", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"10", "1"}, {"zehn", "2"},
                              {"11", "3"}, {"0", "EOF"}}),
       kDxfBadGroupCode, {}},
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\x02SECTION\0", 30), kDxfBinary, {}},
      // before the first section: comments only, else no DXF and nothing written
      {"no section first", Pairs({{"0", "LINE"}, {"10", "1"}, {"20", "2"}, {"11", "3"}, {"21", "4"}, {"0", "EOF"}}),
       kDxfNotDxf, {}},
      {"text", "Liebe Kundin,\r\nanbei die Zeichnung.\r\n", kDxfNotDxf, {}},
      {"empty", "", kDxfNotDxf, {}},
      {"comments only", Pairs({{"999", "nur ein Kommentar"}}), kDxfNotDxf, {}},
      {"comment and byte order mark first",
       "\xEF\xBB\xBF" + Pairs({{"999", "ezdxf"}, {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"10", "1"},
                               {"20", "2"}, {"11", "3"}, {"21", "4"}, {"0", "EOF"}}),
       kDxfOk, {Format('L', {1, 2, 0, 3, 4, 0})}},
      // a file cut short inside a section or a pair is told as such (the
      // import then merges nothing of what reached the work file)
      {"truncated", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"10", "1"}, {"20", "2"},
                           {"11", "3"}, {"21", "4"}}) + "0\r\nCIR",
       kDxfEndsEarly, {Format('L', {1, 2, 0, 3, 4, 0})}},
      {"cut after a code line", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "ENDSEC"}}) + "0\r\n",
       kDxfEndsEarly, {}},
      // every section closed: a missing EOF is no cut
      {"no EOF after ENDSEC", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"10", "1"}, {"20", "2"},
                                     {"11", "3"}, {"21", "4"}, {"0", "ENDSEC"}}),
       kDxfOk, {Format('L', {1, 2, 0, 3, 4, 0})}},
      {"endless numbers", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"10", "nan"}, {"20", "1e999"},
                                 {"11", "inf"}, {"21", "4"}, {"0", "CIRCLE"}, {"10", "0"}, {"40", "3e38"},
                                 {"0", "INSERT"}, {"0", "EOF"}}),
       kDxfOk, {Format('L', {0, 0, 0, 0, 4, 0}), Format('C', {0, 0, double(3e38f)})}},
  };
  for (const TCase& c : cases) {
    WriteBytes(folder.Path() + "/bad.dxf", c.bytes);
    const TParsed p = Parse(folder, "bad.dxf");
    EXPECT_EQ(p.error, c.error) << c.what;
    // In the case of endless numbers nan, inf and 1e999 are read as 0, while 3e38 still fits a
    // float and is kept. The circle's centre comes out as 0 because Primitives takes the same
    // radius off the pen position again.
    EXPECT_EQ(Primitives(p.records), c.primitives) << c.what;
    // These two errors are found before any section is read, so the work files must be empty, even
    // where the case before had filled them. The entity count must likewise start anew with each
    // parse.
    if (c.error == kDxfNotDxf || c.error == kDxfBinary) {
      EXPECT_TRUE(p.records.empty() && p.texts.empty() && p.lineTypes.empty()) << c.what << ": nothing written";
      EXPECT_EQ(LastDxfParse.entitiesWritten, 0) << c.what;
    }
  }
  // The damage is named by its line: the code line "zehn" is line 9 of
  // LF-only, CR LF and CR-only files alike.
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    WriteBytes(folder.Path() + "/bad.dxf", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"10", "1"},
                                                  {"zehn", "2"}, {"11", "3"}, {"0", "EOF"}},
                                                 eol));
    const TParsed p = Parse(folder, "bad.dxf");
    EXPECT_EQ(p.error, kDxfBadGroupCode);
    // Four whole pairs, eight lines, stand before the bad code. A CR LF counted as two line ends
    // would give a higher number. For the one-character line ends eol[1] is the closing NUL.
    EXPECT_EQ(LastDxfParse.errorLine, 9) << int(eol[0]) << int(eol[1]);
  }
  uint8_t flags = 0, error = 0;
  ParseDxfFile("fehlt.dxf", "VekAR3.TMP", "VekAR2.TMP", flags, error, "Linetype.TMP");
  EXPECT_EQ(error, kDxfOpenFailed);
}

// What is not taken over is counted by kind: entities of kinds not read,
// texts without text, paper-space entities, inserts of blocks never
// defined; named blocks never inserted are counted apart (the anonymous
// "*" blocks of newer files are not), and each entity written counts once.
TEST(DxfParser, WhatIsNotTakenOverIsCountedByKind) {
  torvtest::TWorkFolder folder;
  auto pairs = std::vector<std::pair<std::string, std::string>>{
      {"0", "SECTION"}, {"2", "HEADER"}, {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "BLOCKS"},
      {"0", "BLOCK"}, {"2", "*Model_Space"}, {"0", "ENDBLK"},
      {"0", "BLOCK"}, {"2", "*D1"}, {"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "0"}, {"0", "ENDBLK"},
      {"0", "BLOCK"}, {"2", "GENUTZT"}, {"0", "CIRCLE"}, {"10", "0"}, {"20", "0"}, {"40", "1"},
      {"0", "SPLINE"}, {"0", "ENDBLK"},
      {"0", "BLOCK"}, {"2", "UNGENUTZT"}, {"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "0"},
      {"0", "ENDBLK"},
      {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "ENTITIES"},
      {"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "5"}, {"21", "0"},
      {"0", "LWPOLYLINE"}, {"90", "2"}, {"10", "0"}, {"20", "0"}, {"10", "1"}, {"20", "1"},
      {"0", "MTEXT"}, {"1", "Text"},
      {"0", "LWPOLYLINE"},
      {"0", "TEXT"}, {"10", "1"}, {"20", "1"}, {"40", "2"}, {"1", ""},
      {"0", "TEXT"}, {"10", "1"}, {"20", "1"}, {"40", "2"}, {"1", "da"},
      {"0", "CIRCLE"}, {"67", "1"}, {"10", "0"}, {"20", "0"}, {"40", "1"},
      {"0", "INSERT"}, {"2", "FEHLT"}, {"10", "0"}, {"20", "0"},
      {"0", "INSERT"}, {"2", "GENUTZT"}, {"10", "9"}, {"20", "9"},
      {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "OBJECTS"}, {"0", "DICTIONARY"}, {"0", "LAYOUT"}, {"0", "ENDSEC"},
      {"0", "EOF"}};
  WriteBytes(folder.Path() + "/mixed.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "mixed.dxf");
  ASSERT_EQ(p.error, kDxfOk);
  std::vector<std::pair<std::string, int>> skipped;
  for (const TDxfSkipped& k : LastDxfParse.skipped) skipped.emplace_back(k.kind, k.count);
  // The kinds stand in the order they were first met. SPLINE comes first although its block is
  // inserted last, so it is counted when the block is read, not when it is inserted. CIRCLE is the
  // one in paper space and INSERT the one of FEHLT; the entries of the OBJECTS section are not
  // counted.
  EXPECT_EQ(skipped, (std::vector<std::pair<std::string, int>>{
                         {"SPLINE", 1}, {"LWPOLYLINE", 2}, {"MTEXT", 1}, {"TEXT", 1}, {"CIRCLE", 1}, {"INSERT", 1}}));
  EXPECT_EQ(LastDxfParse.blocksNotInserted, 1) << "UNGENUTZT; the * blocks are not counted";
  EXPECT_EQ(LastDxfParse.entitiesWritten, 3) << "the line, the text and the inserted circle";
  EXPECT_EQ(p.texts.size(), 1u);

  // More kinds than are kept are counted together under "...".
  std::vector<std::pair<std::string, std::string>> many = {{"0", "SECTION"}, {"2", "ENTITIES"}};
  // Each entity has a kind of its own, three more than are kept. The list then ends with one extra
  // entry, "...", holding the count of those three.
  for (size_t i = 0; i < kDxfSkippedKindsKept + 3; ++i) many.push_back({"0", "ART" + std::to_string(i)});
  many.push_back({"0", "EOF"});
  WriteBytes(folder.Path() + "/many.dxf", Pairs(many));
  Parse(folder, "many.dxf");
  ASSERT_EQ(LastDxfParse.skipped.size(), kDxfSkippedKindsKept + 1);
  EXPECT_EQ(LastDxfParse.skipped.back().kind, "...");
  EXPECT_EQ(LastDxfParse.skipped.back().count, 3);
  EXPECT_EQ(LastDxfParse.entitiesWritten, 0);
}

TEST(DxfParser, ExtentsComeFirst) {
  torvtest::TWorkFolder folder;
  auto pairs = std::vector<std::pair<std::string, std::string>>{
      {"0", "SECTION"}, {"2", "HEADER"}, {"9", "$EXTMIN"}, {"10", "-1"}, {"20", "-2"}, {"30", "0"},
      {"9", "$EXTMAX"}, {"10", "10"}, {"20", "20"}, {"30", "0"}, {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "POINT"}, {"10", "1"}, {"20", "1"}, {"0", "EOF"}};
  WriteBytes(folder.Path() + "/ext.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "ext.dxf");
  ASSERT_GE(p.records.size(), size_t(2));
  // Record 1 holds the lower corner from $EXTMIN and record 5 the upper one from $EXTMAX; both
  // stand before the records of the entities.
  EXPECT_EQ(p.records[0].type, 1);
  EXPECT_FLOAT_EQ(p.records[0].y, -2.0f);
  EXPECT_EQ(p.records[1].type, 5);
  EXPECT_FLOAT_EQ(p.records[1].x, 10.0f);
}

// A long layer name: characters 1-10 in record 152, 11-20 in record 153,
// each a length 11 string whose 11th character is NUL.
TEST(DxfParser, LongLayerNamesAreCutInTheNameRecords) {
  torvtest::TWorkFolder folder;
  const std::string name = "ABCDEFGHIJabcdefghijKLMNOPQRSTUVWXYZ0123456789";  // 46 characters
  auto pairs = std::vector<std::pair<std::string, std::string>>{
      {"0", "SECTION"}, {"2", "TABLES"}, {"0", "LAYER"}, {"2", name}, {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "POINT"}, {"8", name}, {"10", "1"}, {"20", "1"}, {"0", "EOF"}};
  WriteBytes(folder.Path() + "/long.dxf", Pairs(pairs));
  const TParsed p = Parse(folder, "long.dxf");
  EXPECT_EQ(p.flags & kDxfUnknownLayer, 0) << "the name is found although it is cut to 31 characters";
  ASSERT_GE(p.records.size(), size_t(3));
  uint8_t first[12], second[12];
  // Without a header there are no extents, so the layer change is record 0 and the two halves of
  // its name are records 1 and 2.
  memcpy(first, &p.records[1].x, 12);
  memcpy(second, &p.records[2].x, 12);
  // The length byte is a literal of its own because A to F are hex digits and would be read as
  // part of the escape. The explicit size of 12 keeps the closing NUL in the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 12), std::string("\x0b" "ABCDEFGHIJ" "\0", 12));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second), 12), std::string("\x0b" "abcdefghij" "\0", 12));
}

}  // namespace

}  // namespace dxf_parser_test
