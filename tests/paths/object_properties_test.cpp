// Machining properties of the marked objects: the menu's states and marks,
// the hole properties on point objects, the value texts and their reader,
// and the property section of the drawing files.
#include "paths/object_properties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "paths_test_support.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "model/layer_files.h"
#include "model/property_exchange.h"
#include "model/vector_store.h"
#include "view/curves_to_lines.h"
#include "ui/paced_script.h"
#include "ui/popup_list.h"
#include "frame/main_window.h"
#include "frame/param_file.h"

namespace object_properties_test {

namespace {

// Brace initialisation fixes the field order as type, x, y, z. What the last three mean depends on
// the type: for line points x and y are a position, for arcs (type 13) they are radius and start
// angle, with the sweep in z.
TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

std::vector<TVectorRecord> Circle(float cx, float cy, float r) { return pathstest::Circle36(cx, cy, r); }

// A contour of five records, closed because the last point repeats the start. With y upwards it
// runs counter-clockwise, and only the start record carries the mark. The fixed length matters to
// tests that index by contour: appended squares start at 0, 5 and 10.
std::vector<TVectorRecord> Square(float x, float y, float mark = 0) {
  return {Rec(11, x, y, mark), Rec(10, x + 10, y), Rec(10, x + 10, y + 10), Rec(10, x, y + 10), Rec(10, x, y)};
}

// The menu as it was filled, and the entry the script picks.
TPopupList SeenMenu;
// Counts from 1, while SeenMenu.states counts from 0, so entry 2 is states[1]. Zero picks nothing
// and makes SeeMenu close the menu with a right click.
int PickEntry = 0;
// Non-owning pointer to the fixture's screen, needed because the menu hook is a plain function
// without access to the fixture. It is valid only between SetUp and TearDown.
pathstest::TRecordScreen* MenuScreen = nullptr;

// Installed as ObjectPropertyMenuHook. The click position follows from the layout of the filled
// list, so the script can't be written before the menu runs; it is built here instead. The layout
// is done on a copy, which leaves SeenMenu as the list was handed over.
void SeeMenu(const TPopupList& list) {
  SeenMenu = list;
  TPopupList copy = list;
  const TPopupLayout l = LayOutPopupList(copy, 21, 2);
  // The row step of 21 must agree with the 21 given to LayOutPopupList. Entry 1 is clicked at top
  // + 38, entry 2 at top + 59.
  const int y = l.top + 4 + 24 + (PickEntry - 1) * 21 + 10;
  const std::string click = PickEntry > 0 ? "click " + std::to_string(l.right - 12) + " " + std::to_string(y) + "\n"
                                          : "click " + std::to_string(l.right - 12) + " " + std::to_string(l.top + 40) +
                                                " right\n";
  // The click comes first, then whatever Menu put into rest.txt, so the test's own keys reach the
  // dialogs that follow the pick.
  MenuScreen->UseScript(click + MenuScreen->ReadFile("rest.txt"));
}

// Gives each test a fresh screen with its own files, an empty layer 0 and an empty property store.
// The program state involved is global, so SetUp assigns it anew instead of relying on what an
// earlier test left.
class ObjectProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<pathstest::TRecordScreen>();
    MenuScreen = screen_.get();
    InitDataFileSlots();
    HighestLayer = 3;
    CurrentLayer = 0;
    ErrorCode = 0;
    screen_->Write("Layer0.TMP", {});
    CreateEmptyPropertyStore();
    ObjectPropertyMenuHook = SeeMenu;
  }
  void TearDown() override {
    // The hook outlives the fixture. An empty one replaces SeeMenu, which would otherwise use
    // MenuScreen after it has become null. The data file slots are closed while the screen still
    // exists.
    ObjectPropertyMenuHook = [](const TPopupList&) {};
    CloseOpenDataFileSlots();
    MenuScreen = nullptr;
    screen_.reset();
    ErrorCode = 0;
  }
  // Writes the marked objects as the program would find them. File and flag belong together: the
  // records are in the file, and StoreHoldsData says that there are some.
  void Store(const std::vector<TVectorRecord>& records) {
    screen_->Write(kVectorStoreName, records);
    StoreHoldsData = 1;
  }
  // Runs the menu, picks entry (0: none) and then follows the script.
  void Menu(int entry, const std::string& then = "") {
    // PickEntry and rest.txt must be in place before the menu runs, because SeeMenu reads both
    // from inside RunObjectPropertyMenu. The temporary stream closes at the end of its statement,
    // so the text is on disk by then.
    PickEntry = entry;
    std::ofstream(screen_->Dir() / "rest.txt") << then;
    // Only a start script: SeeMenu replaces it as soon as the menu has been filled.
    uitest::NewScript(*screen_, "wait 1\n");
    RunObjectPropertyMenu();
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  std::vector<TVectorRecord> Layer() const { return screen_->Read("Layer0.TMP"); }
  std::string StoreText() const { return screen_->ReadFile(kPropertyStoreName); }

  std::unique_ptr<pathstest::TRecordScreen> screen_;
};

TEST_F(ObjectProperties, AClosedAndAnOpenContourAreNoInsideCutOut) {
  auto both = Square(0, 0);
  // Three points that end at (30, 5) and not at their start (20, 0), so this second contour is
  // open. One open contour is enough to refuse the mark for the closed square too.
  for (const auto& r : {Rec(11, 20, 0), Rec(10, 30, 0), Rec(10, 30, 5)}) both.push_back(r);
  Store(both);
  Menu(1, "key Enter\n");
  EXPECT_NE(Transcript().find("Nur geschlossene Konturen"), std::string::npos) << Transcript();
  const auto kept = screen_->Read(kVectorStoreName);
  ASSERT_EQ(kept.size(), both.size()) << "nothing re-oriented or dropped";
  // A start with z 0 carries no mark, so the refusal must leave even the closed contour untouched.
  for (const auto& r : kept) EXPECT_EQ(float(r.z), 0.0f);
}

TEST_F(ObjectProperties, OutsideCutOutMarksEveryContourStartAndGoesBackIntoTheLayer) {
  auto two = Square(0, 0);
  const auto other = Square(20, 0);
  two.insert(two.end(), other.begin(), other.end());
  Store(two);
  Menu(2);
  const auto layer = Layer();
  int starts = 0;
  for (const auto& r : layer)
    if (r.type == kRecContourStart) {
      ++starts;
      EXPECT_EQ(float(r.z), -2.0f);
    }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(StoreHoldsData, 0);
  // The menu shows the mark as current next time.
  Store(layer);
  // Opens the menu without picking, just to capture its states: 1 is the current entry, 2 an
  // available one, 3 one that can't be used.
  Menu(0);
  EXPECT_EQ(SeenMenu.states[1], 1);
  EXPECT_EQ(SeenMenu.states[0], 2);
}

// The area of each contour along its drawn shape: positive counter-clockwise.
std::vector<double> DrawnTurns(const std::vector<TVectorRecord>& records) {
  std::vector<double> areas;
  // Arcs have to become lines first, since an arc record's x and y are radius and angle and would
  // spoil the area sum.
  const std::vector<TVectorRecord> lines = ConvertRecordsToLines(records);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].type == kRecContourStart) areas.push_back(0.0);
    // A start record adds no edge, so the jump from one contour to the next isn't counted. The
    // other two conditions protect lines[i - 1] and areas.back().
    if (i == 0 || lines[i].type == kRecContourStart || areas.empty()) continue;
    const TVectorRecord& a = lines[i - 1];
    const TVectorRecord& b = lines[i];
    // Shoelace sum over the edges. For Square(0, 0) the four edges give 0, 50, 50 and 0, so +100;
    // run backwards it gives -100. The closing edge isn't added, so a contour must end on its
    // start point.
    areas.back() += (double(a.x) * b.y - double(b.x) * a.y) / 2;
  }
  return areas;
}

