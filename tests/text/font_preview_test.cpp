// The chooser's font preview through the headless screen: the sample drawn
// with the chosen font, scaled to the box height on its base line, glyphs
// stopping at the box width, and nothing drawn outside the box.
#include "text/font_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "text/font_file.h"
#include "ui/ui_screen.h"

namespace font_preview_test {

namespace {

using uitest::TScreen;
namespace fs = std::filesystem;

// The chooser's box on the headless screen: 76 pixels high.
constexpr TBox kBox{0, 300, 228, 700, 304};

void CopyBuiltFont(const TScreen& screen, const char* name) {
  std::error_code ec;
  fs::copy_file(fs::path(TORV_BINARY_DIR) / name, screen.Dir() / name, ec);
  ASSERT_FALSE(ec) << name << ": " << ec.message();
}

std::vector<uint32_t> Preview(const TBox& box, const std::string& font, const std::string& sample) {
  DrawFontPreview(box, font, sample);
  return TScreen::Pixels();
}

bool InBox(const TBox& box, int x, int y) { return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2; }

// Pixels outside the box that differ between two screens.
int ChangedOutside(const TBox& box, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (int y = 0; y <= MaxY; ++y)
    for (int x = 0; x <= MaxX; ++x) {
      const size_t i = size_t(y) * size_t(MaxX + 1) + size_t(x);
      n += !InBox(box, x, y) && a[i] != b[i];
    }
  return n;
}

// Rows of the box's inside that hold ink (pixels other than the white ground).
void InkRows(const TBox& box, int& top, int& bottom) {
  const uint32_t white = TScreen::PixelAt(box.x1 + 1, box.y1 + 1);
  top = MaxY + 1;
  bottom = -1;
  for (int y = box.y1 + 1; y < box.y2; ++y)
    for (int x = box.x1 + 1; x < box.x2; ++x)
      if (TScreen::PixelAt(x, y) != white) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
}

struct TPreviewFixture : ::testing::Test {
  TScreen screen;
  void SetUp() override {
    FreeLoadedFont();
    ResetFontHeader();
    CopyBuiltFont(screen, "G1500010.HZE");
    CopyBuiltFont(screen, "SCRIPTS.HZE");
  }
  void TearDown() override {
    CloseOpenDataFileSlots();
    FreeLoadedFont();
    ResetFontHeader();
  }
};

TEST_F(TPreviewFixture, TwoFontsDrawDifferentSamplesInsideTheBoxOnly) {
  const std::vector<uint32_t> before = TScreen::Pixels();
  const std::vector<uint32_t> blank = Preview(kBox, "", "");
  const std::vector<uint32_t> roman = Preview(kBox, GetFullPath("G1500010.HZE"), "");
  EXPECT_EQ(CachedFontName, "G1500010.HZE") << "the previewed font stays loaded";
  const std::vector<uint32_t> script = Preview(kBox, "SCRIPTS.HZE", "");
  const int inside = (kBox.x2 - kBox.x1 - 1) * (kBox.y2 - kBox.y1 - 1);
  const int romanInk = TScreen::CountChanged(blank, roman, kBox.x1, kBox.y1, kBox.x2, kBox.y2);
  EXPECT_GT(romanInk, 300) << "the sample is drawn";
  EXPECT_LT(romanInk, inside / 4) << "as strokes";
  EXPECT_GT(TScreen::CountChanged(blank, script, kBox.x1, kBox.y1, kBox.x2, kBox.y2), 300);
  EXPECT_GT(TScreen::CountChanged(roman, script, kBox.x1, kBox.y1, kBox.x2, kBox.y2), 300) << "two fonts, two pictures";
  EXPECT_EQ(ChangedOutside(kBox, before, blank), 0);
  EXPECT_EQ(ChangedOutside(kBox, before, roman), 0);
  EXPECT_EQ(ChangedOutside(kBox, before, script), 0);
  // The frame stays whole: the strokes are clipped to the inside.
  for (int x = kBox.x1; x <= kBox.x2; ++x) {
    ASSERT_EQ(roman[size_t(kBox.y1) * size_t(MaxX + 1) + size_t(x)], blank[size_t(kBox.y1) * size_t(MaxX + 1) + size_t(x)]);
    ASSERT_EQ(roman[size_t(kBox.y2) * size_t(MaxX + 1) + size_t(x)], blank[size_t(kBox.y2) * size_t(MaxX + 1) + size_t(x)]);
  }
}

// Capitals stand 10 units high on a base line 5 units up; the box is 18
// units high with the base line 2 pixels above its bottom edge.
TEST_F(TPreviewFixture, CapitalsAreScaledToTheBoxHeight) {
  for (const TBox& box : {kBox, TBox{0, 100, 100, 500, 136}}) {
    SCOPED_TRACE(box.y2 - box.y1);
    DrawFontPreview(box, "G1500010.HZE", "HEH");
    int top = 0, bottom = 0;
    InkRows(box, top, bottom);
    const double scale = (box.y2 - box.y1) / 18.0;
    const int base = box.y1 + 1 + (box.y2 - box.y1 - 2);
    EXPECT_NEAR(top, base - std::lround(15 * scale), 1);
    EXPECT_NEAR(bottom, base - std::lround(5 * scale), 1);
  }
}

// Glyphs are rendered while the pen stands within the box width; a long
// sample stops there, and it never draws past the box.
TEST_F(TPreviewFixture, ALongSampleStopsAtTheBoxWidth) {
  LoadFontFile("G1500010.HZE");
  const double advance = GetGlyphWidth('H') + 2.5;
  ASSERT_GT(GetGlyphWidth('H'), 5.0);
  DrawFontPreview(kBox, "G1500010.HZE", "H");
  const int32_t perGlyph = static_cast<int32_t>(fs::file_size(screen.Dir() / "VekAR2.TMP") / 13);
  ASSERT_GT(perGlyph, 0);
  for (const TBox& box : {kBox, TBox{0, 300, 228, 420, 304}, TBox{0, 300, 228, 330, 304}}) {
    SCOPED_TRACE(box.x2 - box.x1);
    const std::vector<uint32_t> before = TScreen::Pixels();
    const std::vector<uint32_t> after = Preview(box, "G1500010.HZE", std::string(30, 'H'));
    const double maxWidth = 18.0 * (box.x2 - box.x1) / (box.y2 - box.y1);
    int glyphs = 0;
    for (double x = 1.0; glyphs < 30 && x <= maxWidth; x += advance) ++glyphs;
    ASSERT_LT(glyphs, 30);
    EXPECT_EQ(fs::file_size(screen.Dir() / "VekAR2.TMP") / 13, size_t(glyphs) * size_t(perGlyph));
    EXPECT_EQ(ChangedOutside(box, before, after), 0);
  }
}

// Characters the font lacks are skipped without taking room.
TEST_F(TPreviewFixture, CharactersWithoutAGlyphTakeNoRoom) {
  LoadFontFile("G1500010.HZE");
  ASSERT_FALSE(HasGlyph(0x01));
  const std::vector<uint32_t> plain = Preview(kBox, "G1500010.HZE", "HE");
  const std::vector<uint32_t> gaps = Preview(kBox, "G1500010.HZE", "\x01H\x01\x01" "E");
  EXPECT_EQ(TScreen::CountChanged(plain, gaps, kBox.x1, kBox.y1, kBox.x2, kBox.y2), 0);
}

}  // namespace

}  // namespace font_preview_test
