// The DXF face import: R12 and R2000 files written by ezdxf (handles,
// layers, group 70) give every face ezdxf reads back; strict code/value
// pairs (a handle or a flag value is never a corner, a file cut inside a
// face drops it, a bad corner drops only its face); a three-corner face and
// a scan line through a corner; the whole import through the new-relief
// form, and a file without faces leaving the relief alone.
#include "exchange/dxf_face_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "relief_machining/relief_machining_support.h"
#include "support/kept_globals.h"
#include "support/contour_checker.h"

namespace dxf_face_import_test {

namespace {

// "0\n3DFACE\n" and the pairs given, then "0\nEOF" when ended.
std::string Dxf(const std::vector<std::string>& faces, bool ended = true) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  // Each string must hold whole code/value line pairs: one odd line would shift all that follow,
  // so that values are read as codes. With ended false the text stops after the last pair given,
  // and only the end of the file closes an open face.
  for (const auto& f : faces) s += f;
  if (ended) s += "0\nENDSEC\n0\nEOF\n";
  return s;
}

// A 4 by 4 square from (x0, y0), its corners written in groups 10 to 13. The handle (group 5) has
// the value 10, so a reader that looks at lines instead of pairs would start a corner there. The
// text in between goes before corner 1, which lets a case add a stray or bad pair while the sound
// corners still follow.
std::string Face(float x0, float y0, float z0, const std::string& between = "", float z3 = 1) {
  std::ostringstream f;
  f << "0\n3DFACE\n5\n10\n8\nA\n" << between << "10\n" << x0 << "\n20\n" << y0 << "\n30\n" << z0 << "\n11\n"
    << x0 + 4 << "\n21\n" << y0 << "\n31\n1\n12\n" << x0 + 4 << "\n22\n" << y0 + 4 << "\n32\n1\n13\n" << x0
    << "\n23\n" << y0 + 4 << "\n33\n" << z3 << "\n70\n0\n";
  return f.str();
}

class DxfFaceImport : public reliefmachiningtest::ReliefImportTest {
 protected:
  // Reads back the work file the reader wrote, 13 bytes to a record. The copy fits only while
  // TVectorRecord is packed to that size; a tail shorter than a record is not returned. An empty
  // or missing result skips the memcpy, as an empty vector may have no buffer.
  std::vector<TVectorRecord> Records() const {
    const std::string b = screen_->ReadFile(kDxfFaceFile);
    std::vector<TVectorRecord> r(b.size() / 13);
    if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 13);
    return r;
  }
};

TEST_F(DxfFaceImport, EzdxfFilesOfBothVersionsGiveEveryFace) {
  for (const char* version : {"R12", "R2000"}) {
    SCOPED_TRACE(version);
    const std::string host = (screen_->Dir() / "F.DXF").string();
    const auto run = torvtest::RunPythonScript(
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "exchange" / "dxf_faces.py").string(), {version, host});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::vector<float>> expected;
    std::istringstream lines(run.out);
    for (std::string word; lines >> word;) {
      // A face is the word F and twelve numbers, x, y and z of four corners in turn; other words
      // of the script's output are skipped.
      if (word != "F") continue;
      std::vector<float> face(12);
      for (float& v : face) lines >> v;
      expected.push_back(face);
    }
    // The loops below index three faces of five records, so both counts must hold before they run.
    ASSERT_EQ(expected.size(), 3u);
    TVectorExtentsPair box{};
    EXPECT_EQ(ReadDxfFaces("F.DXF", box), 3);
    const auto r = Records();
    ASSERT_EQ(r.size(), 15u);
    for (size_t f = 0; f < 3; ++f) {
      for (size_t k = 0; k < 5; ++k) {
        const TVectorRecord& p = r[f * 5 + k];
        EXPECT_EQ(+p.type, k == 0 ? 11 : 12);
        // Record 4 closes the outline and wraps to corner 0. Corner c starts at 3 * c: k = 2
        // compares with values 6 to 8, k = 4 with 0 to 2 again.
        const size_t c = k % 4;
        EXPECT_FLOAT_EQ(p.x, expected[f][3 * c]) << f << " " << k;
        EXPECT_FLOAT_EQ(p.y, expected[f][3 * c + 1]) << f << " " << k;
        EXPECT_FLOAT_EQ(p.z, expected[f][3 * c + 2]) << f << " " << k;
      }
    }
    EXPECT_EQ(box.minCorner.x, 0.0f);
    EXPECT_EQ(box.maxCorner.x, 20.0f);
    EXPECT_EQ(box.maxCorner.y, 16.0f);
    EXPECT_EQ(box.minCorner.z, 0.0f) << "the range always holds 0";
    EXPECT_EQ(box.maxCorner.z, 6.0f);
  }
}

