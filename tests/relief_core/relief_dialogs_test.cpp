// Dialogs of the relief core run in the headless window with a script: the
// step-value panel (layout, end codes, the screen given back), the
// user-palette editor, the user-palette window and the relief colour menu,
// the relief settings form switching the new relief to the short form, and
// the full form's question about a step that does not divide the size.
#include "relief_test_support.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <limits>

#include "frame/codepage.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "platform/backend.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_file_check.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_palette_windows.h"
#include "relief/core/relief_raster_window.h"
#include "relief/core/step_value_panel.h"
#include "support/kept_globals.h"
#include "tests/ui/paced_script.h"
#include "ui/common_dialogs.h"

namespace relief_dialogs_test {

namespace {

class ReliefDialogs : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    PaletteSize = 245;
    // A screen that is not uniform, so that a restore that misses shows.
    for (int y = 0; y <= MaxY; y += 8)
      FillColorRect(0, y, MaxX, y + 7, plat::Rgb((y * 7) & 0xFF, (y * 3) & 0xFF, 255 - (y & 0xFF)));
  }
  static std::vector<uint32_t> Pixels() { return plat::WindowFrameBuffer().pixels; }
  static std::array<uint8_t, 3> Entry(int i) {
    TPaletteEntry e[1];
    GetScreenPaletteEntries(i, 1, e);
    return {e[0].red, e[0].green, e[0].blue};
  }
  static int16_t PaletteCode() { return GetConfiguredReliefPaletteCode(); }
};

std::string Click(int x, int y, const char* button = "left") {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nclick " + at + " " + button + "\n";
}

// --- the step-value panel ---------------------------------------------------------------------

// Five rows at left column 40, right column 50, top row 7 on the 1024 x 768
// window: panel x 320..572, y 112..384; rows from x 408; row k's controls on
// text line 10 + 3k.
struct TPanelRun {
  std::array<float, 5> values{};
  uint8_t endCode = 255;
  bool screenBack = false;
};

std::array<TStepValueRow, 5> FiveRows() {
  std::array<TStepValueRow, 5> rows;
  for (int k = 0; k < 5; ++k) {
    rows[size_t(k)].value = float(10 * k);
    rows[size_t(k)].lowerLimit = 0;
    rows[size_t(k)].upperLimit = 40.5f;
    rows[size_t(k)].step = 1;
    rows[size_t(k)].caption = "Wert " + std::to_string(k);
  }
  return rows;
}

constexpr int kPlusX = 408 + 150, kMinusX = 408 + 18, kOkX = 572 - 37, kCancelX = 572 - 15, kButtonY = 112 + 15;
int RowY(int k) { return 16 * (10 + 3 * k) + 8; }

TEST_F(ReliefDialogs, StepValuePanelLaysOutFiveRows) {
  auto rows = FiveRows();
  TPopupFrame panel{};
  const auto before = Pixels();
  OpenStepValuePanel(40, 50, 7, rows, panel, "Palette");
  EXPECT_EQ(panel.left, 320);
  EXPECT_EQ(panel.top, 112);
  EXPECT_EQ(panel.bottom - panel.top, 5 * 48 + 32);
  EXPECT_EQ(panel.right, 572) << "the plus buttons (to a + 164) lie inside the panel";
  for (int k = 0; k < 5; ++k) {
    const TSpinValue& s = rows[size_t(k)].spin;
    EXPECT_EQ(s.valueRow, 10 + 3 * k) << k;
    EXPECT_EQ(s.editFlag, 0);
    EXPECT_EQ(s.repeatDelay, 5);
    EXPECT_FLOAT_EQ(s.value, float(10 * k));
    const int y1 = 16 * s.valueRow - 4, y2 = 16 * s.valueRow + 20;
    const TBox& minus = s.boxes[kSpinMinus];
    const TBox& field = s.boxes[kSpinField];
    const TBox& plus = s.boxes[kSpinPlus];
    EXPECT_EQ((std::array<int, 4>{int(minus.x1), int(minus.y1), int(minus.x2), int(minus.y2)}),
              (std::array<int, 4>{412, y1, 440, y2}));
    EXPECT_EQ((std::array<int, 4>{int(field.x1), int(field.x2), int(plus.x1), int(plus.x2)}),
              (std::array<int, 4>{441, 543, 544, 572}));
    EXPECT_EQ(int(s.boxes[kSpinOk].x1), panel.right - 48);
    EXPECT_EQ(int(s.boxes[kSpinCancel].x1), panel.right - 26);
    EXPECT_EQ(int(s.boxes[kSpinCancel].y1), panel.top + 4);
  }
  EXPECT_TRUE(Pixels() == before) << "the panel is closed again after the layout";
}

