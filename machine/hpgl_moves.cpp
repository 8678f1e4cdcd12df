// Moves, speeds and arcs of the HPGL-family variants.
#include "machine/hpgl_moves.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "model/arcs_to_points.h"

namespace {

// NaN has to be caught first, because std::clamp hands it through unchanged and it has no integer
// value. Infinite and oversized values end at plus or minus kHpglStepLimit, so the conversion to
// steps stays in range.
int64_t ClampedRound(double v) {
  if (std::isnan(v)) return 0;
  return HpglRound(std::clamp(v, -kHpglStepLimit, kHpglStepLimit));
}

// Length of one machine step in the unit of the coordinates: dividing by it gives steps,
// multiplying steps by it gives the place on the machine's grid.
double Unit(const THpglJobState& st) { return double(st.settings.PlotterUnit); }

// More than one plotter unit apart.
bool Apart(const THpglJobState& st, double a, double b) { return std::fabs(a - b) > Unit(st); }

using TCommand = THpglCommand;

// Keeps the requested target unrounded, for the repeat test of the next move. The variants with
// relative moves keep the rounded position instead, see AdvanceTo.
void SetLast(THpglJobState& st, uint8_t type, float x, float y, float z) {
  st.lastType = type;
  st.lastX = x;
  st.lastY = y;
  st.lastZ = z;
}
// For moves that send no height: lastZ stays as the last three-axis move left it.
void SetLastXY(THpglJobState& st, uint8_t type, float x, float y) {
  st.lastType = type;
  st.lastX = x;
  st.lastY = y;
}

// x / unit and y / unit in one instruction: each lane is the exact quotient.
using TSteps = double __attribute__((vector_size(16)));
TSteps Quotients(const THpglJobState& st, double x, double y) { return TSteps{x, y} / TSteps{Unit(st), Unit(st)}; }

// The step of the target relative to the carried machine position.
int64_t Delta(const THpglJobState& st, double target, int64_t position) {
  // Subtracting the carried position before rounding keeps rounding errors from adding up. With a
  // unit of 1 and targets 1.4, 2.8 and 4.2 the steps are 1, 2 and 1, ending at 4; rounding each
  // distance of 1.4 by itself would end at 3.
  return ClampedRound(target / Unit(st) - double(position));
}

// Sets the last position to where the machine stands on its grid, not to the target asked for. It
// has to run after the step counters have been changed.
void AdvanceTo(THpglJobState& st) {
  st.lastX = float(double(st.stepX) * Unit(st));
  st.lastY = float(double(st.stepY) * Unit(st));
  st.lastZ = float(double(st.stepZ) * Unit(st));
}

bool IsDraw(uint8_t type) { return type == 10 || type == 12; }

// Writes a line for every call, even one of zero steps. The type does not appear in the output:
// lifting and plunging show only in the z step.
void MovePeritec3d(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const TSteps q = Quotients(st, x, y);
  const int64_t dx = ClampedRound(q[0] - double(st.stepX)), dy = ClampedRound(q[1] - double(st.stepY));
  const int64_t dz = Delta(st, z, st.stepZ);
  TCommand c(st);
  (c << "MR").Int(dx).Sep().Int(dy).Sep().Int(dz) << ';';
  c.Line();
  st.stepX += dx;
  st.stepY += dy;
  st.stepZ += dz;
  st.lastType = type;
  AdvanceTo(st);
}

// The height is not sent; the pen state is told by PD and PU, written only when the type changes.
void MovePeritec25d(THpglJobState& st, uint8_t type, float x, float y) {
  const int64_t dx = Delta(st, x, st.stepX), dy = Delta(st, y, st.stepY);
  // A repeat that rounds to no step is dropped without touching the counters, so its remainder
  // still counts in the next delta. A change of type is written even with zero steps, as the pen
  // command must go out.
  if (type == st.lastType && dx == 0 && dy == 0) return;
  const char* prefix = "";
  if (type == st.lastType) prefix = "PR ";
  else if (IsDraw(type)) prefix = "PD; PR ";
  else if (type == 11) prefix = "PU; PR ";
  TCommand c(st);
  (c << prefix).Int(dx).Sep().Int(dy) << ';';
  c.Line();
  st.stepX += dx;
  st.stepY += dy;
  st.lastType = type;
  st.lastX = float(double(st.stepX) * Unit(st));
  st.lastY = float(double(st.stepY) * Unit(st));
}

void MovePortatec(THpglJobState& st, uint8_t type, float x, float y, float z) {
  // The tolerance is a fixed 0.001, independent of the plotter unit. A dropped move leaves the
  // last position alone, so tiny moves are measured from the last written point until they exceed
  // it together.
  const bool same = std::fabs(x - st.lastX) <= 0.001 && std::fabs(y - st.lastY) <= 0.001 &&
                    std::fabs(z - st.lastZ) <= 0.001;
  if (type == st.lastType && same) return;
  const char* prefix = "PA";
  // SendHpglSpeed sets speedChanged for this variant, and the pen command is then repeated even if
  // the type is the same. Whichever comes first, a written move or an arc, clears the flag; a
  // dropped repeat leaves it set.
  if (type != st.lastType || st.speedChanged) {
    if (IsDraw(type)) prefix = "PD;PA";
    else if (type == 11) prefix = st.speedChanged ? "PD;PU;PA" : "PU;PA";
    else prefix = "";
    st.speedChanged = false;
  }
  TCommand c(st);
  (c << prefix).XYZ(x, y, z) << ';';
  c.Line();
  SetLast(st, type, x, y, z);
}

// Relative moves of TEETZ 3D on the carried position; pen-up moves are
// absolute and set the position.
void MoveTeetz3d(THpglJobState& st, uint8_t type, float x, float y, float z) {
  // The place the machine has reached, worked out from the step counters before this move changes
  // them.
  const double ex = double(st.stepX) * Unit(st), ey = double(st.stepY) * Unit(st), ez = double(st.stepZ) * Unit(st);
  if (IsDraw(type)) {
    // Draws within one unit on all three axes are left out. The counters then stay put, so the
    // distance is made up by the next draw that is written.
    if (type != st.lastType || Apart(st, x, ex) || Apart(st, y, ey) || Apart(st, z, ez)) {
      const int64_t dx = Delta(st, x, st.stepX), dy = Delta(st, y, st.stepY), dz = Delta(st, z, st.stepZ);
      TCommand c(st);
      (c << 'V').Int(dx) << ',';
      (c.Int(dy) << ',').Int(dz) << ',';
      c.Text();
      st.stepX += dx;
      st.stepY += dy;
      st.stepZ += dz;
    }
  } else if (type == 11) {
    if (type != st.lastType || Apart(st, x, ex) || Apart(st, y, ey)) {
      TCommand c(st);
      (c << "W0,R").Step(x) << ',';
      c.Step(y) << ',';
      c.Text();
      // The pen-up move is absolute, so the counters are set to the target's steps rather than
      // advanced by a difference.
      st.stepX = HpglStep(st, x);
      st.stepY = HpglStep(st, y);
    }
    // "W0" lifts the tool whether or not the move is written: the next
    // plunge counts from the pen-up height.
    st.stepZ = HpglStep(st, z);
  }
  st.lastType = type;
  AdvanceTo(st);
}

void MoveMultiCam(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const char* prefix = IsDraw(type) ? "PD" : type == 11 ? "PU" : "";
  // The first pen-up move after a tool change goes out as PD at SF100. The sentSpeed of 6 is the
  // feed that belongs to it: 6 / 0.06 = 100 mm/s.
  if (type == 11 && st.afterToolChange) {
    WriteHpglLine(st, "SF100;");
    prefix = "PD";
    st.afterToolChange = false;
    st.sentSpeed = 6.0f;
  }
  if (type == st.lastType && x == st.lastX && y == st.lastY && z == st.lastZ) return;
  TCommand c(st);
  (c << prefix).XYZ(x, y, z) << ';';
  c.Line();
  SetLast(st, type, x, y, z);
}

// The y axis is mirrored on output only. The last position keeps the job's own y, so the repeat
// test compares like with like.
void MoveVhf(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const char* prefix = IsDraw(type) ? "PA" : "GA";
  if (st.afterToolChange) {
    // After a tool change the order matters: first the move in x and y without a height, then the
    // spindle speed, and only then the same point with its z, followed by the optional OS2 and OS3
    // outputs.
    TCommand first(st);
    (first << prefix).XY(x, -double(y)) << ';';
    first.Line();
    const int64_t speed = ClampedRound(std::clamp<double>(st.spindleSpeed, -99999999.0, 99999999.0));
    TCommand spindle(st);
    (spindle << "RVS").Int(speed) << ';';
    spindle.Line();
    st.sentSpindleSpeed = st.spindleSpeed;
    TCommand move(st);
    (move << prefix).XYZ(x, -double(y), z) << ';';
    move.Line();
    if (st.settings.AuxOption2 == 'J') WriteHpglLine(st, "OS2,1;");
    if (st.settings.AuxOption1 == 'J') WriteHpglLine(st, "OS3,1;");
    st.afterToolChange = false;
  } else if (x != st.lastX || y != st.lastY || z != st.lastZ) {
    TCommand c(st);
    (c << prefix).XYZ(x, -double(y), z) << ';';
    c.Line();
  }
  SetLast(st, type, x, y, z);
}

void MoveTeetzMimaki(THpglJobState& st, uint8_t type, float x, float y, float z) {
  if (IsDraw(type)) {
    // PD is sent once, at the first draw after a pen-up move; the following ZM lines go without
    // it.
    if (st.lastType == 11) WriteHpglLine(st, "PD;");
    TCommand c(st);
    (c << "ZM").XYZ(x, y, z) << ';';
    c.Line();
  } else if (type == 11 && (type != st.lastType || x != st.lastX || y != st.lastY)) {
    TCommand c(st);
    (c << (st.lastType == 11 ? "PA" : "PU;PA")).XY(x, y) << ';';
    c.Line();
  }
  SetLast(st, type, x, y, z);
}

void MoveVision(THpglJobState& st, uint8_t type, float x, float y, float z) {
  if (IsDraw(type)) {
    // The comparison is with the last written point, not the last requested one. With a unit of 1
    // and x going 0.4, 0.8, 1.2 from 0, only 1.2 is written, so a run of short segments is thinned
    // but not lost.
    if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY) && !Apart(st, z, st.lastZ)) return;
    TCommand c(st);
    (c << "PZ").XYZ(x, y, z).Line();
    SetLast(st, type, x, y, z);
  } else if (type == 11) {
    if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY)) return;
    SetHpglSpeed(st, 5.0f);
    TCommand c(st);
    (c << "PU").XY(x, y).Line();
    SetLastXY(st, type, x, y);
  }
}

