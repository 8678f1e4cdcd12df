// Sounds, message boxes, help page, program title, resource pictures, file
// and folder helpers, number parsing and the clipboard picture.
#include "frame/system_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/real_value_text.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "platform/picture_codecs.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/host_files.h"
#include "support/program_folder.h"

namespace system_services_test {

namespace fs = std::filesystem;

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

// Shifts and masks instead of copying memory, so the lowest byte comes first whatever the byte
// order of the host: 54 becomes 36 00 00 00 in hexadecimal. The bitmap header fields need that
// order.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
// The high byte needs no mask here, since a 16-bit value shifted by eight has nothing above it.
void Put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}

// A 24-bit Windows bitmap; pixels given top-down as 0xRRGGBB.
std::string MakeBmp(int width, int height, const std::vector<uint32_t>& pixels) {
  // Bitmap rows are padded to a multiple of four bytes. A width of 3 takes 9 bytes and becomes 12;
  // a width of 1 takes 3 and becomes 4.
  int rowBytes = (width * 3 + 3) / 4 * 4;
  std::string s = "BM";
  // 54 is the 14-byte file header plus the 40-byte info header. The 3 x 2 picture used below has
  // rows of 12 bytes and so a total of 54 + 24 = 78.
  Put32(s, uint32_t(54 + rowBytes * height));
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, uint32_t(width));
  // A positive height tells a bitmap reader that the bottom row is stored first, so it must agree
  // with the row loop further down.
  Put32(s, uint32_t(height));
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);
  Put32(s, uint32_t(rowBytes * height));
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  // Walks from the last row up, turning the top-down input into the stored order: for 3 x 2,
  // pixels 3 to 5 are written before pixels 0 to 2.
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[size_t(y * width + x)];
      // A 24-bit pixel is stored as blue, green, red, so the low byte of 0xRRGGBB goes first.
      row += char(p & 0xFF);
      row += char((p >> 8) & 0xFF);
      row += char((p >> 16) & 0xFF);
    }
    row.resize(size_t(rowBytes), '\0');
    s += row;
  }
  return s;
}

// Each test runs in a fresh program folder (TORV_HOME and the current
// folder), headless, with a transcript and an empty journal.
class SystemServicesTest : public torvtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base class ends this function too, so nothing below runs on a
    // half-built folder.
    ASSERT_NO_FATAL_FAILURE(torvtest::ProgramFolderTest::SetUp());
    UseScript("");
    plat::IoResult();
    ErrorCode = 0;
    // Variant 12 has the title "TORV", which the help test relies on when it expects the page
    // TORV.HTM.
    VariantNumber = 12;
  }
  void TearDown() override {
    // The device context goes before the base class takes its part down; tests that never opened a
    // window skip this.
    if (DcState == kDcActive) ReleaseWindowDc();
    torvtest::ProgramFolderTest::TearDown();
    // These are globals that outlive the fixture, so a value left here would reach the next test
    // in the same process.
    VariantNumber = 0;
    AngleInputDiameter = 0.0f;
    CodePageConversion = 0;
    ErrorCode = 0;
    // CountClose installs itself again whenever it runs, so it has to be taken out here.
    ExitProc = nullptr;
  }
  // The window must exist before its device context is set up, and the client size is read last,
  // into the globals MaxX and MaxY.
  void OpenWindowWithDc() {
    CreateMainWindow(kWindowStyleMaximize, 0);
    SetUpWindowDC();
    GetClientMaxXY(MaxX, MaxY);
  }
  // Rows lie one after another, so the index is y * width + x. The top byte is masked off to allow
  // comparison with plain 0xRRGGBB values. Nothing checks the range: callers must stay inside the
  // frame buffer.
  uint32_t PixelAt(int x, int y) {
    plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
    return fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)] & 0xFFFFFF;
  }
};

// --- sounds, title, boxes, help ---------------------------------------------------------------

TEST(EventSounds, CodesWithoutASystemSoundPlayNothing) {
  for (int16_t code : {10, 20, 21, 22, 1, 98, 100, -2, 32767}) EXPECT_EQ(PlayEventSound(code), 0) << code;
}

TEST(ProgramTitle, TitleByVariant) {
  struct {
    int16_t variant;
    const char* title;
  } cases[] = {{0, "TORV"}, {1, "TORV"}, {12, "TORV"}, {2, ""}, {13, ""}, {-1, ""}};
  // Variants 0, 1 and 12 share the title; the neighbours 2 and 13 and a negative number give an
  // empty one.
  for (const auto& c : cases) {
    VariantNumber = c.variant;
    EXPECT_EQ(GetProgramTitle(), c.title) << c.variant;
  }
  // This test has no fixture to reset the global, so it does so itself.
  VariantNumber = 0;
}

