// The milling path command, its settings dialog and parameter block 32.
#include "paths/milling_path_command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "../ui/paced_script.h"
#include "dialog_test_support.h"
#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/milling_path_settings.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"
#include "platform/backend.h"
#include "platform/draw.h"
#include "support/arc_sampler_settings.h"
#include "support/program_runner.h"
#include "ui/layer_list_dialog.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "frame/window_draw.h"

namespace milling_path_command_test {

namespace {

using pathstest::PathsTest;

// A new parameter file holds the defaults at their byte places.
TEST_F(PathsTest, NewParameterFileHoldsTheMillingPathDefaults) {
  uint8_t block[kMillingPathSettingsSize];
  GetParamBlock(kMillingPathBlock, block, sizeof block);
  auto i16 = [&](int at) { int16_t v; std::memcpy(&v, block + at, 2); return int(v); };
  auto f32 = [&](int at) { float v; std::memcpy(&v, block + at, 4); return v; };
  EXPECT_EQ(i16(0), 0);
  EXPECT_EQ(i16(6), 1);
  EXPECT_EQ(i16(12), 1);
  EXPECT_FLOAT_EQ(f32(18), 20.0f);
  EXPECT_FLOAT_EQ(f32(22), 20.0f);
  EXPECT_EQ(i16(26), 16);
  EXPECT_EQ(block[28], 'N');
  EXPECT_FLOAT_EQ(f32(29), 50.0f);
  EXPECT_EQ(block[37], 1);
  EXPECT_EQ(block[39], 1);
  EXPECT_EQ(i16(40), 1);
  EXPECT_EQ(block[46], 'J');
  EXPECT_EQ(i16(64), 1);
  EXPECT_FLOAT_EQ(f32(66), 0.05f);
  EXPECT_EQ(block[70], 1);

  TMillingPathSettings made = MakeDefaultMillingPathSettings();
  EXPECT_EQ(std::memcmp(&made, block, sizeof block), 0);
}

TEST_F(PathsTest, MillingPathSettingsRoundTripThroughBlock32) {
  TMillingPathSettings s = MakeDefaultMillingPathSettings();
  s.kind = kPathRoundContours;
  s.width = -2.5f;
  s.contourOffsetForm = 2;
  WriteMillingPathSettings(s);
  TMillingPathSettings back;
  std::memset(&back, 0, sizeof back);
  ReadMillingPathSettings(back);
  EXPECT_EQ(std::memcmp(&s, &back, sizeof s), 0);
  // The neighbouring blocks stay as they were.
  TParameterImage copy = *ParamImage;
  s.tool = 199;
  WriteMillingPathSettings(s);
  EXPECT_EQ(std::memcmp(copy.bytes, ParamImage->bytes, GetParamBlockOffset(32)), 0);
  EXPECT_EQ(std::memcmp(copy.bytes + GetParamBlockOffset(33), ParamImage->bytes + GetParamBlockOffset(33),
                        kParamImageSize - GetParamBlockOffset(33)),
            0);
}

// The command on a store of contours, with scripted input; layer 2 is
// current, the target layer 16.
class MillingPathTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    HighestLayer = 20;
    CurrentLayer = 2;
    WriteTool(5, 0.5f);
    settings_ = MakeDefaultMillingPathSettings();
    settings_.tool = 5;
    settings_.layer = 16;
    view_ = pathstest::KeepView();
  }
  void TearDown() override {
    // The redraw after a path refits the view; later tests start from the
    // view they had.
    pathstest::RestoreView(view_);
    StoreHoldsData = 0;
    pathstest::DialogScreenTest::TearDown();
  }
  // A tool of plunge depth 1 at its place, station 1.
  static void WriteTool(int16_t place, float tipRadius) {
    TToolRecord tool;
    SetToolRecordDefaults(tool, 4);
    tool.plungeDepth = 1.0f;
    tool.tipRadius = tipRadius;
    tool.changeStation = 1;
    WriteToolRecord(tool, place);
  }
  static void Write(const std::string& name, const std::vector<TVectorRecord>& records) {
    WriteVectorRecords(name, records.data(), records.size(), false);
  }
  static std::vector<TVectorRecord> Read(const std::string& name) {
    std::vector<TVectorRecord> records;
    ReadVectorRecords(name, -1, records);
    return records;
  }
  static std::vector<TVectorRecord> Square() {
    using pathstest::Rec;
    return {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)};
  }
  // Block 32 from settings_, the store, empty layers 2 and 16; then the
  // command with the script (the dialog confirmed with F1 unless the script
  // says otherwise).
  void RunCommand(const std::vector<TVectorRecord>& store, const std::string& script = "key F1\n") {
    WriteMillingPathSettings(settings_);
    Write(kVectorStoreName, store);
    StoreHoldsData = 1;
    Write(BuildLayerFileName(2), {});
    Write(BuildLayerFileName(16), {});
    uitest::NewScript(*screen_, script);
    RunMillingPathCommand();
  }
  // The dialog on block 32 from settings_, answered by the script: the
  // settings and the tool it gives, and its exit code.
  uint8_t EditSettings(const std::string& script, TMillingPathSettings& s, TToolRecord& tool) {
    WriteMillingPathSettings(settings_);
    uitest::NewScript(*screen_, script);
    uint8_t exitCode = 0;
    EditMillingPathSettings(s, tool, exitCode);
    return exitCode;
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  TMillingPathSettings settings_;
  pathstest::TKeptView view_;
};