// A pen move of the plain plotter variants: "PD" or "PU", then x and y.
void PenMove(THpglJobState& st, const char* draw, const char* up, uint8_t type, float x, float y) {
  // Types other than draws and 11 write nothing here, though callers may still record them as the
  // last type.
  if (IsDraw(type)) {
    TCommand c(st);
    (c << draw).XY(x, y) << ';';
    c.Line();
  } else if (type == 11) {
    TCommand c(st);
    (c << up).XY(x, y) << ';';
    c.Line();
  }
}
}  // namespace


int64_t HpglStep(const THpglJobState& st, double v) { return ClampedRound(v / Unit(st)); }

// Absolute steps of a point, both axes divided at once; gives the same values as HpglStep on each.
void HpglSteps(const THpglJobState& st, double x, double y, int64_t& sx, int64_t& sy) {
  const TSteps q = Quotients(st, x, y);
  sx = ClampedRound(q[0]);
  sy = ClampedRound(q[1]);
}

std::string HpglStepText(const THpglJobState& st, double v) { return std::to_string(HpglStep(st, v)); }

std::string HpglReal(double v, int decimals) {
  // A damaged value is limited to eight digits, as no machine takes more.
  v = std::isfinite(v) ? std::clamp(v, -99999999.0, 99999999.0) : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string s = text;
  // Trailing zeros are cut only for three decimals: 12.500 becomes 12.5 and 100.000 becomes 100.
  // With no decimals the same loop would turn 100 into 1.
  if (decimals == 3) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative such as -0.0001 prints as -0.000 and is trimmed to -0, which is sent as a
  // plain 0.
  if (s == "-0") s = "0";
  return s;
}