TEST_F(SystemServicesTest, MessageBoxAnswersCountOkAndYesOnly) {
  // One key answers one box, in the order of the calls below: Enter for OK, Esc for Cancel, y, n,
  // and a last Esc, which a Yes/No box takes as No.
  UseScript("key Enter\nkey Esc\nkey y\nkey n\nkey Esc\n");
  EXPECT_EQ(RunMessageBox("Cap", "OK box", 0), 1);
  EXPECT_EQ(RunMessageBox("Cap", "OK/Cancel", 1), 0);
  EXPECT_EQ(RunMessageBox("Cap", "Yes/No", 4), 1);
  EXPECT_EQ(RunMessageBox("Cap", "Yes/No", 4), 0);
  EXPECT_EQ(RunMessageBoxPChar("Cap", "as given", 4), 0);
  std::string t = Transcript();
  EXPECT_NE(t.find("msgbox|Cap|OK box|OK"), std::string::npos) << t;
  EXPECT_NE(t.find("msgbox|Cap|as given|No"), std::string::npos) << t;
}

TEST_F(SystemServicesTest, MessageBoxTextsAreConvertedOnlyThroughTheCodePageSwitch) {
  UseScript("key Enter\nkey Enter\n");
  CodePageConversion = 1;
  // The literal is split because a hexadecimal escape takes every hex digit that follows: without
  // the break the "e" would become part of \xE1.
  RunMessageBox("Gr\x94\xE1" "e", "\x84\x81", 0);  // DOS code page
  std::string t = Transcript();
  EXPECT_NE(t.find("msgbox|Größe|äü|"), std::string::npos) << t;
  // The PChar text is handed over as it is: only the caption is converted.
  RunMessageBoxPChar("\x84", "\xE4", 0);  // Windows "ä" as the text
  // Transcript() was copied into t before the second box, so it has to be read again.
  t = Transcript();
  EXPECT_NE(t.find("msgbox|ä|ä|"), std::string::npos) << t;
}

TEST_F(SystemServicesTest, HelpOpensThePageOfTheTitleOrTheIndex) {
  // With no help folder there is no page to open, and the transcript must show no open request.
  ShowWinHelp(1);
  EXPECT_EQ(Transcript().find("open|"), std::string::npos);
  fs::create_directory(dir / "help");
  WriteHostFile(dir / "help" / "index.htm", "<html></html>");
  // Only the index exists at this point, so it stands in for the page named after the title.
  ShowWinHelp(1);
  EXPECT_NE(Transcript().find("help/index.htm"), std::string::npos) << Transcript();
  WriteHostFile(dir / "help" / "TORV.HTM", "<html></html>");
  // Both pages exist now, and the one named after the program title wins over the index.
  ShowWinHelp(1);
  EXPECT_NE(Transcript().find("help/TORV.HTM"), std::string::npos) << Transcript();
  std::string before = Transcript();
  // The whole transcript is compared, so an argument of 0 may leave no trace of any kind.
  ShowWinHelp(0);
  EXPECT_EQ(Transcript(), before);
}

// --- resource pictures ------------------------------------------------------------------------

// The resource table "Resourc1.DAT": an 11-byte head with the count at
// byte 7, 44-byte directory entries (capital name, offset at byte 40), the
// end offset in a last entry, then the pictures.
std::string MakeResourceTable(const std::vector<std::pair<std::string, std::string>>& pictures) {
  auto put32 = [](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
  };
  // Seven filler bytes put the count at byte 7 and make the head 11 bytes long.
  std::string table(7, '\0');
  put32(table, uint32_t(pictures.size()));
  // Offsets count from the end of the pictures' own entries, so the first is 44, the size of the
  // end entry, however many pictures there are. Two 1 x 1 bitmaps of 58 bytes get the offsets 44
  // and 102, and the end entry gets 160; the first picture then lies at byte 11 + 2 * 44 + 44 =
  // 143.
  uint32_t offset = 44;  // data begins after the end entry
  // Runs one step past the last picture to write the end entry. A picture's length is the next
  // entry's offset minus its own, so the last picture needs that entry too.
  for (size_t i = 0; i <= pictures.size(); ++i) {
    std::string entry(40, '\0');
    if (i < pictures.size()) {
      // The name is stored as a length byte followed by its characters. The 40 bytes leave room
      // for 39 characters, and longer names are not checked for here.
      entry[0] = char(pictures[i].first.size());
      for (size_t k = 0; k < pictures[i].first.size(); ++k) entry[1 + k] = char(std::toupper(pictures[i].first[k]));
    }
    table += entry;
    put32(table, offset);
    if (i < pictures.size()) offset += uint32_t(pictures[i].second.size());
  }
  for (const auto& p : pictures) table += p.second;
  return table;
}

TEST_F(SystemServicesTest, MissingPicturesDrawNothingAndReturnZero) {
  OpenWindowWithDc();
  uint32_t before = PixelAt(10, 10);
  EXPECT_EQ(DrawResourceBitmap(10, 10, 16, 16, kRopSrcCopy, "Abbruch"), 0);  // no table
  // "Kaputt" has a valid entry whose data starts like a bitmap but is none, so the lookup succeeds
  // and the decoding must fail.
  WriteHostFile(dir / "Resourc1.DAT", MakeResourceTable({{"Kaputt", "BM not a picture"}}));
  // The table exists now, but holds no picture of this name.
  EXPECT_EQ(DrawResourceBitmap(10, 10, 16, 16, kRopSrcCopy, "Abbruch"), 0);
  EXPECT_EQ(DrawResourceBitmap(10, 10, 16, 16, kRopSrcCopy, ""), 0);
  // A name that looks like a path is just another name the table does not hold.
  EXPECT_EQ(DrawResourceBitmap(10, 10, 16, 16, kRopSrcCopy, "..\\x"), 0);
  EXPECT_EQ(DrawResourceBitmap(10, 10, 16, 16, kRopSrcCopy, "Kaputt"), 0);
  EXPECT_EQ(PixelAt(10, 10), before);
}

