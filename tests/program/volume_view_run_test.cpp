// The volume views of "Bahnen" (the milling simulation of the current
// layer's paths), through the real menus, headless: with a line drawn in a
// layer whose tool has no change station, each refuses with one box that
// names the layer, the missing value and where to set it.
#include <gtest/gtest.h>

#include <string>

#include "milling_session.h"
#include "support/program_runner.h"

namespace volume_view_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

inline const std::string kDrawLine = Click(115, 8) + Click(140, 61);  // "Zeichnen > Linie"
inline const std::string kVolumeView = Click(372, 8) + Click(410, 231);    // "Bahnen > Volumenansicht"
inline const std::string kVolumeRender = Click(372, 8) + Click(410, 248);  // "Bahnen > Volumen gerendert"

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(VolumeViewRun, AnUnusableToolIsRefusedNamingTheLayer) {
  for (const std::string& command : {kVolumeView, kVolumeRender}) {
    TempFolder home;
    CopyShippedFiles(home.Path());
    std::string s = StartScript() + "wait 10\n";
    s += kDrawLine + Click(200, 400) + Click(400, 400) + Click(400, 400, "right");
    s += command + Key("Enter") + Key("Esc") + Key("Esc");
    s += "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home, s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string transcript = ReadFile(home.Path() / "transcript.txt");
    const std::string box =
        "msgbox|TORV|Layer: 15  hat keinen Werkzeugwechselplatz\\neinstellen: Bahnen > Werkzeug|OK";
    EXPECT_EQ(CountOf(transcript, box), 1) << transcript;
    EXPECT_EQ(CountOf(transcript, "|hat keinen Werkzeugwechselplatz|"), 0) << transcript;
  }
}

}  // namespace

}  // namespace volume_view_run_test
