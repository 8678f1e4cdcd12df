// The 2D milling dispatcher: every code reaches its routine, with or without
// the selection check; the radius compensation (705) and sideways offset
// (711) popups on real store and layer files.
#include "paths/milling_dispatch.h"

#include "frame/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../ui/paced_script.h"
#include "dialog_test_support.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "view/redraw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "paths/milling_path_settings.h"
#include "cad/selection_arrays.h"
#include "paths/hatch_clearing.h"
#include "ui/popup_list.h"

namespace milling_dispatch_test {

namespace {

using uitest::Script;

TVectorRecord Rec(uint8_t type, float x, float y) { return TVectorRecord{type, x, y, 0.0f}; }

const std::vector<TVectorRecord> kSquare = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10),
                                            Rec(10, 0, 0)};
const std::vector<TVectorRecord> kOpenLine = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 20, 0)};

std::vector<TVectorRecord> ReadRecords(const std::string& name) {
  std::vector<TVectorRecord> records;
  if (plat::FileExists(name)) ReadVectorRecords(name, -1, records);
  return records;
}
void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
  WriteVectorRecords(name, records.data(), records.size(), false);
}

// Where the mouse is when a command starts.
constexpr int16_t kMouse = 300;

class MillingDispatchTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    keptCursorMode_ = CursorMode;
    keptView_ = pathstest::KeepView();
    keptMouseX_ = MouseX;
    keptMouseY_ = MouseY;
    uitest::UseTwoPixelWorldView();
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
    for (int n = 0; n <= HighestLayer; ++n) WriteRecords(BuildLayerBareName(n), {});
    MouseX = 300;
    MouseY = 300;
  }
  void TearDown() override {
    // The commands leave the system arrow on; later tests start as before.
    CursorMode = keptCursorMode_;
    // The redraw after a command sets the painter's view and fits it; later
    // tests expect the view they had.
    pathstest::RestoreView(keptView_);
    MouseX = keptMouseX_;
    MouseY = keptMouseY_;
    StoreHoldsData = 0;
    CommandWord = 0;
    DialogScreenTest::TearDown();
  }
  static void Select(const std::vector<TVectorRecord>& records) {
    WriteRecords(kVectorStoreName, records);
    StoreHoldsData = records.empty() ? 0 : 1;
  }
  static TMillingPathSettings Settings() {
    TMillingPathSettings s;
    ReadMillingPathSettings(s);
    return s;
  }
  static void PutSettings(float width, uint8_t side, uint8_t round, uint8_t keep) {
    TMillingPathSettings s = Settings();
    s.compensationWidth = width;
    s.compensationSide = side;
    s.compensationCorner = round;
    s.compensationKeep = keep;
    WriteMillingPathSettings(s);
  }
  // A click on entry k of the popup the command shows for the stored settings.
  static std::string Entry(void (*fill)(TPopupList&, const TMillingPathSettings&), int16_t title, int k) {
    TPopupList list;
    InitPopupList(list);
    list.x = kMouse;
    list.y = kMouse - 32;
    list.title = GetMessageText(title, -29);
    fill(list, Settings());
    const TPopupLayout l = LayOutPopupList(list, 21, 2);
    return "click " + std::to_string(l.left + 40) + " " + std::to_string(l.top + 28 + (k - 1) * 21 + 10) + " left\n";
  }
  static std::string CompensationEntry(int k) { return Entry(FillCompensationPopup, 1724, k); }
  static std::string SidewaysEntry(int k) { return Entry(FillSidewaysOffsetPopup, 2791, k); }
  uint8_t keptCursorMode_ = 0;
  pathstest::TKeptView keptView_;
  int16_t keptMouseX_ = 0, keptMouseY_ = 0;
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  void Run(int code, const std::string& script) {
    Script(*screen_, script);
    // A click left over from the previous run has moved the mouse.
    MouseX = kMouse;
    MouseY = kMouse;
    CommandWord = TCommandCode(code);
    DispatchMilling2DCommand();
  }
};

