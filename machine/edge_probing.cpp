// The edge probes: angles, touches and results, and the four dialogs over
// one input form each (start values, side or point, travel; F2 on a start
// value teaches it in the jog window, the arrow button or F2 on the side or
// point line probes the current one, OK accepts).
#include "machine/edge_probing.h"

#include <cmath>
#include <cstring>
#include <string>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "machine/machine_driver.h"
#include "machine/mcg_driver.h"
#include "machine/positioning.h"
#include "model/arcs_to_points.h"
#include "model/vector_records.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"

// Finds the centre of a workpiece from edge touches, either with a measuring move of the machine
// or by hand in the jog window. Two dialog loops, one for rectangles and three-sided parts, one
// for circles and bores, rebuild their form on every pass from the machine record and the touches
// so far. ProbeInDirection turns the wanted direction into a machine angle and runs the move
// through ProbeMeasuringMove; the Take functions store a touch and work out the result once enough
// touches are there. The caller's centre values stay at kNotMeasured until the operator accepts.
TProbeMoveProc ProbeMeasuringMove = McgMeasuringMove;

namespace {

constexpr int16_t kMsgProbeCancelQuestion = 29;
constexpr int16_t kMsgGoOnQuestion = 15;
constexpr int16_t kMsgStartX = 3050;  // 3050..3055 start X, Y, Z, side, travel, tip
constexpr int16_t kMsgEdgeOffset = 3079;
constexpr int16_t kMsgProbeAngle = 6431;
constexpr int16_t kMsgCentreX = 1126, kMsgCentreY = 1127;
constexpr const char* kArrowButtonPicture = "_BUPFEILAB";

// Brings an angle into -180..180 by whole turns. Both ends stay as they are, so -180 and 180 can
// both come out for the same direction.
float Wrap180(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

// kNotMeasured marks a missing result; only values above it count as measured, so a NaN counts as
// missing too.
bool Measured(float v) { return v > kNotMeasured; }

std::string Quoted(int16_t message) { return " \"" + GetMessageText(message, -39) + "\""; }

// Measuring moves run only on machine type 2 with the option set to 'J'; in every other case the
// dialogs take the touch by hand.
bool AutoProbing(const TMachineRecord& m) { return m.machineType == 2 && m.autoProbe == 'J'; }

void ShowByHandNote() {
  ShowTitledMessage(GetMessageText(kMsgProbeByHand1, -39) + "\r\n" + GetMessageText(kMsgProbeByHand1 + 1, -39) +
                    "\r\n" + GetMessageText(kMsgProbeByHand1 + 2, -39));
}

// The jog window from (x, y, z); true when the operator took a position.
bool TakeByHand(TMachineRecord& m, const std::string& caption, float& x, float& y, float& z) {
  // Cleared first so that an older abort is not taken for a refusal in the jog window, and cleared
  // again afterwards so that a refusal here does not reach later work.
  AbortFlag = 0;
  TeachProbeStart(caption, m, x, y, z);
  const bool taken = AbortFlag == 0 && MachineStatus == 0;
  AbortFlag = 0;
  return taken;
}

// Cancel question: true when the dialog is to end.
bool AskCancel() { return AskYesNo(GetMessageText(kMsgProbeCancelQuestion, -39)) == 1; }

// Accept: writes the measured results; true when the dialog ends accepted.
bool AcceptProbeResult(float cx, float cy, float& centreX, float& centreY) {
  // An axis without a result keeps the caller's value, which the dialogs have set to kNotMeasured.
  // With only X measured, centreX is written and centreY still reads as not measured.
  const int16_t message = AcceptedProbeMessage(cx, cy);
  if (message == 0) {
    ShowTitledMessage(GetMessageText(kMsgNothingMeasured1, -39) + "\r\n" +
                      GetMessageText(kMsgNothingMeasured1 + 1, -39));
    return false;
  }
  ShowTitledMessage(GetMessageText(message, -39));
  if (Measured(cx)) centreX = cx;
  if (Measured(cy)) centreY = cy;
  return true;
}

using TProbeFields = TInputField[kInputFieldEntries];

void RealField(TInputField& f, int16_t caption, float value, float lower, float upper) {
  f = MessageRealField(caption, value, lower, upper);
}
void ShownField(TInputField& f, int16_t caption, const std::string& text) {
  // The field is reset first, so that nothing from an earlier use remains in the members not set
  // here.
  f = TInputField{};
  f.caption = GetMessageText(caption, -39);
  f.kind = 'F';
  f.valueText = text;
  f.width = 8;
}
// The dash is padded to 8 characters, the width FormatRealText is asked for, so that the column
// stays in line.
std::string ResultText(float v) { return Measured(v) ? FormatRealText(8, 3, v) : std::string("       -"); }

// Runs the form; returns its exit code.
uint8_t RunProbeForm(const std::string& title, TProbeFields& fields, int n) {
  // Exit codes the dialogs act on: 3 cancel, 8 accept, 9 F2, 10 the arrow button. Any other code
  // just shows the form again.
  uint8_t code = 3;
  return EditInputForm(title, fields, uint8_t(n), 0, 1, code);
}

int CurrentLine(const TProbeFields& fields) { return int(fields[kInputResultEntry].lowerLimit); }

// --- rectangle and three sides ---------------------------------------------------------------------

void RunRectangleDialog(TMachineRecord& m, float& centreX, float& centreY, bool threeSides) {
  centreX = kNotMeasured;
  centreY = kNotMeasured;
  TRectProbeResult r;
  // Y of a three-sided part comes from the single touch on side 2 and the offset, not from a mean
  // of two sides.
  float threeY = kNotMeasured;
  int side = 1;
  const int sides = threeSides ? 3 : 4;
  const std::string title = GetMessageText(threeSides ? kMsgThreeSideProbeTitle : kMsgRectangleProbeTitle, -39);
  for (;;) {
    // Leaving here or by cancel gives the caller kNotMeasured for both axes, even when touches
    // were already taken.
    if (CloseRequested) break;
    // The record is packed: the side's start goes through a local copy.
    float start[3];
    std::memcpy(start, m.rectProbeStart[side - 1], sizeof start);
    const auto keepStart = [&] { std::memcpy(m.rectProbeStart[side - 1], start, sizeof start); };
    TProbeFields fields;
    FillRectangleProbeFields(m, side, threeSides, r.centreX, threeSides ? threeY : r.centreY, fields);
    const uint8_t code = RunProbeForm(title + Quoted(int16_t(kMsgProbeSideFirst + side - 1)), fields, kRectangleProbeLines);
    // Tested before the fields are stored: a cancel writes nothing of this pass to the record, and
    // after a refused cancel the form is filled from the record again.
    if (code == 3) {
      if (AskCancel()) return;
      continue;
    }
    start[0] = fields[0].value;
    start[1] = fields[1].value;
    start[2] = fields[2].value;
    // Stored before the side number is looked at, because the start values in the form belong to
    // the side shown, not to the one just chosen.
    keepStart();
    m.probeTravel = fields[4].value;
    if (threeSides) m.edgeOffsetY = fields[5].value;
    const int chosen = int(fields[3].value);
    // A new side number only shows the form again with that side's start, whatever key ended it;
    // probing or accepting takes another pass.
    if (chosen != side && chosen >= 1 && chosen <= sides) {
      side = chosen;
      continue;
    }
    const int line = CurrentLine(fields);
    if (code == 9 && line >= 1 && line <= 3) {
      // Teaching begins at Z 0 and not at the stored height; the stored Z is replaced only when
      // the operator takes a position.
      float x = start[0], y = start[1], z = 0;
      if (TakeByHand(m, GetMessageText(kMsgTeachProbeStart, -39) + Quoted(int16_t(kMsgProbeSideFirst + side - 1)),
                     x, y, z)) {
        start[0] = x;
        start[1] = y;
        start[2] = z;
        keepStart();
      }
    } else if (code == 10 || (code == 9 && line == 4)) {
      // Probe the current side (the arrow button, or F2 on the side line).
      const bool alongX = side == 1 || side == 3;
      bool touched = false;
      float value = 0;
      const std::string name = Quoted(int16_t(kMsgProbeSideFirst + side - 1));
      if (AutoProbing(m)) {
        ShowPromptLine(1, GetMessageText(kMsgProbeNow, -39) + name, 260, 12);
        float tx = 0, ty = 0;
        // The start is passed as Z, Y, X, the reverse of its order in the record.
        touched = ProbeInDirection(0, m, tx, ty, m.probeTravel, float((side - 1) * 90), start[2], start[1], start[0]);
        DrawPanelBackground();
        value = alongX ? tx : ty;
      } else {
        ShowByHandNote();
        float x = start[0], y = start[1], z = start[2];
        touched = TakeByHand(m, GetMessageText(kMsgProbeNow, -39) + name, x, y, z);
        // When no position was taken this value is meaningless, but touched is false and the Take
        // functions then ignore it.
        value = alongX ? x : y;
      }
      if (threeSides) {
        TakeThreeSideTouch(r, side, touched, value, m.axisLetterY, m.edgeOffsetY);
        if (side == 2 && touched) ThreeSideResultY(m.axisLetterY, value, m.edgeOffsetY, threeY);
      } else {
        TakeRectangleTouch(r, side, touched, value);
      }
    } else if (code == 8) {
      // Nothing measured ends as cancelled, with its message.
      AcceptProbeResult(r.centreX, threeSides ? threeY : r.centreY, centreX, centreY);
      // The dialog ends whether or not something was measured, so the answer of AcceptProbeResult
      // is not needed.
      return;
    }
  }
}

// --- circle and bore --------------------------------------------------------------------------------

void RunCircleDialog(TMachineRecord& m, float& centreX, float& centreY, bool bore) {
  centreX = kNotMeasured;
  centreY = kNotMeasured;
  TCircleProbeResult r;
  int point = 1;
  const std::string title = GetMessageText(bore ? kMsgBoreProbeTitle : kMsgCircleProbeTitle, -39);
  for (;;) {
    if (CloseRequested) break;
    // The record is packed: the point's start and angle go through locals.
    float own[4];
    std::memcpy(own, m.circleProbeStart[point - 1], sizeof own);
    float start[3] = {own[0], own[1], own[2]};
    // The three points of a bore share one start, the centre, and differ only in their angle
    // own[3]. For an outside circle each point has its own start.
    if (bore) {
      start[0] = m.boreProbeCentreX;
      start[1] = m.boreProbeCentreY;
      start[2] = m.boreProbeCentreZ;
    }
    float* const sx = &start[0];
    float* const sy = &start[1];
    float* const sz = &start[2];
    const auto keepStart = [&] {
      // For a bore the point's own X, Y and Z go back unchanged, so its start values for the
      // outside circle survive; only the angle in own[3] can differ.
      if (bore) {
        m.boreProbeCentreX = start[0];
        m.boreProbeCentreY = start[1];
        m.boreProbeCentreZ = start[2];
      } else {
        own[0] = start[0];
        own[1] = start[1];
        own[2] = start[2];
      }
      std::memcpy(m.circleProbeStart[point - 1], own, sizeof own);
    };
    TProbeFields fields;
    FillCircleProbeFields(m, point, bore, r, fields);
    const uint8_t code =
        RunProbeForm(title + Quoted(int16_t(kMsgProbePointFirst + point - 1)), fields, kCircleProbeLines);
    if (code == 3) {
      if (AskCancel()) return;
      continue;
    }
    *sx = fields[0].value;
    *sy = fields[1].value;
    *sz = fields[2].value;
    m.probeTravel = fields[4].value;
    m.probeTipDiameter = fields[5].value;
    // Must come before keepStart, which writes the angle to the record together with the start.
    own[3] = fields[6].value;
    keepStart();
    const int chosen = int(fields[3].value);
    if (chosen != point && chosen >= 1 && chosen <= 3) {
      point = chosen;
      continue;
    }
    const int line = CurrentLine(fields);
    const std::string name = Quoted(int16_t(kMsgProbePointFirst + point - 1));
    if (code == 9 && line >= 1 && line <= 3) {
      float x = *sx, y = *sy, z = 0;
      if (TakeByHand(m, GetMessageText(kMsgTeachProbeStart, -39) + name, x, y, z)) {
        *sx = x;
        *sy = y;
        *sz = z;
        keepStart();
      }
    } else if (code == 10 || (code == 9 && line == 4)) {
      const float tip = m.probeTipDiameter;
      if (!AutoProbing(m)) {
        ShowByHandNote();
        float x = *sx, y = *sy, z = *sz;
        const bool touched = TakeByHand(m, GetMessageText(kMsgProbeNow, -39) + name, x, y, z);
        // The probe's position goes in uncorrected; the tip diameter is allowed for only when the
        // radius is worked out.
        TakeCircleTouch(r, point, touched, x, y, bore, tip);
      } else if (!bore) {
        ShowPromptLine(1, GetMessageText(kMsgProbeNow, -39) + name + " " + FormatRealText(0, 3, own[3]) + "\xB0",
                       260, 12);
        // A single touch uses lift mode 0, unlike the linked touches of a bore below.
        float tx = 0, ty = 0;
        const bool touched = ProbeInDirection(0, m, tx, ty, m.probeTravel, own[3], *sz, *sy, *sx);
        DrawPanelBackground();
        TakeCircleTouch(r, point, touched, tx, ty, bore, tip);
      } else {
        // All three points from the centre: lift before the first, none
        // between, after the last only.
        std::string angles;
        for (int i = 0; i < 3; ++i)
          angles += (i ? " / " : " ") + FormatRealText(0, 3, m.circleProbeStart[i][3]) + "\xB0";
        ShowPromptLine(1, GetMessageText(kMsgProbeNow, -39) + name + angles, 260, 12);
        const uint8_t lift[3] = {2, 3, 1};
        // One press measures all three points whichever is current, each with its own stored
        // angle. The result appears once all three have been touched, now or in an earlier pass.
        for (int i = 0; i < 3; ++i) {
          float tx = 0, ty = 0;
          const bool touched = ProbeInDirection(lift[i], m, tx, ty, m.probeTravel, m.circleProbeStart[i][3],
                                                m.boreProbeCentreZ, m.boreProbeCentreY, m.boreProbeCentreX);
          TakeCircleTouch(r, i + 1, touched, tx, ty, bore, tip);
        }
        DrawPanelBackground();
      }
    } else if (code == 8) {
      AcceptProbeResult(r.centreX, r.centreY, centreX, centreY);
      return;
    }
  }
}

}  // namespace

// The order of the fields is fixed by RunRectangleDialog, which reads them by index: 0 to 2 start,
// 3 side, 4 travel, 5 the offset with three sides. Otherwise field 5 only shows the tip diameter
// and is not read back.
void FillRectangleProbeFields(const TMachineRecord& m, int side, bool threeSides, float centreX, float centreY,
                              TInputField (&fields)[kInputFieldEntries]) {
  const int sides = threeSides ? 3 : 4;
  float start[3];
  std::memcpy(start, m.rectProbeStart[side - 1], sizeof start);
  RealField(fields[0], kMsgStartX, start[0], -10000, 10000);
  RealField(fields[1], kMsgStartX + 1, start[1], -10000, 10000);
  RealField(fields[2], kMsgStartX + 2, start[2], -10000, 10000);
  SetMessageField(fields[3], kMsgStartX + 3, 'I', float(side), 1, float(sides), 1, 0, "", 0, 0);
  RealField(fields[4], kMsgStartX + 4, m.probeTravel, 0, 1000);
  if (threeSides) RealField(fields[5], kMsgEdgeOffset, m.edgeOffsetY, -9999, 9999);
  else ShownField(fields[5], kMsgStartX + 5, FormatRealText(8, 3, m.probeTipDiameter));
  ShownField(fields[6], kMsgCentreX, ResultText(centreX));
  ShownField(fields[7], kMsgCentreY, ResultText(centreY));
  // The last line says how a start is taught; the picture shows the sides,
  // the current side's marker red (a picture per current side).
  ShownField(fields[8], kMsgTeachStartHint, "");
  fields[8].width = 1;
  // Side 2 of a three-sided part gives "_RechtEckKanteS2".
  const std::string picture = std::string(threeSides ? "_RechtEckKanteS" : "_RechtEckKante") + char('0' + side);
  for (int i = 0; i < kRectangleProbeLines; ++i) {
    fields[i].pictureName = picture;
    fields[i].pictureWidth = 100;
    fields[i].pictureHeight = 80;
  }
}

// RunCircleDialog reads fields 0 to 6 back by index: start, point, travel, tip diameter and angle.
// Moving a field here means changing the indexes there as well.
void FillCircleProbeFields(const TMachineRecord& m, int point, bool bore, const TCircleProbeResult& r,
                           TInputField (&fields)[kInputFieldEntries]) {
  // The record is packed: the point's start and angle go through locals.
  float own[4];
  std::memcpy(own, m.circleProbeStart[point - 1], sizeof own);
  const float start[3] = {bore ? m.boreProbeCentreX : own[0], bore ? m.boreProbeCentreY : own[1],
                          bore ? m.boreProbeCentreZ : own[2]};
  RealField(fields[0], kMsgStartX, start[0], -10000, 10000);
  RealField(fields[1], kMsgStartX + 1, start[1], -10000, 10000);
  RealField(fields[2], kMsgStartX + 2, start[2], -10000, 10000);
  SetMessageField(fields[3], kMsgStartX + 3, 'I', float(point), 1, 3, 1, 0, "", 0, 0);
  RealField(fields[4], kMsgStartX + 4, m.probeTravel, 0, 1000);
  RealField(fields[5], kMsgStartX + 5, m.probeTipDiameter, 0, 100);
  RealField(fields[6], kMsgProbeAngle, own[3], -360, 360);
  ShownField(fields[7], kMsgCentreX, ResultText(r.centreX));
  ShownField(fields[8], kMsgCentreY, ResultText(r.centreY));
  // Three touches on a line have no circle; the text takes the place of the radius, while both
  // centre lines show the dash.
  ShownField(fields[9], kMsgProbeRadius, r.inLine ? GetMessageText(kMsgCirclePointsInLine, -16) : ResultText(r.radius));
  // The last line says how a start is taught; the picture shows the circle
  // or the bore with the three points, the current point's marker red.
  ShownField(fields[10], kMsgTeachStartHint, "");
  fields[10].width = 1;
  const std::string picture = std::string(bore ? "_KrsKanteInn" : "_KreisKante") + char('0' + point);
  for (int i = 0; i < kCircleProbeLines; ++i) {
    fields[i].pictureName = picture;
    fields[i].pictureWidth = bore ? 80 : 100;
    fields[i].pictureHeight = 80;
  }
}

// Each axis letter adds its own turn or mirroring, X first and then Y on that result. With letters
// 'x' and 'Y' the angle 90 gives -180 - 90 = -270, wrapped to 90, while 0 gives -180: only X is
// reversed. An unknown letter leaves its step out and sets known to false.
float ProbeMachineAngle(char letterX, char letterY, float angle, bool& known) {
  known = true;
  switch (letterX) {
    case 'X': break;
    case 'Y': angle -= 90; break;
    case 'x': angle = -180 - angle; break;
    case 'y': angle += 90; break;
    default: known = false; break;
  }
  switch (letterY) {
    case 'X': angle += 90; break;
    case 'Y': break;
    case 'x': angle -= 90; break;
    case 'y': angle = -angle; break;
    default: known = false; break;
  }
  return Wrap180(angle);
}

// An upper case letter adds the offset, a lower case one takes it away: touch 50 and offset 10
// give 60 or 40. With any other letter result is left untouched and the answer is false.
bool ThreeSideResultY(char letterY, float touch, float offset, float& result) {
  if (letterY == 'X' || letterY == 'Y') result = touch + offset;
  else if (letterY == 'x' || letterY == 'y') result = touch - offset;
  else return false;
  return true;
}

// On false the touch holds only the start position and is no measurement, so the return value must
// be checked.
bool ProbeInDirection(uint8_t liftMode, TMachineRecord& machine, float& touchX, float& touchY, float travel,
                      float angle, float startZ, float startY, float startX) {
  touchX = startX;
  touchY = startY;
  if (machine.machineType != 2) return false;
  bool known = true;
  const float machineAngle = ProbeMachineAngle(machine.axisLetterX, machine.axisLetterY, angle, known);
  // With unknown axis letters the angle may be wrong for this machine, so the move runs only if
  // the operator agrees.
  if (!known && AskYesNo(GetMessageText(kMsgAxisLettersUnknown, -39) + "\r\n" +
                         GetMessageText(kMsgGoOnQuestion, -39)) != 1)
    return false;
  // The move works on copies, so that a failed one cannot leave a half-changed touch. The Z it
  // gives is dropped.
  float x = startX, y = startY, z = startZ;
  if (!ProbeMeasuringMove(false, liftMode, machine, startX, startY, startZ, machineAngle, travel, x, y, z))
    return false;
  touchX = x;
  touchY = y;
  return true;
}

// Bit n - 1 of done marks side n: 5 is sides 1 and 3, 10 is sides 2 and 4. Touches at 10 and 50
// give a centre of 30. The tip radius shifts opposite touches by the same amount in opposite
// directions and drops out of the mean, so it is not needed here. A failed touch leaves the
// earlier one in force.
void TakeRectangleTouch(TRectProbeResult& r, int side, bool touched, float value) {
  if (side < 1 || side > 4 || !touched) return;
  r.touch[side - 1] = value;
  r.done = uint8_t(r.done | (1u << (side - 1)));
  if (side == 1 || side == 3)
    r.centreX = (r.done & 5) == 5 ? (r.touch[0] + r.touch[2]) / 2 : kNotMeasured;
  else
    r.centreY = (r.done & 10) == 10 ? (r.touch[1] + r.touch[3]) / 2 : kNotMeasured;
}

void TakeThreeSideTouch(TRectProbeResult& r, int side, bool touched, float value, char letterY, float offset) {
  if (side < 1 || side > 3 || !touched) return;
  // Side 2 gives Y at once and sets no bit in done. Sides 1 and 3 go on to the rectangle's rule,
  // which for them changes only centreX.
  if (side == 2) {
    r.touch[1] = value;
    ThreeSideResultY(letterY, value, offset, r.centreY);
    return;
  }
  TakeRectangleTouch(r, side, touched, value);
}

void TakeCircleTouch(TCircleProbeResult& r, int point, bool touched, float x, float y, bool bore, float tip) {
  if (point < 1 || point > 3 || !touched) return;
  r.touchX[point - 1] = x;
  r.touchY[point - 1] = y;
  r.done = uint8_t(r.done | (1u << (point - 1)));
  // All three bits stay set after the first full round, so probing one point again replaces its
  // touch and computes the circle anew.
  if (r.done == 7) ComputeProbedCircle(r, bore, tip);
}

void ComputeProbedCircle(TCircleProbeResult& r, bool bore, float tip) {
  TVectorRecord p[3]{}, circle{};
  for (int i = 0; i < 3; ++i) {
    p[i].x = r.touchX[i];
    p[i].y = r.touchY[i];
  }
  ComputeCircleThroughPoints(p[0], p[1], p[2], circle);
  // Type 10 is taken as a circle found; any other type or a centre that is not finite counts as
  // points in line.
  r.inLine = circle.type != 10 || !std::isfinite(circle.x) || !std::isfinite(circle.y);
  if (r.inLine) {
    // Clears the results of an earlier round too, so that an old centre cannot be accepted for the
    // new touches.
    r.centreX = r.centreY = r.radius = kNotMeasured;
    return;
  }
  r.centreX = float(circle.x);
  r.centreY = float(circle.y);
  // The touches are positions of the probe's centre, half a tip away from the edge. The circle
  // through them has the right centre but not the right radius: with tip 2, a distance of 19 in a
  // bore or 21 around a disc both give radius 20.
  const float d = std::hypot(r.touchX[0] - r.centreX, r.touchY[0] - r.centreY);
  const float radius = bore ? d + tip / 2 : d - tip / 2;
  // A tip wider than the measured circle would give a negative radius; it is limited to 0.
  r.radius = radius < 0 ? 0 : radius;
}

int16_t AcceptedProbeMessage(float centreX, float centreY) {
  // X counts 1 and Y counts 2, so the messages for X, Y and both must follow one another from
  // kMsgAcceptedX. 0 means that nothing was measured.
  const int c = (Measured(centreX) ? 1 : 0) + (Measured(centreY) ? 2 : 0);
  return c == 0 ? int16_t(0) : int16_t(kMsgAcceptedX + c - 1);
}

void RunRectangleEdgeProbe(TMachineRecord& m, float& cx, float& cy) { RunRectangleDialog(m, cx, cy, false); }
void RunThreeSideEdgeProbe(TMachineRecord& m, float& cx, float& cy) { RunRectangleDialog(m, cx, cy, true); }
void RunCircleEdgeProbe(TMachineRecord& m, float& cx, float& cy) { RunCircleDialog(m, cx, cy, false); }
void RunBoreEdgeProbe(TMachineRecord& m, float& cx, float& cy) { RunCircleDialog(m, cx, cy, true); }
