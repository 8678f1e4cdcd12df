// Fonts, the texts' exchange file and the property store under faults: each
// rewrite killed at each step of its whole-file save and written onto a full
// disk. The file is always the whole old one or the whole new one; a font's
// leftover is offered at the next start, a work file's is not; a full disk
// is told once (the font and the exchange file in words, the store by its
// code for the command loop) and nothing in work is lost.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/save_leftovers.h"
#include "font_bytes.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "frame/whole_file_save.h"
#include "model/property_store.h"
#include "support/host_files.h"
#include "support/param_image.h"
#include "support/save_kill.h"
#include "support/text_lines.h"
#include "text/font_file.h"
#include "text/font_folder.h"
#include "text/text_exchange.h"
#include "support/transcript_checks.h"

namespace text_file_save_faults_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

using texttest::RawBytes;

// A font with glyph 'A' (a move and a line) and a pair table.
std::string SmallFont() {
  BuildDefaultFontHeader();
  TFontHeader h = FontHeader;
  const int16_t zero = 0, hundred = 100;
  const std::string a = std::string(1, char(11)) + RawBytes(&zero, 2) + RawBytes(&zero, 2) + std::string(1, char(10)) +
                        RawBytes(&hundred, 2) + RawBytes(&zero, 2);
  for (int ch = 32; ch <= 256; ++ch) {
    h.glyphs[ch - 32].start = ch > 'A' ? int32_t(a.size()) : 0;
    if (ch < 256) h.glyphs[ch - 32].width = 500;
  }
  std::string file = RawBytes(&h, sizeof h) + a;
  for (int i = 0; i < kKerningPairTableSize; ++i) file += char(i * 7 % 251 - 120);
  return file;
}

// A text job of the texts, one line each.
std::string JobOf(const std::vector<std::string>& texts) {
  TTextJobHead head;
  std::memset(&head, 0, sizeof head);
  head.lineCount = int16_t(texts.size());
  head.numberField = 1;
  head.formatVersion = 8;
  std::string bytes = RawBytes(&head, sizeof head);
  for (const std::string& text : texts) {
    TTextLine line;
    std::memset(&line, 0, sizeof line);
    line.params = torvtest::DefaultTextLine(text);
    bytes += RawBytes(&line, sizeof line);
  }
  return bytes;
}

// A text job of three lines.
std::string SmallJob() { return JobOf({"Erste", "Zweite", "Dritte"}); }

// One rewrite: the file before it, how to change it, and how a failure is
// told.
struct TFileRewrite {
  const char* title;
  const char* target;
  const char* temp;
  bool offered;  // a user's file: its leftover is offered at the next start
  bool boxed;    // a failure is told in a message box (else by ErrorCode)
  void (*setUp)();
  void (*rewrite)();
};

void LoadSmallFont() {
  WriteHostFile(plat::HostPathOf("F.HZE"), SmallFont());
  FreeLoadedFont();
  LoadFontFile("F.HZE");
}

const TFileRewrite kRewrites[] = {
    {"glyph store", "F.HZE", "F.HZE.$$$", true, true, LoadSmallFont,
     [] {
       std::vector<TVectorRecord> glyph;
       for (int i = 0; i < 300; ++i) glyph.push_back(TVectorRecord{uint8_t(i == 0 ? 11 : 10), float(i), 2.0f, 0});
       WriteHostFile(plat::HostPathOf("R.TMP"), RawBytes(glyph.data(), glyph.size() * sizeof(TVectorRecord)));
       StoreGlyphFromVectorFile("R.TMP", 'B');
     }},
    {"glyph width", "F.HZE", "F.HZE.$$$", true, true, LoadSmallFont, [] { SetGlyphWidth('A', 7.5); }},
    {"pair table", "F.HZE", "F.HZE.$$$", true, true,
     [] {
       LoadSmallFont();
       ASSERT_TRUE(KerningTables);
       KerningTables->pairs[5] = 42;
     },
     [] { SaveKerningTable(); }},
    {"text exchange file", kTextExchangeFileName, kTextExchangeTempName, false, true,
     [] {
       WriteHostFile(plat::HostPathOf("HS01.TMP"), SmallJob());
       WriteHostFile(plat::HostPathOf(kTextExchangeFileName), "alt\r\n");
     },
     [] {
       int32_t count = 0;
       ExportTextLinesToText("HS01.TMP", true, count);
     }},
    {"text job from the exchange file", "HS01.TMP", "HS01.$$$", false, true,
     [] {
       WriteHostFile(plat::HostPathOf("HS01.TMP"), SmallJob());
       WriteHostFile(plat::HostPathOf(kTextExchangeFileName), "Neu\r\nZwei\r\n");
     },
     [] { ImportTextLinesFromText("HS01.TMP", true, false, 0, kMaxTextLines - 1); }},
    {"property store", kPropertyStoreName, "EIGENSCH.$$$", false, false,
     [] { WriteHostFile(plat::HostPathOf(kPropertyStoreName), "#000001\r\nBOHRUN 1\r\n#000003\r\n"); },
     [] {
       TPropertyLines lines;
       SetPropertyLine(lines, "TASCHE", "9 8 7");
       WriteObjectProperties(3, lines);
     }},
};