TEST_F(SystemServicesTest, PicturesAreFoundInAnyCaseAndDrawnWithinTheGivenSize) {
  OpenWindowWithDc();
  // 3 x 2: red green blue / white black grey
  WriteHostFile(dir / "Resourc1.DAT",
                MakeResourceTable({{"OK", MakeBmp(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080})},
                                   {"_Own", MakeBmp(1, 1, {0x123456})}}));
  // Lays a known colour under everything drawn below, so that pixels left alone can be told from
  // drawn ones.
  FillColorRect(0, 0, 40, 40, plat::Rgb(10, 20, 30));
  const uint32_t back = PixelAt(30, 30);

  // The given size cuts the picture and does not shrink it: a 2 x 2 draw of the 3 x 2 picture
  // shows its left two columns. The lower-case name finds the entry "OK".
  EXPECT_EQ(DrawResourceBitmap(20, 20, 2, 2, kRopSrcCopy, "ok"), 1);
  EXPECT_EQ(PixelAt(20, 20), 0xFF0000u);
  EXPECT_EQ(PixelAt(21, 20), 0x00FF00u);
  EXPECT_EQ(PixelAt(22, 20), back);  // third column left out
  // Second row, second column is pixel 4 of the input, so this also proves that the rows come out
  // the right way up.
  EXPECT_EQ(PixelAt(21, 21), 0x000000u);

  // A size larger than the picture does not stretch it: only one pixel changes, and its right
  // neighbour keeps the background.
  EXPECT_EQ(DrawResourceBitmap(30, 30, 16, 16, kRopSrcCopy, "_Own"), 1);
  EXPECT_EQ(PixelAt(30, 30), 0x123456u);
  EXPECT_EQ(PixelAt(31, 30), back);

  // Xor twice restores; and/or combine with the screen.
  uint32_t under = PixelAt(5, 5);
  // Combining with the same value twice cancels out, so the second draw must bring back the colour
  // read before the first.
  DrawResourceBitmap(5, 5, 1, 1, kRopSrcInvert, "_Own");
  EXPECT_EQ(PixelAt(5, 5), under ^ 0x123456u);
  DrawResourceBitmap(5, 5, 1, 1, kRopSrcInvert, "_Own");
  EXPECT_EQ(PixelAt(5, 5), under);
  DrawResourceBitmap(5, 5, 1, 1, kRopSrcAnd, "_Own");
  EXPECT_EQ(PixelAt(5, 5), under & 0x123456u);
  // Uses the next pixel, which still has the background colour, so the expected value can be built
  // from it.
  DrawResourceBitmap(6, 5, 1, 1, kRopSrcPaint, "_Own");
  EXPECT_EQ(PixelAt(6, 5), back | 0x123456u);
  DrawResourceBitmap(7, 5, 1, 1, kRopNotSrcCopy, "_Own");
  // The complement sets the top byte as well, which PixelAt strips, hence the mask: 0x123456 turns
  // into 0xEDCBA9.
  EXPECT_EQ(PixelAt(7, 5), ~0x123456u & 0xFFFFFFu);
}

TEST_F(SystemServicesTest, AReplacedResourceTableIsReadAfresh) {
  OpenWindowWithDc();
  WriteHostFile(dir / "Resourc1.DAT", MakeResourceTable({{"Dot", MakeBmp(1, 1, {0x112233})}}));
  EXPECT_EQ(DrawResourceBitmap(4, 4, 1, 1, kRopSrcCopy, "Dot"), 1);
  EXPECT_EQ(PixelAt(4, 4), 0x112233u);
  // Kept between draws, but a new table (here with one more picture) is seen at once.
  WriteHostFile(dir / "Resourc1.DAT",
                MakeResourceTable({{"Dot", MakeBmp(1, 1, {0x445566})}, {"Other", MakeBmp(1, 1, {0})}}));
  EXPECT_EQ(DrawResourceBitmap(4, 4, 1, 1, kRopSrcCopy, "Dot"), 1);
  EXPECT_EQ(PixelAt(4, 4), 0x445566u);
  // A table kept from an earlier draw must not answer for a file that is gone.
  std::filesystem::remove(dir / "Resourc1.DAT");
  EXPECT_EQ(DrawResourceBitmap(4, 4, 1, 1, kRopSrcCopy, "Dot"), 0);
}

