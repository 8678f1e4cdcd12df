// The font index: the empty font of an empty folder, the two orders, the sort
// key, the file layout shared by the writer and every reader, and the
// reader's guards against a count word or slots that lie.
#include "text/font_index_rebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "model/drawing_load.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/font_files.h"
#include "ui/popup_list.h"
#include "ui/ui_screen.h"

namespace font_index_rebuild_test {

namespace {

using uitest::TScreen;

// Opening the stream replaces the whole file, so a test can write the same name again and nothing
// of the earlier content remains.
void Write(const TScreen& screen, const std::string& name, const std::string& bytes) {
  std::ofstream(screen.Dir() / name, std::ios::binary) << bytes;
}

// A font file: the header of a new font with the given font name.
std::string FontFile(const std::string& fontName) {
  TFontHeader h;
  BuildDefaultFontHeader(h);
  // The name is a length byte followed by its characters, without a terminator. The slot holds 32
  // characters; a longer name would run over the fields behind it.
  h.fontName[0] = uint8_t(fontName.size());
  memcpy(&h.fontName[1], fontName.data(), fontName.size());
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + "glyphs";
}

// An index as bytes: count word, file name slots, font name slots.
std::string IndexBytes(int16_t count, const std::vector<TFontIndexEntry>& entries) {
  // The count word goes in as given, whatever the number of entries, so a test can make it lie. An
  // honest one is the number of entries plus one, so 4 for three fonts.
  std::string out(2, '\0');
  memcpy(&out[0], &count, 2);
  // Slots have a fixed size, 13 bytes for a file name and 33 for a font name, so n entries take 2
  // + 46 * n bytes. The fillers x and y show up if a reader goes past a length byte. Names over 12
  // or 32 characters must not be passed in: the subtraction would wrap and the string constructor
  // throw.
  for (const auto& e : entries) out += char(e.fileName.size()) + e.fileName + std::string(12 - e.fileName.size(), 'x');
  for (const auto& e : entries) out += char(e.fontName.size()) + e.fontName + std::string(32 - e.fontName.size(), 'y');
  return out;
}

std::vector<std::string> FileNames(const std::vector<TFontIndexEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.fileName);
  return names;
}

// Messages come in the DOS character set, while the transcript is searched as UTF-8.
std::string Utf8Message(int n) { return plat::Utf8FromDos(GetMessageText(int16_t(n), -40)); }

TEST(FontIndexRebuild, AnEmptyFolderGetsTheEmptyFontListedAndSaysSo) {
  // The scripted Enter answers the notice that the rebuild puts up.
  TScreen screen("key Enter\n");
  // Writing the empty font leaves the header of the loaded font alone.
  std::memset(&FontHeader, 0, sizeof FontHeader);
  FontHeader.fontName[0] = 6;
  memcpy(&FontHeader.fontName[1], "Loaded", 6);
  const TFontHeader loaded = FontHeader;
  RebuildFontIndexFile(1);
  EXPECT_EQ(std::memcmp(&FontHeader, &loaded, sizeof loaded), 0);
  const std::string font = screen.ReadFile("LEER.HZE");
  // The empty font is a bare header. A shorter file has to stop the test here, because substr
  // throws when it starts past the end.
  ASSERT_EQ(font.size(), 1661u);
  EXPECT_EQ(font.substr(0, 8), "\x07Mar-vek");
  // 180900000.0 and its reciprocal as 6-byte reals.
  EXPECT_EQ(font.substr(8, 6), std::string("\x9c\x00\x00\x0a\x85\x2c", 6));
  EXPECT_EQ(font.substr(1655, 6), std::string("\x65\x02\x2a\x10\xf0\x3d", 6));
  EXPECT_EQ(font[14], 1);
  EXPECT_EQ(font.substr(15, 9), "\x08KeinName");
  // The font name slot ends at 15 + 1 + 32 = 48 and the last real starts at 1655, so all bytes
  // between them must be zero.
  EXPECT_EQ(font.substr(48, 1655 - 48), std::string(1655 - 48, '\0')) << "no glyphs, no kerning";

  const std::string index = screen.ReadFile("TORVHZE.PAR");
  // One entry takes 2 + 13 + 33 bytes, which puts the font name at offset 15. The count word holds
  // 2, one more than the fonts listed.
  ASSERT_EQ(index.size(), 48u);
  EXPECT_EQ(index.substr(0, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(index.substr(2, 9), "\x08LEER.HZE");
  EXPECT_EQ(index.substr(15, 9), "\x08KeinName");

  const std::string transcript = screen.ReadFile("transcript.txt");
  ASSERT_FALSE(Utf8Message(5).empty());
  // The transcript shows a line break as a backslash and an n, hence the doubled backslash.
  EXPECT_NE(transcript.find(Utf8Message(5) + "\\n" + Utf8Message(289)), std::string::npos) << transcript;

  // From now on the empty font is a font like any other: no second notice.
  TScreen again("");
  Write(again, "LEER.HZE", font);
  // With a single font both orders give the same bytes, so this index by font name can be compared
  // with the earlier one by file name.
  RebuildFontIndexFile(0);
  EXPECT_EQ(again.ReadFile("TORVHZE.PAR"), index);
  EXPECT_EQ(again.ReadFile("transcript.txt").find("msgbox"), std::string::npos);
}

TEST(FontIndexRebuild, AFullDiskLeavesNoTornFontOrIndex) {
  const struct {
    int64_t diskBytes;
    bool emptyFont;  // LEER.HZE written (and listed)
    bool index;
  } cases[] = {
      {0, false, false},
      {1000, false, false},  // the header does not fit
      {1661 + 30, true, false},  // the header fits, the index does not
      {1661 + 48, true, true},
  };
  // The budget covers both files: 1661 bytes for the font, then 48 for an index of one entry. With
  // 30 bytes left after the font the index fails and the font stays; with exactly 48 both are
  // written.
  for (const auto& c : cases) {
    TScreen screen("key Enter\n");
    plat::gDiskBytesLeft = c.diskBytes;
    RebuildFontIndexFile(1);
    // Lifting the limit and clearing the error code keep one case's failure out of the checks
    // below and the next case.
    plat::gDiskBytesLeft = -1;
    ErrorCode = 0;
    EXPECT_EQ(std::filesystem::exists(screen.Dir() / "LEER.HZE"), c.emptyFont) << c.diskBytes;
    if (c.emptyFont) {
      EXPECT_EQ(screen.ReadFile("LEER.HZE").size(), 1661u) << c.diskBytes;
    }
    EXPECT_EQ(std::filesystem::exists(screen.Dir() / "TORVHZE.PAR"), c.index) << c.diskBytes;
    if (c.index) {
      EXPECT_EQ(FileNames(ReadFontIndexFile(false)), std::vector<std::string>{"LEER.HZE"});
    }
  }
}

TEST(FontIndexRebuild, ByFileNameCaseCountsAndMixedCaseExtensionsAreNotFonts) {
  TScreen screen;
  // A.HZE and a.HZE count as two fonts, which needs a host folder that tells upper from lower
  // case.
  for (const char* name : {"b.hze", "A.HZE", "a.HZE", "c.Hze", "d.txt", "ABCDEFGHIJKLM.HZE"})
    Write(screen, name, FontFile(name));
  RebuildFontIndexFile(1);
  const std::vector<TFontIndexEntry> entries = ReadFontIndexFile(false);
  // The order is by byte value: the dot sorts before B, so A.HZE precedes ABCDEFGHIJKL, and
  // capitals precede small letters.
  EXPECT_EQ(FileNames(entries), (std::vector<std::string>{"A.HZE", "ABCDEFGHIJKL", "a.HZE", "b.hze"}));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].fontName, "A.HZE") << "each entry keeps its own font's name";
  EXPECT_EQ(entries[3].fontName, "b.hze");
  EXPECT_EQ(entries[1].fontName, "") << "a name cut to 12 characters names no file";
}

TEST(FontIndexRebuild, ByFontNameUmlautsAndCaseSortTogetherAndTiesKeepScanOrder) {
  TScreen screen;
  // The literal of F4 is split because the b after \x81 would otherwise be read as another hex
  // digit of the escape.
  const std::pair<const char*, std::string> fonts[] = {
      {"F1.HZE", "Zeta"}, {"F2.HZE", "\x8E" "ther"}, {"F3.HZE", "apfel"},
      {"F4.HZE", "\x81" "ber"}, {"F5.HZE", "UEBER"}, {"F6.HZE", "ueber"}};
  for (const auto& [file, font] : fonts) Write(screen, file, FontFile(font));
  RebuildFontIndexFile(0);
  const std::vector<TFontIndexEntry> entries = ReadFontIndexFile(false);
  // The keys are AETHER, APFEL, three times UEBER, and ZETA. F4, F5 and F6 tie and therefore stay
  // in file order.
  EXPECT_EQ(FileNames(entries), (std::vector<std::string>{"F2.HZE", "F3.HZE", "F4.HZE", "F5.HZE", "F6.HZE", "F1.HZE"}));
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].fontName, "\x8E" "ther") << "the unchanged name, not its key";
}