int CountType(const std::vector<TVectorRecord>& records, uint8_t type) {
  return int(std::count_if(records.begin(), records.end(), [type](const TVectorRecord& r) { return r.type == type; }));
}

// The cut-out marks turn the contours by their nesting along their drawn
// shape (inside: the outline counter-clockwise, a hole clockwise; outside
// the other way) and keep their arcs: a rectangle with a rounded corner
// round a circle drawn as one arc, each drawn either way.
TEST_F(ObjectProperties, CutOutMarksTurnContoursAlongTheirArcsAndKeepThem) {
  const pathstest::TProgramArcSampling sampling;
  const float pi = float(M_PI);
  // The corner arc has radius 5, start angle 0 and sweep pi/2. It begins at (20, 15), which puts
  // its centre at (15, 15) and its end at (15, 20). outlineRight runs the same shape backwards,
  // from angle pi/2 with sweep -pi/2.
  const std::vector<TVectorRecord> outlineLeft = {Rec(11, 0, 0),  Rec(10, 20, 0), Rec(10, 20, 15),
                                                  Rec(13, 5, 0, pi / 2), Rec(10, 0, 20), Rec(10, 0, 0)};
  const std::vector<TVectorRecord> outlineRight = {Rec(11, 0, 0),  Rec(10, 0, 20), Rec(10, 15, 20),
                                                   Rec(13, 5, pi / 2, -pi / 2), Rec(10, 20, 0), Rec(10, 0, 0)};
  // The start (13, 10) lies at angle 0 of a radius 3 circle, so the centre is (10, 10), inside the
  // outline. That nesting makes it the hole.
  const std::vector<TVectorRecord> circleLeft = {Rec(11, 13, 10), Rec(13, 3, 0, 2 * pi)};
  const std::vector<TVectorRecord> circleRight = {Rec(11, 13, 10), Rec(13, 3, 0, -2 * pi)};
  const struct {
    const char* what;
    std::vector<TVectorRecord> outline, circle;
  } drawings[] = {{"both counter-clockwise", outlineLeft, circleLeft},
                  {"both clockwise", outlineRight, circleRight},
                  {"outline clockwise, circle counter-clockwise", outlineRight, circleLeft}};
  const struct {
    int entry;
    float mark;
    double outlineSign;  // the hole turns the other way
  } marks[] = {{1, -1.0f, 1.0}, {2, -2.0f, -1.0}};
  for (const auto& d : drawings) {
    for (const auto& m : marks) {
      SCOPED_TRACE(testing::Message() << d.what << ", entry " << m.entry);
      // Each case on a screen of its own, as the first.
      TearDown();
      // The framework has already called SetUp once, so each round tears down before setting up
      // again. The framework's final TearDown then matches the last SetUp of the loop.
      SetUp();
      std::vector<TVectorRecord> store = d.outline;
      store.insert(store.end(), d.circle.begin(), d.circle.end());
      Store(store);
      Menu(m.entry);
      const auto layer = Layer();
      EXPECT_EQ(CountType(layer, kRecArc), 2) << "the arcs stay arcs";
      // All four line points belong to the outline; the circle consists of a start and an arc
      // only. A higher count would mean that an arc had been broken into lines.
      EXPECT_EQ(CountType(layer, kRecLinePoint), 4);
      ASSERT_EQ(CountType(layer, kRecContourStart), 2);
      for (const TVectorRecord& r : layer) {
        if (r.type == kRecContourStart) {
          EXPECT_EQ(float(r.z), m.mark);
        }
      }
      const std::vector<double> turns = DrawnTurns(layer);
      ASSERT_EQ(turns.size(), 2u);
      // The outline (400 less a corner) and the circle keep their areas.
      EXPECT_NEAR(turns[0] * m.outlineSign, 400 - 25 + 25 * M_PI / 4, 0.5);
      // The hole must have the opposite sign. For entry 1 the outline comes to about +394.6 and
      // the circle to about -28.3; for entry 2 both signs swap. The tolerances allow for chords
      // cutting off a little of each arc.
      EXPECT_NEAR(-turns[1] * m.outlineSign, 9 * M_PI, 0.3);
    }
  }
}

