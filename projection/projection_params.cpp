// The projection settings of parameter block 5.
#include "projection/projection_params.h"

#include <cstring>

#include "frame/param_file.h"

// Moves the projection settings between a caller's record and their parameter block as one image
// of the whole struct; the defaults zero the record first, so members not named there start at 0.
void SetProjectionParamsDefaults(TProjectionParams& p) {
  std::memset(&p, 0, sizeof p);
  p.ClearanceHeight = 0.5f;
  p.BallRadius = 2.0f;
  p.StepX = 0.1f;
  p.StepY = 0.1f;
  p.ProjectionMode = 'W';
  p.LiftHeight = 0.5f;
}

void WriteProjectionParamsDefaults() {
  TProjectionParams p;
  SetProjectionParamsDefaults(p);
  PutProjectionParams(p);
}

void GetProjectionParams(TProjectionParams& p) { GetParamBlock(kProjectionParamsBlock, &p, sizeof p); }

void PutProjectionParams(const TProjectionParams& p) { PutParamBlock(kProjectionParamsBlock, &p, sizeof p); }

void ResetProjectionParams() {
  TProjectionParams p;
  // The stored block is read first so that settings other than the four changed here keep their
  // values.
  GetProjectionParams(p);
  p.StepX = 0.05f;
  p.StepY = 0.05f;
  p.FixedDepthOn = 0;
  p.ProjectionMode = 'H';
  PutProjectionParams(p);
}
