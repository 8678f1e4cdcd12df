// Whole-file shape tests: closed contour and uniform turns.
#include <gtest/gtest.h>

#include <vector>

#include "view/contour_file_tests.h"
#include "view/view_screen.h"

namespace contour_file_tests_test {

using namespace viewtest;

namespace {

TEST(ContourFileTests, UniformTurns) {
  TViewScreen screen;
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
  const struct { std::vector<TVectorRecord> records; bool closed; } cases[] = {
      {{Rec(11, 0, 0), Rec(10, 5, 5), Rec(10, 0.0005f, 0)}, true},
      {{Rec(11, 0, 0), Rec(10, 5, 5), Rec(10, 0.002f, 0)}, false},
      {{Rec(11, 0, 0)}, false},
  };
  for (const auto& c : cases) {
    WriteRecordFile("CLOSED.TMP", c.records);
    EXPECT_EQ(IsFileClosedContour("CLOSED.TMP", false), c.closed) << c.records.size();
  }
}

}  // namespace

}  // namespace contour_file_tests_test
