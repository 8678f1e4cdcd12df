// The guide profile: its curve from the seven values (apex, end steps),
// its parameter records (read back, lying and foreign headers), and the
// editor driven by scripts in the headless window: a new LEITK name and OK
// writes the file numpy reads back; a profile curve of the other editor is
// refused with "Falscher Spiegelverlauf!" and the values kept; cancel
// leaves block 45 and the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/param_file.h"
#include "profile_test_support.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/guide_profile_editor.h"

namespace guide_profile_editor_test {

namespace {

using profiletest::CurveBytes;
using profiletest::ReadCurveWithNumpy;
using profiletest::TRec;

// Arguments go left to right along the profile: left end, apex, right end. Starting from a zeroed
// object matters because tests below compare the whole struct with memcmp, so no byte may be left
// indeterminate.
TGuideProfileValues Values(float hl, float ewl, float hs, float swl, float swr, float hr, float ewr) {
  TGuideProfileValues v{};
  v.leftHeight = hl;
  v.leftEndAngle = ewl;
  v.apexHeight = hs;
  v.apexLeftAngle = swl;
  v.apexRightAngle = swr;
  v.rightHeight = hr;
  v.rightEndAngle = ewr;
  return v;
}

// The status check is non-fatal, so a failed build still returns its points, possibly none.
// Callers that index the result must check its size first.
std::vector<TVectorRecord> Curve(const TGuideProfileValues& v) {
  std::vector<TVectorRecord> points;
  int8_t status = 0;
  BuildGuideProfileCurve(v, points, status);
  EXPECT_EQ(status, kBezierStatusMade);
  return points;
}

TEST(GuideProfileCurve, RisesToTheApexAndEndsAsTheEndHeightsSay) {
  // An end height above zero adds a vertical step at that end. HR 2 gives the tail (6,2), (6,0),
  // while HR 0 leaves just (6,0); HL 1.5 likewise gives the head (0,0), (0,1.5).
  struct TCase {
    TGuideProfileValues v;
    // The points before the left Bezier, and after the right one.
    std::vector<std::pair<float, float>> head, tail;
  } cases[] = {
      {Values(0, 0, 5, 0, 0, 0, 0), {{0, 0}}, {{6, 0}}},
      {Values(0, 0, 5, 0, 0, 2, 0), {{0, 0}}, {{6, 2}, {6, 0}}},
      {Values(1.5f, 30, 4, -20, 10, 0, 45), {{0, 0}, {0, 1.5f}}, {{6, 0}}},
      {Values(2, 90, 3, 90, -90, 1, 90), {{0, 0}, {0, 2}}, {{6, 1}, {6, 0}}},
  };
  for (const TCase& c : cases) {
    const std::vector<TVectorRecord> p = Curve(c.v);
    const std::string what = "HL " + std::to_string(c.v.leftHeight) + " HR " + std::to_string(c.v.rightHeight);
    // Besides guarding the indexing, this keeps the unsigned p.size() - c.tail.size() below from
    // wrapping. The extra 3 demands points between head and tail, the apex among them.
    ASSERT_GE(p.size(), c.head.size() + c.tail.size() + 3) << what;
    EXPECT_EQ(p[0].type, kRecContourStart) << what;
    for (size_t i = 0; i < c.head.size(); ++i) {
      EXPECT_FLOAT_EQ(p[i].x, c.head[i].first) << what << " head " << i;
      EXPECT_FLOAT_EQ(p[i].y, c.head[i].second) << what << " head " << i;
    }
    for (size_t i = 0; i < c.tail.size(); ++i) {
      // The tail is counted from the end because the number of points on the Beziers is not fixed
      // here: with 20 points and a tail of two, i = 0 reads p[18].
      const TVectorRecord& r = p[p.size() - c.tail.size() + i];
      EXPECT_NEAR(r.x, c.tail[i].first, 1e-5) << what << " tail " << i;
      EXPECT_NEAR(r.y, c.tail[i].second, 1e-5) << what << " tail " << i;
    }
    // One apex, at (3, HS); every other point after the first a line point.
    int apexes = 0;
    // Starts at 1 because point 0 is the contour start checked above, and because the last check
    // in the loop looks back at p[i - 1].
    for (size_t i = 1; i < p.size(); ++i) {
      if (p[i].type == kRecBezierEnd) {
        ++apexes;
        EXPECT_NEAR(p[i].x, 3, 1e-5) << what;
        EXPECT_NEAR(p[i].y, c.v.apexHeight, 1e-5) << what;
      } else {
        EXPECT_EQ(p[i].type, kRecLinePoint) << what << " " << i;
      }
      // Equal x must pass, since the end steps are vertical: (6,2) to (6,0) keeps x at 6. The
      // tolerance allows for float rounding.
      EXPECT_GE(p[i].x, p[i - 1].x - 1e-5) << what << " x falls at " << i;
    }
    EXPECT_EQ(apexes, 1) << what;
  }
}

TEST(GuideProfileCurve, ARidgeOfStraightAnglesIsSymmetric) {
  const std::vector<TVectorRecord> p = Curve(Values(0, 0, 5, 0, 0, 0, 0));
  // An odd count leaves one middle point that pairs with itself, which symmetry about x = 3 puts
  // on the axis. With 21 points, index 10 is its own mirror and 0 pairs with 20.
  ASSERT_EQ(p.size() % 2, 1u);
  for (size_t i = 0; i < p.size(); ++i) {
    const TVectorRecord& mirror = p[p.size() - 1 - i];
    EXPECT_NEAR(p[i].x, 6 - mirror.x, 1e-4) << i;
    EXPECT_NEAR(p[i].y, mirror.y, 1e-4) << i;
  }
}

TEST(GuideProfileParams, RecordsReadBackAndForeignHeadersStop) {
  // The seven values all differ, and none equals the 9 that fills the target below, so a swapped
  // or skipped field shows up in the comparison.
  const TGuideProfileValues v = Values(1, 10, 4, -5, 6, 2, 20);
  TPointRecord r[kGuideParamRecords];
  BuildGuideProfileParamRecords(v, r);
  TGuideProfileValues back = Values(9, 9, 9, 9, 9, 9, 9);
  EXPECT_EQ(ReadGuideProfileParamRecords(back, r), TProfileParamCheck::kAccepted);
  EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);

