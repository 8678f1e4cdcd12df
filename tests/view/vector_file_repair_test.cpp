// Repair of impossible values in vector and layer files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "frame/math_constants.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "platform/files.h"
#include "view/vector_file_repair.h"
#include "view/view_screen.h"

namespace vector_file_repair_test {

using namespace viewtest;

namespace {

float FloatOfBits(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const float kHuge = FloatOfBits(0x7F000000u);  // exponent 254: finite, but impossible

class VectorFileRepair : public ::testing::Test {
 protected:
  TViewScreen screen_;
};

// Each row: a record before and after, and the repairs counted.
TEST_F(VectorFileRepair, RecordTable) {
  const float a7 = float(std::fmod(7.0, kTwoPi));
  const struct { TVectorRecord in, out; int repairs; } cases[] = {
      {Rec(10, kNaN, 5, 1), Rec(10, 0, 5, 1), 1},
      {Rec(11, 100001, -100001, 100000), Rec(11, 0, 0, 100000), 2},
      {Rec(12, kHuge, -kInf, 3), Rec(12, 0, 0, 3), 2},
      {Rec(13, 4, 7, -7), Rec(13, 4, a7, -a7), 2},
      {Rec(13, 4, float(kTwoPi) - 0.001f, kNaN), Rec(13, 4, float(kTwoPi) - 0.001f, 0), 1},
      // The remainder of this angle rounds up to the float above 2 pi: it takes one turn more.
      {Rec(13, 4, 1.14887594e16f, 0), Rec(13, 4, float(std::fmod(double(float(kTwoPi)), kTwoPi)), 0), 1},
      // A whole circle as the arc commands write it (360 degrees, the float
      // nearest 2 pi, which lies above 2 pi) keeps its sweep either way round.
      {Rec(13, 10, 0, float(kTwoPi)), Rec(13, 10, 0, float(kTwoPi)), 0},
      {Rec(13, 10, float(kTwoPi), -float(kTwoPi)), Rec(13, 10, float(kTwoPi), -float(kTwoPi)), 0},
      {Rec(128, 51, 0), Rec(128, 0, 0), 1},
      {Rec(128, -1, 0), Rec(128, -1, 0), 0},
      {Rec(128, kNaN, 0), Rec(128, 0, 0), 1},
      {Rec(132, 725, 1, 2), Rec(132, 5, 1, 2), 1},
      {Rec(133, 4, 101, 200000), Rec(133, 0, 0, 0), 3},
      {Rec(133, 3, 100, 5), Rec(133, 3, 100, 5), 0},
      {Rec(157, -1, 1000000, 10000), Rec(157, 0, 0, 0), 3},
      {Rec(157, 24000, 999999, 9999), Rec(157, 24000, 999999, 9999), 0},
      {Rec(151, kInf, 2, kNaN), Rec(151, 0, 2, kNaN), 1},  // z is the colour: untouched
      {Rec(20, kNaN, 1e9f, kInf), Rec(20, kNaN, 1e9f, kInf), 0},  // not a tested type
  };
  for (const auto& c : cases) {
    TVectorRecord r = c.in;
    EXPECT_EQ(RepairVectorRecord(r), c.repairs) << "type " << int(c.in.type) << " x " << c.in.x;
    EXPECT_EQ(memcmp(&r, &c.out, sizeof r), 0) << "type " << int(c.in.type) << ": " << r.x << " " << r.y << " " << r.z;
  }
  // Headers (1, 7): a negative z integer becomes 0.
  TVectorRecord header = Rec(7, 1, 2);
  SetRecordZInt(header, -3);
  EXPECT_EQ(RepairVectorRecord(header), 1);
  EXPECT_EQ(GetRecordZInt(header), 0);
  SetRecordZInt(header, 4);
  EXPECT_EQ(RepairVectorRecord(header), 0);
}

// The layer files at start: NaN x, an arc start angle of 7 and layer record
// 51 are repaired in place across a block boundary; other records keep their
// bytes; the files above the highest layer are not touched.
TEST_F(VectorFileRepair, LayerFilesRepairedInPlace) {
  HighestLayer = 2;
  std::vector<TVectorRecord> big(5003, Rec(10, 1, 2, 3));
  big[0] = Rec(11, kNaN, 0);
  big[5001] = Rec(13, 2, 7, 1);
  WriteRecordFile(BuildLayerFileName(0), big);
  WriteRecordFile(BuildLayerFileName(2), {Rec(128, 51, 0), Rec(10, 4, 5)});
  WriteRecordFile("Layer3.TMP", {Rec(128, 51, 0)});
  int32_t count = 0;
  RepairLayerFiles(count);
  EXPECT_EQ(count, 3);
  const auto layer0 = ReadRecordFile(BuildLayerFileName(0));
  ASSERT_EQ(layer0.size(), 5003u);
  EXPECT_EQ(float(layer0[0].x), 0.0f);
  EXPECT_FLOAT_EQ(float(layer0[5001].y), float(7.0 - kTwoPi));
  EXPECT_EQ(float(layer0[5002].x), 1.0f);
  EXPECT_EQ(float(layer0[4999].z), 3.0f);
  const auto layer2 = ReadRecordFile(BuildLayerFileName(2));
  ASSERT_EQ(layer2.size(), 2u);
  EXPECT_EQ(float(layer2[0].x), 0.0f);
  EXPECT_EQ(float(layer2[1].y), 5.0f);
  EXPECT_EQ(float(ReadRecordFile("Layer3.TMP")[0].x), 51.0f) << "above the highest layer";
  RepairLayerFiles(count);
  EXPECT_EQ(count, 0) << "a second run finds nothing";
}

uint8_t ConfirmEscape() { return 1; }

// A confirmed Esc after the first block stops the repair with -1.
TEST_F(VectorFileRepair, EscapeStops) {
  HighestLayer = 1;
  WriteRecordFile(BuildLayerFileName(0), {Rec(128, 51, 0)});
  WriteRecordFile(BuildLayerFileName(1), {Rec(128, 51, 0)});
  uint8_t (*saved)() = ModelUiDoor.checkEscape;
  ModelUiDoor.checkEscape = ConfirmEscape;
  int32_t count = 0;
  RepairLayerFiles(count);
  ModelUiDoor.checkEscape = saved;
  EXPECT_EQ(count, -1);
  EXPECT_EQ(float(ReadRecordFile(BuildLayerFileName(0))[0].x), 0.0f) << "the block read before the Esc is written";
  EXPECT_EQ(float(ReadRecordFile(BuildLayerFileName(1))[0].x), 51.0f) << "the loop stops at the Esc";
}

// A full disk while a block goes back: only the repairs written are
// counted and the repair stops, so neither a block is read twice nor one
// written where it was not read. Each row: the free bytes, then the count
// and whether record 0 (first block) and record 5001 (second) are repaired.
TEST_F(VectorFileRepair, AShortWriteCountsOnlyWhatWentBack) {
  const struct { int64_t freeBytes; int32_t count; bool first, second; } cases[] = {
      {0, 0, false, false},
      {int64_t(10) * kVectorRecordSize, 1, true, false},
  };
  for (const auto& c : cases) {
    std::vector<TVectorRecord> big(5003, Rec(10, 1, 2, 3));
    big[0] = Rec(11, kNaN, 0);
    big[5001] = Rec(128, 51, 0);
    WriteRecordFile("FULL.TMP", big);
    const int64_t saved = plat::gDiskBytesLeft;
    plat::gDiskBytesLeft = c.freeBytes;
    int32_t count = -5;
    RepairVectorFile("FULL.TMP", count);
    plat::gDiskBytesLeft = saved;
    EXPECT_EQ(count, c.count) << c.freeBytes;
    const auto after = ReadRecordFile("FULL.TMP");
    ASSERT_EQ(after.size(), big.size()) << c.freeBytes;
    EXPECT_EQ(std::isnan(float(after[0].x)), !c.first) << c.freeBytes;
    EXPECT_EQ(float(after[5001].x), c.second ? 0.0f : 51.0f) << c.freeBytes;
    for (size_t i = 1; i < after.size(); ++i) {
      if (i == 5001) continue;
      ASSERT_EQ(memcmp(&after[i], &big[i], sizeof big[i]), 0) << c.freeBytes << " record " << i;
    }
  }
}

// A file that cannot be opened repairs nothing and keeps the open's code
// 1001, not the code of a close of the unopened file.
TEST_F(VectorFileRepair, UnreadableFileKeepsTheOpenFailure) {
  plat::DeleteFileByName("GONE.TMP");
  ErrorCode = 0;
  int32_t count = -5;
  RepairVectorFile("GONE.TMP", count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ErrorCode, 1001);
}

}  // namespace

}  // namespace vector_file_repair_test
