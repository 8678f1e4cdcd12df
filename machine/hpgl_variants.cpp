// Start, tool change and end sequences of the HPGL-family variants, their
// option dialogs and the arc fitting of their input.
#include "machine/hpgl_variants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "frame/arc_fit_setting.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "machine/hpgl_moves.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"

// Writes each machine variant's start, tool-change and end command text, lets the user edit a few
// variant options, and turns the input into a file with fitted arcs. A run goes through the option
// dialog and the arc fitting before its output opens; WriteHpglStart follows, then SelectHpglTool
// at pen-up and type 27 records, then WriteHpglEnd. These functions share THpglJobState: besides
// sending text they set currentTool, lastType, plungePending and the last sent speeds, and the
// record loop decides from these whether to plunge or send a feed again. Text and flags therefore
// have to change together.
const char* const kHpglArcFittedName = "VekAR2.TMP";

namespace {


std::string Int(int64_t v) { return std::to_string(v); }
// Returned as a string because a char added to a string literal would move the pointer instead of
// joining text.
std::string Sep(const THpglJobState& st) { return std::string(1, st.settings.CoordSeparator); }

// A name made up of blanks comes back empty, which variant 9 tests for at its tool change.
std::string TrimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Lift: a pen-up move at -lift height to the current position, unless nothing was moved yet.
void Lift(THpglJobState& st) {
  // InitHpglJobState starts lastType at 0 for variant 4 and at 11 for the rest, so it is variant 4
  // whose first tool change comes without this lift.
  if (st.lastType != 0) WriteHpglMove(st, 11, st.lastX, st.lastY, -st.liftHeight);
}

// The spindle rule of the Roland variants: a changed speed is limited to
// 8000..30000 rpm and sent.
void SendRolandSpindle(THpglJobState& st, const char* command) {
  // The limited value is stored in both fields, so a repeated call stays silent. A header speed of
  // 40000 is sent as 30000 and both fields hold 30000; a later header with 40000 differs again and
  // sends 30000 once more. A speed that is not finite becomes 8000.
  if (st.spindleSpeed == st.sentSpindleSpeed) return;
  st.spindleSpeed = std::isfinite(st.spindleSpeed) ? std::clamp(st.spindleSpeed, 8000.0f, 30000.0f) : 8000.0f;
  WriteHpglLine(st, command + HpglReal(st.spindleSpeed, 0));
  st.sentSpindleSpeed = st.spindleSpeed;
}

}  // namespace

std::string PortatecNsText(int16_t choice) {
  static const char* const kTexts[] = {"NS-1;", "NS0;", "NS1;", "NS2;", "NS3;", "NS4;",
                                       "NS5;",  "NS6;", "NS7;", "NS8;", "NS100;"};
  // Choices count from 1 in the order of the dialog's list: 1 gives NS-1, 2 gives NS0, 3 to 10
  // give NS1 to NS8, and 11 gives NS100. With any other value the start line goes out without an
  // NS command.
  if (choice < 1 || choice > 11) return "";
  return kTexts[choice - 1];
}

std::string PortatecOutputBits(const TPlotterSettings& s) {
  // AuxOption1 is bit 0 and AuxOption2 is bit 1, written highest bit first: both on give n = 3 and
  // "0011", the second alone "0010". The two leading digits stay 0.
  const int n = (s.AuxOption1 == 'J' ? 1 : 0) + (s.AuxOption2 == 'J' ? 2 : 0);
  std::string bits;
  for (int bit = 3; bit >= 0; --bit) bits += ((n >> bit) & 1) != 0 ? '1' : '0';
  return bits;
}

