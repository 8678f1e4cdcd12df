// Rapid moves of the NC program writer and the tool changes written at them.
// The form of a dialect's rapid and index blocks is its row in
// machine/nc_dialect_rapids.cpp, its tool-change sequence its row in
// machine/nc_dialect_tool_change.cpp; this file supplies the pieces and
// conditions a tool-change sequence uses beyond the common ones and writes
// what follows it (the plain rapid to the target, the feed word due again).
#include "machine/nc_rapid_moves.h"

#include <cmath>

#include "machine/nc_blocks.h"
#include "machine/nc_dialect.h"
#include "machine/nc_settings.h"
#include "machine/nc_tool_change.h"
#include "machine/nc_words.h"

namespace {

std::string ChangeNumberText(const TNcWriterState& st, float v) { return FormatNcNumber(st, v); }

// " X.. Y.. Z.." of the target with X, Y and Z rounded; the target is then
// the last position. The Z is written in the dialect's sense (height above
// the work) and never lower than the clearance level: a rapid after a tool
// change must not end inside the material.
std::string TargetXYZWords(TNcWriterState& st) {
  TVectorRecord& t = st.TargetPos;
  t.x = RoundedToNcResolution(st, t.x);
  t.y = RoundedToNcResolution(st, t.y);
  if (t.z > -st.ClearanceHeight) t.z = -st.ClearanceHeight;
  t.z = RoundedToNcResolution(st, t.z);
  st.LastPos = t;
  return FormatXWord(st, t.x) + FormatYWord(st, t.y) + " Z" + ChangeNumberText(st, -t.z);
}

void WriteMeasuringBlocks(TNcWriterState& st) {
  for (const std::string& block : FormatToolMeasuringBlocks(st.Machine.ToolMeasuring, st.Machine.ZeroOffsetG59))
    WriteNcBlock(st, block);
}

// The approach words w of a sequence that moved in X/Y itself, with X and Y
// of the target in front when w moves in X/Y; they are then the last X and Y.
std::string ApproachAfterOwnMoves(TNcWriterState& st, const std::string& w) {
  bool moves = false;
  const std::string words =
      ApproachWordsAfterOwnMoves(w, FormatXWord(st, st.TargetPos.x), FormatYWord(st, st.TargetPos.y), moves);
  if (!moves) return w;
  st.LastPos.x = st.TargetPos.x;
  st.LastPos.y = st.TargetPos.y;
  return words;
}

// The last Z is off the safe Z by more than the tolerance.
bool OffSafeZ(const TNcWriterState& st, float tolerance) {
  return std::fabs(st.LastPos.z + st.Machine.SafeZ) > tolerance;
}

void WriteToolChangeRow(TNcWriterState& st, const char* sequence, const std::string& w) {
  std::string xyzSplitZ;  // the Z word of {XYZ:xy}, written by {XYZ:z}
  WriteNcSequence(
      st, sequence,
      {
          {"w", [&] { return w; }},
          {"wXY", [&] { return ApproachAfterOwnMoves(st, w); }},
          {"W*",
           [&] {
             return st.RotaryActive != 0 && IsNcStartPositionSet(st.Machine) ? " Y" + ChangeNumberText(st, st.Machine.StartY) + w
                                                                               : w;
           }},
          {"XY", [&] { return FormatXYWords(st, st.TargetPos); }},
          {"XYZ", [&] { return TargetXYZWords(st); }},
          {"XYZ:xy", [&] { return SplitOffZWord(TargetXYZWords(st), xyzSplitZ); }},
          {"XYZ:z", [&] { return xyzSplitZ; }},
          {"TX", [&] { return ChangeNumberText(st, st.TargetPos.x); }},
          {"TY", [&] { return ChangeNumberText(st, st.TargetPos.y); }},
          {"TXY", [&] { return FormatXWord(st, st.TargetPos.x) + FormatYWord(st, st.TargetPos.y); }},
          NcAction("atTXY", [&] {
             st.LastPos.x = st.TargetPos.x;
             st.LastPos.y = st.TargetPos.y;
           }),
          NcAction("atSXY", [&] {
             st.LastPos.x = RoundedToNcResolution(st, st.Machine.StartX);
             st.LastPos.y = RoundedToNcResolution(st, st.Machine.StartY);
           }),
          NcAction("atEXY", [&] {
             st.LastPos.x = RoundedToNcResolution(st, st.Machine.EndX);
             st.LastPos.y = RoundedToNcResolution(st, st.Machine.EndY);
           }),
          NcAction("atSZ", [&] { st.LastPos.z = -st.Machine.SafeZ; }),
          {"SX", [&] { return ChangeNumberText(st, st.Machine.StartX); }},
          {"SY", [&] { return ChangeNumberText(st, st.Machine.StartY); }},
          {"EX", [&] { return ChangeNumberText(st, st.Machine.EndX); }},
          {"EY", [&] { return ChangeNumberText(st, st.Machine.EndY); }},
          {"RD", [&] { return ChangeNumberText(st, st.Machine.RotaryDiameter); }},
          {"RD3", [&] { return NcThreeDecimals(st.Machine.RotaryDiameter); }},
          {"RR3", [&] { return NcThreeDecimals(st.Machine.RotaryDiameter / 2.0f); }},
          {"Npre", [&] { return st.Machine.BlockNumbering == 0 ? "N" + std::to_string(st.LastToolStation) + " " : ""; }},
          {"Hold", [&] { return FormatToolOffsetWord(st.LastToolStation); }},
          {"ptp", [&] { return "PTP {" + w + "}"; }},
          NcAction("take:coolantKept", [&] {
             const uint8_t pending = st.CoolantPending;
             TakeNewTool(st);
             st.CoolantPending = pending;
           }),
          NcAction("take:speed", [&] { st.LastSpindleSpeed = st.SpindleSpeed; }),
          NcAction("compOn", [&] { st.CompensationOn = 1; }),
          NcAction("coolantDone", [&] { st.CoolantPending = 0; }),
          NcAction("firstMoveDone", [&] { st.FirstMovePending = 0; }),
          NcAction("dwellDialect", [&] { WriteNcDialectDwell(st); }),
          NcAction("axisDecl", [&] { WriteNcRotaryAxisDeclaration(st); }),
          NcAction("measuring", [&] { WriteMeasuringBlocks(st); }),
          NcAction("toolUse", [&] { WriteNcToolUseCondition(st); }),
          NcAction("macroVars", [&] { WriteNcToolMacroVariables(st); }),
      },
      {
          {"w", [&] { return !w.empty(); }},
          {"m6", [&] { return !GetToolChangeCode(st).empty(); }},
          {"rotaryStart", [&] { return st.RotaryActive != 0 && IsNcStartPositionSet(st.Machine); }},
          {"offSZ", [&] { return OffSafeZ(st, 0.001f); }},
          {"farOffSZ", [&] { return OffSafeZ(st, 0.01f); }},
          {"notFirstMove", [&] { return st.FirstMovePending == 0; }},
          {"splitCall", [&] { return GetDialectRecord(st.Machine, st.Dialect).ToolChangeCode == 4; }},
          {"axisDecl55", [&] { return st.Machine.Dialect55Mode != 1; }},
      });
}

}  // namespace