TEST_F(SystemServicesTest, PicturesOfOneRunTakeTheTableTheRunFoundAndTheNextRunLooksAgain) {
  OpenWindowWithDc();
  WriteHostFile(dir / "Resourc1.DAT", MakeResourceTable({{"Dot", MakeBmp(1, 1, {0x112233})}}));
  {
    // The run lasts as long as this object, so the enclosing braces decide where it ends.
    const plat::TResourcePictureRun run;
    EXPECT_EQ(DrawResourceBitmap(4, 4, 1, 1, kRopSrcCopy, "Dot"), 1);
    // Replaces the file in the middle of the run. The added picture makes it possible to tell the
    // two tables apart by name as well as by colour.
    WriteHostFile(dir / "Resourc1.DAT",
                  MakeResourceTable({{"Dot", MakeBmp(1, 1, {0x445566})}, {"Other", MakeBmp(1, 1, {0x778899})}}));
    {
      const plat::TResourcePictureRun nested;
      EXPECT_EQ(DrawResourceBitmap(5, 4, 1, 1, kRopSrcCopy, "Dot"), 1);
    }
    // Still the run's table: the nested run's end is not the run's.
    EXPECT_EQ(DrawResourceBitmap(6, 4, 1, 1, kRopSrcCopy, "Dot"), 1);
    // "Other" exists only in the new file, so a 0 shows that the run still uses the table it found
    // first.
    EXPECT_EQ(DrawResourceBitmap(7, 4, 1, 1, kRopSrcCopy, "Other"), 0);
  }
  EXPECT_EQ(PixelAt(4, 4), 0x112233u);
  EXPECT_EQ(PixelAt(5, 4), 0x112233u);
  EXPECT_EQ(PixelAt(6, 4), 0x112233u);
  // After the run the replaced table is seen.
  EXPECT_EQ(DrawResourceBitmap(4, 5, 1, 1, kRopSrcCopy, "Dot"), 1);
  // The same name that failed inside the run is found now.
  EXPECT_EQ(DrawResourceBitmap(5, 5, 1, 1, kRopSrcCopy, "Other"), 1);
  EXPECT_EQ(PixelAt(4, 5), 0x445566u);
  EXPECT_EQ(PixelAt(5, 5), 0x778899u);
  // A run that found no table draws nothing, also once one is written; the
  // next run finds it.
  std::filesystem::remove(dir / "Resourc1.DAT");
  {
    const plat::TResourcePictureRun run;
    // This first lookup fails, and the run keeps that answer just as it would keep a table.
    EXPECT_EQ(DrawResourceBitmap(4, 6, 1, 1, kRopSrcCopy, "Dot"), 0);
    WriteHostFile(dir / "Resourc1.DAT", MakeResourceTable({{"Dot", MakeBmp(1, 1, {0x010203})}}));
    EXPECT_EQ(DrawResourceBitmap(4, 6, 1, 1, kRopSrcCopy, "Dot"), 0);
  }
  {
    const plat::TResourcePictureRun run;
    EXPECT_EQ(DrawResourceBitmap(4, 6, 1, 1, kRopSrcCopy, "Dot"), 1);
  }
  EXPECT_EQ(PixelAt(4, 6), 0x010203u);
}

// A table cut short, or whose count or offsets point past its end, draws
// only the pictures it holds whole: nothing is read past the end.
TEST_F(SystemServicesTest, ATableCutShortDrawsOnlyThePicturesItHoldsWhole) {
  OpenWindowWithDc();
  // The whole table has 11 + 3 * 44 + 2 * 58 = 259 bytes; the variants below are made from copies
  // of it.
  const std::string whole =
      MakeResourceTable({{"First", MakeBmp(1, 1, {0x010203})}, {"Last", MakeBmp(1, 1, {0x040506})}});
  // Overwrites the four count bytes at 7 to 10, lowest byte first, and leaves the rest as it was.
  auto withCount = [&](uint32_t n) {
    std::string t = whole;
    for (int i = 0; i < 4; ++i) t[size_t(7 + i)] = char((n >> (8 * i)) & 0xFF);
    return t;
  };
  auto withLastEnd = [&](uint32_t end) {  // the end entry's offset
    std::string t = whole;
    // Skips the head and the two picture entries, then the 40 name bytes of the end entry: the
    // offset lies at byte 139.
    for (int i = 0; i < 4; ++i) t[size_t(11 + 2 * 44 + 40 + i)] = char((end >> (8 * i)) & 0xFF);
    return t;
  };
  struct TTable {
    const char* what;
    std::string bytes;
    int first, last;  // what DrawResourceBitmap answers for each
  };
  // A fault in the directory or the count loses both pictures, even if the first entry is intact.
  // A fault in the end offset or the last byte touches only "Last", since "First" ends where
  // "Last" begins. The count 0xFFFFFFFF is -1 when read as signed.
  const TTable tables[] = {
      {"whole", whole, 1, 1},
      {"the last byte missing", whole.substr(0, whole.size() - 1), 1, 0},
      {"the directory cut short", whole.substr(0, 11 + 44 + 20), 0, 0},
      {"only the head", whole.substr(0, 11), 0, 0},
      {"shorter than the head", whole.substr(0, 5), 0, 0},
      {"empty", "", 0, 0},
      {"a count past the end", withCount(0x7FFFFFFF), 0, 0},
      {"a negative count", withCount(0xFFFFFFFF), 0, 0},
      {"the end offset past the end", withLastEnd(0x7FFFFFF0), 1, 0},
  };
  for (const TTable& t : tables) {
    // No table between two: each is read afresh.
    std::filesystem::remove(dir / "Resourc1.DAT");
    // Several of these tables are 259 bytes long, so size alone would not tell them apart. A draw
    // without the file makes sure that no earlier table is reused.
    EXPECT_EQ(DrawResourceBitmap(4, 4, 1, 1, kRopSrcCopy, "First"), 0) << t.what;
    WriteHostFile(dir / "Resourc1.DAT", t.bytes);
    // Wipes what the previous table drew; otherwise an old pixel could pass for a new one.
    FillColorRect(0, 0, 20, 20, plat::Rgb(10, 20, 30));
    const uint32_t back = PixelAt(4, 4);
    EXPECT_EQ(DrawResourceBitmap(4, 4, 1, 1, kRopSrcCopy, "First"), t.first) << t.what;
    EXPECT_EQ(DrawResourceBitmap(6, 4, 1, 1, kRopSrcCopy, "Last"), t.last) << t.what;
    EXPECT_EQ(PixelAt(4, 4), t.first ? 0x010203u : back) << t.what;
    EXPECT_EQ(PixelAt(6, 4), t.last ? 0x040506u : back) << t.what;
  }
}