void WriteHpglStart(THpglJobState& st) {
  const TPlotterSettings& s = st.settings;
  // Where a case sets currentTool, the value decides what the first SelectHpglTool does: 1 means
  // that a job beginning with tool 1 sees no change, while -1 makes even tool 0 count as a change.
  switch (st.variant) {
    case -1: WriteHpglLine(st, "IN;PA;"); break;
    case 0: WriteHpglLine(st, ";IN;MC1;"); break;
    case 1:
    case 3: WriteHpglLine(st, "PA;"); break;
    case 2:
      WriteHpglLine(st, "IN;PU;MC1;");
      st.lastType = 11;
      break;
    case 4:
      // With NS choice 2 and both options on, this gives IN5000;KO2;NS0;@E;I3;SM0010;SS0011;
      WriteHpglLine(st, "IN5000;KO2;" + PortatecNsText(s.PortatecNsChoice) + "@E;I3;SM0010;SS" +
                            PortatecOutputBits(s) + ";");
      break;
    case 5: {
      // The feed is limited to 1..1000 mm/s before scaling, so the number lies between 100 and
      // 100000; 100 mm/s is written as 10000.
      const std::string z = Int(HpglRound(HpglMmPerSecond(st.zFeed) * 100.0));
      const std::string xy = Int(HpglRound(HpglMmPerSecond(st.xyFeed) * 100.0));
      // Sent without a line end: the text stops at a comma, and the tool change of this variant
      // carries on the same line.
      WriteHpglText(st, ":P" + HpglStepText(st, st.clearance) + "," + HpglStepText(st, st.plungeDepth) + "," + z +
                            ",0," + xy + ",");
      st.lastType = 11;
      break;
    }
    case 6:
      WriteHpglLine(st, "PA;SP1;ZT1;VF16.6;");
      st.currentTool = 1;
      break;
    case 7: WriteHpglLine(st, "DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;"); break;
    case 8:
      WriteHpglLine(st, "!MC 1");
      WriteHpglLine(st, "!RC 20000");
      st.currentTool = 1;
      break;
    case 9: WriteHpglLine(st, ";IN;ZZ1;PA;"); break;
    case 10: st.currentTool = -1; break;
    case 11:
      for (const char* line : {"IN;", "PU;", "!MC1;", "!PZ0,100;", "!VZ5;"}) WriteHpglLine(st, line);
      st.lastType = 11;
      break;
    case 12:
      for (const char* line : {"IN;PA;", "!MC1;", "!DR 0;", "PU 0,0;", "VS0;"}) WriteHpglLine(st, line);
      break;
    case 13:
      WriteHpglLine(st, "^DF");
      st.currentTool = -1;
      break;
    case 14:
      for (const char* line : {"IN;", "ZD0;", "PA;"}) WriteHpglLine(st, line);
      st.currentTool = -1;
      break;
    case 15:
      WriteHpglLine(st, "DS1;");
      WriteHpglLine(st, "PA;PU;");
      WriteHpglLine(st, s.AuxOption3 == 'J' ? "PB2,1;" : "PB2,0;");
      WriteHpglLine(st, s.AuxOption1 == 'J' ? "PB4,1;" : "PB4,0;");
      // The two digits of the value go out as separate numbers: 23 becomes AS2,3;
      WriteHpglLine(st, "AS" + Int(s.ZuendAsValue / 10) + "," + Int(s.ZuendAsValue % 10) + ";");
      break;
    case 16:
      WriteHpglLine(st, "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;");
      WriteHpglLine(st, "!RC20000;!MC1;");
      WriteHpglLine(st, "!PZ0,4250;");
      st.currentTool = 1;
      break;
    default:
      break;
  }
}