// The records of a path block: the header's first record counts the block
// and the block ends with the closing record.
void ExpectOneBlock(const std::vector<TVectorRecord>& layer) {
  ASSERT_GE(layer.size(), 13u);
  EXPECT_EQ(layer[0].type, kRecMinCorner);
  EXPECT_EQ(GetRecordZInt(layer[0]), int32_t(layer.size()));
  EXPECT_EQ(layer.back().type, kRecPathEnd);
  for (size_t i = 12; i + 1 < layer.size(); ++i) EXPECT_TRUE(layer[i].type == 10 || layer[i].type == 11) << i;
}

TEST_F(MillingPathTest, ContoursGoIntoTheTargetLayerUnderTheToolHeader) {
  struct TCase {
    char deleteSources;
    size_t storeAfter;      // records left in the store
    size_t currentAfter;    // records put back into the current layer
  };
  for (const TCase& c : {TCase{'J', 0, 0}, TCase{'N', 0, 5}}) {
    SCOPED_TRACE(c.deleteSources);
    settings_.kind = kPathAlongContours;
    settings_.deleteSources = uint8_t(c.deleteSources);
    RunCommand(Square());
    const std::vector<TVectorRecord> layer = Read(BuildLayerFileName(16));
    ASSERT_EQ(layer.size(), 18u) << "12 header records, the square, the closing record";
    ExpectOneBlock(layer);
    EXPECT_FLOAT_EQ(float(layer[1].x), 10.0f) << "the extents of the store";
    EXPECT_EQ(LayerRecordCounts[16], 18);
    EXPECT_EQ(CurrentLayer, 2) << "the current layer is restored";
    EXPECT_EQ(size_t(CountFileRecords(kVectorStoreName)), c.storeAfter);
    EXPECT_EQ(Read(BuildLayerFileName(2)).size(), c.currentAfter);
  }
}

TEST_F(MillingPathTest, TheHeaderHoldsCirclesHeldAsArcs) {
  // Circles of radius 10 about (50, 30) copied along their contours: the
  // header's extent is the circle's box, not the one point of its records.
  using pathstest::Rec;
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> circles[] = {
      {Rec(11, 60, 30), TVectorRecord{13, 10, 0, 6.2831855f}},
      {Rec(11, 60, 30), TVectorRecord{19, 50, 30, 1}, Rec(10, 60, 30)},
  };
  for (const std::vector<TVectorRecord>& circle : circles) {
    SCOPED_TRACE(int(circle[1].type));
    settings_.kind = kPathAlongContours;
    settings_.deleteSources = 'J';
    RunCommand(circle);
    const std::vector<TVectorRecord> layer = Read(BuildLayerFileName(16));
    ASSERT_EQ(layer.size(), 12 + circle.size() + 1);
    EXPECT_EQ(layer[0].type, kRecMinCorner);
    EXPECT_EQ(layer[1].type, kRecMaxCorner);
    EXPECT_NEAR(float(layer[0].x), 40.0f, 0.01f);
    EXPECT_NEAR(float(layer[0].y), 20.0f, 0.01f);
    EXPECT_NEAR(float(layer[1].x), 60.0f, 0.01f);
    EXPECT_NEAR(float(layer[1].y), 40.0f, 0.01f);
    EXPECT_EQ(layer[12].type, circle[0].type) << "the contour follows as it was";
  }
}

