// The contour checker for written layer files tells good contours from
// wrong ones: a counter-clockwise square, a clockwise one, a self-crossing
// bow-tie, an open contour and a torn file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "support/contour_checker.h"

namespace contour_checker_test {

namespace {

using torvtest::RunContourChecker;

// A fresh folder for the files of one test.
class TCheckFolder {
 public:
  // mkdtemp writes the name it chose over the X's, so the pattern is a writable array. If it
  // fails, path_ stays empty and the destructor removes nothing.
  TCheckFolder() {
    char pattern[] = "/tmp/torv_contours_XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  // With the error code overload, a folder that cannot be removed is passed over instead of
  // throwing out of a destructor.
  ~TCheckFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would hold the same path, and whichever object went first would delete the folder under
  // the other.
  TCheckFolder(const TCheckFolder&) = delete;
  TCheckFolder& operator=(const TCheckFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TVectorRecord R(uint8_t type, float x, float y) { return TVectorRecord{type, x, y, 0.0f}; }

// Writes the records as they lie in memory, with no count or header, and returns the full path for
// the checker's arguments. The stream is a temporary, closed at the end of its statement, so the
// file is complete before the checker opens it.
std::string WriteRecords(const TCheckFolder& folder, const std::string& name,
                         const std::vector<TVectorRecord>& records) {
  const std::string path = folder.Path() + "/" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  return path;
}

// Four corners make five records: the last repeats the start, which makes the contour closed; the
// "open" row drops it.
const std::vector<TVectorRecord> kCcwSquare = {R(kRecContourStart, 0, 0), R(kRecLinePoint, 10, 0),
                                               R(kRecLinePoint, 10, 10), R(kRecLinePoint, 0, 10),
                                               R(kRecLinePoint, 0, 0)};
const std::vector<TVectorRecord> kCwSquare = {R(kRecContourStart, 0, 0), R(kRecLinePoint, 0, 10),
                                              R(kRecLinePoint, 10, 10), R(kRecLinePoint, 10, 0),
                                              R(kRecLinePoint, 0, 0)};
// The two diagonals cross at (5, 5) and the triangles on either side wind opposite ways, so the
// signed area sums to 0 and no orientation results.
const std::vector<TVectorRecord> kBowTie = {R(kRecContourStart, 0, 0), R(kRecLinePoint, 10, 10),
                                            R(kRecLinePoint, 10, 0), R(kRecLinePoint, 0, 10),
                                            R(kRecLinePoint, 0, 0)};

TEST(ContourChecker, TellsTheSquaresAndTheBowTieApart) {
  TCheckFolder folder;
  // The clockwise square fails these on orientation alone: area is compared without its sign, so
  // -100 meets the 100.
  const std::vector<std::string> goodCcw = {"--closed", "--simple", "--orientation", "ccw", "--area", "100"};
  const struct {
    const char* name;
    std::vector<TVectorRecord> records;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> failures;  // a part of each failure line, in order
  } cases[] = {
      {"ccw", kCcwSquare, goodCcw, 0, {}},
      {"cw", kCwSquare, goodCcw, 1, {"contour 0: orientation is cw"}},
      {"cw", kCwSquare, {"--closed", "--simple", "--orientation", "cw", "--area", "100"}, 0, {}},
      {"bowtie", kBowTie, goodCcw, 1, {"contour 0: not simple", "orientation is none", "area 0,"}},
      {"bowtie", kBowTie, {"--closed"}, 0, {}},
      {"open", std::vector<TVectorRecord>(kCcwSquare.begin(), kCcwSquare.end() - 1), {"--closed"}, 1,
       {"contour 0: not closed"}},
      // Open paths: a zigzag whose closing chord would cross it is simple; a loop is not.
      {"zigzag", {R(kRecContourStart, 0, 0), R(kRecLinePoint, 10, 10), R(kRecLinePoint, 20, 0),
                  R(kRecLinePoint, 30, 10), R(kRecLinePoint, 20, 20)}, {"--simple"}, 0, {}},
      {"loop", {R(kRecContourStart, 0, 0), R(kRecLinePoint, 10, 10), R(kRecLinePoint, 10, 0),
                R(kRecLinePoint, 0, 10)}, {"--simple"}, 1, {"contour 0: not simple"}},
      {"small", kCcwSquare, {"--area", "100.5", "--area-tolerance", "0.1"}, 1, {"area 100, expected 100.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that share a name write the same file anew; each is checked before the next row
    // replaces it.
    std::vector<std::string> args = {WriteRecords(folder, std::string(c.name) + ".LG1", c.records)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const torvtest::TContourCheck run = RunContourChecker(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    const std::vector<std::string> lines = run.Lines();
    // ASSERT, since the loop below indexes failures by line; equal counts also rule out a failure
    // line the row does not name.
    ASSERT_EQ(lines.size(), c.failures.size()) << run.out;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(c.failures[i]), std::string::npos) << lines[i];
  }
}

TEST(ContourChecker, JsonChecksPerContourAndCount) {
  TCheckFolder folder;
  // The clockwise square and, shifted, the counter-clockwise one, with a
  // header record between them that is passed over.
  std::vector<TVectorRecord> records = kCwSquare;
  records.push_back(R(kRecPathFactor, 1, 1));
  // Taken by value, as the shared square is const. Shifted by 20 it spans x 20 to 30, clear of the
  // first square, and its area stays 100.
  for (TVectorRecord r : kCcwSquare) {
    r.x += 20;
    records.push_back(r);
  }
  const std::string file = WriteRecords(folder, "TWO.LG1", records);
  const std::string good =
      R"({"count": 2, "contours": [{"index": 0, "orientation": "cw", "closed": true},)"
      R"( {"index": 1, "orientation": "ccw", "simple": true, "area": 100}]})";
  EXPECT_EQ(RunContourChecker({file, "--checks", good}).exitCode, 0);
  const torvtest::TContourCheck wrong = RunContourChecker(
      {file, "--checks", R"({"count": 3, "contours": [{"index": 1, "orientation": "cw"}, {"index": 2}]})"});
  EXPECT_EQ(wrong.exitCode, 1);
  // The checker goes on past a failure: the count comes first, then the contours by index. Indices
  // count from 0, so 2 asks for a third contour.
  EXPECT_EQ(wrong.Lines(), (std::vector<std::string>{"2 contours, expected 3",
                                                     "contour 1: orientation is ccw, expected cw (signed area 100)",
                                                     "contour 2: missing (the file holds 2)"}));
  // Every contour at once: the first is clockwise.
  const torvtest::TContourCheck all = RunContourChecker({file, "--orientation", "ccw"});
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_EQ(all.Lines().size(), 1u) << all.out;
}

TEST(ContourChecker, TornFileAndBadChecksFail) {
  TCheckFolder folder;
  const std::string torn = folder.Path() + "/TORN.LG1";
  // Fourteen bytes are one 13-byte record and one byte over.
  std::ofstream(torn, std::ios::binary) << std::string(14, '\x0b');
  const torvtest::TContourCheck run = RunContourChecker({torn, "--closed"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("no whole number of 13-byte records"), std::string::npos) << run.out;
  const std::string file = WriteRecords(folder, "SQ.LG1", kCcwSquare);
  // An unknown orientation gives 2, from the JSON as from the option, which sets a bad request
  // apart from a failed check; the square itself is well formed, so only the request can be the
  // cause. A missing file gives 1.
  EXPECT_EQ(RunContourChecker({file, "--checks", R"({"all": {"orientation": "up"}})"}).exitCode, 2);
  EXPECT_EQ(RunContourChecker({file, "--orientation", "up"}).exitCode, 2);
  EXPECT_EQ(RunContourChecker({folder.Path() + "/NONE.LG1", "--closed"}).exitCode, 1);
}

}  // namespace

}  // namespace contour_checker_test
