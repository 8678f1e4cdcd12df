// The relief along paths built on the float work relief: the driver that
// runs the float stamping of path_stamping segment by segment over a
// resampled path, with its checks, and merges the result into
// "SRELAR0.TMR" by the operation's mode.
//
// Order (ComputePathReliefFloat):
//   1. the error word (QuietFileError, the float relief's word) cleared; a
//      ratio above 0.9 is 0.9;
//   2. the blank float relief of the work relief's size (no height);
//   3. a step below 0.002 is X step + Y step of the relief; the contours
//      resampled (ResamplePathContours; fewer than 2 records: word 1);
//   4. the cross-section by profile kind (SettlePathReliefParams):
//        0  angle, switch byte, profile name, switches and end width
//           cleared; profile number n taken as (n + 128) mod 256, scaled
//           by width B;
//        1  switches and end width cleared; the profile curve file named;
//        2  angle held within -180..180, name and end width cleared;
//           profile number n at scale 1;
//        3  an end width below 0.01 is refused (word 1); angle held within
//           -180..180, name cleared; profile number n at scale 1;
//   5. every type-10 record of the resampled path adds the segment from
//      the point before it (progress shown; the first error stops);
//   6. kind 3: the path ends capped (FinishPathReliefEnds);
//   7. the built relief merged by mode (nothing with the word set).
// The caller turns the word into the global error code.
//
// Cross-sections: a profile number is a shape code of profile_shapes
// (ShapeProfileToTable with P the profile width and Q the ratio x the
// width); a number that is no shape code, or a profile file of fewer than
// 2 points, sets the word to 1. The angle, the switches, widths A and B
// and the integers (7), (17) and (19) are settled and handed on with the
// operation's values; the stamping of path_stamping draws every segment
// with the one cross-section set up and has no use for them. Kind 3 caps
// the start and the end of every contour with a disc of the same profile
// number set up at the end width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/path_stamping.h"

constexpr int32_t kResampledPathCapacity = 100001;
constexpr float kLeastResampleStep = 0.002f;
constexpr float kLargestPathRatio = 0.9f;
constexpr float kLeastEndWidth = 0.01f;
constexpr float kPathAngleLimit = 180.0f;

// A resampled path record: the vector record and the length along its
// contour up to it.
#pragma pack(push, 1)
struct TPathRecord {
  TVectorRecord r;
  float along;
};
#pragma pack(pop)
static_assert(sizeof(TPathRecord) == 17);

// The operation's values after the records, in their order.
struct TPathReliefParams {
  float step = 0;             // (3) resampling step, mm
  uint8_t profileKind = 0;    // (4) 0 .. 3
  std::string profileName;    // (5) kind 1
  float endWidth = 0;         // (6) kind 3
  int32_t held7 = 0;          // (7)
  float widthA = 0;           // (8)
  float widthB = 0;           // (9)
  float profileWidth = 1;     // (10)
  float ratio = 0;            // (11)
  float angle = 0;            // (12) degrees
  uint8_t switchByte = 0;     // (13)
  uint8_t profileNumber = 0;  // (14)
  uint8_t switch1 = 0;        // (15)
  uint8_t switch2 = 0;        // (16)
  int32_t held17 = 0;         // (17)
  int16_t mode = kRelAdd;     // (18) TReliefCombineMode
  int32_t held19 = 0;         // (19)
};

// Steps 1 and 4's settling of the values (ratio, angle, cleared values,
// the kind-0 profile number); false (word 1) for a kind 3 end width below
// 0.01 or a kind outside 0 .. 3.
bool SettlePathReliefParams(TPathReliefParams& p);
// Step 3's resampling step: below 0.002 (or not a number) X step + Y step
// of the relief.
float PathReliefStep(const TReliefHeader& h, float step);
// The contours (type 11 starts, types 10 and 12 continue, a type-10 record
// with z <= -10000 starts too) as points at most step apart: each contour
// a type-11 record and type-10 records to its end. False (word 1) for
// fewer than 2 records, a step that is not above 0 or a path of more than
// kResampledPathCapacity records.
bool ResamplePathContours(const TVectorRecord* records, int32_t count, float step, std::vector<TPathRecord>& path);
// The cross-section of number n (a shape code) into the context's table:
// P = width, Q = ratio x width, heights times scale. False when n is no
// shape code.
bool SetUpPathProfile(int n, float ratio, float width, float scale, THeightStampContext& c);
// The segment from the context's last point (prevPoint) to (x, y, z) with
// a joint disc at its end; then that point is the last.
void AddPathSegmentToRelief(float x, float y, float z, float along, float widthA, float widthB,
                            THeightStampContext& c);

// Kind 3's last pass: a disc of the end profile at the first and the last
// point of every contour of the path.
void FinishPathReliefEnds(const std::vector<TPathRecord>& path, const TProfileTable& endProfile,
                          THeightStampContext& c);

// Returns the error word (0 when the relief was merged).
int16_t ComputePathReliefFloat(const TVectorRecord* records, int32_t count, TPathReliefParams p);