TEST_F(MillingPathTest, WithoutHeaderThePathStandsAloneAndNoToolIsGiven) {
  settings_.writeHeader = 'N';
  settings_.kind = kPathAlongContours;
  TMillingPathSettings s;
  TToolRecord tool;
  EXPECT_EQ(EditSettings("key F1\n", s, tool), kMillingDialogConfirmed);
  EXPECT_EQ(s.tool, -1);
  TMillingPathSettings stored;
  ReadMillingPathSettings(stored);
  EXPECT_EQ(stored.tool, 5) << "the block keeps the tool";

  RunCommand(Square());
  const std::vector<TVectorRecord> layer = Read(BuildLayerFileName(16));
  ASSERT_EQ(layer.size(), 5u);
  EXPECT_EQ(layer[0].type, 11);
}

TEST_F(MillingPathTest, AToolThatFailsItsChecksCancels) {
  TToolRecord bad;
  SetToolRecordDefaults(bad, 3);
  WriteToolRecord(bad, 7);
  settings_.tool = 7;
  settings_.kind = kPathAlongContours;
  RunCommand(Square(), "key F1\nkey Enter\n");
  EXPECT_TRUE(Read(BuildLayerFileName(16)).empty());
  EXPECT_EQ(CountFileRecords(kVectorStoreName), 5) << "nothing was done to the selection";
  TMillingPathSettings stored;
  ReadMillingPathSettings(stored);
  EXPECT_EQ(stored.tool, 7) << "the dialog's values are stored all the same";
}

// A tool header asked for without a tool (tool -1): the command is not
// left without a word; it says a tool is wanted and writes nothing.
TEST_F(MillingPathTest, AHeaderWithoutAToolIsToldAndWritesNothing) {
  settings_.tool = -1;
  settings_.writeHeader = 'J';
  settings_.kind = kPathAlongContours;
  const size_t before = Transcript().size();
  RunCommand(Square(), "key F1\nkey Enter\n");
  EXPECT_NE(Transcript().find(uitest::TranscriptMessage(kMsgMillingHeaderWithoutTool), before), std::string::npos)
      << Transcript();
  EXPECT_TRUE(Read(BuildLayerFileName(16)).empty());
  EXPECT_EQ(CountFileRecords(kVectorStoreName), 5) << "nothing was done to the selection";
}

// The width row is reached by a click (row 8 of the cells).
constexpr const char* kClickWidth = "click 260 135\n";

TEST_F(MillingPathTest, WidthFieldLimitsFollowTheKind) {
  struct TCase {
    int16_t kind;
    std::string typed;
    float expected;
  };
  // 0.009 is refused and asked again; kind 6 takes a negative width.
  const TCase cases[] = {
      {kPathFrameClearing, "text 0.009\nkey Enter\ntext 0.01\nkey Enter\n", 0.01f},
      {kPathSideways, "text -2.5\nkey Enter\n", -2.5f},
      {kPathFrameClearing, "text -2.5\nkey Enter\ntext 3\nkey Enter\n", 3.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed);
    settings_.kind = c.kind;
    settings_.width = 1.0f;
    TMillingPathSettings s;
    TToolRecord tool;
    EXPECT_EQ(EditSettings(std::string(kClickWidth) + c.typed + "key F1\n", s, tool), kMillingDialogConfirmed);
    EXPECT_FLOAT_EQ(s.width, c.expected);
    EXPECT_EQ(s.kind, c.kind);
  }
}

TEST_F(MillingPathTest, SidewaysOffsetSideFollowsTheSignOfTheWidth) {
  using pathstest::Rec;
  for (float width : {2.0f, -2.0f}) {
    SCOPED_TRACE(width);
    settings_.kind = kPathSideways;
    settings_.width = width;
    settings_.writeHeader = 'N';
    RunCommand({Rec(11, 0, 0), Rec(10, 10, 0)});
    const std::vector<TVectorRecord> layer = Read(BuildLayerFileName(16));
    ASSERT_EQ(layer.size(), 2u);
    for (const TVectorRecord& r : layer) EXPECT_NEAR(float(r.y), -width, 1e-4);
  }
}

