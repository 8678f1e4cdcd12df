// Printed pages and saved pictures, read back by outside readers: the page
// of a recorded A4 queue rendered by pdftoppm at its 300 dpi (one rendered
// pixel is one page pixel), the pictures by bmptopnm, giftext and djpeg.
// Positions are worked out here from the page's size, not asked of the
// code under test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/printing.h"
#include "commands/raw_printing.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/print_jobs.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "platform/printing.h"
#include "support/arc_sampler_settings.h"
#include "support/param_image.h"
#include "support/pdf_pages.h"
#include "ui/ui_screen.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

namespace printing_test {

namespace {

namespace fs = std::filesystem;
using TRecs = std::vector<TVectorRecord>;

constexpr int kDpi = 300;
constexpr int kPageW = 3508;  // A4 across at 300 dpi
constexpr int kPageH = 2480;
constexpr double kPxPerMm = kDpi / 25.4;

TVectorRecord Rec(uint8_t type, double x, double y, double z = 0) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

TRecs Polygon(const std::vector<std::pair<double, double>>& corners, bool close = true) {
  TRecs out{Rec(kRecContourStart, corners[0].first, corners[0].second)};
  for (size_t i = 1; i < corners.size(); ++i) out.push_back(Rec(kRecLinePoint, corners[i].first, corners[i].second));
  if (close) out.push_back(Rec(kRecLinePoint, corners[0].first, corners[0].second));
  return out;
}

TRecs Rect(double x1, double y1, double x2, double y2) { return Polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}); }

TRecs Join(std::initializer_list<TRecs> parts) {
  TRecs out;
  for (const TRecs& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The page is an image of whole pixels, but the paper is not a whole
// number of pixels high: the reader places it a third of a pixel off its
// grid, so a one-pixel line comes out as two rows of half grey.
constexpr int kDark = 200;

// A colour picture, rows top-down, three bytes a pixel.
struct TColourPage {
  int width = 0, height = 0;
  std::string rgb;
  bool Grey(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return rgb[i] == rgb[i + 1] && rgb[i + 1] == rgb[i + 2];
  }
};

// The whole settings of one page; the layout area is 200 x 100 mm.
TPrintSettings Settings(char fit, char kind, float margin = 0) {
  TPrintSettings s;
  s.fitToPage = fit;
  s.drawingKind = kind;
  s.frame = 'N';
  s.label = 'N';
  s.margin = margin;
  s.inColour = 'J';
  s.lineWidth = 1;
  return s;
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params_.Install();
    screen_ = std::make_unique<uitest::TScreen>("");
    InitDataFileSlots();  // no slot an earlier test left open
    LayoutArea = TExtentsPair{{1, 0, 0}, {5, 200, 100}};
    HighestLayer = 10;
    CurrentLayer = 1;
    plat::TPrinterDestination d;
    d.name = "Buero";
    d.isDefault = true;
    d.papers = {{"iso_a4_210x297mm", 21000, 29700}};
    d.dpiX = d.dpiY = kDpi;
    table_ = {d};
    plat::SetFakePrinterDestinations(&table_);
    plat::gFakePrintJobs.clear();
    PrinterSetup = TPrinterSetup{true, "Buero", d.papers[0], true};
  }
  void TearDown() override {
    plat::SetFakePrinterDestinations(nullptr);
    plat::gFakePrintJobs.clear();
    PrinterSetup = TPrinterSetup{};
    screen_.reset();
    params_.Restore();
  }

  void WriteFile(const std::string& name, const TRecs& records) {
    std::ofstream(screen_->Dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }

  // The page of the last job as a file beside the test.
  fs::path LastPdf() {
    EXPECT_FALSE(plat::gFakePrintJobs.empty());
    const fs::path pdf = screen_->Dir() / "page.pdf";
    if (!plat::gFakePrintJobs.empty()) std::ofstream(pdf, std::ios::binary) << plat::gFakePrintJobs.back().pdf;
    return pdf;
  }

  torvtest::TGreyPage PrintGrey(const TRecs& records, const TPrintSettings& s) {
    WriteFile(kVectorStoreName, records);
    EXPECT_TRUE(PrintDrawingPage(kVectorStoreName, s));
    torvtest::TGreyPage page = torvtest::RenderPdfGrey(LastPdf(), kDpi, screen_->Dir());
    EXPECT_EQ(page.width, kPageW);
    EXPECT_NEAR(page.height, kPageH, 1);  // 595.276 pt at 300 dpi: the reader rounds up
    return page;
  }

  TColourPage RenderColour(const fs::path& pdf, int dpi) {
    TColourPage page;
    const fs::path prefix = screen_->Dir() / "colour";
    std::string out;
    if (!torvtest::CaptureToolOutput({"pdftoppm", "-r", std::to_string(dpi), "-singlefile", pdf.string(),
                                      prefix.string()},
                                     out))
      return page;
    const std::string ppm = torvtest::ReadHostFile(prefix.string() + ".ppm");
    int w = 0, h = 0, maxv = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxv, &used) != 3 || maxv != 255) return page;
    const size_t start = size_t(used) + 1;
    if (ppm.size() < start + size_t(w) * size_t(h) * 3) return page;
    page.width = w;
    page.height = h;
    page.rgb = ppm.substr(start, size_t(w) * size_t(h) * 3);
    return page;
  }

  torvtest::TZeroedParamImage params_;
  std::unique_ptr<uitest::TScreen> screen_;
  std::vector<plat::TPrinterDestination> table_;
};