namespace {

// The tool change of the variants from 9 on (SelectHpglTool).
void SelectHpglToolFromVariant9(THpglJobState& st, int16_t n, bool changed) {
  const TPlotterSettings& s = st.settings;
  switch (st.variant) {
    case 9: {
      if (!changed) break;
      st.currentTool = n;
      // The lift comes before the change commands, so the tool is out of the work when the change
      // begins.
      Lift(st);
      const std::string name = TrimmedRight(st.toolName);
      if (s.ToolNumberOption == 'J') {
        WriteHpglLine(st, "SP" + Int(n) + ";");
      } else {
        WriteHpglLine(st, "SP1;");
        // A tool without a name still needs text after TCInsert, so the word Tool stands in.
        WriteHpglLine(st, name.empty() ? std::string("TCInsert Tool;") : "TCInsert " + name + ";");
      }
      // The limits keep the value within what the rounding can turn into an integer. Infinity
      // stops at the limit, while a NaN passes through clamp and HpglRound makes it 0.
      WriteHpglLine(st, "ZO100," + Int(HpglRound(std::clamp<double>(st.spindleSpeed, -99999999.0, 99999999.0))) + ";");
      // At the first contour the record loop takes this flag away during the approach at lift
      // height and puts it back afterwards, so it is still set for the move down to the pen-up
      // height.
      st.afterToolChange = true;
      // Makes the next type 10 record go down at the current position with the Z feed before it
      // cuts across.
      st.plungePending = true;
      break;
    }
    case 10:
      if (!changed) break;
      // These lines close the work of the tool being left. The start sets currentTool to -1, so
      // the first change leaves them out.
      if (st.currentTool > 0) {
        WriteHpglLine(st, "RVS0;");
        if (s.AuxOption2 == 'J') WriteHpglLine(st, "OS2,0;");
        WriteHpglLine(st, "OS3,0;");
      }
      st.currentTool = n;
      WriteHpglLine(st, "T" + Int(n) + ";");
      st.afterToolChange = true;
      st.plungePending = true;
      WriteToolCommentLine(st, "/", "\\");
      break;
    case 11:
      if (!changed) break;
      st.currentTool = n;
      WriteHpglLine(st, "SP" + Int(n) + ";");
      st.plungePending = true;
      break;
    case 12:
      if (!changed) break;
      st.currentTool = n;
      WriteHpglLine(st, "SP" + Int(n) + ";");
      // Both feeds and the depth go out together with the tool; a plunge depth of 0.5 gives
      // !PZ50;. The record loop accordingly sends no Z feed before a type 10 plunge of this
      // variant.
      WriteHpglLine(st, "VS" + HpglReal(HpglMmPerSecond(st.xyFeed), 0) + ";!VZ" +
                            HpglReal(HpglMmPerSecond(st.zFeed), 0) + ";!PZ" +
                            HpglAngleText(double(st.plungeDepth) * 100.0) + ";");
      // VS has just carried this feed, so SetHpglSpeed does not repeat it at the next cut.
      st.sentSpeed = st.xyFeed;
      break;
    case 13:
      if (!changed) break;
      // The start leaves -1 here, so the first change skips this line. Tool 0 counts as a tool in
      // use, unlike in variant 10, which tests for above 0.
      if (st.currentTool >= 0) WriteHpglLine(st, "! 0");
      WriteHpglLine(st, "!NR");
      st.currentTool = n;
      WriteHpglLine(st, "! " + Int(n));
      st.sentSpeed = st.xyFeed;
      break;
    case 14:
      if (!changed) break;
      // NR; goes between two tools, so toolSeen holds it back at the first one.
      if (st.toolSeen) WriteHpglLine(st, "NR;");
      st.toolSeen = true;
      st.currentTool = n;
      st.sentSpeed = st.xyFeed;
      break;
    case 15:
      if (changed) {
        if (st.currentTool > 0) WriteHpglLine(st, "ZT0;");
        st.currentTool = n;
        WriteHpglLine(st, "SP" + Int(n) + ";");
        WriteHpglLine(st, "ZT1;");
        // Forgets the last feed, so that the next cut sends its speed again after the change, even
        // when the feed is the same.
        st.sentSpeed = 0.0f;
        WriteHpglLine(st, "SD" + Int(s.ZuendSdValue) + ";");
      }
      // Stands outside the test for a change because a new header can alter clearance or depth
      // while the tool number stays the same.
      WriteHpglLine(st, "ZP" + HpglStepText(st, st.clearance) + "," + HpglStepText(st, st.plungeDepth) + ";");
      break;
    case 16:
      if (changed) {
        for (const char* line : {"!MC 0", "^PU", "!NR", "!MC 1"}) WriteHpglLine(st, line);
        st.plungePending = true;
        st.currentTool = n;
      }
      // Also runs when the tool stays, since a header may bring a new spindle speed for the same
      // tool.
      SendRolandSpindle(st, "!RC");
      break;
    default:
      break;  // 0: no tool change
  }
}
}  // namespace

