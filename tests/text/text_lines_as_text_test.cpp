// The texts of the job edited as plain text in the editor form: an edit
// that changes nothing leaves "HS01.TMP" byte for byte (it is not read back
// from "HS05.TMP"); a changed and kept text goes into the job.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/text_records.h"
#include "support/host_files.h"
#include "support/param_image.h"
#include "support/text_lines.h"
#include "tests/ui/ui_screen.h"
#include "text/text_exchange.h"

namespace text_lines_as_text_test {

namespace {

using uitest::TScreen;

// The job: its head and two lines; the head's note and the line's padding
// carry bytes a rewrite would not keep.
std::string JobBytes() {
  TTextJobHead head;
  std::memset(&head, 0, sizeof head);
  head.lineCount = 2;
  head.numberField = 1;
  head.formatVersion = 8;
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  for (const char* text : {"Erste", "Zweite"}) {
    TTextParams p = torvtest::DefaultTextLine(text);
    p.layer = 1;
    std::string line(kTextLineBytes, '\x5A');  // the placement part as some earlier run left it
    std::memcpy(line.data(), &p, sizeof p);
    bytes += line;
  }
  return bytes;
}

class TextLinesAsText : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    screen_ = std::make_unique<TScreen>(script);
    keptFolder_ = ProgramFolderName;
    ProgramFolderName = plat::ProgramFolder();
    image_.Install();
    FillParamDefaults();
    torvtest::WriteHostFile(screen_->Dir() / "HS01.TMP", JobBytes());
  }
  void TearDown() override {
    if (!screen_) return;
    image_.Restore();
    ProgramFolderName = keptFolder_;
    screen_.reset();
  }
  // The editor's close box on the 1024 x 768 screen: the window 75
  // characters (600 pixels) wide ends left of the side panel (x 855) at
  // x 853, and starts 4 pixels below the graphic area's top (y 55).
  static std::string CloseClick() {
    const int x = 853 - 11, y = 55 + 10;
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 2\nclick " + std::to_string(x) + " " +
           std::to_string(y) + "\nwait 5\n";
  }

  std::unique_ptr<TScreen> screen_;
  torvtest::TZeroedParamImage image_;
  std::string keptFolder_;
};

TEST_F(TextLinesAsText, AnUnchangedEditLeavesTheJobByteForByte) {
  Start("wait 5\n" + CloseClick());
  EXPECT_FALSE(EditTextLinesAsText(false));
  EXPECT_EQ(screen_->ReadFile("HS01.TMP"), JobBytes());
  EXPECT_EQ(screen_->ReadFile("HS05.TMP"), "Erste\r\nZweite\r\n") << "the editor had the texts";
}

TEST_F(TextLinesAsText, AChangedAndKeptTextGoesIntoTheJob) {
  Start("wait 5\ntext Neu \nwait 3\n" + CloseClick() + "key Enter\nwait 5\n");
  EXPECT_TRUE(EditTextLinesAsText(false));
  EXPECT_EQ(screen_->ReadFile("HS05.TMP"), "Neu Erste\r\nZweite\r\n");
  const std::string job = screen_->ReadFile("HS01.TMP");
  ASSERT_GE(job.size(), size_t(kTextJobHeadBytes + kTextParamsBytes));
  TTextParams first;
  std::memcpy(&first, job.data() + kTextJobHeadBytes, sizeof first);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.text + 1), first.text[0]), "Neu Erste");
}

}  // namespace

}  // namespace text_lines_as_text_test