// The routine of every code, as the menu's commands are documented.
const std::map<int, std::string> kRoutines = {
    {50, "RunHatchClearing"},
    {51, "HatchSelection(0)"},
    {52, "HatchSelection(1)"},
    {53, "HatchSelection(2)"},
    {54, "HatchSelection(3)"},
    {55, "ReverseMarkedContours"},
    {56, "RunContourOutlineCommand"},
    {57, "RunArray(0)"},
    {58, "RunArray(1)"},
    {59, "RunSplitAtCrossingsCommand"},
    {60, "MirrorSelectionCommand"},
    {61, "MirrorSelectionAboutLine"},
    {62, "RotateSelectionCommand"},
    {63, "RunTransformDrag(5,0)"},
    {66, "ScalePopup"},
    {67, "MovePopup(0)"},
    {68, "MovePopup(1)"},
    {69, "DeleteSelection"},
    {70, "RepeatInwardOutlines"},
    {71, "OffsetSelectionWithTool(1)"},
    {72, "OffsetSelectionWithTool(3)"},
    {73, "OffsetSelectionWithTool(5)"},
    {74, "OutlineSelectionWithTool(1)"},
    {75, "MoveSelectionToLayer(0)"},
    {76, "MoveSelectionToLayer(1)"},
    {77, "RunSaveWithReferencePoint"},
    {78, "RunCircularCopy"},
    {700, "RunMillingPathCommand"},
    {701, "RunContourOffsetPathCommand"},
    {703, "AlignSelectionToContour"},
    {704, "OffsetSelectionInSmallSteps"},
    {705, "RunRadiusCompensationCommand"},
    {706, "ArrayPopup"},
    {707, "LinearZCoursePopup"},
    {708, "ApplyLinearZCourse"},
    {709, "RunInlayMenu"},
    {710, "RunLaserFillCommand"},
    {711, "RunSidewaysOffsetCommand"},
    {712, "RunOutlineSelection"},
    {713, "RunInlayWithClearing"},
    {797, "RunContourOffsetPathCommand"},
    {798, "RunContourPathCommand"},
    {799, "InsertVectorFile"},
};
// Routines built elsewhere, seen through the dispatcher only; every other
// routine is still a stand-in, which names itself when it runs.
bool IsBuilt(const std::string& routine) {
  return routine == "ReverseMarkedContours" || routine == "RunSplitAtCrossingsCommand" ||
         routine == "DeleteSelection" || routine == "AlignSelectionToContour" ||
         routine == "RunRadiusCompensationCommand" || routine == "RunSidewaysOffsetCommand" ||
         routine == "RunMillingPathCommand" || routine == "RunOutlineSelection" || routine == "RunArray(0)" ||
         routine == "RunArray(1)" || routine == "MirrorSelectionCommand" || routine == "MirrorSelectionAboutLine" ||
         routine == "RotateSelectionCommand" || routine == "RunTransformDrag(5,0)" || routine == "RunCircularCopy" ||
         routine == "ArrayPopup" || routine.starts_with("HatchSelection") || routine == "ScalePopup" ||
         routine.starts_with("MovePopup") || routine == "RepeatInwardOutlines" ||
         routine.starts_with("OffsetSelectionWithTool") || routine.starts_with("OutlineSelectionWithTool") ||
         routine.starts_with("MoveSelectionToLayer") || routine == "OffsetSelectionInSmallSteps" ||
         routine == "InsertVectorFile" ||
         routine == "RunContourOffsetPathCommand" || routine == "RunContourPathCommand" ||
         routine == "RunInlayMenu" || routine == "RunInlayWithClearing" || routine == "RunHatchClearing" ||
         routine == "RunLaserFillCommand" || routine == "RunContourOutlineCommand" ||
         routine == "RunSaveWithReferencePoint" || routine == "LinearZCoursePopup" || routine == "ApplyLinearZCourse";
}
bool RunsWithoutSelection(int code) { return code == 50 || code == 710 || code == 713 || code >= 791; }

std::vector<int> AllCodes() {
  std::vector<int> codes;
  for (int c = 50; c <= 80; ++c) codes.push_back(c);
  for (int c = 700; c <= 799; ++c) codes.push_back(c);
  return codes;
}

TEST_F(MillingDispatchTest, EveryCodeWithASelectionReachesItsRoutine) {
  for (int code : AllCodes()) {
    SCOPED_TRACE(code);
    Select(kOpenLine);
    Run(code, "");
    const auto it = kRoutines.find(code);
    const std::string expected = it == kRoutines.end() ? "" : it->second;
    EXPECT_EQ(std::string(MillingCommandRun), expected);
    EXPECT_TRUE(expected.empty() || IsBuilt(expected)) << "a routine that is not built";
    ErrorCode = 0;
  }
}

