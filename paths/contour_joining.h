// Joining imported line pieces into contours.
//
// A piece is a start record (type 11) and the points (10, 12) up to the
// next start; points before the first start make a piece of their own. Two
// pieces join where an end of one lies within the tolerance of an end of
// the other, either way round (a piece may be reversed). A first pass joins
// at the tolerance; three retries, each at four times the tolerance before,
// join further pieces only where the chain they make closes on itself and
// spans more than ten times that tolerance both ways, so that neighbouring
// open lines (hatching) are never strung together into loops. Closed
// contours are oriented by their nesting among the closed contours: even
// depth counter-clockwise, odd depth clockwise; open chains keep their
// direction. Nothing is dropped: every point of the input reaches the
// output, only the start records of joined pieces disappear.
#pragma once

#include <vector>

#include "model/vector_records.h"

constexpr int kJoinRetries = 3;
constexpr double kJoinRetryFactor = 4.0;
constexpr double kRetryLeastSpan = 10.0;

// The joined contours of the point records of input (other types are
// ignored) appended to output.
void JoinContourPieces(const std::vector<TVectorRecord>& input, double tolerance,
                             std::vector<TVectorRecord>& output);
