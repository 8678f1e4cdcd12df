// Moves, speeds and arcs of the HPGL-family variants.
#include "machine/hpgl_moves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "model/arcs_to_points.h"

namespace {

std::string Sep(const THpglJobState& st) { return std::string(1, st.settings.CoordSeparator); }

std::string Int(int64_t v) { return std::to_string(v); }

int64_t ClampedRound(double v) {
  if (std::isnan(v)) return 0;
  return HpglRound(std::clamp(v, -kHpglStepLimit, kHpglStepLimit));
}

double Unit(const THpglJobState& st) { return double(st.settings.PlotterUnit); }

// More than one plotter unit apart.
bool Apart(const THpglJobState& st, double a, double b) { return std::fabs(a - b) > Unit(st); }

std::string XY(const THpglJobState& st, double x, double y) {
  return HpglStepText(st, x) + Sep(st) + HpglStepText(st, y);
}
std::string XYZ(const THpglJobState& st, double x, double y, double z) {
  return XY(st, x, y) + Sep(st) + HpglStepText(st, z);
}

void SetLast(THpglJobState& st, uint8_t type, float x, float y, float z) {
  st.lastType = type;
  st.lastX = x;
  st.lastY = y;
  st.lastZ = z;
}
void SetLastXY(THpglJobState& st, uint8_t type, float x, float y) {
  st.lastType = type;
  st.lastX = x;
  st.lastY = y;
}

// The step of the target relative to the carried machine position.
int64_t Delta(const THpglJobState& st, double target, int64_t position) {
  return ClampedRound(target / Unit(st) - double(position));
}

void AdvanceTo(THpglJobState& st) {
  st.lastX = float(double(st.stepX) * Unit(st));
  st.lastY = float(double(st.stepY) * Unit(st));
  st.lastZ = float(double(st.stepZ) * Unit(st));
}

bool IsDraw(uint8_t type) { return type == 10 || type == 12; }

void MovePeritec3d(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const int64_t dx = Delta(st, x, st.stepX), dy = Delta(st, y, st.stepY), dz = Delta(st, z, st.stepZ);
  WriteHpglLine(st, "MR" + Int(dx) + Sep(st) + Int(dy) + Sep(st) + Int(dz) + ";");
  st.stepX += dx;
  st.stepY += dy;
  st.stepZ += dz;
  st.lastType = type;
  AdvanceTo(st);
}

void MovePeritec25d(THpglJobState& st, uint8_t type, float x, float y) {
  const int64_t dx = Delta(st, x, st.stepX), dy = Delta(st, y, st.stepY);
  if (type == st.lastType && dx == 0 && dy == 0) return;
  std::string prefix;
  if (type == st.lastType) prefix = "PR ";
  else if (IsDraw(type)) prefix = "PD; PR ";
  else if (type == 11) prefix = "PU; PR ";
  WriteHpglLine(st, prefix + Int(dx) + Sep(st) + Int(dy) + ";");
  st.stepX += dx;
  st.stepY += dy;
  st.lastType = type;
  st.lastX = float(double(st.stepX) * Unit(st));
  st.lastY = float(double(st.stepY) * Unit(st));
}

void MovePortatec(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const bool same = std::fabs(x - st.lastX) <= 0.001 && std::fabs(y - st.lastY) <= 0.001 &&
                    std::fabs(z - st.lastZ) <= 0.001;
  if (type == st.lastType && same) return;
  std::string prefix = "PA";
  if (type != st.lastType || st.speedChanged) {
    if (IsDraw(type)) prefix = "PD;PA";
    else if (type == 11) prefix = st.speedChanged ? "PD;PU;PA" : "PU;PA";
    else prefix = "";
    st.speedChanged = false;
  }
  WriteHpglLine(st, prefix + XYZ(st, x, y, z) + ";");
  SetLast(st, type, x, y, z);
}

// Relative moves of TEETZ 3D on the carried position; pen-up moves are
// absolute and set the position.
void MoveTeetz3d(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const double ex = double(st.stepX) * Unit(st), ey = double(st.stepY) * Unit(st), ez = double(st.stepZ) * Unit(st);
  if (IsDraw(type)) {
    if (type != st.lastType || Apart(st, x, ex) || Apart(st, y, ey) || Apart(st, z, ez)) {
      const int64_t dx = Delta(st, x, st.stepX), dy = Delta(st, y, st.stepY), dz = Delta(st, z, st.stepZ);
      WriteHpglText(st, "V" + Int(dx) + "," + Int(dy) + "," + Int(dz) + ",");
      st.stepX += dx;
      st.stepY += dy;
      st.stepZ += dz;
    }
  } else if (type == 11) {
    if (type != st.lastType || Apart(st, x, ex) || Apart(st, y, ey)) {
      WriteHpglText(st, "W0,R" + HpglStepText(st, x) + "," + HpglStepText(st, y) + ",");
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
  std::string prefix = IsDraw(type) ? "PD" : type == 11 ? "PU" : "";
  if (type == 11 && st.afterToolChange) {
    WriteHpglLine(st, "SF100;");
    prefix = "PD";
    st.afterToolChange = false;
    st.sentSpeed = 6.0f;
  }
  if (type == st.lastType && x == st.lastX && y == st.lastY && z == st.lastZ) return;
  WriteHpglLine(st, prefix + XYZ(st, x, y, z) + ";");
  SetLast(st, type, x, y, z);
}

void MoveVhf(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const std::string prefix = IsDraw(type) ? "PA" : "GA";
  if (st.afterToolChange) {
    WriteHpglLine(st, prefix + XY(st, x, -double(y)) + ";");
    const int64_t speed = ClampedRound(std::clamp<double>(st.spindleSpeed, -99999999.0, 99999999.0));
    WriteHpglLine(st, "RVS" + Int(speed) + ";");
    st.sentSpindleSpeed = st.spindleSpeed;
    WriteHpglLine(st, prefix + XYZ(st, x, -double(y), z) + ";");
    if (st.settings.AuxOption2 == 'J') WriteHpglLine(st, "OS2,1;");
    if (st.settings.AuxOption1 == 'J') WriteHpglLine(st, "OS3,1;");
    st.afterToolChange = false;
  } else if (x != st.lastX || y != st.lastY || z != st.lastZ) {
    WriteHpglLine(st, prefix + XYZ(st, x, -double(y), z) + ";");
  }
  SetLast(st, type, x, y, z);
}

void MoveTeetzMimaki(THpglJobState& st, uint8_t type, float x, float y, float z) {
  if (IsDraw(type)) {
    if (st.lastType == 11) WriteHpglLine(st, "PD;");
    WriteHpglLine(st, "ZM" + XYZ(st, x, y, z) + ";");
  } else if (type == 11 && (type != st.lastType || x != st.lastX || y != st.lastY)) {
    WriteHpglLine(st, (st.lastType == 11 ? "PA" : "PU;PA") + XY(st, x, y) + ";");
  }
  SetLast(st, type, x, y, z);
}

void MoveVision(THpglJobState& st, uint8_t type, float x, float y, float z) {
  if (IsDraw(type)) {
    if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY) && !Apart(st, z, st.lastZ)) return;
    WriteHpglLine(st, "PZ" + XYZ(st, x, y, z));
    SetLast(st, type, x, y, z);
  } else if (type == 11) {
    if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY)) return;
    SetHpglSpeed(st, 5.0f);
    WriteHpglLine(st, "PU" + XY(st, x, y));
    SetLastXY(st, type, x, y);
  }
}

}  // namespace