bool DarkNear(const torvtest::TGreyPage& p, double x, double y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = int(std::lround(x)) + dx, py = int(std::lround(y)) + dy;
      if (px >= 0 && py >= 0 && px < p.width && py < p.height && p.At(px, py) < kDark) return true;
    }
  return false;
}

// The dark columns of a row between two columns.
int DarkRun(const torvtest::TGreyPage& p, int row, int from, int to) {
  int n = 0;
  for (int x = from; x < to; ++x) n += p.At(x, row) < kDark ? 1 : 0;
  return n;
}

// Where the page fit puts world points: the extent widened by 1% on each
// side fitted to the usable page, 10 pixels of its height kept free.
struct TFit {
  double scale, xmin, ymin, left, bottom;
  TFit(double marginMm, double w = 200, double h = 100) {
    const int m = int(std::lround(marginMm * kPxPerMm));
    const double uw = kPageW - 2 * m, uh = kPageH - 2 * m;
    const double ew = w * 1.02, eh = h * 1.02;
    scale = (uh - 10) / std::max(ew * uh / uw, eh);
    xmin = -w * 0.01;
    ymin = -h * 0.01;
    left = m;
    bottom = m + uh;
  }
  double X(double x) const { return left + (x - xmin) * scale; }
  double Y(double y) const { return bottom - (y - ymin) * scale; }
};

// --- the page fit -------------------------------------------------------------------------------

TEST_F(PrintingTest, FitExtentToPageSetsTheScaleFromTheLowerLeftCorner) {
  DrawingArea = TLayoutRect{1, 100, 50, 1100, 550};  // 1000 x 500
  struct TCase {
    TExtentsPair extent;
    int margin;
    double scale, xmax, ymax;
  } cases[] = {
      // Wide: the width decides (a = 200 * 500 / 1000 = 100 > 50).
      {{{1, 10, 20}, {5, 210, 70}}, 0, 5.0, 210, 120},
      // Tall: the height decides, 10 pixels kept free.
      {{{1, 0, 0}, {5, 10, 100}}, 10, 4.9, 1000 / 4.9, 500 / 4.9},
  };
  for (const TCase& c : cases) {
    FitExtentToPage(c.extent, c.margin);
    EXPECT_NEAR(ViewScaleX, c.scale, 1e-4);
    EXPECT_EQ(ViewScaleX, ViewScaleY);
    EXPECT_FLOAT_EQ(WorldXMin, c.extent.minCorner.x) << "no half margin on the page";
    EXPECT_FLOAT_EQ(WorldYMin, c.extent.minCorner.y);
    EXPECT_NEAR(WorldXMax, c.xmax, 1e-3);
    EXPECT_NEAR(WorldYMax, c.ymax, 1e-3);
  }
  // No size: the view stays as it was.
  ViewScaleX = ViewScaleY = 7;
  WorldXMin = 3;
  for (const TExtentsPair& e : {TExtentsPair{{1, 5, 5}, {5, 5, 5}}, TExtentsPair{{1, 0, 0}, {5, 0.001f, 0.0005f}}}) {
    FitExtentToPage(e, 0);
    EXPECT_EQ(ViewScaleX, 7.0f);
    EXPECT_EQ(WorldXMin, 3.0f);
  }
}

