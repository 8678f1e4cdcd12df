// The settings window's pages run in the input form with scripted keys over
// a default parameter image: what each page stores, what a cancel leaves,
// the layer count change on the layer files, and the journal lines.
#include "commands/settings_window.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/layer_colours.h"
#include "frame/line_split.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/text_job.h"
#include "support/host_files.h"
#include "support/shipped_help.h"
#include "ui/input_form.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace settings_window_test {

namespace {

namespace fs = std::filesystem;

template <typename T>
T At(int block, int offset) {
  T v;
  std::memcpy(&v, ParamImage->bytes + GetParamBlockOffset(int16_t(block)) + offset, sizeof v);
  return v;
}
template <typename T>
void PutAt(int block, int offset, T v) {
  std::memcpy(ParamImage->bytes + GetParamBlockOffset(int16_t(block)) + offset, &v, sizeof v);
}
std::string BlockBytes(int block) {
  const uint8_t* p = ParamImage->bytes + GetParamBlockOffset(int16_t(block));
  return std::string(reinterpret_cast<const char*>(p), kParamBlockSizes[block]);
}

// A headless screen over a fresh default parameter image; the working
// values the pages set are put back afterwards.
class SettingsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = ParamImage;
    image_ = std::make_unique<TParameterImage>();
    ParamImage = image_.get();
    FillParamDefaults();
    ApplyParamSettings();
    keptHighest_ = HighestLayer;
    keptCurrent_ = CurrentLayer;
    keptDash_ = DashPattern;
    keptHead_ = TextJobHead;
    RedrawState = 0;
  }
  void TearDown() override {
    ParamImage = kept_;
    HighestLayer = keptHighest_;
    CurrentLayer = keptCurrent_;
    DashPattern = keptDash_;
    TextJobHead = keptHead_;
    SettingsWindowFlags = 0;
    InputHook = nullptr;
    SetArcPointLimits(10);
  }
  void Keys(const std::string& script) { uitest::NewScript(screen_, script); }
  std::vector<std::string> Journal() const { return SplitTextLines(screen_.ReadFile("MENUREC.TXT")); }
  fs::path Dir() const { return screen_.Dir(); }
  void WriteLayer(int n, const std::string& bytes) {
    torvtest::WriteHostFile(Dir() / ("Layer" + std::to_string(n) + ".TMP"), bytes);
  }
  bool LayerExists(int n) const { return fs::exists(Dir() / ("Layer" + std::to_string(n) + ".TMP")); }
  // n layers in the settings and in force, an empty file for each.
  void UseLayerCount(int n) {
    PutAt<int16_t>(3, 60, int16_t(n));
    HighestLayer = uint8_t(n - 1);
    for (int i = 0; i < n; ++i) WriteLayer(i, "");
  }

  uitest::TScreen screen_;

 private:
  TParameterImage* kept_ = nullptr;
  std::unique_ptr<TParameterImage> image_;
  uint8_t keptHighest_ = 0, keptCurrent_ = 0;
  uint16_t keptDash_ = 0;
  TTextJobHead keptHead_{};
};

const std::string kOneRecord(13, '\x0A');

// --- pure rules ---------------------------------------------------------------------------------------

TEST(SettingsRules, LinePatternWords) {
  struct TCase { uint8_t stored; uint16_t word; };
  for (const TCase& c : {TCase{0, 65535}, TCase{1, 13107}, TCase{2, 28784}, TCase{3, 4242}, TCase{255, 4242}})
    EXPECT_EQ(LinePatternWord(c.stored, 4242), c.word) << int(c.stored);
}

TEST(SettingsRules, FastDrawLimitStaysInItsSignedField) {
  struct TCase { double typed; int32_t stored; };
  const TCase cases[] = {
      {1000, 1000},
      {123456.4, 123456},
      {2147483647.0, 2147483647},
      {double(2147483647.0f), 2147483647},  // what the real field holds when 2147483647 is typed
      {2147483648.0, 2147483647},
      {5e12, 2147483647},
      {999, 1000},
      {std::numeric_limits<double>::quiet_NaN(), 1000},
  };
  for (const TCase& c : cases) EXPECT_EQ(StoredFastDrawLimit(c.typed), c.stored) << c.typed;
}

// --- the layer count ----------------------------------------------------------------------------------

