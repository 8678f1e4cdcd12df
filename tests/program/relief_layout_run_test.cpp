// The relief's place through the real menus on a flat relief and on one of
// a single row, headless: "Bearbeiten > Anordnen" and its
// entries "Arbeitsbereich und Relief zentrieren", "Relief verschieben"
// (the new place typed), the zero point (the high corner clicked in its
// picture) and "Relief zentrieren" each move the relief: the header's
// origins change as each command says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "relief_session.h"
#include "support/program_runner.h"

namespace relief_layout_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kEditPage = 1, kArrange = 3;  // "Bearbeiten" (page 46), its line "Anordnen"
// The rows of the layout popup (opened at "Anordnen").
std::string LayoutEntry(int k) { return SideItem(kArrange) + Click(900, 132 + 21 * (k - 1)) + Pause(200); }
constexpr int kCentreInArea = 2, kCentreBoth = 3, kMove = 4, kZeroPoint = 5;
// The zero point's picture (its frame opened at the popup's fifth row): the
// high corner in X and Y (code 10, the picture's point (50, 2)).
const std::string kHighCorner = Click(703 + 50, 222 + 2);

// The reliefs: cells of 1 mm from (0, 0) at 0.01 mm a step; a flat one (a
// picture of one grey value gives such) and one of a single row.
struct TRelief {
  const char* name;
  int rows, cols;
  int16_t low, high;
};
const TRelief kReliefs[] = {{"flat", 51, 101, 300, 300}, {"one row", 1, 101, 0, 600}};

std::string ReliefBytes(const TRelief& r) {
  TReliefHeader h{};
  BuildReliefHeader(h, uint16_t(r.rows), uint16_t(r.cols), r.low, r.high, 1.0f, 1.0f, 0.01f, 0, 0, 0, "FLACH");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  std::vector<int16_t> cells(size_t(r.rows * r.cols), r.low);
  if (r.low != r.high) cells.back() = r.high;
  return bytes + std::string(reinterpret_cast<const char*>(cells.data()), cells.size() * sizeof(int16_t));
}

class ReliefLayoutRun : public ReliefSessionTest {
 protected:
  // The relief put in place, the module's "Bearbeiten" page, the lines;
  // the header the run leaves.
  TReliefHeader Run(const TRelief& r, const std::string& lines, const std::string& shot) {
    PutLayoutArea100x50(home_.Path());
    WriteFile(home_.Path() / "RELAR0.TMR", ReliefBytes(r));
    const std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kEditPage) + lines +
                          script::Shot(home_, (shot + ".png").c_str()) + "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    TReliefHeader h{};
    const std::string bytes = Read("RELAR0.TMR");
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
  }
  void TearDown() override { KeepTrialShots(home_, "relief_layout_", {"transcript.txt"}); }
};

TEST_F(ReliefLayoutRun, TheLayoutCommandsMoveAFlatOrOneRowRelief) {
  for (const TRelief& r : kReliefs) {
    SCOPED_TRACE(r.name);
    const std::string n = r.rows == 1 ? "row_" : "flat_";
    const double width = r.cols - 1.0, height = r.rows - 1.0;
    TReliefHeader h = Run(r, LayoutEntry(kCentreBoth), n + "centred_both");
    EXPECT_FLOAT_EQ(h.originX, float(-width / 2));
    EXPECT_FLOAT_EQ(h.originY, float(-height / 2));

    h = Run(r, LayoutEntry(kMove) + script::Typed("10 5"), n + "moved");
    EXPECT_FLOAT_EQ(h.originX, 10.0f);
    EXPECT_FLOAT_EQ(h.originY, 5.0f);

    h = Run(r, LayoutEntry(kZeroPoint) + script::Shot(home_, (n + "zero_point.png").c_str()) + kHighCorner +
                   Pause(100) + script::Key("Enter"),
            n + "zero");
    EXPECT_FLOAT_EQ(h.originX, float(-width));
    EXPECT_FLOAT_EQ(h.originY, float(-height));

    // Moved away first, then centred in the work area 0..100 x 0..50.
    h = Run(r, LayoutEntry(kMove) + script::Typed("10 5") + LayoutEntry(kCentreInArea), n + "centred");
    EXPECT_FLOAT_EQ(h.originX, float(50 - width / 2));
    EXPECT_FLOAT_EQ(h.originY, float(25 - height / 2));
  }
  EXPECT_EQ(Read("transcript.txt").find("Relief ohne Zeilen"), std::string::npos) << Read("transcript.txt");
}

}  // namespace

}  // namespace relief_layout_run_test