TEST(PageLabel, NamesTheDrawingAndTheLayoutSize) {
  EXPECT_EQ(PageLabelText("PLATTE", TExtentsPair{{1, 0, 0}, {5, 200, 100}}), "[PLATTE]  {200mm x 100mm}");
  EXPECT_EQ(PageLabelText("", TExtentsPair{{1, 10, 0}, {5, 110.5f, 99.125f}}), "[]  {100.5mm x 99.125mm}");
}

// --- printed pages ---------------------------------------------------------------------------------

// A 200 x 100 mm layout fitted to A4 across: the extent is 204 x 102 mm,
// fitted to the usable width; margin -5 mm widens the usable page by 10 mm.
TEST_F(PrintingTest, TheFitPutsTheLayoutWhereTheUsablePageTakesIt) {
  for (float margin : {0.0f, -5.0f, 10.0f}) {
    SCOPED_TRACE(margin);
    TPrintSettings s = Settings('J', 'N', margin);
    s.frame = 'J';
    const torvtest::TGreyPage p = PrintGrey(Rect(20, 20, 180, 80), s);
    ASSERT_EQ(p.width, kPageW);
    const TFit f(margin);
    const double row = f.Y(50);
    for (double x : {20.0, 180.0}) {
      EXPECT_TRUE(DarkNear(p, f.X(x), row, 2)) << x;
      EXPECT_FALSE(DarkNear(p, f.X(x) + 6, row, 2)) << x;
      EXPECT_FALSE(DarkNear(p, f.X(x) - 6, row, 2)) << x;
    }
    const double column = f.X(100);
    for (double y : {20.0, 80.0}) EXPECT_TRUE(DarkNear(p, column, f.Y(y), 2)) << y;
    // The layout frame where it is on the page.
    for (double x : {0.0, 200.0}) {
      if (f.X(x) > 3 && f.X(x) < kPageW - 3) {
        EXPECT_TRUE(DarkNear(p, f.X(x), row, 2)) << "frame " << x;
      }
    }
  }
}

TEST_F(PrintingTest, TrueScaleDrawsAMillimetreAsAMillimetre) {
  const torvtest::TGreyPage p = PrintGrey(TRecs{Rec(kRecContourStart, 50, 50), Rec(kRecLinePoint, 150, 50)},
                                          Settings('N', 'N'));
  ASSERT_EQ(p.width, kPageW);
  // The layout area is centred: world y 50 is the page's middle row.
  int best = 0;
  for (int row = kPageH / 2 - 3; row <= kPageH / 2 + 3; ++row) best = std::max(best, DarkRun(p, row, 0, p.width));
  EXPECT_NEAR(best / kPxPerMm, 100.0, 0.3);

  EXPECT_TRUE(DarkNear(p, kPageW / 2.0 - 50 * kPxPerMm, kPageH / 2.0, 2));
}

