// The profile curve chooser and editor driven by scripts in the headless
// window: a standard name opens the first free SPIE name and OK writes it
// with its parameter records; OK without a change writes nothing; a changed
// value asks before replacing; cancel (button, right click, Esc) leaves
// block 45 and the file; a rising curve's file opened in a falling editor is
// refused with "Falscher Spiegelverlauf!"; a failed "save as" leaves the old
// file whole. Files are read back with numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "profile_test_support.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_tables.h"
#include "support/kept_globals.h"

namespace profile_curve_editor_test {

namespace {

using profiletest::CurveBytes;
using profiletest::ReadCurveWithNumpy;
using profiletest::TRec;

std::string ClickAt(const TBox& b, const char* button = "left") {
  const std::string at = std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2);
  return "move " + at + "\nclick " + at + " " + button + "\n";
}

class ProfileEditor : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    kept_.Keep(plat::gDiskBytesLeft);
    std::filesystem::create_directory(dir_ / "PROJECT");
    LayOutProfileEditor(layout_);
  }
  // One run of the chooser on the name with the script; the name it gives.
  std::string Choose(const std::string& name, int kind, const std::string& script) {
    Script(script);
    std::string n = name;
    ChooseProfileCurve(n, 255, TPreviewBox{}, kind);
    return n;
  }
  std::string Project(const std::string& bare) const { return ProjectFolder() + bare; }
  std::string ProjectFile(const std::string& bare) const { return Get("PROJECT/" + bare); }
  std::vector<TRec> Numpy(const std::string& bare, int recordSize) const {
    return ReadCurveWithNumpy(dir_ / "PROJECT" / bare, recordSize);
  }
  static std::vector<uint8_t> Block45() {
    std::vector<uint8_t> bytes(sizeof(TProfileCurveBlock));
    GetParamBlock(kProfileCurveBlock, bytes.data(), uint16_t(bytes.size()));
    return bytes;
  }
  static TProfileEditorValues ValuesOf(int kind) {
    TProfileCurveBlock block;
    ReadProfileCurveBlock(block);
    return *ProfileValuesOfKind(block, kind);
  }
  const TBox& Box(int i) const { return layout_.boxes[i]; }
  // Types a value into field (6 .. 10) and leaves it with Enter.
  std::string Type(int field, const std::string& value) const {
    return ClickAt(Box(field)) + "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
           "key Backspace\nkey Backspace\nkey Backspace\ntext " + value + "\nkey Enter\n";
  }
  int Count(const std::string& text) const {
    const std::string t = Transcript();
    int n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }

  torvtest::TKeptGlobals kept_;
  TProfileEditorLayout layout_;
};

constexpr int kCancel = 1, kOk = 2, kSaveAs = 3, kOpen = 4, kWidthField = 8, kPreview = 12;

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

// The parameter records and the curve of a written file.
void ExpectCurveFile(const std::vector<TRec>& recs, int startType, float marker, float endHeight, float width,
                     bool falling, const std::string& what) {
  ASSERT_GT(recs.size(), 6u) << what;
  EXPECT_EQ(recs[0].type, 135) << what;
  EXPECT_FLOAT_EQ(recs[0].x, 7) << what;
  EXPECT_FLOAT_EQ(recs[0].y, marker) << what;
  EXPECT_EQ(recs[1].type, 136) << what;
  EXPECT_FLOAT_EQ(recs[1].x, endHeight) << what;
  EXPECT_FLOAT_EQ(recs[1].y, width) << what;
  EXPECT_EQ(recs[2].type, startType) << what;
  EXPECT_EQ(recs[3].type, 139) << what;
  EXPECT_EQ(recs[4].type, 11) << what;
  for (size_t i = 5; i < recs.size(); ++i) EXPECT_EQ(recs[i].type, 10) << what << " " << i;
  EXPECT_NEAR(recs[4].x, 0, 1e-4) << what;
  EXPECT_NEAR(recs[4].y, falling ? endHeight : 0, 1e-4) << what;
  EXPECT_NEAR(recs.back().x, width, 1e-3) << what;
  EXPECT_NEAR(recs.back().y, falling ? 0 : endHeight, 1e-3) << what;
}

