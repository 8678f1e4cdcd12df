// Spreading an imported file over the layer files by its layer records.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "view/layer_distribution.h"
#include "view/view_screen.h"

namespace layer_distribution_test {

using namespace viewtest;

namespace {

// A tool name record: the text length-prefixed in its 12 value bytes.

// Points go to the current layer until a layer record switches; a record
// naming the top layer keeps it, one above wraps to 0, halves round to even
// and a NaN names layer 0; other records are dropped; existing contents stay.
TEST(LayerDistribution, PointsFollowTheLayerRecords) {
  TViewScreen screen;
  TDefaultParamImage params;
  HighestLayer = 3;
  CurrentLayer = 1;
  WriteRecordFile(BuildLayerFileName(1), {Rec(11, 99, 99)});
  for (int n : {0, 2, 3}) WriteRecordFile(BuildLayerFileName(n), {});
  WriteRecordFile("IMPORT.TMP",
                  {Rec(11, 1, 1), Rec(10, 2, 2), Rec(13, 5, 0, 1), Rec(128, 3, 0), Rec(12, 3, 3, -1),
                   Rec(128, 4, 0), Rec(11, 4, 4), Rec(128, 2.5f, 0), Rec(10, 5, 5),
                   Rec(128, std::numeric_limits<float>::quiet_NaN(), 0), Rec(10, 6, 6), Rec(128, -7, 0),
                   Rec(10, 7, 7)});
  DistributeToLayerFiles("IMPORT.TMP");
  const struct { int layer; std::vector<float> xs; } expected[] = {
      {0, {4, 6, 7}}, {1, {99, 1, 2}}, {2, {5}}, {3, {3}}};
  for (const auto& e : expected) {
    const auto records = ReadRecordFile(BuildLayerFileName(e.layer));
    std::vector<float> xs;
    for (const auto& r : records) xs.push_back(float(r.x));
    EXPECT_EQ(xs, e.xs) << "layer " << e.layer;
  }
  EXPECT_EQ(float(ReadRecordFile(BuildLayerFileName(3))[0].z), -1.0f);
}

// More than one output block of points into one layer arrives whole and in order.
TEST(LayerDistribution, LongRunsArriveWhole) {
  TViewScreen screen;
  TDefaultParamImage params;
  HighestLayer = 1;
  CurrentLayer = 0;
  std::vector<TVectorRecord> in;
  for (int i = 0; i < 12001; ++i) in.push_back(Rec(10, float(i), 0));
  in.insert(in.begin() + 6000, Rec(128, 1, 0));
  WriteRecordFile(BuildLayerFileName(0), {});
  WriteRecordFile(BuildLayerFileName(1), {});
  WriteRecordFile("BIG.TMP", in);
  DistributeToLayerFiles("BIG.TMP");
  const auto a = ReadRecordFile(BuildLayerFileName(0));
  const auto b = ReadRecordFile(BuildLayerFileName(1));
  ASSERT_EQ(a.size(), 6000u);
  ASSERT_EQ(b.size(), 6001u);
  EXPECT_EQ(float(a.back().x), 5999.0f);
  EXPECT_EQ(float(b.front().x), 6000.0f);
  EXPECT_EQ(float(b.back().x), 12000.0f);
}

// A layer whose file does not exist yet gets one holding the points, which
// are not lost; the layers that had files keep them appended to.
TEST(LayerDistribution, MissingLayerFileIsCreated) {
  TViewScreen screen;
  TDefaultParamImage params;
  HighestLayer = 3;
  CurrentLayer = 0;
  WriteRecordFile(BuildLayerFileName(0), {Rec(11, 9, 9)});
  plat::DeleteFileByName(BuildLayerFileName(2));
  WriteRecordFile("IMPORT.TMP", {Rec(11, 1, 1), Rec(128, 2, 0), Rec(11, 2, 2), Rec(10, 3, 3)});
  DistributeToLayerFiles("IMPORT.TMP");
  EXPECT_EQ(ReadRecordFile(BuildLayerFileName(0)).size(), 2u);
  const auto created = ReadRecordFile(BuildLayerFileName(2));
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(float(created[1].x), 3.0f);
}

// A file that cannot be opened leaves the open's code 1001 (not a later
// read's or close's) and every layer file as it was.
TEST(LayerDistribution, UnreadableFileKeepsTheOpenFailure) {
  TViewScreen screen;
  TDefaultParamImage params;
  HighestLayer = 1;
  CurrentLayer = 0;
  WriteRecordFile(BuildLayerFileName(0), {Rec(11, 9, 9)});
  WriteRecordFile(BuildLayerFileName(1), {});
  plat::DeleteFileByName("GONE.TMP");
  ErrorCode = 0;
  DistributeToLayerFiles("GONE.TMP");
  EXPECT_EQ(ErrorCode, 1001);
  EXPECT_EQ(ReadRecordFile(BuildLayerFileName(0)).size(), 1u);
  EXPECT_TRUE(ReadRecordFile(BuildLayerFileName(1)).empty());
}

// With yes: an 11-character first piece loses its last character and a
// 3-character second piece follows: 13 characters naming the target
// layer's tool. A length byte that lies is cut to the record.
TEST(LayerDistribution, ToolNamesTakenWithYes) {
  TViewScreen screen("key y\n");
  TDefaultParamImage params;
  HighestLayer = 5;
  CurrentLayer = 0;
  WriteRecordFile("TOOLS.TMP", {Rec(128, 2, 0), NameRecord(152, "FRAESER 3MM"), NameRecord(153, "XYZ"),
                                Rec(128, 4, 0), NameRecord(152, "ABC"), NameRecord(153, std::string("D\0", 2))});
  DistributeToLayerFiles("TOOLS.TMP");
  EXPECT_EQ(ToolName(2), "FRAESER 3MXYZ");
  EXPECT_EQ(ToolName(2).size(), 13u);
  EXPECT_EQ(ToolName(4), "ABD") << "the final NUL is removed";
}

TEST(LayerDistribution, ToolNamesKeptWithNo) {
  TViewScreen screen("key n\n");
  TDefaultParamImage params;
  HighestLayer = 5;
  CurrentLayer = 0;
  const std::string before = ToolName(2);
  WriteRecordFile("TOOLS.TMP", {Rec(128, 2, 0), NameRecord(152, "FRAESER 3MM"), NameRecord(153, "XYZ")});
  DistributeToLayerFiles("TOOLS.TMP");
  EXPECT_EQ(ToolName(2), before);
}

}  // namespace

}  // namespace layer_distribution_test