// A new font is entered in the index where a rebuild in the index's own
// order would put it; a font entered again replaces its entry; without an
// index the folder is listed whole.
TEST(FontIndexRebuild, AFontEnteredKeepsTheIndexOrder) {
  const struct {
    uint8_t byFileName;
    std::vector<std::string> files;
  } cases[] = {
      {1, {"A.HZE", "M.HZE", "Z.HZE"}},  // by file name: M between A and Z
      {0, {"Z.HZE", "M.HZE", "A.HZE"}},  // by font name: Alpha, Mitte, Zeta
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.byFileName));
    TScreen screen;
    // The font names run against the file names, so the two entries fit just one of the orders.
    // EnterFontInIndex is passed no order, and M belongs in the middle either way.
    Write(screen, "A.HZE", FontFile("Zeta"));
    Write(screen, "Z.HZE", FontFile("Alpha"));
    RebuildFontIndexFile(c.byFileName);
    Write(screen, "M.HZE", FontFile("Mitte"));
    ASSERT_TRUE(EnterFontInIndex("M.HZE"));
    EXPECT_EQ(FileNames(ReadFontIndexFile(false)), c.files);
    Write(screen, "M.HZE", FontFile("Mitte 2"));
    // The name is given in small letters on purpose: it must match the entry M.HZE, or the file
    // would be listed twice.
    ASSERT_TRUE(EnterFontInIndex("m.hze"));
    const std::vector<TFontIndexEntry> entries = ReadFontIndexFile(false);
    ASSERT_EQ(entries.size(), 3u) << "one entry per file";
    EXPECT_EQ(entries[1].fontName, "Mitte 2");
  }
  TScreen screen;
  Write(screen, "B.HZE", FontFile("Beta"));
  Write(screen, "C.HZE", FontFile("Gamma"));
  // No rebuild ran in this folder, so B.HZE has to be found as well. Both orders put B before C,
  // so this case does not settle which one is used.
  ASSERT_TRUE(EnterFontInIndex("C.HZE"));
  EXPECT_EQ(FileNames(ReadFontIndexFile(false)), (std::vector<std::string>{"B.HZE", "C.HZE"}));
}