class TextFileSaveFaults : public texttest::FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    image_.Install();
    FillParamDefaults();
    ErrorCode = 0;
  }
  void TearDown() override {
    SaveStepHook = nullptr;
    plat::gDiskBytesLeft = -1;
    image_.Restore();
    ErrorCode = 0;
    FontFolderTest::TearDown();
  }
  std::filesystem::path HostOf(const std::string& name) const { return std::filesystem::path(work_->Path()) / name; }
  std::string Get(const std::string& name) const { return ReadHostFile(HostOf(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(HostOf(name)); }
  std::string Transcript() const { return Get("transcript.txt"); }
  int MessageBoxes() const { return torvtest::MessageBoxCount(Transcript()); }
  bool Shows(const std::string& dosText) const { return torvtest::TranscriptShows(Transcript(), dosText); }
  // The file before the rewrite and after it, run whole.
  void Prepare(const TFileRewrite& r, std::string& before, std::string& after) {
    r.setUp();
    before = Get(r.target);
    r.rewrite();
    ASSERT_EQ(ErrorCode, 0) << r.title;
    after = Get(r.target);
    ASSERT_NE(before, after) << r.title;
    std::filesystem::remove(HostOf("transcript.txt"));
  }
  torvtest::TZeroedParamImage image_;
};

TEST_F(TextFileSaveFaults, AKilledRewriteLeavesTheOldOrTheNewFile) {
  for (const TFileRewrite& r : kRewrites) {
    std::string before, after;
    ASSERT_NO_FATAL_FAILURE(Prepare(r, before, after));
    const struct {
      TSavePoint point;
      bool isNew;
    } cases[] = {{kSavePartWritten, false}, {kSaveFlushed, false}, {kSaveBeforeRename, false}, {kSaveAfterRename, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(r.title) + " at point " + std::to_string(int(c.point)));
      r.setUp();
      std::filesystem::remove(HostOf(r.temp));
      ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, r.rewrite));
      EXPECT_EQ(Get(r.target), c.isNew ? after : before) << Get(r.target).size() << " bytes";
      EXPECT_EQ(Exists(r.temp), !c.isNew);
      if (c.isNew) continue;
      const std::vector<std::string> found = FindLeftoverSaves();
      EXPECT_EQ(found.size(), r.offered ? 1u : 0u);
      if (r.offered && found.size() == 1) {
        EXPECT_EQ(plat::HostPathOf(found[0]), HostOf(r.temp).string());
      }
      std::filesystem::remove(HostOf(r.temp));
    }
  }
}

TEST_F(TextFileSaveFaults, AFullDiskIsToldOnceAndKeepsTheOldFile) {
  for (const TFileRewrite& r : kRewrites) {
    std::string before, after;
    ASSERT_NO_FATAL_FAILURE(Prepare(r, before, after));
    for (int64_t limit : {int64_t(0), int64_t(after.size() / 2), int64_t(after.size() - 1)}) {
      SCOPED_TRACE(std::string(r.title) + " with " + std::to_string(limit) + " bytes free");
      r.setUp();
      std::filesystem::remove(HostOf("transcript.txt"));
      ErrorCode = 0;
      plat::gDiskBytesLeft = limit;
      r.rewrite();
      plat::gDiskBytesLeft = -1;
      EXPECT_EQ(Get(r.target), before);
      EXPECT_FALSE(Exists(r.temp));
      if (r.boxed) {
        EXPECT_EQ(MessageBoxes(), 1) << Transcript();
        EXPECT_TRUE(Shows(GetMessageText(4121, -39))) << Transcript();
        EXPECT_TRUE(Shows(std::string(r.target) + "\\n" + GetMessageText(5300, -39))) << Transcript();
        EXPECT_EQ(Transcript().find("IOResult"), std::string::npos) << Transcript();
      } else {
        EXPECT_EQ(MessageBoxes(), 0) << Transcript();
        EXPECT_NE(ErrorCode, 0) << "left for the command loop to tell";
      }
    }
  }
}

// An exchange file that cannot be read to its end (a failing disk) gives the
// job nothing: not the lines read before the fault, and no cut after them.
TEST_F(TextFileSaveFaults, AnExchangeFileReadHalfLeavesTheJobAsItWas) {
  std::vector<std::string> texts;
  std::string exchange;
  for (int i = 0; i < 40; ++i) {
    texts.push_back("alt" + std::to_string(i));
    exchange += "neu" + std::to_string(i) + std::string(150, 'x') + "\r\n";
  }
  const std::string job = JobOf(texts);
  ASSERT_GT(exchange.size(), 4096u * 1.2);
  WriteHostFile(plat::HostPathOf("HS01.TMP"), job);
  WriteHostFile(plat::HostPathOf(kTextExchangeFileName), exchange);
  // Both files can be read once whole, the exchange file no further than
  // into its second 4 KB.
  plat::gReadBytesLeft = int64_t(job.size()) + 4096 + 5;
  ImportTextLinesFromText("HS01.TMP", true, false, 0, kMaxTextLines - 1);
  plat::gReadBytesLeft = -1;
  EXPECT_NE(ErrorCode, 0) << "the fault is left for the command loop";
  EXPECT_TRUE(Get("HS01.TMP") == job) << Get("HS01.TMP").size() << " bytes";
  EXPECT_EQ(int(TextJobHead.lineCount), 40);
  ErrorCode = 0;
  // Read whole, the same import takes every line.
  ImportTextLinesFromText("HS01.TMP", true, false, 0, kMaxTextLines - 1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("HS01.TMP").size(), job.size());
  EXPECT_FALSE(Get("HS01.TMP") == job);
}

// The font in work keeps its glyphs after a failed store: the cache is read
// again from the old font.
TEST_F(TextFileSaveFaults, AFailedGlyphStoreKeepsTheFontInWork) {
  LoadSmallFont();
  plat::gDiskBytesLeft = 0;
  kRewrites[0].rewrite();
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(CachedFontName, "F.HZE");
  EXPECT_TRUE(HasGlyph('A'));
  EXPECT_FALSE(HasGlyph('B'));
}

}  // namespace

}  // namespace text_file_save_faults_test
