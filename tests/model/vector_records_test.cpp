// Vector records, vector files and point files.
#include "model/vector_records.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/arc_sampler_settings.h"
#include "support/data_file_folder.h"
#include "view/curves_to_lines.h"
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "model/tool_header_records.h"
#include "platform/files.h"
#include "frame/quiet_files.h"
#include "support/host_files.h"

namespace vector_records_test {

namespace {

using torvtest::ReadHostFile;

// Builds a record in field order: type, x, y, z. Leaving z out gives 0, which is also what a point
// record turns into when it is converted to a vector record.
TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// Gives a test its own working folder, and one array that is freed even when an assertion ends the
// test early. Code under test gets bare names such as "A.TMP", which resolve in the entered
// folder, while direct stream access goes through Host().
class VectorRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<torvtest::TDataFileFolder>();
    folder_ = work_->Path();
    // A fatal failure here keeps the test body from running, so no files are written outside the
    // folder.
    ASSERT_TRUE(work_->Entered());
    // This is a global that outlives a test. The conversion tests read it afterwards, so it has to
    // start from 0.
    QuietFileError = 0;
  }
  void TearDown() override {
    // This also runs for tests that never filled the array, so freeing must cope with an empty
    // one. A test that loads into a local array has to free that one itself.
    FreeVectorBuffer(array_);
    work_.reset();
  }
  std::string Host(const std::string& name) const { return folder_ + "/" + name; }
  void WriteVectors(const std::string& name, const std::vector<TVectorRecord>& records) const {
    torvtest::WriteVectorFile(Host(name), records);
  }
  std::string folder_;
  std::unique_ptr<torvtest::TDataFileFolder> work_;
  TVectorArray array_;
};

// --- records --------------------------------------------------------------------------------------------

TEST(VectorRecordLayout, FieldsSitAtTheirBytes) {
  // The record is 13 packed bytes: the type, then x, y and z as little-endian floats. For example
  // 1.0f is 0x3F800000 and appears as 00 00 80 3F, and the pen-up z of -10000 is 0xC61C4000,
  // stored as 00 40 1C C6.
  TVectorRecord record = Rec(kRecLinePoint, 1.0f, -2.0f, kPenUpZ);
  const uint8_t expected[13] = {0x0A, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x40, 0x1C, 0xC6};
  EXPECT_EQ(std::memcmp(&record, expected, 13), 0);
  // A point record is the same layout without z, 1 + 4 + 4 = 9 bytes, which is what lets the
  // conversions copy the first nine bytes unchanged.
  TPointRecord point{kRecContourStart, 0.5f, 4.0f};
  const uint8_t pointBytes[9] = {0x0B, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x40};
  EXPECT_EQ(std::memcmp(&point, pointBytes, 9), 0);
  // The four z bytes, at offset 9, can hold an integer in place of the float. Four different byte
  // values make a wrong byte order or offset visible.
  SetRecordZInt(record, 0x01020304);
  const uint8_t zBytes[4] = {0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&record) + 9, zBytes, 4), 0);
  EXPECT_EQ(GetRecordZInt(record), 0x01020304);
}

TEST(VectorRecordLayout, PenUpMark) {
  // The mark is a threshold and not one exact value: -10000 and anything below it, such as -10001,
  // lifts the pen, while -9999 still draws.
  EXPECT_TRUE(IsPenUpPoint(Rec(10, 1, 1, -10000.0f)));
  EXPECT_TRUE(IsPenUpPoint(Rec(10, 1, 1, -10001.0f)));
  EXPECT_FALSE(IsPenUpPoint(Rec(10, 1, 1, -9999.0f))) << "a line";
  EXPECT_FALSE(IsPenUpPoint(Rec(12, 1, 1, -10000.0f))) << "only line points carry the mark";
  // Every field starts non-zero, so a byte range that is not cleared shows up in the comparison.
  TVectorRecord empty = Rec(10, 1, 2, 3);
  ZeroVectorRecord(empty);
  const uint8_t zeros[13] = {};
  EXPECT_EQ(std::memcmp(&empty, zeros, 13), 0);
}

// --- tool path header ------------------------------------------------------------------------------------