TEST_F(MillingPathTest, KindCaptions) {
  EXPECT_EQ(GetMillingPathKindCaption(kPathOffsetRings), GetMessageText(2094, -8));
  EXPECT_EQ(GetMillingPathKindCaption(kPathSideways), GetMessageText(2097, -8));
  for (uint8_t kind : {0, 8, 9, 255}) EXPECT_EQ(GetMillingPathKindCaption(kind), "   Error") << int(kind);
}

TEST_F(MillingPathTest, KindPopupChoosesOrKeeps) {
  struct TCase {
    std::string script;
    int16_t expected;
  };
  // Where the popup's entries lie: the same six texts laid out at (248, 128).
  TPopupList shape;
  InitPopupList(shape);
  shape.x = 248;
  shape.y = 128;
  const int16_t texts[6] = {1050, 1313, 1723, 1314, 1315, 1316};
  for (int i = 0; i < 6; ++i) shape.captions[i] = GetMessageText(texts[i], int16_t(i == 0 ? -16 : -20));
  const TPopupLayout layout = LayOutPopupList(shape, 21, 2);
  auto click = [&](int k) {
    return "click " + std::to_string((layout.left + layout.right) / 2) + " " +
           std::to_string(layout.top + 4 + (k - 1) * 21 + 10) + "\n";
  };
  const TCase cases[] = {{click(3), 3}, {click(6), 6}, {"key Esc\n", 8}};
  for (const TCase& c : cases) {
    int16_t kind = 8;
    uitest::NewScript(*screen_, c.script);
    PickMillingPathKind(248, 128, kind);
    EXPECT_EQ(kind, c.expected) << c.script;
  }
}

// A path kind that makes nothing leaves no empty block behind and keeps the
// sources, even when they were to be deleted: the refused ring widths, a
// kind that does not exist and a width that is no number.
TEST_F(MillingPathTest, NothingMadeLeavesNoHeaderAndKeepsTheSources) {
  struct TCase {
    int16_t kind;
    float width, secondWidth;
    std::string script;
    bool message;
  };
  const TCase cases[] = {
      {kPathOffsetRings, 2.0f, 1.0f, "key F1\nkey Enter\n", true},
      {kPathOffsetRings, 0.001f, 4.0f, "key F1\nkey Enter\n", true},
      {0, 1.0f, 1.0f, "key F1\n", false},
      {kPathSideways, std::nanf(""), 1.0f, "key F1\n", false},  // a damaged block
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    settings_.kind = c.kind;
    settings_.width = c.width;
    settings_.secondWidth = c.secondWidth;
    settings_.deleteSources = 'J';
    Write(BuildLayerFileName(16), {});
    const size_t messagesBefore = Transcript().size();
    RunCommand(Square(), c.script);
    EXPECT_TRUE(Read(BuildLayerFileName(16)).empty());
    EXPECT_EQ(LayerRecordCounts[16], 0);
    EXPECT_EQ(Read(BuildLayerFileName(2)).size(), 5u) << "the sources are back in the current layer";
    EXPECT_EQ(ErrorCode, 0);
    const std::string told = Transcript().substr(messagesBefore);
    EXPECT_EQ(told.find(plat::wnd::Utf8FromWin(GetMessageText(2330, -39))) != std::string::npos, c.message) << told;
  }
}