std::string HpglAngleText(double v) {
  v = std::isfinite(v) ? std::clamp(v, -99999999.0, 99999999.0) : 0.0;
  char text[64];
  // The four decimals guarantee a point, so cutting zeros cannot reach the whole digits: 90 is
  // printed as 90.0000 and ends as 90. The padding of the field width is removed below.
  std::snprintf(text, sizeof text, "%9.4f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  s.erase(0, s.find_first_not_of(' '));
  if (s == "-0") s = "0";
  return s;
}

// Feed in metres a minute to mm/s: 3 / 0.06 = 50. The result is held between 1 and 1000, and a
// feed that is not finite gives the slowest speed.
double HpglMmPerSecond(double feed) {
  const double v = feed / 0.06;
  return std::isfinite(v) ? std::clamp(v, 1.0, 1000.0) : 1.0;
}

// The same conversion in cm/s, held between 0.2 and 5: a feed of 1.2 gives 2, and from 3 upwards
// the limit of 5 applies.
double HpglCmPerSecond(double feed) {
  const double v = feed / 0.06 / 10.0;
  return std::isfinite(v) ? std::clamp(v, 0.2, 5.0) : 0.2;
}

double HpglSpeedLevel(double feed) {
  // A feed of 1 gives 15.24, rounded to level 15; a feed of 2 already reaches the top level of 30.
  // The inner clamp keeps the product within what can be rounded to an integer.
  const double v = double(HpglRound(std::clamp(feed * 1.524 * 10.0, -1e9, 1e9)));
  return std::clamp(v, 1.0, 30.0);
}

// Each variant must leave the last type and position up to date, as the next call decides from
// them whether a move is a repeat and which pen command it needs. An early return deliberately
// changes neither.
void WriteHpglMove(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const bool draw = IsDraw(type);
  switch (st.variant) {
    case -1:
    case 12:
      if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY)) return;
      PenMove(st, "PD", "PU", type, x, y);
      SetLastXY(st, type, x, y);
      break;
    case 0:
      MovePeritec3d(st, type, x, y, z);
      break;
    case 2:
      MovePeritec25d(st, type, x, y);
      break;
    case 4:
      MovePortatec(st, type, x, y, z);
      break;
    case 5:
      MoveTeetz3d(st, type, x, y, z);
      break;
    case 6: {
      TCommand c(st);
      (c << (type == 11 ? "MF" : "MW")).XYZ(x, y, z) << ';';
      c.Line();
      SetLast(st, type, x, y, z);
      break;
    }
    case 7: {
      TCommand c(st);
      (c << "ZM").XYZ(x, y, z) << ';';
      c.Line();
      SetLast(st, type, x, y, z);
      break;
    }
    case 8: {
      if (type == 11) SetHpglSpeed(st, 6.0f);
      // The first move is made at the lift height, whatever z the record has. Heights are negated
      // on output: a liftHeight of 10 gives used = -10 and is sent as 10.
      const float used = st.firstMove ? -st.liftHeight : z;
      TCommand c(st);
      (c << "Z ").XYZ(x, y, -double(used)).Line();
      SetLast(st, type, x, y, used);
      break;
    }
    case 9:
      MoveMultiCam(st, type, x, y, z);
      break;
    case 10:
      MoveVhf(st, type, x, y, z);
      break;
    case 11:
      MoveTeetzMimaki(st, type, x, y, z);
      break;
    case 13:
      if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY) && !Apart(st, z, st.lastZ)) return;
      if (draw) {
        TCommand c(st);
        (c << "Z ").XYZ(x, y, -double(z)).Line();
      } else if (type == 11) {
        SetHpglSpeed(st, 2.3f);
        TCommand c(st);
        (c << "PU ").XY(x, y).Line();
      }
      SetLast(st, type, x, y, z);
      break;
    case 14:
      MoveVision(st, type, x, y, z);
      break;
    case 15:
      if (type != st.lastType || Apart(st, x, st.lastX) || Apart(st, y, st.lastY)) {
        // The pen command is sent only when the state changes: a draw after a pen-up move is PD
        // and further draws are PA, while a pen-up move after a draw is PU and further ones are
        // PA.
        if (st.lastType == 11) PenMove(st, "PD", "PA", type, x, y);
        else PenMove(st, "PA", "PU", type, x, y);
      }
      SetLastXY(st, type, x, y);
      break;
    case 16:
      // Stands before the repeat test, so that the heights are sent even if the first move itself
      // is dropped.
      if (st.firstMove) WriteHpglLine(st, "!PZ-100,200;");
      if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY)) return;
      PenMove(st, "^PD", "^PU", type, x, y);
      SetLastXY(st, type, x, y);
      break;
    case 1:
    case 3:
      // Only type 11 is a pen-up move here; any other type goes out as a Z line with the height
      // negated.
      if (type == 11) {
        TCommand c(st);
        (c << "PU").XY(x, y) << ';';
        c.Line();
        SetLastXY(st, type, x, y);
      } else {
        TCommand c(st);
        (c << 'Z').XYZ(x, y, -double(z)) << ';';
        c.Line();
        SetLast(st, type, x, y, z);
      }
      break;
    default:
      break;
  }
}