TEST_F(PrintingTest, FilledAreasKeepTheirHolesAndOpenContoursStayLines) {
  const TRecs hole = Polygon({{40, 40}, {40, 60}, {60, 60}, {60, 40}});
  // Three corners, the end 0.0005 mm short of the start: closed.
  const TRecs nearlyClosed{Rec(kRecContourStart, 100, 20), Rec(kRecLinePoint, 140, 20), Rec(kRecLinePoint, 120, 60),
                           Rec(kRecLinePoint, 100.0005, 20)};
  // A U that is not closed: its inside stays white.
  const TRecs open = Polygon({{150, 80}, {150, 20}, {190, 20}, {190, 80}}, false);
  const torvtest::TGreyPage p = PrintGrey(Join({Rect(20, 20, 80, 80), hole, nearlyClosed, open}), Settings('J', 'J'));
  ASSERT_EQ(p.width, kPageW);
  const TFit f(0);
  auto grey = [&](double x, double y) { return p.At(int(std::lround(f.X(x))), int(std::lround(f.Y(y)))); };
  EXPECT_LT(grey(30, 50), 128) << "the ring is black";
  EXPECT_LT(grey(50, 30), 128);
  EXPECT_GT(grey(50, 50), 128) << "the hole is white";
  EXPECT_GT(grey(90, 50), 128);
  EXPECT_LT(grey(120, 30), 128) << "the nearly closed triangle is filled";
  EXPECT_GT(grey(170, 50), 128) << "an open contour is not filled";
  EXPECT_TRUE(DarkNear(p, f.X(150), f.Y(50), 2)) << "but drawn";
}

// Circles and arcs are printed along them, as lines, as filled areas, with
// the tool's width and at true size: a circle in record form about (150, 50) of radius 20 and
// an arc about its centre (60, 50) from (40, 50) over the top to (80, 50),
// closed by its chord.
TEST_F(PrintingTest, CirclesAndArcsArePrintedAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const double pi = std::acos(-1.0);
  const TRecs drawing{Rec(kRecContourStart, 170, 50), Rec(kRecEllipseRadii, 20, 20, -1),
                      Rec(kRecEllipticArc, 0, 2 * pi), Rec(kRecLinePoint, 170, 50),
                      Rec(kRecContourStart, 80, 50), Rec(kRecArcCentre, 60, 50, 1), Rec(kRecLinePoint, 40, 50),
                      Rec(kRecLinePoint, 80, 50)};
  const TFit f(0);
  for (char kind : {'N', 'J', 'B'}) {
    SCOPED_TRACE(kind);
    const torvtest::TGreyPage p = PrintGrey(drawing, Settings('J', kind));
    ASSERT_EQ(p.width, kPageW);
    for (const auto& [x, y] : {std::pair{150.0, 70.0}, {130.0, 50.0}, {150.0, 30.0}, {60.0, 70.0}})
      EXPECT_TRUE(DarkNear(p, f.X(x), f.Y(y), 2)) << x << " " << y;
    const bool filled = p.At(int(std::lround(f.X(150))), int(std::lround(f.Y(45)))) < 128;
    EXPECT_EQ(filled, kind == 'J') << "the circle's inside";
    const bool arcFilled = p.At(int(std::lround(f.X(60))), int(std::lround(f.Y(60)))) < 128;
    EXPECT_EQ(arcFilled, kind == 'J') << "the arc's inside";
  }
  WriteFile("PATH.TMP", drawing);
  PrintFileAtRealSize("PATH.TMP", true);
  const torvtest::TGreyPage p = torvtest::RenderPdfGrey(LastPdf(), kDpi, screen_->Dir());
  ASSERT_EQ(p.width, kPageW);
  EXPECT_TRUE(DarkNear(p, 150 * kPxPerMm, kPageH - 70 * kPxPerMm, 2)) << "the circle's top";
  EXPECT_TRUE(DarkNear(p, 60 * kPxPerMm, kPageH - 70 * kPxPerMm, 2)) << "the arc's top";
}