TEST_F(MillingDispatchTest, OutlineReplacesTheSelectionByItsOutlineAtTwo) {
  // A counter-clockwise 10 mm square: its outline at 2 mm with round
  // corners, 100 + 4 x 10 x 2 + 4 pi in area; one undo step.
  Select({Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)});
  ReleaseUndoSlots();
  InitUndoSlots();
  Run(712, "");
  EXPECT_EQ(std::string(MillingCommandRun), "RunOutlineSelection");
  const std::vector<TVectorRecord> out = ReadRecords(kVectorStoreName);
  ASSERT_GT(out.size(), 8u);
  double area = 0, least = 1e30;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(int(out[i].type), i == 0 ? 11 : 10) << "one contour";
    const double x = out[i].x, y = out[i].y;
    least = std::min(least, std::hypot(std::max({-x, 0.0, x - 10}), std::max({-y, 0.0, y - 10})));
    if (i + 1 < out.size()) area += x * out[i + 1].y - double(out[i + 1].x) * y;
  }
  EXPECT_NEAR(area / 2, 100 + 80 + 4 * std::acos(-1.0), 0.01);
  EXPECT_GT(least, 2 - 0.001);
  EXPECT_NE(UndoSlots[0].size, 0) << "the undo step was taken";
}

// The outline (menu entry 56) that the layer cannot take whole: the layer is
// as it was, the marking stays, and the short write is said. With room on
// the disk the same command puts the outline in the layer.
TEST_F(MillingDispatchTest, AnOutlineTheLayerCannotTakeWholeLeavesLayerAndMarking) {
  const std::vector<TVectorRecord> kept = {Rec(11, 30, 0), Rec(10, 40, 0)};
  const std::string layer = GetCurrentLayerFileName();
  // A first run measures what the command writes; the second gets room for
  // all but half of the outline's records.
  Select(kSquare);
  WriteRecords(layer, kept);
  plat::gDiskBytesLeft = int64_t(1) << 40;
  Run(56, "key Enter\n");
  const int64_t written = (int64_t(1) << 40) - plat::gDiskBytesLeft;
  plat::gDiskBytesLeft = -1;
  const std::vector<TVectorRecord> whole = ReadRecords(layer);
  ASSERT_GT(whole.size(), kept.size() + 8) << "the outline arrived";
  EXPECT_TRUE(ReadRecords(kVectorStoreName).size() <= 1) << "the marking went into the outline";
  const int64_t outline = int64_t(whole.size() - kept.size()) * int64_t(sizeof(TVectorRecord));

  Select(kSquare);
  WriteRecords(layer, kept);
  const size_t seen = Transcript().size();
  plat::gDiskBytesLeft = written - outline / 2;
  Run(56, "key Enter\nkey Enter\n");
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(ReadRecords(layer).size(), kept.size()) << "no part of the outline stays in the layer";
  EXPECT_EQ(ReadRecords(kVectorStoreName).size(), kSquare.size()) << "the marking stays";
  const std::string told = Transcript().substr(seen);
  EXPECT_NE(told.find("Schreibfehler"), std::string::npos) << told;
}