// --- files and folders by name --------------------------------------------------------------

TEST(FileNameParts, PartsOfAPath) {
  struct {
    const char* path;
    char letter;
    const char* part;
  } cases[] = {
      {"C:\\DATA\\README", 'N', "README"}, {"C:\\DATA\\A.B.C", 'N', "A.B"}, {"C:\\DATA\\A.B.C", 'E', ".C"},
      {"C:\\DATA\\A.B.C", 'D', "C:\\DATA\\"}, {"C:\\DATA\\README", 'E', ""}, {"C:\\X.Y\\README", 'E', ""},
      {"C:\\X.Y\\README", 'N', "README"},  {"NAME.TXT", 'D', ""},           {"C:NAME.TXT", 'D', "C:"},
      {"C:\\DATA\\", 'N', ""},             {"C:\\DATA\\.cfg", 'N', ""},      {"C:\\DATA\\.cfg", 'E', ".cfg"},
  };
  // The extension starts at the last point after the last backslash: A.B.C gives "A.B" and ".C",
  // while the point in the folder X.Y counts for nothing. A name like ".cfg" is all extension.
  for (const auto& c : cases) {
    // The preset text shows that a part the path lacks is written as empty and not just left
    // alone.
    std::string out = "untouched";
    GetFileNamePart(c.path, c.letter, out);
    EXPECT_EQ(out, c.part) << c.path << " " << c.letter;
  }
  std::string out = "untouched";
  // A letter other than D, N or E leaves the output as it was, and so does a lower-case one.
  GetFileNamePart("C:\\DATA\\A.B", 'X', out);
  EXPECT_EQ(out, "untouched");
  GetFileNamePart("C:\\DATA\\A.B", 'n', out);
  EXPECT_EQ(out, "untouched");
}

TEST(FileNameParts, SplitCutsEachPartToItsMaximum) {
  std::string folder, extension, name;
  SplitFileName("C:\\LONGFOLDER\\DRAWING.SLD", folder, 255, extension, 255, name, 255);
  EXPECT_EQ(folder, "C:\\LONGFOLDER\\");
  EXPECT_EQ(extension, ".SLD");
  EXPECT_EQ(name, "DRAWING");
  // The limits count every character kept, including the backslash in the folder and the point in
  // the extension, so 2 leaves ".S".
  SplitFileName("C:\\LONGFOLDER\\DRAWING.SLD", folder, 6, extension, 2, name, 3);
  EXPECT_EQ(folder, "C:\\LON");
  EXPECT_EQ(extension, ".S");
  EXPECT_EQ(name, "DRA");
}

TEST(FileNameParts, LastCharacterFromPositionTwoOn) {
  struct {
    char ch;
    const char* s;
    int position;
  } cases[] = {{'\\', "", 0}, {'\\', "\\abc", 1}, {'\\', "abc", 1}, {'\\', "a\\b\\c", 4}, {'.', "a.b", 2}, {'x', "x", 1}};
  // Positions count from 1, and 0 is returned for an empty text only. A character that is not
  // found gives 1, the same as one at the very start, so a caller cannot tell these two apart by
  // the result.
  for (const auto& c : cases) EXPECT_EQ(FindLastChar(c.ch, c.s), c.position) << c.s;
}