TEST(FontIndexRebuild, SortKeys) {
  // A letter's DOS code and its Latin-1 code must give the same key: \x84 and \xE4 both become AE.
  // Codes outside the umlauts and the sharp s, such as \x82, stay as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"\x8E" "ther", "AETHER"}, {"\x84\xC4\xE4", "AEAEAE"}, {"\x94\x99\xD6\xF6", "OEOEOEOE"},
      {"\x81\x9A\xDC\xFC", "UEUEUEUE"}, {"Stra\xE1" "e Fu\xDF", "STRASSE FUSS"}, {"abc-XYZ 09\x82", "ABC-XYZ 09\x82"},
      {"", ""}};
  for (const auto& [name, key] : cases) EXPECT_EQ(MakeFontSortKey(name), key) << name;
  // 200 sharp s become 400 letters, cut to 255. That length is odd, so the cut falls inside a
  // pair.
  EXPECT_EQ(MakeFontSortKey(std::string(200, '\xE1')), std::string(255, 'S'));
}

TEST(FontIndexFile, WriterAndReadersShareOneLayout) {
  TScreen screen;
  const std::vector<TFontIndexEntry> entries = {
      {"G1500010.HZE", "Roman simplex"}, {"A.HZE", std::string(32, 'n')}, {"LONGERTHANTWELVE.HZE", std::string(40, 'm')}};
  ASSERT_TRUE(WriteFontIndexFile(entries));
  const std::string bytes = screen.ReadFile(kFontIndexName);
  ASSERT_EQ(bytes.size(), 2u + 46 * 3);
  EXPECT_EQ(bytes.substr(2 + 13 * 2, 13), "\x0cLONGERTHANTW");
  // The font names follow all the file names: their block starts at 2 + 39 = 41 and its second
  // slot at 74, where the length byte 0x20 stands for 32.
  EXPECT_EQ(bytes.substr(2 + 13 * 3 + 33, 14), "\x20nnnnnnnnnnnnn");
  const std::vector<TFontIndexEntry> back = ReadFontIndexFile(false);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].fileName, "G1500010.HZE");
  EXPECT_EQ(back[0].fontName, "Roman simplex");
  EXPECT_EQ(back[2].fileName, "LONGERTHANTW");
  EXPECT_EQ(back[2].fontName, std::string(32, 'm'));
  // The drawing loader reads the same file names.
  std::string names[3];
  ASSERT_EQ(LoadFontIndexNames(names, 3), 3);
  EXPECT_EQ(names[1], "A.HZE");
  // The second argument caps the result, so a caller's smaller array is not overrun.
  EXPECT_EQ(LoadFontIndexNames(names, 2), 2);

  std::vector<TFontIndexEntry> many(2001, TFontIndexEntry{"F.HZE", "F"});
  // The writer drops the 2001st entry and still reports success.
  ASSERT_TRUE(WriteFontIndexFile(many));
  EXPECT_EQ(screen.ReadFile(kFontIndexName).size(), 2u + 46 * 2000) << "at most 2000 fonts, the names block whole";
  EXPECT_EQ(ReadFontIndexFile(false).size(), 2000u);
}