class NarrowReliefDialogs : public ReliefDialogs {
 protected:
  void SetUp() override {
    screenSize_ = "640x480";
    ReliefDialogs::SetUp();
  }
};

TEST_F(NarrowReliefDialogs, RowsStartAtTheWindowWidthLess168) {
  auto rows = FiveRows();
  TPopupFrame panel{};
  OpenStepValuePanel(40, 70, 7, rows, panel, "Palette");
  EXPECT_EQ(int(rows[0].spin.boxes[kSpinMinus].x1), 640 - 168 + 4);
  EXPECT_EQ(int(rows[4].spin.boxes[kSpinPlus].x2), 640 - 4);
}

TEST_F(ReliefDialogs, StepValuePanelEndCodes) {
  const struct {
    std::string script;
    uint8_t endCode;
    std::array<float, 5> values;
  } kCases[] = {
      {Click(kOkX, kButtonY), 2, {0, 10, 20, 30, 40}},
      {Click(kPlusX, RowY(2)), 0, {0, 10, 21, 30, 40}},
      {Click(kMinusX, RowY(4)), 0, {0, 10, 20, 30, 39}},
      // At the lower limit the minus button changes nothing and the run goes on.
      {Click(kMinusX, RowY(0)) + Click(kCancelX, kButtonY), 3, {0, 10, 20, 30, 40}},
      // 40 + 1 is stopped at 40.5: a real change.
      {Click(kPlusX, RowY(4)), 0, {0, 10, 20, 30, 40.5f}},
      {"key Esc\n", 3, {0, 10, 20, 30, 40}},
      {Click(700, 600, "right"), 3, {0, 10, 20, 30, 40}},
      {"", 3, {0, 10, 20, 30, 40}},  // the script runs out: the close request ends it
  };
  for (const auto& c : kCases) {
    auto rows = FiveRows();
    TPopupFrame panel{};
    const auto before = Pixels();
    Script(c.script);
    OpenStepValuePanel(40, 50, 7, rows, panel, "Palette");
    DrawStepValuePanel(rows, panel, "Palette");
    uint8_t endCode = 255;
    RunStepValuePanel(rows, endCode);
    ClosePopupFrame(panel);
    EXPECT_EQ(endCode, c.endCode) << c.script;
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(rows[size_t(k)].value, c.values[size_t(k)]) << c.script << k;
    EXPECT_TRUE(Pixels() == before) << c.script << ": the screen under the panel is given back";
  }
}

// --- the user palettes ------------------------------------------------------------------------

int redraws = 0;
void CountRedraw(const std::string& file, uint8_t viewKind) {
  EXPECT_TRUE(file.empty());
  EXPECT_EQ(viewKind, 7);
  ++redraws;
}

// The editor's panel on 1024 x 768: right column 106, rows from x 856, panel
// right edge 1020; red is row 0 (text line 10), OK at x 972..994, y 116..138.
constexpr int kEditPlusX = 856 + 150, kEditOkX = 1020 - 37, kEditCancelX = 1020 - 15, kEditButtonY = 127;

