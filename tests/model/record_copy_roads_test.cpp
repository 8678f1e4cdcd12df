// Copying and appending record files compared with the copy as it was
// (support: record_copy_old_road.h): the same target and source bytes, error
// code, journal, message boxes and progress display, for plain copies moved
// as bytes in pieces of whole pages, copies that drop or convert records,
// files that are no whole number of records, appends and full disks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/record_files.h"
#include "model/record_copy_old_road.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/data_file_folder.h"
#include "support/host_files.h"

namespace record_copy_roads_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

constexpr int32_t kRecords = 45001;      // three pieces of 262144 bytes and a part, nine steps of 5000
constexpr int32_t kAcrossPiece = 20164;  // bytes 262132-262144: the record across the first piece's end

// Vector records with empty ones (type 0) at the given places; the floats
// hold zero bytes as well.
std::string VectorBytes(int32_t count, const std::vector<int32_t>& empties, uint8_t otherType = kRecLinePoint) {
  std::vector<TVectorRecord> records;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t type = otherType;
    if (i % 1000 == 7) type = kRecLayer;
    for (const int32_t at : empties)
      if (at == i) type = kRecEmpty;
    records.push_back(TVectorRecord{type, float(i), float(-i), float(i % 7)});
  }
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * kVectorRecordSize);
}

struct TCase {
  const char* name;
  std::string source;            // bytes of SRC.TMP
  const char* target = "COPY.TMP";
  std::string targetBefore;      // bytes of the target before (appends)
  int flags = kCopyNew;
  int64_t diskLimit = -1;        // bytes the disk takes, -1 without limit
  bool twoLevel = false;         // the progress display in sub-range mode (the first step shows)
};

TCase Case(const char* name, std::string source, const char* target = "COPY.TMP", std::string targetBefore = "",
           int flags = kCopyNew, int64_t diskLimit = -1, bool twoLevel = false) {
  TCase c;
  c.name = name;
  c.source = std::move(source);
  c.target = target;
  c.targetBefore = std::move(targetBefore);
  c.flags = flags;
  c.diskLimit = diskLimit;
  c.twoLevel = twoLevel;
  return c;
}

struct TOutcome {
  std::string target, source, journal, transcript;
  int errorCode = 0;
  int16_t fillEnd = 0;
  int32_t progressTotal = 0;
};

class RecordCopyRoads : public torvtest::DataFileFolderTest {
 protected:
  void SetUp() override {
    DataFileFolderTest::SetUp();
    unsetenv("TORV_SCRIPT");
    setenv("TORV_VIDEO", "headless", 1);
    setenv("TORV_TRANSCRIPT", Host("transcript.txt").c_str(), 1);
    CreateMainWindow(kWindowStyleMaximize, 0);
    SetUpWindowDC();
    GetClientMaxXY(MaxX, MaxY);
    MenuBarHeight = 51;
    keptDisplay_ = ProgressDisplayOn;
    ProgressDisplayOn = 1;
    ResetProgressBar();
    plat::SleepMs(1000);  // the two-level throttle compares with the last redraw
  }
  void TearDown() override {
    plat::gDiskBytesLeft = -1;
    ResetProgressBar();
    ProgressDisplayOn = keptDisplay_;
    ReleaseWindowDc();
    plat::CloseWindow();
    unsetenv("TORV_TRANSCRIPT");
    DataFileFolderTest::TearDown();
  }