void SelectHpglTool(THpglJobState& st, int16_t n) {
  // Compared before any case alters n or currentTool. Cases that act on a change store n at once,
  // so later contours with the same tool send nothing more.
  const bool changed = n != st.currentTool;
  const TPlotterSettings& s = st.settings;
  switch (st.variant) {
    case -1:
      // A plotter without a pen draws nothing: a job without tool or layer
      // numbers takes pen 1.
      if (n < 1) n = 1;
      // Tested anew because changed was worked out before n was raised: with pen 1 in use and n =
      // 0, changed is true although there is nothing to send.
      if (n == st.currentTool) break;
      st.currentTool = n;
      // The pen goes up before the change: a plotter that changes pens
      // as told would otherwise draw with the new pen from where it stands.
      if (st.lastType == 10 || st.lastType == 12) WriteHpglMove(st, 11, st.lastX, st.lastY, 0.0f);
      WriteHpglLine(st, "SP" + Int(n) + ";");
      break;
    case 1:
      if (!changed) break;
      st.currentTool = n;
      WriteHpglMove(st, 11, st.lastX, st.lastY, 0.0f);
      WriteHpglLine(st, "N;");
      st.plungePending = true;
      st.sentSpeed = 0.0f;
      break;
    case 2:
      if (!changed) break;
      st.currentTool = n;
      WriteHpglLine(st, "PU;SW1;ZS1;" + HpglStepText(st, st.cutZ) + ";SP1;");
      // PU; in the text above raised the pen without WriteHpglMove, so the last move type is set
      // by hand.
      st.lastType = 11;
      break;
    case 3:
      if (!changed) break;
      st.currentTool = n;
      Lift(st);
      WriteHpglLine(st, "SP" + Int(n) + ";");
      st.plungePending = true;
      st.sentSpeed = 0.0f;
      break;
    case 4:
      // RS carries tool and spindle speed together, so a new speed alone is enough to send the
      // sequence again.
      if (!changed && st.spindleSpeed == st.sentSpindleSpeed) break;
      // Mode 3, the dialog's blank entry, matches neither test and writes no BT command.
      if (s.PortatecBtMode == 1) WriteHpglLine(st, "BT" + Int(n) + ",1,0;");
      else if (s.PortatecBtMode == 2) WriteHpglLine(st, "BT" + Int(n) + ",5,0;");
      st.currentTool = n;
      Lift(st);
      // Tool 2 at 18000 with a comma as separator gives E3;RS2,18000;I3;
      WriteHpglLine(st, "E3;RS" + Int(n) + Sep(st) + HpglReal(st.spindleSpeed, 0) + ";I3;");
      st.sentSpindleSpeed = st.spindleSpeed;
      st.plungePending = true;
      break;
    case 5:
      if (!changed) break;
      st.currentTool = n;
      // Continues the line that WriteHpglStart left open, hence again no line end.
      WriteHpglText(st, "W0,S0,D" + st.toolName + ",T,S1,");
      st.plungePending = true;
      break;
    case 6:
      if (!changed) break;
      // The start already selected tool 1, so a job that begins with tool 1 never gets here for
      // it.
      st.currentTool = n;
      if (s.ToolChangeSequenceOption == 'J') WriteHpglLine(st, "ZT0;NR;ZT1;VF16.6;");
      // Reset even when the option leaves out the change sequence, so the next cut sends its feed
      // again.
      st.sentSpeed = 0.0f;
      break;
    case 7:
      if (!changed) break;
      st.currentTool = n;
      Lift(st);
      WriteHpglLine(st, "!MC0;SP" + Int(n) + ";!MC1;");
      st.plungePending = true;
      break;
    case 8:
      if (changed) {
        for (const char* line : {"!MC 0", "!ZM 0", "!NR", "!MC 1"}) WriteHpglLine(st, line);
        st.plungePending = true;
        st.currentTool = n;
      }
      SendRolandSpindle(st, "!RC ");
      break;
    default:
      SelectHpglToolFromVariant9(st, n, changed);
      break;
  }
}