TEST_F(ObjectProperties, ThreeCirclesDrilledBecomeSixRecordsWithTheirOwnNumbers) {
  auto three = Circle(10, 10, 3);
  for (float x : {30.0f, 50.0f}) {
    const auto more = Circle(x, 20, 3);
    three.insert(three.end(), more.begin(), more.end());
  }
  Store(three);
  // The dialog takes a diameter: the 6 typed here is stored as the radius 3.000, which is what
  // v[0] and the BOHRUN line show below.
  uitest::NewScript(*screen_, "text 6\nkey Enter\nkey F1\n");
  AssignHoleProperty(kHoleDrilling);
  const auto layer = Layer();
  // Each 36-sided circle shrinks to a start and one line point, both at its centre, hence two
  // records per hole.
  ASSERT_EQ(layer.size(), 6u);
  const float xs[3] = {10, 30, 50};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(int(layer[2 * i].type), 11);
    EXPECT_EQ(int(layer[2 * i + 1].type), 10);
    EXPECT_NEAR(float(layer[2 * i].x), xs[i], 1e-3);
    // The start's z holds the object number in coded form. Numbers are given in the order of the
    // contours, here 1, 2 and 3.
    EXPECT_EQ(DecodeObjectNumberFromZ(float(layer[2 * i].z)), i + 1);
    TPropertyKind kind = 0;
    float v[4];
    ReadMachiningProperty(layer[2 * i].z, kind, v);
    EXPECT_EQ(kind, kKindDrillHole);
    EXPECT_FLOAT_EQ(v[0], 3.0f);
  }
  EXPECT_NE(StoreText().find("BOHRUN    3.000"), std::string::npos) << StoreText();
}

