// The current relief, its undo copy, the block copy and new reliefs.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/main_window.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief_test_support.h"

namespace current_relief_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;
using relieftest::HeaderFloat;

// Runs the current relief's file operations in a test folder and compares the resulting files,
// mostly byte for byte. RELAR0.TMR is the current relief and RELAR0.BAK its undo copy; a test puts
// files there, queues key presses with Answer before a call that may ask, and then looks at files,
// message boxes and error codes. A file of 128 bytes is a header without cells, which the
// operations must not take for a relief.
class CurrentReliefTest : public relieftest::ReliefFolderTest {
 protected:
  // Cells rise by 3 from the seed, so Relief(2, 3, 20) holds 20, 23, 26, 29, 32, 35 and different
  // seeds give files that can be told apart.
  std::string Relief(int rows, int cols, int16_t seed) const {
    std::vector<int16_t> cells(size_t(rows * cols));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(seed + int(i) * 3);
    return Bytes(Header16(rows, cols, 0.01f, seed, int16_t(seed + rows * cols * 3)), cells);
  }
};

// The backup is a move, so the relief file is gone until the command writes a new one. Undo puts
// the old bytes over that new file and uses up the backup, so a second undo would have nothing to
// take.
TEST_F(CurrentReliefTest, BackupAndUndoLeaveByteIdenticalFiles) {
  const std::string before = Relief(4, 5, 100), after = Relief(4, 5, -40);
  Put("RELAR0.TMR", before);
  ASSERT_TRUE(MoveCurrentReliefToBackup());
  EXPECT_FALSE(Exists("RELAR0.TMR"));
  EXPECT_EQ(Get("RELAR0.BAK"), before);
  Put("RELAR0.TMR", after);  // the command writes the new relief
  Answer("key Enter\n");     // yes to message 38
  UndoReliefFromBackup();
  EXPECT_EQ(Get("RELAR0.TMR"), before);
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  EXPECT_EQ(MessageBoxes(), 1) << Transcript();
}

// Two ways for undo to stop: the user answers no, which must keep both files, or the backup has no
// cells, which brings a message and keeps the relief.
TEST_F(CurrentReliefTest, UndoDeclinedOrWithoutBackupChangesNothing) {
  const std::string current = Relief(2, 2, 5), backup = Relief(2, 2, 9);
  Put("RELAR0.TMR", current);
  Put("RELAR0.BAK", backup);
  Answer("key n\n");
  UndoReliefFromBackup();
  EXPECT_EQ(Get("RELAR0.TMR"), current);
  EXPECT_EQ(Get("RELAR0.BAK"), backup);
  Put("RELAR0.BAK", backup.substr(0, 128));  // a header without rows
  Answer("key Enter\n");
  UndoReliefFromBackup();
  EXPECT_EQ(Get("RELAR0.TMR"), current);
  EXPECT_NE(Transcript().find("Nichts zu bearbeiten"), std::string::npos) << "message 42: " << Transcript();
}

// No answer is queued here, unlike for the undo. A backup without cells must not replace a usable
// relief, while a full one is moved over it and disappears.
TEST_F(CurrentReliefTest, RestoreSkipsAHeaderOnlyBackup) {
  const std::string current = Relief(2, 3, 1), backup = Relief(2, 3, 50);
  Put("RELAR0.TMR", current);
  Put("RELAR0.BAK", backup.substr(0, 128));
  RestoreReliefFromBackup();
  EXPECT_EQ(Get("RELAR0.TMR"), current);
  Put("RELAR0.BAK", backup);
  RestoreReliefFromBackup();
  EXPECT_EQ(Get("RELAR0.TMR"), backup);
  EXPECT_FALSE(Exists("RELAR0.BAK"));
}

// An old backup is removed even when there is no relief to take its place; otherwise a later undo
// would bring back a relief from an earlier step. The missing relief must not count as an error.
TEST_F(CurrentReliefTest, RenameToBackupWithoutCurrentReliefLeavesNoBackup) {
  Put("RELAR0.BAK", Relief(1, 1, 0));
  RenameReliefToBackup();
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  EXPECT_EQ(ErrorCode, 0);
  const std::string current = Relief(3, 3, 7);
  Put("RELAR0.TMR", current);
  RenameReliefToBackup();
  EXPECT_EQ(Get("RELAR0.BAK"), current);
  EXPECT_FALSE(Exists("RELAR0.TMR"));
}

// The snapshot goes to RELAR00.BAK, a different name from the undo copy RELAR0.BAK, so the two do
// not overwrite each other.
TEST_F(CurrentReliefTest, SnapshotAndBackgroundCopies) {
  const std::string current = Relief(3, 2, 11);
  Put("RELAR0.TMR", current);
  SaveReliefAsBackground();
  EXPECT_EQ(Get("Hintergr.TMH"), current);
  SaveReliefSnapshot();
  EXPECT_EQ(Get("RELAR00.BAK"), current);
  Put("RELAR0.TMR", Relief(1, 1, 0));  // the volume view works in the relief file
  RestoreReliefSnapshot();
  EXPECT_EQ(Get("RELAR0.TMR"), current);
}

