// Whole-file record operations.
#include "model/record_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "frame/math_constants.h"
#include "support/data_file_folder.h"
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "model/model_hooks.h"
#include "model/vector_records.h"
#include "platform/files.h"

namespace record_files_test {

namespace {

using torvtest::ReadHostFile;

// The fixture adds nothing to the data file folder. The tests share a naming rule: .TMP files hold
// vector records of 13 bytes, .H2R and .PLI files hold point records without a z.
class RecordFilesTest : public torvtest::DataFileFolderTest {};

// Builds a vector record in one expression. Leaving z out stores plain zero, which matters where a
// result is compared byte for byte.
TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// Compares the 13 stored bytes: one for the type and four for each of the three floats. This is
// stricter than comparing values, since 0.0 and -0.0 are equal as floats but differ here.
bool SameBytes(const TVectorRecord& a, const TVectorRecord& b) { return std::memcmp(&a, &b, 13) == 0; }

// --- extents ------------------------------------------------------------------------------------

TEST_F(RecordFilesTest, ExtentsOfAnEmptyFileAreZero) {
  WriteVectors("EMPTY.TMP", {});
  TVectorExtentsPair pair;
  ReadFileExtents("EMPTY.TMP", pair);
  // The corner types 1 and 5 are filled in even though no head was read. The unary plus makes a
  // temporary, because gtest takes its arguments by reference and a float in a packed 13-byte
  // record cannot be bound to one; it also prints a type byte as a number.
  EXPECT_EQ(+pair.minCorner.type, 1);
  EXPECT_EQ(+pair.maxCorner.type, 5);
  EXPECT_EQ(+pair.minCorner.x, 0.0f);
  EXPECT_EQ(+pair.minCorner.y, 0.0f);
  EXPECT_EQ(+pair.maxCorner.x, 0.0f);
  EXPECT_EQ(+pair.maxCorner.y, 0.0f);
}

TEST_F(RecordFilesTest, AWideStoredHeadIsTakenAsItIs) {
  // The head says (0,0) to (100,50), while both points lie far outside it. A scan would give a
  // maximum of (600,700), so a result of (100,50) proves that the points were not looked at.
  WriteVectors("HEAD.TMP", {Rec(1, 0, 0), Rec(5, 100, 50), Rec(11, 500, 500), Rec(10, 600, 700)});
  TVectorExtentsPair pair;
  ReadFileExtents("HEAD.TMP", pair);
  EXPECT_EQ(+pair.minCorner.x, 0.0f);
  EXPECT_EQ(+pair.maxCorner.x, 100.0f);
  EXPECT_EQ(+pair.maxCorner.y, 50.0f);
}

TEST_F(RecordFilesTest, ANarrowStoredHeadIsRescanned) {
  // The head is only 0.05 wide, so the points decide. Types 11, 10 and 12 give x from -5 to 7 and
  // y from -4 to 9. The records of type 13 and 150 carry 99 in every field, so counting either of
  // them would show at once.
  WriteVectors("NARROW.TMP", {Rec(1, 0, 0), Rec(5, 0.05f, 50), Rec(11, -5, 2, -1003), Rec(10, 7, 9, kPenUpZ),
                              Rec(12, 3, -4, 5), Rec(10, 1, 1, 0), Rec(13, 99, 99, 99), Rec(150, 99, 99, 99)});
  TVectorExtentsPair pair;
  ReadFileExtents("NARROW.TMP", pair);
  EXPECT_EQ(+pair.minCorner.type, 1);
  EXPECT_EQ(+pair.maxCorner.type, 5);
  EXPECT_EQ(+pair.minCorner.x, -5.0f);
  EXPECT_EQ(+pair.minCorner.y, -4.0f);
  EXPECT_EQ(+pair.maxCorner.x, 7.0f);
  EXPECT_EQ(+pair.maxCorner.y, 9.0f);
  // Heights only: neither the contour mark nor the pen-up flag is a height.
  EXPECT_EQ(+pair.minCorner.z, 0.0f);
  // The 5 comes from the type 12 record and the minimum of 0 from the last point.
  EXPECT_EQ(+pair.maxCorner.z, 5.0f);
}

TEST_F(RecordFilesTest, PointFileExtentsAreScanned) {
  // The type 12 record at (50,50) would set both maxima if it counted. Without it x runs from -1
  // to 2 and y up to 8. In a vector file the same type does count.
  WritePoints("P.PLI", {TPointRecord{11, 2, 3}, TPointRecord{10, -1, 8}, TPointRecord{12, 50, 50}});
  TVectorExtentsPair pair;
  ReadFileExtents("P.PLI", pair);
  EXPECT_EQ(+pair.minCorner.x, -1.0f);
  EXPECT_EQ(+pair.maxCorner.x, 2.0f) << "type 12 does not count in point files";
  EXPECT_EQ(+pair.maxCorner.y, 8.0f);
}

// --- copy and append ---------------------------------------------------------------------------------

std::vector<TVectorRecord> ToolPathSource() {
  // Nineteen records: head, attributes, a station of type 157, four drawn records, a layer, an
  // empty record and a closing type 9. The expected counts in the copy tests depend on this mix,
  // so a record added here changes them.
  return {Rec(1, 0, 0),   Rec(5, 10, 10), Rec(6, 1, 0),        Rec(7, 1, 0),        Rec(150, 2, 0, 90),
          Rec(151, 0, 0), Rec(152, 0, 0), Rec(153, 0, 0),      Rec(154, 0, 0),      Rec(155, 40, 0, 1),
          Rec(156, 2, 3, 4), Rec(157, 12000, 0, 7), Rec(11, 1, 2, -1003), Rec(10, 3, 4, 0),  Rec(12, 5, 6, -2),
          Rec(13, 5, 0, 3.14f), Rec(128, 3, 0),  Rec(0, 0, 0),        Rec(9, 0, 0)};
}

TEST_F(RecordFilesTest, CopyingToAPointFileDropsHeadersAndKeepsTheStation) {
  WriteVectors("PATH.TMP", ToolPathSource());
  // Thirteen of the nineteen records have no place in a point file. Type 157 is converted: its z
  // of 7 becomes the x of a 128 record, and its x of 12000 is lost. The other five keep their type
  // and order.
  CopyOrAppendRecordFile("PATH.TMP", "OUT.H2R", kCopyNew, 0);
  const std::vector<TPointRecord> out = ReadPoints("OUT.H2R");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(+out[0].type, 128) << "the tool's change station travels as a layer record";
  EXPECT_EQ(+out[0].x, 7.0f);
  EXPECT_EQ(+out[0].y, 0.0f);
  EXPECT_EQ(+out[1].type, 11);
  EXPECT_EQ(+out[1].x, 1.0f);
  EXPECT_EQ(+out[2].type, 10);
  EXPECT_EQ(+out[3].type, 12);
  EXPECT_EQ(+out[4].type, 13);
  EXPECT_EQ(+out[5].type, 128);
  EXPECT_EQ(+out[5].x, 3.0f);

  // The layer filter goes by the type in the source, not by the type written. The station is 157
  // when it is tested and becomes 128 afterwards, so it survives, while the real 128 record goes:
  // six records become five.
  CopyOrAppendRecordFile("PATH.TMP", "NOLAYERS.PLI", kCopyNew | kCopyDropLayers, 0);
  const std::vector<TPointRecord> noLayers = ReadPoints("NOLAYERS.PLI");
  ASSERT_EQ(noLayers.size(), 5u);
  EXPECT_EQ(+noLayers[4].type, 13) << "the layer record of the source is dropped";
  EXPECT_EQ(+noLayers[0].type, 128) << "a converted station is kept";
}

TEST_F(RecordFilesTest, CopyingVectorFilesKeepsEveryRecordButEmptyOnes) {
  const std::vector<TVectorRecord> source = ToolPathSource();
  WriteVectors("PATH.TMP", source);
  CopyOrAppendRecordFile("PATH.TMP", "COPY.TMP", kCopyNew, 0);
  const std::vector<TVectorRecord> copy = ReadVectors("COPY.TMP");
  ASSERT_EQ(copy.size(), source.size() - 1);
  // j moves on only for records that are kept, so the comparison steps over the empty record in
  // the source and still checks the order of the rest.
  for (size_t i = 0, j = 0; i < source.size(); ++i) {
    if (source[i].type == 0) continue;
    EXPECT_TRUE(SameBytes(copy[j++], source[i])) << "record " << i;
  }
}

TEST_F(RecordFilesTest, AppendingWithoutAttributesKeepsTheTargetsHead) {
  WriteVectors("TARGET.TMP", {Rec(1, -1, -1), Rec(5, 1, 1), Rec(10, 0, 0)});
  WriteVectors("PATH.TMP", ToolPathSource());
  // Without kCopyNew the source goes behind the three records already there. The flag filters the
  // source alone, which is why the target's own types 1 and 5 survive. Of the nineteen source
  // records fourteen are dropped; the station is among them, since a vector target needs no
  // conversion.
  CopyOrAppendRecordFile("PATH.TMP", "TARGET.TMP", kCopyDropAttributes, 0);
  const std::vector<TVectorRecord> out = ReadVectors("TARGET.TMP");
  ASSERT_EQ(out.size(), 3u + 5u);
  EXPECT_EQ(+out[0].type, 1);
  EXPECT_EQ(+out[0].x, -1.0f);
  EXPECT_EQ(+out[1].type, 5);
  const uint8_t appended[5] = {11, 10, 12, 13, 128};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(+out[3 + i].type, appended[i]);
  EXPECT_EQ(+out[3].z, -1003.0f) << "contour marks are kept";
}

TEST_F(RecordFilesTest, PointRecordsBecomeVectorRecordsWithZeroZ) {
  // A point record has no z to hand on, so the copy must write a zero. The byte comparison below
  // would catch leftovers from the buffer in those four bytes.
  WritePoints("P.H2R", {TPointRecord{11, 1, 2}, TPointRecord{10, 3, 4}});
  CopyOrAppendRecordFile("P.H2R", "V.TMP", kCopyNew, 0);
  const std::vector<TVectorRecord> out = ReadVectors("V.TMP");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(SameBytes(out[0], Rec(11, 1, 2, 0)));
  EXPECT_TRUE(SameBytes(out[1], Rec(10, 3, 4, 0)));
}

TEST_F(RecordFilesTest, AFileAppendedToItselfDoublesOnce) {
  std::vector<TVectorRecord> records;
  // 12000 records take more than two blocks of 5000, so the file is already growing while later
  // blocks are still being read. A loop that ran until the end of the file would keep meeting its
  // own output.
  for (int i = 0; i < 12000; ++i) records.push_back(Rec(10, float(i), 0));
  WriteVectors("SELF.TMP", records);
  CopyOrAppendRecordFile("SELF.TMP", "SELF.TMP", 0, 0);
  EXPECT_EQ(ReadVectors("SELF.TMP").size(), 24000u);
  // The names differ in case alone and must still count as one file. Creating the target anew
  // would otherwise empty the source before its first block was read.
  CopyOrAppendRecordFile("SELF.TMP", "self.tmp", kCopyNew, 0);
  EXPECT_EQ(ReadVectors("SELF.TMP").size(), 24000u) << "copying a file onto itself leaves it alone";
}

// An in-memory file appended to itself is one slot read and written at
// once: every block takes its place anew, and the copy stops at the length
// found at the start.
TEST_F(RecordFilesTest, AnInMemoryFileAppendedToItselfDoublesOnce) {
  // The slot is filled here and stays open across the copy, so the append works on the records
  // held in it.
  int slot = 0;
  OpenDataFileSlot("MEMSELF.TMP", 13, slot, 2);
  ASSERT_NE(slot, 0);
  TRecordBuffer buffer;
  AllocRecordBuffer(13, buffer, 1);
  // Writes 5000, 5000 and 2000 records. x carries the running number, so the check at the end can
  // tell which source record landed where.
  for (int32_t done = 0; done < 12000;) {
    const int32_t n = std::min<int32_t>(kSlotBlockRecords, 12000 - done);
    for (int32_t i = 0; i < n; ++i) {
      const TVectorRecord r = Rec(10, float(done + i), 1);
      std::memcpy(buffer.bytes.data() + size_t(i) * 13, &r, 13);
    }
    int32_t written = 0;
    WriteDataFileSlot(slot, buffer, n, written);
    ASSERT_EQ(written, n);
    done += n;
  }
  CopyOrAppendRecordFile("MEMSELF.TMP", "MEMSELF.TMP", 0, 0);
  int again = 0;
  OpenDataFileSlot("MEMSELF.TMP", 1, again, 0);
  // Opening the name again must give the same slot number; the size and contents checked next are
  // then those of the slot filled above.
  ASSERT_EQ(again, slot);
  ASSERT_EQ(DataFileSlotSize(again), 24000);
  for (int32_t done = 0; done < 24000;) {
    int32_t read = 0;
    ReadDataFileSlot(again, buffer, kSlotBlockRecords, read);
    // A read of nothing would leave done where it is and the loop would never end, so it stops the
    // test.
    ASSERT_GT(read, 0);
    for (int32_t i = 0; i < read; ++i) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * 13, 13);
      // The second half repeats the first: record 12000 must hold x = 0 again and record 23999
      // must hold 11999. A block read from the wrong place after a write breaks this sequence.
      ASSERT_EQ(float(r.x), float((done + i) % 12000)) << done + i;
    }
    done += read;
  }
}