// Commands of the menu that append to the current layer, on a disk that
// cannot take all they write: the layer is as it was, the marking stays, and
// the short write is said once. With room on the disk the same command puts
// its result in the layer.
TEST_F(MillingDispatchTest, ALayerAppendThatFallsShortLeavesLayerAndMarking) {
  // The mirror popup's first entry (the left edge), clicked.
  TPopupList mirror;
  InitPopupList(mirror);
  mirror.x = kMouse;
  mirror.y = kMouse - 32;
  mirror.title = GetMessageText(1308, -39);
  FillMirrorPopup(mirror);
  const TPopupLayout at = LayOutPopupList(mirror, 21, 2);
  const std::string mirrorLeft = "click " + std::to_string(at.left + 40) + " " + std::to_string(at.top + 38) + " left\n";
  struct TCase {
    const char* name;
    int code;
    std::string script;
    bool appendsFirst;  // the layer append is the command's first write
  } cases[] = {
      {"outline", 56, "key Enter\n", false},
      {"mirror, the original kept", 60, mirrorLeft + "key n\n", true},
      {"milling path along the contours", 700, "key F1\n", false},
      {"hatch clearing", 50, uitest::Paced("key F1\n"), false},
  };
  const std::vector<TVectorRecord> kept = {Rec(11, 30, 0), Rec(10, 40, 0)};
  const std::string layer = GetCurrentLayerFileName();
  TMillingPathSettings path = MakeDefaultMillingPathSettings();
  path.kind = kPathAlongContours;
  path.layer = CurrentLayer;
  path.tool = 0;  // no header is written: the tool only fills the forms
  path.deleteSources = 'J';
  path.writeHeader = 'N';
  THatchSettings hatch{};
  ReadHatchSettings(hatch);
  hatch.spacing = 1.0f;
  hatch.safety = 0.5f;
  hatch.angle = 0.0f;
  hatch.inside = 1;
  hatch.clearing = 0;
  hatch.blockWise = 0;
  hatch.oneWay = 0;
  hatch.contour = 'J';
  hatch.directions = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMillingPathSettings(path);
    WriteHatchSettings(hatch);
    // A first run measures what the command writes; the second gets room
    // for half of what it adds to the layer (and all it writes before).
    Select(kSquare);
    WriteRecords(layer, kept);
    plat::gDiskBytesLeft = int64_t(1) << 40;
    Run(c.code, c.script);
    const int64_t written = (int64_t(1) << 40) - plat::gDiskBytesLeft;
    plat::gDiskBytesLeft = -1;
    const size_t grown = ReadRecords(layer).size();
    ASSERT_GT(grown, kept.size()) << "the command appends to the layer";
    const int64_t added = int64_t(grown - kept.size()) * int64_t(sizeof(TVectorRecord));

    WriteMillingPathSettings(path);
    WriteHatchSettings(hatch);
    Select(kSquare);
    WriteRecords(layer, kept);
    const size_t seen = Transcript().size();
    plat::gDiskBytesLeft = c.appendsFirst ? added / 2 : written - added / 2;
    Run(c.code, c.script + "key Enter\n");
    plat::gDiskBytesLeft = -1;
    const std::vector<TVectorRecord> after = ReadRecords(layer);
    EXPECT_EQ(after.size(), kept.size()) << "no part of the result stays in the layer";
    for (size_t i = 0; i < std::min(after.size(), kept.size()); ++i) EXPECT_EQ(after[i].x, kept[i].x);
    EXPECT_EQ(ReadRecords(kVectorStoreName).size(), kSquare.size()) << "the marking stays";
    EXPECT_NE(StoreHoldsData, 0);
    const std::string told = Transcript().substr(seen);
    const size_t first = told.find("Schreibfehler");
    EXPECT_NE(first, std::string::npos) << told;
    EXPECT_EQ(told.find("Schreibfehler", first + 1), std::string::npos) << "said once: " << told;
    ErrorCode = 0;
  }
}

TEST_F(MillingDispatchTest, WithoutASelectionOnlyTheSelfCheckingCodesRun) {
  // Nothing marked and an empty current layer: the check says so and ends
  // the command before its routine.
  for (int code : AllCodes()) {
    SCOPED_TRACE(code);
    Select({});
    Run(code, "");
    const auto it = kRoutines.find(code);
    const std::string expected = it == kRoutines.end() || !RunsWithoutSelection(code) ? "" : it->second;
    EXPECT_EQ(std::string(MillingCommandRun), expected);
    ErrorCode = 0;
  }
}

TEST_F(MillingDispatchTest, CompensationRefusesAWidthBelowTheLeastAtOk) {
  // Below 0.0005 the popup refuses OK and stays open. From 0.0005 the
  // command runs (undo step, compensation, block 32 written), but under
  // 0.001 the compensation appends nothing, and the user is told so.
  struct TCase {
    float width;
    bool popupStays;
    bool toldTooSmall;
    bool appended;
  } cases[] = {
      {0.0004f, true, true, false},
      {0.0005f, false, true, false},
      {0.0009f, false, true, false},
      {0.5f, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.width);
    Select(kSquare);
    PutSettings(c.width, 1, 1, 1);
    ReleaseUndoSlots();
    InitUndoSlots();
    for (int n = 0; n <= HighestLayer; ++n) WriteRecords(BuildLayerBareName(n), {});
    const size_t seen = Transcript().size();
    // The side toggled, then OK; the message box answered, a popup that
    // stays left with Esc.
    Run(kRadiusCompensationCommand, CompensationEntry(2) + CompensationEntry(5) + (c.toldTooSmall ? "key Enter\n" : "") +
                                        (c.popupStays ? "key Esc\n" : ""));
    const std::string transcript = Transcript().substr(seen);
    EXPECT_EQ(transcript.find("Breite zu klein") != std::string::npos, c.toldTooSmall) << transcript;
    EXPECT_EQ(Settings().compensationSide, c.popupStays ? 1 : 0) << "block 32 is written only at an accepted OK";
    EXPECT_EQ(UndoSlots[0].size != 0, !c.popupStays) << "an accepted OK takes its undo step";
    EXPECT_EQ(ReadRecords(GetCurrentLayerFileName()).empty(), !c.appended);
    if (!c.appended) {
      EXPECT_EQ(ReadRecords(kVectorStoreName).size(), kSquare.size()) << "the store stays";
    }
  }
}