int64_t HpglRound(double v) {
  if (!std::isfinite(v)) return 0;
  return int64_t(std::nearbyint(v));
}

int64_t HpglStep(const THpglJobState& st, double v) { return ClampedRound(v / Unit(st)); }

std::string HpglStepText(const THpglJobState& st, double v) { return Int(HpglStep(st, v)); }

std::string HpglReal(double v, int decimals) {
  // A damaged value is limited to eight digits, as no machine takes more.
  v = std::isfinite(v) ? std::clamp(v, -99999999.0, 99999999.0) : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string s = text;
  if (decimals == 3) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string HpglAngleText(double v) {
  v = std::isfinite(v) ? std::clamp(v, -99999999.0, 99999999.0) : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%9.4f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  s.erase(0, s.find_first_not_of(' '));
  if (s == "-0") s = "0";
  return s;
}

double HpglMmPerSecond(double feed) {
  const double v = feed / 0.06;
  return std::isfinite(v) ? std::clamp(v, 1.0, 1000.0) : 1.0;
}

double HpglCmPerSecond(double feed) {
  const double v = feed / 0.06 / 10.0;
  return std::isfinite(v) ? std::clamp(v, 0.2, 5.0) : 0.2;
}

double HpglSpeedLevel(double feed) {
  const double v = double(HpglRound(std::clamp(feed * 1.524 * 10.0, -1e9, 1e9)));
  return std::clamp(v, 1.0, 30.0);
}

void WriteHpglMove(THpglJobState& st, uint8_t type, float x, float y, float z) {
  const bool draw = IsDraw(type);
  switch (st.variant) {
    case -1:
      if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY)) return;
      if (draw) WriteHpglLine(st, "PD" + XY(st, x, y) + ";");
      else if (type == 11) WriteHpglLine(st, "PU" + XY(st, x, y) + ";");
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
    case 6:
      WriteHpglLine(st, (type == 11 ? "MF" : "MW") + XYZ(st, x, y, z) + ";");
      SetLast(st, type, x, y, z);
      break;
    case 7:
      WriteHpglLine(st, "ZM" + XYZ(st, x, y, z) + ";");
      SetLast(st, type, x, y, z);
      break;
    case 8: {
      if (type == 11) SetHpglSpeed(st, 6.0f);
      const float used = st.firstMove ? -st.liftHeight : z;
      WriteHpglLine(st, "Z " + XYZ(st, x, y, -double(used)));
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
    case 12:
      if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY)) return;
      if (draw) WriteHpglLine(st, "PD" + XY(st, x, y) + ";");
      else if (type == 11) WriteHpglLine(st, "PU" + XY(st, x, y) + ";");
      SetLastXY(st, type, x, y);
      break;
    case 13:
      if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY) && !Apart(st, z, st.lastZ)) return;
      if (draw) {
        WriteHpglLine(st, "Z " + XYZ(st, x, y, -double(z)));
      } else if (type == 11) {
        SetHpglSpeed(st, 2.3f);
        WriteHpglLine(st, "PU " + XY(st, x, y));
      }
      SetLast(st, type, x, y, z);
      break;
    case 14:
      MoveVision(st, type, x, y, z);
      break;
    case 15:
      if (type != st.lastType || Apart(st, x, st.lastX) || Apart(st, y, st.lastY)) {
        if (draw) WriteHpglLine(st, (st.lastType == 11 ? "PD" : "PA") + XY(st, x, y) + ";");
        else if (type == 11) WriteHpglLine(st, (st.lastType == 11 ? "PA" : "PU") + XY(st, x, y) + ";");
      }
      SetLastXY(st, type, x, y);
      break;
    case 16:
      if (st.firstMove) WriteHpglLine(st, "!PZ-100,200;");
      if (type == st.lastType && !Apart(st, x, st.lastX) && !Apart(st, y, st.lastY)) return;
      if (draw) WriteHpglLine(st, "^PD" + XY(st, x, y) + ";");
      else if (type == 11) WriteHpglLine(st, "^PU" + XY(st, x, y) + ";");
      SetLastXY(st, type, x, y);
      break;
    case 1:
    case 3:
      if (type == 11) {
        WriteHpglLine(st, "PU" + XY(st, x, y) + ";");
        SetLastXY(st, type, x, y);
      } else {
        WriteHpglLine(st, "Z" + XYZ(st, x, y, -double(z)) + ";");
        SetLast(st, type, x, y, z);
      }
      break;
    default:
      break;
  }
}

