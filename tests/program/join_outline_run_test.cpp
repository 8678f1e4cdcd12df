// Outlining and joining through the real menus, headless: a closed polyline
// drawn with "Zeichnen > Linienzug" and "Fräsen > Umriss im Abstand"; then
// two lines drawn with "Zeichnen > Linie" whose ends lie about 2 mm apart
// (the second drawn towards the first), everything marked and "Bahnen >
// Bahnen verbinden" at a tolerance of 5. The layer must hold the polyline's
// outline at 2 mm in its place and the two lines as one path (the second
// one reversed, its end kept behind a connecting line). "Bahnen prüfen und
// reparieren" on the two loose lines joins and closes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace join_outline_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kFirst[] = {{200, 400}, {400, 400}};
const TPixel kSecond[] = {{600, 300}, {412, 400}};
const TPixel kClosed[] = {{150, 700}, {450, 700}, {400, 550}, {170, 600}};

inline const std::string kDrawLine = Click(115, 8) + Click(140, 61);  // "Zeichnen > Linie"
inline const std::string kJoin = Click(372, 8) + Click(410, 214);     // "Bahnen > Bahnen verbinden"
inline const std::string kOutline = Click(331, 8) + Click(380, 112);  // "Fräsen > Umriss im Abstand"

std::string SessionScript() {
  std::string s = StartScript() + "wait 10\n";
  s += DrawClosedPolyline(kClosed);
  s += Click(600, 560, "right");                   // ends the command, the polyline selected
  s += kOutline;
  for (const auto* line : {kFirst, kSecond}) {
    s += kDrawLine + Click(line[0].x, line[0].y) + Click(line[1].x, line[1].y);
    s += Click(line[1].x, line[1].y, "right");
  }
  s += kSelectAll + kJoin + Typed("5") + Key("Enter");  // the box of the one open end
  s += "close\n" + Pause(300);
  return s;
}

double Area(const TContour& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
  return a / 2;
}

double Length(const TContour& c) {
  double l = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) l += std::hypot(c[i + 1].x - c[i].x, c[i + 1].y - c[i].y);
  return l;
}

TEST(JoinOutlineRun, LinesJoinedAndAPolylineOutlinedThroughTheMenus) {
  TempFolder home;
  std::string transcript;
  ASSERT_TRUE(RunShippedSession(home, SessionScript(), transcript));
  EXPECT_NE(transcript.find("|1\\nDatei ist keine geschlossene Kontur|"), std::string::npos)
      << "the one open end reported: " << transcript;

  const std::string bytes = ReadFile(home.Path() / "Layer15.TMP");
  const std::vector<TContour> contours = Contours(ParseRecords(bytes, 0, bytes.size()));
  std::vector<TContour> open, closed;
  for (const TContour& c : contours) (IsClosed(c) ? closed : open).push_back(c);

  // The two lines: one path of four points, the second line backwards.
  ASSERT_EQ(open.size(), 1u) << "the lines were joined";
  const TContour& path = open[0];
  ASSERT_EQ(path.size(), 4u);
  const double scale = (kFirst[1].x - kFirst[0].x) / (path[1].x - path[0].x);  // pixels per mm
  EXPECT_NEAR(path[1].y, path[0].y, 1e-4);
  EXPECT_NEAR((path[2].x - path[1].x) * scale, kSecond[1].x - kFirst[1].x, 1.5) << "the gap bridged by a line";
  EXPECT_NEAR((path[3].x - path[0].x) * scale, kSecond[0].x - kFirst[0].x, 1.5) << "ends at the second's start";
  EXPECT_NEAR((path[3].y - path[0].y) * scale, kFirst[0].y - kSecond[0].y, 1.5);

  // The polyline was replaced by its outline at 2 mm. Its corners are
  // found from the clicks through the view that the first line shows.
  const double x0 = kFirst[0].x - scale * path[0].x, y0 = kFirst[0].y + scale * path[0].y;
  TContour polyline;
  for (const TPixel& p : kClosed) polyline.push_back({(p.x - x0) / scale, (y0 - p.y) / scale});
  polyline.push_back(polyline.front());
  ASSERT_EQ(closed.size(), 1u);
  const TContour& outline = closed[0];
  ASSERT_GT(outline.size(), 20u) << "round corners";
  for (const TPt& p : outline) EXPECT_NEAR(Distance(p, polyline), 2.0, 0.0015);
  const double expected = Area(polyline) + 2 * Length(polyline) + 4 * std::acos(-1.0);
  EXPECT_NEAR(Area(outline), expected, 0.002 * expected) << "counter-clockwise, grown by 2 mm";
}

// "Bahnen > Bahnen prüfen", its first entry ("Bahnen prüfen und
// reparieren") and the direction kept: the two loose lines of the session
// above, about 2.4 mm apart, are joined by the growing passes and closed,
// so the layer holds one closed contour through the four line ends, and the
// self-intersection check finds none.
TEST(JoinOutlineRun, PathCheckJoinsAndClosesLooseLines) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  std::string s = StartScript() + "wait 10\n";
  for (const auto* line : {kFirst, kSecond}) {
    s += kDrawLine + Click(line[0].x, line[0].y) + Click(line[1].x, line[1].y);
    s += Click(line[1].x, line[1].y, "right");
  }
  s += Click(372, 8) + Click(410, 180) + Pause(200) + Shot(home, "check-menu.png") + Click(920, 103) + Pause(200);
  s += Shot(home, "direction.png") + Key("Enter") + Pause(500) + torvtest::script::ShotDuringWork(home, "open-end.png") + Key("Enter");
  s += Pause(500) + Shot(home, "checked.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  KeepTrialShots(home.Path(), "pathcheck-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  // The chain of both lines stays open at the joining (its ends lie far
  // apart) and is told; the closing pass then closes it.
  EXPECT_NE(transcript.find("|1\\nDatei ist keine geschlossene Kontur|"), std::string::npos) << transcript;
  const std::string bytes = ReadFile(home.Path() / "Layer15.TMP");
  const std::vector<TContour> contours = Contours(ParseRecords(bytes, 0, bytes.size()));
  ASSERT_EQ(contours.size(), 1u) << transcript;
  const TContour& c = contours[0];
  ASSERT_TRUE(IsClosed(c));
  // Three corners: the first line's start, the second line's end and its
  // start (the first line's end lies on the straight run between the two
  // and is optimised away); the joining passes may turn the chain round.
  ASSERT_EQ(c.size(), 4u);
  TContour corners(c.begin(), c.end() - 1);
  std::sort(corners.begin(), corners.end(), [](const TPt& a, const TPt& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
  const TPt &start = corners[0], &secondEnd = corners[1], &secondStart = corners[2];
  EXPECT_NEAR(start.y, secondEnd.y, 1e-4);
  const double scale = (kSecond[0].x - kSecond[1].x) / (secondStart.x - secondEnd.x);  // pixels per mm
  EXPECT_NEAR((secondEnd.x - start.x) * scale, kSecond[1].x - kFirst[0].x, 1.5);
  EXPECT_NEAR((secondStart.y - secondEnd.y) * scale, kSecond[1].y - kSecond[0].y, 1.5);
  EXPECT_EQ(transcript.find("Schnittp"), std::string::npos) << "no crossing: " << transcript;
}

}  // namespace

}  // namespace join_outline_run_test