TEST_F(SystemServicesTest, FindNextAfterAFailedFirstSearchReturnsMinusOne) {
  plat::TSearchRec rec;
  EXPECT_NE(FindFirstEntry("*.NOPE", plat::kAttrAnyFile, rec), 0);
  // The failed search leaves -1 in the time field, and both later calls for a next entry answer -1
  // as well, before and after the close.
  EXPECT_EQ(rec.time, -1);
  EXPECT_EQ(FindNextEntry(rec), -1);
  FindCloseEntry(rec);
  EXPECT_EQ(FindNextEntry(rec), -1);

  WriteHostFile(dir / "A1.TMP", "x");
  WriteHostFile(dir / "a2.tmp", "y");
  // The pattern matches in any case, so it has to find both A1.TMP and a2.tmp.
  ASSERT_EQ(FindFirstEntry("A?.TMP", plat::kAttrArchive, rec), 0);
  // The first match is already in the record, so it is collected before asking for the next.
  std::vector<std::string> found = {rec.name};
  while (FindNextEntry(rec) == 0) found.push_back(rec.name);
  FindCloseEntry(rec);
  EXPECT_EQ(found.size(), 2u);
}

TEST_F(SystemServicesTest, FullPathsAndFolders) {
  const std::string current = plat::CurrentFolder();
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(GetFullPath("").back(), '\\');
  // A current folder that is a root already ends in a backslash and must not get a second one.
  EXPECT_EQ(GetFullPath(""), current.back() == '\\' ? current : current + "\\");
  const std::string base = GetFullPath("");
  EXPECT_EQ(GetFullPath("x.txt"), base + "x.txt");
  EXPECT_EQ(GetFullPath("sub\\..\\x.txt"), base + "x.txt");
  EXPECT_EQ(GetFullPath(".\\sub\\"), base + "sub\\");
  EXPECT_EQ(GetFullPath("C:\\a\\.\\b\\..\\c"), "C:\\a\\c");
  // Going up from the root stays at the root, so the surplus ".." has no effect.
  EXPECT_EQ(GetFullPath("C:\\a\\..\\..\\c"), "C:\\c");
  // A path that starts with a backslash has no drive of its own and takes the first two characters
  // of the current folder, the drive letter and its colon.
  EXPECT_EQ(GetFullPath("\\top\\f"), base.substr(0, 2) + "\\top\\f");
  EXPECT_EQ(GetFullPath("file."), base + "file.");

  EXPECT_FALSE(TestFolderExists("NEW"));
  // Makes all three missing levels in one call and accepts the closing backslash.
  EXPECT_TRUE(CreateFolderPath("NEW\\DEEP\\ER\\"));
  EXPECT_TRUE(fs::is_directory(dir / "NEW" / "DEEP" / "ER"));
  EXPECT_TRUE(TestFolderExists("new\\deep"));
  EXPECT_TRUE(CreateFolderPath("NEW\\DEEP"));  // already there
  WriteHostFile(dir / "PLAIN", "file");
  // A plain file stands where a folder would be needed, so the path cannot be made.
  EXPECT_FALSE(CreateFolderPath("PLAIN\\SUB"));
  EXPECT_TRUE(TestPlainFileExists("plain"));
  EXPECT_FALSE(TestPlainFileExists("missing"));
  EXPECT_FALSE(TestPlainFileExists(""));
}

// --- strings and numbers ----------------------------------------------------------------------

TEST(ShortStrings, SubStringsAndLengths) {
  struct {
    int start, count;
    const char* part;
  } cases[] = {{0, 2, "ab"}, {-5, 1, "a"}, {3, 2, "cd"}, {5, 10, "ef"}, {6, 1, "f"}, {7, 1, ""}, {2, 0, ""}, {2, -1, ""}};
  // Start positions count from 1. A start below 1 is moved to 1 without shortening the count, so
  // (-5, 1) gives "a"; a count that runs past the end stops there, so (5, 10) gives "ef".
  for (const auto& c : cases) EXPECT_EQ(CopySubString("abcdef", c.start, c.count), c.part) << c.start << "," << c.count;
  std::string s = "abc";
  SetShortStringLength(s, 1);
  EXPECT_EQ(s, "a");
  // Growing the text fills it up with blanks; the characters cut off before do not return.
  SetShortStringLength(s, 3);
  EXPECT_EQ(s, "a  ");
  // 255 is the most a short string can hold, so the requested 400 is cut down to it.
  SetShortStringLength(s, 400);
  EXPECT_EQ(s.size(), 255u);
}

TEST(NumberParsing, Integers) {
  struct {
    const char* text;
    int32_t value;
    int16_t code;
  } cases[] = {{"42", 42, 0},          {"  -7", -7, 0},        {"+5", 5, 0},        {"12a", 0, 3},
               {"", 0, 1},             {"   ", 0, 4},          {"-", 0, 2},         {"1 ", 0, 2},
               {"2147483647", INT32_MAX, 0}, {"-2147483648", INT32_MIN, 0}, {"2147483648", 0, 10}, {"1.5", 0, 2}};
  // The code is 0 on success, otherwise the position, from 1, where reading stopped: "12a" gives
  // 3, and an empty text gives 1. "2147483648" fails at its tenth digit, the one that overflows,
  // while the smallest negative number is still accepted. A failed parse returns 0.
  for (const auto& c : cases) {
    // Starts with a value the parser is not expected to give, so a code that was never written
    // shows up.
    int16_t code = -1;
    EXPECT_EQ(ParseIntegerValue(c.text, code), c.value) << "'" << c.text << "'";
    EXPECT_EQ(code, c.code) << "'" << c.text << "'";
  }
}