TEST_F(RecordFilesTest, LargeCopiesGoThroughEveryBlock) {
  std::vector<TVectorRecord> records;
  // Three full blocks of 5000 and a single record, so a copy that loses a short last block fails.
  // None of the records is empty, hence the two files must be equal byte for byte.
  for (int i = 0; i < 15001; ++i) records.push_back(Rec(10, float(i), float(2 * i), float(i % 3)));
  WriteVectors("BIG.TMP", records);
  CopyOrAppendRecordFile("BIG.TMP", "BIG2.TMP", kCopyNew, 0);
  EXPECT_EQ(ReadHostFile(Host("BIG2.TMP")), ReadHostFile(Host("BIG.TMP")));
}

// A single empty record, wherever it lies in a block (each of the four
// lanes of the check, the block's last record beyond them), is dropped.
TEST_F(RecordFilesTest, ALoneEmptyRecordIsDroppedWhereverItLies) {
  // With 5003 records the first block ends at 4999 and the second holds just three. 0 to 3 try the
  // start of a full block, 4998 and 4999 its end, 5000 and 5002 the first and last record of the
  // short block.
  for (const int at : {0, 1, 2, 3, 4998, 4999, 5000, 5002}) {
    SCOPED_TRACE(at);
    std::vector<TVectorRecord> records, expected;
    for (int i = 0; i < 5003; ++i) {
      records.push_back(Rec(i == at ? 0 : 10, float(i), 1.0f, 0.0f));
      if (i != at) expected.push_back(records.back());
    }
    WriteVectors("ONE.TMP", records);
    CopyOrAppendRecordFile("ONE.TMP", "ONE2.TMP", kCopyNew, 0);
    const std::vector<TVectorRecord> out = ReadVectors("ONE2.TMP");
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(SameBytes(out[i], expected[i])) << "record " << i;
  }
}

