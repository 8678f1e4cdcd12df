// Machine job preparation: elements, path lengths and depths, extents,
// changer codes, the start record, a job of more than 200 blocks, and a job
// without header that gets the default tool written into its file.
#include "machine/machine_job.h"

#include <cmath>
#include <string>
#include <vector>

#include "machine_screen_test.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_test_support.h"
#include "frame/messages.h"
#include "model/tool_header_records.h"
#include "paths/tool_table.h"
#include "platform/files.h"

namespace machine_job_test {

namespace {

constexpr const char* kJob = "JOB.TMP";

TToolRecord Tool(const char* name, float plunge, float clearance, int16_t station) {
  TToolRecord t;
  std::memset(&t, 0, sizeof t);
  SetToolRecordDefaults(t, 3);
  SetToolNameText(t, name);
  t.plungeDepth = plunge;
  t.clearanceHeight = clearance;
  t.tipRadius = 0.25f;
  t.shankRadius = 3.0f;
  t.angle = 30.0f;
  t.ballRadius = 0.5f;
  t.feedXY = 1.5f;
  t.feedZ = 0.4f;
  t.spindleSpeed = 18000.0f;
  t.toolLifePath = 5000.0f;
  t.changeStation = station;
  return t;
}

// One path block: the 12 header records, the path, the end record.
void AddBlock(std::vector<TVectorRecord>& file, const TToolRecord& tool, const std::vector<TVectorRecord>& path) {
  TToolPathHeader h;
  BuildToolHeaderBlock(0, tool, h, 0.0f);
  file.insert(file.end(), h.records, h.records + 12);
  file.insert(file.end(), path.begin(), path.end());
  file.push_back(h.records[12]);
}

TVectorRecord P(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

class MachineJobTest : public machinetest::MachineScreenTest {
 protected:
  void Prepare(const std::vector<TVectorRecord>& file, bool headerPoints = false, float clearance = 0.0f,
               const std::string& script = "") {
    Put(kJob, file);
    Script(script);
    job_.JobFileName = kJob;
    PrepareMachineJob(job_, headerPoints, clearance);
  }
  TMachineJob job_;
};

TEST_F(MachineJobTest, OneBlockGivesOneElementWithItsToolAndStartRecord) {
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("Schaftfraeser 3mm", 1.5f, 2.0f, 7), {P(11, 10, 20), P(10, 40, 20)});
  Prepare(file);
  ASSERT_EQ(job_.JobState, kJobReady);
  ASSERT_EQ(job_.ElementCount, 1);
  EXPECT_EQ(job_.StartRecord, 12);
  EXPECT_EQ(job_.EndRecord, kJobEndOfFile);
  const TJobElement& e = job_.Elements[0];
  EXPECT_EQ(JobElementName(e).substr(0, 17), "Schaftfraeser 3mm");
  EXPECT_FLOAT_EQ(e.PlungeDepth, 1.5f);
  EXPECT_FLOAT_EQ(e.Clearance, 2.0f);
  EXPECT_FLOAT_EQ(e.TipRadius, 0.25f);
  EXPECT_FLOAT_EQ(e.ShankRadius, 3.0f);
  EXPECT_FLOAT_EQ(e.Angle, 30.0f);
  EXPECT_FLOAT_EQ(e.BallRadius, 0.5f);
  EXPECT_FLOAT_EQ(e.FeedXY, 1.5f);
  EXPECT_FLOAT_EQ(e.FeedZ, 0.4f);
  EXPECT_FLOAT_EQ(e.SpindleSpeed, 18000.0f);
  EXPECT_FLOAT_EQ(e.ToolLife, 5000.0f);
  EXPECT_EQ(e.ToolNumber, 7);
  EXPECT_EQ(e.ColourNumber, 3);
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(e.PassDepths[k], 1.5f);
  EXPECT_EQ(job_.ElementInfos[0].FirstRecord, 4) << "the type-150 record of the header";
  EXPECT_FLOAT_EQ(job_.ExtentMin.x, 10.0f);
  EXPECT_FLOAT_EQ(job_.ExtentMax.x, 40.0f);
  EXPECT_FLOAT_EQ(job_.ExtentMin.y, 20.0f);
  EXPECT_FLOAT_EQ(job_.ExtentMax.z, 3.5f) << "plunge depth plus clearance";
}

// An arc reaches beyond the box of its ends, and the run cuts all of it:
// the job's extents (checked against the machine's area, and the copies'
// spacing) hold its whole reach.
TEST_F(MachineJobTest, ArcsWidenTheExtentsWhereTheyReachBeyondTheirEnds) {
  const float pi = 3.14159265f;
  struct Case {
    const char* name;
    std::vector<TVectorRecord> path;
    float minX, minY, maxX, maxY;
  } cases[] = {
      // Half a circle about (20, 20) of radius 10, counter-clockwise from
      // (30, 20) to (10, 20): it reaches y 30 above its ends.
      {"centre ccw", {P(11, 30, 20), P(19, 20, 20, 1), P(10, 10, 20)}, 10, 20, 30, 30},
      // The same ends clockwise: it reaches y 10 below them.
      {"centre cw", {P(11, 30, 20), P(19, 20, 20, 0), P(10, 10, 20)}, 10, 10, 30, 20},
      // A whole circle: the end is the start.
      {"centre circle", {P(11, 30, 20), P(19, 20, 20, 1), P(10, 30, 20)}, 10, 10, 30, 30},
      // From the current point (30, 20): radius 10, start angle 0, half a turn.
      {"from current", {P(11, 30, 20), P(13, 10, 0, pi)}, 10, 20, 30, 30},
      {"from current, then a line", {P(11, 30, 20), P(13, 10, 0, -pi / 2), P(10, 25, 5)}, 20, 5, 30, 20},
  };
  for (const Case& c : cases) {
    std::vector<TVectorRecord> file;
    AddBlock(file, Tool("Schaftfraeser 3mm", 1.5f, 2.0f, 7), c.path);
    Prepare(file);
    ASSERT_EQ(job_.JobState, kJobReady) << c.name;
    EXPECT_NEAR(job_.ExtentMin.x, c.minX, 1e-3) << c.name;
    EXPECT_NEAR(job_.ExtentMin.y, c.minY, 1e-3) << c.name;
    EXPECT_NEAR(job_.ExtentMax.x, c.maxX, 1e-3) << c.name;
    EXPECT_NEAR(job_.ExtentMax.y, c.maxY, 1e-3) << c.name;
  }
}

// A centre waits for the point that ends its arc across a record that moves
// no tool (a feed record), and a contour start ends it unused: the machine
// run's job scan and the NC writer's scan hold the same extents either way.
TEST_F(MachineJobTest, BothJobScansKeepOneRuleForAWaitingCentre) {
  struct Case {
    const char* name;
    std::vector<TVectorRecord> path;
    float minX, minY, maxX, maxY;
  } cases[] = {
      {"a feed record before the arc's end", {P(11, 30, 20), P(19, 20, 20, 1), P(156, 1.5f, 1.5f, 2), P(10, 10, 20)},
       10, 20, 30, 30},
      {"a contour start after the centre", {P(11, 30, 20), P(19, 20, 20, 1), P(11, 10, 20), P(10, 10, 25)}, 10, 20, 30,
       25},
  };
  for (const Case& c : cases) {
    std::vector<TVectorRecord> file;
    AddBlock(file, Tool("Schaftfraeser 3mm", 1.5f, 2.0f, 7), c.path);
    Prepare(file);
    ASSERT_EQ(job_.JobState, kJobReady) << c.name;
    auto nc = nctest::MakeState(0);
    nc->InputFileName = kJob;
    ScanNcJob(*nc);
    const struct {
      const char* scan;
      float minX, minY, maxX, maxY;
    } scans[] = {{"machine run", job_.ExtentMin.x, job_.ExtentMin.y, job_.ExtentMax.x, job_.ExtentMax.y},
                 {"NC writer", nc->ExtentMin.x, nc->ExtentMin.y, nc->ExtentMax.x, nc->ExtentMax.y}};
    for (const auto& s : scans) {
      EXPECT_NEAR(s.minX, c.minX, 1e-3) << c.name << ", " << s.scan;
      EXPECT_NEAR(s.minY, c.minY, 1e-3) << c.name << ", " << s.scan;
      EXPECT_NEAR(s.maxX, c.maxX, 1e-3) << c.name << ", " << s.scan;
      EXPECT_NEAR(s.maxY, c.maxY, 1e-3) << c.name << ", " << s.scan;
    }
  }
}

// Path length, contours and depth of one element's path (plunge depth 0.5,
// clearance 1).
TEST_F(MachineJobTest, PathLengthsContoursAndDepths) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> path;
    float length;
    int32_t contours;
    float maxDepth;
  };
  const TCase cases[] = {
      {"plunge once plus the plane distances", {P(11, 0, 0), P(10, 3, 4), P(10, 3, 10)}, 0.5f + 5 + 6, 1, 0.5f},
      {"two contours plunge twice", {P(11, 0, 0), P(10, 0, 2), P(11, 5, 5), P(10, 5, 8)}, 0.5f + 2 + 0.5f + 3, 2,
       0.5f},
      {"an alternative start moves like a contour start: no chord to it, a plunge after it",
       {P(11, 0, 0), P(10, 0, 2), P(27, 5, 5), P(10, 5, 8)}, 0.5f + 2 + 0.5f + 3, 2, 0.5f},
      {"3D points in space, a line point after them in the plane",
       {P(11, 0, 0), P(12, 3, 4, 12), P(12, 3, 4, 2), P(10, 6, 8)}, 13 + 10 + 5, 1, 12.0f},
      {"z of a line point is not measured", {P(11, 0, 0, 7), P(10, 0, 1, 9)}, 0.5f + 1, 1, 0.5f},
  };
  for (const TCase& c : cases) {
    std::vector<TVectorRecord> file;
    AddBlock(file, Tool("T", 0.5f, 1.0f, 1), c.path);
    Prepare(file);
    ASSERT_EQ(job_.ElementCount, 1) << c.what;
    EXPECT_NEAR(job_.Elements[0].PathLength, c.length, 1e-4) << c.what;
    EXPECT_EQ(job_.ElementInfos[0].ContourCount, c.contours) << c.what;
    EXPECT_FLOAT_EQ(job_.ElementInfos[0].MaxDepth, c.maxDepth) << c.what;
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(job_.Elements[0].PassDepths[k], c.maxDepth) << c.what;
  }
}