  TOutcome Run(const TCase& c, const std::function<void(const std::string&, const std::string&, int)>& copy) {
    CloseOpenDataFileSlots();
    std::filesystem::remove(Host(c.target));
    std::filesystem::remove(Host("MENUREC.TXT"));
    std::filesystem::remove(Host("transcript.txt"));
    WriteHostFile(Host("SRC.TMP"), c.source);
    if (!c.targetBefore.empty()) WriteHostFile(Host(c.target), c.targetBefore);
    ErrorCode = 0;
    ResetProgressBar();
    ShownProgressBar.fillEnd = 0;
    if (c.twoLevel) {
      ShownProgressBar.twoLevelMode = 1;
      ShownProgressBar.subRangeEnd = 1;
      ShownProgressBar.referenceTotal = 1;
    }
    plat::gDiskBytesLeft = c.diskLimit;
    copy("SRC.TMP", c.target, c.flags);
    plat::gDiskBytesLeft = -1;
    TOutcome out;
    out.errorCode = ErrorCode;
    out.fillEnd = ShownProgressBar.fillEnd;
    out.progressTotal = ShownProgressBar.total;
    ResetProgressBar();
    out.target = ReadHostFile(Host(c.target));
    out.source = ReadHostFile(Host("SRC.TMP"));
    out.journal = Journal();
    out.transcript = Transcript();
    return out;
  }

  // Runs the case on both roads and compares everything they leave.
  void ExpectSameAsOldRoad(const TCase& c) {
    SCOPED_TRACE(c.name);
    const TOutcome old = Run(c, [](const std::string& s, const std::string& t, int flags) {
      oldroad::CopyOrAppendRecordFile(s, t, flags, 0);
    });
    const TOutcome now = Run(c, [](const std::string& s, const std::string& t, int flags) {
      CopyOrAppendRecordFile(s, t, flags, 0);
    });
    EXPECT_EQ(now.target.size(), old.target.size());
    EXPECT_TRUE(now.target == old.target) << "target bytes differ";
    EXPECT_TRUE(now.source == old.source) << "the source changed";
    EXPECT_EQ(now.errorCode, old.errorCode);
    EXPECT_EQ(now.journal, old.journal);
    EXPECT_EQ(now.transcript, old.transcript);
    EXPECT_EQ(now.fillEnd, old.fillEnd) << "progress shown up to another place";
    EXPECT_EQ(now.progressTotal, old.progressTotal);
  }

  uint8_t keptDisplay_ = 0;
};

TEST_F(RecordCopyRoads, PlainCopiesAndAppendsMatchTheOldRoad) {
  const std::string records = VectorBytes(kRecords, {});
  const TCase cases[] = {
      Case("plain", records),
      Case("one record", VectorBytes(1, {})),
      Case("one step", VectorBytes(5000, {})),
      Case("a piece and one record", VectorBytes(kAcrossPiece + 1, {})),
      Case("empty record first", VectorBytes(kRecords, {0})),
      Case("empty record across the piece's end", VectorBytes(kRecords, {kAcrossPiece})),
      Case("empty records after a piece and on a step", VectorBytes(kRecords, {kAcrossPiece + 1, 40000})),
      Case("empty record last", VectorBytes(kRecords, {kRecords - 1})),
      Case("only empty records", VectorBytes(3, {0, 1, 2})),
      Case("five bytes beyond the last record", records + "12345"),
      Case("appended", records, "COPY.TMP", VectorBytes(7, {}), 0),
      Case("appended after stray bytes", VectorBytes(kRecords, {30000}), "COPY.TMP", VectorBytes(7, {}) + "abc", 0),
      Case("layers dropped", VectorBytes(kRecords, {9}), "COPY.TMP", "", kCopyNew | kCopyDropLayers),
      Case("attributes dropped", VectorBytes(kRecords, {}, kRecPathEnd), "COPY.TMP", "", kCopyNew | kCopyDropAttributes),
      Case("to a point file", VectorBytes(kRecords, {12}), "COPY.H2R"),
      Case("appended to a point file", VectorBytes(kRecords, {}), "COPY.H2R", std::string(9 * 4, '\x0a'), 0),
  };
  for (const TCase& c : cases) ExpectSameAsOldRoad(c);
}

