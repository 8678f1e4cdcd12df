// The readers of the print server's texts (paper names, resolutions) and the
// page device's steps out of order.
#include "platform/printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace printing_test {

struct TPaperCase {
  const char* name;
  bool known;
  int widthHmm, heightHmm;
};

TEST(PrintingTest, PaperSizesFromTheirNames) {
  const TPaperCase cases[] = {
      {"iso_a4_210x297mm", true, 21000, 29700},
      {"na_letter_8.5x11in", true, 21590, 27940},
      {"custom_123.45x67.8mm", true, 12345, 6780},
      {"om_small-photo_100x150mm", true, 10000, 15000},
      {"A4", true, 21000, 29700},
      {"letter", true, 21590, 27940},
      {"210x297mm", true, 21000, 29700},
      {"iso_a4_210x297", false, 0, 0},      // no unit
      {"iso_a4_210x297cm", false, 0, 0},    // unknown unit
      {"iso_a4_0x297mm", false, 0, 0},      // a side of 0
      {"iso_a4_x297mm", false, 0, 0},
      {"iso_a4_210xmm", false, 0, 0},
      {"custom_99999x1mm", false, 0, 0},    // beyond 10 m
      {"custom_118x0.001mm", false, 0, 0},  // a side that rounds to nothing
      {"custom_118x0.01mm", true, 11800, 1},
      {"custom_9999999999999x1mm", false, 0, 0},
      {"", false, 0, 0},
      {"Photo", false, 0, 0},
  };
  for (const TPaperCase& c : cases) {
    SCOPED_TRACE(c.name);
    int w = -1, h = -1;
    EXPECT_EQ(plat::ReadPaperSizeFromName(c.name, w, h), c.known);
    EXPECT_EQ(w, c.widthHmm);
    EXPECT_EQ(h, c.heightHmm);
  }
}

struct TResolutionCase {
  const char* text;
  bool known;
  int dpiX, dpiY;
};

TEST(PrintingTest, ResolutionsFromTheirTexts) {
  const TResolutionCase cases[] = {
      {"300dpi", true, 300, 300},     {"600x300dpi", true, 600, 300}, {"118dpcm", true, 300, 300},
      {"1200X1200DPI", true, 1200, 1200},
      {"0dpi", false, 7, 7},          {"300", false, 7, 7},           {"300x0dpi", false, 7, 7},
      {"dpi", false, 7, 7},           {"300xdpi", false, 7, 7},       {"999999dpi", false, 7, 7},
      {"", false, 7, 7},
  };
  for (const TResolutionCase& c : cases) {
    SCOPED_TRACE(c.text);
    int x = 7, y = 7;
    EXPECT_EQ(plat::ReadResolutionText(c.text, x, y), c.known);
    EXPECT_EQ(x, c.dpiX);
    EXPECT_EQ(y, c.dpiY);
  }
}

// Steps out of their order answer failure and draw nothing; a device is
// gone after its deletion.
TEST(PrintingTest, StepsOutOfOrderFail) {
  std::vector<plat::TPrinterDestination> table(1);
  table[0].name = "Q";
  table[0].isDefault = true;
  table[0].papers = {{"A4", 21000, 29700}};
  plat::SetFakePrinterDestinations(&table);
  const plat::TPrintDevice dev = plat::CreatePrintDevice("Q", table[0].papers[0], false);
  ASSERT_NE(dev, 0u);
  EXPECT_EQ(plat::StartPrintPage(dev), 0);      // no document yet
  EXPECT_EQ(plat::EndPrintDocument(dev), 0);
  plat::PrintLineTo(dev, 10, 10);                 // no page: nothing
  EXPECT_EQ(plat::StartPrintDocument(dev, ""), 1);
  EXPECT_EQ(plat::StartPrintDocument(dev, ""), 0);  // only once
  EXPECT_EQ(plat::EndPrintPage(dev), 0);          // no page yet
  EXPECT_EQ(plat::StartPrintPage(dev), 1);
  EXPECT_EQ(plat::EndPrintDocument(dev), 0);      // the page is open
  EXPECT_EQ(plat::EndPrintPage(dev), 1);
  EXPECT_TRUE(plat::PrintDeviceOutput(dev).empty());
  EXPECT_EQ(plat::EndPrintDocument(dev), 1);
  EXPECT_EQ(plat::PrintDeviceOutput(dev).substr(0, 5), "%PDF-");
  EXPECT_EQ(plat::EndPrintDocument(dev), 0);
  EXPECT_EQ(plat::DeletePrintDevice(dev), 1);
  EXPECT_EQ(plat::DeletePrintDevice(dev), 0);
  EXPECT_EQ(plat::GetPrintDeviceCap(dev, plat::kCapHorzRes), 0);
  EXPECT_EQ(plat::CreatePrintDevice("gone", table[0].papers[0], false), 0u);
  plat::SetFakePrinterDestinations(nullptr);
}

}  // namespace printing_test