void WriteToolCommentLine(THpglJobState& st, const std::string& prefix, const std::string& suffix) {
  const TToolRecord& t = st.tool;
  std::string line = prefix + "T" + Int(t.changeStation) + " FrS=" + HpglReal(t.tipRadius, 3);
  // The ball radius is left out when it is zero or negative; the other values are written whatever
  // they are.
  if (t.ballRadius > 0.0f) line += " FrK=" + HpglReal(t.ballRadius, 3);
  line += " FWi=" + HpglReal(t.angle, 3) + " SnR=" + HpglReal(t.shankRadius, 3) + " FEt=" + HpglReal(t.plungeDepth, 3);
  // Limits the value before rounding and turns one that is not finite into 0, so a damaged tool
  // record still gives a readable number.
  auto rounded = [](double v) { return Int(HpglRound(std::isfinite(v) ? std::clamp(v, -99999999.0, 99999999.0) : 0.0)); };
  // Feeds are written a thousandfold as integers: 2.5 appears as 2500.
  line += " VXY=" + rounded(double(t.feedXY) * 1000.0) + " VEZ=" + rounded(double(t.feedZ) * 1000.0) +
          " Spd=" + rounded(t.spindleSpeed) + "  " + TrimmedRight(ToolNameText(t)) + suffix + ";";
  WriteHpglLine(st, line);
}

void WriteHpglLiftAndPark(THpglJobState& st) {
  // Two moves, not one: the tool first rises where it stands and then travels at that height. A
  // single move could cross the work while still rising.
  WriteHpglMove(st, 11, st.lastX, st.lastY, -st.liftHeight);
  WriteHpglMove(st, 11, st.settings.ParkX, st.settings.ParkY, -st.liftHeight);
}

void WriteHpglEnd(THpglJobState& st) {
  const TPlotterSettings& s = st.settings;
  // After Esc on the port this runs with st.closing set, so the text gathers in a string and is
  // sent as one closing block. Whatever is added here has to go through the same write functions
  // to be part of it.
  switch (st.variant) {
    case -1: WriteHpglLiftAndPark(st); WriteHpglLine(st, "SP0;"); break;
    case 0:
    case 2: WriteHpglLiftAndPark(st); WriteHpglLine(st, "MC0"); break;
    case 1:
    case 3: WriteHpglLiftAndPark(st); WriteHpglLine(st, "SP;"); break;
    case 4: WriteHpglLine(st, "E3;EJ" + HpglStepText(st, s.ParkX) + Sep(st) + HpglStepText(st, s.ParkY) + ";"); break;
    case 5:
      // The control character is built on its own because a hex escape takes in every hex digit
      // that follows: written in one literal, the D1 after it would become part of the character
      // code.
      WriteHpglText(st, std::string(1, '\x03') +
                            "D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10000,10000," +
                            std::string(13, ';'));
      break;
    case 6: WriteHpglLiftAndPark(st); WriteHpglLine(st, "ZT0;"); break;
    case 7: WriteHpglLiftAndPark(st); WriteHpglLine(st, "!MC0;"); break;
    case 8:
      SetHpglSpeed(st, 6.0f);
      // Here the lift height is written as a positive number, whereas WriteHpglMove is given it
      // negated. Rising comes first, then !MC 0, then the travel to the park position.
      WriteHpglLine(st, "Z " + HpglStepText(st, st.lastX) + Sep(st) + HpglStepText(st, st.lastY) + Sep(st) +
                            HpglStepText(st, st.liftHeight));
      WriteHpglLine(st, "!MC 0");
      WriteHpglLine(st, "Z " + HpglStepText(st, s.ParkX) + Sep(st) + HpglStepText(st, s.ParkY) + Sep(st) +
                            HpglStepText(st, st.liftHeight));
      WriteHpglLine(st, "!ZM 0");
      WriteHpglLine(st, "!ZM 0");
      break;
    case 9: WriteHpglLiftAndPark(st); WriteHpglLine(st, "SP0;"); break;
    case 10:
      // Lift and park are written separately because the switch-off commands belong between them,
      // once the tool is clear of the work.
      WriteHpglMove(st, 11, st.lastX, st.lastY, -st.liftHeight);
      WriteHpglLine(st, "RVS0;");
      if (s.AuxOption2 == 'J') WriteHpglLine(st, "OS2,0;");
      WriteHpglLine(st, "OS3,0;");
      WriteHpglLine(st, "T0;");
      WriteHpglMove(st, 11, s.ParkX, s.ParkY, -st.liftHeight);
      break;
    case 11: WriteHpglLine(st, "!PZ0,1000;"); WriteHpglLine(st, "SP;"); break;
    case 12: WriteHpglLiftAndPark(st); WriteHpglLine(st, "SP0;"); break;
    case 13: WriteHpglLiftAndPark(st); WriteHpglLine(st, "! 0"); WriteHpglLine(st, "H"); break;
    case 14: WriteHpglLiftAndPark(st); WriteHpglLine(st, "XP;"); break;
    case 15:
      WriteHpglLiftAndPark(st);
      WriteHpglLine(st, "ZT0;");
      WriteHpglLine(st, "PB2,0;PB4,0;");
      WriteHpglLine(st, "SD0;");
      break;
    case 16:
      WriteHpglLiftAndPark(st);
      WriteHpglLine(st, "^PU;!MC0;");
      WriteHpglLine(st, "!PZ0,4250;^PU;");
      break;
    default:
      break;
  }
}