// Rings of step 1 out to 4 around a 20 mm square into layer 16: one block
// under the tool's header (the square and its rings, none inside it, the
// outermost 4 out), then the closing record.
TEST_F(MillingPathTest, OffsetRingsFormOneBlockInTheTargetLayer) {
  using pathstest::Rec;
  settings_.kind = kPathOffsetRings;
  settings_.width = 1.0f;
  settings_.secondWidth = 4.0f;
  RunCommand({Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 20), Rec(10, 0, 20), Rec(10, 0, 0)});
  const std::vector<TVectorRecord> layer = Read(BuildLayerFileName(16));
  ASSERT_GT(layer.size(), 13u);
  ExpectOneBlock(layer);
  EXPECT_EQ(LayerRecordCounts[16], int32_t(layer.size()));
  int starts = 0;
  float least = 100.0f, most = -100.0f;  // distance outside the square's edge
  for (size_t i = 12; i + 1 < layer.size(); ++i) {
    if (layer[i].type == 11) ++starts;
    const float x = layer[i].x, y = layer[i].y;
    const float outside = std::max({-x, -y, x - 20.0f, y - 20.0f});
    least = std::min(least, outside);
    most = std::max(most, outside);
  }
  EXPECT_GE(starts, 5) << "the square and four rings";
  EXPECT_GE(least, -0.001f);
  EXPECT_NEAR(most, 4.0f, 0.05f);
  EXPECT_EQ(Read(BuildLayerFileName(2)).size(), 5u) << "the sources are kept";
}

// A kind 8 in the stored block: shown as "   Error", and the command still
// rounds the corners of each contour.
TEST_F(MillingPathTest, StoredKindEightShowsErrorAndStillRuns) {
  settings_.kind = kPathRoundContours;
  settings_.width = 1.0f;
  TMillingPathSettings s;
  TToolRecord tool;
  EXPECT_EQ(EditSettings("key F1\n", s, tool), kMillingDialogConfirmed);
  EXPECT_EQ(s.kind, kPathRoundContours);
  EXPECT_EQ(GetMillingPathKindCaption(uint8_t(s.kind)), "   Error");

  RunCommand(Square());
  const std::vector<TVectorRecord> layer = Read(BuildLayerFileName(16));
  ASSERT_GT(layer.size(), 13u) << "the rounded contour was appended";
  ExpectOneBlock(layer);
}

// Cancelled in the dialog (Esc in a field, the right button, Esc after an
// edit): nothing is written and block 32 keeps what it held.
TEST_F(MillingPathTest, CancelChangesNothing) {
  const std::string scripts[] = {"key Esc\n", "click 100 100 right\n", "key Enter\ntext 7\nkey Esc\n"};
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    settings_.kind = kPathAlongContours;
    RunCommand(Square(), script);
    EXPECT_TRUE(Read(BuildLayerFileName(16)).empty());
    EXPECT_EQ(CountFileRecords(kVectorStoreName), 5);
    TMillingPathSettings stored;
    ReadMillingPathSettings(stored);
    EXPECT_EQ(std::memcmp(&stored, &settings_, sizeof stored), 0);
  }
}

// The layer field's list (F2): a chosen layer becomes the target; a list
// closed without a choice ends the dialog as cancelled, and the command
// writes nothing.
TEST_F(MillingPathTest, LayerListChoosesTheTargetOrCancelsTheCommand) {
  TLayerListLayout l;
  LayOutLayerList(4, 0, l);
  auto click = [](const TBox& b) {
    return "click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + " left\n";
  };
  struct TCase {
    std::string list;  // the input of the layer list
    int target;        // -1 cancelled
  };
  // After the closed list, keys that would confirm a dialog still running.
  const TCase cases[] = {{click(l.rows[9]) + "key F1\n", 9}, {click(l.close) + "key Esc\nkey F1\n", -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.target);
    settings_.kind = kPathAlongContours;
    Write(BuildLayerFileName(9), {});
    // Enter leaves the tool field for the layer field, F2 opens the list.
    RunCommand(Square(), "key Enter\nkey F2\n" + c.list);
    TMillingPathSettings stored;
    ReadMillingPathSettings(stored);
    EXPECT_TRUE(Read(BuildLayerFileName(16)).empty());
    EXPECT_EQ(CurrentLayer, 2);
    if (c.target < 0) {
      EXPECT_TRUE(Read(BuildLayerFileName(9)).empty());
      EXPECT_EQ(CountFileRecords(kVectorStoreName), 5) << "the selection is untouched";
      EXPECT_EQ(std::memcmp(&stored, &settings_, sizeof stored), 0) << "block 32 is not written";
    } else {
      EXPECT_EQ(stored.layer, c.target);
      const std::vector<TVectorRecord> layer = Read(BuildLayerFileName(c.target));
      ASSERT_EQ(layer.size(), 18u);
      ExpectOneBlock(layer);
    }
  }
}

