// Data-file slots and in-memory block files.
#include "frame/data_slots.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/data_file_folder.h"
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "frame/defaults.h"
#include "frame/line_split.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "support/host_files.h"

namespace data_slots_test {

namespace {

using torvtest::ReadHostFile;

// Every test runs in a fresh folder; message boxes are answered by an empty
// script (headless) and written to a transcript there.
class DataSlotsTest : public torvtest::DataFileFolderTest {
 protected:
  void TearDown() override {
    // The allocator a test put in place goes back; freeing the slots does not use it.
    AllocRamBlockMemory = defaultAllocator_;
    torvtest::DataFileFolderTest::TearDown();
  }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }

  // The initialiser runs when the fixture object is built, before the test body, so it holds the
  // allocator from before a test swaps it.
  uint8_t* (*defaultAllocator_)(uint32_t) = AllocRamBlockMemory;
};

// The index goes into each record, once positive and once negative, so a block that is shifted,
// repeated or left out shows up in a comparison. Floats hold these small whole numbers exactly.
std::vector<TVectorRecord> NumberedRecords(int32_t count) {
  std::vector<TVectorRecord> records(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    records[static_cast<size_t>(i)] = TVectorRecord{kRecLinePoint, float(i), float(-i), float(i % 7)};
  return records;
}

// Compares the raw bytes, record kind included, so a record must come back bit for bit and not
// merely with equal numbers.
bool SameRecords(const TVectorRecord* a, const TVectorRecord* b, int32_t count) {
  return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(TVectorRecord)) == 0;
}

// Writes the records to the slot in blocks of at most kSlotBlockRecords;
// every block must be written whole.
void WriteInBlocks(int slot, TRecordBuffer& buffer, const std::vector<TVectorRecord>& records) {
  const int32_t total = static_cast<int32_t>(records.size());
  for (int32_t done = 0; done < total;) {
    // With 5000 records to a block, 12000 records go out as 5000, 5000 and 2000.
    const int32_t n = std::min<int32_t>(kSlotBlockRecords, total - done);
    std::memcpy(buffer.bytes.data(), &records[static_cast<size_t>(done)], static_cast<size_t>(n) * 13);
    // The count starts at 0 for each block because some slots leave it untouched; an old value
    // could then pass for a full write.
    int32_t written = 0;
    WriteDataFileSlot(slot, buffer, n, written);
    // A failed ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_EQ(written, n) << "block at record " << done;
    done += n;
  }
}

// --- kinds and buffers --------------------------------------------------------------------

TEST_F(DataSlotsTest, KindComesFromTheFirstKnownTextInTheName) {
  // X.TMP.H2R holds two known texts, .TMP for kind 1 and .H2R for kind 3, and gives 3: the order
  // in which the texts are tried decides, not their place in the name. Upper and lower case count
  // the same.
  const struct { const char* name; int kind; } cases[] = {
      {"layer3.tmp", 1}, {"PLAN.PLI", 3},  {"X.TMP.H2R", 3}, {"A.LG1", 1}, {"B.RLF", 9},
      {"C.HRL", 11},     {"RELAR0.TMR", 9}, {"D.SLD", 5},    {"e.h2r", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDataFileKind(c.name), c.kind) << c.name;
  // This check has to come before the unknown name below, whose message would otherwise be in the
  // transcript already.
  EXPECT_EQ(Transcript(), "") << "known kinds show nothing";
  EXPECT_EQ(GetDataFileKind("NOTES.TXT"), 0);
  EXPECT_NE(Transcript(), "") << "an unknown kind shows message 1";
}

TEST_F(DataSlotsTest, BuffersHoldOneRecordMoreThanABlock) {
  TRecordBuffer vectors, points, relief;
  AllocRecordBuffer(2, vectors, 1);
  AllocRecordBuffer(3, points, 1);
  AllocRecordBuffer(9, relief, 1);
  // 5001 records of 13 bytes make 65013; the points below take 9 bytes each, so 5001 of them make
  // 45009.
  EXPECT_EQ(vectors.bytes.size(), 65013u);
  EXPECT_EQ(points.bytes.size(), 45009u);
  EXPECT_TRUE(relief.bytes.empty()) << "relief callers size their own buffer";
  // The last argument 0 frees the buffer. The kind given here, 1, differs from the 2 it was
  // allocated with, and the buffer is emptied all the same.
  AllocRecordBuffer(1, vectors, 0);
  EXPECT_TRUE(vectors.bytes.empty());
  EXPECT_EQ(points.bytes.size(), 45009u) << "freeing one buffer leaves every other alone";
}

// --- disk slots ----------------------------------------------------------------------------

TEST_F(DataSlotsTest, RecordsRoundTripThroughDiskSlotsInBlocks) {
  const std::vector<TVectorRecord> records = NumberedRecords(12000);
  TRecordBuffer buffer;
  AllocRecordBuffer(2, buffer, 1);
  int slot = 0;
  // Kind 2 with a last argument of 2 makes a new file for writing; further down, kind 1 with 0
  // opens an existing one for reading.
  OpenDataFileSlot("ROUND.TMP", 2, slot, 2);
  ASSERT_EQ(slot, 1);
  ASSERT_NO_FATAL_FAILURE(WriteInBlocks(slot, buffer, records));
  CloseDataFileSlot(slot);
  EXPECT_EQ(std::filesystem::file_size(folder_ + "/ROUND.TMP"), 12000u * 13);

  OpenDataFileSlot("round.tmp", 1, slot, 0);
  ASSERT_NE(slot, 0);
  // The size is told in records, not in bytes: 156000 / 13 = 12000. The name in lower case has
  // found the same file.
  EXPECT_EQ(DataFileSlotSize(slot), 12000);
  std::vector<TVectorRecord> back;
  int32_t read = 0;
  // The first block that comes short ends the loop: 5000, 5000, then 2000. A file of exactly 10000
  // records would need a third read that gives 0.
  do {
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
    const auto* first = reinterpret_cast<const TVectorRecord*>(buffer.bytes.data());
    back.insert(back.end(), first, first + read);
  } while (read == kSlotBlockRecords);
  CloseDataFileSlot(slot);
  ASSERT_EQ(back.size(), records.size());
  EXPECT_TRUE(SameRecords(back.data(), records.data(), 12000));
  EXPECT_EQ(ErrorCode, 0);
}

// Byte moves on a disk slot go across record boundaries; a failed one is
// told as a failed block move (error 1011 and the same journal lines), and a
// slot that is not open on disk moves nothing and tells nothing.
TEST_F(DataSlotsTest, ByteMovesCrossRecordsAndFailAsBlockMoves) {
  const std::vector<TVectorRecord> records = NumberedRecords(3);
  const std::string bytes(reinterpret_cast<const char*>(records.data()), 39);
  WriteBytes("BYTES.TMP", bytes);
  int slot = 0;
  OpenDataFileSlot("BYTES.TMP", 1, slot, 0);
  ASSERT_NE(slot, 0);
  char buffer[64] = {};
  // The three records take 39 bytes. The first read stops at byte 20, inside the second record
  // (bytes 13 to 25), and the next one asks for 40 but finds only 19 left.
  EXPECT_EQ(ReadDataFileSlotBytes(slot, buffer, 20), 20u);
  EXPECT_EQ(ReadDataFileSlotBytes(slot, buffer + 20, 40), 19u) << "a short read gives the bytes there were";
  EXPECT_EQ(std::string(buffer, 39), bytes);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Journal(), "");

  // The slot is open for reading only: writing fails, as WriteDataFileSlot does.
  SeekDataFileSlot(slot, 0);
  EXPECT_EQ(WriteDataFileSlotBytes(slot, buffer, 5), 0u);
  EXPECT_EQ(ErrorCode, 1011);
  const std::string byteMoveJournal = Journal();
  // Journal() reads what has gathered in MENUREC.TXT. Removing it and clearing ErrorCode makes
  // sure that the checks after the block write see only what that write left, so both journals can
  // be compared whole.
  std::filesystem::remove(folder_ + "/MENUREC.TXT");
  ErrorCode = 0;
  TRecordBuffer block;
  AllocRecordBuffer(1, block, 1);
  // Starting at 7 shows that the failed write sets the count to 0 itself.
  int32_t written = 7;
  WriteDataFileSlot(slot, block, 1, written);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(ErrorCode, 1011);
  EXPECT_EQ(byteMoveJournal, Journal());
  EXPECT_NE(byteMoveJournal.find("-> BlockWrite()"), std::string::npos) << byteMoveJournal;
  CloseDataFileSlot(slot);
  EXPECT_EQ(ReadHostFile(folder_ + "/BYTES.TMP"), bytes);

  std::filesystem::remove(folder_ + "/MENUREC.TXT");
  ErrorCode = 0;
  // The slot number is still the one from before the close, so this checks that a stale number
  // reaches no file.
  EXPECT_EQ(ReadDataFileSlotBytes(slot, buffer, 5), 0u) << "a closed slot";
  EXPECT_EQ(ReadDataFileSlotBytes(0, buffer, 5), 0u);
  EXPECT_EQ(WriteDataFileSlotBytes(kFirstRamSlot, buffer, 5), 0u) << "an in-memory slot";
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Journal(), "");
}

