// The export helper window with scripted clicks and keys: the smoothing and
// rounding forms over block 23, the one rounding per opening, the file drawn
// again after a line that changed it, and every line reaching real code.
#include "exchange/export_helper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/vector_records.h"
#include "support/param_image.h"
#include "support/record_bytes.h"
#include "tests/ui/ui_screen.h"
#include "ui/help_texts.h"

namespace export_helper_test {

namespace {

using torvtest::Rec;
using torvtest::Records;

const char kNotYetAvailable[] = "Diese Funktion ist noch nicht verf";
const char kRoundedAlready[] = "Die Ecken sind schon abgerundet";
const char kNoToolRecords[] = "Die Bahnen haben keine Werkzeugdaten";

const std::string kSquare =
    Records({Rec(11, 20, 20), Rec(10, 120, 20), Rec(10, 120, 120), Rec(10, 20, 120), Rec(10, 20, 20)});

class ExportHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    paramImage_.Install();
    CurrentViewExtent.minCorner = {1, 0, 0};
    CurrentViewExtent.maxCorner = {5, 200, 150};
    Put("VekAR1.TMP", kSquare);
    state_.fileName = "VekAR1.TMP";
    state_.command = 3193;
  }
  void TearDown() override {
    CommandWord = 0;
    ErrorCode = 0;
    paramImage_.Restore();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(screen_.Dir() / name, std::ios::binary) << bytes;
  }
  std::string Block23() const {
    uint8_t bytes[kHelperSettingsBlockSize] = {};
    GetParamBlock(kHelperSettingsBlock, bytes, kHelperSettingsBlockSize);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  static float BlockFloat(const std::string& block, int offset) {
    float v = 0;
    std::memcpy(&v, block.data() + offset, 4);
    return v;
  }
  int Count(const std::string& text) const {
    const std::string t = screen_.ReadFile("transcript.txt");
    int n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }
  // Runs a line as the window does: its command word is the window's.
  void RunLine(int line, const std::string& script) {
    uitest::Script(screen_, script);
    CommandWord = state_.command;
    RunExportHelperLine(state_, line);
  }
  // Pixels of the graphic area that are not the colour.
  static int AreaNotOf(plat::TColorRef colour) {
    const std::vector<uint32_t> now = uitest::TScreen::Pixels();
    FillColorRect(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2, DrawingArea.y2, colour);
    const std::vector<uint32_t> filled = uitest::TScreen::Pixels();
    const int changed =
        uitest::TScreen::CountChanged(now, filled, DrawingArea.x1, DrawingArea.y1, DrawingArea.x2, DrawingArea.y2);
    return changed;
  }

  uitest::TScreen screen_;
  torvtest::TZeroedParamImage paramImage_;
  TExportHelperState state_;
};

// Smoothing (line 6) and rounding (line 7) cancelled: the file and block 23
// stay as they were.
TEST_F(ExportHelper, CancelledSmoothingOrRoundingChangesNothing) {
  for (int line : {6, 7}) {
    const std::string block = Block23();
    RunLine(line, "key Esc\n");
    EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare) << line;
    EXPECT_EQ(Block23(), block) << line;
  }
  EXPECT_FALSE(state_.rounded);
}

// A rounding: the distance goes into block 23 and the file's corners are
// rounded; a second one while the window stays open shows 3102 and leaves
// the file as it is.
TEST_F(ExportHelper, CornersAreRoundedOncePerOpening) {
  RunLine(7, "text 2\nkey Enter\n");
  EXPECT_FLOAT_EQ(BlockFloat(Block23(), kCornerDistanceOffset), 2.0f);
  const std::string rounded = screen_.ReadFile("VekAR1.TMP");
  ASSERT_GT(rounded.size(), kSquare.size()) << "the corners take more points";
  EXPECT_EQ(rounded.size() % 13, 0u);
  EXPECT_EQ(screen_.ReadFile("VekAR2.TMP"), "") << "no scratch copy is left";
  RunLine(7, "key Enter\n");
  EXPECT_EQ(Count(kRoundedAlready), 1);
  EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), rounded);
}

