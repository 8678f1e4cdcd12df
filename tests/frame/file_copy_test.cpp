// Copying files byte for byte in pieces.
#include "frame/file_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "support/host_files.h"
#include "support/work_folder.h"

namespace file_copy_test {

namespace {

using torvtest::ReadHostFile;

class FileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<torvtest::TWorkFolder>();
    ASSERT_TRUE(work_->Entered());
    ErrorCode = 0;
  }
  void TearDown() override {
    ErrorCode = 0;
    QuietFileError = 0;
    plat::gReadBytesLeft = -1;
    plat::gReadLimitErrno = EIO;
    work_.reset();
  }
  std::string Host(const std::string& name) const { return work_->Path() + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  static std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 65535 + size_t(seed)) & 0xFF);
    return bytes;
  }
  std::unique_ptr<torvtest::TWorkFolder> work_;
};

// Sizes around one and two pieces of 65535 bytes, copied anew over a longer
// target and appended to one.
TEST_F(FileCopyTest, BlocksAreCopiedAnewOrAppendedWhole) {
  const std::string before = Pattern(200000, 5);
  for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(2 * 65535 + 3)}) {
    for (bool append : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (append ? " appended" : " anew"));
      const std::string bytes = Pattern(size, 1);
      Write("SRC.BIN", bytes);
      Write("DST.BIN", before);
      CopyFileBlocks("SRC.BIN", "DST.BIN", append);
      EXPECT_EQ(ReadHostFile(Host("DST.BIN")), append ? before + bytes : bytes);
      EXPECT_EQ(ReadHostFile(Host("SRC.BIN")), bytes) << "the source stays";
      EXPECT_EQ(ErrorCode, 0);
    }
  }
  std::filesystem::remove(Host("NEW.BIN"));
  CopyFileBlocks("SRC.BIN", "NEW.BIN", false);
  EXPECT_EQ(ReadHostFile(Host("NEW.BIN")), Pattern(2 * 65535 + 3, 1)) << "a missing target is created";
}

// A missing source is reported and leaves the target as it was; a file
// copied anew over itself keeps its bytes, appended to itself it doubles
// once.
TEST_F(FileCopyTest, MissingSourcesAndSelfCopiesKeepTheData) {
  Write("KEEP.BIN", "precious");
  CopyFileBlocks("MISSING.BIN", "KEEP.BIN", false);
  EXPECT_EQ(ReadHostFile(Host("KEEP.BIN")), "precious");
  EXPECT_EQ(ErrorCode, 1001) << "the failed open is reported";
  ErrorCode = 0;

  const std::string bytes = Pattern(70000, 2);
  Write("SELF.BIN", bytes);
  CopyFileBlocks("SELF.BIN", "self.bin", false);
  EXPECT_EQ(ReadHostFile(Host("SELF.BIN")), bytes);
  CopyFileBlocks("SELF.BIN", "SELF.BIN", true);
  EXPECT_EQ(ReadHostFile(Host("SELF.BIN")), bytes + bytes);
  CopyFileBlockwise("SELF.BIN", "SELF.BIN");
  EXPECT_EQ(ReadHostFile(Host("SELF.BIN")), bytes + bytes) << "the blockwise copy over itself empties nothing";
}

// A read of the source that fails (a failing disk) or comes short (a file
// cut short while it is copied) in the first piece, midway or in the last
// byte: each copy says it is not whole; the checked one tells the read's
// failure with its cause and the source. With every byte readable each is
// whole.
TEST_F(FileCopyTest, AReadThatFailsOrComesShortIsNoWholeCopy) {
  const std::string bytes = Pattern(300000, 3);
  const int64_t size = int64_t(bytes.size());
  const struct {
    const char* name;
    bool (*copy)(const std::string&, const std::string&, bool);
    bool checked;
  } copies[] = {{"blocks", CopyFileBlocks, true}, {"bytes", CopyFileBytes, false}};
  for (const auto& c : copies) {
    for (const int64_t readable : {int64_t(0), int64_t(1000), size / 2, size - 1}) {
      for (const int err : {EIO, 0}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(readable) + " bytes readable" +
                     (err == 0 ? ", cut short" : ", failing disk"));
        Write("SRC.BIN", bytes);
        ErrorCode = 0;
        LastIoFailure = 0;
        LastIoFailureFile.clear();
        plat::gReadLimitErrno = err;
        plat::gReadBytesLeft = readable;
        EXPECT_FALSE(c.copy("SRC.BIN", "DST.BIN", false));
        plat::gReadBytesLeft = -1;
        plat::gReadLimitErrno = EIO;
        EXPECT_EQ(ReadHostFile(Host("SRC.BIN")), bytes) << "the source stays";
        if (!c.checked) continue;
        EXPECT_EQ(ErrorCode, 1011);
        EXPECT_EQ(LastIoFailure, err == 0 ? 100 : 5);
        EXPECT_EQ(LastIoFailureFile, "SRC.BIN");
      }
    }
    ErrorCode = 0;
    plat::gReadBytesLeft = size;
    EXPECT_TRUE(c.copy("SRC.BIN", "DST.BIN", false)) << c.name;
    plat::gReadBytesLeft = -1;
    EXPECT_EQ(ReadHostFile(Host("DST.BIN")), bytes) << c.name;
    EXPECT_EQ(ErrorCode, 0) << c.name;
  }
}

}  // namespace

}  // namespace file_copy_test
