// The point-file export: the question whether to leave out the layer
// records is the path export's form, preset with the answer given last.
#include "exchange/point_file_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/point_records.h"
#include "support/record_bytes.h"
#include "tests/exchange/vector_file_fixture.h"

namespace point_file_export_test {
namespace {

using torvtest::Rec;

constexpr int kDropAnswerOffset = 283;  // in parameter block 21

class PointFileExport : public exchangetest::VectorFileTest {
 protected:
  uint8_t& StoredAnswer() {
    return reinterpret_cast<uint8_t*>(&paramImage_.Image())[GetParamBlockOffset(21) + kDropAnswerOffset];
  }
  // The types of the point records of a ".H2R" file.
  std::vector<int> PointTypes(const std::string& name) const {
    const std::string bytes = Text(name);
    std::vector<int> types;
    for (size_t at = 0; at + sizeof(TPointRecord) <= bytes.size(); at += sizeof(TPointRecord))
      types.push_back(uint8_t(bytes[at]));
    EXPECT_EQ(bytes.size() % sizeof(TPointRecord), 0u);
    return types;
  }
};

TEST_F(PointFileExport, TheLayerQuestionIsTheFormWithTheLastAnswer) {
  Put("JOB.TMP", torvtest::Records({Rec(128, 1, 0), Rec(11, 0, 0), Rec(10, 5, 0), Rec(128, 2, 0), Rec(10, 5, 5)}));
  const std::vector<int> all = {128, 11, 10, 128, 10}, withoutLayers = {11, 10, 10};
  const struct {
    uint8_t preset;
    const char* keys;  // in the form, after the file's name
    std::vector<int> written;
    uint8_t stored;
  } cases[] = {
      {1, "key Enter\n", withoutLayers, 1},      // the answer given last is taken
      {0, "key Enter\n", all, 0},
      {0, "key j\nkey Enter\n", withoutLayers, 1},
      {1, "key n\nkey Enter\n", all, 0},
      {1, "key Esc\n", all, 0},                  // Esc is no
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    StoredAnswer() = c.preset;
    std::filesystem::remove(screen_.Dir() / "OUT.H2R");  // no question whether to overwrite it
    std::filesystem::remove(screen_.Dir() / "transcript.txt");
    uitest::Script(screen_, std::string("text OUT.H2R\nkey Enter\n") + c.keys);
    ExportPointFile("JOB.TMP");
    EXPECT_EQ(PointTypes("OUT.H2R"), c.written);
    EXPECT_EQ(StoredAnswer(), c.stored);
    EXPECT_EQ(Text("JOB.TMP").size(), 5 * sizeof(TVectorRecord)) << "the source is never rewritten";
    EXPECT_TRUE(uitest::TranscriptBoxes(Text("transcript.txt")).empty());
  }
}

}  // namespace
}  // namespace point_file_export_test
