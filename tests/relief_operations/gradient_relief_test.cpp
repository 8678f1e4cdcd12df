// The gradient from a contour reference: its property line and block 54,
// the chain split at its marks (marks out of order are no marks), a point
// reference on a square's corner against the ray interpolation computed
// here, a reference set through the dialog on an edited operation whose
// longer chain goes back into the list without touching the object after
// it, and the replay that keeps a copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "frame/messages.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/operations/gradient_relief.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/param_image.h"
#include "support/property_line.h"

namespace gradient_relief_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kSquare = replaytest::Square(5, 5, 20);

class GradientRelief : public replaytest::ZeroedImageOperationWindow {
 protected:
  void SetUp() override {
    ZeroedImageOperationWindow::SetUp();
    zero_ = replaytest::ReliefBytes([](int, int) { return int16_t(0); });
    Put("RELAR0.TMR", zero_);
  }
  // The square's cells against 2 at its top-left corner falling along the
  // rays to 0 at the far sides.
  void ExpectCornerGradient() const {
    int checked = 0;
    for (int x = 6; x <= 24; ++x)
      for (int y = 6; y <= 24; ++y) {
        const double ux = x - 5.0, uy = y + 0.1 - 25.0;  // from the corner to the scan point
        const double t = std::min(20.0 / ux, 20.0 / -uy);  // where the ray leaves the square
        const double expected = 2 * (1 - 1 / t);
        EXPECT_NEAR(CellAt(x, y) * 0.01, expected < 0.0005 ? 0 : expected, 0.011) << x << " " << y;
        ++checked;
      }
    EXPECT_GT(checked, 300);
  }
  static std::string ClickGradientRow(int row, const TGradientParams& p = {}, bool editing = false) {
    TPopupList list;
    BuildGradientPopup(p, editing, list);
    return ClickPopupRow(list, row);
  }
  static constexpr int kOkRow = 13;

  std::string zero_;
};

// The dialog's title names the gradient and rows 3 to 5 the three
// references: the texts of their own numbers, not the profile chooser's
// title or the plate order's.
TEST_F(GradientRelief, TheDialogNamesTheGradientAndItsThreeReferences) {
  TPopupList list;
  BuildGradientPopup(TGradientParams{}, false, list);
  EXPECT_EQ(list.title.find("Verlauf"), 0u) << list.title;
  const char* const references[] = {"Bezug Punkt", "Bezug Kante", "Bezug Strecke"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.captions[2 + i].find(references[i]), 0u) << list.captions[2 + i];
}

TEST_F(GradientRelief, PropertyLineAndBlock) {
  PutRecords(kVectorStoreName, kSquare);
  TGradientParams p;
  p.referenceHeight = 2;
  p.contourHeight = 0.5f;
  p.mode = 5;
  ASSERT_TRUE(WriteGradientParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "VERLAU 2 0.5 5");
  const struct {
    const char* line;
    float reference;
    int mode;
  } cases[] = {{"", 0, 4}, {"VERLAU 1 2 255", 1, 4}, {"VERLAU 1 2 300", 1, 4}, {"VERLAU 3", 3, 0}};
  for (const auto& c : cases) {
    const TGradientParams r = torvtest::ReadObjectLine<TGradientParams>(c.line, ReadGradientParams);
    EXPECT_EQ(r.referenceHeight, c.reference) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
  }
  TGradientParams fresh;
  TakeGradientBlock(fresh);
  EXPECT_EQ(fresh.mode, 4);
  p.reference = kGradientEdge;
  StoreGradientBlock(p);
  TGradientParams back;
  TakeGradientBlock(back);
  EXPECT_EQ(back.referenceHeight, 2.0f);
  EXPECT_EQ(back.reference, kGradientEdge);
  EXPECT_EQ(back.mode, 5);
}