// Dropped records at the start and end of blocks, in runs, and a whole block
// of them: the kept ones arrive in order, each exactly once.
std::vector<TVectorRecord> RecordsWithDropsAcrossBlocks() {
  // The order of the branches matters: the test for i % 7 == 3 comes before the runs, so empty
  // records are scattered inside them too. 5001, for example, gives 3 and is empty in the middle
  // of the 128 run. 10000 and 12002 both give 4 and so keep their type 9.
  std::vector<TVectorRecord> records;
  for (int i = 0; i < 12003; ++i) {
    uint8_t type = 10;
    if (i == 0) type = 1;
    else if (i == 1) type = 5;
    else if (i % 7 == 3) type = 0;
    else if (i >= 4998 && i <= 5002) type = 128;  // a run across the first block boundary
    else if (i >= 5003 && i < 10000) type = static_cast<uint8_t>(150 + i % 8);  // rest of the second block
    else if (i == 10000 || i == 12002) type = 9;   // first of the last block, last of the file
    records.push_back(Rec(type, float(i), float(-i), float(i % 5)));
  }
  return records;
}

TEST_F(RecordFilesTest, VectorCopiesDropRecordsAcrossBlockBoundaries) {
  struct TCase {
    int flags;
    std::vector<uint8_t> dropped;
  };
  // Each case lists the types that must vanish. Type 0 is in every list because empty records are
  // dropped whatever the flags. With both flags set nothing of records 5000 to 9999 remains, so a
  // whole block adds nothing to the target and the copy must still go on to the next one.
  const TCase cases[] = {
      {kCopyNew, {0}},
      {kCopyNew | kCopyDropLayers, {0, 128}},
      {kCopyNew | kCopyDropAttributes, {0, 1, 5, 9, 150, 151, 152, 153, 154, 155, 156, 157}},
      {kCopyNew | kCopyDropAttributes | kCopyDropLayers, {0, 1, 5, 9, 128, 150, 151, 152, 153, 154, 155, 156, 157}},
  };
  const std::vector<TVectorRecord> source = RecordsWithDropsAcrossBlocks();
  WriteVectors("DROPS.TMP", source);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.flags);
    // The expected result is a plain filter over the source in memory, independent of blocks, so
    // any slip at a block boundary shows as a wrong count or a shifted record.
    std::vector<TVectorRecord> expected;
    for (const TVectorRecord& r : source)
      if (std::find(c.dropped.begin(), c.dropped.end(), r.type) == c.dropped.end()) expected.push_back(r);
    CopyOrAppendRecordFile("DROPS.TMP", "KEPT.TMP", c.flags, 0);
    const std::vector<TVectorRecord> out = ReadVectors("KEPT.TMP");
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(SameBytes(out[i], expected[i])) << "record " << i;
  }
  EXPECT_EQ(ReadVectors("DROPS.TMP").size(), source.size()) << "the source is left as it was";
}

