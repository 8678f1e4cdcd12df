// The point-file export: the question whether to leave out the layer
// records is the path export's form, preset with the answer given last.
#include "exchange/point_file_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/point_records.h"
#include "support/arc_sampler_settings.h"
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

// A point record holds a type, x and y only: what it cannot hold does not
// reach the point file as a broken record. An arc's sweep lives in z, so the
// arc goes out as the line points along it; empty, extents, path and tool
// records are left out, and the change station of tool record 157 travels as
// a layer record, as every copy into a point file does.
TEST_F(PointFileExport, WhatAPointRecordCannotHoldIsNotWrittenBroken) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  float station;
  const int32_t stationBits = 3;
  std::memcpy(&station, &stationBits, 4);
  Put("JOB.TMP", torvtest::Records({Rec(1, 0, 0), Rec(5, 10, 10), Rec(0, 7, 7), Rec(11, 0, 0), Rec(10, 10, 0),
                                    Rec(13, 10, 0, float(std::numbers::pi / 2)), Rec(150, 1, 2, 3),
                                    Rec(157, 100, 0, station), Rec(10, 0, 5)}));
  ASSERT_TRUE(WritePointFile("JOB.TMP", "OUT.H2R", false));
  const std::string bytes = Text("OUT.H2R");
  ASSERT_EQ(bytes.size() % sizeof(TPointRecord), 0u);
  std::vector<TPointRecord> points(bytes.size() / sizeof(TPointRecord));
  std::memcpy(points.data(), bytes.data(), bytes.size());
  ASSERT_GE(points.size(), 6u);
  EXPECT_EQ(points[0].type, 11);
  EXPECT_EQ(points[1].type, 10);
  // The arc: line points on its circle about (0, 0), ending on the y axis.
  size_t at = 2;
  for (; at < points.size() && points[at].type == 10; ++at) {
    SCOPED_TRACE(at);
    EXPECT_NEAR(std::hypot(points[at].x, points[at].y), 10.0, 1e-3);
  }
  ASSERT_GT(at, 3u) << "the arc is walked into points";
  EXPECT_NEAR(points[at - 1].x, 0.0, 1e-3);
  EXPECT_NEAR(points[at - 1].y, 10.0, 1e-3);
  ASSERT_EQ(points.size(), at + 2);
  EXPECT_EQ(points[at].type, 128);
  EXPECT_EQ(std::memcmp(&points[at].x, &stationBits, 4), 0);
  EXPECT_EQ(points[at].y, 0.0f);
  EXPECT_EQ(points[at + 1].type, 10);
  EXPECT_EQ(points[at + 1].y, 5.0f);
}

}  // namespace
}  // namespace point_file_export_test