void WriteNcRapidSequence(TNcWriterState& st, const char* sequence, const std::string& w) {
  WriteNcSequence(
      st, sequence,
      {{"w", [&] { return w; }}, {"xy", [&] { return FormatXYWords(st, st.TargetPos); }}},
      {{"coolantdue", [&] { return st.CoolantPending != 0; }},
       {"approach", [&] { return st.Machine.ApproachBeforeRapid == 1; }}});
}

void WritePlainRapidBlock(TNcWriterState& st, const std::string& w) {
  if (st.Rows.Has(kNcRapidForgetsFeed)) st.LastFeed = 0.0f;
  WriteNcRapidSequence(st, (*st.Rows.Rapids).Rapid, w);
}

void WriteRapidMove(TNcWriterState& st, const std::string& approachWords) {
  st.NumberNextMove = 1;
  if (st.ToolStation != st.LastToolStation) {
    if (st.Rows.Has(kNcNoToolChangeBlocks)) {
      // These controllers get no tool-change blocks. The new tool is taken
      // over so that the moves of the program are not dropped from here on.
      st.LastToolStation = st.ToolStation;
      st.LastSpindleSpeed = st.SpindleSpeed;
      if (!approachWords.empty()) WritePlainRapidBlock(st, approachWords);
      return;
    }
    if (WriteToolChangeSequence(st, approachWords)) return;
  }
  if (approachWords.empty()) return;
  WritePlainRapidBlock(st, approachWords);
}

bool WriteToolChangeSequence(TNcWriterState& st, const std::string& w) {
  if (st.Dialect > kNcGenericDialect) return false;
  const TNcToolChangeRow& row = (*st.Rows.ToolChange);
  if (row.Sequence == nullptr) return false;
  WriteToolChangeRow(st, row.Sequence, w);
  // Sequences that leave the approach out would let the next move start
  // (and plunge) at the old X/Y; they position with the plain rapid block.
  if (row.ApproachAfter && !w.empty()) WritePlainRapidBlock(st, w);
  if (row.FeedReset) st.LastFeed = 0.0f;
  return true;
}
