// The set-up section of the NC program head: the sequences are the rows of
// machine/nc_dialect_setup.cpp, the pieces they name are here.
#include "machine/nc_setup_blocks.h"

#include <cmath>

#include "frame/param_file.h"
#include "machine/nc_blocks.h"
#include "machine/nc_dialect.h"
#include "machine/nc_header_companions.h"
#include "machine/nc_sequences.h"
#include "machine/nc_settings.h"
#include "machine/nc_words.h"

namespace {

std::string XYText(const TNcWriterState& st, float x, float y) {
  return "X" + FormatNcNumber(st, x) + " Y" + FormatNcNumber(st, y);
}

// The first contour start; the last position follows, rounded to the
// output resolution.
const TVectorRecord& FollowFirstContourStart(TNcWriterState& st) {
  const TVectorRecord& p = st.FirstContourStart;
  st.LastPos.x = RoundedToNcResolution(st, p.x);
  st.LastPos.y = RoundedToNcResolution(st, p.y);
  return p;
}

std::string FirstContourStartXY(TNcWriterState& st) {
  const TVectorRecord& p = FollowFirstContourStart(st);
  return XYText(st, p.x, p.y);
}

// The start point of the lathe-form approaches (dialects 11 and 74): the
// start position when set, else the first contour start, which the last
// position then follows.
void StartPoint(TNcWriterState& st, float& x, float& y) {
  if (IsNcStartPositionSet(st.Machine)) {
    x = st.Machine.StartX;
    y = st.Machine.StartY;
    return;
  }
  const TVectorRecord& p = FollowFirstContourStart(st);
  x = p.x;
  y = p.y;
}

void SelectFirstTool(TNcWriterState& st) {
  st.LastToolStation = st.FirstToolStation;
  st.LastSpindleSpeed = st.FirstToolSpeed;
}

// The upper Z of the blank definitions: a tenth above the first tool's
// clearance over the top of the work.
float BlankTopZ(const TNcWriterState& st) { return 1.1f * st.FirstToolClearance + st.ExtentMax.z; }

// The radius parameter of the Eckelmann dialects: with the rotary axis in
// use the control winds the mantle itself, so the rotary substitution of
// the X or Y words ends for the run.
void WriteRadiusParameter(TNcWriterState& st) {
  if (st.RotaryActive != 0) {
    WriteNcBlock(st, ":P2011=" + FormatNcNumber(st, st.Machine.RotaryDiameter / 2.0f));
    st.RotaryActive = 0;
  } else {
    WriteNcBlock(st, ":P2011=0");
  }
}

}  // namespace

