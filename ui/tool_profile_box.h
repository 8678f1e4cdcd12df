// A tool record as a small technical sketch in a white framed box: the side
// profile of the cutter (tip flat, ball, cone flank, shank) scaled to the
// box, the plunge depth as a shaded band, the step-down levels, a dashed
// axis, and the tool's name with its key values. The tool forms, tool lists,
// the preset grid and the tool-change window show it beside their fields
// (through DrawToolProfileHook of ui/ui_hooks). It only draws: the record is
// read from a private copy and nothing else changes.
//
// The profile is a list of (radius, height) points in millimetres, height
// measured up from the tool tip: the right half from the axis outwards and
// up to the shank, then the same points mirrored in reverse order, so that
// the outline closes.
//   right half: (0, 0); (tip radius, 0) when the tip radius is above 0; the
//   ball arc about (tip radius, ball radius) from straight below its centre
//   up by a = min(arcsin((w - tip) / ball), 90 degrees - flank angle), a
//   point every 0.1 radian and the end point (the middle and the end point
//   when the arc is shorter than 0.2 radian); the flank from the last point
//   (x, z) up to the profile width w, or to the height limit
//   max(5 w, plunge depth) where it would rise above it; (w, 1000) for the
//   shank.
//   w is the shank radius for a cutter with a flank angle or a ball, else the
//   cutting radius at the plunge depth; at least 0.01. The tip radius is
//   limited to the shank radius.
// In the box (x1, y1) .. (x2, y2): the axis at x0 = (x1 + x2) / 2, the tip
// at y2 - 10, the scale the largest that keeps w within x2 - 10 and the
// profile's height H within y1 + 10; a point (x, z) is drawn at
// (x0 + round(x s), y2 - 10 - round(z s)), never above y1 + 10 nor below
// y2 - 10. The box is a clip: nothing is drawn outside it.
//
// Labels, in the text colour from (x1 + 6, y1 + 4), one line every 16
// pixels: the name (cut to the box), "FrS:" tip radius, "FWi:" flank angle,
// "FrK:" ball radius, "FEt:" plunge depth; mode 4 adds "VXY:" XY feed; all
// modes but 3 add "Off:" (the clearance height) and "Res:" (the cutting
// radius at depth); mode 2 adds, after an empty line, "STi:" (the step-down
// depth), "BrZ:" and "Sof:" (the two values after it), and draws the
// step-down levels across the box. Values have 3 decimals and end 74
// pixels right of their label's start. A line that would not fit whole in
// the box is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"

// The outline of a profile holds at most this many points: two halves of
// the start, the tip, at most 16 ball points (a quarter circle at 0.1
// radian and its end), the flank and the shank.
constexpr int kToolProfileMaxPoints = 48;
// Pixels between label lines; the value's right end from the label's start.
constexpr int kToolProfileLineHeight = 16;
constexpr int kToolProfileValueEnd = 74;
// The box's margin around the sketch, and the offset limit of a point.
constexpr int kToolProfileMargin = 10;
constexpr int kToolProfileOffsetLimit = 30000;
// Modes: step-down levels and their three values; the short list ending
// after the plunge depth; the list with the XY feed. Any other: the basic set.
constexpr int kToolProfileModeSteps = 2;
constexpr int kToolProfileModeShort = 3;
constexpr int kToolProfileModeFeed = 4;

struct TToolProfilePoint {
  double x = 0.0;  // radius, mm (negative on the left half)
  double z = 0.0;  // height above the tip, mm
};

// The cutter's profile in millimetres.
struct TToolProfile {
  bool shown = false;     // false: shank radius 0 or less (or a value not a number), the box stays empty
  float cutRadius = 0.0f;   // the cutting radius at the plunge depth ("Res:")
  float tipRadius = 0.0f;   // limited to the shank radius ("FrS:")
  float plungeDepth = 0.0f; // as the radius computation leaves it: at least 0 ("FEt:")
  double width = 0.0;       // w: the profile's half width
  double height = 0.0;      // H: the height the box must hold
  int count = 0;            // points of the whole outline
  TToolProfilePoint points[kToolProfileMaxPoints];
};

// One text line of the box: a label and its value, or the name alone
// (value empty, label the name).
struct TToolProfileLine {
  std::string label;
  std::string value;
  int y = 0;  // top of the line
};

// Everything the box shows, in pixels.
struct TToolProfileBoxLayout {
  TToolProfile profile;
  int axisX = 0;
  double scale = 0.0;
  int count = 0;                        // outline points on the screen (0: no sketch)
  int screenX[kToolProfileMaxPoints] = {};
  int screenY[kToolProfileMaxPoints] = {};
  int bandTop = 0;                      // the plunge band from (x1 + 2, bandTop) to (x2 - 2, y2 - 2)
  std::vector<int> stepLines;           // y of each step-down level, from the band's top down
  int labelX = 0;                       // x of every label; values end at labelX + kToolProfileValueEnd
  std::vector<TToolProfileLine> lines;  // the name first
};

// The profile of a tool record (steps 2 to 5 of the sketch).
void ComputeToolProfile(const TToolRecord& tool, TToolProfile& profile);

// The layout of the box (x1, y1) .. (x2, y2) in the given mode: the profile
// on the screen, the band, the step lines and the text lines. The name is
// cut to the box in the text font.
void LayOutToolProfileBox(int x1, int y1, int x2, int y2, int mode, const TToolRecord& tool,
                          TToolProfileBoxLayout& layout);

// A value as the box shows it: 3 decimals, no leading blanks.
std::string FormatToolProfileValue(double value);

// Draws the sketch into the box (x1, y1) .. (x2, y2).
void DrawToolProfileBox(int x1, int y1, int x2, int y2, int mode, const TToolRecord& tool);
