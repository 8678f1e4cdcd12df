// The job scan before NC output: extents, tool table, first tool and first
// contour start, read from small vector files the tests write.
#include "machine/nc_program_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "machine/nc_test_support.h"
#include "paths/tool_table.h"
#include "support/read_stops.h"
#include "support/work_folder.h"

namespace nc_job_scan_test {

namespace {

using nctest::MakeState;

TVectorRecord Rec(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

// A name record: a length byte and the characters in the 12 data bytes.
TVectorRecord NameRec(uint8_t type, const std::string& text) {
  TVectorRecord r{type, 0.0f, 0.0f, 0.0f};
  uint8_t data[12] = {};
  data[0] = static_cast<uint8_t>(text.size());
  std::memcpy(data + 1, text.data(), std::min<size_t>(text.size(), 11));
  std::memcpy(&r.x, data, 12);
  return r;
}

class NcJobScanTest : public ::testing::Test {
 protected:
  torvtest::TWorkFolder work_;
  void WriteJob(const std::vector<TVectorRecord>& records) {
    std::ofstream out(work_.Path() + "/JOB.TMP", std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * 13));
  }
  std::unique_ptr<TNcWriterState> Scan() {
    auto st = MakeState(0);
    st->InputFileName = "JOB.TMP";
    ErrorCode = 0;
    ScanNcJob(*st);
    return st;
  }
};

TEST_F(NcJobScanTest, ToolsExtentsAndFirstStart) {
  WriteJob({
      Rec(1, 0, 0, 0), Rec(5, 50, 50, 0),  // extents records are not points
      Rec(150, 3.0f, 0.1f, 30.0f), Rec(151, 0.5f, 0, 0), NameRec(152, "Stichel 30 Grad"),
      NameRec(153, "fein"), Rec(155, 0, 0, 0.2f), Rec(156, 1.5f, 0.3f, 5.0f), Rec(157, 18000.0f, 500.0f, 4.4f),
      Rec(10, 3, 4, 0.3f), Rec(11, -2, 7, 0.1f), Rec(12, 20, -1, 0.8f), Rec(27, 5, 5, 0),
      Rec(156, 2.0f, 1.0f, 8.0f), Rec(157, 12000.0f, 0.0f, 7.0f), Rec(158, 0, 0, 2.5f),
  });
  auto st = Scan();
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(st->ToolCount, 2);
  const TToolRecord& t0 = st->ToolTable[0];
  EXPECT_EQ(+t0.shankRadius, 3.0f);
  EXPECT_EQ(+t0.tipRadius, 0.1f);
  EXPECT_EQ(+t0.angle, 30.0f);
  EXPECT_EQ(+t0.ballRadius, 0.5f);
  EXPECT_EQ(+t0.feedZ, 0.2f);
  EXPECT_EQ(+t0.feedXY, 1.5f);
  EXPECT_EQ(+t0.changeStation, 4);
  EXPECT_EQ(+st->ToolTable[1].changeStation, 7);
  EXPECT_EQ(+st->ToolTable[1].plungeDepth, 1.0f);
  EXPECT_EQ(st->FirstToolName, "Stichel 30fein");  // ten characters of each piece
  EXPECT_EQ(st->FirstToolSpeed, 18000.0f);
  EXPECT_EQ(st->FirstToolStation, 4);
  EXPECT_EQ(st->ApproachDepth, 0.3f);
  EXPECT_EQ(st->FirstToolClearance, 5.0f);
  EXPECT_EQ(+st->ExtentMin.type, 1);
  EXPECT_EQ(+st->ExtentMin.x, -2.0f);
  EXPECT_EQ(+st->ExtentMin.y, -1.0f);
  EXPECT_EQ(+st->ExtentMin.z, -0.8f);
  EXPECT_EQ(+st->ExtentMax.type, 5);
  EXPECT_EQ(+st->ExtentMax.x, 20.0f);
  EXPECT_EQ(+st->ExtentMax.y, 7.0f);
  EXPECT_EQ(+st->ExtentMax.z, 0.0f);
  EXPECT_EQ(+st->FirstContourStart.type, 11);
  EXPECT_EQ(+st->FirstContourStart.x, -2.0f);
  EXPECT_EQ(st->ZCorrection, 2.5f);
}

// The job scan and the tool table read a tool's change station one way:
// a number beyond the 16-bit field is held to it on both sides, never
// wrapped into another station.
TEST_F(NcJobScanTest, TheStationIsReadAsTheToolTableReadsIt) {
  for (float z : {7.0f, 2.5f, 40000.0f, 65535.0f, -5.0f, -40000.0f}) {
    const TVectorRecord closing = Rec(157, 12000.0f, 0.0f, z);
    WriteJob({Rec(150, 3.0f, 0.1f, 30.0f), Rec(156, 1.0f, 0.5f, 5.0f), closing, Rec(11, 0, 0, 0.5f)});
    auto st = Scan();
    TToolRecord table;
    SetToolRecordDefaults(table, 0);
    ReadToolHeaderRecord(closing, table);
    EXPECT_EQ(st->ToolTable[0].changeStation, table.changeStation) << z;
    EXPECT_EQ(st->FirstToolStation, table.changeStation) << z;
    EXPECT_EQ(st->FirstToolStation, ChangeStationOfValue(z)) << z;
  }
}

TEST_F(NcJobScanTest, JobWithoutToolsOrStarts) {
  WriteJob({Rec(10, 1, 1, 0), Rec(10, 2, 3, 0)});
  auto st = Scan();
  EXPECT_EQ(st->ToolCount, 0);
  EXPECT_EQ(st->FirstToolSpeed, 1000.0f);
  EXPECT_EQ(st->FirstToolStation, 0);
  EXPECT_EQ(+st->FirstContourStart.x, 0.0f);
  EXPECT_EQ(+st->FirstContourStart.y, 0.0f);
  EXPECT_EQ(+st->FirstContourStart.z, 0.0f);
  EXPECT_EQ(+st->ToolTable.size(), static_cast<size_t>(kNcToolTableSize));
}

TEST_F(NcJobScanTest, DepthIsNeverShallowerThanTheFirstPlunge) {
  WriteJob({Rec(156, 1.0f, 2.0f, 5.0f), Rec(157, 1000, 0, 1), Rec(11, 0, 0, 0), Rec(10, 5, 5, 0)});
  auto st = Scan();
  EXPECT_EQ(+st->ExtentMin.z, -2.0f);
}

// An arc by its centre reaches beyond its ends: the extent holds the arc,
// not only the points that end it.
TEST_F(NcJobScanTest, ArcsWidenTheExtentWhereTheyReachBeyondTheirEnds) {
  const struct {
    const char* what;
    float direction;  // of the type-19 record: 1 counter-clockwise, 0 clockwise
    float minX, minY, maxX, maxY;
  } cases[] = {
      {"counter-clockwise from (10, 0) to (-10, 0): over the top", 1, -10, 0, 10, 10},
      {"clockwise from (10, 0) to (-10, 0): under the bottom", 0, -10, -10, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteJob({Rec(11, 10, 0, 0), Rec(19, 0, 0, c.direction), Rec(10, -10, 0, 0)});
    auto st = Scan();
    EXPECT_NEAR(st->ExtentMin.x, c.minX, 1e-4);
    EXPECT_NEAR(st->ExtentMin.y, c.minY, 1e-4);
    EXPECT_NEAR(st->ExtentMax.x, c.maxX, 1e-4);
    EXPECT_NEAR(st->ExtentMax.y, c.maxY, 1e-4);
  }
  // A full circle: its end is its start.
  WriteJob({Rec(11, 5, 0, 0), Rec(19, 0, 0, 1), Rec(10, 5, 0, 0)});
  auto st = Scan();
  EXPECT_NEAR(st->ExtentMin.x, -5, 1e-4);
  EXPECT_NEAR(st->ExtentMin.y, -5, 1e-4);
  EXPECT_NEAR(st->ExtentMax.y, 5, 1e-4);
}

TEST_F(NcJobScanTest, ToolBlocksBeforeTheirCloseShareAnEntry) {
  WriteJob({Rec(156, 1.0f, 2.0f, 5.0f), Rec(156, 3.0f, 4.0f, 6.0f), Rec(157, 1000, 0, 1)});
  auto st = Scan();
  EXPECT_EQ(st->ToolCount, 1);
  EXPECT_EQ(+st->ToolTable[0].feedXY, 3.0f);
  EXPECT_EQ(+st->ToolTable[1].feedXY, +st->ToolTable[2].feedXY);  // untouched defaults
}

TEST_F(NcJobScanTest, ToolTableHoldsAtMost199ClosedTools) {
  std::vector<TVectorRecord> records;
  for (int i = 0; i < 210; ++i) {
    records.push_back(Rec(156, static_cast<float>(i), 1, 1));
    records.push_back(Rec(157, 1000, 0, static_cast<float>(i)));
  }
  WriteJob(records);
  auto st = Scan();
  EXPECT_EQ(st->ToolCount, 199);
  EXPECT_EQ(+st->ToolTable[199].changeStation, 209);  // the last entry is overwritten
}

// A scan stopped part-way (a failing disk, a file cut short) would hand the
// head the tools and extents of part of the job: it fails the run instead,
// and says why. Read whole, it fails nothing.
TEST_F(NcJobScanTest, AScanNotReadWholeFailsTheRun) {
  std::vector<TVectorRecord> records;
  for (int i = 0; i < 12000; ++i) {
    if (i % 4000 == 0) {
      records.push_back(Rec(156, 1.0f, 0.5f, 5.0f));
      records.push_back(Rec(157, 12000.0f, 0.0f, static_cast<float>(i / 4000 + 1)));
    }
    records.push_back(Rec(i % 50 == 0 ? 11 : 10, static_cast<float>(i % 97), static_cast<float>(i % 89), 0.5f));
  }
  WriteJob(records);
  std::unique_ptr<TNcWriterState> whole;
  const int64_t readBytes = torvtest::BytesReadBy([&] { whole = Scan(); });
  EXPECT_EQ(whole->ReadFailed, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(whole->ToolCount, 3);
  for (const torvtest::TReadStop& stop : torvtest::ReadStops(readBytes)) {
    SCOPED_TRACE(stop.Text());
    std::unique_ptr<TNcWriterState> st;
    torvtest::RunWithReadStop(stop, [&] { st = Scan(); });
    EXPECT_EQ(st->ReadFailed, 1);
    EXPECT_EQ(ErrorCode, 1011);
  }
  ErrorCode = 0;
}

TEST_F(NcJobScanTest, AMissingFileLeavesTheStartValues) {
  auto st = MakeState(0);
  st->InputFileName = "MISSING.TMP";
  ScanNcJob(*st);
  EXPECT_EQ(+st->ExtentMin.x, 10000.0f);
  EXPECT_EQ(+st->ExtentMax.x, -10000.0f);
  EXPECT_EQ(st->ToolCount, 0);
  ErrorCode = 0;
}

}  // namespace

}  // namespace nc_job_scan_test
