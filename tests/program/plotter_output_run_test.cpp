// Plotter output through the real menus, headless: a closed polyline drawn
// in layer 0, "Datei > Direkt fräsen", the layer list's output button, all
// export formats, "HP-GL 2D/3D", the variant menu's "HPGL (2D)" and a file
// name in the save dialog: the file equals the reviewed golden and hp2xx
// reads it. Then the variant menu again: "Parameter" switched to the serial
// port (not to a file) and "PERITEC (3D)": no port can be opened yet, so
// the run ends with message 1612 and writes nothing, and the menu answers
// again: back to a file, "Roland 3D" asks for the comma as separator first
// and then writes its file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/hpgl_goldens.h"
#include "milling_session.h"
#include "support/program_runner.h"

namespace plotter_output_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kClosed[] = {{250, 600}, {550, 600}, {500, 300}, {270, 350}};

// The layer bar's layer 0, the layer list's output button, "Weiter" of the
// question about the missing tool station, the export menu's "Alle ..."
// (its first use) and its recent "HP-GL 2D/3D" (afterwards), and
// "HP-GL 2D/3D" in the list of all formats.
const std::string kLayer0 = Click(10, 61);
const std::string kGoOn = Click(437, 443);
const std::string kAllFormats = Click(965, 511);
const std::string kRecentHpgl = Click(960, 448);
const std::string kHpgl2d3d = Click(935, 373);
// Entry n of the variant menu (18 machines, then Parameter, interface, help).
std::string VariantEntry(int n) { return Click(910, 331 + 21 * (n - 1)); }

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += kLayer0 + DrawClosedPolyline(kClosed);
  s += Click(700, 560, "right");
  s += kDirectMilling + kOutput + kGoOn + kAllFormats + Shot(home, "formats.png") + kHpgl2d3d;
  s += Shot(home, "variants.png") + VariantEntry(1) + Shot(home, "name.png") + "text PLOT\n" + Pause(50);
  s += Key("Enter") + Key("Esc") + Key("Esc");
  // Parameter: output to a file switched off, OK; then PERITEC (3D) to the port.
  s += kDirectMilling + kOutput + kGoOn + kRecentHpgl + VariantEntry(19) + Shot(home, "parameter.png");
  s += "text N\n" + Pause(50) + Key("F1") + VariantEntry(3) + Shot(home, "port.png") + Key("Enter");
  s += Key("Esc") + Key("Esc");
  // Back to a file; Roland 3D asks for the comma as separator first.
  s += kDirectMilling + kOutput + kGoOn + kRecentHpgl + VariantEntry(19) + "text J\n" + Pause(50) + Key("F1");
  s += VariantEntry(18) + Key("Enter") + Key("Down") + Key("Down") + "text ,\n" + Pause(50);
  s += Shot(home, "comma.png") + Key("F1") + "text ROLAND\n" + Pause(50) + Key("Enter") + Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

class PlotterOutputRun : public TSessionOnce<PlotterOutputRun> {
 protected:
  static void SetUpTestSuite() {
    NewHome();
    RunSession(SessionScript(*home_));
  }
  static fs::path Find(const std::string& stem) {
    for (const auto& e : fs::directory_iterator(home_->Path()))
      if (e.path().stem() == stem) return e.path();
    return {};
  }
};

TEST_F(PlotterOutputRun, HpglThroughTheMenusEqualsTheGoldenAndHp2xxReadsIt) {
  const fs::path plot = Find("PLOT");
  ASSERT_FALSE(plot.empty()) << "no plot file written";
  EXPECT_EQ(plot.extension(), ".PLT");
  hpgltest::CheckGolden("session_hpgl2d.plt", ReadFile(plot));
  const int rc = hpgltest::RunProgram({"hp2xx", "-q", "-m", "hpgl", "-f", (home_->Path() / "hp2xx.out").string(),
                                       plot.string()},
                                      home_->Path() / "hp2xx.log");
  EXPECT_EQ(rc, 0) << ReadFile(home_->Path() / "hp2xx.log");
}

TEST_F(PlotterOutputRun, ThePortRunEndsWithTheSerialMessageAndTheMenuGoesOn) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  // The message names the port that did not open and says nothing was sent.
  const size_t box = transcript.find("msgbox|TORV|Fehler an der seriellen Schnittstelle\\nSchnittstelle COM");
  ASSERT_NE(box, std::string::npos) << transcript;
  const std::string portBox = transcript.substr(box, transcript.find('\n', box) - box);
  EXPECT_NE(portBox.find(" lässt sich nicht öffnen\\n"), std::string::npos) << portBox;
  EXPECT_NE(portBox.find("\\nNichts wurde gesendet.|OK"), std::string::npos) << portBox;
  // The port run wrote nothing: the two plot files are the only ones.
  int plotFiles = 0;
  for (const auto& e : fs::directory_iterator(home_->Path())) plotFiles += e.path().extension() == ".PLT";
  EXPECT_EQ(plotFiles, 2);
  // Roland 3D needs the comma: the settings check said so, the dialog took it.
  EXPECT_NE(transcript.find("msgbox|TORV|Einstellung passt nicht zur Maschine.\\nBitte Parameter pr"),
            std::string::npos)
      << transcript;
  const fs::path roland = Find("ROLAND");
  ASSERT_FALSE(roland.empty()) << transcript;
  const std::string text = ReadFile(roland);
  EXPECT_EQ(text.rfind("!MC 1\r\n!RC 20000\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Z 1214,936,"), std::string::npos) << "the first corner, comma-separated:\n" << text;
  EXPECT_EQ(text.substr(text.size() - 14), "!ZM 0\r\n!ZM 0\r\n");
}

}  // namespace

}  // namespace plotter_output_run_test
