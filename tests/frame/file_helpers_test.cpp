// File helpers.
#include "frame/file_helpers.h"

#include <gtest/gtest.h>

#include <memory>

#include "frame/math_constants.h"
#include "support/data_file_folder.h"
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/program_state.h"
#include "model/vector_records.h"
#include "platform/files.h"

namespace file_helpers_test {

namespace {

using torvtest::ReadHostFile;

// The empty body is enough: the tests draw their helpers, such as Host and Journal, from the base
// fixture. A test that only cuts up path strings needs none of this and uses plain TEST.
class FileHelpersTest : public torvtest::DataFileFolderTest {};

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// --- file helpers ----------------------------------------------------------------------------

// A command's scratch file stays in the program folder under its own name,
// and goes to the session's temporary folder when that folder takes no new
// file; there it can be made.
TEST_F(FileHelpersTest, ScratchFilesOfAReadOnlyProgramFolderGoToTheSessionTempFolder) {
  EXPECT_EQ(ScratchFileName("VekAR4.TMP"), "VekAR4.TMP");
  // The flag is global, so it is set for this one call and cleared before the first ASSERT. A
  // failing ASSERT returns at once and would otherwise leave the flag set for later tests.
  ProgramFolderReadOnly = true;
  const std::string moved = ScratchFileName("VekAR4.TMP");
  ProgramFolderReadOnly = false;
  ASSERT_FALSE(plat::SessionTempFolder().empty());
  // The name is appended with nothing between, so the folder string has to end in its own
  // separator.
  EXPECT_EQ(moved, plat::SessionTempFolder() + "VekAR4.TMP");
  CreateEmptyFile(moved);
  EXPECT_EQ(TestFileExists(moved), 1);
  DeleteFileIfExists(moved);
  EXPECT_EQ(TestFileExists(moved), 0);
}

TEST_F(FileHelpersTest, ExistenceTestsKnowPatterns) {
  EXPECT_EQ(TestFileExists("*.TMP"), 0);
  std::ofstream(Host("A.XYZ")).close();
  EXPECT_EQ(TestFileExists("A.*"), 1);
  EXPECT_EQ(TestFileExists("B.*"), 0);
  EXPECT_EQ(TestFileExists("*.xyz"), 1);
  EXPECT_EQ(TestFileExists("a.xyz"), 1) << "names are found in any case";
  EXPECT_EQ(TestFileExists("A.TMP"), 0);
  // The file was absent one line earlier, so this call has to create it, and it must come out with
  // 0 bytes.
  EnsureFileExists("A.TMP");
  EXPECT_EQ(TestFileExists("A.TMP"), 1);
  EXPECT_EQ(std::filesystem::file_size(Host("A.TMP")), 0u);
  EXPECT_EQ(Journal(), "") << "nothing failed";
}

TEST_F(FileHelpersTest, FolderTest) {
  std::filesystem::create_directory(Host("SUB"));
  EXPECT_FALSE(TestFileFolderExists(""));
  // A bare name has no folder part and passes, whereas the empty name above fails. With a folder
  // part, the folder alone decides: X.TMP itself does not exist in SUB.
  EXPECT_TRUE(TestFileFolderExists("BARE.TMP"));
  EXPECT_TRUE(TestFileFolderExists("SUB\\X.TMP"));
  EXPECT_FALSE(TestFileFolderExists("NOSUCH\\X.TMP"));
}

TEST_F(FileHelpersTest, ExtensionIsReplacedFromTheLastPoint) {
  EXPECT_EQ(ReplaceFileExtension("C:\\DIR\\A.B.TMP", ".PLI"), "C:\\DIR\\A.B.PLI");
  // The only point here belongs to the folder D.X, before the last backslash. It is no extension,
  // so the new one is appended instead of cutting the path at D.
  EXPECT_EQ(ReplaceFileExtension("C:\\D.X\\NAME", ".TMP"), "C:\\D.X\\NAME.TMP");
  EXPECT_EQ(MakeBackupName("EIGENSCH.TMP"), "EIGENSCH.BAK");
}

TEST(FileHelpers, FolderPartKeepsTheLastBackslash) {
  EXPECT_EQ(GetFileFolder("C:\\a\\b\\x.sld"), "C:\\a\\b\\");
  EXPECT_EQ(GetFileFolder("x.sld"), "");
  EXPECT_EQ(GetFileFolder("C:\\"), "C:\\");
  EXPECT_EQ(GetFileFolder("C:x.sld"), "");  // a drive's colon alone is no folder
}

TEST_F(FileHelpersTest, DeleteAndRenameByName) {
  std::ofstream(Host("OLD.TMP")) << "old";
  // The target exists beforehand with other contents, so finding "old" in it afterwards proves
  // that the rename replaced it.
  std::ofstream(Host("NEW.TMP")) << "replaced";
  RenameFileReplacing("OLD.TMP", "NEW.TMP");
  EXPECT_FALSE(std::filesystem::exists(Host("OLD.TMP")));
  EXPECT_EQ(ReadHostFile(Host("NEW.TMP")), "old");
  DeleteFileIfExists("NEW.TMP");
  EXPECT_FALSE(std::filesystem::exists(Host("NEW.TMP")));
  DeleteFileIfExists("NEW.TMP");
  EXPECT_EQ(Journal(), "") << "a missing file is no error";
}

TEST_F(FileHelpersTest, CountsAndSizes) {
  WriteVectors("V.TMP", {Rec(10, 1, 2), Rec(10, 3, 4), Rec(11, 5, 6)});
  WritePoints("P.H2R", {TPointRecord{10, 1, 2}, TPointRecord{11, 3, 4}});
  EXPECT_EQ(CountFileRecords("V.TMP"), 3);
  EXPECT_EQ(CountFileRecords("P.H2R"), 2);
  EXPECT_EQ(CountFileRecords("MISSING.TMP"), 0);
  EXPECT_EQ(ErrorCode, 0) << "a missing file counts 0 without an error";
  EXPECT_EQ(Transcript(), "");
  // Three records of 13 bytes each: one type byte and three 4-byte floats, packed without padding.
  EXPECT_EQ(GetFileByteSize("V.TMP"), 39);
  EXPECT_EQ(GetFileByteSize(""), 0);
  EXPECT_EQ(GetFileByteSize("MISSING.TMP"), 0);

  int slot = 0;
  OpenDataFileSlot("RAM.TMP", 13, slot, 2);
  // Slot 0 stands for a failed open, and the write below needs a real slot.
  ASSERT_NE(slot, 0);
  TRecordBuffer buffer;
  AllocRecordBuffer(13, buffer, 1);
  int32_t written = 0;
  WriteDataFileSlot(slot, buffer, 4, written);
  // The slot is still open here, so the count has to see records that were written but not yet
  // closed.
  EXPECT_EQ(CountFileRecords("RAM.TMP"), 4) << "an in-memory file counts its records";
}

TEST_F(FileHelpersTest, ReadFileBytesWantsEveryByte) {
  std::ofstream(Host("B.DAT")) << "0123456789";
  char buffer[16] = {};
  EXPECT_TRUE(ReadFileBytes("B.DAT", buffer, 10));
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  // The file holds 10 bytes and 16 are asked for. A partial read must be reported as false, not as
  // a shorter success.
  EXPECT_FALSE(ReadFileBytes("B.DAT", buffer, 16)) << "a file shorter than asked";
}

}  // namespace

}  // namespace file_helpers_test