  // Targets start as nines, so the expected values show how far reading got. In the third case 137
  // sets HL 1 and EWL 2 and 136 sets HS 8, then the header stops it before 138 can set the right
  // end. A NaN format needs its own case because ordered comparisons with NaN are false, so a bare
  // "less than" test would let it pass. Lists shorter than the array are padded with zero records,
  // which have to be passed over.
  struct TCase {
    const char* what;
    TPointRecord records[kGuideParamRecords];
    TProfileParamCheck check;
    TGuideProfileValues expected;
  } cases[] = {
      {"the other editor's kind marker", {{135, 7, 1}, {136, 8, 6}}, TProfileParamCheck::kWrongKind,
       Values(9, 9, 9, 9, 9, 9, 9)},
      {"an older format", {{135, 6, 3}, {136, 8, 6}}, TProfileParamCheck::kOldFormat, Values(9, 9, 9, 9, 9, 9, 9)},
      {"values before a foreign header stay", {{136, 8, 6}, {137, 1, 2}, {135, 7, 2}, {138, 3, 4}},
       TProfileParamCheck::kWrongKind, Values(1, 2, 8, 9, 9, 9, 9)},
      {"a not-a-number format stops", {{135, std::numeric_limits<float>::quiet_NaN(), 3}, {136, 8, 6}},
       TProfileParamCheck::kOldFormat, Values(9, 9, 9, 9, 9, 9, 9)},
      {"no header: other types passed over", {{10, 1, 1}, {139, 7, 8}, {0, 0, 0}}, TProfileParamCheck::kAccepted,
       Values(9, 9, 9, 7, 8, 9, 9)},
  };
  for (const TCase& c : cases) {
    // Refilled for each case, because the reader may already have stored values when it stops.
    TGuideProfileValues got = Values(9, 9, 9, 9, 9, 9, 9);
    EXPECT_EQ(ReadGuideProfileParamRecords(got, c.records), c.check) << c.what;
    EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0) << c.what;
  }
}

TEST(GuideProfileParams, LyingValuesAreClampedToTheEditorsLimits) {
  // The inputs hit both sides of the limits: HL -5 becomes 0, EWL 200 becomes 90, HS 0 becomes
  // 0.01 and HR 5000 becomes 1000. NaN has no nearer limit and must end at the lower one, -90,
  // like minus infinity.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  TGuideProfileValues v = Values(-5, 200, 0, nan, -inf, 5000, -1);
  ClampGuideProfileValues(v);
  const TGuideProfileValues expected = Values(0, 90, 0.01f, -90, -90, 1000, 0);
  // A bitwise comparison is stricter than ==: a negative zero in place of 0 would fail here.
  EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0);
}