TEST_F(DxfFaceImport, PairsAreReadStrictly) {
  const struct {
    const char* what;
    std::string text;
    int faces;
    float firstX;
  } cases[] = {
      {"flag 70 with value 0 inside the face", Dxf({Face(1, 2, 3, "70\n0\n")}), 1, 1},
      {"a handle that looks like a corner code", Dxf({Face(5, 2, 3, "5\n10\n330\n20\n")}), 1, 5},
      {"a file cut before group 33", Dxf({Face(1, 1, 1), "0\n3DFACE\n10\n7\n20\n1\n30\n1\n"}, false), 1, 1},
      {"a corner that is no number drops only its face", Dxf({Face(1, 1, 1, "10\nabc\n"), Face(9, 1, 1)}), 1, 9},
      {"a new entity before group 33", Dxf({"0\n3DFACE\n10\n1\n20\n1\n30\n1\n", Face(3, 1, 1)}), 1, 3},
      {"no face at all", Dxf({"0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n"}), 0, 0},
      {"not a DXF", "hello\nworld\n", -1, 0},
  };
  // Every case writes the same file name and shares the work file. The expected first x differs
  // from one face-giving case to the next (1, 5, 1, 9, 3), so records left from the case before
  // would be noticed. A DXF without faces returns 0, text that is no DXF returns -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("P.DXF", c.text);
    TVectorExtentsPair box{};
    EXPECT_EQ(ReadDxfFaces("P.DXF", box), c.faces);
    if (c.faces > 0) {
      const auto r = Records();
      // The exact count also shows that a dropped face leaves no records behind: with the bad
      // corner, only the five records of the face at x 9 remain.
      ASSERT_EQ(r.size(), size_t(5 * c.faces));
      EXPECT_EQ(r[0].x, c.firstX);
      EXPECT_EQ(r[4].x, c.firstX) << "closed by corner 1";
    }
  }
}

TEST_F(DxfFaceImport, ATriangleFaceAndAScanLineThroughACorner) {
  // A triangle given as a face with corner 4 equal to corner 3; its corner
  // (10, 4) lies exactly on the scan line of row y = 4.
  const std::vector<TVectorRecord> face = {{11, 0, 0, 1}, {12, 10, 4, 1}, {12, 0, 8, 1}, {12, 0, 8, 1}, {12, 0, 0, 1}};
  // The records are put straight into the work file, so this test depends on the rasteriser alone
  // and not on the DXF reader.
  Put(kDxfFaceFile, reliefmachiningtest::RecordBytes(face));
  TReliefGrid g;
  BuildReliefHeader(g.header, 9, 12, 0, 0, 1, 1, 0.01f, 0, 0, 0, "T");
  ASSERT_TRUE(AllocateReliefRows(g));
  // Cells the face does not cover must keep this value, which is how the checks below tell outside
  // from inside.
  FillReliefCells(g, float(kNoHeightCell));
  RasteriseFaceFile(g);
  const auto& middle = g.rows16[size_t(ReliefRowIndexAtY(g, 4.0f))];
  EXPECT_EQ(middle[0], 100) << "z 1 at a Z unit of 0.01";
  EXPECT_EQ(middle[9], 100) << "the row through the corner is scanned after its retry";
  EXPECT_EQ(middle[11], kNoHeightCell);
  const auto& low = g.rows16[size_t(ReliefRowIndexAtY(g, 1.0f))];
  EXPECT_EQ(low[2], 100);
  EXPECT_EQ(low[5], kNoHeightCell) << "x 5 lies well right of the edge at y 1 (x 2.5)";
  FreeReliefRows(g);
}

TEST_F(DxfFaceImport, TheImportBuildsTheReliefFromZeroAndAFileWithoutFacesChangesNothing) {
  TReliefHeader old;
  BuildReliefHeader(old, 2, 2, 0, 0, 1, 1, 0.01f, 0, 0, 0, "ALT");
  // Header first, then the 2 by 2 cells of two bytes each: eight bytes of 1 make every cell 0x0101
  // = 257.
  const std::string oldBytes = std::string(reinterpret_cast<const char*>(&old), sizeof old) + std::string(8, '\1');
  Put(CurrentReliefName, oldBytes);
  Put("NONE.DXF", Dxf({}));
  EXPECT_FALSE(ImportDxfFacesFile("NONE.DXF"));
  EXPECT_FALSE(ImportDxfFacesFile(""));
  EXPECT_EQ(screen_->ReadFile(CurrentReliefName), oldBytes);

  // One face from (0, 0, 1) .. (10, 8, 3), wholly above Z = 0.
  Put("ONE.DXF", Dxf({"0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n1\n11\n10\n21\n0\n31\n2\n12\n10\n22\n8\n32\n3\n13\n0\n23\n8\n"
                      "33\n2\n"}));
  // Only Enter is pressed, so the grid is the one the form proposes; the checks below therefore
  // take origin, steps and row length from the saved header.
  Answer("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
         "key Enter\n");
  ASSERT_TRUE(ImportDxfFacesFile("ONE.DXF")) << Transcript();
  const std::string b = screen_->ReadFile(CurrentReliefName);
  TReliefHeader h{};
  ASSERT_GE(b.size(), sizeof h);
  std::memcpy(&h, b.data(), sizeof h);
  // The lowest corner is at z 1, yet the relief starts at 0 because the extents include 0.
  EXPECT_FLOAT_EQ(h.originZ, 0.0f);
  EXPECT_EQ(screen_->ReadFile("RELAR0.BAK"), oldBytes) << "the relief before is the undo copy";
  const int col = int(std::lround((5 - h.originX) / h.stepX));
  // Row 0 lies at the highest y, so the row is counted down from the top. With origin 0, step 1
  // and 9 rows, y 4 gives 8 - 4 = row 4.
  const int row = int(std::lround((h.originY + float(h.rows - 1) * h.stepY - 4) / h.stepY));
  int16_t cell = 0;
  std::memcpy(&cell, b.data() + sizeof h + (size_t(row) * h.cellsPerRow + size_t(col)) * 2, 2);
  // The four corners lie on the plane z = 1 + x / 10 + y / 8, which gives 1 + 0.5 + 0.5 = 2 at (5,
  // 4). The tolerance takes up the distance to the nearest cell and the rounding to the Z unit.
  EXPECT_NEAR(float(cell) * h.zUnit + h.originZ, 2.0f, 0.05f) << "between the edges at 1.5 and 2.5";
}

}  // namespace

}  // namespace dxf_face_import_test