TEST_F(MachineJobTest, DeepPointsWidenTheZLevels) {
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("T", 0.5f, 1.0f, 1), {P(11, 0, 0), P(12, 1, 1, 4), P(12, 2, 1, -3)});
  Prepare(file);
  EXPECT_FLOAT_EQ(job_.ExtentMax.z, 5.0f) << "deepest point plus clearance";
  EXPECT_FLOAT_EQ(job_.ExtentMin.z, -2.0f) << "highest point plus clearance";
}

TEST_F(MachineJobTest, ChangeStationsGiveToolNumberAndChangerCodes) {
  struct TCase {
    int16_t station;
    int16_t tool;
    int16_t counted;
  };
  const TCase cases[] = {{9205, 5, 1}, {205, 5, 0}, {9005, 5, 1}, {8999, 99, 0}, {12, 12, 0}};
  for (const TCase& c : cases) {
    std::vector<TVectorRecord> file;
    AddBlock(file, Tool("T", 0.5f, 1.0f, c.station), {P(11, 0, 0), P(10, 1, 1)});
    Prepare(file);
    ASSERT_EQ(job_.ElementCount, 1);
    EXPECT_EQ(job_.Elements[0].ToolNumber, c.tool) << c.station;
    EXPECT_EQ(job_.ChangerCodeCount, c.counted) << c.station;
  }
}