TEST_F(SettingsPage, LayerCountChangeOnTheLayerFiles) {
  // More: files for the new layers, the count stored at once.
  UseLayerCount(20);
  EXPECT_TRUE(CheckLayerCountChange(30));
  EXPECT_EQ(HighestLayer, 29);
  EXPECT_EQ(At<int16_t>(3, 60), 30);
  for (int n = 20; n < 30; ++n) EXPECT_TRUE(LayerExists(n)) << n;
  EXPECT_FALSE(LayerExists(30));

  // Equal: nothing changes.
  const std::string before = BlockBytes(3);
  EXPECT_TRUE(CheckLayerCountChange(30));
  EXPECT_EQ(HighestLayer, 29);
  EXPECT_EQ(BlockBytes(3), before);
  EXPECT_TRUE(LayerExists(29));

  // Fewer while a layer above holds data: refused, nothing deleted.
  WriteLayer(25, kOneRecord);
  EXPECT_FALSE(CheckLayerCountChange(20));
  for (int n = 20; n < 30; ++n) EXPECT_TRUE(LayerExists(n)) << n;
  EXPECT_EQ(torvtest::ReadHostFile(Dir() / "Layer25.TMP"), kOneRecord);

  // Fewer, the layers above empty: their files go, the rest stays.
  EXPECT_TRUE(CheckLayerCountChange(26));
  for (int n = 0; n < 26; ++n) EXPECT_TRUE(LayerExists(n)) << n;
  for (int n = 26; n < 30; ++n) EXPECT_FALSE(LayerExists(n)) << n;
}

// --- page 0 -------------------------------------------------------------------------------------------

TEST_F(SettingsPage, ScreenPageStoresGridStepsAndSetsItsGlobals) {
  SetArcPointLimits(10);  // the sampler's maximum: 8 points per radian
  ViewScaleX = 4;
  PutAt<float>(3, 0, 0.5f);
  PutAt<float>(3, 4, 0.5f);
  uint8_t pattern = 255;
  bool changed = false;
  // Arc resolution 6, curve points kept, scheme kept, grid steps 0 and 0,
  // cursor circle 2.5 mm; OK.
  Keys("text 6\nkey Enter\nkey Enter\nkey Enter\ntext 0\nkey Enter\ntext 0\nkey Enter\ntext 2.5\nkey F1\n");
  EditScreenSettings(pattern, 128, changed);
  EXPECT_TRUE(changed) << "grid steps of 0 are a screen change";
  EXPECT_FLOAT_EQ(At<float>(3, 0), 0.0001f);
  EXPECT_FLOAT_EQ(At<float>(3, 4), 0.0001f);
  EXPECT_FLOAT_EQ(TrackGridX, 0.0001f);
  EXPECT_FLOAT_EQ(TrackGridY, 0.0001f);
  EXPECT_EQ(At<uint8_t>(3, 8), 6);
  EXPECT_EQ(ArcResolutionWord, 6);
  EXPECT_FLOAT_EQ(At<float>(3, 53), 2.5f);
  EXPECT_FLOAT_EQ(CursorCircleRadius, 2.5f);
  EXPECT_EQ(CursorCircleRadiusPx, 10);
  EXPECT_EQ(pattern, At<uint8_t>(3, 62));
  const std::vector<std::string> journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].rfind("#9800 : EPar KA=6 SA=", 0), 0u) << journal[0];
  EXPECT_NE(journal[0].find(" EX=0.000 EY=0.000 CK=2.500"), std::string::npos) << journal[0];
  EXPECT_EQ(journal[1].rfind("#9801 : EPar FR=", 0), 0u) << journal[1];
}

// --- page 1 -------------------------------------------------------------------------------------------

TEST_F(SettingsPage, SwitchPageStoresItsBitsAndTheJournalReadsThem) {
  // Byte 100 with bit 2 (field 5) and the bits the page clears set; FS
  // (byte 101 bit 2) off.
  PutAt<uint8_t>(0, 100, 0xF5);
  PutAt<uint8_t>(0, 101, 0x00);
  // The largest limit the field holds (shown as the float 2^31).
  PutAt<int32_t>(0, 96, 2147483647);
  // LF yes, the rest as shown; OK.
  Keys("text j\nkey F1\n");
  EditSwitchSettings(128);
  EXPECT_EQ(At<uint8_t>(0, 100), 0x0C) << "LF set, bit 2 kept, bits 0 and 4-7 cleared";
  EXPECT_EQ(At<uint8_t>(0, 101), 0x00);
  EXPECT_EQ(At<int32_t>(0, 96), 2147483647);
  EXPECT_EQ(FastDrawLimit, 2147483647);
  EXPECT_EQ(Journal(), std::vector<std::string>{"#9802 : FPar LF=1 FS=0 FK=0 KF=0"});

  // FS on: the journal line follows byte 101.
  Keys("key Enter\ntext j\nkey F1\n");
  EditSwitchSettings(128);
  EXPECT_EQ(At<uint8_t>(0, 101), 0x04);
  EXPECT_EQ(Journal().back(), "#9802 : FPar LF=1 FS=1 FK=0 KF=0");
}