// A click on the tool picture opens the tool selection; its choice comes
// back into the tool row, and the dialog goes on in the tool field (PgUp
// there raises the tool number, where in the layer field it would raise the
// layer).
TEST_F(MillingPathTest, ToolPictureOpensTheToolSelectionThenTheToolField) {
  for (int16_t place : {6, 7}) WriteTool(place, 0.1f * float(place));
  settings_.kind = kPathAlongContours;
  // The selection moves from tool 5 to 6 (PgDn) and is confirmed there.
  TMillingPathSettings s;
  TToolRecord tool;
  EXPECT_EQ(EditSettings("click 380 150 left\nkey PgDn\nkey F1\nkey PgUp\nkey F1\n", s, tool),
            kMillingDialogConfirmed);
  EXPECT_EQ(s.tool, 7);
  EXPECT_EQ(s.layer, 16);
  EXPECT_FLOAT_EQ(tool.tipRadius, 0.7f) << "the record of the tool the dialog ended on";
}

// The dialog as drawn: seven captioned rows with their values; the width is
// greyed for kind 1, the second width for every kind but 3.
TEST_F(MillingPathTest, DialogShowsTheRowsAndGreysTheWidthsByKind) {
  struct TCase {
    int16_t kind;
    bool widthGrey, secondGrey;
  };
  const TCase cases[] = {{kPathAlongContours, true, true}, {kPathOffsetRings, false, false}, {kPathSideways, false, true}};
  // The program's palette gives colour 8 its grey at start; here it is set
  // for the test and put back after it.
  struct TKeptGrey {
    TPaletteEntry entry = PaletteBuffer.entries[8];
    std::array<uint8_t, 4> dib{};
    TKeptGrey() { std::memcpy(dib.data(), DibHeader8.colors[8], 4); }
    ~TKeptGrey() {
      PaletteBuffer.entries[8] = entry;
      std::memcpy(DibHeader8.colors[8], dib.data(), 4);
    }
  } kept;
  std::array<uint8_t, 3 * 256> rgb{};
  rgb[3 * 8] = rgb[3 * 8 + 1] = rgb[3 * 8 + 2] = 128;
  LoadPaletteEntries(rgb.data(), 8, 1);
  const uint32_t black = plat::PixelFromColorRef(GetColorRef(274)) & 0xFFFFFF;
  const uint32_t grey = plat::PixelFromColorRef(GetColorRef(8)) & 0xFFFFFF;
  ASSERT_NE(black, grey);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    settings_.kind = c.kind;
    settings_.width = 1.5f;
    settings_.secondWidth = 4.0f;
    const std::string shot = (screen_->Dir() / "dialog.png").string();
    TMillingPathSettings s;
    TToolRecord tool;
    ASSERT_EQ(EditSettings("shot " + shot + "\nkey Esc\n", s, tool), kMillingDialogCancelled);
    const torvtest::TPicture pic = torvtest::ReadPng(shot);
    ASSERT_TRUE(pic.error.empty()) << pic.error;
    // Pixels of one colour in a cell row between two x.
    auto count = [&](int row, int x1, int x2, uint32_t colour) {
      int n = 0;
      for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = x1; x <= x2; ++x) n += pic.At(x, y) == colour;
      return n;
    };
    for (int row = 5; row <= 11; ++row) {
      EXPECT_GT(count(row, 8, 240, black), 10) << "caption of cell row " << row;
      if (row == 6) continue;  // the layer value is in the layer's colours
      const int ink = count(row, 248, 311, black) + count(row, 248, 311, grey);
      EXPECT_GT(ink, 10) << "value of cell row " << row;
    }
    EXPECT_EQ(count(8, 248, 311, black) == 0, c.widthGrey);
    EXPECT_EQ(count(8, 248, 311, grey) > 10, c.widthGrey);
    EXPECT_EQ(count(9, 248, 311, black) == 0, c.secondGrey);
    EXPECT_EQ(count(9, 248, 311, grey) > 10, c.secondGrey);
    EXPECT_EQ(count(10, 248, 311, grey), 0) << "the yes/no rows are never greyed";
  }
}

}  // namespace

}  // namespace milling_path_command_test