// Kept at namespace scope because the drawing hook is a plain function pointer: a lambda can be
// stored there only if it captures nothing, so it cannot reach a local vector.
std::vector<TVectorRecord> DrawnRecords;

TEST_F(RecordFilesTest, DrawingCopiesShowEverySourceRecordOnceInOrder) {
  std::vector<TVectorRecord> source;
  // Every eleventh record, beginning with 0, is empty: 0, 11, up to 5995, which makes 546. The
  // kept ones therefore run from x = 1 to x = 5999.
  for (int i = 0; i < 6000; ++i) source.push_back(Rec(i % 11 == 0 ? 0 : 10, float(i), 1, 2));
  WriteVectors("DRAWN.TMP", source);
  DrawnRecords.clear();
  // The hook is global, so the old one is put back right after the copy and before the first
  // ASSERT. A failing ASSERT leaves the test at once and would otherwise leave the recording hook
  // in place for later tests.
  void (*const kept)(const TVectorRecord&) = ModelViewDoor.drawVectorRecord;
  ModelViewDoor.drawVectorRecord = [](const TVectorRecord& r) { DrawnRecords.push_back(r); };
  CopyOrAppendRecordFile("DRAWN.TMP", "OUT.TMP", kCopyNew | kCopyDraw, 3);
  ModelViewDoor.drawVectorRecord = kept;
  ASSERT_EQ(DrawnRecords.size(), source.size()) << "dropped records are drawn too";
  for (size_t i = 0; i < source.size(); ++i) ASSERT_TRUE(SameBytes(DrawnRecords[i], source[i])) << "record " << i;
  const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
  ASSERT_EQ(out.size(), 6000u - 546u);
  EXPECT_EQ(+out[0].x, 1.0f);
  EXPECT_EQ(+out.back().x, 5999.0f);
}