// --- Esc on every page --------------------------------------------------------------------------------

TEST_F(SettingsPage, EscOnAnyPageLeavesTheBlocksByteForByte) {
  UseLayerCount(20);
  PutAt<float>(3, 0, 0.5f);
  PutAt<float>(3, 4, 0.5f);
  const std::string b0 = BlockBytes(0), b3 = BlockBytes(3), b71 = BlockBytes(71);
  uint8_t pattern = 255;
  bool changed = false;
  Keys("text 5\nkey Enter\nkey Enter\nkey Enter\ntext 7\nkey Esc\n");
  EditScreenSettings(pattern, 128, changed);
  Keys("text j\nkey Enter\ntext j\nkey Esc\n");
  EXPECT_FALSE(EditSwitchSettings(128));
  Keys("text 30\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(EditLayoutSettings());
  Keys("text 50\nkey Enter\ntext 20\nkey Esc\n");
  bool textChanged = false;
  EditTextDefaults(textChanged);
  Keys("text j\nkey Enter\ntext 40\nkey Esc\n");
  EditDisplayOptions();
  EXPECT_EQ(BlockBytes(0), b0);
  EXPECT_EQ(BlockBytes(3), b3);
  EXPECT_EQ(BlockBytes(71), b71);
  EXPECT_FALSE(changed);
  EXPECT_FALSE(textChanged);
  EXPECT_EQ(HighestLayer, 19);
  EXPECT_FALSE(LayerExists(20));
  EXPECT_TRUE(Journal().empty());
}

// --- page 2 -------------------------------------------------------------------------------------------

TEST_F(SettingsPage, LayoutPageRefusesToDropALayerThatHoldsData) {
  UseLayerCount(40);
  WriteLayer(25, kOneRecord);
  const std::string b3 = BlockBytes(3);
  Keys("text 20\nkey F1\nkey Enter\n");
  EXPECT_FALSE(EditLayoutSettings());
  EXPECT_EQ(BlockBytes(3), b3) << "nothing stored";
  EXPECT_EQ(HighestLayer, 39);
  EXPECT_NE(screen_.ReadFile("transcript.txt").find(uitest::TranscriptMessage(626)), std::string::npos)
      << screen_.ReadFile("transcript.txt");
  for (int n = 20; n < 40; ++n) EXPECT_TRUE(LayerExists(n)) << n;

  Keys("text 30\nkey F1\n");
  EXPECT_TRUE(EditLayoutSettings());
  EXPECT_EQ(At<int16_t>(3, 60), 30);
  EXPECT_EQ(HighestLayer, 29);
  EXPECT_EQ(torvtest::ReadHostFile(Dir() / "Layer25.TMP"), kOneRecord);
  for (int n = 30; n < 40; ++n) EXPECT_FALSE(LayerExists(n)) << n;
}

TEST_F(SettingsPage, CurrentLayerOnTheNewHighestLayerBecomesZero) {
  struct TCase { uint8_t current; uint8_t after; };
  for (const TCase c : {TCase{29, 0}, TCase{35, 0}, TCase{28, 28}, TCase{0, 0}}) {
    UseLayerCount(40);
    CurrentLayer = c.current;
    Keys("text 30\nkey F1\n");
    EXPECT_TRUE(EditLayoutSettings());
    EXPECT_EQ(CurrentLayer, c.after) << int(c.current);
  }
}

// The last field of the layout page is the switch the vector-file export
// (".LG1") reads before it asks its lift options: each answer reaches block
// 71 byte 5, and the rest of the block stays. Its caption says what it does.
TEST_F(SettingsPage, LayoutPageSwitchesTheExportOptionsQuestion) {
  UseLayerCount(20);
  PutAt<uint8_t>(71, 0, 1);
  PutAt<float>(71, 1, 2.5f);
  struct TCase {
    const char* answer;
    uint8_t before, after;
  };
  for (const TCase& c : {TCase{"j", 0, 1}, TCase{"n", 1, 0}}) {
    SCOPED_TRACE(c.answer);
    PutAt<uint8_t>(71, 5, c.before);
    std::string keys;
    for (int field = 1; field < 11; ++field) keys += "key Enter\n";
    Keys(keys + "text " + c.answer + "\nkey F1\n");
    EditLayoutSettings();
    EXPECT_EQ(At<uint8_t>(71, 5), c.after);
    EXPECT_EQ(At<uint8_t>(71, 0), 1);
    EXPECT_EQ(At<float>(71, 1), 2.5f);
  }
  EXPECT_NE(GetMessageText(377, -39).find("Export"), std::string::npos) << GetMessageText(377, -39);
}

// The help of the settings command tells the window it opens: its six
// pages by their tab captions and the refusal of a smaller layer count.
TEST(SettingsHelp, TheTopicNamesEveryPageAndTheRefusal) {
  uitest::TScreen screen("");
  const std::string text = torvtest::ShippedHelpTopicText(screen.Dir(), 1092);
  ASSERT_FALSE(text.empty());
  for (const int16_t tab : {5980, 738, 817, 5981, 819, 820}) {
    const std::string caption = GetMessageText(tab, -39);
    EXPECT_NE(text.find(caption + ":"), std::string::npos) << caption << "\n" << text;
  }
  EXPECT_NE(text.find(GetMessageText(626, -39)), std::string::npos) << text;
}

TEST_F(SettingsPage, MenuStyleAloneIsAChange) {
  UseLayerCount(20);
  PutAt<uint8_t>(3, 63, 1);
  MenuBarStyle = 1;
  // The count as it is, the list field moved to its second option.
  Keys("key Enter\nkey Down\nkey F1\n");
  EXPECT_TRUE(EditLayoutSettings());
  EXPECT_EQ(At<uint8_t>(3, 63), 2);
  EXPECT_EQ(MenuBarStyle, 2);
}

// --- page 4 -------------------------------------------------------------------------------------------

TEST_F(SettingsPage, WordSpacingIsShownAndEnteredTimesAHundred) {
  ReadOrCreateTextJobHead(TextJobHead);
  TextJobHead.wordSpaceFactor = 1.5f;
  // Fields 1-8 as shown; field 9 shows 150: 250 typed; OK.
  Keys("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 250\nkey F1\n");
  bool changed = false;
  EditTextDefaults(changed);
  EXPECT_TRUE(changed);
  EXPECT_FLOAT_EQ(TextJobHead.wordSpaceFactor, 2.5f);
  TTextJobHead stored;
  ReadOrCreateTextJobHead(stored);
  EXPECT_FLOAT_EQ(stored.wordSpaceFactor, 2.5f);
  const std::vector<std::string> journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_NE(journal[1].find(" Wa=250"), std::string::npos) << journal[1];
}

// --- the display options form -------------------------------------------------------------------------

TEST_F(SettingsPage, DisplayOptionsStoreOnlyAnAcceptedChangedForm) {
  PutAt<int16_t>(3, 101, 10);
  const std::string b0 = BlockBytes(0), b3 = BlockBytes(3);
  struct TCase { const char* keys; bool stored; };
  const TCase cases[] = {
      {"key Enter\ntext 40\nkey Esc\n", false},   // cancelled
      {"key F1\n", false},                         // accepted unchanged
      {"key Enter\ntext 40\nkey F1\n", true},      // accepted with a change
  };
  for (const TCase& c : cases) {
    Keys(c.keys);
    EditDisplayOptions();
    EXPECT_EQ(At<int16_t>(3, 101), c.stored ? 40 : 10) << c.keys;
    if (!c.stored) {
      EXPECT_EQ(BlockBytes(0), b0) << c.keys;
      EXPECT_EQ(BlockBytes(3), b3) << c.keys;
    }
  }
}

// --- the window ---------------------------------------------------------------------------------------

TEST_F(SettingsPage, TheWindowGivesTheFormsTheirRedrawBack) {
  const std::string b0 = BlockBytes(0), b3 = BlockBytes(3);
  const THookProc keptRepaint = RepaintHook;
  RepaintHook = uitest::RebuildWholeScreen;
  // Esc on page 0's form, Esc on the tabs.
  Keys("key Esc\nkey Esc\n");
  RunSettingsDialog();
  EXPECT_EQ(SettingsWindowFlags, 0);
  EXPECT_EQ(CommandWord, 0);
  EXPECT_EQ(BlockBytes(0), b0);
  EXPECT_EQ(BlockBytes(3), b3);
  RepaintHook = keptRepaint;
  // A form afterwards takes a pending redraw request and keeps its input
  // (with the window's flag left set it would end at once as cancelled).
  RedrawState = kRedrawAfterRebuild;
  TInputField fields[kInputFieldEntries];
  fields[0] = MessageRealField(314, 1, 0, 100);
  Keys("text 7\nkey F1\n");
  const uint8_t code = RunInputForm("Probe", fields, 1);
  EXPECT_NE(code, 3);
  EXPECT_FLOAT_EQ(fields[0].value, 7);
}

}  // namespace

}  // namespace settings_window_test