TEST(NumberParsing, Reals) {
  struct {
    const char* text;
    float value;
    int16_t code;
  } cases[] = {{"1.5", 1.5f, 0},   {" -2.25", -2.25f, 0}, {".5", 0.5f, 0},  {"3.", 3.0f, 0},  {"1e3", 1000.0f, 0},
               {"2.5E-1", 0.25f, 0}, {"1e", 0.0f, 3},    {"abc", 0.0f, 1},  {"", 0.0f, 1},   {"1,5", 0.0f, 2},
               {"4e39", 0.0f, 5},  {".", 0.0f, 2}};
  // The codes follow the same scheme as for integers. A text that ends too early or overflows as a
  // whole reports the place after its end: 3 for "1e", 5 for "4e39".
  for (const auto& c : cases) {
    int16_t code = -1;
    EXPECT_FLOAT_EQ(ParseRealValue(c.text, code), c.value) << "'" << c.text << "'";
    EXPECT_EQ(code, c.code) << "'" << c.text << "'";
  }
}

// Short decimals take a quicker road than from_chars: every value must be
// the same float, bit for bit, up to the longest such decimal and beyond it.
TEST(NumberParsing, RealsMatchFromCharsBitForBit) {
  // The fixed seed produces the same 20000 texts in every run, so a failure can be repeated.
  std::mt19937_64 random(120);
  // The fixed texts sit on both sides of 15 digits, and include signed zeros, a point at the end,
  // leading zeros, and 16777217, which no float holds exactly.
  std::vector<std::string> texts = {"0", "-0", "+0.", "999999999999999", "-999999999999999.",
                                    "0.000000000000001", "9999999999999999", "0.1234567890123456",
                                    "1234567.891", "-0.3", "16777217", "3.4028234e38", "00000000000000012.5"};
  for (int k = 0; k < 20000; ++k) {
    const int digits = 1 + int(random() % 16);
    std::string t = (random() % 2) != 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) t += char('0' + random() % 10);
    // Counts the digits after the point: for 472, a 2 gives 4.72, a 0 gives "472.", and a 3 leaves
    // the point out altogether.
    const int point = int(random() % size_t(digits + 1));
    if (point < digits) t.insert(t.size() - size_t(point), ".");
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    double expected = 0;
    // from_chars does not accept a leading plus sign, so the reference skips it while the tested
    // parser gets the full text.
    const size_t from = t[0] == '+' ? 1 : 0;
    ASSERT_EQ(std::from_chars(t.data() + from, t.data() + t.size(), expected).ec, std::errc()) << t;
    int16_t code = -1;
    const float got = ParseRealValueText(t, code);
    EXPECT_EQ(code, 0) << t;
    int16_t stringCode = -1;
    EXPECT_EQ(ParseRealValue(t, stringCode), got) << t;
    // Zero and minus zero compare as equal, so the sign has to be checked on its own.
    EXPECT_EQ(std::signbit(got), std::signbit(expected)) << t;
    EXPECT_EQ(got, float(expected)) << t;
  }
}

TEST(NumberParsing, ExpressionsReadStrictlyFromLeftToRight) {
  AngleInputDiameter = -40.0f;  // the magnitude counts
  // The length of arc for one degree on a circle of diameter 40, about 0.349; W90 therefore gives
  // about 31.42.
  const float factor = float(std::numbers::pi / 360.0 * 40.0);
  struct {
    const char* text;
    float value;
    int16_t code;
  } cases[] = {
      {"", 0.0f, 255},         {"abc", 0.0f, 255},        {"-5", -5.0f, 0},       {"12+3x2", 30.0f, 0},
      {"12+3*2", 30.0f, 0},    {"10,5", 10.5f, 0},        {"10W", 10.0f, 0},      {"W90", 90.0f * factor, 0},
      {"w90", 90.0f * factor, 0}, {"9/2", 4.5f, 0},       {"9:2", 4.5f, 0},       {"/4", 4.0f, 0},
      {"x3", 3.0f, 0},         {"1.5e2", 150.0f, 0},      {"7+", 7.0f, 0},        {"12 ", 12.0f, 0},
      {"1e+5", 5.0f, 0},       {"3+1e", 3.0f, 3},         {"2+.", 2.0f, 2},       {"8/0", 8.0f, 255},
      {"8/0+1", 8.0f, 255},    {"1e38*1e38", 1e38f, 255}, {"  3 - 1 ", 2.0f, 0},
  };
  // Operators have no precedence: 12+3x2 is 15 times 2, or 30, not 18. A stray operator at the
  // start or end is ignored. When a later step fails, by a division by zero, an overflow or a
  // broken number, the value reached so far is returned with a code other than 0, so "3+1e" gives
  // 3 and code 3.
  for (const auto& c : cases) {
    int16_t code = -1;
    EXPECT_FLOAT_EQ(ParseNumberExpression(c.text, code), c.value) << "'" << c.text << "'";
    EXPECT_EQ(code, c.code) << "'" << c.text << "'";
  }
  AngleInputDiameter = 0.0f;
}