TToolRecord ToolNamed(const std::string& name) {
  TToolRecord tool;
  // Zeroing first leaves no byte indeterminate, whichever fields the defaults go on to set.
  std::memset(&tool, 0, sizeof tool);
  SetToolRecordDefaults(tool, 12);
  // The name is a length-prefixed string: byte 0 holds the length and the characters follow from
  // byte 1 without a terminator. The length is not checked here, so callers must pass names that
  // fit the field.
  tool.name[0] = static_cast<uint8_t>(name.size());
  std::memcpy(&tool.name[1], name.data(), name.size());
  // The values set from here on all differ, so a header that puts two fields in each other's place
  // cannot pass the test.
  tool.plungeDepth = 3.5f;
  tool.clearanceHeight = 2.0f;
  tool.tipRadius = 0.25f;
  tool.angle = 30.0f;
  tool.ballRadius = 1.5f;
  tool.shankRadius = 3.0f;
  tool.feedXY = 20.0f;
  tool.feedZ = 5.0f;
  tool.spindleSpeed = 18000.0f;
  tool.toolLifePath = 99.0f;
  tool.changeStation = 7;
  return tool;
}

TEST(ToolHeader, BlockCarriesTheToolFieldByField) {
  TToolPathHeader header;
  // Two arguments do not come from the tool: 4 returns as the integer z of the fourth record, and
  // 40 as x of the tenth.
  BuildToolHeaderBlock(4, ToolNamed("V-Nut"), header, 40.0f);
  const uint8_t types[13] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157, 9};
  // The unary plus makes a copy of the packed field. The floats sit at odd offsets, and the test
  // macros take their arguments by reference, which must not be bound to an unaligned member. It
  // also makes the type byte print as a number.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(+header.records[i].type, types[i]) << "record " << i + 1;
  const TVectorRecord* r = header.records;
  EXPECT_EQ(GetRecordZInt(r[0]), 1);
  EXPECT_EQ(+r[0].x, 0.0f);
  EXPECT_EQ(+r[2].x, 1.0f);
  EXPECT_EQ(+r[3].x, 1.0f);
  EXPECT_EQ(GetRecordZInt(r[3]), 4);
  // The fifth record holds shank radius, tip radius and angle, in that order.
  EXPECT_EQ(+r[4].x, 3.0f);
  EXPECT_EQ(+r[4].y, 0.25f);
  EXPECT_EQ(+r[4].z, 30.0f);
  EXPECT_EQ(+r[5].x, 1.5f);
  // Here z is an integer again: the RGB value of colour number 12, the number ToolNamed passed to
  // the defaults.
  EXPECT_EQ(GetRecordZInt(r[5]), static_cast<int32_t>(GetColorNumberRgb(12)));
  EXPECT_EQ(+r[9].x, 40.0f);
  EXPECT_EQ(+r[9].z, 5.0f);
  // The eleventh record mixes the XY feed with plunge depth and clearance height; the Z feed sits
  // in the record before it.
  EXPECT_EQ(+r[10].x, 20.0f);
  EXPECT_EQ(+r[10].y, 3.5f);
  EXPECT_EQ(+r[10].z, 2.0f);
  EXPECT_EQ(+r[11].x, 18000.0f);
  EXPECT_EQ(+r[11].y, 99.0f);
  // The change station is an integer in the tool but is stored as a float here, unlike the integer
  // z of the first, fourth and sixth records.
  EXPECT_EQ(+r[11].z, 7.0f);
  // Only the first byte is 9 and the rest are zero, so the array serves twice: whole, it is an
  // empty record of type 9, and from its second byte on it is twelve zero bytes for the empty
  // payload of the ninth record.
  const uint8_t zeros[13] = {9};
  EXPECT_EQ(std::memcmp(&r[12], zeros, 13), 0);
  EXPECT_EQ(std::memcmp(&r[8].x, zeros + 1, 12), 0);
  // Name records: length byte 11, ten characters, a zero byte.
  const uint8_t* name1 = reinterpret_cast<const uint8_t*>(&r[6]);
  // Byte 0 is the record type, so the length is at byte 1, the ten characters at 2 to 11 and the
  // closing zero at 12, the last of the 13 bytes. "V-Nut" is filled up with five blanks.
  EXPECT_EQ(name1[1], 11);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name1 + 2), 10), "V-Nut     ");
  EXPECT_EQ(name1[12], 0);
}

TEST(ToolHeader, NamesReadBackFromTheirTwoRecords) {
  // Two records of ten characters give a joined name of exactly 20: shorter names are padded with
  // blanks and not trimmed on reading, and the name of 24 characters loses its last four.
  const struct { const char* name; const char* back; } cases[] = {
      {"ABCD", "ABCD                "},
      {"123456789012345678901234", "12345678901234567890"},
      {"", "                    "},
      {"0123456789", "0123456789          "},
  };
  for (const auto& c : cases) {
    TToolPathHeader header;
    BuildToolHeaderBlock(0, ToolNamed(c.name), header, 33.0f);
    EXPECT_EQ(JoinToolNameRecords(header.records[6], header.records[7]), c.back) << c.name;
  }
  TVectorRecord name1 = Rec(152, 0, 0), name2 = Rec(153, 0, 0);
  // The characters start at byte 2. The length byte before them stays 0, and "AB" is still read,
  // so the reader goes by the characters and stops at the zero even though more text follows it.
  std::memcpy(reinterpret_cast<uint8_t*>(&name1) + 2, "AB\0CDEFGHI", 10);
  EXPECT_EQ(JoinToolNameRecords(name1, name2), "AB") << "readers stop at a zero";
}

