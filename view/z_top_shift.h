// Lowering a 3D vector file so that its top lies at z = 0.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMsgLowerTopQuestion = 1673;  // before the top in mm
constexpr int16_t kMsgLowerTopAction = 1674;    // after it

// When the file's highest z lies further than 0.01 from 0: AskZTopShift.
void OfferZTopShift(const std::string& fileName, int32_t toolNumber);
// Asks whether to lower the file by top; yes runs ShiftFileZTop.
void AskZTopShift(const std::string& fileName, int32_t toolNumber, float top);
// Rewrites the file through its ".BAK" copy: line points become 3D points
// at the tool's plunge depth - top (a contour start followed by a line point
// is first repeated as such a 3D point), contour starts above 0 go to 0, 3D
// points and the plunge depth of tool records (156) are lowered by top.
void ShiftFileZTop(const std::string& fileName, int32_t toolNumber, float top);