// A rounding whose replace of the file is refused (a read-only file) leaves
// the file unrounded and says why; once the file may be replaced, the next
// try rounds it instead of claiming it is rounded already.
TEST_F(ExportHelper, ARefusedReplaceLetsTheNextTryRound) {
  ASSERT_EQ(plat::SetFileAttr("VekAR1.TMP", plat::kAttrReadOnly), 0);
  RunLine(7, "text 2\nkey Enter\n");
  EXPECT_EQ(ErrorCode, 1006);
  EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare);
  EXPECT_FALSE(state_.rounded);
  ErrorCode = 0;
  ASSERT_EQ(plat::SetFileAttr("VekAR1.TMP", 0), 0);
  RunLine(7, "key Enter\n");
  EXPECT_EQ(Count(kRoundedAlready), 0);
  EXPECT_GT(screen_.ReadFile("VekAR1.TMP").size(), kSquare.size()) << "the corners are rounded now";
  EXPECT_TRUE(state_.rounded);
  EXPECT_EQ(screen_.ReadFile("VekAR2.TMP"), "") << "no scratch copy is left";
}

// A confirmed smoothing stores its tolerance and takes the segments
// shorter than it out of the 3D paths; the path still ends where it ended.
TEST_F(ExportHelper, ASmoothingStoresItsToleranceAndDropsShortSegments) {
  std::string path = Records({Rec(11, 0, 0, 0)});
  for (int i = 0; i <= 20; ++i) path += Records({Rec(12, 0.1f * float(i), 0, 1)});
  Put("VekAR1.TMP", path);
  RunLine(6, "text 0.25\nkey Enter\nkey Enter\n");
  EXPECT_FLOAT_EQ(BlockFloat(Block23(), kSmoothingToleranceOffset), 0.25f);
  EXPECT_EQ(Count(kNotYetAvailable), 0);
  const std::string smoothed = screen_.ReadFile("VekAR1.TMP");
  EXPECT_EQ(smoothed.size() % 13, 0u);
  EXPECT_LT(smoothed.size(), path.size());
  EXPECT_EQ(smoothed.substr(smoothed.size() - 13), path.substr(path.size() - 13));
}

// A stored value outside the form's limits (a fresh block 23 holds 0) is
// shown within them, so that confirming it unchanged stores a value the
// smoothing can use.
TEST_F(ExportHelper, AStoredValueOutsideTheLimitsIsOfferedWithinThem) {
  ASSERT_EQ(BlockFloat(Block23(), kSmoothingToleranceOffset), 0.0f);
  RunLine(6, "key Enter\nkey Enter\n");
  EXPECT_FLOAT_EQ(BlockFloat(Block23(), kSmoothingToleranceOffset), 0.001f);
}

// The file is drawn once; a line that may change it (smoothing) clears the
// flag, so the next line that needs the drawing draws it again.
TEST_F(ExportHelper, AfterALineThatResetsTheFlagTheFileIsDrawnAgain) {
  const plat::TColorRef blank = plat::Rgb(1, 2, 3);
  DrawExportFileOnce(state_);
  EXPECT_GT(AreaNotOf(blank), 100) << "the square is drawn";
  RunLine(4, "key Enter\n");  // draws once: already drawn
  EXPECT_EQ(AreaNotOf(blank), 0);
  RunLine(6, "key Esc\n");  // resets the flag afterwards
  FillColorRect(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2, DrawingArea.y2, blank);
  RunLine(5, "key Enter\n");
  EXPECT_GT(AreaNotOf(blank), 100) << "drawn again";
}