// Record 157 carries the station as a float; the job reads it by the tool
// header codec, as the tool table and the NC writer do: held to 16 bits,
// halves to even, not a number as no station.
TEST_F(MachineJobTest, ChangeStationFloatsReadAsTheCodecReadsThem) {
  struct TCase {
    float z;
    int16_t tool;
    int16_t counted;
  };
  const TCase cases[] = {{40000.0f, 67, 1}, {-40000.0f, -68, 0}, {2.5f, 2, 0}, {3.5f, 4, 0}, {NAN, 0, 0}};
  for (const TCase& c : cases) {
    std::vector<TVectorRecord> file;
    AddBlock(file, Tool("T", 0.5f, 1.0f, 1), {P(11, 0, 0), P(10, 1, 1)});
    ASSERT_EQ(file[11].type, kRecTool8);
    file[11].z = c.z;
    Prepare(file);
    ASSERT_EQ(job_.ElementCount, 1);
    EXPECT_EQ(job_.Elements[0].ToolNumber, c.tool) << c.z;
    EXPECT_EQ(job_.Elements[0].ToolNumber, int16_t(ChangeStationOfValue(c.z) % 100)) << c.z;
    EXPECT_EQ(job_.ChangerCodeCount, c.counted) << c.z;
  }
}

TEST_F(MachineJobTest, HeaderPointsPutTheOriginIntoTheExtents) {
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("T", 0.5f, 1.0f, 1), {P(11, 10, 20), P(10, 30, 40)});
  Prepare(file, false);
  EXPECT_FLOAT_EQ(job_.ExtentMin.x, 10.0f);
  EXPECT_FLOAT_EQ(job_.ExtentMin.y, 20.0f);
  Prepare(file, true);
  EXPECT_FLOAT_EQ(job_.ExtentMin.x, 0.0f);
  EXPECT_FLOAT_EQ(job_.ExtentMin.y, 0.0f);
  EXPECT_FLOAT_EQ(job_.ExtentMax.x, 30.0f);
}

