// The extent of the text objects: lines on a circle by their rendered glyphs,
// straight lines by their placement corners.
#include "text/text_line_extent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "model/text_placement_bounds.h"
#include "support/host_files.h"
#include "support/text_job_lines.h"
#include "support/text_lines.h"
#include "text/font_folder.h"
#include "text/text_conversion.h"
#include "text/text_placement.h"

namespace text_line_extent_test {

namespace {

namespace fs = std::filesystem;

// Checks GetTextObjectsExtent against boxes worked out separately from the same text lines. A test
// builds its lines, writes them with a job head into HS01.TMP, and compares the extent for a
// layer, or for -1, with a box taken from rendered glyph points, placement corners or the
// placement band. The code under test reaches the placement and the glyph extent through the hooks
// in ModelTextDoor, so the fixture installs both before a test runs, and one test swaps the glyph
// hook to reach the fallback.
struct TBox {
  float minX, minY, maxX, maxY;
};

// A radius of 0 gives a straight line. Any other radius puts the text on a circle, and the sign
// selects how the circle lies to the point (x, y), as the cases below show with 40 and -40.
TTextParams Line(const std::string& text, float x, float y, float radius, uint16_t layer) {
  TTextParams p = torvtest::DefaultTextLine(text);
  p.x = x;
  p.y = y;
  p.textWidth = 100;
  p.spacing = 0;
  p.radius = radius;
  p.layer = layer;
  return p;
}

TBox BoxOf(const TExtentsPair& e) { return {e.minCorner.x, e.minCorner.y, e.maxCorner.x, e.maxCorner.y}; }

void ExpectBox(const TBox& want, const TBox& got, double tol = 1e-3) {
  EXPECT_NEAR(want.minX, got.minX, tol);
  EXPECT_NEAR(want.minY, got.minY, tol);
  EXPECT_NEAR(want.maxX, got.maxX, tol);
  EXPECT_NEAR(want.maxY, got.maxY, tol);
}

class TextLineExtentTest : public texttest::FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    std::error_code ec;
    // With the error_code overload a failed copy doesn't throw. The assertion then ends SetUp and
    // gtest skips the test body, but TearDown still runs.
    fs::copy_file(fs::path(TORV_BINARY_DIR) / "G1500010.HZE", Host("G1500010.HZE"), ec);
    ASSERT_FALSE(ec) << ec.message();
    InitTextJobHead(head_);
    ModelTextDoor.placeTextLine = PlaceTextLine;
    ModelTextDoor.textLineGlyphExtent = GetTextLineGlyphExtent;
  }
  void TearDown() override {
    ModelTextDoor.placeTextLine = keptPlace_;
    ModelTextDoor.textLineGlyphExtent = [](const TTextJobHead&, TTextParams&, TTextPlacement&, TExtentsPair&) {
      return false;
    };
    FontFolderTest::TearDown();
  }
  void WriteJob(const std::vector<TTextParams>& lines) {
    torvtest::WriteHostFile(Host("HS01.TMP"), torvtest::TextJobBytes(head_, lines));
  }
  // Takes the line by reference because the placement may adjust it. The box helpers pass their
  // own by-value copy, so the caller's line stays as it was written to the job.
  TTextPlacement Place(TTextParams& p) {
    TTextPlacement placement;
    ClearTextPlacement(placement);
    ComputeTextPlacement(head_, p, placement, 13, 3, false);
    return placement;
  }
  // The box of the points of the line's glyphs, rendered into a file of our own.
  TBox GlyphBox(TTextParams p) {
    TTextPlacement placement = Place(p);
    int slot = 0;
    OpenDataFileSlot("OUT.TMP", 2, slot, 2);
    EXPECT_NE(0, slot);
    ConvertTextLineToVectors(head_, p, placement, static_cast<uint16_t>(slot));
    // The slot has to be closed before the file is read back, so that the records are complete on
    // disk.
    CloseDataFileSlot(slot);
    const std::vector<TVectorRecord> records = Read("OUT.TMP");
    EXPECT_FALSE(records.empty());
    // Starts inverted, so the first point replaces all four sides: a point (3, 7) gives 3, 7, 3,
    // 7.
    TBox b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const TVectorRecord& r : records) {
      EXPECT_TRUE(r.type == kRecLinePoint || r.type == kRecContourStart) << int(r.type);
      const float x = r.x, y = r.y;
      b = {std::min(b.minX, x), std::min(b.minY, y), std::max(b.maxX, x), std::max(b.maxY, y)};
    }
    return b;
  }
  TBox CornerBox(TTextParams p) {
    const TTextPlacement placement = Place(p);
    TBox b{1e9f, 1e9f, -1e9f, -1e9f};
    // Taking the minimum and maximum over the four corners makes their order irrelevant, also for
    // a turned line.
    for (int i = 0; i < 4; ++i) {
      const float x = placement.corners[i][0], y = placement.corners[i][1];
      b = {std::min(b.minX, x), std::min(b.minY, y), std::max(b.maxX, x), std::max(b.maxY, y)};
    }
    return b;
  }
  TBox BandBox(TTextParams p) {
    TTextPlacementBounds bounds;
    EXPECT_TRUE(GetTextPlacementBounds(Place(p), bounds));
    return {float(bounds.minX), float(bounds.minY), float(bounds.maxX), float(bounds.maxY)};
  }
  static TBox Merge(const TBox& a, const TBox& b) {
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
  }
  // Layer -1 takes in the lines of all layers; any other number used here selects that layer.
  TBox Extent(int layer) {
    TExtentsPair e;
    GetTextObjectsExtent(layer, e);
    return BoxOf(e);
  }

  TTextJobHead head_{};
  // Initialised when the fixture is constructed, before SetUp replaces the hook, so it holds the
  // earlier function.
  bool (*keptPlace_)(const TTextJobHead&, TTextParams&, TTextPlacement&) = ModelTextDoor.placeTextLine;
  bool (*keptGlyphs_)(const TTextJobHead&, TTextParams&, TTextPlacement&,
                      TExtentsPair&) = ModelTextDoor.textLineGlyphExtent;
};

