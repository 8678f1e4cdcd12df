// "Module > Projektionen" with the drawing marked, headless: layer 0 holds
// a rectangle, "Markieren > Alles markieren" moves it into the marked
// store. The projection takes the current layer as its source: the marked
// drawing counts, so its menu opens instead of "Die Zeichenebene ist leer.",
// and back on the main screen the layer still holds the rectangle.
#include <gtest/gtest.h>

#include <string>

#include "frame/projection_params.h"
#include "milling_session.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"

namespace projection_marked_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const std::string kProjections = Click(420, 8) + Click(450, PopupLine(3));     // "Module > Projektionen"

TEST(ProjectionMarkedRun, AMarkedDrawingIsTheProjectionsSource) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  const TRunResult first = RunHeadless(home, StartScript() + "close\n");
  ASSERT_TRUE(first.finished);
  PutParamBytes(home.Path(), kProjectionParamsBlock, 25, "H", 1);  // the drawing as the source
  std::string s = StartScript() + "wait 10\n" + LayerBar(0) + kRectangleDxDy + Typed("10 10") + Typed("40 30");
  s += kSelectAll + kProjections + Pause(300) + Key("Esc") + Pause(100) + Key("Esc") + Pause(100);
  const TRunResult run = RunHeadless(home, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("Zeichenebene ist leer"), std::string::npos) << transcript;
  int points = 0;
  for (const TFileRecord& r : [&] {
         const std::string bytes = ReadFile(home.Path() / "Layer0.TMP");
         return ParseRecords(bytes, 0, bytes.size());
       }())
    points += r.type == 10 || r.type == 11;
  EXPECT_EQ(points, 5) << "the rectangle in layer 0";
}

}  // namespace

}  // namespace projection_marked_run_test
