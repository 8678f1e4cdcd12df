// The head of NC programs through the real menus, headless: an open
// polyline milled along ("Fräsweg") into layer 16, then "Datei > Direkt
// fräsen" with layer 16 ticked, the export menu's DIN/ISO entry and, one
// after the other, dialect 1 (HEIDENHAIN DIN/ISO), 22 (HEIDENHAIN plain
// language) and 55 (Eckelmann-NCMind). gcode-toolpath reads the two G-code
// programs back: the tool rises to the safe height before its first X/Y
// rapid, no rapid runs in the work and every cut lies on the path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace nc_head_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kOpen[] = {{150, 150}, {350, 120}, {550, 160}};

// One export: the dialect list opens with its first row at top (the last
// dialect chosen, when it is not on the first page).
std::string Export(const TempFolder& home, int top, int dialect, const std::string& name,
                   const std::string& layers = "") {
  std::string s = kDirectMilling + layers + kOutput + kAllFormats + kDinIso;
  for (int page = 0; page < (dialect - top) / 15; ++page) s += kDialectPageDown;
  s += DialectRow((dialect - top) % 15) + Shot(home, ("dialect" + std::to_string(dialect) + ".png").c_str()) + kDialectOk;
  s += "text " + name + "\n" + Pause(50) + Key("Enter") + Shot(home, (name + ".png").c_str()) + Key("Esc") + Key("Esc");
  return s;
}

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += DrawOpenPolyline(kOpen);
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1");
  // Layer 0 is ticked from the start; layer 16 is ticked here and kept for the next runs.
  s += Export(home, 0, 1, "H1", Click(850, 58)) + Export(home, 0, 22, "H22") + Export(home, 22, 55, "H55");
  s += "close\n" + Pause(300);
  return s;
}

bool Near(TPt a, TPt b) { return std::fabs(a.x - b.x) <= 0.001 && std::fabs(a.y - b.y) <= 0.001; }

class NcHeadRun : public TSessionOnce<NcHeadRun> {
 protected:
  static void SetUpTestSuite() {
    RunWithTools(ToolTableFile(), SessionScript);
  }
  static std::string Text(const char* name) { return ReadFile(home_->Path() / name); }
  static std::vector<TContour> Path() {
    const std::string bytes = ReadFile(home_->Path() / "Layer16.TMP");
    return Contours(ParseRecords(bytes, 0, bytes.size()));
  }
};

TEST_F(NcHeadRun, GCodeProgramsRiseFirstAndCutThePath) {
  const std::vector<TContour> path = Path();
  ASSERT_EQ(path.size(), 1u);
  ASSERT_EQ(path[0].size(), 3u);
  for (const char* name : {"H1.DNC", "H55.DIN"}) {
    SCOPED_TRACE(name);
    std::string out;
    const std::vector<TToolMove> moves = ReadToolMoves(home_->Path() / name, out);
    ASSERT_GT(moves.size(), 4u) << out;
    // The reader starts at the origin: the first move goes straight up.
    EXPECT_EQ(moves[0].motion, "G0");
    EXPECT_EQ(moves[0].x, 0.0);
    EXPECT_EQ(moves[0].y, 0.0);
    EXPECT_EQ(moves[0].z, 10.0) << "up to the safe height first";
    TPt last{0, 0};
    size_t cut = 0;
    for (const TToolMove& m : moves) {
      const TPt to{m.x, m.y};
      if (m.motion == "G0") {
        EXPECT_GE(m.z, 0.0) << "no rapid in the work, to " << m.x << " " << m.y;
        if (!Near(to, last)) {
          EXPECT_GE(m.z, 5.0) << "an X/Y rapid below the clearance, to " << m.x << " " << m.y;
        }
      } else if (!Near(to, last)) {
        EXPECT_NEAR(m.z, -kPlungeDepth, 0.001);
        ASSERT_LT(cut + 1, path[0].size()) << "more cuts than the path has edges";
        EXPECT_TRUE(Near(last, path[0][cut]) && Near(to, path[0][cut + 1]))
            << "cut " << cut << " from " << last.x << " " << last.y << " to " << m.x << " " << m.y;
        ++cut;
      }
      last = to;
    }
    EXPECT_EQ(cut, path[0].size() - 1) << "every edge of the path is cut";
  }
}

// What each head defines before the first tool block, and the end that
// closes it.
TEST_F(NcHeadRun, EachHeadDefinesProgramAndBlank) {
  const std::vector<std::string> h1 = ProgramLines(Text("H1.DNC"));
  ASSERT_GT(h1.size(), 10u);
  std::vector<std::string> head;
  for (const std::string& l : h1)
    if (!l.empty() && l[0] != '(' && l[0] != ';') head.push_back(l);
  ASSERT_GE(head.size(), 4u);
  EXPECT_EQ(head[0], "%H1 G71 *");
  EXPECT_EQ(head[1].rfind("G30 G17 X", 0), 0u) << head[1];
  EXPECT_EQ(head[2].rfind("G31 G90 X", 0), 0u) << head[2];
  EXPECT_EQ(head[3].rfind("T1 G17 S", 0), 0u) << head[3];

  const std::string h22 = Text("H22.HNC");
  const size_t begin = h22.find("BEGIN PGM H22 MM\r\n");
  ASSERT_NE(begin, std::string::npos) << h22;
  EXPECT_LT(begin, h22.find("BLK FORM0.1 Z X"));
  EXPECT_LT(h22.find("BLK FORM0.2 X"), h22.find("TOOL CALL"));
  EXPECT_NE(h22.find("END PGM H22 MM\r\n"), std::string::npos);
  EXPECT_EQ(h22.find("-9999"), std::string::npos);

  const std::string h55 = Text("H55.DIN");
  EXPECT_NE(h55.find("\n:P2011=0\r\n"), std::string::npos) << h55;
  for (const char* p : {"\nP2091=", "\nP2092=", "\nP2093=", "\nP2094=", "\nP2095=", "\nP2096="})
    EXPECT_LT(h55.find(p), h55.find("T1 M6")) << p;
}

}  // namespace

}  // namespace nc_head_run_test