// Aims at the middle of the box. Each command ends with its own newline, so the results can be
// joined into longer scripts.
std::string ClickAt(const TBox& b, const char* button = "left") {
  const std::string at = std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2);
  return "move " + at + "\nclick " + at + " " + button + "\n";
}

class GuideEditor : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    std::filesystem::create_directory(dir_ / "PROJECT");
    LayOutGuideProfileEditor(layout_);
  }
  // The script is queued before the call because the editor consumes it while it runs, so it has
  // to contain the step that closes the editor. The name is passed as a copy, and what the editor
  // leaves in it is returned.
  std::string Choose(const std::string& name, const std::string& script) {
    Script(script);
    std::string n = name;
    ChooseGuideProfile(n, 255, TPreviewBox{});
    return n;
  }
  std::string Project(const std::string& bare) const { return ProjectFolder() + bare; }
  // Raw bytes let a test show that nothing in the block changed, including parts outside the guide
  // values that Guide() returns.
  static std::vector<uint8_t> Block45() {
    std::vector<uint8_t> bytes(sizeof(TProfileCurveBlock));
    GetParamBlock(kProfileCurveBlock, bytes.data(), uint16_t(bytes.size()));
    return bytes;
  }
  static TGuideProfileValues Guide() {
    TProfileCurveBlock block;
    ReadProfileCurveBlock(block);
    return block.guide;
  }
  const TBox& Box(int i) const { return layout_.boxes[i]; }
  // The Backspaces clear the old text before the new value is typed; eight presses remove at most
  // eight characters, so a longer field text would need more.
  std::string Type(int field, const std::string& value) const {
    std::string s = ClickAt(Box(field));
    for (int i = 0; i < 8; ++i) s += "key Backspace\n";
    return s + "text " + value + "\nkey Enter\n";
  }
  // Counts over the whole transcript, which keeps growing through a test, so a second run's
  // message raises the count from 1 to 2.
  int Count(const std::string& text) const {
    const std::string t = Transcript();
    int n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }
  TGuideEditorLayout layout_;
};

// Indices into layout_.boxes; they must follow the order in which the layout fills its boxes.
constexpr int kCancel = 1, kOk = 2, kOpen = 4, kHrField = 11, kHsField = 8;