// --- option dialogs -------------------------------------------------------------------------------

namespace {

void YesNoField(TInputField& f, int16_t caption, char value) {
  f.caption = GetMessageText(caption, -39);
  f.kind = 'B';
  // J and N travel through the form as 1 and 0, and YesNo turns them back with a threshold of 0.5.
  f.value = value == 'J' ? 1.0f : 0.0f;
  f.lowerLimit = 0.0f;
  f.upperLimit = 1.0f;
  f.width = 5;
}

void IntegerField(TInputField& f, int16_t caption, int value, int low, int high) {
  f.caption = GetMessageText(caption, -39);
  f.kind = 'I';
  f.value = float(value);
  f.lowerLimit = float(low);
  f.upperLimit = float(high);
  f.width = 5;
}

void ChoiceField(TInputField& f, int16_t caption, int value, int count) {
  f.caption = GetMessageText(caption, -39);
  f.kind = 'A';
  // A stored value outside the list is shown as its nearest entry: of 11 choices, 0 appears as 1
  // and 12 as 11.
  f.value = float(std::clamp(value, 1, count));
  f.lowerLimit = 1.0f;
  f.upperLimit = float(count);
  f.width = 8;
  // Has to run before the caller names the entries, because SetFieldChoiceOption is handed the
  // list this puts into the field.
  NewFieldChoiceList(f.choiceList);
}

char YesNo(const TInputField& f) { return f.value >= 0.5f ? 'J' : 'N'; }
int16_t IntOf(const TInputField& f, int low, int high) {
  // An entry that is not finite becomes the lower limit. Rounding comes before limiting, so 44.6
  // with an upper limit of 44 is rounded to 45 and returned as 44; the limits also keep the value
  // within 16 bits.
  const float v = std::isfinite(f.value) ? f.value : float(low);
  return int16_t(std::clamp<int64_t>(HpglRound(v), low, high));
}

}  // namespace