TEST(FontIndexFile, TheReaderTrustsNeitherCountWordNorSlots) {
  TScreen screen;
  const std::vector<TFontIndexEntry> three = {{"A.HZE", "Alpha"}, {"B.HZE", "Beta"}, {"C.HZE", "Gamma"}};
  // The expected number is the smaller of the count less one and the whole 46-byte entries in the
  // file, but at least zero. The cut file has 139 bytes: 137 / 46 gives 2, although its count asks
  // for 3.
  struct TCase {
    std::string bytes;
    size_t entries;
  } cases[] = {
      {IndexBytes(4, three), 3},
      {IndexBytes(30000, three), 3},          // counts far more than it holds
      {IndexBytes(-7, three), 0},
      {IndexBytes(1, three), 0},
      {IndexBytes(3, three), 2},              // holds more than it counts
      {IndexBytes(4, three).substr(0, 2 + 46 * 2 + 45), 2},  // cut short: whole entries only
      {IndexBytes(4, three).substr(0, 1), 0},
      {"", 0},
  };
  for (const TCase& c : cases) {
    Write(screen, kFontIndexName, c.bytes);
    const std::vector<TFontIndexEntry> got = ReadFontIndexFile(false);
    EXPECT_EQ(got.size(), c.entries) << c.bytes.size();
    std::string names[2000];
    // The drawing loader must accept as many entries as the index reader, or the two would see
    // different fonts in one file.
    EXPECT_EQ(LoadFontIndexNames(names, 2000), int(c.entries)) << c.bytes.size();
    if (c.entries > 0) {
      EXPECT_EQ(got[0].fileName, "A.HZE");
    }
  }
  // A count above 2001 over a file of 2000 entries: the 2000.
  std::vector<TFontIndexEntry> full(2000, TFontIndexEntry{"F.HZE", "Ef"});
  // The last entry is marked to show where the reader looks for font names. The count claims 2499
  // entries, but the block starts at 2 + 13 * 2000 = 26002, so its place must follow from the
  // entries really held.
  full[1999] = {"LAST.HZE", "Last"};
  Write(screen, kFontIndexName, IndexBytes(2500, full));
  const std::vector<TFontIndexEntry> got = ReadFontIndexFile(false);
  ASSERT_EQ(got.size(), 2000u);
  EXPECT_EQ(got[1999].fileName, "LAST.HZE");
  EXPECT_EQ(got[1999].fontName, "Last");

  // Length bytes beyond their slots read as empty names.
  std::string lying = IndexBytes(2, {{"A.HZE", "Alpha"}});
  // Bytes 2 and 15 are the two length bytes, each set one above what its slot can hold. The entry
  // itself still counts.
  lying[2] = 13;
  lying[15] = 33;
  Write(screen, kFontIndexName, lying);
  const std::vector<TFontIndexEntry> empty = ReadFontIndexFile(false);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].fileName, "");
  EXPECT_EQ(empty[0].fontName, "");
}

