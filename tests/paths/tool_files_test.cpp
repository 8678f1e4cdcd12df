// Tool files ".WZB" (whole table and page) and method files ".AKV": the byte
// layouts against fixtures built field by field, loading one layout with the
// other's reader, short and lying files, the 0-199 rule for method rows, the
// folder kept in block 61 and the note cleared for the save dialog and put
// back afterwards.
#include "paths/tool_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../ui/paced_script.h"
#include "dialog_test_support.h"
#include "frame/param_file.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "paths/tool_table.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "tool_names.h"

namespace tool_files_test {

namespace {

using Bytes = std::vector<uint8_t>;
using pathstest::ToolNameAt;

// --- fixtures, byte by byte ------------------------------------------------------------------

void PutFloat(Bytes& b, size_t at, float v) { memcpy(&b[at], &v, 4); }
// memcpy keeps this valid at odd offsets such as 223, where an int16_t pointer could be
// misaligned. The caller must leave two bytes from the offset on, as nothing is checked here.
void PutInt16(Bytes& b, size_t at, int16_t v) { memcpy(&b[at], &v, 2); }
// Floats in a tool record start at offsets such as 42, which are not multiples of four, so the
// bytes are copied out instead of being read through a float pointer.
float GetFloat(const Bytes& b, size_t at) {
  float v;
  memcpy(&v, &b[at], 4);
  return v;
}
int16_t GetInt16(const Bytes& b, size_t at) {
  int16_t v;
  memcpy(&v, &b[at], 2);
  return v;
}

// A 204-byte note: four lines of a length byte and 50 characters.
Bytes NoteBytes(const std::vector<std::string>& lines) {
  // Line i starts at byte i * 51 with its length, so the third line's length is at 102 and its
  // text at 103. Unused bytes stay zero, and a text must not exceed 50 characters or it would run
  // into the next line.
  Bytes b(204, 0);
  for (size_t i = 0; i < lines.size() && i < 4; ++i) {
    b[i * 51] = uint8_t(lines[i].size());
    memcpy(&b[i * 51 + 1], lines[i].data(), lines[i].size());
  }
  return b;
}

// Tool() fills this by position, so the order of the members matters: name, plunge, tip, station,
// colour, version. The angle comes last and keeps its default there.
struct TToolFields {
  std::string name;
  float plunge = 1.0f;
  float tip = 0.5f;
  int16_t station = 1;
  int16_t colour = 3;
  uint8_t version = 53;
  float angle = 30.0f;
};

// A 140-byte tool record: version 0, name 1, plunge 42, clearance 46, tip
// 50, angle 54, ball 58, shank 62, XY feed 66, Z feed 70, speed 74, station
// 82, colour 84; byte 107 and the floats at 124 and 128 set so that an
// upgrade shows.
Bytes ToolBytes(const TToolFields& t) {
  // Bytes without a value below, the ball radius at 58 among them, stay zero, so two records from
  // equal fields are equal byte for byte.
  Bytes b(140, 0);
  b[0] = t.version;
  b[1] = uint8_t(t.name.size());
  memcpy(&b[2], t.name.data(), t.name.size());
  PutFloat(b, 42, t.plunge);
  PutFloat(b, 46, 2.0f);
  PutFloat(b, 50, t.tip);
  PutFloat(b, 54, t.angle);
  PutFloat(b, 62, 3.0f);
  PutFloat(b, 66, 10.0f);
  PutFloat(b, 70, 5.0f);
  PutFloat(b, 74, 20000.0f);
  PutInt16(b, 82, t.station);
  PutInt16(b, 84, t.colour);
  b[107] = 7;
  PutFloat(b, 124, 12.5f);
  PutFloat(b, 128, 0.25f);
  return b;
}

// The values follow from n, so a record that lands at the wrong place shows. For n = 137 the
// plunge depth is 13.8, the station 137 % 7 + 1 = 5 and the colour 137 % 16 = 9.
TToolFields Tool(int n, uint8_t version = 53) {
  return TToolFields{"T" + std::to_string(n), 0.1f * float(n + 1), 0.5f, int16_t(n % 7 + 1), int16_t(n % 16), version};
}

// The parts are joined in the order given with nothing between them, so the offsets in the file
// follow from the sizes of the parts before.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before the code under test opens it.
void WriteBytes(const std::string& name, const Bytes& b) {
  std::ofstream(plat::HostPathOf(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                               std::streamsize(b.size()));
}
// A file that cannot be opened gives an empty vector and no failure here, so the comparison in the
// test has to catch it.
Bytes ReadBytes(const std::string& name) {
  std::ifstream in(plat::HostPathOf(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// This is a copy of the table as stored in its parameter block. Changing the copy has no effect
// until it is put back with PutParamBlock.
Bytes TableBytes() {
  Bytes b(kToolTableBytes);
  GetParamBlock(kToolTableBlock, b.data(), uint16_t(b.size()));
  return b;
}
// Place 150, for example, is the 140 bytes from 21000 on. The place must lie within the table.
Bytes PlaceBytes(const Bytes& table, int place) {
  return Bytes(table.begin() + place * 140, table.begin() + (place + 1) * 140);
}

// Tests take this block before and after a load: a loader writing past the last tool would show up
// as a change here.
Bytes Block16() {
  Bytes b(kParamBlockSizes[16]);
  GetParamBlock(16, b.data(), uint16_t(b.size()));
  return b;
}

// The table with a recognisable tool at every place ("P" and the place).
void FillTable() {
  // The records are built at version 53, which the table loader leaves as they are, so a later
  // change to a place comes from the file under test or from a record a test aged itself.
  Bytes table;
  for (int n = 0; n < kToolCount; ++n) {
    TToolFields t = Tool(n);
    t.name = "P" + std::to_string(n);
    const Bytes one = ToolBytes(t);
    table.insert(table.end(), one.begin(), one.end());
  }
  PutParamBlock(kToolTableBlock, table.data(), uint16_t(table.size()));
}

class ToolFilesTest : public pathstest::DialogScreenTest {
 protected:
  // Filling the table before each test makes the names telling: a place still called P and its
  // number was not replaced by a load.
  void SetUp() override {
    DialogScreenTest::SetUp();
    FillTable();
  }
  // The keys must be queued before the call that opens a dialog or a box, since that call waits
  // for its answer before it returns.
  void Script(const std::string& script) { uitest::NewScript(*screen_, script); }
  // The backslash at the end belongs to the form in which block 61 keeps a folder, and it lets the
  // tests append a file name directly.
  std::string Folder() const { return plat::DosPathOf(screen_->Dir().string()) + "\\"; }
};

// --- whole table -----------------------------------------------------------------------------

TEST_F(ToolFilesTest, WholeTableFileLoadsFromAFixtureAndSavesTheSameBytes) {
  Bytes fixture = NoteBytes({"Werkzeuge", "", "Zeile drei"});
  for (int n = 0; n < kToolCount; ++n) {
    const Bytes one = ToolBytes(Tool(n));
    fixture.insert(fixture.end(), one.begin(), one.end());
  }
  // The note takes 204 bytes and the 200 tools 140 each: 204 + 28000 = 28204.
  ASSERT_EQ(fixture.size(), 28204u);
  WriteBytes("FIX.WZB", fixture);
  ASSERT_TRUE(ReadToolTableFile("FIX.WZB"));

  TToolRecord tool;
  // A place far into the table would show any error in the record size, as it would add up over
  // 137 records.
  ReadToolRecord(tool, 137);
  EXPECT_EQ(ToolNameText(tool), "T137");
  // The unary plus makes a temporary copy of the field. The check macros take their arguments by
  // reference, which cannot bind to a member of a packed record.
  EXPECT_FLOAT_EQ(+tool.plungeDepth, 13.8f);
  EXPECT_EQ(+tool.changeStation, 137 % 7 + 1);
  EXPECT_EQ(+tool.colorNumber, 137 % 16);

  // The table reader hands back no note, so the test passes the fixture's own to the writer. The
  // byte comparison then holds because records of version 53 are not upgraded.
  TFileNote note;
  memcpy(&note, fixture.data(), sizeof note);
  ASSERT_TRUE(WriteToolTableFile("BACK.WZB", note));
  EXPECT_EQ(ReadBytes("BACK.WZB"), fixture);
}

TEST_F(ToolFilesTest, TableLoaderUpgradesOldRecordsOnly) {
  Bytes fixture = NoteBytes({});
  for (int n = 0; n < kToolCount; ++n) {
    // Place 4 gets version 52, place 5 version 40 and the rest 54. With the version 53 records of
    // the round trip above, this puts the limit of the upgrade between 52 and 53.
    const Bytes one = ToolBytes(Tool(n, n == 4 ? 52 : n == 5 ? 40 : 54));
    fixture.insert(fixture.end(), one.begin(), one.end());
  }
  WriteBytes("OLD.WZB", fixture);
  ASSERT_TRUE(ReadToolTableFile("OLD.WZB"));
  const Bytes table = TableBytes();
  struct TCase {
    int place;
    uint8_t version;
    bool upgraded;
  } cases[] = {{4, 53, true}, {5, 53, true}, {6, 54, false}};
  // An upgraded record gets version 53 and zeros at 107, 124 and 128, where the fixture had 7,
  // 12.5 and 0.25. A newer record keeps its higher version and these values.
  for (const TCase& c : cases) {
    const Bytes got = PlaceBytes(table, c.place);
    EXPECT_EQ(got[0], c.version) << c.place;
    EXPECT_EQ(got[107], c.upgraded ? 0 : 7) << c.place;
    EXPECT_EQ(GetFloat(got, 124), c.upgraded ? 0.0f : 12.5f) << c.place;
    EXPECT_EQ(GetFloat(got, 128), c.upgraded ? 0.0f : 0.25f) << c.place;
    EXPECT_EQ(GetFloat(got, 42), 0.1f * float(c.place + 1)) << "the rest stays";
  }
}

// Impossible values of a tool file become the defaults of their fields and
// one box names the file, the count, the places and the values; the rest of
// each tool stays, and a file without such values loads silently.
TEST_F(ToolFilesTest, ImpossibleValuesAreReplacedByDefaultsAndNamed) {
  Bytes fixture = NoteBytes({});
  for (int n = 0; n < 20; ++n) {
    Bytes one = ToolBytes(Tool(n));
    // Places 3 and 17 get two bad values each, of different kinds: no number, too large, too long
    // a name. The box must therefore count four values but list two places.
    if (n == 3) {
      PutFloat(one, 42, std::nanf(""));  // plunge depth
      PutFloat(one, 54, 200.0f);         // angle
    }
    if (n == 17) {
      one[1] = 60;               // name longer than 40
      PutInt16(one, 82, 20000);  // change station
    }
    fixture.insert(fixture.end(), one.begin(), one.end());
  }
  WriteBytes("KAPUTT.WZB", fixture);
  // The Enter closes the box that the load below opens.
  Script("key Enter\n");
  ASSERT_TRUE(ReadToolTableFile("KAPUTT.WZB"));
  const Bytes table = TableBytes();
  // The expected values are taken from the defaults function itself, so the test follows a change
  // of the defaults.
  TToolRecord defaults{};
  SetToolRecordDefaults(defaults, 0);
  struct TCase {
    int place;
    size_t offset;  // of the field that must hold its default (0: none)
    float value;
  } cases[] = {{3, 42, defaults.plungeDepth}, {3, 54, defaults.angle}, {4, 0, 0}};
  // Place 4 is the sound neighbour of place 3. Its offset 0 skips the check for a default and
  // leaves the checks of the range and of the tip radius.
  for (const TCase& c : cases) {
    const Bytes got = PlaceBytes(table, c.place);
    TToolRecord tool;
    memcpy(&tool, got.data(), sizeof tool);
    EXPECT_FALSE(IsToolRecordOutOfRange(tool)) << c.place;
    if (c.offset != 0) {
      EXPECT_EQ(GetFloat(got, c.offset), c.value) << c.place << " at " << c.offset;
    }
    EXPECT_EQ(GetFloat(got, 50), 0.5f) << "the tip radius stays";
  }
  const Bytes seventeen = PlaceBytes(table, 17);
  EXPECT_EQ(seventeen[1], kToolNameMax) << "the name is cut, not lost";
  EXPECT_EQ(GetInt16(seventeen, 82), defaults.changeStation);
  EXPECT_EQ(PlaceBytes(table, 4), ToolBytes(Tool(4))) << "a sound tool loads as it is";

  const std::string box = screen_->ReadFile("transcript.txt");
  // The box shows the texts as given (headless, no code page conversion).
  auto text = [](int16_t n) { return plat::wnd::Utf8FromWin(GetMessageLine(n)); };
  // The whole box is compared as one transcript line, where a line break inside the text appears
  // as a backslash and an n. The fields are named once each, in the order plunge depth, station,
  // angle, name, not in the order of the places.
  const std::string expected = "msgbox|TORV|" + text(5358) + "\\nKAPUTT.WZB\\n" + text(5359) + " 4\\n" + text(5360) +
                               "\\n3, 17\\n" + text(5361) + "\\n" + text(4050) + ", " + text(547) + ", Flankenwinkel,\\n" +
                               text(4040) + "|OK";
  EXPECT_NE(box.find(expected), std::string::npos) << expected << "\n" << box;

  // A table of random records: every place it held is in range afterwards,
  // and the box lists no more than three lines of places.
  Bytes random = NoteBytes({});
  // A fixed start value gives the same bytes in every run, so a failure can be repeated. The
  // unsigned arithmetic wraps by definition, and bits 16 to 23 are used because the low bits of
  // such a generator repeat after few steps.
  uint32_t seed = 74;
  for (int n = 0; n < kToolCount * 140; ++n) {
    seed = seed * 1103515245u + 12345u;
    random.push_back(uint8_t(seed >> 16));
  }
  WriteBytes("ZUFALL.WZB", random);
  // The script of the first load has been used up by its box, so this one needs an Enter of its
  // own.
  Script("key Enter\n");
  ASSERT_TRUE(ReadToolTableFile("ZUFALL.WZB"));
  const Bytes loaded = TableBytes();
  for (int n = 0; n < kToolCount; ++n) {
    TToolRecord tool;
    memcpy(&tool, &loaded[size_t(n) * 140], sizeof tool);
    EXPECT_FALSE(IsToolRecordOutOfRange(tool)) << n;
  }
  const std::string second = screen_->ReadFile("transcript.txt");
  // The transcript still holds the box of KAPUTT.WZB, so the search for the shortened list starts
  // at the entry for this file.
  const size_t at = second.find(text(5358) + "\\nZUFALL.WZB");
  ASSERT_NE(at, std::string::npos) << second;
  EXPECT_NE(second.find("\\n...\\n" + text(5361), at), std::string::npos) << "the places are cut short";

  // A sound file: no box.
  Bytes sound = NoteBytes({});
  for (int n = 0; n < 5; ++n) {
    const Bytes one = ToolBytes(Tool(n));
    sound.insert(sound.end(), one.begin(), one.end());
  }
  WriteBytes("GUT.WZB", sound);
  // No key is queued for the sound file. An unchanged number of transcript lines shows that the
  // load wrote nothing there, so no box was opened.
  const size_t boxes = std::count(second.begin(), second.end(), '\n');
  ASSERT_TRUE(ReadToolTableFile("GUT.WZB"));
  const std::string third = screen_->ReadFile("transcript.txt");
  EXPECT_EQ(size_t(std::count(third.begin(), third.end(), '\n')), boxes) << third;
}

// A page file (1604 bytes) read as a whole table replaces places 0-9 only,
// and all 200 places get the upgrade.
TEST_F(ToolFilesTest, PageFileIntoTheTableLoaderReplacesTheFirstTenPlaces) {
  // Place 150 is aged to version 52 in the table itself. The page file never reaches that place,
  // so an upgrade seen there must have come from a pass over the whole table and not from reading
  // the file.
  Bytes old = PlaceBytes(TableBytes(), 150);
  old[0] = 52;
  Bytes table = TableBytes();
  std::copy(old.begin(), old.end(), table.begin() + 150 * 140);
  PutParamBlock(kToolTableBlock, table.data(), uint16_t(table.size()));

  Bytes page = NoteBytes({"Seite"});
  for (int i = 0; i < 10; ++i) {
    TToolFields t = Tool(i);
    t.name = "Seite" + std::to_string(i);
    const Bytes one = ToolBytes(t);
    page.insert(page.end(), one.begin(), one.end());
  }
  ASSERT_EQ(page.size(), 1604u);
  WriteBytes("PAGE.WZB", page);
  ASSERT_TRUE(ReadToolTableFile("PAGE.WZB"));

  const Bytes after = TableBytes();
  // Record i of the file starts after the 204-byte note, at 204 + i * 140, and ends before 344 + i
  // * 140. The records are of version 53, so they arrive unchanged.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(PlaceBytes(after, i), Bytes(page.begin() + 204 + i * 140, page.begin() + 344 + i * 140));
  EXPECT_EQ(ToolNameAt(10), "P10");
  EXPECT_EQ(ToolNameAt(199), "P199");
  TToolRecord tool;
  ReadToolRecord(tool, 150);
  EXPECT_EQ(ToolNameText(tool), "P150");
  EXPECT_EQ(+tool.version, 53);
  EXPECT_EQ(+tool.switch107, 0) << "the upgrade runs over every place";
}

// Short and lying files: what the file holds is loaded, a record cut off by
// the end is not mixed into a place, and a longer file never writes past
// the table.
TEST_F(ToolFilesTest, TableLoaderTakesWholeRecordsAndNothingBeyondTheTable) {
  const Bytes before = TableBytes();
  const Bytes block16Before = Block16();
  struct TCase {
    const char* what;
    size_t bytes;      // file length
    int placesLoaded;  // places that come from the file
  } cases[] = {
      {"only part of the note", 100, 0},
      {"the note alone", 204, 0},
      {"three records and a half", 204 + 3 * 140 + 70, 3},
      {"longer than the table", 28204 + 5000, 200},
  };
  // The old table is put back for each case. Otherwise a place loaded by one case could pass for a
  // place loaded by the next.
  for (const TCase& c : cases) {
    PutParamBlock(kToolTableBlock, before.data(), uint16_t(before.size()));
    Bytes file = NoteBytes({"x"});
    while (file.size() < c.bytes) {
      TToolFields t = Tool(int(file.size() / 140));
      t.name = "F";
      const Bytes one = ToolBytes(t);
      file.insert(file.end(), one.begin(), one.end());
    }
    // The loop adds whole records until the length is reached and this cuts off the excess. For
    // 694 bytes it grows to 764, four records, and the cut leaves three and a half. For 100 bytes
    // the loop does not run and the note itself is cut.
    file.resize(c.bytes);
    WriteBytes("CUT.WZB", file);
    ASSERT_TRUE(ReadToolTableFile("CUT.WZB")) << c.what;
    // Places 2 and 3 lie on both sides of the cut in the case of three and a half records: 2 must
    // come from the file, and 3 must keep its old tool whole. Place 199 is the last one the long
    // file may fill.
    for (int place : {0, 2, 3, 4, 199}) {
      TToolRecord tool;
      ReadToolRecord(tool, place);
      const std::string expected = place < c.placesLoaded ? "F" : "P" + std::to_string(place);
      EXPECT_EQ(ToolNameText(tool), expected) << c.what << " place " << place;
    }
    EXPECT_EQ(Block16(), block16Before) << c.what << ": the block after the table";
    // A file that ends early is no error to the caller: the load succeeds and leaves no error code
    // behind.
    EXPECT_EQ(ErrorCode, 0) << c.what;
  }
}

TEST_F(ToolFilesTest, MissingFileChangesNothing) {
  const Bytes before = TableBytes();
  EXPECT_FALSE(ReadToolTableFile("FEHLT.WZB"));
  EXPECT_EQ(TableBytes(), before);
  ErrorCode = 0;
  TMethodSettings settings{};
  // The letter is a marker: it is still there afterwards only if the failed load leaves the
  // caller's settings alone.
  settings.clearingMethod = 'Z';
  EXPECT_FALSE(ReadMethodFile("FEHLT.AKV", settings));
  EXPECT_EQ(+settings.clearingMethod, 'Z');
  EXPECT_EQ(TableBytes(), before);
  ErrorCode = 0;
}

// --- pages -------------------------------------------------------------------------------------

TEST_F(ToolFilesTest, PageFileHoldsTheNoteAndTheTenPlacesOfThePage) {
  const Bytes note = NoteBytes({"Seite 60", "zwei"});
  TFileNote n;
  memcpy(&n, note.data(), sizeof n);
  ASSERT_TRUE(WriteToolPageFile("P60.WZB", 60, n));
  const Bytes table = TableBytes();
  Bytes expected = note;
  // Page 60 covers places 60 to 69. The expected file is built from the stored table, so the page
  // writer must copy the records without changing a byte.
  for (int i = 60; i < 70; ++i) {
    const Bytes one = PlaceBytes(table, i);
    expected.insert(expected.end(), one.begin(), one.end());
  }
  EXPECT_EQ(ReadBytes("P60.WZB"), expected);
  EXPECT_EQ(ReadBytes("P60.WZB").size(), 1604u);
  EXPECT_EQ(expected[204 + 1], 3) << "name length of place 60";
  EXPECT_EQ(expected[204 + 2], 'P');
  // Place 69 is the tenth record of the page, so its colour is at 204 + 1260 + 84 = 1548 and has
  // the value 5.
  EXPECT_EQ(GetInt16(expected, 204 + 9 * 140 + 84), 69 % 16) << "colour of place 69";
}

// A whole-table file opened as page 120 puts its places 0-9 into 120-129;
// the page loader does not upgrade.
TEST_F(ToolFilesTest, WholeTableFileIntoThePageLoaderFillsThePage) {
  Bytes file = NoteBytes({});
  for (int n = 0; n < kToolCount; ++n) {
    // Version 52 is one the table loader would upgrade. Equal bytes after the load therefore show
    // that the page loader stores the records as they are.
    const Bytes one = ToolBytes(Tool(n, 52));
    file.insert(file.end(), one.begin(), one.end());
  }
  WriteBytes("ALL.WZB", file);
  ASSERT_TRUE(ReadToolPageFile("ALL.WZB", 120));
  const Bytes table = TableBytes();
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(PlaceBytes(table, 120 + i), Bytes(file.begin() + 204 + i * 140, file.begin() + 344 + i * 140)) << i;
  // The places on both sides of the page show that the load stopped at ten records although the
  // file holds 200, and place 0 shows that the file's places were shifted to the page.
  EXPECT_EQ(ToolNameAt(119), "P119");
  EXPECT_EQ(ToolNameAt(130), "P130");
  EXPECT_EQ(ToolNameAt(0), "P0");
}

TEST_F(ToolFilesTest, ShortPageFileFillsOnlyTheRecordsItHolds) {
  Bytes file = NoteBytes({});
  for (int n = 0; n < 4; ++n) {
    TToolFields t = Tool(n);
    t.name = "Kurz";
    const Bytes one = ToolBytes(t);
    file.insert(file.end(), one.begin(), one.end());
  }
  // The 60 bytes of the unfinished record have a value found nowhere in the table's names, so
  // place 194 would lose its name P194 if they were copied into it.
  file.resize(file.size() + 60, 0xEE);  // a fifth record cut off
  WriteBytes("SHORT.WZB", file);
  ASSERT_TRUE(ReadToolPageFile("SHORT.WZB", 190));
  // The page's four whole records fill 190 to 193. Place 189 before them and 194 to 199 after them
  // must keep their names.
  for (int place = 189; place <= 199; ++place) {
    EXPECT_EQ(ToolNameAt(place), place >= 190 && place < 194 ? "Kurz" : "P" + std::to_string(place)) << place;
  }
}

TEST_F(ToolFilesTest, PageStartsOutsideTheLibraryDoNothing) {
  struct TCase {
    int32_t p;
    bool page;
  } cases[] = {{40, false}, {49, false}, {50, true}, {190, true}, {191, false}, {195, false}, {-10, false}};
  for (const TCase& c : cases) EXPECT_EQ(IsToolPageStart(c.p), c.page) << c.p;

  TFileNote note{};
  // The page number is refused before the file is created, so a wrong call leaves no empty file
  // behind.
  EXPECT_FALSE(WriteToolPageFile("NO.WZB", 195, note));
  EXPECT_FALSE(plat::FileExists("NO.WZB"));

  // Through the dialogs: at 40 no dialog opens, so the script's name is
  // first taken at 50.
  Bytes file = NoteBytes({});
  const Bytes one = ToolBytes(TToolFields{"Neu"});
  file.insert(file.end(), one.begin(), one.end());
  WriteBytes("ONE.WZB", file);
  const Bytes before = TableBytes();
  Script("text one.wzb\nkey Enter\n");
  LoadToolPageFile(40);
  SaveToolPageFile(195);
  EXPECT_EQ(TableBytes(), before);
  LoadToolPageFile(50);
  // The file holds a single tool, so only the first place of page 50 changes. Had the call with 40
  // opened a dialog, it would have used up the script and this load would have had no name.
  EXPECT_EQ(ToolNameAt(50), "Neu");
  EXPECT_EQ(ToolNameAt(40), "P40");
}

// --- method files -------------------------------------------------------------------------------

TMethodSettings SampleMethod() {
  // The fields get different values, so two that are swapped in the file would show.
  TMethodSettings m{};
  m.valueA = 1.5f;
  m.clearingAngle = 45.0f;
  m.clearingWidth = 2.25f;
  m.tipOffset = -0.125f;
  // An index of -1 stands for a row without a tool. Rows 0 and 2 then get places 3 and 199, which
  // leaves row 1 between them as the empty case.
  for (auto& row : m.rows) row = {-1, '3'};
  m.rows[0] = {3, '2'};
  m.rows[2] = {199, 'E'};
  m.clearingMethod = 'B';
  m.groundLetter = 'S';
  m.directionLetter = 'V';
  return m;
}

Bytes CompensationPattern() {
  Bytes b(107);
  // The values wrap at 256, at i = 85 for the first time, but no two of the 107 bytes are equal,
  // so a block shifted by even one byte is noticed.
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 3 + 1);
  return b;
}

TEST_F(ToolFilesTest, MethodFileLayout) {
  const Bytes comp = CompensationPattern();
  // WriteMethodFile is not handed these bytes but takes them from block 7, so they must be stored
  // before the save.
  PutParamBlock(7, comp.data(), uint16_t(comp.size()));
  const Bytes note = NoteBytes({"Methode"});
  TFileNote n;
  memcpy(&n, note.data(), sizeof n);
  ASSERT_TRUE(WriteMethodFile("M.AKV", n, SampleMethod()));
  const Bytes file = ReadBytes("M.AKV");
  // The parts are the note with 204 bytes, the method with 49, block 7 with 107 and ten tools of
  // 140: 1760 together.
  ASSERT_EQ(file.size(), 1760u);

  EXPECT_EQ(Bytes(file.begin(), file.begin() + 204), note);
  EXPECT_EQ(GetFloat(file, 204), 1.5f);
  EXPECT_EQ(GetFloat(file, 208), 45.0f);
  EXPECT_EQ(GetFloat(file, 212), 2.25f);
  EXPECT_EQ(GetFloat(file, 216), -0.125f);
  // The rows follow the four floats without gaps, three bytes each: an index of two bytes and a
  // letter. Row i starts at 220 + 3 * i, so the second index is at the odd offset 223, and the ten
  // rows end at 250.
  EXPECT_EQ(GetInt16(file, 220), 3);
  EXPECT_EQ(file[222], '2');
  EXPECT_EQ(GetInt16(file, 223), -1);
  EXPECT_EQ(file[225], '3');
  EXPECT_EQ(GetInt16(file, 226), 199);
  EXPECT_EQ(file[228], 'E');
  EXPECT_EQ(file[250], 'B');
  EXPECT_EQ(file[251], 'S');
  EXPECT_EQ(file[252], 'V');
  EXPECT_EQ(Bytes(file.begin() + 253, file.begin() + 360), comp);

  const Bytes table = TableBytes();
  // The tools start at 360, one for each row and in the order of the rows, not of their places:
  // row i has its tool at 360 + 140 * i.
  EXPECT_EQ(Bytes(file.begin() + 360, file.begin() + 500), PlaceBytes(table, 3)) << "row 1: place 3";
  EXPECT_EQ(Bytes(file.begin() + 640, file.begin() + 780), PlaceBytes(table, 199)) << "row 3: place 199";
  // Row 2 has no tool: a default record in colour 12.
  const Bytes row2(file.begin() + 500, file.begin() + 640);
  EXPECT_EQ(row2[0], 53);
  EXPECT_EQ(row2[1], 0) << "empty name";
  EXPECT_EQ(GetFloat(row2, 42), 0.0f);
  EXPECT_EQ(GetFloat(row2, 46), 0.5f);
  EXPECT_EQ(GetInt16(row2, 82), 0);
  EXPECT_EQ(GetInt16(row2, 84), 12);
}

// A method file built by hand: the method goes to the caller, the 107 bytes
// to block 7, and each row's tool to its place when the index is a table
// place and the tool is in range.
TEST_F(ToolFilesTest, MethodFileLoadTakesInRangeToolsOfTablePlacesOnly) {
  Bytes method(49, 0);
  PutFloat(method, 0, 3.0f);
  PutFloat(method, 4, -90.0f);
  PutFloat(method, 8, 1.0f);
  PutFloat(method, 12, 0.5f);
  // Only 5 and 199 have both a valid place and a usable tool. 200, 250 and 32767 lie beyond the
  // table, -1 and -300 before it, and 7 and 0 are valid places whose tools are spoiled below.
  const int16_t indexes[10] = {5, 250, -1, 7, 199, 200, -300, 32767, 0, -1};
  for (int i = 0; i < 10; ++i) {
    PutInt16(method, 16 + i * 3, indexes[i]);
    method[18 + i * 3] = 'A';
  }
  method[46] = 'K';
  method[47] = 'G';
  method[48] = 'E';
  const Bytes comp = CompensationPattern();
  Bytes tools;
  for (int i = 0; i < 10; ++i) {
    TToolFields t = Tool(i);
    t.name = "Datei" + std::to_string(i);
    if (i == 3) t.plunge = 5000.0f;  // out of range: skipped
    if (i == 8) t.angle = NAN;       // no number: skipped
    const Bytes one = ToolBytes(t);
    tools.insert(tools.end(), one.begin(), one.end());
  }
  WriteBytes("L.AKV", Concat({NoteBytes({"egal"}), method, comp, tools}));
  const Bytes before = TableBytes();
  const Bytes block16Before = Block16();

  TMethodSettings settings{};
  ASSERT_TRUE(ReadMethodFile("L.AKV", settings));
  EXPECT_EQ(+settings.valueA, 3.0f);
  EXPECT_EQ(+settings.clearingAngle, -90.0f);
  // The index reaches the caller as it is in the file, although no tool was stored for it: the
  // range rule guards the table, not the settings.
  EXPECT_EQ(+settings.rows[1].toolIndex, 250);
  EXPECT_EQ(+settings.rows[9].method, 'A');
  EXPECT_EQ(+settings.clearingMethod, 'K');
  EXPECT_EQ(+settings.groundLetter, 'G');
  EXPECT_EQ(+settings.directionLetter, 'E');
  Bytes block7(107);
  GetParamBlock(7, block7.data(), 107);
  EXPECT_EQ(block7, comp);

  const Bytes after = TableBytes();
  EXPECT_EQ(ToolNameAt(5), "Datei0");
  EXPECT_EQ(ToolNameAt(199), "Datei4");
  EXPECT_EQ(ToolNameAt(7), "P7") << "out-of-range tool skipped";
  EXPECT_EQ(ToolNameAt(0), "P0") << "a tool that is no number skipped";
  // Comparing every other place in full also finds a tool written to a place that no row names,
  // which a look at single names could miss.
  for (int place = 0; place < kToolCount; ++place)
    if (place != 5 && place != 199) {
      EXPECT_EQ(PlaceBytes(after, place), PlaceBytes(before, place)) << place;
    }
  EXPECT_EQ(Block16(), block16Before) << "nothing written after the table";
}

// A method file shorter than 1760 bytes: the missing part is zero, and a
// zero tool (empty name, in range) is copied.
TEST_F(ToolFilesTest, ShortMethodFileLoadsZerosForTheMissingPart) {
  const Bytes comp = CompensationPattern();
  Bytes method(49, 0);
  // A row left at zero would name place 0, so all rows are set to -1 first and only row 1 gets a
  // place.
  for (int i = 0; i < 10; ++i) PutInt16(method, 16 + i * 3, -1);
  PutInt16(method, 16 + 1 * 3, 42);
  const Bytes full = Concat({NoteBytes({}), method, comp, ToolBytes(TToolFields{"Eins"})});
  // Block 7 starts at 253, so a file of 300 bytes holds 47 of its 107 bytes and the other 60 must
  // load as zero.
  WriteBytes("S.AKV", Bytes(full.begin(), full.begin() + 300));  // ends inside block 7
  TMethodSettings settings{};
  ASSERT_TRUE(ReadMethodFile("S.AKV", settings));
  EXPECT_EQ(+settings.rows[1].toolIndex, 42);
  Bytes block7(107);
  GetParamBlock(7, block7.data(), 107);
  EXPECT_EQ(Bytes(block7.begin(), block7.begin() + 47), Bytes(comp.begin(), comp.begin() + 47));
  EXPECT_EQ(Bytes(block7.begin() + 47, block7.end()), Bytes(60, 0));
  // The tool of row 1 would start at byte 500, beyond the end of the file. It counts as 140 zero
  // bytes, and these replace P42.
  EXPECT_EQ(PlaceBytes(TableBytes(), 42), Bytes(140, 0));
}

TEST_F(ToolFilesTest, MethodValuesThatAreNoNumbersLoadAsZero) {
  TMethodSettings m = SampleMethod();
  m.valueA = NAN;
  m.tipOffset = INFINITY;
  m.clearingAngle = -INFINITY;
  Bytes method(49);
  // The settings record has the same layout as the 49 bytes in the file, so it can be copied in
  // one piece.
  memcpy(method.data(), &m, 49);
  WriteBytes("N.AKV", Concat({NoteBytes({}), method}));
  TMethodSettings settings{};
  ASSERT_TRUE(ReadMethodFile("N.AKV", settings));
  EXPECT_EQ(+settings.valueA, 0.0f);
  EXPECT_EQ(+settings.tipOffset, 0.0f);
  EXPECT_EQ(+settings.clearingAngle, 0.0f);
  // The number between the bad ones is kept, so each value is judged by itself.
  EXPECT_EQ(+settings.clearingWidth, 2.25f);
}

TEST_F(ToolFilesTest, MethodFileRoundTrip) {
  const TMethodSettings m = SampleMethod();
  ASSERT_TRUE(WriteMethodFile("R.AKV", TFileNote{}, m));
  FillTable();
  Bytes table = TableBytes();
  // Byte 2 of a record is the first character of the name, so place 3 is now called X3. The name
  // P3 at the end can only have come from the method file.
  table[3 * 140 + 2] = 'X';  // the saved tool of place 3 comes back
  PutParamBlock(kToolTableBlock, table.data(), uint16_t(table.size()));
  TMethodSettings back{};
  ASSERT_TRUE(ReadMethodFile("R.AKV", back));
  EXPECT_EQ(memcmp(&back, &m, sizeof m), 0);
  EXPECT_EQ(ToolNameAt(3), "P3");
}

// --- dialogs, folder and note --------------------------------------------------------------------

void SetHeadNote(const std::vector<std::string>& lines) {
  // The head is read again first, so that writing it back changes the note and leaves its other
  // fields as they are on file.
  ReloadTextJobHead();
  memcpy(&TextJobHead.note, NoteBytes(lines).data(), sizeof(TFileNote));
  WriteTextJobHeadToFile();
}
Bytes HeadNoteOnFile() {
  // Reading the head again makes sure that the note comes from the file and not from a copy still
  // in memory.
  ReloadTextJobHead();
  Bytes b(204);
  memcpy(b.data(), &TextJobHead.note, 204);
  return b;
}

TEST_F(ToolFilesTest, SaveClearsTheNoteForTheDialogAndPutsItBack) {
  SetHeadNote({"Zeichnung", "Notiz"});
  WriteParamNameBlock(kToolFileFolderBlock, Folder());
  // The name is typed in small letters, and the file is then read as TISCH.WZB.
  Script("text tisch.wzb\nkey Enter\n");
  SaveToolTableFile();
  const Bytes file = ReadBytes("TISCH.WZB");
  ASSERT_EQ(file.size(), 28204u);
  // The length bytes of the four lines are at 0, 51, 102 and 153. All are zero, so the drawing's
  // note did not get into the tool file.
  for (int line = 0; line < 4; ++line) EXPECT_EQ(file[size_t(line) * 51], 0) << "note line " << line;
  EXPECT_EQ(Bytes(file.begin() + 204, file.end()), TableBytes());
  EXPECT_EQ(HeadNoteOnFile(), NoteBytes({"Zeichnung", "Notiz"}));
  EXPECT_EQ(ReadParamNameBlock(kToolFileFolderBlock), Folder());

  // A cancelled dialog leaves the save by another path, on which the note must be put back as
  // well.
  Script("key Esc\n");
  SaveMethodFile(SampleMethod());
  EXPECT_EQ(HeadNoteOnFile(), NoteBytes({"Zeichnung", "Notiz"})) << "also after a cancel";
}

// The open dialogs start in block 61's folder and keep the chosen file's
// folder there, with its backslash.
TEST_F(ToolFilesTest, OpenDialogsUseAndKeepTheFolder) {
  std::filesystem::create_directory(screen_->Dir() / "Lager");
  const std::string sub = Folder() + "Lager\\";
  Bytes file = NoteBytes({});
  const Bytes one = ToolBytes(TToolFields{"Lagerwz"});
  file.insert(file.end(), one.begin(), one.end());
  // The file lies only in the subfolder, and the script types a bare name, so the load succeeds
  // only if the dialog starts in the folder from block 61.
  WriteBytes(sub + "L.WZB", file);
  WriteParamNameBlock(kToolFileFolderBlock, sub);
  Script("text l.wzb\nkey Enter\n");
  LoadToolTableFile();
  EXPECT_EQ(ToolNameAt(0), "Lagerwz");
  EXPECT_EQ(ReadParamNameBlock(kToolFileFolderBlock), sub);

  WriteMethodFile(sub + "M.AKV", TFileNote{}, SampleMethod());
  WriteParamNameBlock(kToolFileFolderBlock, sub);
  TMethodSettings settings{};
  // The cancel comes first, while the settings are still zero, so that a change made in spite of
  // it would show. The same dialog is then answered and fills them.
  Script("key Esc\n");
  EXPECT_FALSE(LoadMethodFile(settings));
  EXPECT_EQ(+settings.clearingMethod, 0) << "cancelled: unchanged";
  Script("text m.akv\nkey Enter\n");
  EXPECT_TRUE(LoadMethodFile(settings));
  EXPECT_EQ(+settings.clearingMethod, 'B');
}

}  // namespace

}  // namespace tool_files_test
