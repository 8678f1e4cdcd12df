// Whole-file shape tests: closed contour and uniform turns.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "support/arc_sampler_settings.h"
#include "view/contour_file_tests.h"
#include "view/view_screen.h"

namespace contour_file_tests_test {

using namespace viewtest;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(ContourFileTests, UniformTurns) {
  TViewScreen screen;
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const struct { const char* what; std::vector<TVectorRecord> records; bool uniform; } cases[] = {
      {"square clockwise, closed",
       {Rec(11, 0, 0), Rec(10, 0, 10), Rec(10, 10, 10), Rec(10, 10, 0), Rec(10, 0, 0)}, true},
      {"square counter-clockwise with 3D points",
       {Rec(11, 0, 0), Rec(12, 10, 0, -1), Rec(12, 10, 10, -1), Rec(10, 0, 10), Rec(10, 0, 0)}, true},
      {"L shape", {Rec(11, 0, 0), Rec(10, 0, 20), Rec(10, 10, 20), Rec(10, 10, 10), Rec(10, 20, 10),
                   Rec(10, 20, 0), Rec(10, 0, 0)}, false},
      // Open: no closing corner, so the left turn back to the start is not tested.
      {"open right turns", {Rec(11, 0, 0), Rec(10, 0, 10), Rec(10, 10, 10), Rec(10, 10, 0)}, true},
      // Closed: the closing corner at the start turns the other way.
      {"closing corner differs", {Rec(11, 0, 0), Rec(10, 0, 10), Rec(10, 10, 10), Rec(10, -5, -5),
                                  Rec(10, 0, 0)}, false},
      {"same points left open", {Rec(11, 0, 0), Rec(10, 0, 10), Rec(10, 10, 10), Rec(10, -5, -5),
                                 Rec(10, 0, 1)}, true},
      {"second contour turns the other way",
       {Rec(11, 0, 0), Rec(10, 0, 10), Rec(10, 10, 10), Rec(11, 50, 0), Rec(10, 60, 0), Rec(10, 60, 10)}, false},
      // Arcs turn as they are drawn: one bulging into the square turns the other way.
      {"rounded square counter-clockwise",
       {Rec(11, 5, 0), Rec(10, 15, 0), Rec(13, 5, -kPi / 2, kPi / 2), Rec(10, 20, 15), Rec(13, 5, 0, kPi / 2),
        Rec(10, 5, 20), Rec(13, 5, kPi / 2, kPi / 2), Rec(10, 0, 5), Rec(13, 5, kPi, kPi / 2)}, true},
      {"square with an arc side bulging in",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(13, 7.0710678f, kPi / 4, -kPi / 2)},
       false},
      {"square with an arc side about a centre bulging in",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(19, -5, 5, 0), Rec(10, 0, 0)}, false},
      {"a line has no corner", {Rec(11, 0, 0), Rec(10, 10, 0)}, false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    WriteRecordFile("TURNS.TMP", c.records);
    EXPECT_EQ(AreContourTurnsUniform("TURNS.TMP"), c.uniform) << c.what;
  }
}

TEST(ContourFileTests, ClosedContour) {
  TViewScreen screen;
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const struct { std::vector<TVectorRecord> records; bool closed; } cases[] = {
      {{Rec(11, 0, 0), Rec(10, 5, 5), Rec(10, 0.0005f, 0)}, true},
      {{Rec(11, 0, 0), Rec(10, 5, 5), Rec(10, 0.002f, 0)}, false},
      {{Rec(11, 0, 0)}, false},
      // A circle ends where it starts; a half circle does not.
      {{Rec(11, 20, 5), Rec(13, 10, 0, 2 * kPi)}, true},
      {{Rec(11, 20, 5), Rec(13, 10, 0, kPi)}, false},
  };
  for (const auto& c : cases) {
    WriteRecordFile("CLOSED.TMP", c.records);
    EXPECT_EQ(IsFileClosedContour("CLOSED.TMP", false), c.closed) << c.records.size();
  }
}

}  // namespace

}  // namespace contour_file_tests_test