TEST_F(TextLineExtentTest, LinesOnACircleCountByTheirGlyphs) {
  struct TCase {
    const char* what;
    float radius, widthFactor;
    uint8_t direction;
  };
  const TCase cases[] = {
      {"through the point", 40, 1, 'P'},
      {"about the centre", -40, 1, 'P'},
      {"reversed", 40, 1, 'N'},
      {"mirrored", -40, -1, 'P'},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTextParams p = Line("iTi", 10, 20, c.radius, 3);
    p.widthFactor = c.widthFactor;
    p.direction = c.direction;
    p.kind = 'T';  // a field far wider than its text
    p.textWidth = 50;
    WriteJob({p});
    const TBox glyphs = GlyphBox(p), band = BandBox(p);
    // The band of the field reaches beyond the letters in it.
    const float beyond = std::max({glyphs.minX - band.minX, glyphs.minY - band.minY, band.maxX - glyphs.maxX,
                                   band.maxY - glyphs.maxY});
    // Guards the comparison below: if band and glyph box coincided, an extent taken from the band
    // would pass as well.
    EXPECT_GT(beyond, 1.0f);
    ExpectBox(glyphs, Extent(-1));
    ExpectBox(glyphs, Extent(3));
  }
}

TEST_F(TextLineExtentTest, StraightLinesCountByTheirCornersAndLayersAreKeptApart) {
  // A field line: its corners span the field, wider than its glyphs.
  TTextParams straight = Line("ii", -30, -40, 0, 2);
  straight.kind = 'T';
  straight.textWidth = 60;
  const TTextParams curved = Line("AB", 50, 50, 30, 3);
  WriteJob({straight, curved});
  const TBox corners = CornerBox(straight), glyphs = GlyphBox(curved);
  // The field is 60 wide and "ii" is much narrower, so a width above 59 shows that the corners
  // follow the field.
  EXPECT_GT(corners.maxX - corners.minX, 59.0f);
  ExpectBox(corners, Extent(2));
  ExpectBox(glyphs, Extent(3));
  ExpectBox(Merge(corners, glyphs), Extent(-1));
  // No line lies on layer 4, so the extent keeps its inverted start values, with the minimum above
  // the maximum.
  const TBox none = Extent(4);
  EXPECT_EQ(100000.0f, none.minX);
  EXPECT_EQ(-100000.0f, none.maxX);
}

TEST_F(TextLineExtentTest, ALineWithoutGlyphsAddsNothing) {
  // Its font is missing: no glyphs, and no extent at the origin either.
  TTextParams missing = Line("AB", 50, 50, 30, 3);
  const std::string font = "NOFONT.HZE";
  // The font name is length-prefixed: byte 0 holds 10 for "NOFONT.HZE" and the characters start at
  // byte 1.
  missing.fontName[0] = static_cast<uint8_t>(font.size());
  std::memcpy(missing.fontName + 1, font.data(), font.size());
  const TTextParams straight = Line("AB", 100, 120, 0, 3);
  WriteJob({missing, straight});
  // An extent at the origin from the missing line would pull the box from around (100, 120)
  // towards (0, 0) and fail here.
  ExpectBox(CornerBox(straight), Extent(-1));
  WriteJob({missing});
  const TBox none = Extent(-1);
  EXPECT_EQ(100000.0f, none.minX);
  EXPECT_EQ(-100000.0f, none.maxY);
}

TEST_F(TextLineExtentTest, WithoutTheRendererALineOnACircleCountsByItsBand) {
  // Replaces the hook SetUp installed; returning false reports that there is no glyph extent, and
  // the line then counts by its placement band.
  ModelTextDoor.textLineGlyphExtent = [](const TTextJobHead&, TTextParams&, TTextPlacement&, TExtentsPair&) {
    return false;
  };
  const TTextParams p = Line("iTi", 10, 20, 40, 3);
  WriteJob({p});
  ExpectBox(BandBox(p), Extent(-1));
}

}  // namespace

}  // namespace text_line_extent_test
