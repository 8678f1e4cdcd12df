// The prompt strip and the prompt line: typed and clicked points, coordinate
// lists, separators, rectangles by typing, clicking and dragging, and where
// the strip and the top-bar text are drawn.
#include "ui/prompt_strip.h"

#include "ui/graphic_controls.h"
#include "frame/program_state.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "app/program_start.h"
#include "frame/system_services.h"
#include "ui/calculator.h"
#include "ui_screen.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace prompt_strip_test {

namespace {

using uitest::TScreen;

using uitest::Script;

// A screen whose view shows world (0, 0) at the lower left of the graphic
// area, 2 pixels per millimetre.
class TPromptScreen : public TScreen {
 public:
  // The base class has opened the screen by the time this body runs; the view, the switches and
  // the palette are then set on top of it. Grid snapping is off so that a clicked pixel gives its
  // exact world point, such as 150.5 for x 301.
  TPromptScreen() {
    uitest::UseTwoPixelWorldView();
    GridSnapOn = 0;
    ErrorCode = 0;
    IconBarMode = 0;  // no icon bar over the strip
    // Colour 12 (the rubber band) red and 13 (top-bar text) magenta.
    uint8_t rgb[14 * 3] = {};  // indexed by entry number
    // Three bytes per entry: entry 12 starts at 36 and gets red, entry 13 starts at 39 and gets
    // red and blue, which is magenta. Only these two entries are loaded, so the zeros before them
    // change nothing.
    rgb[36] = 255;
    rgb[39] = 255, rgb[41] = 255;
    LoadPaletteEntries(rgb, 12, 2);
  }
  // The world point of a window pixel.
  static float WorldX(int x) { return float((x - DrawingArea.x1) / 2.0); }
  // Window y grows downwards and world y upwards, hence the subtraction from the lower edge: 40
  // pixels above it is world y 20.
  static float WorldY(int y) { return float((DrawingArea.y2 - y) / 2.0); }
};

// Questions put to the user are looked up in this text, so a test can tell whether one was asked.
std::string Transcript(const TScreen& screen) { return screen.ReadFile("transcript.txt"); }

TEST(PromptLine, TypedNumbersGiveThePoint) {
  TPromptScreen screen;
  struct {
    const char* script;
    float x, y;
  } cases[] = {
      {"text 10 20\nkey Enter\n", 10, 20},
      {"text 12,5;-3\nkey Enter\n", 12.5f, -3},
      {"text 2*5 40/2\nkey Enter\n", 10, 20},
      {"text 1 99\nkey Left\nkey Backspace\ntext 2\nkey Enter\n", 1, 29},
      {"text 9 9\nkey ctrl+y\ntext 7 8\nkey Enter\n", 7, 8},
  };
  // The second case reads the comma as a decimal mark and the semicolon as the separator. In the
  // fourth, Left puts the cursor between the two nines, Backspace removes the first and the 2
  // takes its place, giving 29. In the fifth, ctrl+y drops "9 9" before the new numbers are typed.
  for (const auto& c : cases) {
    Script(screen, c.script);
    TPointRecord p{0, -1, -1};
    PromptPoint("Punkt", p);
    EXPECT_EQ(p.type, 10) << c.script;
    EXPECT_FLOAT_EQ(p.x, c.x) << c.script;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.script;
  }
}

TEST(PromptLine, AClickGivesTheWorldPointUnderTheCursor) {
  TPromptScreen screen;
  // The click lands away from the preceding move, so the result must come from the click's own
  // position.
  Script(screen, "move 300 400\nclick 301 451 left\n");
  TPointRecord p{0, 0, 0};
  PromptPoint("Punkt", p);
  EXPECT_EQ(p.type, 10);
  EXPECT_FLOAT_EQ(p.x, TPromptScreen::WorldX(301));
  EXPECT_FLOAT_EQ(p.y, TPromptScreen::WorldY(451));
}

TEST(PromptLine, CancelLeavesTypeZero) {
  TPromptScreen screen;
  // Cancelling wins over text already in the line, whether it is a complete pair or a single
  // number.
  for (const char* script : {"key Esc\n", "text 10 20\nkey Esc\n", "click 300 400 right\n", "text 5\nclick 300 400 right\n"}) {
    Script(screen, script);
    TPointRecord p{0, 0, 0};
    PromptPoint("Punkt", p);
    EXPECT_EQ(p.type, 0) << script;
  }
}

// A close of the window ends a step of a prompt's loop, typed or point wait,
// as the right button: the loops that ask again while no button ends the
// step must not wait on a window that is gone.
TEST(PromptLine, AClosedWindowEndsAStepAsTheRightButton) {
  TPromptScreen screen;
  for (const bool pointWait : {false, true}) {
    Script(screen, "");
    ShowInputPrompt("Punkt");  // the line's width, as every prompt sets it
    // Set after the prompt is shown and with an empty script, so the close request is the only
    // thing that can end the step.
    CloseRequested = true;
    std::string typed = "12";
    EXPECT_EQ(PromptStepButtons(typed, pointWait), 4) << pointWait;
    EXPECT_EQ(ButtonResult, 4) << pointWait;
    EXPECT_EQ(typed, "12") << pointWait;
  }
  Script(screen, "");
  CloseRequested = true;
  std::string typed;
  EXPECT_TRUE(PointPromptAnswered(typed));
  EXPECT_EQ(ButtonResult, 4);
  // A single step handles the 7 without reaching Enter and returns 0, which tells the calling loop
  // to go round again.
  Script(screen, "text 7\nkey Enter\n");
  EXPECT_EQ(PromptStepButtons(typed, true), 0) << "a typed key alone ends no step";
}

TEST(PromptLine, OneNumberOnlyTakesTheCursorAndAsks) {
  TPromptScreen screen;
  // One number is no point, so the prompt falls back on the cursor at (301, 451) and asks a
  // question, which the final n declines.
  Script(screen, "move 301 451\ntext 10\nkey Enter\nkey n\n");
  TPointRecord p{0, 0, 0};
  PromptPoint("Punkt", p);
  EXPECT_EQ(p.type, 10);
  EXPECT_FLOAT_EQ(p.x, TPromptScreen::WorldX(301));
  EXPECT_NE(Transcript(screen).find(GetMessageText(1610, -39)), std::string::npos) << Transcript(screen);
}

TEST(CoordinateList, ReadsUpToSixNumbers) {
  TPromptScreen screen;
  struct {
    const char* text;
    int count;
    float values[6];
  } cases[] = {
      {"10 20", 2, {10, 20}},
      {"1,5;2*3", 2, {1.5f, 6}},
      {"a b", 0, {}},
      {"", 0, {}},
      {"1 2 3 4 5 6 7", 6, {1, 2, 3, 4, 5, 6}},
      {"X=-4 Y=+2.5", 2, {-4, 2.5f}},
      {"7 5/0", 0, {7, 0}},        // a division by zero cannot be read
      {"5:0 3", 2, {0, 3}},        // the count is the slot of the last good number
  };
  // Unread slots count as 0, which is why the short value lists above are compared over all six. A
  // seventh number is dropped. In "5:0 3" the first slot fails and stays 0, but 3 lands in slot 2
  // and the count becomes 2; in "7 5/0" slot 1 keeps its 7 although the count is 0.
  for (const auto& c : cases) {
    TCoordinateList list;
    // Starts at a value the parser is never expected to give, so the check below proves that count
    // was written.
    int count = -1;
    EXPECT_EQ(ParseCoordinateList(c.text, list, 0, count), c.count) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(list.points[0].type, c.count) << c.text;
    EXPECT_EQ(list.points[1].type, 0);
    // CoordinateListValue numbers its slots from 1, hence the i + 1.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(CoordinateListValue(list, i + 1), c.values[i]) << c.text << " " << i;
  }
  EXPECT_TRUE(Transcript(screen).empty()) << "nothing asked without an expected count";
}

TEST(CoordinateList, AWrongCountAsksAndYesShowsTheHelpTopic) {
  TPromptScreen screen;
  // Static because the lambda captures nothing, and without a capture it can only reach a local
  // that outlives the function.
  static TCommandCode seen = 0;
  HelpHook = [] { seen = CommandWord; };
  CommandWord = 123;
  Script(screen, "key y\n");
  TCoordinateList list;
  int count = 0;
  // Three numbers against an expected two raise the question, yet all three are still read and
  // counted. The y then runs the help hook with 7802 in CommandWord, and 123 is put back
  // afterwards.
  EXPECT_EQ(ParseCoordinateList("10 20 30", list, 2, count), 3);
  EXPECT_EQ(seen, 7802);
  EXPECT_EQ(CommandWord, 123) << "the command word comes back";
  const std::string t = Transcript(screen);
  EXPECT_NE(t.find(GetMessageText(1610, -39)), std::string::npos) << t;
  EXPECT_NE(t.find(GetMessageText(1865, -39)), std::string::npos) << t;
  seen = 0;
  Script(screen, "key n\n");
  ParseCoordinateList("10", list, 2, count);
  EXPECT_EQ(seen, 0) << "no help on no";
  // The hook and the command word are globals and would carry over into later tests.
  HelpHook = nullptr;
  CommandWord = 0;
}

TEST(PromptLine, SeparatorsEndThePromptAtTheCursor) {
  TPromptScreen screen;
  struct {
    const char* script;
    int type;
  } cases[] = {
      {"move 301 451\ntext ;\n", 8},
      {"move 301 451\ntext =\n", 10},
      {"move 301 451\ntext >\n", 11},
      {"move 301 451\nkey F1\n", 8},
      {"move 301 451\nkey F3\n", 10},
      {"move 301 451\nkey F4\n", 11},
      {"click 301 451 left\n", 2},
      {"click 301 451 middle\n", 1},
      {"key Esc\n", 0},
  };
  // A separator and its function key give the same type: ; and F1 give 8, = and F3 give 10, > and
  // F4 give 11. Here 10 means the = separator, whereas PromptPoint returns it for any point taken.
  // Esc gives 0 and promises no coordinates, so they are compared only for the other types.
  for (const auto& c : cases) {
    Script(screen, c.script);
    TPointRecord p{0, 0, 0};
    PromptPointOrSeparator("Punkt", p);
    EXPECT_EQ(p.type, c.type) << c.script;
    if (c.type != 0) {
      EXPECT_FLOAT_EQ(p.x, TPromptScreen::WorldX(301)) << c.script;
      EXPECT_FLOAT_EQ(p.y, TPromptScreen::WorldY(451)) << c.script;
    }
  }
  Script(screen, "text 4 5\nkey Enter\n");
  TPointRecord p{0, 0, 0};
  PromptPointOrSeparator("Punkt", p);
  // Typed coordinates closed with Enter report the same type as a left click.
  EXPECT_EQ(p.type, 2);
  EXPECT_FLOAT_EQ(p.x, 4);
  EXPECT_FLOAT_EQ(p.y, 5);
}

TEST(PromptLine, AltRPutsTheCalculatorResultIntoTheLine) {
  TPromptScreen screen;
  ShowInputPrompt("Wert");
  // The first alt+r opens the calculator and the second closes it with its result. That result
  // replaces the 1 already in the line rather than being appended to it.
  Script(screen, "text 1\nkey alt+r\ntext 6*7=\nkey alt+r\nmove 500 400\nmove 501 400\nkey Enter\n");
  std::string text;
  // EditPromptLine returns after each step, with ButtonResult at 0 until something ends the input;
  // Enter ends it with 2.
  do EditPromptLine(text);
  while (ButtonResult == 0);
  EXPECT_EQ(ButtonResult, 2);
  EXPECT_EQ(text, "42.00000");
}

TEST(PromptRectangle, TypedCornersAreOrdered) {
  TPromptScreen screen;
  // The larger corner is typed first, so x and y both have to be swapped to give (10, 5) and (30,
  // 20).
  Script(screen, "text 30 20\nkey Enter\ntext 10 5\nkey Enter\n");
  TPointRecord r[2] = {};
  // Neither of the two valid results, so a call that leaves it alone fails the check.
  uint8_t result = 9;
  const auto before = TScreen::Pixels();
  PromptRectangle(r, result);
  EXPECT_EQ(result, 1);
  EXPECT_FLOAT_EQ(r[0].x, 10);
  EXPECT_FLOAT_EQ(r[0].y, 5);
  EXPECT_FLOAT_EQ(r[1].x, 30);
  EXPECT_FLOAT_EQ(r[1].y, 20);
  // The taken rectangle stays drawn in xor: (20, 40) .. (60, 767 - 40) in pixels.
  const auto after = TScreen::Pixels();
  // World x 10 to 30 is pixels 20 to 60, and world y 20 is 40 pixels above the bottom. That row
  // has 41 pixels, of which more than 30 must have changed.
  EXPECT_GT(TScreen::CountChanged(before, after, 20, MaxY - 40, 60, MaxY - 40), 30) << "top edge";
  EXPECT_EQ(TScreen::CountChanged(before, after, 100, 100, 400, 400), 0) << "no other mark";
}

TEST(PromptRectangle, ClickedCornersAndCancels) {
  TPromptScreen screen;
  // The second click is higher in the window, so its world y is the larger one and the corners are
  // in order without swapping.
  Script(screen, "click 101 301 left\nmove 200 250\nclick 201 201 left\n");
  TPointRecord r[2] = {};
  uint8_t result = 0;
  PromptRectangle(r, result);
  EXPECT_EQ(result, 1);
  EXPECT_FLOAT_EQ(r[0].x, TPromptScreen::WorldX(101));
  EXPECT_FLOAT_EQ(r[0].y, TPromptScreen::WorldY(301));
  EXPECT_FLOAT_EQ(r[1].x, TPromptScreen::WorldX(201));
  EXPECT_FLOAT_EQ(r[1].y, TPromptScreen::WorldY(201));
  // The last script gives both corners x = 1. A rectangle without width is reported as 0, just
  // like a cancel.
  for (const char* script : {"key Esc\n", "text 1 1\nkey Enter\nkey Esc\n", "text 1 1\nkey Enter\nclick 5 300 right\n",
                             "text 1 1\nkey Enter\ntext 1 9\nkey Enter\n" /* no width */}) {
    Script(screen, script);
    result = 9;
    PromptRectangle(r, result);
    EXPECT_EQ(result, 0) << script;
  }
}

TEST(PromptRectangle, ADragSpansTheRectangle) {
  TPromptScreen screen;
  // Only the press and release points become corners; the stop at (140, 280) must leave no trace
  // in the result.
  Script(screen, 
      "move 100 300\npress 100 300 left\nwait 300\nmove 140 280\nwait 50\nmove 180 260\nwait 50\nrelease 180 260 left\n");
  TPointRecord r[2] = {};
  uint8_t result = 0;
  PromptRectangle(r, result);
  EXPECT_EQ(result, 1);
  EXPECT_FLOAT_EQ(r[0].x, TPromptScreen::WorldX(100));
  EXPECT_FLOAT_EQ(r[0].y, TPromptScreen::WorldY(300));
  EXPECT_FLOAT_EQ(r[1].x, TPromptScreen::WorldX(180));
  EXPECT_FLOAT_EQ(r[1].y, TPromptScreen::WorldY(260));
}

TEST(PromptStrip, OpensWhiteAndClosesGrey) {
  TPromptScreen screen;
  const auto before = TScreen::Pixels();
  // Last column of the open strip. The 169 columns to its right belong to something else and must
  // stay untouched.
  const int right = MaxX - 169;
  ShowInputPrompt("Hallo");
  EXPECT_EQ(PromptStripShown, 1);
  EXPECT_EQ(PromptInputColumn, 1);
  EXPECT_EQ(PromptWidth, right / 8 - 1);
  EXPECT_EQ(TScreen::PixelAt(right - 20, 40) & 0xFFFFFF, 0xFFFFFFu) << "white field";
  int dark = 0;
  // Columns 8 to 47 are five character cells of 8 pixels, the length of "Hallo".
  for (int y = 18; y <= 30; ++y)
    for (int x = 8; x < 48; ++x) dark += (TScreen::PixelAt(x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 10) << "the prompt is written at the left of the top line";
  auto after = TScreen::Pixels();
  EXPECT_EQ(TScreen::CountChanged(before, after, 0, 0, MaxX, 16), 0) << "above the strip";
  EXPECT_EQ(TScreen::CountChanged(before, after, 0, 51, MaxX, MaxY), 0) << "below the strip";
  EXPECT_EQ(TScreen::CountChanged(before, after, right + 1, 17, MaxX, 50), 0) << "beside the strip";

  ClearDrawingArea();
  EXPECT_EQ(PromptStripShown, 0);
  EXPECT_EQ(TScreen::PixelAt(100, 30) & 0xFFFFFF, 0xDCDCDCu);
  EXPECT_EQ(TScreen::PixelAt(right, 49) & 0xFFFFFF, 0xDCDCDCu);
  // Closing covers the full window width, beyond the right end of the open strip, and ends with
  // this line in row 50.
  EXPECT_EQ(TScreen::PixelAt(MaxX, 50) & 0xFFFFFF, 0u) << "the black line under the strip";
  after = TScreen::Pixels();
  EXPECT_EQ(TScreen::CountChanged(before, after, 0, 51, MaxX, MaxY), 0);
}

TEST(PromptStrip, RestoreFollowsTheMenuBarState) {
  TPromptScreen screen;
  // MenuBarMode is global, so its value is put back at the end.
  const uint8_t keep = MenuBarMode;
  MenuBarMode = 0;
  PromptStripShown = 0;
  RestoreGraphicArea();
  EXPECT_EQ(PromptStripShown, 1);
  MenuBarMode = 7;
  RestoreGraphicArea();
  EXPECT_EQ(PromptStripShown, 0);
  EXPECT_EQ(TScreen::PixelAt(100, 30) & 0xFFFFFF, 0xDCDCDCu);
  // Taken once the strip is closed, so the next call must leave every pixel as it is.
  const auto before = TScreen::Pixels();
  RestoreGraphicArea();  // nothing shown, nothing to do
  EXPECT_TRUE(TScreen::Pixels() == before);
  MenuBarMode = keep;
}

TEST(PromptStrip, TopBarTextStandsAtTheRightEnd) {
  TPromptScreen screen;
  // Closes the strip first, so that the top-bar text has to open it itself.
  ClearDrawingArea();
  ShowTopBarText("Ecke 1");
  EXPECT_EQ(PromptStripShown, 1) << "the strip was opened for it";
  // Measured in the font it is drawn with.
  const int width = MeasureScreenTextWidth("Ecke 1");
  EXPECT_EQ(TopBarTextWidth, width);
  const int right = MaxX - 169 - 2;
  // Text in colour 13 between right - 4 - width and right - 4, rows 19 .. 31.
  const uint32_t magenta = GetColorRef(13) & 0xFFFFFF;
  // Counts text pixels in the rows of the top line and returns those outside from..to. The total
  // goes into ink, because a text that was never drawn would also have nothing outside.
  const auto inkOutside = [&](int from, int to, int& ink) {
    int outside = 0;
    ink = 0;
    for (int y = 19; y <= 31; ++y)
      for (int x = 0; x <= right; ++x) {
        if ((TScreen::PixelAt(x, y) & 0xFFFFFF) != magenta) continue;
        ++ink;
        outside += x < from || x > to;
      }
    return outside;
  };
  int ink = 0;
  EXPECT_EQ(inkOutside(right - 8 - width, right - 3, ink), 0) << "right-aligned, inside the box";
  EXPECT_GT(ink, 10);
  // With a picture the text ends left of it: the coordinates of the text
  // command stood over its "PosAbs" picture when measured in another font.
  const std::string position = "X=50.000 Y=75.000";
  ShowTopBarIconText("PosAbs", position);
  const int positionWidth = MeasureScreenTextWidth(position);
  // Both limits lie 16 pixels further left than for plain text, which leaves room for the picture
  // at the right end.
  EXPECT_EQ(inkOutside(right - 24 - positionWidth, right - 19, ink), 0) << "clear of the picture";
  EXPECT_GT(ink, 10);
  // A shorter text clears the box of the longer one.
  ShowTopBarText("x");
  int stale = 0;
  // The scan stops 20 pixels short of the right end, where the "x" itself stands, so any magenta
  // found here is left over from an earlier text.
  for (int y = 19; y <= 31; ++y)
    for (int x = right - width - 8; x < right - 20; ++x) stale += (TScreen::PixelAt(x, y) & 0xFFFFFF) == magenta;
  EXPECT_EQ(stale, 0);
}

}  // namespace

}  // namespace prompt_strip_test