TEST_F(ReliefDialogs, EditUserPaletteStepsWithAPreviewAndStoresOnOk) {
  const TUserPalette start{10, 0, 0, 50, 0, {1, 2, 3, 4}, 1};
  TUserPalette p = start;
  redraws = 0;
  Script(Click(kEditPlusX, RowY(0)) + Click(kEditPlusX, RowY(3)) + Click(kEditOkX, kEditButtonY));
  EditUserPalette(p, CountRedraw, 7);
  EXPECT_FLOAT_EQ(p.red, 11);
  EXPECT_FLOAT_EQ(p.start, 51);
  EXPECT_FLOAT_EQ(p.green, 0);
  EXPECT_EQ(p.invert, 0) << "an edited palette is stored without the invert flag";
  EXPECT_EQ((std::array<uint8_t, 4>{p.reserved[0], p.reserved[1], p.reserved[2], p.reserved[3]}),
            (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(redraws, 3) << "one preview per pass: the start and each change";
  // The preview loaded last is the palette of the last values (invert still on).
  ApplyUserPalette(true, 11 + 127, 127, 127, 51, 127);
  const auto expected = Entry(40);
  ApplyReliefPalette(kPaletteGreyUp);
  Script(Click(kEditPlusX, RowY(0)) + Click(kEditCancelX, kEditButtonY));
  TUserPalette q = start;
  EditUserPalette(q, nullptr, 7);
  EXPECT_EQ(std::memcmp(&q, &start, sizeof q), 0) << "cancel leaves the record";
  EXPECT_EQ(Entry(40), expected) << "the preview of red 11 stays loaded after the cancel";
}

// The user-palette window for the mouse at y 300: x 824..1023, y 236..460;
// row k's boxes from y 240 + 24k: bar 828..971, invert 971..995, edit
// 995..1019; OK at x 971..993, cancel 995..1017, y 240..262.
int RowMidY(int k) { return 240 + 24 * k + 11; }
constexpr int kBarX = 900, kInvertX = 983, kWinOkX = 982, kWinCancelX = 1006, kWinButtonY = 251;

TEST_F(ReliefDialogs, UserPaletteWindowPlacement) {
  int left, top, right, bottom;
  PlaceUserPaletteWindow(300, left, top, right, bottom);
  EXPECT_EQ((std::array<int, 4>{left, top, right, bottom}), (std::array<int, 4>{824, 236, 1023, 460}));
  PlaceUserPaletteWindow(700, left, top, right, bottom);
  EXPECT_EQ(bottom, 767) << "moved up to end at the graphic area's bottom";
  EXPECT_EQ(top, 767 - 224);
}

TEST_F(ReliefDialogs, UserPaletteWindowPreviewsChoosesAndStores) {
  TUserPalette before[kUserPaletteCount];
  ReadUserPalettes(before);
  const int16_t codeBefore = PaletteCode();

  // Invert palette 2, then cancel: nothing is stored.
  MouseY = 300;
  redraws = 0;
  Script(Click(kInvertX, RowMidY(2)) + Click(kWinCancelX, kWinButtonY));
  EXPECT_FALSE(ChooseUserPalette(CountRedraw, 7));
  EXPECT_EQ(redraws, 1) << "the flipped palette is previewed";
  TUserPalette now[kUserPaletteCount];
  ReadUserPalettes(now);
  EXPECT_EQ(std::memcmp(now, before, sizeof now), 0);
  EXPECT_EQ(PaletteCode(), codeBefore);

  // Invert palette 2, preview palette 3 (the chosen row), OK: both stored.
  MouseY = 300;
  Script(Click(kInvertX, RowMidY(2)) + Click(kBarX, RowMidY(3)) + Click(kWinOkX, kWinButtonY));
  EXPECT_TRUE(ChooseUserPalette(nullptr, 7));
  ReadUserPalettes(now);
  EXPECT_EQ(now[1].invert, 1);
  EXPECT_EQ(now[2].invert, before[2].invert);
  EXPECT_EQ(PaletteCode(), 1012);
  const auto shown = Entry(100);
  ApplyStoredUserPalette(2);
  EXPECT_EQ(Entry(100), shown) << "the configured palette 3 is loaded";

  // The script runs out: the window ends as cancelled.
  MouseY = 300;
  Script("");
  EXPECT_FALSE(ChooseUserPalette(nullptr, 7));
}

// The colour menu at the mouse (100, 132): the list at (100, 100), the
// entries right of the help lines, entry k from y 128 + 21 (k - 1).
TEST_F(ReliefDialogs, ColourMenuStoresTheRampOrTheUserPaletteCode) {
  const auto entryY = [](int k) { return 128 + 21 * (k - 1) + 10; };
  MouseX = 100, MouseY = 132;
  redraws = 0;
  Script(Click(300, entryY(3)));
  ChooseReliefPalette(CountRedraw, 7);
  EXPECT_EQ(PaletteCode(), 1001);
  EXPECT_EQ(Entry(32), (std::array<uint8_t, 3>{131, 3, 131})) << "ramp A loaded";
  EXPECT_EQ(redraws, 1);

  MouseX = 100, MouseY = 132;
  Script("key Esc\n");
  ChooseReliefPalette(CountRedraw, 7);
  EXPECT_EQ(PaletteCode(), 1001) << "no choice changes nothing";

  // Row 9 opens the user palettes (the mouse is then at the row, y 306);
  // confirming palette 3 stores 1012.
  MouseX = 100, MouseY = 132;
  const int y9 = entryY(9);
  const int windowTop = y9 - 64;
  Script(Click(300, y9) + Click(kBarX, windowTop + 4 + 24 * 3 + 11) + Click(kWinOkX, windowTop + 15));
  ChooseReliefPalette(nullptr, 7);
  EXPECT_EQ(PaletteCode(), 1012);
}

// --- the raster window ------------------------------------------------------------------------

// The information window (0, 0)-(472, 159) waits for its close box
// (446..469, 4..26), the right button or Esc; a left click elsewhere does
// nothing, so that window stays until the script runs out and closes.
TEST_F(ReliefDialogs, TheRasterWindowClosesOnItsBoxTheRightButtonOrEsc) {
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(2, 3, 0.01f, 0, 9), std::vector<int16_t>(6, 4)));
  const std::string savedName = CurrentReliefName;
  CurrentReliefName = "R.TMR";
  const struct {
    const char* what;
    std::string script;
    bool closedByTheUser;
  } cases[] = {
      {"the close box", Click(457, 15), true},
      {"the right button anywhere", Click(200, 80, "right"), true},
      {"Esc", "key Esc\n", true},
      {"a left click beside the box", Click(440, 15) + Click(200, 80), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint32_t> before = Pixels();
    Script(c.script);
    ErrorCode = 0;
    ShowReliefRasterInfo();
    EXPECT_EQ(!CloseRequested, c.closedByTheUser);
    if (c.closedByTheUser) {
      EXPECT_EQ(ErrorCode, 0) << "closing is no abort";
    }
    EXPECT_TRUE(Pixels() == before) << "the screen under the window comes back";
  }
  CurrentReliefName = savedName;
}

// --- the relief settings ------------------------------------------------------------------------

TEST_F(ReliefDialogs, SettingsSwitchTheNewReliefToTheShortForm) {
  LayoutArea = {{1, 0, 0}, {5, 100, 50}};
  uint8_t block[8];
  // The full form (byte 4 = 0) does not end after three fields: the used-up
  // script cancels it.
  GetParamBlock(58, block, 8);
  block[4] = 0;
  PutParamBlock(58, block, 8);
  Script("key Enter\nkey Enter\nkey Enter\n");
  RunNewReliefDialog();
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_FALSE(Exists(CurrentReliefName));

  // Field 2 of the settings ("full form") answered no.
  Script("key Enter\ntext n\nkey Enter\nkey Enter\n");
  EditReliefSettings();
  GetParamBlock(58, block, 8);
  EXPECT_NE(block[4], 0);

  // The short form: cell size 1, the height kept, the layer kept: the
  // current layer becomes the relief layer all the same.
  torvtest::TKeptGlobals kept;
  kept.Keep(ReliefLayer, CurrentLayer);
  const std::string keptList = OperationListFile;
  OperationListFile = kInitialOperationListFile;
  ReliefLayer = kInitialReliefLayer;
  CurrentLayer = 0;
  Script("text 1\nkey Enter\nkey Enter\nkey Enter\n");
  RunNewReliefDialog();
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(OperationListFile, BuildLayerFileName(0));
  EXPECT_EQ(ReliefLayer, 0);
  OperationListFile = keptList;
  ASSERT_TRUE(Exists(CurrentReliefName));
  TReliefHeader h{};
  const std::string bytes = Get(CurrentReliefName);
  ASSERT_GE(bytes.size(), sizeof h);
  std::memcpy(&h, bytes.data(), sizeof h);
  float height;
  std::memcpy(&height, block, 4);
  TNewReliefLayout expect;
  NewReliefHeights(height, false, 0, expect);
  EXPECT_FLOAT_EQ(h.zUnit, expect.zUnit) << "the Z unit of the ladder on twice the height";
  EXPECT_TRUE(Check({"relief", CurrentReliefName, "i2", "51", "101", relieftest::Csv(std::vector<int>(51 * 101, 0))}));

  // Cancelled settings change nothing.
  Script("key Esc\n");
  EditReliefSettings();
  GetParamBlock(58, block, 8);
  EXPECT_NE(block[4], 0);
}

// The full form over 100 x 50 mm with both steps typed as 0.3, which divides
// neither size: the question offers 333 x 167 cells. "Rasterweite" takes the
// steps 100 / 333 and 50 / 167 over the layout area; "Größe anpassen" keeps
// 0.3 and makes the area 333 x 0.3 = 99.9 by 167 x 0.3 = 50.1; cancel
// creates nothing.
TEST_F(ReliefDialogs, FullFormAsksAboutAStepThatDoesNotDivideTheSize) {
  uint8_t block[8];
  GetParamBlock(58, block, 8);
  block[4] = 0;
  PutParamBlock(58, block, 8);
  std::string lines[6] = {GetMessageText(1930, -39), GetMessageText(1931, -39) + " X=333 * Y=167",
                          GetMessageText(1932, -39)};
  const std::string captions[3] = {GetMessageText(1933, -16), GetMessageText(5052, -16), GetMessageText(1934, -16)};
  const std::string pictures[3] = {"", "", ""};
  TPictureQuestionLayout q;
  LayOutPictureQuestion(GetMessageText(1460, -29), lines, 3, captions, pictures, q);
  const struct {
    int button;  // 1, 2 or 0 (cancel)
    float stepX, stepY, width, height;
  } kCases[] = {{1, 100.0f / 333, 50.0f / 167, 100, 50}, {2, 0.3f, 0.3f, 99.9f, 50.1f}, {0, 0, 0, 100, 50}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.button);
    LayoutArea = {{1, 0, 0}, {5, 100, 50}};
    std::filesystem::remove(dir_ / CurrentReliefName);
    const TBox& b = q.boxes[c.button];
    // Six fields kept, both steps typed, the layer kept; then the answer.
    Script("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
           "text 0.3\nkey Enter\ntext 0.3\nkey Enter\nkey Enter\n" +
           Click((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2));
    RunNewReliefDialog();
    EXPECT_FLOAT_EQ(LayoutArea.maxCorner.x, c.width);
    EXPECT_FLOAT_EQ(LayoutArea.maxCorner.y, c.height);
    if (c.button == 0) {
      EXPECT_EQ(ErrorCode, 1);
      EXPECT_FALSE(Exists(CurrentReliefName));
      continue;
    }
    EXPECT_EQ(ErrorCode, 0);
    TReliefHeader h{};
    const std::string bytes = Get(CurrentReliefName);
    ASSERT_GE(bytes.size(), sizeof h);
    std::memcpy(&h, bytes.data(), sizeof h);
    EXPECT_FLOAT_EQ(h.stepX, c.stepX);
    EXPECT_FLOAT_EQ(h.stepY, c.stepY);
    EXPECT_EQ(h.cellsPerRow, 334);
    EXPECT_EQ(h.rows, 168);
    EXPECT_EQ(bytes.size(), sizeof h + 334u * 168u * 2u);
  }
}

// --- a float relief opened in 16-bit mode -------------------------------------------------------

TEST_F(ReliefDialogs, AFloatReliefOpensAsSixteenBitHeightsOrIsRefused) {
  const TReliefHeader old = relieftest::Header16(1, 2, 0.01f, 0, 9);
  Put(CurrentReliefName, relieftest::Bytes(old, std::vector<int16_t>{4, 9}));
  // Heights in mm, top row first; -9999.999 is no height.
  Put("F.HRL", relieftest::Bytes(relieftest::HeaderFloat(2, 2, 1, 3), std::vector<float>{1, 2, -9999.999f, 3}));
  Script("text F.HRL\nkey Enter\n");
  LoadReliefFromFileDialog();
  const std::string bytes = Get(CurrentReliefName);
  TReliefHeader h{};
  ASSERT_EQ(bytes.size(), sizeof h + 4 * 2);
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_NE(h.cellFormat, kFloatCellFormat);
  int16_t cells[4];
  std::memcpy(cells, bytes.data() + sizeof h, sizeof cells);
  const float heights[4] = {1, 2, 0, 3};
  for (int i : {0, 1, 3})
    EXPECT_NEAR(h.originZ + h.zUnit * float(cells[i]), heights[i], h.zUnit) << "cell " << i;
  EXPECT_EQ(cells[2], kNoHeightCell);

  // A float relief without rows is refused with message 42 and the current
  // relief comes back.
  const std::string current = relieftest::Bytes(old, std::vector<int16_t>{4, 9});
  Put(CurrentReliefName, current);
  Put("G.HRL", relieftest::Bytes(relieftest::HeaderFloat(0, 2, 0, 1), std::vector<float>{}));
  Script("text G.HRL\nkey Enter\nkey Enter\n");
  LoadReliefFromFileDialog();
  EXPECT_NE(Transcript().find("|" + GetMessageText(42, -39) + "|"), std::string::npos) << Transcript();
  EXPECT_TRUE(Get(CurrentReliefName) == current) << "the current relief is back";
}

// --- a relief whose header the repair changes ---------------------------------------------------

// Each damaged relief opens repaired in the copy and names in one message
// what was changed; one that cannot be repaired is refused with message 42
// and the current relief comes back. The user's file is never touched.
TEST_F(ReliefDialogs, ARepairedReliefIsNamedWithWhatWasChanged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<int16_t> six = {1, 2, 3, 4, 5, 6};
  const auto with = [](TReliefHeader h, auto change) {
    change(h);
    return h;
  };
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int16_t> messages;  // the lines of the repair message, in order; {42} refused
    int rows;                       // rows of the opened relief
  } kCases[] = {
      {"sound", relieftest::Bytes(relieftest::Header16(3, 2, 0.01f, 1, 6), six), {}, 3},
      {"lying rows", relieftest::Bytes(relieftest::Header16(7, 2, 0.01f, 1, 6), six), {5285}, 3},
      {"cut row", relieftest::Bytes(relieftest::Header16(3, 2, 0.01f, 1, 6), six).substr(0, 128 + 10), {5285}, 2},
      {"nan steps", relieftest::Bytes(with(relieftest::Header16(3, 2, 0.01f, 1, 6), [&](TReliefHeader& h) {
         h.stepX = nan;
         h.stepY = 0;
       }), six), {5282, 5283}, 3},
      {"origin and unit", relieftest::Bytes(with(relieftest::Header16(3, 2, 0.01f, 1, 6), [&](TReliefHeader& h) {
         h.originY = nan;
         h.zUnit = std::numeric_limits<float>::infinity();
       }), six), {5281, 5284}, 3},
      {"inverted range", relieftest::Bytes(relieftest::Header16(3, 2, 0.01f, 40, 2), six), {5286}, 3},
      {"float nan steps", relieftest::Bytes(with(relieftest::HeaderFloat(2, 2, 1, 4), [&](TReliefHeader& h) {
         h.stepX = nan;
         h.stepY = -std::numeric_limits<float>::infinity();
       }), std::vector<float>{1, 2, 3, 4}), {5282, 5283}, 2},
      {"no whole row", relieftest::Bytes(relieftest::Header16(3, 2, 0.01f, 1, 6), six).substr(0, 128 + 3), {42}, 0},
      {"beyond the limits", relieftest::Bytes(relieftest::Header16(1, 2, 0.01f, 1, 6), six).replace(4, 2, "\x40\x9c"),
       {42}, 0},
  };
  const std::string current = relieftest::Bytes(relieftest::Header16(1, 2, 0.01f, 4, 9), std::vector<int16_t>{4, 9});
  // The transcript holds the box's texts in UTF-8.
  const auto Utf8 = [](int16_t m) {
    std::string text = GetMessageText(m, -39);
    ConvertOemStringToAnsi(text);
    return plat::wnd::Utf8FromWin(text);
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put(CurrentReliefName, current);
    Put("D.HRL", c.bytes);
    std::filesystem::remove(dir_ / "transcript.txt");
    Script("text D.HRL\nkey Enter\nkey Enter\n");
    LoadReliefFromFileDialog();
    EXPECT_TRUE(Get("D.HRL") == c.bytes) << "the user's file is left as it was";
    const std::string t = Transcript();
    if (c.messages == std::vector<int16_t>{42}) {
      EXPECT_NE(t.find("|" + GetMessageText(42, -39) + "|"), std::string::npos) << t;
      EXPECT_TRUE(Get(CurrentReliefName) == current) << "the current relief is back";
      continue;
    }
    if (c.messages.empty()) {
      EXPECT_EQ(t.find("msgbox|"), std::string::npos) << t;
    } else {
      const size_t head = t.find(Utf8(5280));
      ASSERT_NE(head, std::string::npos) << t;
      EXPECT_NE(t.find("D.HRL", head), std::string::npos) << t;
      size_t at = head;
      for (int16_t m : c.messages) {
        at = t.find(Utf8(m), at);
        ASSERT_NE(at, std::string::npos) << m << " in " << t;
      }
      if (c.messages[0] == 5285) {
        EXPECT_NE(t.find(Utf8(5285) + " " + std::to_string(c.rows)), std::string::npos) << t;
      }
      EXPECT_EQ(t.find("msgbox|", t.find("msgbox|") + 1), std::string::npos) << "one message: " << t;
    }
    // The opened relief: a sound header that states exactly its rows.
    const std::string bytes = Get(CurrentReliefName);
    TReliefHeader h{};
    ASSERT_GE(bytes.size(), sizeof h);
    std::memcpy(&h, bytes.data(), sizeof h);
    EXPECT_EQ(h.rows, c.rows);
    EXPECT_GE(int64_t(bytes.size()), ReliefFileBytes(h));
    EXPECT_LT(int64_t(bytes.size()), ReliefFileBytes(h) + int64_t(h.cellsPerRow) * 2) << "no row beyond the header's";
    EXPECT_TRUE(IsPlausibleReliefHeader(h)) << h.stepX << " " << h.stepY << " " << h.zUnit << " " << h.originY;
    EXPECT_LE(h.lowestCell, h.highestCell);
    TReliefRepairs again;
    EXPECT_TRUE(RepairReliefFileHeader(CurrentReliefName, again));
    EXPECT_TRUE(again.messages.empty()) << "nothing left to repair";
  }
}

}  // namespace

}  // namespace relief_dialogs_test
