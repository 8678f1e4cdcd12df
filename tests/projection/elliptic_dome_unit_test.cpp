// The elliptic dome unit's live edits: A with B following keeps B at least
// |H| + 0.01 (a typed A below that is taken at the limit), a typed value is
// stored, and Esc leaves H, A and B exactly as they were.
#include <gtest/gtest.h>

#include <string>

#include "frame/param_file.h"
#include "projection/surface_units.h"
#include "tests/projection/projection_test_support.h"

namespace elliptic_dome_unit_test {
namespace {

using projectiontest::ProjectionFolderTest;

constexpr uint16_t kEditHeight = 8743, kEditAxisX = 8744, kEditAxisY = 8746, kEditAxesTogether = 8747;

class EllipticDomeEdits : public ProjectionFolderTest {
 protected:
  TProjectionParams Dome(float h, float a, float b) const {
    TProjectionParams p = Params();
    p.EllipseCentreX = 50;
    p.EllipseCentreY = 40;
    p.EllipseHeight = h;
    p.EllipseSemiAxisX = a;
    p.EllipseSemiAxisY = b;
    return p;
  }
};

TEST_F(EllipticDomeEdits, TypedValuesAreTakenWithinTheirLimits) {
  struct TCase {
    const char* what;
    uint16_t code;
    const char* typed;
    float h, a, b;  // after the edit, from H 2, A 10, B 5
  } cases[] = {
      {"A with B following, B < A: B stays at |H| + 0.01", kEditAxesTogether, "1", 2, 7.01f, 2.01f},
      {"A with B following moves both by the change", kEditAxesTogether, "12", 2, 12, 7},
      {"H is held within B - 0.01", kEditHeight, "9", 4.99f, 10, 5},
      {"a raised dome: H negative", kEditHeight, "-3", -3, 10, 5},
      {"A at least |H| + 0.01", kEditAxisX, "1", 2, 2.01f, 5},
      {"B alone", kEditAxisY, "8", 2, 10, 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TProjectionParams p = Dome(2, 10, 5);
    uitest::Script(*screen_, std::string("text ") + c.typed + "\nkey Enter\n");
    ASSERT_TRUE(EllipticDomeUnit.command(p, c.code));
    EXPECT_NEAR(p.EllipseHeight, c.h, 1e-4);
    EXPECT_NEAR(p.EllipseSemiAxisX, c.a, 1e-4);
    EXPECT_NEAR(p.EllipseSemiAxisY, c.b, 1e-4);
    EXPECT_GE(p.EllipseSemiAxisY, std::abs(p.EllipseHeight) + 0.0099f);
  }
}

TEST_F(EllipticDomeEdits, EscLeavesHeightAndAxesAsTheyWere) {
  for (uint16_t code : {kEditHeight, kEditAxisX, kEditAxisY, kEditAxesTogether}) {
    SCOPED_TRACE(code);
    TProjectionParams p = Dome(-1.5f, 9, 6);
    uitest::Script(*screen_, "text 4\nkey Esc\n");
    ASSERT_TRUE(EllipticDomeUnit.command(p, code));
    EXPECT_EQ(p.EllipseHeight, -1.5f);
    EXPECT_EQ(p.EllipseSemiAxisX, 9.0f);
    EXPECT_EQ(p.EllipseSemiAxisY, 6.0f);
  }
}

}  // namespace
}  // namespace elliptic_dome_unit_test