void SendHpglSpeed(THpglJobState& st, float f) {
  // Records the feed as given, not the limited value that is written, and does so for the variants
  // without a speed command too.
  st.sentSpeed = f;
  const double mms = HpglMmPerSecond(f);
  switch (st.variant) {
    case -1:
      // A feed under half a metre a minute would read "VS0": the plotter's
      // slowest speed instead of none.
      WriteHpglLine(st, "VS" + HpglReal(std::isfinite(f) ? std::max(double(f), 1.0) : 1.0, 0) + ";");
      break;
    case 1:
    case 3:
      WriteHpglLine(st, "VS" + HpglReal(std::clamp(double(f) * 100.0, 1.0, 1000.0), 0) + ";");
      break;
    case 4:
      WriteHpglLine(st, "VS" + HpglReal(mms, 0) + ";");
      // Makes the next written move or arc repeat its pen command.
      st.speedChanged = true;
      break;
    case 5: {
      // Speed in hundredths of a mm/s: a feed of 3 gives 5000. It is written twice in the P
      // record, behind the clearance and plunge depth in steps.
      const int64_t speed = ClampedRound(mms * 100.0);
      TCommand c(st);
      (c << 'P').Step(st.clearance) << ',';
      (c.Step(st.plungeDepth) << ',').Int(speed) << ",0,";
      c.Int(speed) << ',';
      c.Text();
      break;
    }
    case 6:
      WriteHpglLine(st, "VW" + HpglReal(HpglCmPerSecond(f), 1) + ";");
      break;
    case 7:
      WriteHpglLine(st, "VS" + HpglReal(mms, 3) + ";");
      WriteHpglLine(st, "!VZ" + HpglReal(mms, 3) + ";");
      break;
    case 8:
      (TCommand(st) << "V ").Int(ClampedRound(mms)).Line();
      (TCommand(st) << "F ").Int(ClampedRound(mms)).Line();
      break;
    case 9: {
      TCommand c(st);
      (c << "SF").Int(ClampedRound(mms)) << ';';
      c.Line();
      break;
    }
    case 10: {
      TCommand c(st);
      (c << "VS").Int(ClampedRound(mms * 1000.0)) << ';';
      c.Line();
      break;
    }
    case 11:
    case 12:
      WriteHpglLine(st, "VS" + HpglReal(mms, 0) + ";");
      break;
    case 13:
      WriteHpglLine(st, "V " + HpglReal(mms, 0));
      break;
    case 14:
      WriteHpglLine(st, "VS" + HpglReal(HpglSpeedLevel(f), 0));
      WriteHpglLine(st, "VZ" + HpglReal(HpglSpeedLevel(f), 0));
      break;
    case 15:
      WriteHpglLine(st, "VS" + HpglReal(HpglCmPerSecond(f), 1) + ";");
      break;
    case 16:
      (TCommand(st) << "^VS").Int(ClampedRound(mms)).Line();
      (TCommand(st) << "!VZ").Int(ClampedRound(mms)).Line();
      break;
    default:
      break;  // 0, 2: no speed command
  }
}

