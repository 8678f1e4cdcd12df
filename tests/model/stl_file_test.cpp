// The STL reader: which form a file is read as, the triangles and extents of
// ASCII and binary files, files that lie about their count or carry
// trailing bytes, unsound vertices skipped and counted, models without
// facets, the block writes of large meshes, and admesh's ASCII and binary
// forms of one mesh giving one triangle file.
#include "model/stl_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "support/data_file_folder.h"
#include "support/host_files.h"

namespace stl_file_test {

namespace {

using TTri = std::array<float, 9>;

// Builds a binary STL image: the header cut or zero-padded to 80 bytes, the count in bytes 80 to
// 83, then 50 bytes a facet. The count is passed apart from the facets so that a test can make the
// two disagree. Two facets give 84 + 2 * 50 = 184 bytes.
std::string BinaryStl(const std::string& header, uint32_t count, const std::vector<TTri>& facets) {
  std::string b = header.substr(0, 80);
  b.resize(80, '\0');
  b.append(reinterpret_cast<const char*>(&count), 4);
  for (const TTri& t : facets) {
    const float normal[3] = {0, 0, 1};
    b.append(reinterpret_cast<const char*>(normal), 12);
    b.append(reinterpret_cast<const char*>(t.data()), 36);
    // The two attribute bytes complete the 12 + 36 + 2 byte record; a reader stepping 48 bytes
    // would read wrong coordinates from the second facet on.
    b.append("\x01\x02", 2);
  }
  return b;
}

// Prints each coordinate with %g, so six significant digits survive. The coordinates used here are
// short enough to come back as the same floats, which the exact comparisons below need.
std::string AsciiFacet(const TTri& t) {
  char b[400];
  std::snprintf(b, sizeof b,
                "  facet normal 0 0 1\n    outer loop\n      vertex %g %g %g\n      vertex %g %g %g\n"
                "      vertex %g %g %g\n    endloop\n  endfacet\n",
                double(t[0]), double(t[1]), double(t[2]), double(t[3]), double(t[4]), double(t[5]), double(t[6]),
                double(t[7]), double(t[8]));
  return b;
}

// Small values that floats hold exactly. Together the two triangles span x -5 to 10, y -1 to 20
// and z -4 to 8, with both triangles contributing to the box.
const TTri kA{0, 0, 1, 10, 0, 2, 0, 20, 3};
const TTri kB{-5, 2, -4, 3, 7, 0.5f, 1, -1, 8};

class StlFileTest : public torvtest::DataFileFolderTest {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reader opens the file.
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  // Decodes the triangle file back into nine floats a triangle. A record is 39 bytes, three
  // corners of a type byte and three floats (3 * 13). A size that is no multiple of 39 fails the
  // test, but the whole records are still returned.
  std::vector<TTri> Triangles(const std::string& name) {
    const std::string b = torvtest::ReadHostFile(Host(name));
    EXPECT_EQ(b.size() % 39, 0u);
    std::vector<TTri> out(b.size() / 39);
    for (size_t i = 0; i < out.size(); ++i) {
      TStlTriangleRecord r;
      // Copied out because a record at an odd offset in the string has no float alignment.
      std::memcpy(&r, b.data() + i * 39, 39);
      for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(+r.corner[p].type, 12);
        out[i][size_t(3 * p)] = r.corner[p].x;
        out[i][size_t(3 * p + 1)] = r.corner[p].y;
        out[i][size_t(3 * p + 2)] = r.corner[p].z;
      }
    }
    return out;
  }
};

// Every case overwrites the same M.STL and VekAR2.TMP, so a triangle left over from the case
// before would show up as a wrong size or value.
TEST_F(StlFileTest, EachFormIsReadIntoItsTrianglesExtentsAndDescription) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TTri kNan{0, 0, 0, nan, 1, 1, 2, 2, 2};
  const TTri kFar{0, 0, 0, 1, 1, 1, 2.5e6f, 2, 2};
  const std::string ascii = "solid Teil_A\n" + AsciiFacet(kA) + AsciiFacet(kB) + "endsolid Teil_A\n";
  // A binary header that reads as an ASCII start: its size says binary.
  const std::string solidHeader = "solid x\nfacet normal 0 0 1\n";
  const std::string full80(80, 'H');
  // The count says 2 but three whole facets and seven more bytes follow, 241 bytes in all. Only
  // the first two facets may come out: the count limits the reading when the file is longer.
  std::string trailing = BinaryStl("trail", 2, {kA, kB, kA});
  trailing += "1234567";
  // The description is the expected start of the text, not all of it. "1 " marks the cases with
  // one unusable facet, where a count of the skipped ones leads the text. In the case with count
  // 12, the three whole facets are read and the text still names 12.
  const struct {
    const char* what;
    std::string bytes;
    bool ascii;
    std::vector<TTri> triangles;
    std::string description;
  } cases[] = {
      {"ASCII, named solid", ascii, true, {kA, kB}, "STL - ASCII solid Teil_A"},
      {"ASCII, CR LF and indented solid line", "  Solid Teil_B\r\n" + AsciiFacet(kB) + "endsolid\r\n", true, {kB},
       "STL - ASCII Solid Teil_B"},
      {"ASCII, blank second line", "solid Teil_A\n\n" + AsciiFacet(kA) + "endsolid\n", true, {kA},
       "STL - ASCII solid Teil_A"},
      {"ASCII, no facet", "solid leer\nendsolid leer\n", true, {}, "STL - ASCII solid leer"},
      {"ASCII, vertex outside a loop and a fourth vertex ignored",
       "solid v\nfacet normal 0 0 1\nvertex 9 9 9\nouter loop\nvertex 0 0 1\nvertex 10 0 2\nvertex 0 20 3\n"
       "vertex 7 7 7\nendloop\nendfacet\nendsolid\n",
       true, {kA}, "STL - ASCII solid v"},
      {"ASCII, a vertex beyond the limit", "solid f\n" + AsciiFacet(kFar) + AsciiFacet(kA) + "endsolid\n", true,
       {kA}, "1 "},
      {"binary header starting with solid", BinaryStl(solidHeader, 2, {kA, kB}), false, {kA, kB},
       "STL - Bin\x84r 2 Faces " + solidHeader},
      {"binary header of 80 characters", BinaryStl(full80, 1, {kB}), false, {kB}, "STL - Bin\x84r 1 Faces " + full80},
      {"binary count beyond the file", BinaryStl("short", 12, {kA, kB, kA}) + "partial", false, {kA, kB, kA},
       "STL - Bin\x84r 12 Faces short"},
      {"binary trailing bytes after the count", trailing, false, {kA, kB}, "STL - Bin\x84r 2 Faces trail"},
      {"binary NaN vertex", BinaryStl("nan", 3, {kA, kNan, kB}), false, {kA, kB}, "1 "},
      {"binary no facet", BinaryStl("none", 0, {}), false, {}, "STL - Bin\x84r 0 Faces none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("M.STL", c.bytes);
    QuietFileError = 77;  // a failure left from an earlier file
    EXPECT_EQ(IsAsciiStlFile("M.STL"), c.ascii);
    EXPECT_EQ(QuietFileError, 77) << "the caller's failure is kept";
    // Set once more so that the 0 expected after the reading must come from ReadStlFile itself.
    QuietFileError = 77;
    TVectorExtentsPair box{};
    std::string description;
    ReadStlFile("M.STL", "VekAR2.TMP", box, 255, description);
    EXPECT_EQ(QuietFileError, 0);
    EXPECT_EQ(description.substr(0, c.description.size()), c.description);
    if (c.description == "1 ") {
      // With a skip count in front, the usual description must still follow somewhere behind it.
      EXPECT_NE(description.find(c.ascii ? "STL - ASCII" : "STL - Bin\x84r"), std::string::npos) << description;
    }
    const auto got = Triangles("VekAR2.TMP");
    ASSERT_EQ(got.size(), c.triangles.size());
    // These are also the extents expected when no triangle is read, so the cases without facets
    // compare against the bare start values. The z limits start at 10000, not 100000. For kA alone
    // the loop ends at 0, 0, 1 and 10, 20, 3.
    float lo[3] = {100000, 100000, 10000}, hi[3] = {-100000, -100000, -10000};
    for (size_t i = 0; i < got.size(); ++i) {
      for (size_t k = 0; k < 9; ++k) EXPECT_EQ(got[i][k], c.triangles[i][k]) << i << " " << k;
      for (size_t k = 0; k < 9; ++k) {
        // The nine floats run x, y, z per corner, so k % 3 is the axis: 0, 3 and 6 are the x
        // values.
        lo[k % 3] = std::min(lo[k % 3], got[i][k]);
        hi[k % 3] = std::max(hi[k % 3], got[i][k]);
      }
    }
    EXPECT_EQ(+box.minCorner.type, 1);
    EXPECT_EQ(+box.maxCorner.type, 5);
    EXPECT_EQ(box.minCorner.x, lo[0]);
    EXPECT_EQ(box.minCorner.y, lo[1]);
    EXPECT_EQ(box.minCorner.z, lo[2]);
    EXPECT_EQ(box.maxCorner.x, hi[0]);
    EXPECT_EQ(box.maxCorner.y, hi[1]);
    EXPECT_EQ(box.maxCorner.z, hi[2]);
  }
}

TEST_F(StlFileTest, TheDescriptionIsCutToTheCallersLength) {
  Put("M.STL", "solid a_rather_long_name\n" + AsciiFacet(kA) + "endsolid\n");
  TVectorExtentsPair box{};
  std::string description;
  // "STL - ASCII " takes 12 of the 16 characters, which leaves four for the solid line.
  ReadStlFile("M.STL", "VekAR2.TMP", box, 16, description);
  EXPECT_EQ(description, "STL - ASCII soli");
}

// The outputs must be reset even when nothing can be opened: the old description is emptied and
// the box holds its inverted start values, minimum above maximum, which tells an empty result from
// a real one.
TEST_F(StlFileTest, AMissingFileSetsTheOpenErrorAndWritesNoTriangle) {
  TVectorExtentsPair box{};
  std::string description = "old";
  ReadStlFile("NONE.STL", "VekAR2.TMP", box, 255, description);
  EXPECT_EQ(QuietFileError, 1001);
  EXPECT_EQ(description, "");
  EXPECT_TRUE(Triangles("VekAR2.TMP").empty());
  EXPECT_EQ(box.minCorner.x, 100000.0f);
  EXPECT_EQ(box.maxCorner.z, -10000.0f);
}

// More triangles than one buffer holds: every one arrives, in order.
TEST_F(StlFileTest, ALargeMeshIsWrittenInBlocksInItsOrder) {
  std::vector<TTri> facets;
  // Two full buffers and a rest of 17, so both the writing of a full block and the final partial
  // one are exercised.
  for (int i = 0; i < 2 * kStlTriangleBuffer + 17; ++i) {
    // Lays the facets out on a grid 173 wide; facet 200 starts at x 27, y 1. The position and the
    // rising last z differ from facet to facet, so a lost or swapped block is noticed.
    const float x = float(i % 173), y = float(i / 173);
    facets.push_back({x, y, 0, x + 1, y, 0.5f, x, y + 1, float(i) * 0.001f});
  }
  Put("BIG.STL", BinaryStl("big", uint32_t(facets.size()), facets));
  TVectorExtentsPair box{};
  std::string description;
  ReadStlFile("BIG.STL", "VekAR2.TMP", box, 255, description);
  EXPECT_EQ(QuietFileError, 0);
  const auto got = Triangles("VekAR2.TMP");
  ASSERT_EQ(got.size(), facets.size());
  EXPECT_EQ(got.back(), facets.back());
  // The first triangle after a full buffer, where a slip at the block change would show first.
  EXPECT_EQ(got[size_t(kStlTriangleBuffer)], facets[size_t(kStlTriangleBuffer)]);
  // The last facet holds the greatest z only while its index is above 500, since every second
  // corner lies at 0.5.
  EXPECT_EQ(box.maxCorner.z, facets.back()[8]);
}

// Runs a program with its arguments (no shell); its exit code.
int RunOutsideProgram(std::vector<std::string> argv) {
  // The pointers refer to the strings of the by-value argv, which must stay unchanged until the
  // spawn; the list has to end with a null pointer.
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return 127;
  int status = 0;
  // A signal may interrupt the wait, which is then simply repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// admesh (an independent STL writer) writes one mesh both ways; both give
// the same triangle file and the same extents.
TEST_F(StlFileTest, AdmeshAsciiAndBinaryOfOneMeshGiveOneTriangleFile) {
  // 10.1, 10.3 and 7.7 have no exact binary form, so the ASCII file gives the same triangles only
  // if its decimal text rounds back to the very same floats.
  const TTri faces[] = {{0, 0, 0, 10.1f, 0, 0, 0, 10.3f, 0},
                        {0, 0, 0, 0, 10.3f, 0, 0, 0, 7.7f},
                        {0, 0, 0, 0, 0, 7.7f, 10.1f, 0, 0},
                        {10.1f, 0, 0, 0, 0, 7.7f, 0, 10.3f, 0}};
  Put("T.STL", BinaryStl("tetra", 4, {faces[0], faces[1], faces[2], faces[3]}));
  // admesh is a separate program and gets full host paths, while the reader takes the bare names
  // in the data folder.
  const std::string dir = folder_ + "/";
  ASSERT_EQ(RunOutsideProgram({"/usr/bin/admesh", "-a", dir + "A.STL", "-b", dir + "B.STL", dir + "T.STL"}), 0)
      << "admesh missing? scripts/install-deps.sh installs it";
  EXPECT_TRUE(IsAsciiStlFile("A.STL"));
  EXPECT_FALSE(IsAsciiStlFile("B.STL"));
  TVectorExtentsPair boxA{}, boxB{};
  std::string textA, textB;
  ReadStlFile("A.STL", "TA.TMP", boxA, 255, textA);
  ReadStlFile("B.STL", "TB.TMP", boxB, 255, textB);
  EXPECT_EQ(textA.rfind("STL - ASCII solid", 0), 0u) << textA;
  EXPECT_EQ(textB.rfind("STL - Bin\x84r 4 Faces", 0), 0u) << textB;
  const std::string a = torvtest::ReadHostFile(Host("TA.TMP"));
  EXPECT_EQ(a.size(), 4u * 39);
  EXPECT_EQ(a, torvtest::ReadHostFile(Host("TB.TMP")));
  // Compares the corner types along with the coordinates.
  EXPECT_EQ(std::memcmp(&boxA, &boxB, sizeof boxA), 0);
  EXPECT_EQ(boxA.maxCorner.x, 10.1f);
  EXPECT_EQ(boxA.maxCorner.y, 10.3f);
  EXPECT_EQ(boxA.maxCorner.z, 7.7f);
}

}  // namespace

}  // namespace stl_file_test