// No line shows the "not yet available" box; the volume view without tool records says so, with them it runs;
// the record viewer (9) left with Esc shows no box and changes nothing.
TEST_F(ExportHelper, NoLineIsLeftUnbuilt) {
  const int boxes = 0;
  RunLine(9, "key Esc\n");
  EXPECT_EQ(Count(kNotYetAvailable), 0);
  EXPECT_EQ(CommandWord, 3193);
  EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare);
  // The tool choice (3) on paths without tools: nothing to work on.
  {
    const int nothing = Count("Nichts zu bearbeiten");
    RunLine(3, "key Enter\n");
    EXPECT_EQ(Count(kNotYetAvailable), boxes);
    EXPECT_EQ(Count("Nichts zu bearbeiten"), nothing + 1);
    EXPECT_EQ(CommandWord, 3193) << "the command word is restored";
    EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare);
  }
  // The frame export (13) is built: its menu, left with Esc, shows no box
  // and changes nothing.
  RunLine(13, "wait 20\nkey Esc\n");
  EXPECT_EQ(Count(kNotYetAvailable), boxes);
  EXPECT_EQ(CommandWord, 3193);
  EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare);
  // The start from a chosen position (4) and the tool block kept (5) are
  // built: a job without tool headers is nothing to work on (message 42),
  // and stays as it was.
  for (int line : {4, 5}) {
    const int nothing = Count("Nichts zu bearbeiten");
    RunLine(line, "key Enter\n");
    EXPECT_EQ(Count(kNotYetAvailable), boxes) << line;
    EXPECT_EQ(Count("Nichts zu bearbeiten"), nothing + 1) << line;
    EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare) << line;
  }
  // Printing (8) is built: its print form, cancelled here, shows no box and
  // changes nothing.
  RunLine(8, "wait 20\nkey Esc\n");
  EXPECT_EQ(Count(kNotYetAvailable), boxes);
  EXPECT_EQ(CommandWord, 3193) << "the command word is restored";
  EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare);
  // The oblique view of the selection (10 and 11) is built: its view panel,
  // cancelled here, shows no box and changes nothing.
  for (int line : {10, 11}) {
    RunLine(line, "wait 20\n");
    EXPECT_EQ(Count(kNotYetAvailable), boxes) << line;
    EXPECT_EQ(CommandWord, 3193) << line;
    EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare) << line;
  }
  // The tool list (2) is written and opened in the text editor (its close
  // box at the top right of the window left of the side panel); the help
  // (14) comes up in the text window, closed by the right button.
  RunLine(2, "wait 5\nmove 842 65\nwait 2\nclick 842 65\nwait 5\n");
  EXPECT_NE(screen_.ReadFile("LAYERINH.TXT").find("Werkzeuge:\r\n"), std::string::npos);
  RunLine(14, "wait 5\nclick 500 400 right\nwait 5\n");
  EXPECT_FALSE(CloseRequested) << "the help window was closed, not the script used up";
  EXPECT_EQ(Count(kNotYetAvailable), boxes) << "both are built";
  EXPECT_EQ(CommandWord, 3193);
  EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), kSquare);
  RunLine(12, "key Enter\n");
  EXPECT_EQ(Count(kNoToolRecords), 1);
  const std::string withTool = Records({Rec(157, 12000, 0, 1)}) + kSquare;
  Put("VekAR1.TMP", withTool);
  RunLine(12, "key Enter\n");
  EXPECT_EQ(Count(kNotYetAvailable), boxes) << "the volume view is built";
  EXPECT_EQ(Count(kNoToolRecords), 1) << "with tool records it runs";
  EXPECT_EQ(screen_.ReadFile("VekAR1.TMP"), withTool) << "the preview leaves the paths as they were";
}

// The help line (14) opens the topic of the command word the window was
// opened with, the export code 3193: the shipped help has it, so the
// operator reads about the window's lines, not "Help not found!".
TEST_F(ExportHelper, TheHelpLineOpensTheWindowsOwnTopic) {
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT", screen_.Dir() / "TORVHILF.TXT",
                             std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  RunLine(14, "wait 5\nclick 500 400 right\nwait 5\n");
  ASSERT_EQ(CommandWord, 3193);
  std::string head;
  std::vector<std::string> lines;
  LoadHelpTopicForDisplay(CommandWord, head, lines);
  ASSERT_NE(lines, std::vector<std::string>{kHelpNotFoundText});
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  for (const char* word : {"Exporthilfen", "Werkzeugbericht", "Datensatzliste", "Rahmen als Bild"})
    EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
}

// The window: title, 14 lines with their pictures, the help line marked;
// a chosen line runs and the window comes back until it is cancelled.
TEST_F(ExportHelper, TheWindowRunsItsLinesUntilCancelled) {
  const std::string help[kPopupHelpLines];
  TPopupList list;
  MouseX = 300;
  MouseY = 200;
  BuildExportHelperList(list, help);
  EXPECT_EQ(list.title, "Exporthilfen");
  EXPECT_EQ(list.captions[5], "Bahnen gl\x84tten");
  EXPECT_EQ(list.names[6], "BAHNGLAE");
  EXPECT_TRUE(list.captions[14].empty());
  EXPECT_EQ(list.states[13], 33);
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  const int y = l.top + 4 + 24 + 6 * 21 + 10;  // line 7
  uitest::Script(screen_, "wait 1\nclick " + std::to_string(l.right - 12) + " " + std::to_string(y) +
                              "\nwait 1\ntext 1.5\nkey Enter\nwait 1\nkey Esc\n");
  CommandWord = 3193;
  ShowExportHelperWindow("VekAR1.TMP");
  EXPECT_EQ(CommandWord, 3193);
  EXPECT_FLOAT_EQ(BlockFloat(Block23(), kCornerDistanceOffset), 1.5f);
  EXPECT_GT(screen_.ReadFile("VekAR1.TMP").size(), kSquare.size());
}

}  // namespace

}  // namespace export_helper_test