TEST_F(PrintingTest, ToolWidthIsTheToolsCuttingWidth) {
  std::vector<TToolRecord> tools(2);
  GetParamBlock(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRecord)));
  tools[1].tipRadius = 3;
  tools[1].shankRadius = 3;
  tools[1].angle = 0;
  tools[1].ballRadius = 0;
  PutParamBlock(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRecord)));
  const torvtest::TGreyPage p =
      PrintGrey(TRecs{Rec(kRecContourStart, 40, 50), Rec(kRec3DPoint, 50, 50, 1), Rec(kRec3DPoint, 150, 50, 1)},
                Settings('N', 'B'));
  ASSERT_EQ(p.width, kPageW);
  // The band's width as its ink across one column (a band's edges fall
  // between the reader's rows).
  double band = 0;
  for (int y = 0; y < p.height; ++y) band += (255 - p.At(kPageW / 2, y)) / 255.0;
  EXPECT_NEAR(band, 6 * kPxPerMm, 1.0);

}

TEST_F(PrintingTest, ColourOffPrintsNoColourPixel) {
  const TRecs drawing = Join({TRecs{Rec(kRecLayer, 2, 0)}, Rect(20, 20, 80, 80), TRecs{Rec(kRecLayer, 4, 0)},
                              Rect(100, 20, 180, 80)});
  for (char kind : {'N', 'J'}) {
    SCOPED_TRACE(kind);
    for (char colour : {'J', 'N'}) {
      TPrintSettings s = Settings('J', kind);
      s.inColour = colour;
      s.lineWidth = 5;
      WriteFile(kVectorStoreName, drawing);
      ASSERT_TRUE(PrintDrawingPage(kVectorStoreName, s));
      // A third of the resolution: black blended with white stays grey.
      const TColourPage page = RenderColour(LastPdf(), kDpi / 3);
      ASSERT_EQ(page.width, kPageW / 3 + 1);
      int coloured = 0;
      for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) coloured += page.Grey(x, y) ? 0 : 1;
      if (colour == 'N') {
        EXPECT_EQ(coloured, 0);
      } else {
        EXPECT_GT(coloured, 100) << "the layers' colours are printed";
      }
    }
  }
}

// "Drucker (mill)": a 50 mm square at the origin, 50 mm from the page's
// lower-left corner.
TEST_F(PrintingTest, TheRealSizePrintStartsAtThePagesLowerLeftCorner) {
  WriteFile("PATH.TMP", Rect(0, 0, 50, 50));
  PrintFileAtRealSize("PATH.TMP", true);
  const torvtest::TGreyPage p = torvtest::RenderPdfGrey(LastPdf(), kDpi, screen_->Dir());
  ASSERT_EQ(p.width, kPageW);
  const double side = 50 * kPxPerMm;
  EXPECT_TRUE(DarkNear(p, side, kPageH - side / 2, 1)) << "right side";
  EXPECT_FALSE(DarkNear(p, side + 3, kPageH - side / 2, 1));
  EXPECT_TRUE(DarkNear(p, side / 2, kPageH - side, 1)) << "top side";
  EXPECT_FALSE(DarkNear(p, side / 2, kPageH - side - 3, 1));
}

// The size is that of the file that is printed, not of the vector store.
TEST_F(PrintingTest, TheRealSizePrintTestsTheFileItPrints) {
  WriteFile(kVectorStoreName, Rect(0, 0, 10, 10));
  WriteFile("ONE.TMP", TRecs{Rec(kRecContourStart, 1, 1)});
  PrintFileAtRealSize("ONE.TMP", true);
  EXPECT_TRUE(plat::gFakePrintJobs.empty()) << "one record is nothing to print";
  WriteFile(kVectorStoreName, TRecs{});
  WriteFile("TWO.TMP", Rect(0, 0, 10, 10));
  PrintFileAtRealSize("TWO.TMP", true);
  EXPECT_EQ(plat::gFakePrintJobs.size(), 1u) << "an empty store does not stop the file's print";
}

TEST_F(PrintingTest, APrinterThatCannotStartDrawsNothingAndKeepsTheWindow) {
  table_[0].refuseStart = true;
  plat::TFrameBuffer* before = plat::WindowDc().target;
  WriteFile(kVectorStoreName, Rect(0, 0, 10, 10));
  EXPECT_FALSE(PrintDrawingPage(kVectorStoreName, Settings('J', 'N')));
  EXPECT_EQ(plat::WindowDc().target, before);
  EXPECT_TRUE(plat::gFakePrintJobs.empty());
  EXPECT_EQ(plat::OpenPrintDeviceCount(), 0);
}

