// The cone stump and torus dialogs of the ring surface: a body of
// revolution given by four linked values (editing one recomputes the
// dependent one), kept in block 5 and, on OK, written as its profile into
// "ProjAr08.TMP": x the distance from the axis, y the height, first record
// type 11, the others type 10. (The arc dialog, radius + height + chord, is
// cad/radius_height_dialog.)
#pragma once

#include <cstdint>
#include <string>

#include "frame/projection_params.h"

constexpr int16_t kMsgConeStumpTitle = 1819;  // labels 1820-1823
constexpr int16_t kMsgTorusTitle = 1824;      // labels 1825-1828
constexpr int16_t kMsgEqualDiameters = 5184;
constexpr float kBodyValueMax = 9999.999f;
constexpr float kFlankAngleMax = 89.99f;
constexpr float kTorusProfileMin = 0.001f;
constexpr double kTorusRadicandMin = 0.000001;
constexpr double kTorusDepthMin = 0.00001;

// Which value was edited last.
enum TConeStumpField : uint8_t { kStumpSmall = 1, kStumpLarge = 2, kStumpAngle = 3, kStumpHeight = 4 };
enum TTorusField : uint8_t { kTorusRing = 1, kTorusProfile = 2, kTorusHeight = 3, kTorusWidth = 4 };

// After d, D or the angle: h = tan(a) (D - d) / 2. After h: the angle from
// h and (D - d) / 2; with D = d no angle exists and the edit is refused
// (false; the caller shows message 5184 and takes the old height back).
bool RecomputeConeStump(TProjectionParams& p, TConeStumpField edited);
// After s: w = 2 sqrt(r^2 - (r - |s|)^2); after w: |s| = r - sqrt(r^2 -
// (w/2)^2), keeping the sign s had. R0 and r change nothing.
void RecomputeTorus(TProjectionParams& p, TTorusField edited);
// The profiles into the named file (the dialogs write "ProjAr08.TMP");
// false when not all of it was stored: then the file is removed, so that
// no part or older profile is taken for the body.
bool WriteConeStumpProfile(const TProjectionParams& p, const std::string& name);
bool WriteTorusProfile(const TProjectionParams& p, const std::string& name);

// The dialogs on the caller's settings; true on OK (block 5 and the profile
// written), false on cancel (nothing changed) or when the profile could not
// be stored (told; block 5 holds the values). Their caller is the ring
// surface unit (projection/ring_surface.h).
bool RunConeStumpDialog(TProjectionParams& p);
bool RunTorusDialog(TProjectionParams& p);
