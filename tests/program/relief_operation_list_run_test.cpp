// The operation list commands in the real program, headless, through the
// relief pages: a triangle of layer 0 parked while the module runs, a new
// relief on layer 1, whose file holds two operations (and a third outside
// the view) with their property lines. "Vektoren" -> "Konturen tauschen"
// (1775) gives operation 2 the triangle: it keeps its number and its line,
// and the triangle leaves the free contours. "Objekte löschen" (1732) over
// operation 1, answered "In Konturen": it leaves the list as a plain contour
// among the free ones and its property block goes. (The relief copies go
// with the new relief; the unit tests show the exchange dropping one.)
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace relief_operation_list_run_test {

namespace {

using namespace torvtest;
using script::Key;

// Line i (from 0) of the side menu of the 1024 x 768 screen.
std::string SideItem(int i) { return Click(920, 76 + 17 * i) + Pause(300); }
const std::string kModuleRelief = Click(415, 8) + Click(436, 34) + Pause(300);
// Page 44 lines: the six pages; page 45 "Datei", page 48 "Vektoren".
constexpr int kPage45 = 0, kPage48 = 3;
constexpr int kNewOnPage45 = 0, kBackOnPage45 = 10;
constexpr int kDeleteOnPage48 = 8, kExchangeOnPage48 = 12;
// The relief module's drawing area on the 1024 x 768 screen, and a band just inside it.
constexpr int kAreaX1 = 37, kAreaY1 = 67, kAreaX2 = 854, kAreaY2 = 767;
constexpr int kBandLeft = kAreaX1 + 3, kBandTop = kAreaY1 + 3, kBandRight = kAreaX2 - 4, kBandBottom = kAreaY2 - 2;

// A rubber band from one screen point to another.
std::string Band(int x1, int y1, int x2, int y2) {
  const std::string a = std::to_string(x1) + " " + std::to_string(y1), b = std::to_string(x2) + " " + std::to_string(y2);
  return "move " + a + "\n" + Pause(20) + "press " + a + " left\n" + Pause(20) + "move " + b + "\n" + Pause(20) +
         "release " + b + " left\n" + Pause(300);
}

// A closed square whose start carries z.
std::vector<TVectorRecord> Square(float x, float y, float side, float z = 0) {
  return {Rec(11, x, y, z), Rec(10, x + side, y), Rec(10, x + side, y + side), Rec(10, x, y + side), Rec(10, x, y)};
}
std::string Bytes(const std::vector<TVectorRecord>& records) {
  return torvtest::RecordFileBytes(records);
}
std::string Text(const std::vector<TFileRecord>& records) {
  std::string out;
  for (const TFileRecord& r : records)
    out += std::to_string(r.type) + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
           std::to_string(r.z) + "; ";
  return out;
}
std::string Text(const std::vector<TVectorRecord>& records) { return Text(ParseRecords(Bytes(records), 0, SIZE_MAX)); }

TEST(ReliefOperationListRun, ExchangeAndConvertThroughTheMenus) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  // A layout area of 100 x 50 mm: the new relief shows it in the view.
  PutLayoutArea(home.Path(), 0, 0, 100, 50);

  const std::vector<TVectorRecord> triangle = {Rec(11, 45, 35), Rec(10, 55, 35), Rec(10, 50, 45), Rec(10, 45, 35)};
  WriteFile(home.Path() / "Layer0.TMP", Bytes(triangle));
  // Three contour cylinders, inactive (mode 132), so that a recompute
  // leaves them out; operation 2 is a chain of two squares, operation 3
  // lies outside the view.
  const std::vector<TVectorRecord> op1 = Square(5, 10, 20, -1001);
  std::vector<TVectorRecord> op2 = Square(60, 10, 15, -1002);
  for (TVectorRecord r : Square(80, 10, 10)) {
    if (r.type == 11) r = Rec(10, r.x, r.y, -10000);
    op2.push_back(r);
  }
  const std::vector<TVectorRecord> op3 = Square(500, 10, 10, -1003);
  std::vector<TVectorRecord> list = op1;
  list.insert(list.end(), op2.begin(), op2.end());
  list.insert(list.end(), op3.begin(), op3.end());
  WriteFile(home.Path() / "Layer1.TMP", Bytes(list));
  const std::string line2 = "#000002\r\nKOZYLI \"\" 0 60 10 75 25 132\r\n";
  const std::string line3 = "#000003\r\nKOZYLI \"\" 0 500 10 510 20 132\r\n";
  WriteFile(home.Path() / "EIGENSCH.TMP", "#000001\r\nKOZYLI \"\" 0 5 10 25 30 132\r\n" + line2 + line3);

  // Layer 0's triangle parked; a new relief (cell 1 mm) on layer 1, which
  // the recompute that follows builds from the list (its operations are
  // inactive: nothing changes).
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + "key ctrl+a\n" + Pause(300) + kModuleRelief;
  s += SideItem(kPage45) + SideItem(kNewOnPage45) + "wait 1\ntext 1\n" + Pause(50) + Key("Enter") + Key("Enter");
  s += "text 1\n" + Pause(50) + Key("Enter");
  // 1775: operation 2 by a typed point on its left edge; the triangle marked by a band over the view.
  s += SideItem(kBackOnPage45) + SideItem(kPage48) + SideItem(kExchangeOnPage48);
  s += "wait 1\ntext 60 15\n" + Pause(50) + Key("Enter") + Band(kBandLeft, kBandTop, kBandRight, kBandBottom);
  // 1732: a band over the left third of the view holds operation 1 alone;
  // the middle button of the question ("In Konturen") stands at the centre
  // of the drawing area, 34 pixels below it.
  s += SideItem(kDeleteOnPage48) + Band(kBandLeft, kBandTop, 330, kBandBottom);
  s += Click((kAreaX1 + kAreaX2) / 2, (kAreaY1 + kAreaY2) / 2 + 34) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  SCOPED_TRACE(transcript);
  EXPECT_EQ(transcript.find("Fehler"), std::string::npos);

  // Operation 2 holds the triangle with its number and keeps its line;
  // operation 1 became a plain contour among the free ones, which the end
  // of the program puts back into the current layer: the relief's layer.
  std::vector<TVectorRecord> want = triangle;
  want[0].z = -1002;
  want.insert(want.end(), op3.begin(), op3.end());
  const std::vector<TVectorRecord> plain = Square(5, 10, 20);
  want.insert(want.end(), plain.begin(), plain.end());
  EXPECT_EQ(Text(ParseRecords(ReadFile(home.Path() / "Layer1.TMP"), 0, SIZE_MAX)), Text(want));
  EXPECT_EQ(ReadFile(home.Path() / "EIGENSCH.TMP"), line2 + line3) << "the converted operation's block is gone";
  EXPECT_EQ(ReadFile(home.Path() / "Layer0.TMP"), "") << "the triangle went into the operation";
}

}  // namespace

}  // namespace relief_operation_list_run_test
