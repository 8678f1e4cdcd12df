// Per-layer statistics of the text job.
#include "model/text_job.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "frame/checked_files.h"
#include "support/data_file_folder.h"

namespace {

std::string Line(const std::string& text, uint16_t layer) {
  std::string line(kTextLineSize, '\0');
  line[57] = char(text.size());
  std::memcpy(line.data() + 58, text.data(), text.size());
  std::memcpy(line.data() + 158, &layer, 2);
  return line;
}

class TextStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<torvtest::TDataFileFolder>();
    ASSERT_TRUE(work_->Entered());
  }
  void TearDown() override {
    ErrorCode = 0;
    work_.reset();
  }
  void WriteJob(int16_t count, const std::string& lines) const {
    std::string head(kTextJobHeadSize, '\0');
    std::memcpy(head.data() + 35, &count, 2);
    std::ofstream(work_->Path() + "/HS01.TMP", std::ios::binary) << head << lines;
  }
  std::unique_ptr<torvtest::TDataFileFolder> work_;
};

TEST_F(TextStatsTest, CountsVisibleCharactersAndNonEmptyLinesByLayer) {
  WriteJob(6, Line("Ab c", 2) + Line("", 2) + Line("xyz", 0) + Line("  ", 3) + Line("far", 51) + Line("q", 50));
  TTextLayerStats stats;
  std::memset(&stats, 0x55, sizeof stats);
  CountTextPerLayer(stats);
  EXPECT_EQ(int(stats.layers[2].characters), 3);
  EXPECT_EQ(int(stats.layers[2].lines), 1) << "the empty line is not counted";
  EXPECT_EQ(int(stats.layers[0].characters), 3);
  EXPECT_EQ(int(stats.layers[0].lines), 1);
  EXPECT_EQ(int(stats.layers[3].characters), 0);
  EXPECT_EQ(int(stats.layers[3].lines), 1) << "a line of blanks is a line without characters";
  EXPECT_EQ(int(stats.layers[50].lines), 1);
  EXPECT_EQ(int(stats.layers[1].lines), 0) << "entries are cleared first";
  EXPECT_EQ(int(stats.layers[1].characters), 0);
  EXPECT_EQ(TextLineCount, 6) << "the head is read into the current job head";
}

TEST_F(TextStatsTest, LyingCountsAndCutRecordsCountOnlyWholeLines) {
  const struct {
    const char* what;
    int16_t count;
    std::string lines;
    int16_t linesOnLayer1;
  } cases[] = {
      {"count above the lines held", 40, Line("a", 1) + Line("b", 1), 2},
      {"last record cut short", 2, Line("a", 1) + Line("b", 1).substr(0, 160), 1},
      {"negative count", -3, Line("a", 1), 0},
      {"no lines", 0, "", 0},
  };
  for (const auto& c : cases) {
    WriteJob(c.count, c.lines);
    TTextLayerStats stats;
    CountTextPerLayer(stats);
    EXPECT_EQ(int(stats.layers[1].lines), c.linesOnLayer1) << c.what;
  }
  std::remove((work_->Path() + "/HS01.TMP").c_str());
  TTextLayerStats stats;
  CountTextPerLayer(stats);
  EXPECT_EQ(int(stats.layers[1].lines), 0) << "no job file";
  EXPECT_EQ(ErrorCode, 0);
}

}  // namespace