TEST_F(VectorRecordsTest, ToolPathFilesAreRecognisedByTheirHeader) {
  TToolPathHeader header;
  BuildToolHeaderBlock(2, ToolNamed("Fraeser"), header, 60.0f);
  const std::vector<TVectorRecord> block(header.records, header.records + 13);
  // The front records are taken by value, so each case gets its own list with the full 13-record
  // block behind it.
  auto withFront = [&](std::vector<TVectorRecord> front) {
    front.insert(front.end(), block.begin(), block.end());
    return front;
  };
  const TVectorRecord point = Rec(10, 1, 1);
  // One leading record of this type is skipped before the five possible header positions are
  // counted. A lead and four points put the header sixth in the file and it is still found. With
  // two leads the second one uses up a position, so the same four points push the header out of
  // reach.
  const TVectorRecord lead = Rec(132, 0, 0);
  const struct { const char* what; std::vector<TVectorRecord> records; bool path; } cases[] = {
      {"header first", withFront({}), true},
      {"after a lead record", withFront({lead}), true},
      {"at the fifth position", withFront({point, point, point, point}), true},
      {"at the fifth position after a lead", withFront({lead, point, point, point, point}), true},
      {"at the sixth position", withFront({point, point, point, point, point}), false},
      {"two lead records", withFront({lead, lead, point, point, point, point}), false},
      {"cut after six header records", std::vector<TVectorRecord>(block.begin(), block.begin() + 6), false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    WriteVectors("PATH.TMP", c.records);
    EXPECT_EQ(IsToolPathFile("PATH.TMP"), c.path) << c.what;
  }
  std::vector<TVectorRecord> swapped = block;
  // This exchanges types 150 and 151. All 13 records are still present, so the rejection rests on
  // their order alone.
  std::swap(swapped[4], swapped[5]);
  WriteVectors("PATH.TMP", swapped);
  EXPECT_FALSE(IsToolPathFile("PATH.TMP")) << "types out of order";
  std::vector<TVectorRecord> noName = block;
  // The seventh record is normally 152, the first half of the name. A correct run of six records
  // before it is not enough.
  noName[6].type = 153;
  WriteVectors("PATH.TMP", noName);
  EXPECT_FALSE(IsToolPathFile("PATH.TMP")) << "the name record must follow";
  EXPECT_FALSE(IsToolPathFile("MISSING.TMP"));
  // Neither a rejected file nor a missing one may raise an error, since the function answers a
  // question about files that may be anything.
  EXPECT_EQ(ErrorCode, 0);
}

// --- arrays ----------------------------------------------------------------------------------------------------

TEST_F(VectorRecordsTest, ArraysRoundTripAndAppend) {
  // Allocation alone makes the three slots part of what is written: the test fills them but sets
  // no count.
  ASSERT_TRUE(AllocVectorBuffer(array_, 3));
  EXPECT_EQ(array_.capacity, 3);
  array_.records[0] = Rec(11, 1, 2, -1003);
  array_.records[1] = Rec(10, 3, 4, kPenUpZ);
  array_.records[2] = Rec(13, 5, 1, -6.28f);
  WriteVectorBufferToFile("A.TMP", array_);
  AppendVectorBufferToFile("A.TMP", array_);
  TVectorArray loaded;
  LoadVectorFileToBuffer("A.TMP", loaded);
  ASSERT_EQ(loaded.count, 6);
  EXPECT_EQ(loaded.capacity, 6);
  // 39 bytes are three records of 13. The two halves are compared separately, the first from the
  // write and the second from the append.
  EXPECT_EQ(std::memcmp(loaded.records, array_.records, 39), 0);
  EXPECT_EQ(std::memcmp(loaded.records + 3, array_.records, 39), 0);
  // This array is local, so TearDown does not free it. Freeing also resets pointer, count and
  // capacity, which lets the same variable be loaded again below.
  FreeVectorBuffer(loaded);
  EXPECT_EQ(loaded.records, nullptr);
  EXPECT_EQ(loaded.count, 0);
  EXPECT_EQ(loaded.capacity, 0);

  WriteRecordArrayToFile("B.TMP", array_);
  AppendRecordArrayToFile("B.TMP", array_);
  LoadRecordArray("B.TMP", loaded);
  EXPECT_EQ(loaded.count, 6);
  FreeRecordArray(loaded);
  // The buffer and record-array functions must produce the same bytes, so files written by one
  // pair can be read by the other.
  EXPECT_EQ(ReadHostFile(Host("A.TMP")), ReadHostFile(Host("B.TMP")));
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(VectorRecordsTest, AnOddSizedFileLoadsNothing) {
  // 13 * 4 + 5 = 57 bytes: four whole records and a remainder. The size is no multiple of 13, so
  // even the four whole records are refused.
  std::ofstream(Host("ODD.TMP"), std::ios::binary) << std::string(13 * 4 + 5, '\x0a');
  LoadVectorFileToBuffer("ODD.TMP", array_);
  EXPECT_EQ(array_.count, 0);
  EXPECT_EQ(array_.records, nullptr);
  EXPECT_EQ(ErrorCode, 1010);
  EXPECT_NE(ReadHostFile(Host("MENUREC.TXT")).find("ODD.TMP"), std::string::npos);

  // The code stays set until someone clears it. Without this reset the second check would pass on
  // the error left by the first loader.
  ErrorCode = 0;
  LoadRecordArray("ODD.TMP", array_);
  EXPECT_EQ(array_.count, 0);
  EXPECT_EQ(ErrorCode, 1010);
}

TEST_F(VectorRecordsTest, QuietLoadsOfMissingFilesSayNothing) {
  // A missing file counts as empty and leaves no log file, whereas the same loader does report a
  // file of odd size.
  LoadRecordArray("MISSING.TMP", array_);
  EXPECT_EQ(array_.count, 0);
  EXPECT_EQ(CountVectorRecordsQuiet("MISSING.TMP"), 0);
  EXPECT_FALSE(std::filesystem::exists(Host("MENUREC.TXT")));
  EXPECT_FALSE(std::filesystem::exists(Host("transcript.txt")));
  WriteVectors("C.TMP", {Rec(10, 0, 0), Rec(10, 1, 1)});
  EXPECT_EQ(CountVectorRecordsQuiet("C.TMP"), 2);
}

// --- conversions --------------------------------------------------------------------------------------------------

TEST(RecordFileKinds, ByExtension) {
  // Kind 0 stands for 13-byte vector records, 1 for 9-byte point records and 2 for anything else.
  // Letter case does not matter, the last extension decides (B.TMP.PLI is 1), and a dot in a
  // folder name does not count (C:\D.TMP\E is 2).
  const struct { const char* name; int kind; } cases[] = {
      {"A.TMP", 0}, {"a.lg1", 0}, {"B.H2R", 1}, {"C:\\X\\B.PLI", 1}, {"B.TMP.PLI", 1},
      {"D.SLD", 2}, {"E", 2},     {"C:\\D.TMP\\E", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(GetRecordFileKind(c.name), c.kind) << c.name;
}

TEST_F(VectorRecordsTest, PointToVectorAndBackGivesTheSameBytes) {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
  const uint8_t types[] = {10, 11, 12, 13, 18, 27, 128};
  std::vector<TPointRecord> points;
  // 4500 records are 40500 bytes as points and 58500 as vectors. The braces evaluate left to
  // right, so type, x and y are drawn in a fixed order.
  for (int i = 0; i < 4500; ++i)
    points.push_back(TPointRecord{types[random() % 7], coordinate(random), coordinate(random)});
  const std::string bytes(reinterpret_cast<const char*>(points.data()), points.size() * 9);
  std::ofstream(Host("IN.H2R"), std::ios::binary) << bytes;

  CopyFileConvertingRecords("IN.H2R", "MID.TMP", 1);
  const std::string middle = ReadHostFile(Host("MID.TMP"));
  ASSERT_EQ(middle.size(), 4500u * 13);
  // Widening keeps the nine bytes of a point as they are and adds a z of four zero bytes, so
  // record i starts at i * 13 in one file and i * 9 in the other.
  for (size_t i = 0; i < 4500; ++i) {
    ASSERT_EQ(middle.compare(i * 13, 9, bytes, i * 9, 9), 0) << "record " << i;
    ASSERT_EQ(middle.compare(i * 13 + 9, 4, std::string(4, '\0')), 0) << "z of record " << i;
  }
  CopyFileConvertingRecords("MID.TMP", "OUT.PLI", 1);
  EXPECT_EQ(ReadHostFile(Host("OUT.PLI")), bytes);
  EXPECT_EQ(QuietFileError, 0);
}

TEST_F(VectorRecordsTest, ConversionsAppendWhenAsked) {
  WriteVectors("V.TMP", {Rec(11, 1, 2, 5), Rec(10, 3, 4, 6)});
  // The flags have opposite senses: this function appends on true, while CopyFileConvertingRecords
  // below appends on 0.
  ConvertVectorFileToPointFile("V.TMP", "P.H2R", false);
  ConvertVectorFileToPointFile("V.TMP", "P.H2R", true);
  // Two calls with two records of 9 bytes give 36; the z values 5 and 6 are dropped.
  EXPECT_EQ(std::filesystem::file_size(Host("P.H2R")), 36u);
  CopyFileConvertingRecords("V.TMP", "W.TMP", 1);
  CopyFileConvertingRecords("V.TMP", "W.TMP", 0);
  EXPECT_EQ(ReadHostFile(Host("W.TMP")), ReadHostFile(Host("V.TMP")) + ReadHostFile(Host("V.TMP")));
}

TEST_F(VectorRecordsTest, AnUnknownKindCopiesNothing) {
  WriteVectors("V.TMP", {Rec(11, 1, 2)});
  // The extension gives kind 2, which has no record size to convert to. The copy must be refused
  // before the target is emptied, so its old content has to survive.
  std::ofstream(Host("T.SLD")) << "keep";
  CopyFileConvertingRecords("V.TMP", "T.SLD", 1);
  EXPECT_EQ(QuietFileError, 1);
  EXPECT_EQ(ReadHostFile(Host("T.SLD")), "keep");
}

// --- extents --------------------------------------------------------------------------------------------------

TEST_F(VectorRecordsTest, FileExtentsCountLinePointsOnly) {
  // None of these types takes part in the extents, so the starting values remain: a box turned
  // inside out, with its minimum at 100000 and its maximum at -100000. Callers can recognise an
  // empty result by that.
  WriteVectors("E.TMP", {Rec(1, -900, -900), Rec(5, 900, 900), Rec(13, 50, 50, 1), Rec(150, 99, 99)});
  TExtentsPair pair;
  ComputeFileExtents("E.TMP", pair);
  EXPECT_EQ(+pair.minCorner.type, 1);
  EXPECT_EQ(+pair.minCorner.x, 100000.0f);
  EXPECT_EQ(+pair.minCorner.y, 100000.0f);
  EXPECT_EQ(+pair.maxCorner.type, 5);
  EXPECT_EQ(+pair.maxCorner.x, -100000.0f);
  EXPECT_EQ(+pair.maxCorner.y, -100000.0f);

  // Types 10, 11 and 12 do count. The second record gives the smallest x and largest y, the third
  // the largest x and smallest y, so both corners combine coordinates of different records.
  WriteVectors("F.TMP", {Rec(11, 1, 2), Rec(10, -3, 8), Rec(12, 5, -1, 40)});
  ComputeFileExtents("F.TMP", pair);
  EXPECT_EQ(+pair.minCorner.x, -3.0f);
  EXPECT_EQ(+pair.minCorner.y, -1.0f);
  EXPECT_EQ(+pair.maxCorner.x, 5.0f);
  EXPECT_EQ(+pair.maxCorner.y, 8.0f);
  EXPECT_EQ(AnyPointOutsideExtents("F.TMP", pair), 0) << "bounds are inclusive";
  TExtentsPair smaller = pair;
  // The point (-3, 8) now lies 0.1 above the box, which is enough to count as outside.
  smaller.maxCorner.y = 7.9f;
  EXPECT_EQ(AnyPointOutsideExtents("F.TMP", smaller), 1);

  // Growing moves every side outward by 1, from -3..5 by -1..8 to -4..6 by -2..9.
  GrowExtents(pair, 1.0f);
  EXPECT_EQ(+pair.minCorner.x, -4.0f);
  EXPECT_EQ(+pair.maxCorner.y, 9.0f);
  // Merging picks the extreme per axis, so each corner of the result takes one coordinate from
  // each box: the minimum is (-10, -2) and the maximum (6, 20).
  TExtentsPair other{{1, -10, 0}, {5, 0, 20}}, merged;
  MergeExtents(pair, other, merged);
  EXPECT_EQ(+merged.minCorner.x, -10.0f);
  EXPECT_EQ(+merged.minCorner.y, -2.0f);
  EXPECT_EQ(+merged.maxCorner.x, 6.0f);
  EXPECT_EQ(+merged.maxCorner.y, 20.0f);
  TVectorExtentsPair vectorPair;
  ClearVectorExtents(vectorPair);
  EXPECT_EQ(+vectorPair.minCorner.x, 100000.0f);
  EXPECT_EQ(+vectorPair.maxCorner.y, -100000.0f);
  EXPECT_EQ(+vectorPair.maxCorner.z, 0.0f);
}

// --- records by meaning under maps -------------------------------------------------------------------------------

struct TArcPoints { double cx, cy, ex, ey; };

// Centre and end point of an arc record that starts at (px, py).
TArcPoints ArcPoints(double px, double py, const TVectorRecord& arc) {
  // An arc record stores no centre: x is the radius, y the start angle and z the signed sweep, so
  // its position comes from the point before it. Starting at (5, 0) with radius 5, angle 0 and a
  // sweep of a quarter turn, the centre is (0, 0) and the end (0, 5).
  const double cx = px - arc.x * std::cos(arc.y), cy = py - arc.x * std::sin(arc.y);
  return {cx, cy, cx + arc.x * std::cos(arc.y + arc.z), cy + arc.x * std::sin(arc.y + arc.z)};
}

TEST(RecordMaps, ArcsKeepTheirGeometryUnderMirrorsAndUniformScales) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> any(-50.0, 50.0), angle(0.0, 6.28), sweep(-6.28, 6.28);
  const double factors[] = {1.0, -1.0, 2.5, -0.5};
  for (int trial = 0; trial < 200; ++trial) {
    const double px = any(random), py = any(random);
    const TVectorRecord arc = Rec(kRecArc, float(1.0 + std::fabs(any(random))), float(angle(random)),
                                  float(sweep(random)));
    // Both factors have the same size and differ at most in sign. Unequal sizes would turn the
    // circle into an ellipse, which a single radius cannot describe.
    const double fx = factors[random() % 4], fy = (random() % 2 ? 1.0 : -1.0) * std::fabs(fx);
    const double bx = any(random), by = any(random);
    TVectorRecord mapped = arc;
    MapRecordAxes(mapped, fx, bx, fy, by);
    const TArcPoints before = ArcPoints(px, py, arc);
    // The start point is mapped by plain arithmetic and the rest is rebuilt from the mapped
    // record. If radius, angle or sweep were mapped wrongly, the centre or end would miss the
    // directly mapped one.
    const TArcPoints after = ArcPoints(fx * px + bx, fy * py + by, mapped);
    ASSERT_NEAR(after.cx, fx * before.cx + bx, 1e-3) << trial;
    ASSERT_NEAR(after.cy, fy * before.cy + by, 1e-3) << trial;
    ASSERT_NEAR(after.ex, fx * before.ex + bx, 1e-3) << trial;
    ASSERT_NEAR(after.ey, fy * before.ey + by, 1e-3) << trial;
    // The start angle must come back within one full turn; the upper limit lies slightly above 2
    // pi to leave room for float rounding.
    ASSERT_GE(+mapped.y, 0.0f);
    ASSERT_LT(+mapped.y, 6.2832f);
  }
}

// A curve through points takes its end directions from the marks that open
// and close it (17): moved, scaled, mirrored or turned with the drawing, the
// curve is the curve moved, point for point (a quarter turn keeps the
// sampling steps).
TEST(RecordMaps, CurvesThroughPointsKeepTheirShape) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> curve = {Rec(11, 0, 0, 0), Rec(17, -3, 1, 0), Rec(18, 5, 5, 0), Rec(18, 10, 0, 0),
                                            Rec(17, 13, 2, 0)};
  const std::vector<TVectorRecord> drawn = DrawingRecordsAsLines(curve);
  // Five records go in, so more than six coming out shows that the curve was really sampled and
  // not passed through.
  ASSERT_GT(drawn.size(), 6u);
  struct TCase {
    double fx, bx, fy, by, turn;
  } cases[] = {{1, 100, 1, 50, 0}, {2, 0, 2, 0, 0}, {-1, 5, 1, 0, 0}, {1, 0, 1, 0, M_PI / 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.fx);
    // A non-zero turn selects the rotation about (1, 2) and ignores the factors and offsets of the
    // case.
    auto map = [&](TVectorRecord r) {
      if (c.turn != 0) RotateRecordAbout(r, 1, 2, c.turn);
      else MapRecordAxes(r, c.fx, c.bx, c.fy, c.by);
      return r;
    };
    std::vector<TVectorRecord> moved;
    for (const TVectorRecord& r : curve) moved.push_back(map(r));
    const std::vector<TVectorRecord> got = DrawingRecordsAsLines(moved);
    // The loop below indexes both lists together, so a differing count has to end the test here.
    ASSERT_EQ(got.size(), drawn.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // Mapping the drawn lines must give the same points as drawing the mapped records.
      const TVectorRecord want = map(drawn[i]);
      EXPECT_NEAR(+got[i].x, +want.x, 2e-3) << i;
      EXPECT_NEAR(+got[i].y, +want.y, 2e-3) << i;
    }
  }
}

TEST(RecordMaps, ArcsTurnWithTheirPoints) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> any(-50.0, 50.0), angle(0.0, 6.28), sweep(-6.28, 6.28);
  for (int trial = 0; trial < 200; ++trial) {
    const TVectorRecord arc = Rec(kRecArc, float(1.0 + std::fabs(any(random))), float(angle(random)),
                                  float(sweep(random)));
    TVectorRecord start = Rec(kRecLinePoint, float(any(random)), float(any(random)));
    const double cx = any(random), cy = any(random), turn = sweep(random);
    const TArcPoints before = ArcPoints(start.x, start.y, arc);
    // The centre is also turned as a record of its own, which gives a reference for the one
    // rebuilt from the turned arc. Its z is a direction, which a mirror would flip but a rotation
    // must leave at 1.
    TVectorRecord turned = arc, centre = Rec(kRecArcCentre, float(before.cx), float(before.cy), 1.0f);
    RotateRecordAbout(turned, cx, cy, turn);
    RotateRecordAbout(start, cx, cy, turn);
    RotateRecordAbout(centre, cx, cy, turn);
    const TArcPoints after = ArcPoints(start.x, start.y, turned);
    ASSERT_NEAR(after.cx, +centre.x, 1e-3) << trial;
    ASSERT_NEAR(after.cy, +centre.y, 1e-3) << trial;
    ASSERT_EQ(+centre.z, 1.0f) << "turning keeps the direction";
  }
}

// A point at parameter t of the elliptic arc (21) on radii (20) that starts
// at (px, py): the centre lies at start - (rx cos a, ry sin a).
void EllipsePoint(double px, double py, const TVectorRecord& radii, const TVectorRecord& arc, double t, double& x,
                  double& y) {
  const double cx = px - radii.x * std::cos(double(arc.x)), cy = py - radii.y * std::sin(double(arc.x));
  x = cx + radii.x * std::cos(double(arc.x) + t);
  y = cy + radii.y * std::sin(double(arc.x) + t);
}

// Ellipse records turn exactly by quarter turns (the radii swap on odd
// ones) and on equal radii by any angle: every point of the turned arc is the
// turned point of the old one.
TEST(RecordMaps, EllipsesTurnByQuarterTurnsAndCirclesByAnyAngle) {
  // The cases include negative turns, more than a full turn (5 * q) and 1.5707964, a quarter turn
  // rounded to float precision, which must still swap the radii.
  const double q = kTwoPi / 4;
  const struct {
    double angle;
    float rx, ry;
  } cases[] = {{q, 10, 4}, {2 * q, 10, 4}, {3 * q, 10, 4}, {-q, 10, 4}, {1.5707964, 10, 4}, {5 * q, 3, 7},
               {0.5, 6, 6}, {-2.1, 6, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    TVectorRecord start = Rec(kRecContourStart, 3, -2);
    TVectorRecord radii{kRecEllipseRadii, c.rx, c.ry, 0}, arc{kRecEllipticArc, 0.7f, 4.0f, 0};
    const TVectorRecord oldStart = start, oldRadii = radii, oldArc = arc;
    const double cx = -4, cy = 9;
    // Each record is turned without sight of the others, yet they must fit together afterwards. A
    // quarter turn takes (rx cos a, ry sin a) to (-ry sin a, rx cos a), which equals (ry cos(a +
    // q), rx sin(a + q)): the radii swap and the start parameter advances by the turn.
    for (TVectorRecord* r : {&start, &radii, &arc}) RotateRecordAbout(*r, cx, cy, c.angle);
    EXPECT_EQ(+arc.y, +oldArc.y) << "the sweep stays";
    // Steps of 0.5 are exact in binary, so the loop does reach 4.0, the end of the sweep.
    for (double t = 0; t <= 4.0; t += 0.5) {
      double x0, y0, x1, y1;
      EllipsePoint(oldStart.x, oldStart.y, oldRadii, oldArc, t, x0, y0);
      EllipsePoint(start.x, start.y, radii, arc, t, x1, y1);
      const double wantX = cx + (x0 - cx) * std::cos(c.angle) - (y0 - cy) * std::sin(c.angle);
      const double wantY = cy + (x0 - cx) * std::sin(c.angle) + (y0 - cy) * std::cos(c.angle);
      EXPECT_NEAR(x1, wantX, 1e-3) << t;
      EXPECT_NEAR(y1, wantY, 1e-3) << t;
    }
  }
}

TEST(RecordMaps, QuarterTurnsAndUnequalEllipses) {
  const double q = kTwoPi / 4;
  const struct {
    double angle;
    // The result is 0 to 3, or -1 if the angle is no quarter turn. -q counts as 3 and 9 * q as 1.
    // The rounded 1.5707964 is off by less than 1e-7 and accepted, an error of 1e-4 is not; NaN,
    // infinity and 1e300 also give -1.
    int64_t quarters;
  } turns[] = {{0, 0}, {q, 1}, {1.5707964, 1}, {-1.5707964, 3}, {2 * q, 2}, {-q, 3}, {9 * q, 1},
               {0.5, -1}, {q + 1e-4, -1}, {NAN, -1}, {INFINITY, -1}, {1e300, -1}};
  for (const auto& t : turns) EXPECT_EQ(CountQuarterTurns(t.angle), t.quarters) << t.angle;
  // Radii are compared by size without their sign, so 5 and -5 still make a circle.
  const TVectorRecord circle[] = {Rec(kRecContourStart, 0, 0), {kRecEllipseRadii, 5, -5, 0}};
  const TVectorRecord ellipse[] = {Rec(kRecContourStart, 0, 0), {kRecEllipseRadii, 5, 4, 0}};
  const TVectorRecord lines[] = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 4)};
  EXPECT_FALSE(HoldsUnequalEllipse(circle, 2));
  EXPECT_TRUE(HoldsUnequalEllipse(ellipse, 2));
  EXPECT_FALSE(HoldsUnequalEllipse(lines, 2));
  // With a count of 1 the search ends before the radii record, so the ellipse is not seen.
  EXPECT_FALSE(HoldsUnequalEllipse(ellipse, 1));
}