TEST_F(GuideEditor, ANewProfileStartsFromBlockFortyFiveAndOkWritesItsRecords) {
  EXPECT_EQ(Choose("", ClickAt(Box(kOk))), Project("LEITK0001.PLI"));
  const std::vector<TRec> recs = ReadCurveWithNumpy(dir_ / "PROJECT" / "LEITK0001.PLI", 9);
  // Five parameter records come before the curve, so more than eight records also makes the fixed
  // indices below valid.
  ASSERT_GT(recs.size(), 8u);
  const TRec header[5] = {{135, 7, 3, 0}, {136, 5, 6, 0}, {137, 0, 0, 0}, {138, 0, 0, 0}, {139, 0, 0, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(recs[size_t(i)].type, header[i].type) << i;
    EXPECT_FLOAT_EQ(recs[size_t(i)].x, header[i].x) << i;
    EXPECT_FLOAT_EQ(recs[size_t(i)].y, header[i].y) << i;
  }
  // The curve starts straight after the five parameter records, with its contour start.
  EXPECT_EQ(recs[5].type, 11);
  EXPECT_NEAR(recs.back().x, 6, 1e-3);
  EXPECT_NEAR(recs.back().y, 0, 1e-3);
  int apex = 0;
  for (const TRec& r : recs)
    if (r.type == 16) {
      ++apex;
      EXPECT_NEAR(r.x, 3, 1e-3);
      EXPECT_NEAR(r.y, 5, 1e-3);
    }
  EXPECT_EQ(apex, 1);
  EXPECT_EQ(Count("msgbox|"), 0) << Transcript();
  // The next one takes the next number.
  EXPECT_EQ(Choose("#Rad001.000", ClickAt(Box(kCancel))), Project("LEITK0002.PLI"));
  // Cancel still hands back the proposed name, but must not create the file.
  EXPECT_FALSE(Exists("PROJECT/LEITK0002.PLI"));
}

TEST_F(GuideEditor, AnEndHeightTypedInAddsTheStepAndIsKept) {
  Choose("", Type(kHrField, "2") + Type(kHsField, "4") + ClickAt(Box(kOk)));
  const std::vector<TRec> recs = ReadCurveWithNumpy(dir_ / "PROJECT" / "LEITK0001.PLI", 9);
  ASSERT_GT(recs.size(), 8u);
  // Record 1 is the 136 record, with HS in x; record 3 is the 138 record, with HR in x.
  EXPECT_FLOAT_EQ(recs[1].x, 4) << "HS";
  EXPECT_FLOAT_EQ(recs[3].x, 2) << "HR";
  const TRec& a = recs[recs.size() - 2];
  const TRec& b = recs.back();
  EXPECT_NEAR(a.x, 6, 1e-3);
  EXPECT_NEAR(a.y, 2, 1e-3);
  EXPECT_NEAR(b.x, 6, 1e-3);
  EXPECT_NEAR(b.y, 0, 1e-3);
  EXPECT_FLOAT_EQ(Guide().rightHeight, 2) << "block 45 keeps the values";
  EXPECT_FLOAT_EQ(Guide().apexHeight, 4);
}

TEST_F(GuideEditor, AProfileCurveOfTheOtherEditorIsRefusedAndTheValuesKept) {
  // A rising profile curve's header (kind marker 1), then a curve.
  Put("PROJECT/SPIE0001.PLI",
      CurveBytes({{135, 7, 1, 0}, {136, 9, 9, 0}, {137, 9, 9, 0}, {139, 9, 0, 0}, {11, 0, 0, 0}, {10, 9, 9, 0}}, 9));
  const std::string before = Get("PROJECT/SPIE0001.PLI");
  const std::vector<uint8_t> block = Block45();
  // Enter closes the refusal message first; without it the click on OK would meet the message box
  // and not the editor.
  Choose(Project("SPIE0001.PLI"), "key Enter\n" + ClickAt(Box(kOk)));
  EXPECT_EQ(Count("Falscher Spiegelverlauf!"), 1) << Transcript();
  const TGuideProfileValues g = Guide();
  // The refused file carries 9 in its value records, so a value leaking from it would replace the
  // 5.
  EXPECT_FLOAT_EQ(g.apexHeight, 5) << "the values of block 45 stay";
  EXPECT_FLOAT_EQ(g.rightHeight, 0);
  EXPECT_TRUE(Block45() == block);
  EXPECT_TRUE(Get("PROJECT/SPIE0001.PLI") == before) << "OK without a change writes nothing";
  // The same file through "OEFFNEN": the message, the values kept, nothing written.
  EXPECT_EQ(Choose("", ClickAt(Box(kOpen)) + "text SPIE0001.PLI\nkey Enter\nkey Enter\n" + ClickAt(Box(kOk))),
            Project("SPIE0001.PLI"))
      << "the opened file becomes the editor's name";
  EXPECT_EQ(Count("Falscher Spiegelverlauf!"), 2) << Transcript();
  EXPECT_FLOAT_EQ(Guide().apexHeight, 5);
  EXPECT_TRUE(Block45() == block) << "the opened file is not kept in block 45";
  EXPECT_TRUE(Get("PROJECT/SPIE0001.PLI") == before);
}

TEST_F(GuideEditor, CancelLeavesBlockFortyFiveAndTheFile) {
  // Creates the file with the starting height HS 5, so the 7 typed below is a real change that
  // each way of leaving has to discard.
  Choose("", ClickAt(Box(kOk)));
  const std::string file = Get("PROJECT/LEITK0001.PLI");
  const std::vector<uint8_t> block = Block45();
  // Three ways to leave without saving: the cancel box, a right click in the preview and the Esc
  // key.
  const std::string endings[] = {ClickAt(Box(kCancel)), ClickAt(Box(kGuidePreviewBox), "right"), "key Esc\n"};
  for (const std::string& ending : endings) {
    Choose(Project("LEITK0001.PLI"), Type(kHsField, "7") + ending);
    EXPECT_TRUE(Block45() == block) << ending;
    EXPECT_TRUE(Get("PROJECT/LEITK0001.PLI") == file) << ending;
  }
  // A changed value on OK asks before replacing; Yes writes it.
  Choose(Project("LEITK0001.PLI"), Type(kHsField, "7") + ClickAt(Box(kOk)) + "key Enter\n");
  EXPECT_EQ(Count(GetMessageText(122, -39)), 1) << Transcript();
  const std::vector<TRec> recs = ReadCurveWithNumpy(dir_ / "PROJECT" / "LEITK0001.PLI", 9);
  ASSERT_GT(recs.size(), 2u);
  EXPECT_FLOAT_EQ(recs[1].x, 7);
}

}  // namespace

}  // namespace guide_profile_editor_test