TEST_F(DataSlotsTest, ANinthDiskFileIsRefusedWithoutAMessage) {
  // Disk files take the slots 1 to 8 in order, the lowest free one first.
  int slots[8];
  for (int i = 0; i < 8; ++i) {
    OpenDataFileSlot("F" + std::to_string(i) + ".TMP", 2, slots[i], 2);
    EXPECT_EQ(slots[i], i + 1);
  }
  // Starting at -1 proves that the refused open itself sets the slot to 0.
  int ninth = -1;
  OpenDataFileSlot("F8.TMP", 2, ninth, 2);
  EXPECT_EQ(ninth, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Transcript(), "");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/F8.TMP"));
  // slots[3] holds slot 4, so closing it makes room for exactly one more file, which must get
  // number 4.
  CloseDataFileSlot(slots[3]);
  OpenDataFileSlot("F8.TMP", 2, ninth, 2);
  EXPECT_EQ(ninth, 4) << "a closed slot is free again";
}

TEST_F(DataSlotsTest, AMissingFileLeavesErrorOneAndThreeJournalLines) {
  int slot = -1;
  OpenDataFileSlot("MISSING.TMP", 1, slot, 0);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(ErrorCode, 1);
  const std::vector<std::string> lines = SplitTextLines(Journal());
  ASSERT_EQ(lines.size(), 3u) << Journal();
  // rfind with position 0 tests only the start of the line; the rest of it is left open.
  EXPECT_EQ(lines[0].rfind("#0000 : IOFehler ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "#0000 : \" -> Reset()");
  EXPECT_EQ(lines[2], "#0000 : IOFehler(1) 1001");
  EXPECT_NE(Transcript().find("msgbox|Error|"), std::string::npos) << "the failure is shown";
  EXPECT_EQ(Transcript().find("IOResult"), std::string::npos) << "in words, not as a code: " << Transcript();
  EXPECT_EQ(Transcript().find("1001"), std::string::npos) << Transcript();
  // ErrorCode is cleared by hand so that the error of the missing file is not carried into the
  // next open.
  ErrorCode = 0;
  OpenDataFileSlot("NEW.TMP", 2, slot, 2);
  EXPECT_EQ(slot, 1) << "the failed open left its slot free";
}

TEST_F(DataSlotsTest, KindZeroIsRefused) {
  int slot = -1;
  OpenDataFileSlot("A.TMP", 0, slot, 0);
  EXPECT_EQ(slot, 0);
  EXPECT_NE(Transcript(), "");
}

TEST_F(DataSlotsTest, AnOddSizedFileIsReportedAndOnlyItsWholeRecordsAreRead) {
  const std::vector<TVectorRecord> records = NumberedRecords(2);
  std::string bytes(reinterpret_cast<const char*>(records.data()), 26);
  // 27 bytes are two records of 13 and one byte over. The open reports error 1010 but still gives
  // a usable slot.
  WriteBytes("ODD.TMP", bytes + "x");
  int slot = 0;
  OpenDataFileSlot("ODD.TMP", 1, slot, 0);
  ASSERT_NE(slot, 0);
  EXPECT_EQ(ErrorCode, 1010);
  EXPECT_NE(Journal().find("ODD.TMP -> FileSize()"), std::string::npos) << Journal();
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int32_t read = 0;
  ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
  EXPECT_EQ(read, 2);
  EXPECT_TRUE(SameRecords(reinterpret_cast<const TVectorRecord*>(buffer.bytes.data()), records.data(), 2));
}

TEST_F(DataSlotsTest, TransfersNeverPassTheCallersBuffer) {
  WriteBytes("BIG.TMP", std::string(13 * 6000, '\x0a'));
  int slot = 0;
  OpenDataFileSlot("BIG.TMP", 1, slot, 0);
  ASSERT_NE(slot, 0);
  TRecordBuffer small;
  // The buffer holds 10 records, so a request for 5000 is cut to 10 although the file has 6000.
  small.bytes.assign(13 * 10, 0);
  int32_t read = 0;
  ReadDataFileSlot(slot, small, 5000, read);
  EXPECT_EQ(read, 10);
  TRecordBuffer none;
  // An empty buffer takes nothing; the 0 here does not mean the end of the file, as 5990 records
  // are still unread.
  ReadDataFileSlot(slot, none, 5000, read);
  EXPECT_EQ(read, 0);
}

TEST_F(DataSlotsTest, SlotsWithoutTransferLeaveOrClearTheCount) {
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  // 77 is a marker: if it is still there after the call, the count was left alone, and a 0 was set
  // by the call. It is put back before each further case that needs it.
  int32_t count = 77;
  ReadDataFileSlot(0, buffer, 10, count);
  EXPECT_EQ(count, 77) << "slot 0";
  ReadDataFileSlot(17, buffer, 10, count);
  EXPECT_EQ(count, 0) << "slot above 16";
  count = 77;
  ReadDataFileSlot(3, buffer, 10, count);
  EXPECT_EQ(count, 0) << "free slot";
  count = 77;
  ReadDataFileSlot(12, buffer, 10, count);
  EXPECT_EQ(count, 0) << "in-memory slot without a file";

  WriteBytes("DRAW.SLD", "abc");
  int slot = 0;
  OpenDataFileSlot("DRAW.SLD", 5, slot, 0);
  ASSERT_NE(slot, 0);
  count = 77;
  // A read of records from a file of kind 5 leaves the count alone and does not move the file
  // either: the BlockRead below still gets all of "abc" from the start.
  ReadDataFileSlot(slot, buffer, 10, count);
  EXPECT_EQ(count, 77) << "byte files are read through the slot's file";
  char bytes[3] = {};
  uint32_t done = 0;
  plat::BlockRead(DataFileSlotFile(slot), bytes, 3, &done);
  EXPECT_EQ(std::string(bytes, done), "abc");
}

TEST_F(DataSlotsTest, ClosingSlotZeroOrAFreeSlotOnlyJournals) {
  // No slot is open in this test, so each close adds one journal line with its number and does
  // nothing else.
  CloseDataFileSlot(0);
  CloseDataFileSlot(5);
  CloseDataFileSlot(9);
  const std::vector<std::string> lines = SplitTextLines(Journal());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "#0000 : Fehler CloseFile 0");
  EXPECT_EQ(lines[1], "#0000 : Fehler CloseFile 5");
  EXPECT_EQ(lines[2], "#0000 : Fehler CloseFile 9");
}

// --- in-memory slots ---------------------------------------------------------------------------

TEST_F(DataSlotsTest, AnInMemorySlotIsFoundByNameAndStaysOpen) {
  const std::vector<TVectorRecord> records = NumberedRecords(7000);
  TRecordBuffer buffer;
  AllocRecordBuffer(13, buffer, 1);
  int slot = 0;
  // Kind 13 makes the file in memory; nothing of that name appears in the folder, as is checked
  // below.
  OpenDataFileSlot("MEMORY.TMP", 13, slot, 2);
  ASSERT_GE(slot, kFirstRamSlot);
  ASSERT_LE(slot, kLastRamSlot);
  ASSERT_NO_FATAL_FAILURE(WriteInBlocks(slot, buffer, records));
  // Closing keeps the records and the slot, so the file can be opened again by its name.
  CloseDataFileSlot(slot);
  EXPECT_EQ(Journal(), "") << "closing an in-memory slot is no error";

  int again = 0;
  OpenDataFileSlot("memory.tmp", 1, again, 0);
  EXPECT_EQ(again, slot) << "kind 1 finds the in-memory file and rewinds it";
  EXPECT_EQ(DataFileSlotSize(again), 7000);
  int32_t read = 0;
  // The position counts records: from 5000 of 7000 on there are 2000 left, fewer than the block
  // asked for.
  SeekDataFileSlot(again, 5000);
  ReadDataFileSlot(again, buffer, kSlotBlockRecords, read);
  ASSERT_EQ(read, 2000);
  EXPECT_TRUE(SameRecords(reinterpret_cast<const TVectorRecord*>(buffer.bytes.data()), &records[5000], 2000));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/MEMORY.TMP"));

  int fresh = 0;
  // Making the file anew takes over the same slot and drops the 7000 records, where opening it
  // with kind 1 kept them.
  OpenDataFileSlot("MEMORY.TMP", 13, fresh, 2);
  EXPECT_EQ(fresh, slot) << "a new in-memory file of the same name replaces the old one";
  EXPECT_EQ(DataFileSlotSize(fresh), 0);
}

TEST_F(DataSlotsTest, AtMostEightInMemoryFiles) {
  for (int i = 0; i < 8; ++i) {
    int slot = 0;
    // The names must differ, because a name already in memory would get its old slot back instead
    // of a new one. Closing would free none of the eight.
    OpenDataFileSlot("M" + std::to_string(i) + ".TMP", 13, slot, 2);
    EXPECT_EQ(slot, kFirstRamSlot + i);
  }
  int ninth = -1;
  OpenDataFileSlot("M8.TMP", 13, ninth, 2);
  EXPECT_EQ(ninth, 0);
}

// --- in-memory block files -----------------------------------------------------------------------

class RamFileTest : public DataSlotsTest {
 protected:
  // Runs after a failed ASSERT too, so the blocks of file_ are released however the test ends.
  void TearDown() override {
    FreeRamFile(file_);
    DataSlotsTest::TearDown();
  }
  TRamFile file_;
};

TEST_F(RamFileTest, WritesFillBlocksAndReadsStopAtTheRecordCount) {
  InitRamFile(file_);
  const std::vector<TVectorRecord> records = NumberedRecords(5000);
  int32_t written = 0;
  // A block holds 4096 records, so 5000 fill block 0 and the first 904 places of block 1; block 2
  // is never needed.
  WriteRamFile(file_, records.data(), 5000, written);
  EXPECT_EQ(written, 5000);
  EXPECT_EQ(file_.status, 0) << "the default allocation works on any machine size";
  EXPECT_EQ(file_.recordCount, 5000);
  EXPECT_NE(file_.blocks[0], nullptr);
  EXPECT_NE(file_.blocks[1], nullptr);
  EXPECT_EQ(file_.blocks[2], nullptr);

  // Six records before the end of block 0, so the read has to go on into block 1. It stops at the
  // record count: 5000 - 4090 = 910, although block 1 has room for more.
  SeekRamFile(file_, 4090);
  std::vector<TVectorRecord> back(5000);
  int32_t read = 0;
  ReadRamFile(file_, back.data(), 5000, read);
  EXPECT_EQ(read, 910);
  EXPECT_TRUE(SameRecords(back.data(), &records[4090], 910));
  ReadRamFile(file_, back.data(), 5000, read);
  EXPECT_EQ(read, 0) << "at the end";
  // A write of 0 records is valid and reports 0 written.
  WriteRamFile(file_, records.data(), 0, written);
  EXPECT_EQ(written, 0);
}

TEST_F(RamFileTest, ABlockIndexPastTheLastIsStickyUntilFreed) {
  InitRamFile(file_);
  const std::vector<TVectorRecord> records = NumberedRecords(2);
  // 1048576 / 4096 = 256, one past the last block index 255.
  SeekRamFile(file_, 1048576);
  int32_t written = -1;
  WriteRamFile(file_, records.data(), 1, written);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(file_.status, kRamBlockRange);
  EXPECT_NE(Transcript().find("RamFile:Read RamBlk >= MaxBlk"), std::string::npos);

  // The old transcript is removed so that the count of messages below covers only the next read
  // and write.
  std::filesystem::remove(folder_ + "/transcript.txt");
  SeekRamFile(file_, 0);
  TVectorRecord back[2];
  int32_t read = -1;
  ReadRamFile(file_, back, 1, read);
  EXPECT_EQ(read, 0);
  WriteRamFile(file_, records.data(), 1, written);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(file_.status, kRamBlockRange);
  const std::string shown = Transcript();
  // find and rfind give different places only if the text occurs at least twice, once for the read
  // and once for the write.
  EXPECT_NE(shown.find("RamFile:Read RamBlk >= MaxBlk"), shown.rfind("RamFile:Read RamBlk >= MaxBlk"))
      << "every later read and write shows it again:\n" << shown;

  // FreeRamFile also clears the status, so the file can be written again without another
  // InitRamFile.
  FreeRamFile(file_);
  WriteRamFile(file_, records.data(), 2, written);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(file_.status, 0);
}

TEST_F(RamFileTest, AWriteCrossingTheLastBlockFails) {
  InitRamFile(file_);
  const std::vector<TVectorRecord> records = NumberedRecords(20);
  // Ten of the twenty records would still fit into the last block, but the failed write reports 0
  // and not 10.
  SeekRamFile(file_, 1048576 - 10);
  int32_t written = -1;
  WriteRamFile(file_, records.data(), 20, written);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(file_.status, kRamBlockRange);
}

TEST_F(RamFileTest, AShortageOfMemoryGivesStatusTwo) {
  InitRamFile(file_);
  // A lambda without captures turns into a plain function pointer, which is what
  // AllocRamBlockMemory holds. Returning null plays a machine that has run out of memory.
  AllocRamBlockMemory = [](uint32_t) -> uint8_t* { return nullptr; };
  const std::vector<TVectorRecord> records = NumberedRecords(3);
  int32_t written = -1;
  WriteRamFile(file_, records.data(), 3, written);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(file_.status, kRamNoMemory);
  EXPECT_NE(Transcript().find("RamFile:Write kein Speicher"), std::string::npos);
  // Put back inside the test so that the next write fails through the kept status alone;
  // InitRamFile is what clears it.
  AllocRamBlockMemory = defaultAllocator_;
  WriteRamFile(file_, records.data(), 3, written);
  EXPECT_EQ(written, 0) << "the status stays after memory is back";
  InitRamFile(file_);
  WriteRamFile(file_, records.data(), 3, written);
  EXPECT_EQ(written, 3);
}

TEST_F(RamFileTest, AMissingBlockIsALogicalError) {
  InitRamFile(file_);
  // The seek raises the count but allocates no block. Record 0 therefore lies within the count,
  // and the read gets as far as looking for block 0 and finds none.
  SeekRamFile(file_, 5000);
  EXPECT_EQ(file_.recordCount, 5000) << "a seek past the end raises the count";
  SeekRamFile(file_, 0);
  TVectorRecord record;
  int32_t read = -1;
  ReadRamFile(file_, &record, 1, read);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(file_.status, kRamLogicalError);
  EXPECT_NE(Transcript().find("RamFile:logischer Fehler"), std::string::npos);

  InitRamFile(file_);
  AllocRamFileBlock(file_, 3);
  EXPECT_EQ(file_.status, 0);
  // An index may be allocated only once until the file is set up again; the second call is refused
  // with a status.
  AllocRamFileBlock(file_, 3);
  EXPECT_EQ(file_.status, kRamLogicalError) << "a block allocated twice";
  InitRamFile(file_);
  AllocRamFileBlock(file_, 256);
  EXPECT_EQ(file_.status, kRamBlockRange);
}

TEST_F(RamFileTest, TruncateKeepsTheBlockOfThePosition) {
  InitRamFile(file_);
  const std::vector<TVectorRecord> records = NumberedRecords(10000);
  int32_t written = 0;
  WriteRamFile(file_, records.data(), 10000, written);
  ASSERT_NE(file_.blocks[2], nullptr);
  // Record 4100 lies in block 1, which starts at 4096. That block is still partly in use and
  // stays, while block 2, which starts at 8192, is released.
  SeekRamFile(file_, 4100);
  TruncateRamFile(file_);
  EXPECT_EQ(file_.recordCount, 4100);
  EXPECT_NE(file_.blocks[1], nullptr);
  EXPECT_EQ(file_.blocks[2], nullptr);
  SeekRamFile(file_, 4000);
  std::vector<TVectorRecord> back(200);
  int32_t read = 0;
  // 200 records are asked for from 4000 on, but the new count of 4100 ends the read after 100,
  // although block 1 still holds older records behind it.
  ReadRamFile(file_, back.data(), 200, read);
  EXPECT_EQ(read, 100);
  EXPECT_TRUE(SameRecords(back.data(), &records[4000], 100));
}

}  // namespace

}  // namespace data_slots_test