// A 2 m strip at 300 dpi is 23622 pixels long: it is drawn at a lower
// resolution and scaled onto the page, still true to scale.
TEST_F(PrintingTest, AVeryLongPageIsDrawnAtAResolutionThatFits) {
  table_[0].papers = {{"custom_2000x100mm", 200000, 10000}};
  PrinterSetup = TPrinterSetup{true, "Buero", table_[0].papers[0], false};
  LayoutArea = TExtentsPair{{1, 0, 0}, {5, 1900, 90}};
  WriteFile(kVectorStoreName, TRecs{Rec(kRecContourStart, 900, 45), Rec(kRecLinePoint, 1000, 45)});
  ASSERT_TRUE(PrintDrawingPage(kVectorStoreName, Settings('N', 'N')));
  constexpr int kRenderDpi = 100;
  const torvtest::TGreyPage p = torvtest::RenderPdfGrey(LastPdf(), kRenderDpi, screen_->Dir());
  ASSERT_EQ(p.width, int(std::ceil(2000 / 25.4 * kRenderDpi)));
  int best = 0;
  for (int row = 0; row < p.height; ++row) best = std::max(best, DarkRun(p, row, 0, p.width));
  EXPECT_NEAR(best / (kRenderDpi / 25.4), 100.0, 1.0);
}

// --- pictures ---------------------------------------------------------------------------------------

TEST_F(PrintingTest, PicturesAreReadBackAtTheirSize) {
  WriteFile("DRAW.TMP", Join({Rect(20, 20, 180, 80), Rect(40, 40, 60, 60)}));
  TPrintSettings s = Settings('J', 'J');
  s.pictureWidth = 400;
  s.pictureHeight = 300;
  s.jpegQuality = 80;
  struct TCase {
    const char* name;
    std::vector<std::string> reader;
    const char* expected;
  } cases[] = {
      {"pic.bmp", {"bmptopnm"}, "P6\n400 300\n"},
      {"PIC.GIF", {"giftext"}, "Screen Size - Width = 400, Height = 300"},
      {"Pic.Jpg", {"djpeg", "-pnm"}, "P6\n400 300\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SaveViewPicture("DRAW.TMP", c.name, s));
    std::vector<std::string> argv = c.reader;
    argv.push_back((screen_->Dir() / c.name).string());
    std::string out;
    ASSERT_TRUE(torvtest::CaptureToolOutput(argv, out));
    EXPECT_NE(out.find(c.expected), std::string::npos) << out.substr(0, 200);
  }
  EXPECT_EQ(ErrorCode, 0);
}

// A picture of the view takes its colours as the print does: after a layer
// record the layer's colour, after a tool colour record (151) the tool's
// colour; with colour off both lines take colour 0.
TEST_F(PrintingTest, PictureLinesTakeTheLayerAndTheToolColour) {
  constexpr int kToolColour = 12;
  InitScreenPalette();  // the colours the picture is drawn with
  TVectorRecord tool{kRecToolColour, 0, 0, 0};
  SetRecordZInt(tool, int32_t(GetColorNumberRgb(kToolColour)));
  WriteFile("DRAW.TMP", {Rec(kRecLayer, 2, 0), Rec(kRecContourStart, 20, 25), Rec(kRecLinePoint, 180, 25), tool,
                         Rec(kRecContourStart, 20, 75), Rec(kRecLinePoint, 180, 75)});
  const plat::TColorRef layerColour = GetColorRef(MapLayerToColorIndex(2)), toolColour = GetColorRef(kToolColour);
  ASSERT_NE(layerColour, toolColour);
  for (char colour : {'J', 'N'}) {
    SCOPED_TRACE(colour);
    TPrintSettings s = Settings('J', 'N');
    s.inColour = colour;
    s.lineWidth = 3;
    s.pictureWidth = 400;
    s.pictureHeight = 200;
    ASSERT_TRUE(SaveViewPicture("DRAW.TMP", "C.BMP", s));
    std::string ppm;
    ASSERT_TRUE(torvtest::CaptureToolOutput({"bmptopnm", (screen_->Dir() / "C.BMP").string()}, ppm));
    int w = 0, h = 0, maxv = 0, used = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxv, &used), 3);
    ASSERT_GE(ppm.size(), size_t(used) + 1 + size_t(w) * size_t(h) * 3);
    // Rows of the upper half (the second line, y 75) and of the lower half.
    int layerUpper = 0, layerLower = 0, toolUpper = 0, toolLower = 0, black = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = size_t(used) + 1 + (size_t(y) * size_t(w) + size_t(x)) * 3;
        const plat::TColorRef c = plat::TColorRef(uint8_t(ppm[i])) | plat::TColorRef(uint8_t(ppm[i + 1])) << 8 |
                                  plat::TColorRef(uint8_t(ppm[i + 2])) << 16;
        (y < h / 2 ? layerUpper : layerLower) += c == layerColour;
        (y < h / 2 ? toolUpper : toolLower) += c == toolColour;
        black += c == GetColorRef(0);
      }
    if (colour == 'J') {
      EXPECT_GT(layerLower, 100) << "the first line in the layer's colour";
      EXPECT_EQ(layerUpper, 0);
      EXPECT_GT(toolUpper, 100) << "the second line in the tool's colour";
      EXPECT_EQ(toolLower, 0);
    } else {
      EXPECT_EQ(layerUpper + layerLower + toolUpper + toolLower, 0);
      EXPECT_GT(black, 200);
    }
  }
}