TEST_F(GradientRelief, MarksSplitTheChain) {
  const TRecs marked = MarkGradientReference(kSquare, 2, 3);
  ASSERT_EQ(marked.size(), kSquare.size() + 2);
  EXPECT_EQ(CountGradientReference(marked), kGradientEdge);
  EXPECT_EQ(CountGradientReference(MarkGradientReference(kSquare, 3, 3)), kGradientPoint);
  EXPECT_EQ(CountGradientReference(MarkGradientReference(kSquare, 1, 3)), kGradientRun);
  EXPECT_EQ(CountGradientReference(kSquare), kGradientNone);
  std::vector<TVectorRecord> chain, reference;
  SplitGradientChain(marked, 0.5f, 2, chain, reference);
  EXPECT_EQ(chain.size(), kSquare.size());
  ASSERT_EQ(reference.size(), 2u);
  EXPECT_EQ(reference[0].z, 2.0f);
  EXPECT_EQ(chain[0].z, 0.5f);
  // Marks out of order: a last mark first, then a first mark never closed.
  TRecs odd = kSquare;
  odd.insert(odd.begin() + 1, Rec(kRec3DPoint, 25, 5, kGradientMarkLast));
  odd.insert(odd.begin() + 3, Rec(kRec3DPoint, 25, 25, kGradientMarkFirst));
  SplitGradientChain(odd, 0, 2, chain, reference);
  EXPECT_EQ(chain.size(), kSquare.size()) << "the marks dropped";
  EXPECT_EQ(reference.size(), 3u) << "an open reference runs to the chain's end";
  EXPECT_EQ(StripGradientMarks(odd).size(), kSquare.size());
}

TEST_F(GradientRelief, PointReferenceOnACorner) {
  PutRecords(kVectorStoreName, MarkGradientReference(kSquare, 3, 3));
  ComputeGradientRelief(kRelCopy, false, 0, 2);
  ASSERT_EQ(ErrorCode, 0);
  ExpectCornerGradient();
  // Without a reference nothing is computed.
  Put("RELAR0.TMR", zero_);
  PutRecords(kVectorStoreName, kSquare);
  ComputeGradientRelief(kRelCopy, false, 0, 2);
  EXPECT_EQ(Get("RELAR0.TMR"), zero_);
}

// A D shape whose bow is an arc record (from (15, 24) round (15, 15) to
// (15, 6)), its top corner the point reference, gives the gradient of the
// same shape drawn as line points: 2 at the corner falling to 0 at the bow.
TEST_F(GradientRelief, AnArcInTheChainIsTakenAlongTheArc) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  TRecs points = {Rec(kRecContourStart, 15, 6), Rec(kRecLinePoint, 15, 24)};
  for (int k = 1; k <= 90; ++k) {
    const double t = M_PI / 2 - M_PI * k / 90;
    points.push_back(Rec(kRecLinePoint, float(15 + 9 * std::cos(t)), float(15 + 9 * std::sin(t))));
  }
  const TRecs arc = {Rec(kRecContourStart, 15, 6), Rec(kRecLinePoint, 15, 24),
                     Rec(kRecArc, 9, float(M_PI / 2), -float(M_PI))};
  std::string reliefs[2];
  int i = 0;
  for (const TRecs& shape : {points, arc}) {
    Put("RELAR0.TMR", zero_);
    PutRecords(kVectorStoreName, MarkGradientReference(shape, 1, 1));
    ErrorCode = 0;
    ComputeGradientRelief(kRelCopy, false, 0, 2);
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_GT(CellAt(16, 22), CellAt(20, 15)) << "higher towards the reference";
    EXPECT_GT(CellAt(20, 15), 20) << "inside the bow";
    EXPECT_EQ(CellAt(25, 15), 0) << "outside";
    reliefs[i++] = Get("RELAR0.TMR");
  }
  EXPECT_EQ(replaytest::CellsApart(reliefs[0], reliefs[1], 3), 0) << "cells further apart than 0.03 mm";
}