bool WriteNcSetupBlocks(TNcWriterState& st) {
  const char* sequence = (*st.Rows.Setup).Sequence;
  if (sequence == nullptr) return false;
  const TNcSettings& m = st.Machine;
  auto num = [&](float v) { return FormatNcNumber(st, v); };
  WriteNcSequence(
      st, sequence,
      {
          NcAction("first", [&] { SelectFirstTool(st); }),
          NcAction("station", [&] { st.LastToolStation = st.FirstToolStation; }),
          NcAction("viastation", [&] {
            st.ToolStation = st.FirstToolStation;
            st.LastSpindleSpeed = st.FirstToolSpeed;
          }),
          NcAction("firstBlock", [&] { WriteFirstToolBlock(st, " ", ""); }),
          NcAction("firstBlockG17", [&] { WriteFirstToolBlock(st, " G17 ", GetToolChangeCode(st)); }),
          NcAction("start", [&] { WriteStartPosition(st, true); }),
          NcAction("startXY", [&] { WriteStartPositionXY(st); }),
          {"XY", [&] { return FormatStartPositionXY(st); }},
          {"SXY", [&] { return XYText(st, m.StartX, m.StartY); }},
          {"SX", [&] { return num(m.StartX); }},
          {"SY", [&] { return num(m.StartY); }},
          {"FXY", [&] { return FirstContourStartXY(st); }},
          {"XZ11",
           [&] {
             float x, y;
             StartPoint(st, x, y);
             return "X" + num(-x) + " Z" + num(y);
           }},
          {"ZY74",
           [&] {
             float x, y;
             StartPoint(st, x, y);
             return "Z" + num(x) + " Y" + num(-y);
           }},
          // The start position written by a move of its own is where the
          // tool stands: the next move writes only the words that change.
          NcAction("atStart", [&] {
            st.LastPos.x = RoundedToNcResolution(st, m.StartX);
            st.LastPos.y = RoundedToNcResolution(st, m.StartY);
          }),
          NcAction("atSZ", [&] { st.LastPos.z = -m.SafeZ; }),
          NcAction("y0", [&] { st.LastPos.y = 0.0f; }),
          {"user", [&] { return ReadNcString(m.StartBlockText, 16); }},
          NcAction("insert", [&] { CopyInsertFile(st, "ErgaenzKopf.PGM"); }),
          {"shiftz", [&] { return num(st.LastRecord158Z); }},
          {"clearance", [&] { return num(st.FirstToolClearance); }},
          NcAction("atclearance", [&] { st.LastPos.z = -st.FirstToolClearance; }),
          NcAction("nofeed", [&] { st.LastFeed = 0.0f; }),
          NcAction("coolantDone", [&] { st.CoolantPending = 0; }),
          {"measure", [&] { return std::string(m.ToolMeasuring == 1 ? "G383" : "G188"); }},
          {"g59", [&] { return std::string(m.ZeroOffsetG59 == 1 ? "G59 P3" : ";G59 P3"); }},
          // The blank: the extents of the job and the layout area.
          {"minX", [&] { return num(st.ExtentMin.x); }},
          {"minY", [&] { return num(st.ExtentMin.y); }},
          {"minZ", [&] { return num(st.ExtentMin.z); }},
          {"minZ5", [&] { return num(st.ExtentMin.z - 5.0f); }},
          {"maxX", [&] { return num(st.ExtentMax.x); }},
          {"maxY", [&] { return num(st.ExtentMax.y); }},
          {"maxZ", [&] { return num(st.ExtentMax.z); }},
          {"blankTop", [&] { return num(BlankTopZ(st)); }},
          {"blankDepth", [&] { return num(st.ExtentMax.z - st.ExtentMin.z); }},
          NcAction("blk99",
                   [&] {
                     WriteNcBlock(st, "BLK FORM 0.1 Z X" + num(st.ExtentMin.x) + " Y" + num(st.ExtentMin.y) + " Z" +
                                          num(st.ExtentMin.z));
                     WriteNcBlock(st, "BLK FORM 0.2 X" + num(st.ExtentMax.x) + " Y" + num(st.ExtentMax.y) + " Z" +
                                          num(BlankTopZ(st)));
                   }),
          {"areaX1", [&] { return num(LayoutArea.minCorner.x); }},
          {"areaY1", [&] { return num(LayoutArea.minCorner.y); }},
          {"areaX2", [&] { return num(LayoutArea.maxCorner.x); }},
          {"areaY2", [&] { return num(LayoutArea.maxCorner.y); }},
          {"areaDX", [&] { return num(LayoutArea.maxCorner.x - LayoutArea.minCorner.x); }},
          {"areaDY", [&] { return num(LayoutArea.maxCorner.y - LayoutArea.minCorner.y); }},
          // Rotary axis and lathe forms.
          NcAction("radius", [&] { WriteRadiusParameter(st); }),
          NcAction("axisDecl", [&] { WriteNcRotaryAxisDeclaration(st); }),
          {"absRD", [&] { return num(std::fabs(m.RotaryDiameter)); }},
          {"C32", [&] { return num(-st.RotaryFactor * m.StartY); }},
          {"RD3", [&] { return NcThreeDecimals(m.RotaryDiameter); }},
          {"RR3", [&] { return NcThreeDecimals(m.RotaryDiameter / 2.0f); }},
          // Tool and spindle.
          {"Nblock",
           [&] {
             if (m.BlockNumbering != 0) return std::string();
             std::string n = "N" + std::to_string(st.LastToolStation) + " ";
             if (n.size() > 20) n.resize(20);
             return n;
           }},
          NcAction("dwellDialect", [&] { WriteNcDialectDwell(st); }),
          NcAction("toolUse", [&] { WriteNcToolUseCondition(st); }),
          NcAction("toolVars", [&] {
            st.ToolHeaderCount = 0;  // the variables of the first tool of the table
            WriteNcToolMacroVariables(st);
          }),
          {"fastvel", [&] { return FormatRoundedInteger(m.IselNcpFeed * 1000000.0f / 60.0f); }},
      },
      {
          {"measuring", [&] { return m.ToolMeasuring == 1 || m.ToolMeasuring == 2; }},
          {"question31", [&] { return st.DialectQuestion31 != 0; }},
          {"unroll", [&] { return m.Dialect55Mode == 1; }},
          {"changeCode", [&] { return !GetToolChangeCode(st).empty(); }},
          {"cylinderStart", [&] { return st.RotaryIncremental != 0 && IsNcStartPositionSet(m); }},
          {"faceStart", [&] { return st.RotaryIncremental == 0 && IsNcStartPositionSet(m); }},
      });
  return true;
}
