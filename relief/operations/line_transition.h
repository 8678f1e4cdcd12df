// The profile transition along a line ("LINVER", kind -986): a band along
// one straight line A-B whose cross-section passes from a first profile
// curve at A to a second at B. The band's half-width grows linearly from
// the first profile's length W1 to the second's W2; a cell whose foot F on
// the line lies within the segment, at s from A and e from the line, takes
// u = e / w (w the half-width at s), h1 and h2 the two profiles' heights at
// u of their lengths (their end heights from u = 1 on), and the value
// h1 + s (h2 - h1) / L + lower limit, the higher value where it already
// holds one. Cells beyond the line's ends stay as they are.
//
// A profile that cannot be read (gone since the operation was stored) is an
// empty table of no length: such a band writes nothing.
//
// Property line (numbers as operation_params.h writes them):
//   LINVER "first" "second" lower mode
// Without a line: no names, lower limit 0, mode 4; a mode outside 0..255
// reads 4. Parameter block 52 (517 bytes: lower limit, the two names as
// length-prefixed fields of 256 bytes, mode) keeps a new operation's
// values; a block never written gives mode 4.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_tables.h"

constexpr const char* kLineTransitionKeyword = "LINVER";
constexpr int16_t kLineTransitionBlock = 52;

struct TLineTransitionParams {
  std::string firstName, secondName;
  float lowerLimit = 0;
  uint8_t mode = 4;
};

#pragma pack(push, 1)
struct TLineTransitionBlock {
  float lowerLimit;
  uint8_t firstName[256];   // length byte, then the name
  uint8_t secondName[256];
  uint8_t mode;
};
#pragma pack(pop)
static_assert(sizeof(TLineTransitionBlock) == 517);

void ReadLineTransitionParams(int32_t n, TLineTransitionParams& params);
bool WriteLineTransitionParams(const std::string& vectorFile, const TLineTransitionParams& params);
void TakeLineTransitionBlock(TLineTransitionParams& params);
void StoreLineTransitionBlock(const TLineTransitionParams& params);

// The band's height at (x, y) for the line a-b (without the lower limit);
// false where the foot lies beyond the segment or a table has no length.
bool LineTransitionHeightAt(const TProfileTable& first, const TProfileTable& second, const TPointRecord& a,
                            const TPointRecord& b, double x, double y, double& height);

void GenerateLineTransitionRelief(uint8_t entry);
void ReplayLineTransitionOperation(int32_t n);
// The band along the first two records of the vector store, combined by mode.
void ComputeLineTransition(const std::string& firstName, const std::string& secondName, uint8_t mode, bool show,
                           float lowerLimit);

// Rows: first profile 1, second 2, lower limit 3, the mode rows from 4, active 10, OK 11.
constexpr int kTransitionFirstRow = 1, kTransitionSecondRow = 2, kTransitionLowerRow = 3, kTransitionModeRows = 4;
struct TLineTransitionDialog {
  TLineTransitionParams params;
};
extern const TGeneratorKind LineTransitionKind;
extern const TGeneratorSteps<TLineTransitionDialog> LineTransitionSteps;
