// The ".LG1" copy onto removable disks (a target on "A:"): the host folder
// stands for the drive, and the simulated disk size for the room on the disk
// in it. A copy that does not fit asks first, fills the disk, asks for the
// next one until one with room is in the drive, and writes the rest there;
// a stop leaves what the disk took.
#include "paths/path_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "model/vector_store.h"
#include "platform/files.h"

namespace lg1_disk_copy_test {

namespace {

constexpr size_t kRecords = 1000;
constexpr int64_t kFirstDisk = 5213;  // room for 401 records

class Lg1DiskCopy : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    for (size_t i = 0; i < kRecords; ++i) source_.push_back(TVectorRecord{kRecLinePoint, float(i), 1.0f, 0.0f});
    Put("PATHS.TMP", source_);
    // The work folder seen through drive A:, which maps to the host root.
    std::string dos = plat::DosPathOf(screen_->Dir().string());
    ASSERT_GE(dos.size(), 2u);
    target_ = "A" + dos.substr(1) + "\\OUT.LG1";
  }
  void TearDown() override {
    plat::gDiskBytesLeft = -1;
    DialogScreenTest::TearDown();
  }
  // Runs the copy with the first disk's room and the script's answers.
  bool Copy(int64_t firstDisk, const std::string& script) {
    uitest::Script(*screen_, script);
    plat::gDiskBytesLeft = firstDisk;
    const bool done = CopyFileAcrossDisks("PATHS.TMP", target_);
    plat::gDiskBytesLeft = -1;
    return done;
  }
  std::vector<std::string> Boxes() const { return uitest::TranscriptBoxes(screen_->ReadFile("transcript.txt")); }
  static bool Holds(const std::string& box, int16_t message) {
    return box.find(uitest::TranscriptMessage(message)) != std::string::npos;
  }
  std::vector<TVectorRecord> source_;
  std::string target_;
};

TEST_F(Lg1DiskCopy, AStopAtTheNextDiskLeavesWhatTheFirstTook) {
  // The size question (13000 bytes: 12 kByte), then a stop at the disk change.
  ASSERT_FALSE(Copy(kFirstDisk, "key Enter\nkey n\n"));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(Holds(boxes[0], 717) && Holds(boxes[0], 718)) << boxes[0];
  EXPECT_NE(boxes[0].find("12 kByte"), std::string::npos) << boxes[0];
  EXPECT_TRUE(Holds(boxes[1], 719) && Holds(boxes[1], 15)) << boxes[1];
  const std::vector<TVectorRecord> first = Get("OUT.LG1");
  ASSERT_EQ(first.size(), size_t(kFirstDisk / 13)) << "the first disk is filled";
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(+first[i].x, float(i)) << i;
}

TEST_F(Lg1DiskCopy, TheRestGoesOnTheNextDiskWithRoom) {
  // A second disk with 3000 bytes is refused (100 KB needed): asked again;
  // the third has room.
  ASSERT_TRUE(Copy(kFirstDisk, "key Enter\ndisk 3000\nkey Enter\ndisk 200000\nkey Enter\n"));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(Holds(boxes[1], 719));
  EXPECT_TRUE(Holds(boxes[2], 719)) << "a disk without 100 KB free is asked for again";
  // The drive is one folder here: the file holds the last disk's piece, the
  // records that followed the first disk's.
  const std::vector<TVectorRecord> rest = Get("OUT.LG1");
  ASSERT_EQ(rest.size(), kRecords - size_t(kFirstDisk / 13));
  for (size_t i = 0; i < rest.size(); ++i) ASSERT_EQ(+rest[i].x, float(kFirstDisk / 13 + i)) << i;
}

TEST_F(Lg1DiskCopy, ANoToTheSizeQuestionWritesNothingAndARoomyDiskAsksNothing) {
  ASSERT_FALSE(Copy(kFirstDisk, "key n\n"));
  EXPECT_TRUE(Get("OUT.LG1").empty());
  ASSERT_TRUE(Copy(100000, ""));
  EXPECT_EQ(Boxes().size(), 1u) << "only the first run asked";
  EXPECT_EQ(Get("OUT.LG1").size(), kRecords);
}

}  // namespace

}  // namespace lg1_disk_copy_test