TEST_F(PrintingTest, JpegQualityDecidesTheSize) {
  WriteFile("DRAW.TMP", Join({Rect(20, 20, 180, 80), Polygon({{30, 30}, {170, 70}, {30, 70}})}));
  TPrintSettings s = Settings('J', 'N');
  s.pictureWidth = 400;
  s.pictureHeight = 300;
  s.jpegQuality = 10;
  ASSERT_TRUE(SaveViewPicture("DRAW.TMP", "Q10.JPG", s));
  s.jpegQuality = 95;
  ASSERT_TRUE(SaveViewPicture("DRAW.TMP", "Q95.JPG", s));
  EXPECT_LT(fs::file_size(screen_->Dir() / "Q10.JPG"), fs::file_size(screen_->Dir() / "Q95.JPG"));
}

TEST_F(PrintingTest, OnlyThreePictureKindsAreTaken) {
  struct TCase {
    const char* name;
    bool taken;
  } cases[] = {{"A.BMP", true}, {"a.gif", true}, {"C:\\X.Y\\B.Jpg", true}, {"A.PCX", false},
               {"A.JPEG", false}, {"C:\\X.BMP\\NAME", false}, {"BMP", false}};
  for (const TCase& c : cases) EXPECT_EQ(IsPictureFileName(c.name), c.taken) << c.name;
  // A kind the saver cannot write is a failed save, never a silent skip.
  WriteFile("DRAW.TMP", Rect(20, 20, 180, 80));
  TPrintSettings s = Settings('J', 'N');
  s.pictureWidth = 40;
  s.pictureHeight = 30;
  EXPECT_FALSE(SaveViewPicture("DRAW.TMP", "A.PCX", s));
  EXPECT_EQ(ErrorCode, 102);
  ErrorCode = 0;
}

// Every kind of picture that cannot be saved on a full disk sets 102 and
// says which file; the old picture stays.
TEST_F(PrintingTest, AFullDiskIsReportedForEveryKind) {
  WriteFile("DRAW.TMP", Rect(20, 20, 180, 80));
  TPrintSettings s = Settings('J', 'N');
  s.pictureWidth = 400;
  s.pictureHeight = 300;
  for (const char* name : {"FULL.BMP", "FULL.GIF", "FULL.JPG"}) {
    SCOPED_TRACE(name);
    std::ofstream(screen_->Dir() / name) << "old";
    screen_->UseScript("key Enter\n");
    ErrorCode = 0;
    plat::gDiskBytesLeft = 100;
    EXPECT_FALSE(SaveViewPicture("DRAW.TMP", name, s));
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(ErrorCode, 102);
    EXPECT_EQ(torvtest::ReadHostFile((screen_->Dir() / name).string()), "old");
    EXPECT_NE(screen_->ReadFile("transcript.txt").find(name), std::string::npos);
  }
  ErrorCode = 0;
}

