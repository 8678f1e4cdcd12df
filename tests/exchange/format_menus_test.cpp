// The recent formats of block 21 and the lines of the format menus: imports
// keep their order, exports move to the front, a new parameter file gives
// three empty lines above the full-list line.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/command_names.h"
#include "exchange/format_menus.h"
#include "frame/param_file.h"
#include "support/param_image.h"
#include "tests/ui/ui_screen.h"

namespace format_menus_test {

namespace {

using uitest::TScreen;

class FormatMenus : public ::testing::Test {
 protected:
  void SetUp() override { paramImage_.Install(); }
  void TearDown() override { paramImage_.Restore(); }
  static void SetSlots(int offset, TCommandCode a, TCommandCode b, TCommandCode c) {
    uint8_t block[kRecentFormatBlockSize];
    GetParamBlock(kRecentFormatBlock, block, kRecentFormatBlockSize);
    const uint16_t codes[3] = {uint16_t(a), uint16_t(b), uint16_t(c)};
    std::memcpy(block + offset, codes, sizeof codes);
    PutParamBlock(kRecentFormatBlock, block, kRecentFormatBlockSize);
  }
  static std::vector<TCommandCode> Imports() {
    return {GetRecentImportCode(1), GetRecentImportCode(2), GetRecentImportCode(3)};
  }
  static std::vector<TCommandCode> Exports() {
    return {GetRecentExportCode(1), GetRecentExportCode(2), GetRecentExportCode(3)};
  }
  torvtest::TZeroedParamImage paramImage_;
};

TEST_F(FormatMenus, ImportsKeepTheirOrder) {
  RememberImportFormat(3026);
  RememberImportFormat(3014);
  RememberImportFormat(3008);
  EXPECT_EQ(Imports(), (std::vector<TCommandCode>{3008, 3014, 3026}));
  RememberImportFormat(3026);  // already there: no change
  EXPECT_EQ(Imports(), (std::vector<TCommandCode>{3008, 3014, 3026}));
  RememberImportFormat(3016);  // new: the oldest drops out
  EXPECT_EQ(Imports(), (std::vector<TCommandCode>{3016, 3008, 3014}));
}

TEST_F(FormatMenus, ExportsMoveToTheFront) {
  SetSlots(kRecentExportOffset, 3104, 3111, 3107);
  RememberExportFormat(3104);
  EXPECT_EQ(Exports(), (std::vector<TCommandCode>{3104, 3111, 3107}));
  RememberExportFormat(3107);
  EXPECT_EQ(Exports(), (std::vector<TCommandCode>{3107, 3104, 3111}));
  RememberExportFormat(3104);
  EXPECT_EQ(Exports(), (std::vector<TCommandCode>{3104, 3107, 3111}));
  RememberExportFormat(3133);
  EXPECT_EQ(Exports(), (std::vector<TCommandCode>{3133, 3104, 3107}));
  // The imports beside them are untouched, and so is the rest of the block.
  EXPECT_EQ(Imports(), (std::vector<TCommandCode>{0, 0, 0}));
  uint8_t block[kRecentFormatBlockSize];
  GetParamBlock(kRecentFormatBlock, block, kRecentFormatBlockSize);
  for (int i = 0; i < int(kRecentFormatBlockSize); ++i) {
    if (i < kRecentImportOffset || i >= kRecentExportOffset + 6) {
      EXPECT_EQ(block[i], 0) << i;
    }
  }
}

// A new parameter file holds zeros: three empty lines, then "Alle ..." with
// its picture; recent codes give the caption and the command's picture.
TEST_F(FormatMenus, RecentLinesComeFromBlockTwentyOne) {
  TScreen screen;
  std::vector<TCommandName> table(kCommandNameCount);
  BuildCommandNameTable(table.data());
  TPopupList list;
  InitPopupList(list);
  FillRecentFormatLines(list, kRecentImportOffset, ImportFormatList, kImportFormatCount, table.data());
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(list.captions[n], "") << n;
    EXPECT_EQ(list.names[n], "") << n;
  }
  EXPECT_EQ(list.captions[3], "Alle ...");
  EXPECT_EQ(list.names[3], "ALLEFUNKT");

  SetSlots(kRecentImportOffset, 3026, 3014, 3104);  // 3104 is no import: an empty line
  FillRecentFormatLines(list, kRecentImportOffset, ImportFormatList, kImportFormatCount, table.data());
  EXPECT_EQ(list.captions[0], "DXF  *.DXF         ");
  EXPECT_EQ(list.names[0], "FilterDXF");
  EXPECT_EQ(list.captions[1], "Vektor H2R/LG1/SLD ");
  EXPECT_EQ(list.names[1], "IMPORT");
  EXPECT_EQ(list.captions[2], "");
}

// The shown export list takes the helper window's and the ISO auto export's
// captions from the message file; the others stay as stored.
TEST_F(FormatMenus, TwoExportCaptionsComeFromTheMessages) {
  TScreen screen;
  for (const TFormatEntry& stored : ExportFormatList) {
    TFormatEntry shown = stored;
    SetExportEntryCaption(shown);
    const TCommandCode code = GetFormatEntryCode(stored);
    EXPECT_EQ(GetFormatEntryCode(shown), code);
    EXPECT_EQ(shown.length, 23) << code;
    const std::string caption = FormatEntryText(shown).substr(0, kFormatCaptionChars);
    if (code == 3193) {
      EXPECT_EQ(caption, std::string("Exporthilfen").append(7, ' '));
    } else if (code == 3112) {
      EXPECT_EQ(caption, std::string("ISO Auto-Export").append(4, ' '));
    } else {
      EXPECT_EQ(FormatEntryText(shown), FormatEntryText(stored));
    }
  }
}

}  // namespace

}  // namespace format_menus_test