// The operation stored without reference, the square after it in the list:
// the edit sets a point reference on the top-left corner; the chain, two
// records longer, replaces the object in place and the next object stays.
TEST_F(GradientRelief, AnEditedChainGoesBackWithoutOverwritingTheNextObject) {
  TRecs first = kSquare;
  first[0].z = -1001;
  TRecs second = replaytest::Square(30, 5, 8);
  second[0].z = -1002;
  PutRecords(replaytest::kListName, replaytest::Join({first, second}));
  Put(kPropertyStoreName, "#000001\r\nVERLAU 2 0 0\r\n#000002\r\nVERLAU 1 0 4\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  TGradientParams stored;
  stored.referenceHeight = 2;
  stored.mode = 0;
  Script(ClickGradientRow(kGradientPointRow, stored, true) + ClickWorld(5, 25) +
         ClickGradientRow(kOkRow, stored, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(ErrorCode, 0);
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), first.size() + 2 + second.size()) << Transcript();
  EXPECT_EQ(CountGradientReference(TRecs(list.begin(), list.begin() + 7)), kGradientPoint);
  for (size_t i = 0; i < second.size(); ++i) {
    EXPECT_EQ(float(list[7 + i].x), float(second[i].x)) << i;
    EXPECT_EQ(float(list[7 + i].z), float(second[i].z)) << i;
  }
  // The replay computes the corner gradient from the chain in the list.
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayGradientOperation(1);
  ASSERT_EQ(ErrorCode, 0);
  ExpectCornerGradient();
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

// OK on an operation without a reference asks for one and the dialog
// stays: nothing is stored that would change nothing. Esc then leaves the
// list and the property line as they were.
TEST_F(GradientRelief, OkWithoutAReferenceAsksForOneAndTheDialogStays) {
  TRecs first = kSquare;
  first[0].z = -1001;
  PutRecords(replaytest::kListName, first);
  const std::string line = "#000001\r\nVERLAU 2 0 0\r\n";
  Put(kPropertyStoreName, line);
  ASSERT_TRUE(CopyListObjectToStore(0));
  TGradientParams stored;
  stored.referenceHeight = 2;
  stored.mode = 0;
  Script(ClickGradientRow(kOkRow, stored, true) + "key Esc\n");
  EditSelectedReliefOperation();
  EXPECT_TRUE(Shows(5022)) << Transcript();
  EXPECT_EQ(CountGradientReference(Records(replaytest::kListName)), kGradientNone);
  EXPECT_EQ(Records(replaytest::kListName).size(), first.size());
  EXPECT_EQ(Get(kPropertyStoreName), line);
  EXPECT_EQ(Get("RELAR0.TMR"), zero_);
}

// The height against a walk over every chain segment (the ray's crossing
// nearest the cell, the first of equals) on random chains with starts,
// repeated points, axis-parallel segments and point or edge references, at
// cells on the lattice of the vertices: the same heights, bit for bit.
TEST(GradientHeight, EqualsTheWalkOverEverySegment) {
  std::mt19937 random(23);
  const auto walk = [](const TRecs& chain, const TRecs& reference, double x, double y, double& height) {
    height = 0;
    double rx = 0, ry = 0;
    const double best = NearestGradientReferencePoint(reference, x, y, rx, ry);
    const double rz = reference[0].z, ux = x - rx, uy = y - ry;
    double hz = 0, nearest = 9999.0, hDistance = 0;
    bool found = false;
    for (size_t i = 1; i < chain.size(); ++i) {
      if (chain[i].type != kRecLinePoint) continue;
      const double ax = chain[i - 1].x, ay = chain[i - 1].y, bx = chain[i].x, by = chain[i].y;
      const double ex = bx - ax, ey = by - ay, det = ux * ey - uy * ex;
      if (det == 0) continue;
      const double t = ((ax - rx) * ey - (ay - ry) * ex) / det, s = ((ax - rx) * uy - (ay - ry) * ux) / det;
      if (t < 0 || s < 0 || s > 1) continue;
      const double cx = rx + t * ux, cy = ry + t * uy, fromR = std::hypot(cx - rx, cy - ry);
      if (fromR < 0.001) continue;
      const double toCell = std::hypot(cx - x, cy - y);
      if (!(toCell < nearest)) continue;
      nearest = toCell;
      hz = chain[i - 1].z + s * (double(chain[i].z) - chain[i - 1].z);
      hDistance = fromR;
      found = true;
    }
    if (found) height = hDistance > 0 ? rz + (hz - rz) * best / hDistance : rz;
    return found;
  };
  for (int round = 0; round < 60; ++round) {
    TRecs chain;
    const int n = 2 + int(random() % 40);
    for (int k = 0; k < n; ++k)
      chain.push_back(Rec(k == 0 || random() % 12 == 0 ? kRecContourStart : kRecLinePoint, float(random() % 21),
                          float(random() % 21), float(random() % 5) * 0.5f));
    TRecs reference{chain[size_t(random() % size_t(n))]};
    if (round % 2 == 1) reference.push_back(chain[size_t(random() % size_t(n))]);
    reference[0].z = 2;
    for (int q = 0; q < 60; ++q) {
      const double x = (random() % 41) * 0.5, y = (random() % 41) * 0.5;
      double expected = -1, got = -2;
      const bool expectedFound = walk(chain, reference, x, y, expected);
      EXPECT_EQ(GradientHeightAt(chain, reference, x, y, got), expectedFound) << round << " " << x << " " << y;
      EXPECT_EQ(got, expected) << round << " " << x << " " << y;
    }
  }
}

}  // namespace

}  // namespace gradient_relief_test