// A full disk stops the copy where the bytes end: the same bytes arrive, the
// same message comes, and the bar ends with the same block.
TEST_F(RecordCopyRoads, FullDisksMatchTheOldRoad) {
  const std::string records = VectorBytes(kRecords, {});
  const std::string withEmpty = VectorBytes(kRecords, {kAcrossPiece});
  std::vector<TCase> cases;
  for (const int64_t limit : {int64_t{0}, int64_t{1000}, int64_t{65007}, int64_t{262144}, int64_t{262150},
                              int64_t{300000}, int64_t{520000}, int64_t{584999}}) {
    cases.push_back(Case("plain", records, "COPY.TMP", "", kCopyNew, limit));
    cases.push_back(Case("with an empty record", withEmpty, "COPY.TMP", "", kCopyNew, limit));
    cases.push_back(Case("layers dropped", withEmpty, "COPY.TMP", "", kCopyNew | kCopyDropLayers, limit));
    cases.push_back(Case("appended", records, "COPY.TMP", VectorBytes(3, {}), 0, limit));
  }
  // The last block is short: the bar reaches the end when a record of it is lost.
  cases.push_back(Case("the last block", VectorBytes(7000, {}), "COPY.TMP", "", kCopyNew, 6000 * 13 + 5));
  cases.push_back(Case("first step in sub-range mode", records, "COPY.TMP", "", kCopyNew, -1, true));
  cases.push_back(Case("full disk in sub-range mode", records, "COPY.TMP", "", kCopyNew, 1000, true));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.diskLimit);
    ExpectSameAsOldRoad(c);
  }
  // The comparison can tell: a disk that fills part way leaves the bar part
  // way and the message in the transcript.
  const TOutcome partWay = Run(cases[4 * 5], [](const std::string& s, const std::string& t, int flags) {
    CopyOrAppendRecordFile(s, t, flags, 0);
  });
  EXPECT_EQ(partWay.target, records.substr(0, 300000));
  EXPECT_GT(partWay.fillEnd, ShownProgressBar.left);
  EXPECT_LT(partWay.fillEnd, ShownProgressBar.left + 100);
  EXPECT_NE(partWay.transcript.find("msgbox|Error"), std::string::npos) << partWay.transcript;
}

// The scan of a piece looks at sixty-four records at a time: an empty record
// in any of the sixty-four places is found, in the first piece and in the
// second, whose records start one byte into it.
TEST_F(RecordCopyRoads, AnEmptyRecordIsFoundInEveryPlaceOfAGroup) {
  constexpr int32_t kCount = kAcrossPiece + 400;
  for (const int32_t groupStart : {192, kAcrossPiece + 1 + 128}) {
    for (int32_t j = 0; j < 64; ++j) {
      const int32_t at = groupStart + j;
      const std::string source = VectorBytes(kCount, {at});
      WriteHostFile(Host("SCAN.TMP"), source);
      CopyOrAppendRecordFile("SCAN.TMP", "SCANNED.TMP", kCopyNew, 0);
      const std::string expected = source.substr(0, size_t(at) * 13) + source.substr(size_t(at + 1) * 13);
      ASSERT_TRUE(ReadHostFile(Host("SCANNED.TMP")) == expected) << "empty record " << at;
    }
  }
  EXPECT_EQ(ErrorCode, 0);
}

// A file appended to itself reads each block from its place while the
// file grows.
TEST_F(RecordCopyRoads, SelfAppendsMatchTheOldRoad) {
  const TCase c = Case("appended to itself", VectorBytes(12001, {5000}), "SRC.TMP", "", 0);
  const TOutcome old = Run(c, [](const std::string& s, const std::string& t, int flags) {
    oldroad::CopyOrAppendRecordFile(s, t, flags, 0);
  });
  const TOutcome now = Run(c, [](const std::string& s, const std::string& t, int flags) {
    CopyOrAppendRecordFile(s, t, flags, 0);
  });
  EXPECT_EQ(now.source.size(), 13u * (12001 + 12000));
  EXPECT_TRUE(now.source == old.source);
  EXPECT_EQ(now.fillEnd, old.fillEnd);
}

}  // namespace

}  // namespace record_copy_roads_test
