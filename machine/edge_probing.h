// Finding a workpiece on the machine table with a probe: the edges of a
// rectangle (four sides, or three with a fixed offset in Y), three points of
// an outside circle or of a bore, each taken automatically by the LANG MCG's
// measuring move or by hand in the jog window.
//
// A side or point counts as taken only after a real touch: a cancelled
// take-over or a measuring move that ended without contact leaves it as it
// was, so no start coordinate is ever taken for an edge.
#pragma once

#include <cstdint>

#include "machine/machine_settings.h"
#include "ui/input_form.h"

constexpr float kNotMeasured = -9999.999f;

// Messages.
constexpr int16_t kMsgRectangleProbeTitle = 3066;
constexpr int16_t kMsgThreeSideProbeTitle = 3078;
constexpr int16_t kMsgCircleProbeTitle = 3067;
constexpr int16_t kMsgBoreProbeTitle = 3077;
constexpr int16_t kMsgProbeSideFirst = 3056;   // "+X" .. "-Y": 3056..3059
constexpr int16_t kMsgProbePointFirst = 3060;  // points 1..3: 3060..3062
constexpr int16_t kMsgProbeCurrent = 3063;
constexpr int16_t kMsgTeachStartHint = 3036;  // "F2: ..." under the lines
constexpr int16_t kMsgTeachProbeStart = 3064;
constexpr int16_t kMsgProbeNow = 3065;
constexpr int16_t kMsgProbeByHand1 = 3046;     // 3046..3048
constexpr int16_t kMsgAxisLettersUnknown = 3049;
constexpr int16_t kMsgAcceptedX = 3037;        // 3037 X, 3038 Y, 3039 both
constexpr int16_t kMsgNothingMeasured1 = 3040;  // 3040, 3041
constexpr int16_t kMsgCirclePointsInLine = 6430;
constexpr int16_t kMsgProbeRadius = 35;

// The probing angle in machine axes for a workpiece angle (degrees), by the
// axis letters X and Y; within -180..180. known: both letters are one of
// X, Y, x, y.
float ProbeMachineAngle(char letterX, char letterY, float angle, bool& known);
// The three-side Y result: touch + offset for "X"/"Y", touch - offset for
// "x"/"y"; false (the result left alone) for any other letter.
bool ThreeSideResultY(char letterY, float touch, float offset, float& result);

// The measuring move behind ProbeInDirection (McgMeasuringMove; a test puts
// its own here).
using TProbeMoveProc = bool (*)(bool vertical, uint8_t liftMode, TMachineRecord& r, float x0, float y0, float z0,
                                float angle, float maxTravel, float& x, float& y, float& z);
extern TProbeMoveProc ProbeMeasuringMove;

// Probes from (startX, startY, startZ) along the workpiece angle. The touch
// starts at the start position and keeps it when nothing touched; true only
// after a contact. Only the LANG MCG (type 2) probes.
bool ProbeInDirection(uint8_t liftMode, TMachineRecord& machine, float& touchX, float& touchY, float travel,
                      float angle, float startZ, float startY, float startX);

// The lines of the rectangle dialog (three sides or four) for one side: its
// start X, Y, Z, the side, the travel, the tip or the Y offset, the centres
// found so far and the line saying how a start is taught; every line shows
// the dialog's picture.
constexpr int kRectangleProbeLines = 9;
void FillRectangleProbeFields(const TMachineRecord& m, int side, bool threeSides, float centreX, float centreY,
                              TInputField (&fields)[kInputFieldEntries]);

// The results of the rectangle probes.
struct TRectProbeResult {
  float touch[4] = {0, 0, 0, 0};  // X for sides 1 and 3, Y for sides 2 and 4
  uint8_t done = 0;               // bits 1, 2, 4, 8
  float centreX = kNotMeasured, centreY = kNotMeasured;
};
// A side (1..4) probed: only a touch is taken; the centres follow.
void TakeRectangleTouch(TRectProbeResult& r, int side, bool touched, float value);
// The three-side dialog: sides 1 and 3 give centre X; side 2 gives the
// Y result through the offset (no done flag).
void TakeThreeSideTouch(TRectProbeResult& r, int side, bool touched, float value, char letterY, float offset);

struct TCircleProbeResult {
  float touchX[3] = {0, 0, 0}, touchY[3] = {0, 0, 0};
  uint8_t done = 0;  // bits 1, 2, 4
  float centreX = kNotMeasured, centreY = kNotMeasured, radius = kNotMeasured;
  bool inLine = false;  // the three touches lie on one line: no circle
};
// A point (1..3) probed; with all three taken the circle follows: the probe
// touches the edge with its tip, so the outside radius is less by half the
// tip and the bore's more by it.
void TakeCircleTouch(TCircleProbeResult& r, int point, bool touched, float x, float y, bool bore, float tip);
void ComputeProbedCircle(TCircleProbeResult& r, bool bore, float tip);

// The lines of the circle and bore dialogs for one point (1..3): its start
// X, Y, Z (the bore's one start), the point, the travel, the tip, the angle,
// the centre and radius found so far and the line saying how a start is
// taught; every line shows the dialog's picture, the point's marker red.
constexpr int kCircleProbeLines = 11;
void FillCircleProbeFields(const TMachineRecord& m, int point, bool bore, const TCircleProbeResult& r,
                           TInputField (&fields)[kInputFieldEntries]);

// What accepting a probe result writes: message (3037..3039, or 0 when
// nothing was measured) and whether the dialog ends accepted.
int16_t AcceptedProbeMessage(float centreX, float centreY);

// The dialogs: centreX, centreY start at kNotMeasured; on accept the
// measured ones are written. The machine record's start positions, travel
// and offsets are edited in place; the caller stores the record.
void RunRectangleEdgeProbe(TMachineRecord& machine, float& centreX, float& centreY);
void RunThreeSideEdgeProbe(TMachineRecord& machine, float& centreX, float& centreY);
void RunCircleEdgeProbe(TMachineRecord& machine, float& centreX, float& centreY);
void RunBoreEdgeProbe(TMachineRecord& machine, float& centreX, float& centreY);