TEST_F(MachineJobTest, ClearanceOverrideReplacesEveryClearance) {
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("A", 0.5f, 1.0f, 1), {P(11, 0, 0), P(10, 1, 1)});
  AddBlock(file, Tool("B", 2.0f, 3.0f, 2), {P(11, 0, 0), P(10, 1, 1)});
  Prepare(file, false, 7.5f);
  ASSERT_EQ(job_.ElementCount, 2);
  EXPECT_FLOAT_EQ(job_.Elements[0].Clearance, 7.5f);
  EXPECT_FLOAT_EQ(job_.Elements[1].Clearance, 7.5f);
  EXPECT_FLOAT_EQ(job_.ExtentMax.z, 9.5f);
  EXPECT_EQ(job_.ElementInfos[1].FirstRecord, 15 + 4) << "block 1 is 15 records long";
  EXPECT_EQ(JobElementName(job_.Elements[1]).substr(0, 1), "B");
}

// 201 blocks: the lists hold 200 elements, the run ends before block 201,
// whose points do not count, and the operator is told.
TEST_F(MachineJobTest, MoreThan200BlocksAreCutWithAMessage) {
  std::vector<TVectorRecord> file;
  for (int b = 0; b < 201; ++b)
    AddBlock(file, Tool("T", 0.1f * float(b + 1), 1.0f, int16_t(b % 90 + 1)), {P(11, 0, 0), P(10, float(b), 1)});
  const int32_t block201 = 200 * 15;
  ASSERT_EQ(file[size_t(block201)].type, 1);
  Prepare(file, false, 0.0f, "key Enter\n");
  EXPECT_EQ(job_.ElementCount, kJobElementMax);
  EXPECT_EQ(job_.EndRecord, block201);
  EXPECT_FLOAT_EQ(job_.Elements[199].PlungeDepth, 0.1f * 200);
  EXPECT_FLOAT_EQ(job_.ExtentMax.x, 199.0f) << "the unrecorded block is not in the extents";
  EXPECT_NE(Transcript().find(Message(4830)), std::string::npos) << Transcript();
  ResetRunStartPosition(job_);
  EXPECT_EQ(job_.EndRecord, block201) << "a reset start keeps the cut";
}

TEST_F(MachineJobTest, ExactlyTwoHundredBlocksRunToTheEnd) {
  std::vector<TVectorRecord> file;
  for (int b = 0; b < 200; ++b) AddBlock(file, Tool("T", 0.5f, 1.0f, 1), {P(11, 0, 0), P(10, float(b), 1)});
  Prepare(file);
  EXPECT_EQ(job_.ElementCount, kJobElementMax);
  EXPECT_EQ(job_.EndRecord, kJobEndOfFile);
  EXPECT_EQ(Transcript().find("msgbox"), std::string::npos) << Transcript();
}

TEST_F(MachineJobTest, NoPointsLeaveEmptyExtentsAndSayNothingToDo) {
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("T", 0.5f, 1.0f, 1), {});
  Prepare(file, false, 0.0f, "key Enter\n");
  EXPECT_EQ(job_.JobState, kJobEmptyExtents);
  EXPECT_NE(Transcript().find(Message(42)), std::string::npos) << Transcript();
}