TEST_F(MillingDispatchTest, CompensationAppendsTheOffsetAndEmptiesTheStore) {
  Select(kSquare);
  PutSettings(1.5f, 1, 1, 0);
  Run(kRadiusCompensationCommand, CompensationEntry(5));
  const std::vector<TVectorRecord> layer = ReadRecords(GetCurrentLayerFileName());
  ASSERT_GE(layer.size(), 5u);
  float low = 1e9f, high = -1e9f;
  for (const TVectorRecord& r : layer) {
    const float x = r.x;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  EXPECT_NEAR(low, -1.5f, 0.02f) << "outside the square";
  EXPECT_NEAR(high, 11.5f, 0.02f);
  EXPECT_EQ(layer.front().type, 11);
  EXPECT_EQ(StoreHoldsData, 0);
  EXPECT_TRUE(ReadRecords(kVectorStoreName).empty());
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(MillingDispatchTest, CompensationEscKeepsBlock32) {
  Select(kSquare);
  PutSettings(2.0f, 1, 1, 1);
  Run(kRadiusCompensationCommand, CompensationEntry(2) + CompensationEntry(3) + CompensationEntry(4) + "key Esc\n");
  const TMillingPathSettings s = Settings();
  EXPECT_EQ(s.compensationSide, 1);
  EXPECT_EQ(s.compensationCorner, 1);
  EXPECT_EQ(s.compensationKeep, 1);
  EXPECT_TRUE(ReadRecords(GetCurrentLayerFileName()).empty());
  EXPECT_EQ(ReadRecords(kVectorStoreName).size(), kSquare.size());
}

TEST_F(MillingDispatchTest, CompensationOfAnOpenContourIsRefused) {
  Select(kOpenLine);
  PutSettings(1.0f, 1, 1, 1);
  Run(kRadiusCompensationCommand, "key Enter\n" + CompensationEntry(5));
  EXPECT_NE(Transcript().find("Nur geschlossene Konturen"), std::string::npos);
  EXPECT_TRUE(ReadRecords(GetCurrentLayerFileName()).empty()) << "no popup ran after the message";
  EXPECT_EQ(ReadRecords(kVectorStoreName).size(), kOpenLine.size());
}

TEST_F(MillingDispatchTest, SidewaysOffsetOfClosedContoursRunsOnlyWhenConfirmed) {
  // After the answer the script clicks OK of the popup: only a popup that
  // was shown can append anything.
  for (const char* answer : {"key n\n", "key y\n"}) {
    SCOPED_TRACE(answer);
    Select(kSquare);
    WriteRecords(GetCurrentLayerFileName(), {});
    PutSettings(1.0f, 1, 1, 1);
    Run(kSidewaysOffsetCommand, answer + SidewaysEntry(4));
    EXPECT_NE(Transcript().find("Alle Konturen sind geschlossen"), std::string::npos);
    const size_t layer = ReadRecords(GetCurrentLayerFileName()).size();
    if (answer[4] == 'n') {
      EXPECT_EQ(layer, 0u);
      EXPECT_EQ(ReadRecords(kVectorStoreName).size(), kSquare.size());
      EXPECT_EQ(StoreHoldsData, 1);
    } else {
      EXPECT_GT(layer, kSquare.size()) << "the offset and the kept sources";
    }
  }
}

TEST_F(MillingDispatchTest, SidewaysOffsetGoesToTheChosenSideAndKeepsOrDropsTheSources) {
  // The line runs along +x: right of it is y < 0.
  struct TCase {
    uint8_t side, keep;
    float y;
  } cases[] = {{1, 0, -2.0f}, {0, 0, 2.0f}, {1, 1, -2.0f}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.side) * 10 + c.keep);
    Select(kOpenLine);
    WriteRecords(GetCurrentLayerFileName(), {});
    PutSettings(2.0f, c.side, 1, c.keep);
    Run(kSidewaysOffsetCommand, SidewaysEntry(4));
    const std::vector<TVectorRecord> layer = ReadRecords(GetCurrentLayerFileName());
    std::vector<TVectorRecord> offsets, sources;
    for (const TVectorRecord& r : layer) {
      if (r.type != 10 && r.type != 11) continue;
      (std::fabs(r.y) < 1e-4f ? sources : offsets).push_back(r);
    }
    ASSERT_FALSE(offsets.empty());
    for (const TVectorRecord& r : offsets) EXPECT_NEAR(float(r.y), c.y, 1e-3f) << float(r.x);
    EXPECT_EQ(sources.size(), c.keep ? kOpenLine.size() : 0u);
    EXPECT_EQ(StoreHoldsData, 0) << "the store is emptied either way";
    EXPECT_TRUE(ReadRecords(kVectorStoreName).empty());
    EXPECT_EQ(float(Settings().compensationWidth), 2.0f);
  }
}