void SetHpglSpeed(THpglJobState& st, float f) {
  if (f == st.sentSpeed) return;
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
      st.speedChanged = true;
      break;
    case 5: {
      const std::string speed = Int(ClampedRound(mms * 100.0));
      WriteHpglText(st, "P" + HpglStepText(st, st.clearance) + "," + HpglStepText(st, st.plungeDepth) + "," + speed +
                            ",0," + speed + ",");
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
      WriteHpglLine(st, "V " + Int(ClampedRound(mms)));
      WriteHpglLine(st, "F " + Int(ClampedRound(mms)));
      break;
    case 9:
      WriteHpglLine(st, "SF" + Int(ClampedRound(mms)) + ";");
      break;
    case 10:
      WriteHpglLine(st, "VS" + Int(ClampedRound(mms * 1000.0)) + ";");
      break;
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
      WriteHpglLine(st, "^VS" + Int(ClampedRound(mms)));
      WriteHpglLine(st, "!VZ" + Int(ClampedRound(mms)));
      break;
    default:
      break;  // 0, 2: no speed command
  }
}

void WriteHpglArc(THpglJobState& st) {
  const TVectorRecord arc = st.pendingArc;
  st.pendingArc = TVectorRecord{};
  if (st.variant != 4 && st.variant != 9 && st.variant != 14) return;
  const std::string prefix = st.speedChanged ? "PD;AA" : "AA";
  st.speedChanged = false;
  const int64_t cx = HpglStep(st, arc.x), cy = HpglStep(st, arc.y);
  const double sweep = std::isfinite(arc.z) ? double(arc.z) : 0.0;
  WriteHpglLine(st, prefix + Int(cx) + Sep(st) + Int(cy) + Sep(st) + HpglAngleText(sweep * 180.0 / std::numbers::pi) + ";");
  // The end as the machine computes it: the centre on the unit grid.
  const double ux = double(cx) * Unit(st), uy = double(cy) * Unit(st);
  const double r = std::hypot(double(st.lastX) - ux, double(st.lastY) - uy);
  const double a = ComputePointAngleOnCircle(st.lastX, st.lastY, ux, uy, r);
  double ex = st.lastX, ey = st.lastY;
  ComputeArcEndPoint(st.lastX, st.lastY, r, a, sweep, ex, ey);
  st.lastX = float(ex);
  st.lastY = float(ey);
  st.lastType = 10;
}