TEST_F(MachineJobTest, NoHeaderAndNoLeavesMinusThreeAndNoElement) {
  const std::vector<TVectorRecord> file = {P(11, 0, 0), P(10, 10, 0), P(10, 10, 5)};
  Prepare(file, false, 0.0f, "key n\n");
  EXPECT_EQ(job_.JobState, kJobNoHeader);
  EXPECT_EQ(job_.ElementCount, 0);
  EXPECT_EQ(Get(kJob).size(), file.size()) << "the file is left alone";
}

// Yes and OK in the tool dialog: the default tool's header goes in front of
// the records, the end record behind them, and the job is measured with it.
TEST_F(MachineJobTest, NoHeaderAndYesInsertsTheDefaultToolIntoTheFile) {
  const std::vector<TVectorRecord> path = {P(11, 0, 0), P(10, 10, 0), P(10, 10, 5)};
  Prepare(path, false, 0.0f, "key Enter\nkey F1\n");
  ASSERT_EQ(job_.JobState, kJobReady) << Transcript();
  ASSERT_EQ(job_.ElementCount, 1);
  const std::vector<TVectorRecord> file = Get(kJob);
  ASSERT_EQ(file.size(), path.size() + 13);
  const uint8_t types[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(file[size_t(i)].type, types[i]) << i;
  EXPECT_EQ(JoinToolNameRecords(file[6], file[7]).substr(0, 13), "Export Grafik");
  EXPECT_FLOAT_EQ(file[10].y, 1.0f) << "plunge depth";
  EXPECT_FLOAT_EQ(file[10].z, 1.0f) << "clearance";
  EXPECT_FLOAT_EQ(file[11].x, 10000.0f) << "spindle speed";
  EXPECT_FLOAT_EQ(file[11].z, 1.0f) << "tool number";
  for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(std::memcmp(&file[12 + i], &path[i], 13), 0) << i;
  EXPECT_EQ(file.back().type, 9);
  EXPECT_FALSE(plat::FileExists(plat::DosPathOf((screen_->Dir() / "JOB.BAK").string()))) << "the backup is gone";
  EXPECT_EQ(job_.StartRecord, 12);
  EXPECT_EQ(job_.ElementInfos[0].FirstRecord, 4);
  // The depth and length are those of the confirmed tool (plunge 1.0), so
  // that the run's depth ratio is 1 at the plunge depth.
  EXPECT_FLOAT_EQ(job_.ElementInfos[0].MaxDepth, 1.0f);
  EXPECT_NEAR(job_.Elements[0].PathLength, 1.0f + 10 + 5, 1e-4);
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(job_.Elements[0].PassDepths[k], 1.0f);
  EXPECT_FLOAT_EQ(job_.ExtentMax.z, 2.0f);
}

// A full disk while the header is written: the job file comes back as it
// was and the job stays not ready.
TEST_F(MachineJobTest, NoHeaderAndAFullDiskKeepsTheFileAndTheJobNotReady) {
  const std::vector<TVectorRecord> path = {P(11, 0, 0), P(10, 10, 0), P(10, 10, 5)};
  plat::gDiskBytesLeft = 100;  // less than the 12 header records
  Prepare(path, false, 0.0f, "key Enter\nkey F1\nkey Enter\nkey Enter\n");
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(job_.JobState, kJobNoHeader);
  EXPECT_NE(ErrorCode, 0) << "the failed write is reported, not a cancelled dialog";
  const std::vector<TVectorRecord> file = Get(kJob);
  ASSERT_EQ(file.size(), path.size());
  for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(std::memcmp(&file[i], &path[i], 13), 0) << i;
  EXPECT_FALSE(plat::FileExists(plat::DosPathOf((screen_->Dir() / "JOB.BAK").string())));
  ErrorCode = 0;
}

TEST_F(MachineJobTest, NoHeaderAndCancelledToolKeepsTheFile) {
  const std::vector<TVectorRecord> path = {P(11, 0, 0), P(10, 10, 0)};
  Prepare(path, false, 0.0f, "key Enter\nkey Esc\n");
  EXPECT_EQ(job_.JobState, kJobNoHeader);
  EXPECT_EQ(job_.ElementCount, 1);
  EXPECT_EQ(JobElementName(job_.Elements[0]), "Export Grafik");
  EXPECT_EQ(Get(kJob).size(), path.size());
}

TEST_F(MachineJobTest, FirstPathRecordFollowsTheFirstToolEnd) {
  std::vector<TVectorRecord> file = {P(132, 0, 0)};  // a lead record shifts the header by one
  AddBlock(file, Tool("T", 0.5f, 1.0f, 1), {P(11, 0, 0), P(10, 1, 1)});
  Put(kJob, file);
  job_.JobFileName = kJob;
  EXPECT_EQ(FindFirstPathRecord(job_), 13);
  job_.JobFileName = "MISSING.TMP";
  EXPECT_EQ(FindFirstPathRecord(job_), 12);
}

// A name record whose length byte claims more than its bytes hold.
TEST_F(MachineJobTest, NameRecordsAreReadTenCharactersEach) {
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("ABCDEFGHIJKLMNOPQRST", 0.5f, 1.0f, 1), {P(11, 0, 0), P(10, 1, 1)});
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&file[6].x);
  bytes[0] = 255;
  Prepare(file);
  EXPECT_EQ(JobElementName(job_.Elements[0]), "ABCDEFGHIJKLMNOPQRST");
}