TEST_F(ProfileEditor, BlockFortyFiveStartsWithTheEditorDefaults) {
  struct TCase {
    int kind;
    float startAngle, endAngle;
  } cases[] = {{0, 45, 0}, {1, 0, 45}, {3, 0, 45}};
  for (const TCase& c : cases) {
    const TProfileEditorValues v = ValuesOf(c.kind);
    EXPECT_FLOAT_EQ(v.endHeight, 2) << c.kind;
    EXPECT_FLOAT_EQ(v.startValue, 0) << c.kind;
    EXPECT_FLOAT_EQ(v.width, 5) << c.kind;
    EXPECT_FLOAT_EQ(v.startAngle, c.startAngle) << c.kind;
    EXPECT_FLOAT_EQ(v.endAngle, c.endAngle) << c.kind;
    // Inside the limits the editor keeps.
    TProfileEditorValues clamped = v;
    ClampProfileEditorValues(clamped, c.kind);
    EXPECT_EQ(std::memcmp(&clamped, &v, sizeof v), 0) << c.kind;
  }
  TProfileCurveBlock block;
  ReadProfileCurveBlock(block);
  const TGuideProfileValues g = block.guide;
  EXPECT_EQ(g.leftHeight, 0);
  EXPECT_EQ(g.rightHeight, 0);
  EXPECT_FLOAT_EQ(g.apexHeight, 5);
  EXPECT_EQ(g.leftEndAngle + g.apexLeftAngle + g.apexRightAngle + g.rightEndAngle, 0);
  EXPECT_EQ(block.openedFlag, 0);
  EXPECT_EQ(block.nameLength, 0);
}

TEST_F(ProfileEditor, AStandardNameOpensTheFirstFreeNameAndOkWritesIt) {
  const std::vector<uint8_t> before = Block45();
  EXPECT_EQ(Choose("#Rad003.000", 0, ClickAt(Box(kOk))), Project("SPIE0001.PLI"));
  ExpectCurveFile(Numpy("SPIE0001.PLI", 9), 137, 1, 2, 5, false, "kind 0");
  EXPECT_TRUE(Block45() == before) << "OK stores the values as they were";
  EXPECT_EQ(Count("msgbox|"), 0);
  // The next new curve takes the next number; a cancelled one writes nothing.
  EXPECT_EQ(Choose("", 0, ClickAt(Box(kCancel))), Project("SPIE0002.PLI"));
  EXPECT_FALSE(Exists("PROJECT/SPIE0002.PLI"));
  // A user's curve keeps its name.
  Put("PROJECT/MEIN.LG1", CurveBytes({{11, 0, 0, 0}, {10, 1, 1, 0}}, 13));
  EXPECT_EQ(Choose(Project("MEIN.LG1"), 0, ClickAt(Box(kCancel))), Project("MEIN.LG1"));
}

TEST_F(ProfileEditor, FallingKindsWriteTheirOwnParameterRecords) {
  struct TCase {
    int kind;
    const char* file;
    int startType;
    float marker;
  } cases[] = {{1, "LINE0001.PLI", 138, 2}, {3, "LINE0002.PLI", 137, 1}};
  for (const TCase& c : cases) {
    EXPECT_EQ(Choose("#Rad001.000", c.kind, ClickAt(Box(kOk))), Project(c.file)) << c.kind;
    ExpectCurveFile(Numpy(c.file, 9), c.startType, c.marker, 2, 5, true, c.file);
  }
}

TEST_F(ProfileEditor, OkWithoutAChangeWritesNothingAndAChangeAsksFirst) {
  Choose("", 0, ClickAt(Box(kOk)));
  // A marker record after the curve shows whether the file was written again.
  const std::string marked = ProjectFile("SPIE0001.PLI") + CurveBytes({{10, 99, 99, 0}}, 9);
  Put("PROJECT/SPIE0001.PLI", marked);
  Choose(Project("SPIE0001.PLI"), 0, ClickAt(Box(kOk)));
  EXPECT_TRUE(ProjectFile("SPIE0001.PLI") == marked) << "nothing written";
  // A new width: the question (messages 120 to 122), No asks for a name, which is cancelled.
  Choose(Project("SPIE0001.PLI"), 0, Type(kWidthField, "7") + ClickAt(Box(kOk)) + "key n\nkey Esc\n");
  EXPECT_EQ(Count(GetMessageText(122, -39)), 1) << Transcript();
  EXPECT_TRUE(ProjectFile("SPIE0001.PLI") == marked) << "no name: nothing written";
  EXPECT_FLOAT_EQ(ValuesOf(0).width, 7) << "the edited values are kept in block 45";
  // Yes replaces it.
  Choose(Project("SPIE0001.PLI"), 0, Type(kWidthField, "8") + ClickAt(Box(kOk)) + "key Enter\n");
  ExpectCurveFile(Numpy("SPIE0001.PLI", 9), 137, 1, 2, 8, false, "width 8");
}

TEST_F(ProfileEditor, CancelLeavesBlockFortyFiveAndTheFile) {
  Choose("", 0, ClickAt(Box(kOk)));
  const std::string file = ProjectFile("SPIE0001.PLI");
  const std::vector<uint8_t> block = Block45();
  const std::string endings[] = {ClickAt(Box(kCancel)), ClickAt(Box(kPreview), "right"), "key Esc\n"};
  for (const std::string& ending : endings) {
    Choose(Project("SPIE0001.PLI"), 0, Type(kWidthField, "9") + ending);
    EXPECT_TRUE(Block45() == block) << ending;
    EXPECT_TRUE(ProjectFile("SPIE0001.PLI") == file) << ending;
  }
  // A file opened in the editor (of the editor's kind, so it goes on) is
  // not kept in block 45 either when the editor is cancelled.
  Choose("", 0, ClickAt(Box(kOpen)) + "text SPIE0001.PLI\nkey Enter\n" + ClickAt(Box(kCancel)));
  EXPECT_EQ(Count("msgbox|"), 0) << Transcript();
  EXPECT_TRUE(Block45() == block);
  EXPECT_EQ(CountFileRecords(kOpenedCurveFile), 21) << "the curve was opened, its 4 parameter records dropped";
}