// A hole goes to the centre of the circle as it is drawn, whatever records
// draw it: a full arc record (the arc form of the circle command), 3D
// points, or a contour that begins with a type-27 start. None is lost.
TEST_F(ObjectProperties, AHoleGoesToTheCentreOfEveryFormOfCircle) {
  std::vector<TVectorRecord> points3d = Circle(30, 20, 3);
  for (TVectorRecord& r : points3d)
    if (r.type == kRecLinePoint) r.type = kRec3DPoint;
  std::vector<TVectorRecord> alt = Circle(50, 20, 3);
  alt.front().type = kRecAltContourStart;
  const struct TCase {
    const char* what;
    std::vector<TVectorRecord> store;
    float x, y;
    float within;  // an arc's centre comes from its sampled points
  } cases[] = {
      {"a full arc record", {Rec(11, 13, 10), Rec(kRecArc, 3, 0, float(2 * M_PI)), Rec(10, 13, 10)}, 10, 10, 0.03f},
      {"3D points", points3d, 30, 20, 1e-3f},
      {"a type-27 start", alt, 50, 20, 1e-3f},
  };
  // Arcs are sampled at the program's usual resolution (15 degree steps).
  const float keptRate = ArcPointsPerRadian;
  // This rate is global and is put back after the loop. The checks inside therefore use EXPECT and
  // continue; an ASSERT would leave the test early and pass the changed rate on to later tests.
  ArcPointsPerRadian = ArcPointsPerRadianOf(0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Finished holes go into the layer, so layer and property store are emptied for each case.
    // Otherwise the count of two records would include the holes of the case before.
    screen_->Write("Layer0.TMP", {});
    CreateEmptyPropertyStore();
    Store(c.store);
    uitest::NewScript(*screen_, "text 6\nkey Enter\nkey F1\n");
    AssignHoleProperty(kHoleDrilling);
    const auto layer = Layer();
    EXPECT_EQ(layer.size(), 2u);
    if (layer.size() != 2u) continue;
    EXPECT_EQ(int(layer[0].type), 11);
    EXPECT_NEAR(float(layer[0].x), c.x, c.within);
    EXPECT_NEAR(float(layer[0].y), c.y, c.within);
    EXPECT_NEAR(float(layer[1].x), c.x, c.within);
    EXPECT_NEAR(float(layer[1].y), c.y, c.within);
    TPropertyKind kind = 0;
    float v[4];
    ReadMachiningProperty(layer[0].z, kind, v);
    EXPECT_EQ(kind, kKindDrillHole);
  }
  ArcPointsPerRadian = keptRate;
}