TEST_F(RecordFilesTest, NestedOperationsLeaveTheOuterBufferAlone) {
  std::vector<TVectorRecord> outer;
  // 7000 records make one full block and a rest of 2000, so the outer loop is stopped half way
  // with a slot open and a filled buffer.
  for (int i = 0; i < 7000; ++i) outer.push_back(Rec(10, float(i), float(-i)));
  WriteVectors("OUTER.TMP", outer);
  WriteVectors("INNER.TMP", {Rec(11, 1, 1), Rec(10, 2, 2)});
  int slot = 0;
  OpenDataFileSlot("OUTER.TMP", 1, slot, 0);
  ASSERT_NE(slot, 0);
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int32_t read = 0;
  ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
  ASSERT_EQ(read, kSlotBlockRecords);

  // Whole-file operations inside the outer loop use buffers of their own.
  TVectorExtentsPair pair;
  ReadFileExtents("INNER.TMP", pair);
  CopyOrAppendRecordFile("INNER.TMP", "COPY.TMP", kCopyNew, 0);
  TransformFileCoordinates("INNER.TMP", 0, 0, 1, 1, kTransformShift);
  EXPECT_EQ(CountFileRecords("COPY.TMP"), 2);

  // 65013 bytes are 5001 records of 13: a block of 5000 and room for one more. The size is checked
  // first so that the comparison stays inside the buffer.
  ASSERT_EQ(buffer.bytes.size(), 65013u);
  EXPECT_EQ(std::memcmp(buffer.bytes.data(), outer.data(), 5000 * 13), 0);
  // The second read must go on at record 5000. This shows that the nested calls left the position
  // of the outer slot alone as well as its buffer.
  ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
  ASSERT_EQ(read, 2000);
  EXPECT_EQ(std::memcmp(buffer.bytes.data(), &outer[5000], 2000 * 13), 0);
  CloseDataFileSlot(slot);
}

// --- transforms in place -----------------------------------------------------------------------------------

std::vector<TVectorRecord> DrawingWithHead() {
  // Besides the head at places 0 and 1 there is a second pair of types 1 and 5 at places 9 and 10.
  // A shift moves that pair like points, while a mirror leaves it as it is. The tests address
  // records by place, so the order must not change.
  return {Rec(1, 0, 0),         Rec(5, 10, 20),     Rec(11, 0, 0, -1003), Rec(10, 10, 0),
          Rec(12, 10, 20, 3),   Rec(27, 5, 5),      Rec(13, 2, 0, 1.5f),  Rec(128, 4, 0),
          Rec(150, 2, 1, 90),   Rec(1, 2, 2),       Rec(5, 4, 4),         Rec(131, 1, 2, 3)};
}

TEST_F(RecordFilesTest, ShiftMovesPointsAndCornersOnly) {
  const std::vector<TVectorRecord> before = DrawingWithHead();
  WriteVectors("D.TMP", before);
  TransformFileCoordinates("D.TMP", 0, 0, 100, -50, kTransformShift);
  const std::vector<TVectorRecord> after = ReadVectors("D.TMP");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const uint8_t type = before[i].type;
    // Arcs, layers and the records 150 and 131 hold values that are not positions in x and y, so a
    // shift must not touch them. For type 13, x is a radius and y a start angle.
    const bool moves = type == 1 || type == 5 || type == 10 || type == 11 || type == 12 || type == 27;
    EXPECT_EQ(+after[i].type, type);
    EXPECT_EQ(+after[i].x, moves ? before[i].x + 100 : before[i].x) << "record " << i;
    EXPECT_EQ(+after[i].y, moves ? before[i].y - 50 : before[i].y) << "record " << i;
    EXPECT_EQ(+after[i].z, +before[i].z) << "record " << i;
  }
}