TEST(ProfileEditorValues, ValuesFromAFileAreKeptInsideTheLimits) {
  struct TCase {
    int kind;
    TProfileEditorValues in, out;
  } cases[] = {
      {0, {std::numeric_limits<float>::quiet_NaN(), -1, 2000, 95, -95}, {0.01f, 0, 1000, 90, -90}},
      {1, {5, 5, 0, 10, -10}, {5, 5, 0.01f, 0, 0}},
      {3, {std::numeric_limits<float>::infinity(), 1, 1, -95, 95}, {0.01f, 1, 1, -90, 90}},
  };
  for (const TCase& c : cases) {
    TProfileEditorValues v = c.in;
    ClampProfileEditorValues(v, c.kind);
    EXPECT_EQ(std::memcmp(&v, &c.out, sizeof v), 0) << c.kind;
  }
}

TEST_F(ProfileEditor, ARisingCurveIsRefusedByAFallingEditor) {
  Choose("", 0, ClickAt(Box(kOk)));
  const TProfileEditorValues before = ValuesOf(1);
  // Named at the start: the message, and the falling values stay.
  EXPECT_EQ(Choose(Project("SPIE0001.PLI"), 1, "key Enter\n" + ClickAt(Box(kCancel))), Project("SPIE0001.PLI"));
  EXPECT_EQ(Count("Falscher Spiegelverlauf!"), 1) << Transcript();
  const TProfileEditorValues after = ValuesOf(1);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // Opened from the editor: the message ends the editor, which takes the
  // opened file as it is (block 45 names it).
  const std::string name =
      Choose("", 1, ClickAt(Box(kOpen)) + "text SPIE0001.PLI\nkey Enter\nkey Enter\n");
  EXPECT_EQ(Count("Falscher Spiegelverlauf!"), 2) << Transcript();
  EXPECT_EQ(Upper(name), Upper(Project("SPIE0001.PLI")));
  TProfileCurveBlock block;
  ReadProfileCurveBlock(block);
  EXPECT_EQ(block.openedFlag, kOpenedCurveFlag);
  EXPECT_EQ(CountFileRecords(kOpenedCurveFile), 21) << "the opened curve copied as vector records without its parameter records";
  EXPECT_FALSE(Exists("PROJECT/LINE0001.PLI"));
}

TEST_F(ProfileEditor, AFailedSaveAsLeavesTheOldFileWhole) {
  Put("PROJECT/ALT.PLI", CurveBytes({{11, 0, 0, 0}, {10, 1, 1, 0}, {10, 2, 1, 0}}, 9));
  const std::string old = ProjectFile("ALT.PLI");
  plat::gDiskBytesLeft = 40;  // the new curve does not fit
  Choose("", 0, ClickAt(Box(kSaveAs)) + "text ALT\nkey Enter\nkey y\nkey Enter\n" + ClickAt(Box(kCancel)));
  plat::gDiskBytesLeft = -1;
  EXPECT_TRUE(ProjectFile("ALT.PLI") == old) << Transcript();
  EXPECT_GE(Count("msgbox|"), 1) << "the failure is told";
  // With room the same steps replace it.
  Choose("", 0, ClickAt(Box(kSaveAs)) + "text ALT\nkey Enter\nkey y\n" + ClickAt(Box(kCancel)));
  ExpectCurveFile(Numpy("ALT.PLI", 9), 137, 1, 2, 5, false, "saved as");
}

TEST_F(ProfileEditor, ARisingCurveInAVectorFileStaysAVectorFile) {
  Put("PROJECT/MEIN.LG1", CurveBytes({{11, 0, 0, 0}, {10, 1, 1, 0}}, 13));
  Choose(Project("MEIN.LG1"), 0, Type(kWidthField, "6") + ClickAt(Box(kOk)) + "key Enter\n");
  const std::vector<TRec> recs = Numpy("MEIN.LG1", 13);
  ExpectCurveFile(recs, 137, 1, 2, 6, false, "13-byte records");
  auto points = std::make_unique<TProfilePointList>();
  LoadContourPoints(Project("MEIN.LG1"), *points);
  EXPECT_EQ(points->count, int32_t(recs.size()) - 4) << "the loader drops the parameter records";
}

}  // namespace

}  // namespace profile_curve_editor_test