TEST(RecordMaps, EachTypeByItsMeaning) {
  // Mirror in x about 0: x' = -x.
  const struct { TVectorRecord in; TVectorRecord out; } cases[] = {
      {Rec(10, 3, 4, kPenUpZ), Rec(10, -3, 4, kPenUpZ)},
      {Rec(11, 3, 4, -1003), Rec(11, -3, 4, -1003)},
      {Rec(14, 1, 2), Rec(14, -1, 2)},
      {Rec(16, 1, 2), Rec(16, -1, 2)},
      {Rec(19, 1, 2, 1), Rec(19, -1, 2, 0)},
      {Rec(19, 1, 2, 0), Rec(19, -1, 2, 1)},
      {Rec(19, 1, 2, 2.5f), Rec(19, -1, 2, -2.5f)},
      {Rec(20, 4, 2), Rec(20, 4, 2)},
      {Rec(128, 3, 0), Rec(128, 3, 0)},
      {Rec(131, 1, 2, 3), Rec(131, 1, 2, 3)},
      {Rec(150, 1, 2, 3), Rec(150, 1, 2, 3)},
      {Rec(1, 1, 2), Rec(1, 1, 2)},
      {Rec(22, 1, 2, 3), Rec(22, 1, 2, 3)},
  };
  // Positions move while a z that carries a mark, such as -1003 or the pen-up value, stays. Type
  // 19 reverses its direction: 1 and 0 change places, and another value such as 2.5 is negated.
  // Radii and the types that hold no position must come back byte for byte.
  for (const auto& c : cases) {
    TVectorRecord record = c.in;
    MapRecordAxes(record, -1.0, 0.0, 1.0, 0.0);
    EXPECT_EQ(std::memcmp(&record, &c.out, 13), 0) << "type " << int(+c.in.type);
  }
  TVectorRecord radii = Rec(20, 4, 2);
  // Radii take the size of the factor and drop its sign: 4 * 2 = 8 and 2 * 3 = 6.
  MapRecordAxes(radii, -2.0, 0.0, 3.0, 0.0);
  EXPECT_EQ(+radii.x, 8.0f);
  EXPECT_EQ(+radii.y, 6.0f);
  TVectorRecord elliptic = Rec(21, 0.5f, 1.0f);
  // Mirroring in y turns parameter t into -t, so the start 0.5 becomes 2 pi - 0.5, about 5.783,
  // and the sweep changes sign.
  MapRecordAxes(elliptic, 1.0, 0.0, -1.0, 0.0);
  EXPECT_NEAR(+elliptic.x, 6.283185307 - 0.5, 1e-6);
  EXPECT_EQ(+elliptic.y, -1.0f);
}

}  // namespace

}  // namespace vector_records_test
