// The text lines of "HS01.TMP" as objects of the drawing: whether any exist,
// their extent, and moving or scaling them with the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/text_placement.h"
#include "support/work_folder.h"

namespace text_objects_test {

namespace {

// Builds text job files byte by byte in a work folder, calls the text object functions on them and
// reads the file back to see what changed. A TLine is the short form of a line; LineBytes turns it
// into a parameter record with a placement behind it, and WriteJob puts the head in front. LineAt
// and PlacementAt cut single lines out of the bytes that ReadJob returns. The functions under test
// reach Esc and text placement through the global hooks ModelUiDoor and ModelTextDoor, so a
// replaced hook has to be put back after the test.
struct TLine {
  float x, y, height;
  uint16_t layer;
  std::string text = "AB";
  float radius = 0.0f;    // the float at byte 44: on a circle when not 0
  uint8_t kind = 'B';     // 'B': as long as its text width, whatever the font
  float width = -1.0f;    // text width; -1: twice the height
  uint8_t alignment = kAlignLeftBottom;
};

// The record starts zeroed, so the bytes behind the strings have a known value. Font name and text
// are stored with their length in byte 0 and the characters from byte 1: the font name gives 12,
// then 12 characters. The text must fit its field, as its length is not checked here.
std::string LineBytes(const TLine& l) {
  TTextParams p{};
  p.x = l.x;
  p.y = l.y;
  p.height = l.height;
  const std::string font = "G1500010.HZE";
  p.fontName[0] = uint8_t(font.size());
  memcpy(p.fontName + 1, font.data(), font.size());
  p.capitals = 'K';
  p.kind = l.kind;
  p.widthFactor = 1.0f;
  p.textWidth = l.width < 0 ? 2 * l.height : l.width;
  p.spacing = 2.5f;
  p.alignment = l.alignment;
  p.direction = 'P';
  p.radius = l.radius;
  p.text[0] = uint8_t(l.text.size());
  memcpy(p.text + 1, l.text.data(), l.text.size());
  p.layer = l.layer;
  // The record goes out as it lies in memory, so offsets in the file are those of TTextParams.
  std::string bytes(reinterpret_cast<const char*>(&p), sizeof p);
  return bytes + std::string(kTextPlacementBytes, '\x11');  // a stale placement
}

// A job whose head says headCount lines, holding the given lines.
void WriteJob(const std::vector<TLine>& lines, int16_t headCount) {
  // The head is zero but for the 16-bit line count at byte 35. The count is given apart from the
  // lines so that a test can make the two disagree.
  std::string head(kTextJobHeadBytes, '\0');
  memcpy(&head[35], &headCount, 2);
  std::string file = head;
  for (const TLine& l : lines) file += LineBytes(l);
  // The stream is a temporary: it closes at the end of this statement, and the next call already
  // finds the whole file. Opening it this way also replaces an earlier job.
  std::ofstream(plat::HostPathOf("HS01.TMP"), std::ios::binary) << file;
}
void WriteJob(const std::vector<TLine>& lines) { WriteJob(lines, int16_t(lines.size())); }

std::string ReadJob() {
  std::ifstream in(plat::HostPathOf("HS01.TMP"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the record out instead of pointing into the string, where it need not be aligned. Line n
// must be there in full, as memcpy checks nothing.
TTextParams LineAt(const std::string& job, int n) {
  TTextParams p;
  memcpy(&p, job.data() + kTextJobHeadBytes + kTextLineBytes * n, sizeof p);
  return p;
}
std::string PlacementAt(const std::string& job, int n) {
  return job.substr(kTextJobHeadBytes + kTextLineBytes * n + sizeof(TTextParams), kTextPlacementBytes);
}

class TextObjects : public ::testing::Test {
 protected:
  void TearDown() override { ModelUiDoor.checkEscape = kept_; }
  torvtest::TWorkFolder folder_;
  // Taken when the fixture is built, before a test body can replace the hook, so TearDown restores
  // the right one even after a fatal assertion.
  uint8_t (*kept_)() = ModelUiDoor.checkEscape;
};

TEST_F(TextObjects, ScalingMovesAboutTheCentreAndScalesTheHeightByX) {
  WriteJob({{20, 20, 5, 0}, {20, 20, 5, 2}});
  // About (10, 10) with factors 2 and 3, x becomes 10 + 10 * 2 = 30 and y becomes 10 + 10 * 3 =
  // 40. The height follows the x factor alone: 5 * 2 = 10.
  TransformTextObjects(0, 10, 10, 2, 3, kTextScale);
  const std::string job = ReadJob();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + 2 * kTextLineBytes));
  const TTextParams a = LineAt(job, 0), other = LineAt(job, 1);
  EXPECT_FLOAT_EQ(a.x, 30);
  EXPECT_FLOAT_EQ(a.y, 40);
  EXPECT_FLOAT_EQ(a.height, 10);
  // A placement belongs to the old position and size, so a changed line must have it zeroed. The
  // 0x11 fill from LineBytes shows whether that happened.
  EXPECT_EQ(PlacementAt(job, 0), std::string(kTextPlacementBytes, '\0')) << "placement left stale";
  // The line of layer 2 is not touched.
  EXPECT_FLOAT_EQ(other.x, 20);
  EXPECT_FLOAT_EQ(other.y, 20);
  EXPECT_FLOAT_EQ(other.height, 5);
  EXPECT_EQ(PlacementAt(job, 1), std::string(kTextPlacementBytes, '\x11'));
}

TEST_F(TextObjects, ShiftMovesEveryLayerAndOtherKindsChangeNothing) {
  WriteJob({{1, 2, 5, 0}, {-3, 4, 2, 7}});
  const std::string before = ReadJob();
  // Layer -1 stands for all layers. Kind 2 is neither shift nor scale and must leave the file byte
  // for byte.
  TransformTextObjects(-1, 0, 0, 2, 3, 2);
  EXPECT_EQ(ReadJob(), before);
  // A shift adds the two values and ignores the centre, here (100, 100): x goes from 1 to 1.5 and
  // from -3 to -2.5.
  TransformTextObjects(-1, 100, 100, 0.5, -1, kTextShift);
  const std::string job = ReadJob();
  EXPECT_FLOAT_EQ(LineAt(job, 0).x, 1.5f);
  EXPECT_FLOAT_EQ(LineAt(job, 0).y, 1.0f);
  EXPECT_FLOAT_EQ(LineAt(job, 1).x, -2.5f);
  EXPECT_FLOAT_EQ(LineAt(job, 1).y, 3.0f);
  EXPECT_FLOAT_EQ(LineAt(job, 1).height, 2.0f) << "a move keeps the height";
}

TEST_F(TextObjects, JobShorterThanItsLineCountIsDoneAsFarAsItGoes) {
  // The head claims 9 lines, two and a half are there.
  WriteJob({{1, 1, 1, 0}, {2, 2, 1, 0}}, 9);
  {
    // These 100 bytes are the start of a third line that breaks off. They must come back
    // untouched, while the two whole lines before them are moved.
    std::ofstream(plat::HostPathOf("HS01.TMP"), std::ios::binary | std::ios::app) << std::string(100, 'x');
  }
  const std::string before = ReadJob();
  TransformTextObjects(-1, 0, 0, 10, 10, kTextShift);
  const std::string job = ReadJob();
  ASSERT_EQ(job.size(), before.size()) << "the file must not grow or shrink";
  EXPECT_FLOAT_EQ(LineAt(job, 0).x, 11);
  EXPECT_FLOAT_EQ(LineAt(job, 1).y, 12);
  EXPECT_EQ(job.substr(job.size() - 100), std::string(100, 'x'));
  EXPECT_TRUE(AnyTextObjects());
}

TEST_F(TextObjects, ValuesAFloatCannotHoldLeaveTheLineUnchanged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The first entry names the tuple type and the other lists take it over. With 1e300 the double
  // result 10 + 10 * 1e300 is finite, but too large for a float.
  for (const auto& [vx, vy, kind] : {std::tuple{nan, 1.0, kTextShift}, {1.0, nan, kTextScale}, {1e300, 1.0, kTextScale}}) {
    WriteJob({{20, 20, 5, 0}});
    const std::string before = ReadJob();
    TransformTextObjects(-1, 10, 10, vx, vy, kind);
    const TTextParams p = LineAt(ReadJob(), 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.height)) << vx << " " << vy;
    // Comparing the whole file also shows that the placement was not cleared for a line that stays
    // as it is.
    EXPECT_EQ(ReadJob(), before) << vx << " " << vy;
  }
}

TEST_F(TextObjects, EscStopsAfterTheSeventhLineKeepingWhatWasDone) {
  std::vector<TLine> lines(10, TLine{0, 0, 1, 0});
  WriteJob(lines);
  ModelUiDoor.checkEscape = [] { return uint8_t(1); };
  TransformTextObjects(-1, 0, 0, 1, 0, kTextShift);
  const std::string job = ReadJob();
  for (int n = 0; n < 10; ++n) EXPECT_FLOAT_EQ(LineAt(job, n).x, n < 7 ? 1.0f : 0.0f) << n;
}

TEST_F(TextObjects, NoLinesMeansNoObjectsAndTheEmptyExtent) {
  TExtentsPair e;
  for (int variant = 0; variant < 3; ++variant) {
    if (variant == 0) WriteJob({{5, 5, 1, 0}}, 0);               // head says 0 lines
    if (variant == 1) WriteJob({{5, 5, 1, 0}}, -4);              // a negative count
    // The count bytes read 0x0101 = 257 here, so a positive count alone does not make text
    // objects.
    if (variant == 2) std::ofstream(plat::HostPathOf("HS01.TMP"), std::ios::binary) << std::string(378, '\1');
    EXPECT_FALSE(AnyTextObjects()) << variant;
    GetTextObjectsExtent(-1, e);
    const uint8_t type = e.minCorner.type;
    // EXPECT_EQ takes its arguments by reference, so the record fields are copied to plain locals
    // first.
    const float corners[4] = {e.minCorner.x, e.minCorner.y, e.maxCorner.x, e.maxCorner.y};
    EXPECT_EQ(type, kRecMinCorner);
    // The minimum lies above the maximum: an inverted box that holds no point is the sign for
    // "nothing there".
    EXPECT_EQ(corners[0], 100000.0f) << variant;
    EXPECT_EQ(corners[1], 100000.0f);
    EXPECT_EQ(corners[2], -100000.0f);
    EXPECT_EQ(corners[3], -100000.0f);
  }
  // A job file that does not exist counts as one without lines.
  std::remove(plat::HostPathOf("HS01.TMP").c_str());
  EXPECT_FALSE(AnyTextObjects());
}

TEST_F(TextObjects, AnyTextObjectsReadsTheHeadFromTheFile) {
  WriteJob({{5, 5, 1, 0}});
  // A wrong count in the global head must not matter. The call reads the head from the file and
  // leaves it in TextJobHead, which then says 1.
  TextJobHead.lineCount = 0;
  EXPECT_TRUE(AnyTextObjects());
  EXPECT_EQ(int(TextJobHead.lineCount), 1);
}

// Extents through the real placement in the shipped font.
class TextObjectExtents : public TextObjects {
 protected:
  void SetUp() override {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "G1500010.HZE",
                               plat::HostPathOf("G1500010.HZE"), ec);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_FALSE(ec) << ec.message();
    InitFontCache();
    ModelTextDoor.placeTextLine = PlaceTextLine;
    // Without glyph rendering: a line on a circle counts by its band (the
    // glyph extents are tested with the text lines).
    ModelTextDoor.textLineGlyphExtent = [](const TTextJobHead&, TTextParams&, TTextPlacement&, TExtentsPair&) {
      return false;
    };
  }
  // Overriding hides the base version, so it is called at the end to restore the Esc hook as well.
  void TearDown() override {
    ModelTextDoor.placeTextLine = keptPlace_;
    ModelTextDoor.textLineGlyphExtent = keptGlyphs_;
    FreeLoadedFont();
    TextObjects::TearDown();
  }
  bool (*keptPlace_)(const TTextJobHead&, TTextParams&, TTextPlacement&) = ModelTextDoor.placeTextLine;
  bool (*keptGlyphs_)(const TTextJobHead&, TTextParams&, TTextPlacement&,
                      TExtentsPair&) = ModelTextDoor.textLineGlyphExtent;
};

TEST_F(TextObjectExtents, ExtentTakesThePlacementsOfTheWantedLayerOnly) {
  TLine arc{0, 0, 5, 3, "AB", -20.0f};  // a band about (0, 0) from radius 20 to 25
  // A width of 10 on radius 20 covers 10 / 20 = 0.5 rad, thus 0.25 to either side of the centre
  // line. The height of 5 puts the outer arc on radius 25.
  arc.width = 10;
  arc.alignment = kAlignCentreBottom;
  WriteJob({{10, 20, 2, 3},             // box (10, 20) to (14, 22)
            {-50, -60, 10, 1},
            arc,
            {1000, 1000, 1, 3, ""},     // empty: no object
            {std::nanf(""), 0, 1, 3}}); // no number: no object
  TExtentsPair e;
  GetTextObjectsExtent(3, e);
  // The band covers 0.5 rad centred below the centre: its outer arc reaches
  // y = -25 between its corners, which lie higher.
  EXPECT_NEAR(e.minCorner.x, -25 * std::sin(0.25), 1e-4);
  EXPECT_NEAR(e.minCorner.y, -25, 1e-4);
  // The upper corner comes from the straight line: the band ends near x = 6.2 on the right, well
  // short of 14.
  EXPECT_FLOAT_EQ(e.maxCorner.x, 14);
  EXPECT_FLOAT_EQ(e.maxCorner.y, 22);
  GetTextObjectsExtent(-1, e);
  EXPECT_FLOAT_EQ(e.minCorner.x, -50);
  EXPECT_FLOAT_EQ(e.minCorner.y, -60);
  // No line is on layer 4. The result is the empty extent again, so the call starts afresh and
  // does not widen what e held before.
  GetTextObjectsExtent(4, e);
  const float none = e.minCorner.x;
  EXPECT_EQ(none, 100000.0f);
}

TEST_F(TextObjectExtents, FreeWidthLinesFollowTheFont) {
  TLine wide{0, 0, 10, 0, "WWW"}, narrow{0, 20, 10, 0, "iii"};
  // Kind 'V' takes the length from the glyphs, where the default 'B' would give each line the
  // width stored in its record.
  wide.kind = narrow.kind = 'V';
  WriteJob({wide, narrow});
  TExtentsPair e;
  GetTextObjectsExtent(0, e);
  // Both lines start at x = 0, so the right edge is the length of the longer one.
  const float both = e.maxCorner.x;
  WriteJob({narrow});
  GetTextObjectsExtent(0, e);
  const float narrowOnly = e.maxCorner.x;
  EXPECT_GT(narrowOnly, 1.0f) << "glyph widths of the font, not a guess per character";
  EXPECT_GT(both, 2 * narrowOnly) << "W is far wider than i";
  EXPECT_FLOAT_EQ(e.maxCorner.y, 30);
}

TEST_F(TextObjects, WithoutPlacementsTextsHaveNoExtent) {
  const auto kept = ModelTextDoor.placeTextLine;
  // A line that gets no placement is left out of the extent, although the job does hold it.
  ModelTextDoor.placeTextLine = [](const TTextJobHead&, TTextParams&, TTextPlacement&) { return false; };
  WriteJob({{10, 20, 2, 3}});
  TExtentsPair e;
  GetTextObjectsExtent(-1, e);
  // TearDown of this fixture restores only the Esc hook, so the placement hook is put back here.
  ModelTextDoor.placeTextLine = kept;
  const float none = e.minCorner.x;
  EXPECT_EQ(none, 100000.0f);
}

}  // namespace

}  // namespace text_objects_test