TEST_F(RecordFilesTest, MirrorRewritesTheStoredHeadFromTheTransformedCorners) {
  const std::vector<TVectorRecord> before = DrawingWithHead();
  WriteVectors("D.TMP", before);
  TransformFileCoordinates("D.TMP", 0, 0, 0, 0, kTransformMirrorX);
  const std::vector<TVectorRecord> after = ReadVectors("D.TMP");
  ASSERT_EQ(after.size(), before.size());
  // Negating x turns the corners (0,0) and (10,20) into (0,0) and (-10,20), so the smaller and
  // larger x change places: the head must read (-10,0) to (0,20). The byte comparison also demands
  // that the zeros are not negative.
  EXPECT_TRUE(SameBytes(after[0], Rec(1, -10, 0)));
  EXPECT_TRUE(SameBytes(after[1], Rec(5, 0, 20)));
  for (size_t i : {2u, 3u, 4u, 5u}) {
    // Compared as values, not as bytes: a mirrored x of zero may be stored as -0.0.
    EXPECT_EQ(+after[i].x, -before[i].x) << "record " << i;
    EXPECT_EQ(+after[i].y, +before[i].y) << "record " << i;
    EXPECT_EQ(+after[i].z, +before[i].z) << "record " << i;
  }
  // The arc runs the other way round from the mirrored start angle.
  EXPECT_EQ(+after[6].x, 2.0f);
  // Mirroring in x takes a start angle a to pi - a, here 0 to pi, and the sweep of 1.5 changes its
  // sign. The radius stays 2.
  EXPECT_NEAR(+after[6].y, kPi, 1e-6);
  EXPECT_EQ(+after[6].z, -1.5f);
  for (size_t i : {7u, 8u, 9u, 10u, 11u}) EXPECT_TRUE(SameBytes(after[i], before[i])) << "record " << i;

  TVectorExtentsPair pair;
  // The rewritten head is 10 wide, so it is taken as it stands; swapped corners would come back as
  // a minimum above the maximum.
  ReadFileExtents("D.TMP", pair);
  EXPECT_EQ(+pair.minCorner.x, -10.0f);
  EXPECT_EQ(+pair.maxCorner.x, 0.0f);
}

TEST_F(RecordFilesTest, MirrorInYAboutAValue) {
  WriteVectors("D.TMP", {Rec(1, 0, 0), Rec(5, 10, 20), Rec(10, 3, 4)});
  // The value is the sum of old and new y, not the place of the axis: y becomes 10 - y, so 4 turns
  // into 6 and the axis lies at 5. The corners 0 and 20 become 10 and -10 and are put in order
  // again.
  TransformFileCoordinates("D.TMP", 0, 0, 0, 10, kTransformMirrorY);
  const std::vector<TVectorRecord> after = ReadVectors("D.TMP");
  EXPECT_TRUE(SameBytes(after[0], Rec(1, 0, -10)));
  EXPECT_TRUE(SameBytes(after[1], Rec(5, 10, 10)));
  EXPECT_TRUE(SameBytes(after[2], Rec(10, 3, 6)));
}

TEST_F(RecordFilesTest, ScaleAboutACentreScalesArcRadii) {
  WriteVectors("D.TMP", {Rec(1, 0, 0), Rec(5, 10, 20), Rec(11, 10, 10), Rec(10, 12, 6), Rec(13, 2, 1, 1)});
  // The first pair of numbers is the centre, the second the factors. x = 12 lies 2 from the centre
  // and goes to 14, y = 6 lies 4 below and goes to 2. The point on the centre stays. An arc's
  // radius doubles, but its angles do not.
  TransformFileCoordinates("D.TMP", 10, 10, 2, 2, kTransformScale);
  const std::vector<TVectorRecord> after = ReadVectors("D.TMP");
  EXPECT_TRUE(SameBytes(after[0], Rec(1, -10, -10)));
  EXPECT_TRUE(SameBytes(after[1], Rec(5, 10, 30)));
  EXPECT_TRUE(SameBytes(after[2], Rec(11, 10, 10)));
  EXPECT_TRUE(SameBytes(after[3], Rec(10, 14, 2)));
  EXPECT_EQ(+after[4].x, 4.0f);
  EXPECT_NEAR(+after[4].y, 1.0, 1e-6);
  EXPECT_EQ(+after[4].z, 1.0f);
}

TEST_F(RecordFilesTest, PointFilesTransformInPlace) {
  WritePoints("P.H2R", {TPointRecord{11, 1, 2}, TPointRecord{10, 3, 4}, TPointRecord{128, 2, 0}});
  TransformFileCoordinates("P.H2R", 0, 0, 1, 1, kTransformShift);
  const std::vector<TPointRecord> after = ReadPoints("P.H2R");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(+after[0].x, 2.0f);
  EXPECT_EQ(+after[1].y, 5.0f);
  EXPECT_EQ(+after[2].x, 2.0f) << "a layer record stays";
}