TEST(FontIndexRebuild, FontNamesOfShortAndLyingHeaders) {
  TScreen screen;
  // Ten bytes end before the name's length byte at offset 15.
  Write(screen, "SHORT.HZE", std::string(10, 'x'));
  std::string lying = FontFile("");
  // A length of 200 is cut to the slot's 32 characters here, whereas the index reader turns an
  // excessive length into an empty name.
  lying[15] = char(200);
  memset(&lying[16], 'q', 32);
  Write(screen, "LYING.HZE", lying);
  // Twenty bytes keep offsets 16 to 19 of the name, so four of its nine characters come back.
  Write(screen, "CUT.HZE", FontFile("Helvetica").substr(0, 20));
  EXPECT_EQ(ReadFontNameFromFile("SHORT.HZE"), "");
  EXPECT_EQ(ReadFontNameFromFile("LYING.HZE"), std::string(32, 'q'));
  EXPECT_EQ(ReadFontNameFromFile("CUT.HZE"), "Helv");
  ErrorCode = 0;
}

// The click on entry n of the order popup, laid out as the popup lays itself out.
std::string OrderEntryClick(int entry) {
  // The position comes from MouseX and MouseY, so the caller must set both before asking for a
  // click.
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(2011, -40);
  list.captions[0] = GetMessageText(2012, -20);
  list.captions[1] = GetMessageText(2013, -20);
  list.names[0] = "SPEICHE";
  list.names[1] = "AKTNAVIG";
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  // Rows are 21 pixels apart and start 28 below the top; 10 more lands mid-row. Entry 1 is clicked
  // at top + 38, entry 2 at top + 59.
  const int y = l.top + 4 + 24 + (entry - 1) * 21 + 10;
  return "wait 1\nclick " + std::to_string(l.right - 12) + " " + std::to_string(y) + "\nwait 20\n";
}

TEST(FontIndexRebuild, TheOrderPopupRebuildsByTheOrderPicked) {
  const struct {
    std::string script;  // "@n": the click on entry n
    std::vector<std::string> files;  // empty: no index written
  } cases[] = {
      {"@1", {"F1.HZE", "F2.HZE"}},
      {"@2", {"F2.HZE", "F1.HZE"}},
      {"wait 1\nclick 5 5 right\n", {}},
  };
  for (const auto& c : cases) {
    TScreen screen;
    // File names and font names sort in opposite directions, so the resulting list tells which
    // order was picked.
    Write(screen, "F1.HZE", FontFile("Zeta"));
    Write(screen, "F2.HZE", FontFile("Alpha"));
    MouseX = 300;
    MouseY = 300;
    screen.UseScript(c.script[0] == '@' ? OrderEntryClick(c.script[1] - '0') : c.script);
    AskFontListOrder();
    // After the right click no index exists, and a missing index reads as an empty list.
    EXPECT_EQ(FileNames(ReadFontIndexFile(false)), c.files) << c.script;
  }
}

TEST(FontFilesPresent, OnlyAFolderWithoutAFontFileGetsTheNotice) {
  // The end of the name decides: A.HZE.txt is no font, while g1500010.hze in small letters is one.
  const struct {
    std::vector<std::string> files;
    std::string folder;
    bool notice;
  } cases[] = {
      {{}, "", true},
      {{"notes.txt", "A.HZE.txt"}, "", true},
      {{}, "FONTS.HZE", true},  // a folder is no font
      {{"LEER.HZE"}, "", false},
      {{"g1500010.hze"}, "", false},
  };
  for (const auto& c : cases) {
    // Enter is scripted for every case, so a notice that does appear can be closed.
    TScreen screen("key Enter\n");
    for (const std::string& name : c.files) Write(screen, name, FontFile("F"));
    if (!c.folder.empty()) std::filesystem::create_directory(screen.Dir() / c.folder);
    CheckFontFilesPresent();
    const std::string transcript = screen.ReadFile("transcript.txt");
    EXPECT_EQ(transcript.find(Utf8Message(289)) != std::string::npos, c.notice) << c.folder << transcript;
  }
}

}  // namespace

}  // namespace font_index_rebuild_test