// Returns the signed sweep in radians, positive for counterclockwise. In the direction form it
// comes from the start, end and centre points; otherwise the centre record's z is already the
// sweep.
double ComputeArcCentreSweep(const TVectorRecord& centre, double x0, double y0, double x1, double y1) {
  const double cx = centre.x, cy = centre.y, z = centre.z;
  if (!IsArcCentreDirectionForm(centre)) return std::isfinite(z) ? z : 0.0;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
      !std::isfinite(y1))
    return 0.0;
  // The difference is brought to the sign of the direction. From (1,0) to (0,1) around the origin
  // it is a quarter turn: counterclockwise that stays, clockwise it becomes minus three quarters.
  // Equal start and end angles give a full circle, not an empty arc.
  double sweep = std::atan2(y1 - cy, x1 - cx) - std::atan2(y0 - cy, x0 - cx);
  if (IsArcCentreCounterClockwise(centre)) {
    if (sweep <= 0.0) sweep += 2.0 * std::numbers::pi;
  } else if (sweep >= 0.0) {
    sweep -= 2.0 * std::numbers::pi;
  }
  return sweep;
}

void WriteHpglArc(THpglJobState& st, float endX, float endY) {
  const TVectorRecord arc = st.pendingArc;
  // The pending arc is used up before the variant is tested, so it cannot be left over for a later
  // move.
  st.pendingArc = TVectorRecord{};
  if (st.variant != 4 && st.variant != 9 && st.variant != 14) return;
  const char* prefix = st.speedChanged ? "PD;AA" : "AA";
  st.speedChanged = false;
  const int64_t cx = HpglStep(st, arc.x), cy = HpglStep(st, arc.y);
  // The sweep is taken from the exact job coordinates, so jobX and jobY must still hold the start
  // of the arc when this is called.
  const double sweep = ComputeArcCentreSweep(arc, st.jobX, st.jobY, endX, endY);
  TCommand c(st);
  (c << prefix).Int(cx).Sep().Int(cy).Sep() << HpglAngleText(sweep * 180.0 / std::numbers::pi) << ';';
  c.Line();
  // The end as the machine computes it: the centre on the unit grid.
  const double ux = double(cx) * Unit(st), uy = double(cy) * Unit(st);
  // The radius runs from the last sent position to the rounded centre, since the machine knows
  // only these two points and the angle.
  const double r = std::hypot(double(st.lastX) - ux, double(st.lastY) - uy);
  const double a = ComputePointAngleOnCircle(st.lastX, st.lastY, ux, uy, r);
  double ex = st.lastX, ey = st.lastY;
  ComputeArcEndPoint(st.lastX, st.lastY, r, a, sweep, ex, ey);
  // The computed end is stored instead of endX and endY, so the next move is compared with where
  // the arc really stops. Type 10 marks the tool as down; lastZ is unchanged.
  st.lastX = float(ex);
  st.lastY = float(ey);
  st.lastType = 10;
}