TEST_F(RecordFilesTest, TransformsWalkEveryBlock) {
  std::vector<TVectorRecord> records;
  // Two full blocks and 2345 records. The numbers are far below 2^24, so adding 1 is exact in a
  // float and the results can be compared without a tolerance.
  for (int i = 0; i < 12345; ++i) records.push_back(Rec(10, float(i), 1));
  WriteVectors("BIG.TMP", records);
  TransformFileCoordinates("BIG.TMP", 0, 0, 1, 0, kTransformShift);
  const std::vector<TVectorRecord> after = ReadVectors("BIG.TMP");
  ASSERT_EQ(after.size(), records.size());
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].x != records[i].x + 1) FAIL() << "record " << i;
}

TEST_F(RecordFilesTest, ATruncatedFileIsReportedAndNotGrown) {
  // Two whole records and three stray bytes, 29 bytes in all. The whole records are still shifted,
  // the error is set, and the rest must be neither changed nor filled up to a full record.
  std::vector<TVectorRecord> records = {Rec(10, 1, 1), Rec(10, 2, 2)};
  std::string bytes(reinterpret_cast<const char*>(records.data()), 26);
  std::ofstream(Host("CUT.TMP"), std::ios::binary) << bytes << "xyz";
  TransformFileCoordinates("CUT.TMP", 0, 0, 1, 1, kTransformShift);
  EXPECT_EQ(ErrorCode, 1010);
  const std::string after = ReadHostFile(Host("CUT.TMP"));
  ASSERT_EQ(after.size(), 29u);
  EXPECT_EQ(after.substr(26), "xyz");
  EXPECT_EQ(+ReadVectors("CUT.TMP")[1].x, 3.0f);
}

TEST_F(RecordFilesTest, RotationTurnsPointsAndRewritesTheHead) {
  // A quarter turn takes (x,y) to (-y,x). The new head comes from the turned points, not from the
  // turned corners: (10,0) and (10,5) become (0,10) and (-5,10), so the head is (-5,10) to (0,10).
  // Turning the old corners would have given a minimum y of 0. The arc adds nothing to it.
  WriteVectors("R.TMP", {Rec(1, 0, 0), Rec(5, 10, 5), Rec(11, 10, 0, -1003), Rec(10, 10, 5), Rec(13, 1, 0, 2),
                         Rec(150, 1, 2, 3)});
  RotateFileCoordinates("R.TMP", 0, 0, kPi / 2);
  const std::vector<TVectorRecord> after = ReadVectors("R.TMP");
  ASSERT_EQ(after.size(), 6u);
  EXPECT_NEAR(+after[2].x, 0.0, 1e-5);
  EXPECT_NEAR(+after[2].y, 10.0, 1e-5);
  EXPECT_EQ(+after[2].z, -1003.0f);
  EXPECT_NEAR(+after[3].x, -5.0, 1e-5);
  EXPECT_NEAR(+after[3].y, 10.0, 1e-5);
  EXPECT_NEAR(+after[4].y, kPi / 2, 1e-6) << "an arc's start angle turns";
  EXPECT_TRUE(SameBytes(after[5], Rec(150, 1, 2, 3)));
  EXPECT_EQ(+after[0].type, 1);
  EXPECT_NEAR(+after[0].x, -5.0, 1e-5);
  EXPECT_NEAR(+after[0].y, 10.0, 1e-5);
  EXPECT_EQ(+after[1].type, 5);
  EXPECT_NEAR(+after[1].x, 0.0, 1e-5);
  EXPECT_NEAR(+after[1].y, 10.0, 1e-5);
}

TEST_F(RecordFilesTest, RotationWithoutHeadWritesNone) {
  // The centre (1,0) is the first point itself, which stays, while (2,0) goes to the origin after
  // half a turn. The count of two shows that no head was put in where there was none.
  WriteVectors("R.TMP", {Rec(11, 1, 0), Rec(10, 2, 0)});
  RotateFileCoordinates("R.TMP", 1, 0, kPi);
  const std::vector<TVectorRecord> after = ReadVectors("R.TMP");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NEAR(+after[0].x, 1.0, 1e-6);
  EXPECT_NEAR(+after[1].x, 0.0, 1e-6);
  EXPECT_NEAR(+after[1].y, 0.0, 1e-6);
}

TEST_F(RecordFilesTest, UnknownKindsAreLeftAlone) {
  std::ofstream(Host("NOTES.TXT")) << "text";
  // The extension decides the kind. For an unknown one the copy must return before it creates the
  // target, so not even an empty X.TMP may appear.
  TransformFileCoordinates("NOTES.TXT", 0, 0, 1, 1, kTransformShift);
  CopyOrAppendRecordFile("NOTES.TXT", "X.TMP", kCopyNew, 0);
  EXPECT_EQ(ReadHostFile(Host("NOTES.TXT")), "text");
  EXPECT_FALSE(std::filesystem::exists(Host("X.TMP")));
}