// --- raw jobs ------------------------------------------------------------------------------------------

TEST(RolandDevice, TheNameIsComparedCaseSensitively) {
  struct TCase {
    const char* name;
    bool roland;
  } cases[] = {{"Roland EGX-350", true}, {"Roland", true}, {"ROLAND EGX", false}, {"roland", false},
               {"Rolan", false}, {"", false}, {" Roland", false}};
  for (const TCase& c : cases) EXPECT_EQ(IsRolandDevice(c.name), c.roland) << c.name;
}

TEST_F(PrintingTest, RawJobsArriveUnchangedAtTheNamedQueue) {
  table_.push_back(table_[0]);
  table_[1].name = "Roland DGX";
  table_[1].isDefault = false;
  table_[1].raster = false;
  std::string bytes = "IN;PU0,0;";
  bytes += std::string("\0\r\n\x1b\xff", 5);
  std::ofstream(screen_->Dir() / "JOB.PRN", std::ios::binary) << bytes;
  ASSERT_TRUE(RawPrintFile("JOB.PRN", "Roland DGX"));
  ASSERT_EQ(plat::gFakePrintJobs.size(), 1u);
  EXPECT_EQ(plat::gFakePrintJobs[0].destination, "Roland DGX");
  EXPECT_TRUE(plat::gFakePrintJobs[0].raw);
  EXPECT_EQ(plat::gFakePrintJobs[0].pdf, bytes);
  EXPECT_FALSE(RawPrintFile("JOB.PRN", "Gone")) << "a queue that is not there";
  EXPECT_FALSE(RawPrintFile("MISSING.PRN", "Roland DGX"));
  table_[1].refuseJob = true;
  EXPECT_FALSE(RawPrintFile("JOB.PRN", "Roland DGX"));
  EXPECT_EQ(plat::gFakePrintJobs.size(), 1u);
}

TEST_F(PrintingTest, ChoosingARolandDeviceKeepsItsName) {
  table_.push_back(table_[0]);
  table_[1].name = "Roland DGX";
  table_[1].isDefault = false;
  auto saved = PrinterSetupFormHook;
  static std::string pick;
  PrinterSetupFormHook = [](const std::vector<plat::TPrinterDestination>&, TPrinterSetup& choice, bool, bool,
                            bool&) {
    choice.destination = pick;
    return true;
  };
  pick = "Buero";
  ChooseRolandDevice();
  EXPECT_EQ(RawPrinterName(), "") << "no Roland device: nothing kept";
  const std::string said = GetMessageText(5109, -39).substr(0, 12);
  auto boxes = [&] {
    const std::string t = screen_->ReadFile("transcript.txt");
    size_t n = 0;
    for (size_t at = t.find("msgbox|"); at != std::string::npos; at = t.find("msgbox|", at + 1)) ++n;
    return std::pair<size_t, bool>(n, t.find(said) != std::string::npos && t.find("Buero") != std::string::npos);
  };
  EXPECT_EQ(boxes(), std::make_pair(size_t(1), true)) << "the box names the printer refused";
  pick = "Roland DGX";
  ChooseRolandDevice();
  EXPECT_EQ(RawPrinterName(), "Roland DGX");
  EXPECT_EQ(boxes().first, 1u) << "a Roland device is taken without a box";
  pick = "roland kleingeschrieben";
  ChooseRolandDevice();
  EXPECT_EQ(RawPrinterName(), "Roland DGX") << "the Roland device chosen before stays";
  EXPECT_EQ(boxes().first, 2u);
  PrinterSetupFormHook = saved;
}

}  // namespace

}  // namespace printing_test