TEST_F(CurrentReliefTest, PresenceNeedsACell) {
  Answer("key Enter\n");
  EXPECT_FALSE(RequireCurrentRelief());
  Put("RELAR0.TMR", Relief(2, 2, 0).substr(0, 128));
  EXPECT_FALSE(RequireCurrentRelief());
  EXPECT_EQ(MessageBoxes(), 2);
  EXPECT_NE(Transcript().find("Kein aktuelles Relief vorhanden"), std::string::npos) << Transcript();
  // 130 bytes are the header and one two-byte cell. The header still states 2 by 2, so a single
  // cell is enough, and the box count stays at 2 because this call says nothing.
  Put("RELAR0.TMR", Relief(2, 2, 0).substr(0, 130));
  EXPECT_TRUE(RequireCurrentRelief());
  EXPECT_EQ(MessageBoxes(), 2);
}

TEST_F(CurrentReliefTest, BlockCopyOfWholeBlocks) {
  std::string bytes(200000, '\0');
  // 7 * i alone repeats every 256 bytes, so a block copied to the wrong place could go unnoticed.
  // The i / 251 term shifts the pattern along the file: bytes 65536 apart differ by 5 or 6.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
  Put("BIG.TMR", bytes);
  EXPECT_FALSE(CopyFileInBlocksWithProgress("BIG.TMR", "COPY.TMR"));
  EXPECT_EQ(Get("COPY.TMR"), bytes);
  EXPECT_FALSE(CopyFileInBlocksWithProgress("EMPTY.TMR", "X.TMR") && Exists("X.TMR"));
}

TEST_F(CurrentReliefTest, CellStepsOfTheCurrentReliefGoIntoTheCallersRecord) {
  TReliefHeader h = Header16(2, 3, 0.01f, 20, 35);  // steps 0.5 and 0.25
  // Differs from the helper's usual 0.25, so the value found later must come from this file.
  h.stepY = 0.125f;
  Put("RELAR0.TMR", Bytes(h, std::vector<int16_t>(6, 25)));
  TReliefHeader record{};
  record.stepX = 9;
  record.stepY = 9;
  // The file has 2 rows, so a 77 that survives shows that the header was not copied whole into the
  // record.
  record.rows = 77;
  GetReliefCellSteps(record);
  EXPECT_FLOAT_EQ(record.stepX, 0.5f);
  EXPECT_FLOAT_EQ(record.stepY, 0.125f);
  EXPECT_EQ(record.rows, 77) << "the other fields stay";
}

// The old file goes to the backup complete, then only the 128 header bytes of the relief are
// replaced. The cells keep their numbers, so the new Z unit of 0.05 changes the heights they stand
// for.
TEST_F(CurrentReliefTest, HeaderOnlyChangeKeepsTheBackup) {
  const std::string current = Relief(2, 3, 20);
  Put("RELAR0.TMR", current);
  TReliefHeader h = Header16(2, 3, 0.05f, 20, 35, 1, 2, 3);
  BackupAndWriteReliefHeader(h);
  EXPECT_EQ(Get("RELAR0.BAK"), current);
  std::string expected = current;
  memcpy(expected.data(), &h, 128);
  EXPECT_EQ(Get("RELAR0.TMR"), expected);
}

// A header change whose undo copy a full disk cuts short: the relief keeps
// its old header, the failed copy is told once, and no torn copy is left
// for an undo.
TEST_F(CurrentReliefTest, HeaderChangeWithoutRoomForTheBackupChangesNothing) {
  const std::string current = Relief(40, 50, 20);
  Put("RELAR0.TMR", current);
  const TReliefHeader h = Header16(40, 50, 0.05f, 20, 35, 1, 2, 3);
  Answer("key Enter\nkey Enter\nkey Enter\n");
  // The undo copy needs 128 + 40 * 50 * 2 = 4128 bytes, so it breaks off partway. The header may
  // only be written once that copy is complete.
  plat::gDiskBytesLeft = 1000;
  BackupAndWriteReliefHeader(h);
  // The limit is global; -1 lifts it again for the undo below and for later tests.
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(Get("RELAR0.TMR"), current);
  EXPECT_EQ(MessageBoxes(), 1) << Transcript();
  // No torn undo copy is left for an undo to put over the relief.
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  // With no backup there is nothing to undo, and the relief must come through this call unchanged
  // as well.
  UndoReliefFromBackup();
  EXPECT_EQ(Get("RELAR0.TMR"), current);
}