// An offset that makes nothing (a path without length) never takes the
// sources with it, whatever the keep-sources flag says.
TEST_F(MillingDispatchTest, SidewaysOffsetThatMakesNothingKeepsTheSources) {
  const std::vector<TVectorRecord> point = {Rec(11, 5, 5), Rec(10, 5, 5)};
  Select(point);
  WriteRecords(GetCurrentLayerFileName(), {});
  PutSettings(2.0f, 1, 1, 0);
  Run(kSidewaysOffsetCommand, SidewaysEntry(4));
  const std::vector<TVectorRecord> layer = ReadRecords(GetCurrentLayerFileName());
  ASSERT_EQ(layer.size(), point.size());
  for (size_t i = 0; i < point.size(); ++i) {
    EXPECT_EQ(layer[i].type, point[i].type);
    EXPECT_EQ(float(layer[i].x), 5.0f);
    EXPECT_EQ(float(layer[i].y), 5.0f);
  }
}

TEST_F(MillingDispatchTest, SidewaysOffsetBelowTheLeastDistanceKeepsThePopupOpen) {
  Select(kOpenLine);
  PutSettings(0.0004f, 1, 1, 0);
  Run(kSidewaysOffsetCommand, SidewaysEntry(4) + "key Enter\nkey Esc\n");
  EXPECT_NE(Transcript().find("Breite zu klein"), std::string::npos);
  EXPECT_TRUE(ReadRecords(GetCurrentLayerFileName()).empty());
  EXPECT_EQ(ReadRecords(kVectorStoreName).size(), kOpenLine.size());
}

}  // namespace

namespace {

// The width typed into the popup's width entry is the one the offset is made
// at and the one block 32 keeps (the packed field goes through the spin
// popup as an aligned copy).
TEST_F(MillingDispatchTest, TheWidthTypedInThePopupMakesTheOffset) {
  struct TCase {
    int code;
    std::vector<TVectorRecord> selection;
    std::string script;  // the width entry, the typed width, OK
  };
  const TCase cases[] = {
      {kRadiusCompensationCommand, kSquare,
       CompensationEntry(1) + "text 1.5\nkey Enter\nwait 50\n" + CompensationEntry(5)},
      {kSidewaysOffsetCommand, kOpenLine, SidewaysEntry(1) + "text 1.5\nkey Enter\nwait 50\n" + SidewaysEntry(4)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    Select(c.selection);
    WriteRecords(GetCurrentLayerFileName(), {});
    PutSettings(0.5f, 1, 1, 0);
    Run(c.code, c.script);
    EXPECT_EQ(float(Settings().compensationWidth), 1.5f);
    const std::vector<TVectorRecord> layer = ReadRecords(GetCurrentLayerFileName());
    ASSERT_FALSE(layer.empty());
    float low = 1e9f;
    for (const TVectorRecord& r : layer) low = std::min(low, float(r.y));
    EXPECT_NEAR(low, -1.5f, 0.02f) << "outside the square, right of the line along +x";
  }
}

}  // namespace

}  // namespace milling_dispatch_test