TEST_F(ObjectProperties, SpiralDrillingOfTheSecondKindShowsAsCurrent) {
  // A point object: start and line point at the same place. It can take a hole directly, but has
  // no closed contour for a cut-out.
  Store({Rec(11, 5, 5), Rec(10, 5, 5)});
  uitest::NewScript(*screen_, "text 3.2\nkey Enter\ntext 0.5\nkey Enter\nkey F1\n");
  AssignHoleProperty(kHoleSpiralSecond);
  // The typed diameter 3.2 is stored as radius 1.6, the 0.5 unchanged, and the closing 2 tells the
  // second kind from the first.
  EXPECT_NE(StoreText().find("SPIRBO 1.6 0.5 2"), std::string::npos) << StoreText();
  Store(Layer());
  Menu(0);
  EXPECT_EQ(SeenMenu.states[6], 1) << "second kind current";
  EXPECT_EQ(SeenMenu.states[5], 2) << "first kind available";
  EXPECT_EQ(SeenMenu.states[0], 3) << "no closed contour: no cut-out";
}

TEST_F(ObjectProperties, ValueTextsAndTheirReader) {
  EXPECT_EQ(FormatHoleNumber(3.0f), "   3.000");
  // Hole numbers fill eight characters with three decimals. 123456.500 would need ten, so decimals
  // are dropped until it fits. Spiral numbers have no padding and no trailing zeros.
  EXPECT_EQ(FormatHoleNumber(123456.5f), "123456.5");
  EXPECT_EQ(FormatSpiralNumber(1.6f), "1.6");
  EXPECT_EQ(FormatSpiralNumber(2.0f), "2");
  EXPECT_EQ(FormatSpiralNumber(0.125f), "0.125");
  struct TCase {
    const char* line;
    TPropertyKind kind;
    float v[4];
  };
  const TCase cases[] = {
      {"TASCHE ", kKindPocket, {0, 0, 0, 0}},
      {"BOHRUN    1.600", kKindDrillHole, {1.6f, 0, 0, 0}},
      {"SPIRBO 1.6 0.5 2", kKindSpiralHole, {1.6f, 0.5f, 2, 0}},
      {"SENKUN    0.500    2.500   45.000    1.600", kKindCountersink, {0.5f, 2.5f, 45, 1.6f}},
      {"RELIEF 1 2 3", 0, {0, 0, 0, 0}},
      {"", 0, {0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    TPropertyKind kind = 1;
    // Kind and values start out non-zero, so the test notices if the reader leaves one unset.
    // Unknown words and an empty line must give kind 0 and four zeros as well.
    float v[4] = {9, 9, 9, 9};
    ParseMachiningLine(c.line, kind, v);
    EXPECT_EQ(kind, c.kind);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v[i], c.v[i]);
  }
}

TEST_F(ObjectProperties, NoObjectNumberAbove31999IsGivenOut) {
  // Occupies 31998, which leaves 31999 as the last number for three contours. New numbers follow
  // the highest one in use: 1 to 31997 are free here, yet the second and third contours get none.
  WriteObjectProperties(31998, TPropertyLines{"TASCHE "});
  auto three = Square(0, 0);
  for (float x : {20.0f, 40.0f}) {
    const auto more = Square(x, 0);
    three.insert(three.end(), more.begin(), more.end());
  }
  screen_->Write("OBJ.TMP", three);
  uitest::NewScript(*screen_, "key Enter\n");
  AssignPropertiesToContours("OBJ.TMP", "TASCHE", "", false);
  const auto out = screen_->Read("OBJ.TMP");
  ASSERT_EQ(out.size(), three.size());
  EXPECT_EQ(DecodeObjectNumberFromZ(float(out[0].z)), 31999);
  EXPECT_EQ(float(out[5].z), 0.0f) << "the second contour keeps its z";
  EXPECT_EQ(float(out[10].z), 0.0f);
  EXPECT_NE(Transcript().find("Keine freie Objektnummer"), std::string::npos) << Transcript();
  EXPECT_EQ(StoreText().find("#032000"), std::string::npos);
}

// --- the property section of the drawing files ---------------------------------------------------

class PropertySection : public ObjectProperties {
 protected:
  // Puts the section behind a four-byte head, so it spans offsets 4 to 4 + size. Binary mode keeps
  // the \r\n pairs, and so the offsets, exact. The number table must be allocated before reading
  // and stays allocated for the tests to inspect.
  void Load(const std::string& section, bool merge) {
    std::ofstream(screen_->Dir() / "DRAW.SLD", std::ios::binary) << "HEAD" << section;
    TFileRec f;
    AssignFileChecked(f, "DRAW.SLD");
    ResetFileChecked(f, 1, 0);
    AllocObjectNumberTable();
    ReadPropertySection(f, 4, int32_t(4 + section.size()), merge);
    CloseFileChecked(f);
  }
  // Frees the number table that Load or the test itself allocated, then lets the base fixture
  // clean up the rest.
  void TearDown() override {
    FreeObjectNumberTable();
    ObjectProperties::TearDown();
  }
};

TEST_F(PropertySection, ALoadWithoutMergeKeepsTheOldStoreAsBackup) {
  WriteObjectProperties(3, TPropertyLines{"TASCHE "});
  const std::string before = StoreText();
  Load("#000001\r\nBOHRUN    1.000\r\n", false);
  EXPECT_EQ(screen_->ReadFile(kPropertyBackupName), before);
  EXPECT_EQ(StoreText(), "#000001\r\nBOHRUN    1.000\r\n");
}

TEST_F(PropertySection, AMergeRenumbersATakenNumberAndKeepsAFreeOne) {
  WriteObjectProperties(7, TPropertyLines{"TASCHE "});
  // Object 8 last, a header without a line.
  Load("#000007\r\nBOHRUN    1.000\r\n#000008\r\n", true);
  ASSERT_NE(ObjectNumberTable, nullptr);
  // A header counts as an object even without a property line, so object 8 is listed too.
  ASSERT_EQ(ObjectNumberTable->count, 2);
  EXPECT_EQ(ObjectNumberTable->numbers[0], 7);
  // replacementOf is indexed by the number used in the drawing, not by the position in numbers:
  // numbers[0] is 7, and replacementOf[7] is 8.
  EXPECT_EQ(ObjectNumberTable->replacementOf[ObjectNumberTable->numbers[0]], 8) << "the next free number";
  EXPECT_EQ(ObjectNumberTable->numbers[1], 8);
  TPropertyLines line;
  ReadObjectPropertyLine(7, line);
  EXPECT_EQ(line.line, "TASCHE ") << "the store's own object 7 stays";
  ReadObjectPropertyLine(8, line);
  EXPECT_EQ(line.line, "BOHRUN    1.000");
}

// A damaged header line in a merged section is passed over: it names no
// object and does not become the line of the object before it.
TEST_F(PropertySection, ADamagedHeaderIsPassedOver) {
  // Because #x12 is skipped, the BOHRUN line after it still belongs to object 7. The store is
  // empty, so 7 and 9 are both free and keep their numbers.
  Load("#000007\r\n#x12\r\nBOHRUN    1.000\r\n#\r\n#000009\r\nTASCHE \r\n", true);
  ASSERT_NE(ObjectNumberTable, nullptr);
  ASSERT_EQ(ObjectNumberTable->count, 2);
  EXPECT_EQ(ObjectNumberTable->numbers[0], 7);
  EXPECT_EQ(ObjectNumberTable->numbers[1], 9);
  TPropertyLines line;
  ReadObjectPropertyLine(7, line);
  EXPECT_EQ(line.line, "BOHRUN    1.000");
  ReadObjectPropertyLine(9, line);
  EXPECT_EQ(line.line, "TASCHE ");
}

TEST_F(PropertySection, WrittenSectionReadsBack) {
  WriteObjectProperties(2, TPropertyLines{"SPIRBO 1.6 0.5 2"});
  WriteObjectProperties(5, TPropertyLines{});
  AllocObjectNumberTable();
  // An object number n is coded as z = -1000 - n, so -1002 is object 2 and -1005 object 5. The
  // repeated -1002 is written once; the cut-out mark -2 and the plain 0 name no object.
  for (float z : {-1002.0f, -1005.0f, -1002.0f, -2.0f, 0.0f}) CollectObjectNumber(z);
  std::string text;
  WritePropertySection(text);
  // Object 5 was stored without a line, so only its header is written.
  EXPECT_EQ(text, "#000002\r\nSPIRBO 1.6 0.5 2\r\n#000005\r\n");
}

}  // namespace

}  // namespace object_properties_test