// The highest cell of 900 is stored in the header as given, although every cell is -7.
TEST_F(CurrentReliefTest, NewReliefIsFilledWithItsLowestCell) {
  CreateCurrentRelief(3, 4, -7, 900, 0.5f, 0.5f, 0.01f, 1, 2, 0);
  EXPECT_TRUE(Check({"relief", "RELAR0.TMR", "i2", "3", "4", relieftest::Csv(std::vector<int>(12, -7))}));
  TReliefHeader h;
  ReadReliefFileHeader("RELAR0.TMR", h);
  // The text at byte 64 starts with its length, 6. The literal is split because D, E and F are hex
  // digits and would otherwise be read as part of the \x06 escape.
  EXPECT_EQ(relieftest::Bytes(h, std::vector<int16_t>{}).substr(64, 7), std::string("\x06" "DEFREL"));
  EXPECT_EQ(+h.highestCell, 900);
  Answer("key Enter\n");
  CreateCurrentRelief(2, 40000, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0);
  // The refused call leaves the earlier relief of 3 by 4 cells, 24 bytes behind the header.
  EXPECT_EQ(Get("RELAR0.TMR").size(), 128u + 24u) << "a row beyond the limit is refused";
}

// The box is 100 by 50 and 10 deep. At a step of 0.2 that makes 100 / 0.2 + 1 = 501 cells by 50 /
// 0.2 + 1 = 251 rows, both edges included. The depth becomes 10 / 0.0007 = 14285.7, cut to 14285.
TEST_F(CurrentReliefTest, BlockReliefOverABox) {
  DrawingArea.x1 = 0;
  DrawingArea.y1 = 0;
  DrawingArea.x2 = 500;
  DrawingArea.y2 = 250;
  CreateBlockRelief(TVectorRecord{1, 10, 20, 0}, TVectorRecord{5, 110, 70, 10}, 1.0f);
  TReliefHeader h;
  ReadReliefFileHeader("RELAR0.TMR", h);
  EXPECT_FLOAT_EQ(+h.zUnit, 0.0007f) << "the ladder on twice the depth";
  EXPECT_EQ(+h.highestCell, 14285);
  EXPECT_EQ(+h.lowestCell, 0);
  EXPECT_FLOAT_EQ(+h.stepX, 0.2f);
  EXPECT_EQ(+h.cellsPerRow, 501);
  EXPECT_EQ(+h.rows, 251);
  EXPECT_EQ(+h.originX, 10.0f);
  EXPECT_EQ(Get("RELAR0.TMR").size(), 128u + 2u * 501u * 251u);
  Answer("key Enter\n");
  const std::string kept = Get("RELAR0.TMR");
  // Both corners have X 10, so the width is 0; the relief made above must stay and one message
  // appears.
  CreateBlockRelief(TVectorRecord{1, 10, 20, 0}, TVectorRecord{5, 10, 70, 10}, 1.0f);
  EXPECT_EQ(Get("RELAR0.TMR"), kept) << "a box without width is refused";
  EXPECT_EQ(MessageBoxes(), 1);
}

TEST_F(CurrentReliefTest, FloatFilledReliefAndItsAbort) {
  TReliefHeader h = HeaderFloat(3, 2);
  CreateFloatReliefFileFilled(h, "F.TMR", 2.5f);
  EXPECT_TRUE(Check({"relief", "F.TMR", "f4", "3", "2", relieftest::Csv(std::vector<float>(6, 2.5f))}));
  // Esc after the first row, confirmed: the file keeps whole rows and its
  // header states them.
  Answer("");
  // Pushed before the call, so the key is already waiting when the fill looks for an abort.
  PushKeyCode(27);
  QuietFileError = 0;
  CreateFloatReliefFileFilled(h, "G.TMR", 1.0f);
  EXPECT_EQ(QuietFileError, 1);
  TReliefHeader read;
  ReadReliefFileHeader("G.TMR", read);
  // The row count is corrected from 3 to the 1 row written, which takes two floats or 8 bytes, so
  // header and file length agree.
  EXPECT_EQ(+read.rows, 1);
  EXPECT_EQ(Get("G.TMR").size(), 128u + 8u);
}

// The letters RO count anywhere in the name, so XROY.TMR goes as well. RELAR0.TMR stays because
// its R is followed by the digit zero, not the letter O.
TEST_F(CurrentReliefTest, RoCopiesAreErasedByName) {
  for (const char* name : {"RO000001.TMR", "ROSICH.TMR", "XROY.TMR", "RELAR0.TMR", "ro000002.TMR"})
    Put(name, "x");
  DeleteRoFilesQuiet();
  EXPECT_FALSE(Exists("RO000001.TMR"));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_FALSE(Exists("XROY.TMR"));
  EXPECT_TRUE(Exists("RELAR0.TMR"));
  EXPECT_TRUE(Exists("ro000002.TMR")) << "the name test keeps the case as written";
}

}  // namespace

}  // namespace current_relief_test