TEST_F(SystemServicesTest, TheAngleFactorComesFromParameterBlock14) {
  LoadParamFile();
  ASSERT_NE(ParamImage, nullptr);
  uint8_t head[12] = {};
  // The block is read first so that its leading eight bytes go back unchanged; only the float at
  // byte 8 is replaced.
  GetParamBlock(14, head, sizeof head);
  const float diameter = 25.0f;
  std::memcpy(head + 8, &diameter, sizeof diameter);
  PutParamBlock(14, head, sizeof head);
  LoadAngleInputSetting();
  EXPECT_FLOAT_EQ(AngleInputDiameter, 25.0f);
  int16_t code = -1;
  // Half a turn on a diameter of 25 is half the circumference, about 39.27.
  EXPECT_FLOAT_EQ(ParseNumberExpression("W180", code), float(std::numbers::pi / 2.0 * 25.0));
  OpenParamImage(0);
}

// --- system facts and outside programs -------------------------------------------------------------

TEST(SystemFacts, MemoryAndProgramFile) {
  EXPECT_GT(GetTotalPhysMemory(), 0u);
  EXPECT_EQ(ReadPhysicalMemorySize(), GetTotalPhysMemory());
  std::string name;
  GetProgramFileName(name, 255);
  // The name must have three characters before the drive check, since substr throws if its start
  // lies past the end.
  ASSERT_GE(name.size(), 3u);
  EXPECT_EQ(name.substr(1, 2), ":\\");
  GetProgramFileName(name, 4);
  EXPECT_EQ(name.size(), 4u);
}

// An exit procedure that stays installed: a close message during a wait is
// counted instead of ending the test process.
int CloseMessages = 0;
void CountClose() {
  // Puts itself back in place, so that a further close message is counted as well.
  ExitProc = CountClose;
  ++CloseMessages;
}

TEST_F(SystemServicesTest, WaitingForAProgramEndsWhenTheUserIsBackInTheWindow) {
  // The moves stay inside the window and stand for the user's return, which is what lets the wait
  // end.
  UseScript("move 100 100\nwait 10\nmove 101 100\nwait 10\nmove 102 100\nwait 10\n");
  OpenWindowWithDc();
  CloseMessages = 0;
  ExitProc = CountClose;
  WriteHostFile(dir / "MARK", "");
  // Leaves the program folder on purpose: MARK is looked up by its bare name at the end, so it is
  // found only if the wait has changed back.
  ChangeDirectory(plat::DosPathOf("/"));
  RunProgramAndWait("/bin/true", 1);
  EXPECT_EQ(CloseMessages, 0);
  EXPECT_GE(MouseX, 100);  // the pointer moved in the window
  // The data folder is the current folder again.
  EXPECT_TRUE(TestPlainFileExists("MARK"));
}

// --- clipboard picture --------------------------------------------------------------------------

TEST_F(SystemServicesTest, ClipboardPictureBecomesTheRasterFile) {
  plat::SetClipboardText("");  // no picture
  // 77 is not a width a paste would produce, as the other half of the test shows 10 pixels
  // becoming 16, so finding it again proves that the failed paste left it alone.
  ScanRasterWidth = 77;
  ScanRasterHeight = 77;
  EXPECT_FALSE(ClipboardHasBitmap());
  EXPECT_EQ(PasteClipboardToRaster(), 0);
  EXPECT_EQ(ScanRasterWidth, 77);
  EXPECT_FALSE(fs::exists(dir / "Scan0.TMP"));

  plat::TPixelBlock picture;
  picture.width = 10;
  picture.height = 2;
  picture.pixels.assign(20, 0xFFFFFF);
  picture.pixels[0] = 0x000000;  // black at x 0
  picture.pixels[9] = 0x000000;  // and x 9 of the top row
  picture.pixels[13] = 0x010000; // nearly black is not black
  picture.pixels[14] = 0x000000; // x 4 of the second row
  ASSERT_TRUE(plat::SetClipboardPicture(picture));
  EXPECT_TRUE(ClipboardHasBitmap());
  EXPECT_EQ(PasteClipboardToRaster(), 1);
  // Rows are stored as whole bytes at one bit per pixel, and here in an even number of them: 10
  // pixels take 2 bytes, so the width becomes 16.
  EXPECT_EQ(ScanRasterWidth, 16);
  EXPECT_EQ(ScanRasterHeight, 2);
  // The leftmost pixel is the highest bit, and black is a set bit. In the top row x 0 gives 80 and
  // x 9, the second bit of the second byte, gives 40; in the next row x 4 gives 08. The length is
  // passed because the data ends in a zero byte, where a plain literal would stop.
  EXPECT_EQ(ReadHostFile(dir / "Scan0.TMP"), std::string("\x80\x40\x08\x00", 4));
  plat::SetClipboardText("");
}

}  // namespace

}  // namespace system_services_test