// --- record copies -----------------------------------------------------------------------------

std::vector<TVectorRecord> Numbered(int count) {
  // x and y number the records, so a misplaced one is noticed. A shorter list is always the
  // beginning of a longer one, which is how leftovers of an old target are told from missing
  // records.
  std::vector<TVectorRecord> records;
  for (int i = 0; i < count; ++i) records.push_back(Rec(i % 7 == 0 ? 11 : 10, float(i), float(-i), float(i % 3)));
  return records;
}

bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
  // The sizes are compared first so that memcmp never reads past the shorter list; empty lists
  // skip it, as their data pointer may be null.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * 13) == 0);
}

// Files of one, two and more blocks of 5000 records replace a longer target
// record for record.
TEST_F(RecordFilesTest, VectorFilesAreCopiedAnewInBlocks) {
  for (int count : {0, 1, 5000, 5001, 12345}) {
    SCOPED_TRACE(count);
    WriteVectors("SRC.TMP", Numbered(count));
    // The target starts with 13000 records, more than any of the sources. If it were overwritten
    // without being cut, its old tail would remain.
    WriteVectors("DST.TMP", Numbered(13000));
    EXPECT_TRUE(CopyVectorFile("SRC.TMP", "DST.TMP"));
    EXPECT_TRUE(SameRecords(ReadVectors("DST.TMP"), Numbered(count)));
  }
  WriteVectors("KEEP.TMP", Numbered(3));
  EXPECT_FALSE(CopyVectorFile("MISSING.TMP", "KEEP.TMP"));
  EXPECT_TRUE(SameRecords(ReadVectors("KEEP.TMP"), Numbered(3))) << "no source, the target stays";
  // Clears whatever the failed copy may have left, so the next one starts without an error.
  ErrorCode = 0;
  EXPECT_TRUE(CopyVectorFile("KEEP.TMP", "keep.tmp"));
  EXPECT_TRUE(SameRecords(ReadVectors("KEEP.TMP"), Numbered(3))) << "a copy over itself empties nothing";
}

// Ranges of an open file, appended at the target's position: inside one
// block, across block bounds, reaching past the end (what exists is
// copied), empty or reversed (nothing), with and without a first type.
TEST_F(RecordFilesTest, RecordRangesCopyWhatExists) {
  const std::vector<TVectorRecord> source = Numbered(12000);
  WriteVectors("SRC.TMP", source);
  // from and to are both inclusive. first and last give the part that exists: -5 to 2 is cut to 0
  // to 2, three records, and 11990 to 20000 to ten. The pair 0, -1 stands for nothing, since last
  // - first + 1 is then 0. A firstType of 0 leaves the type of the first record as it is.
  const struct { int32_t from, to; uint8_t firstType; int32_t first, last; } cases[] = {
      {0, 0, 0, 0, 0},
      {3, 9, 12, 3, 9},
      {4990, 10010, 0, 4990, 10010},
      {11990, 20000, 11, 11990, 11999},
      {-5, 2, 0, 0, 2},
      {12000, 12005, 11, 0, -1},
      {9, 3, 11, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " type " << int(c.firstType));
    const std::vector<TVectorRecord> head = Numbered(2);
    WriteVectors("DST.TMP", head);
    TFileRec in, out;
    AssignFileChecked(in, "SRC.TMP");
    ResetFileChecked(in, 13, 0);
    AssignFileChecked(out, "DST.TMP");
    ResetFileChecked(out, 13, 2);
    // Files are opened with records of 13 bytes, so the position counts records: 2 lies just
    // behind the head. The range is written from wherever the target stands, so the caller has to
    // place it first.
    plat::Seek(out, 2);
    const int32_t copied = CopyRecordRange(in, out, c.from, c.to, c.firstType);
    CloseFileChecked(out);
    CloseFileChecked(in);
    // A range that reaches beyond the file, or is reversed, is not an error; it shows in the
    // returned count alone.
    EXPECT_EQ(ErrorCode, 0);

    std::vector<TVectorRecord> expected = head;
    for (int32_t i = c.first; i <= c.last; ++i) expected.push_back(source[size_t(i)]);
    // Place 2 is the first copied record, behind the two of the head. The new type replaces its
    // type byte and nothing else, and an empty range has no record to change.
    if (c.firstType != 0 && c.last >= c.first) expected[2].type = c.firstType;
    EXPECT_EQ(copied, c.last - c.first + 1);
    EXPECT_TRUE(SameRecords(ReadVectors("DST.TMP"), expected));
  }
  EXPECT_TRUE(SameRecords(ReadVectors("SRC.TMP"), source)) << "the source is only read";
}

}  // namespace

}  // namespace record_files_test