bool RunHpglOptionDialog(THpglJobState& st) {
  // A reference into the job state, so confirmed answers take effect in this run as well as in the
  // stored settings.
  TPlotterSettings& s = st.settings;
  TInputField fields[kInputFieldEntries];
  uint8_t count = 0;
  switch (st.variant) {
    case 4: {
      YesNoField(fields[0], kMsgAuxOption1, s.AuxOption1);
      YesNoField(fields[1], kMsgAuxOption2, s.AuxOption2);
      ChoiceField(fields[2], kMsgPortatecNs, s.PortatecNsChoice, 11);
      SetFieldChoiceOption(*fields[2].choiceList, 1, GetMessageText(2017, -8));
      SetFieldChoiceOption(*fields[2].choiceList, 2, GetMessageText(2018, -8));
      // The offset of 2 keeps the list in step with PortatecNsText: entry 3 reads #1 and sends
      // NS1;, entry 10 reads #8 and sends NS8;.
      for (int i = 1; i <= 8; ++i) SetFieldChoiceOption(*fields[2].choiceList, i + 2, "      #" + Int(i));
      SetFieldChoiceOption(*fields[2].choiceList, 11, GetMessageText(2019, -8));
      ChoiceField(fields[3], kMsgPortatecBt, s.PortatecBtMode, 3);
      SetFieldChoiceOption(*fields[3].choiceList, 1, GetMessageText(2021, -8));
      SetFieldChoiceOption(*fields[3].choiceList, 2, GetMessageText(2022, -8));
      SetFieldChoiceOption(*fields[3].choiceList, 3, "");
      count = 4;
      break;
    }
    case 6:
      YesNoField(fields[0], kMsgToolChangeSequence, s.ToolChangeSequenceOption);
      count = 1;
      break;
    case 9:
      YesNoField(fields[0], kMsgToolNumberOption, s.ToolNumberOption);
      count = 1;
      break;
    case 10:
      YesNoField(fields[0], kMsgAuxOption1, s.AuxOption1);
      YesNoField(fields[1], kMsgAuxOption2, s.AuxOption2);
      count = 2;
      break;
    case 15:
      YesNoField(fields[0], kMsgAuxOption3, s.AuxOption3);
      YesNoField(fields[1], kMsgAuxOption1, s.AuxOption1);
      IntegerField(fields[2], kMsgZuendSd, s.ZuendSdValue, 0, 1000);
      IntegerField(fields[3], kMsgZuendAs, s.ZuendAsValue, 11, 44);
      count = 4;
      break;
    default:
      return true;
  }
  const uint8_t exitCode = RunInputForm(GetMessageText(kMsgHpglOptionsTitle, -39), fields, count);
  // Nothing has been copied from the fields yet, so a cancel leaves the settings as they were, and
  // WriteHpglFamilyJob ends without opening an output.
  if (exitCode == 3) return false;
  // For variant 4, any other value in the result entry lets the job run with the options it
  // already had, and nothing is stored.
  if (st.variant == 4 && fields[kInputResultEntry].width != 1) return true;
  // The field numbers have to match those of the first switch. In variant 15, field 0 is
  // AuxOption3 and field 1 is AuxOption1.
  switch (st.variant) {
    case 4:
      s.AuxOption1 = YesNo(fields[0]);
      s.AuxOption2 = YesNo(fields[1]);
      s.PortatecNsChoice = IntOf(fields[2], 1, 11);
      s.PortatecBtMode = uint8_t(IntOf(fields[3], 1, 3));
      break;
    case 6: s.ToolChangeSequenceOption = YesNo(fields[0]); break;
    case 9: s.ToolNumberOption = YesNo(fields[0]); break;
    case 10:
      s.AuxOption1 = YesNo(fields[0]);
      s.AuxOption2 = YesNo(fields[1]);
      break;
    case 15:
      s.AuxOption3 = YesNo(fields[0]);
      s.AuxOption1 = YesNo(fields[1]);
      s.ZuendSdValue = IntOf(fields[2], 0, 1000);
      s.ZuendAsValue = IntOf(fields[3], 11, 44);
      break;
    default:
      break;
  }
  // Only the option fields go back: the run's copy may differ elsewhere.
  TPlotterSettings stored;
  // Read afresh just before the store, so the other settings are written back as they are on file.
  // An option added to the dialog needs its own line below, or it would hold for this run alone.
  LoadPlotterSettings(stored);
  stored.AuxOption1 = s.AuxOption1;
  stored.AuxOption2 = s.AuxOption2;
  stored.AuxOption3 = s.AuxOption3;
  stored.ZuendSdValue = s.ZuendSdValue;
  stored.ZuendAsValue = s.ZuendAsValue;
  stored.PortatecNsChoice = s.PortatecNsChoice;
  stored.PortatecBtMode = s.PortatecBtMode;
  stored.ToolNumberOption = s.ToolNumberOption;
  stored.ToolChangeSequenceOption = s.ToolChangeSequenceOption;
  StorePlotterSettings(stored);
  return true;
}


bool HpglArcFittingOn() {
  const float tolerance = GetArcFitTolerance();
  // The same condition as in FitArcsForHpgl, and the two have to stay alike: a NaN fails the
  // comparison and infinity fails isfinite.
  return tolerance > 0.0f && std::isfinite(tolerance);
}

std::string FitArcsForHpgl(const std::string& inputName) {
  const float tolerance = GetArcFitTolerance();
  // With fitting off the input name goes back as it came, and the job is read directly without a
  // scratch file.
  if (!(tolerance > 0.0f) || !std::isfinite(tolerance)) return inputName;
  // The fitted job goes into its own file and the input keeps its name. An empty result makes
  // WriteHpglFamilyJob stop before it asks for a file name or opens the output.
  if (!FitArcsToVectorFile(inputName, kHpglArcFittedName, 2, 2.0 * std::numbers::pi, tolerance, 10000.0)) return "";
  return kHpglArcFittedName;
}