// A path longer than two read blocks: record indexes and lengths run on
// across the blocks (and the progress bar of long files is passed).
TEST_F(MachineJobTest, LongPathsAcrossReadBlocks) {
  std::vector<TVectorRecord> path = {P(11, 0, 0)};
  for (int i = 1; i <= 10100; ++i) path.push_back(P(10, float(i % 2), float(i)));
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("A", 0.5f, 1.0f, 1), path);
  AddBlock(file, Tool("B", 0.5f, 1.0f, 2), {P(11, 0, 0), P(10, 0, 3)});
  Prepare(file);
  ASSERT_EQ(job_.ElementCount, 2);
  // Each step is one up and one across: sqrt 2.
  EXPECT_NEAR(job_.Elements[0].PathLength, 0.5 + 10100 * std::sqrt(2.0), 0.05);
  EXPECT_EQ(job_.ElementInfos[1].FirstRecord, int32_t(12 + path.size() + 1 + 4));
  EXPECT_NEAR(job_.Elements[1].PathLength, 3.5f, 1e-4);
  EXPECT_FLOAT_EQ(job_.ExtentMax.y, 10100.0f);
}

// Hostile records: a change station far beyond 16 bits, points that are not
// numbers, a torn last record. The preparation finishes with sound counts.
TEST_F(MachineJobTest, HostileRecordsDoNotBreakThePreparation) {
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("T", 0.5f, 1.0f, 1), {P(11, 0, 0), P(10, NAN, 1), P(12, 1, INFINITY, NAN), P(10, 2, 2)});
  file[11].z = 1e30f;  // change station of the type-157 record
  std::string bytes(reinterpret_cast<const char*>(file.data()), file.size() * sizeof(TVectorRecord));
  bytes += "\x0a\x01\x02";  // a torn record at the end
  std::ofstream(screen_->Dir() / kJob, std::ios::binary) << bytes;
  Script("key Enter\nkey n\n");
  job_.JobFileName = kJob;
  PrepareMachineJob(job_, false, 0.0f);
  EXPECT_LE(job_.ElementCount, 1);
  EXPECT_GE(job_.ElementCount, 0);
  if (job_.ElementCount == 1) {
    EXPECT_GE(job_.Elements[0].ToolNumber, -99);
    EXPECT_LE(job_.Elements[0].ToolNumber, 99);
  }
  ErrorCode = 0;
}

TEST_F(MachineJobTest, FreeEmptiesTheLists) {
  std::vector<TVectorRecord> file;
  AddBlock(file, Tool("T", 0.5f, 1.0f, 1), {P(11, 0, 0), P(10, 1, 1)});
  Prepare(file);
  FreeMachineJob(job_);
  EXPECT_TRUE(job_.Elements.empty());
  EXPECT_TRUE(job_.ElementInfos.empty());
  EXPECT_EQ(job_.ElementCount, 0);
}

}  // namespace

}  // namespace machine_job_test
