// The cut of a path by contours and one offset ring.
#include "paths/contour_groups.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "cad/contour_split.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/geometry_tolerances.h"
#include "model/vector_store.h"
#include "paths/contour_booleans.h"
#include "paths/radius_compensation.h"


bool SplitPathAtContours(const std::vector<TVectorRecord>& contours, const std::string& pathName,
                         const std::string& resultName) {
  TOperandIndex index;
  BuildOperandIndex(contours, index);
  if (!SplitFileAtContours(index, pathName, resultName, false)) return false;
  return CountVectorRecordsQuiet(resultName) > 0;
}

size_t SelectPiecesByContours(const std::string& piecesName, const std::string& targetName,
                              const std::vector<TVectorRecord>& contours) {
  std::vector<TVectorRecord> pieces;
  ReadVectorRecords(piecesName, -1, pieces);
  TOperandIndex index;
  BuildOperandIndex(contours, index);
  std::vector<TVectorRecord> out;
  size_t kept = 0;
  for (size_t i = 0; i < pieces.size();) {
    // One piece: a start or a point and the points after it.
    size_t end = i + 1;
    while (end < pieces.size() && IsLineOr3DPointType(pieces[end].type)) ++end;
    // A record of another type is skipped together with the line points directly after it, since
    // end already lies past them.
    if (!IsContourPointType(pieces[i].type)) {
      i = end;
      continue;
    }
    bool decided = false, inside = false;
    for (size_t k = i + 1; k < end && !decided; ++k) {
      const TVectorRecord &a = pieces[k - 1], &b = pieces[k];
      // Steps without length in x and y, such as a pure z move, are passed over: their midpoint
      // would be the point itself, which may lie on a contour.
      if (a.x == b.x && a.y == b.y) continue;
      // One midpoint speaks for the whole piece, so the pieces must already be cut at every
      // crossing with these contours, as SplitPathAtContours does. A first step from (0, 0) to (4,
      // 2) tests (2, 1).
      inside = IsPointInsideContours((double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2, index);
      decided = true;
    }
    // A single record, or points all at one x and y, stays undecided and is dropped.
    if (decided && inside) {
      ++kept;
      out.push_back(TVectorRecord{kRecContourStart, pieces[i].x, pieces[i].y, pieces[i].z});
      for (size_t k = i + 1; k < end; ++k) out.push_back(pieces[k]);
    }
    i = end;
  }
  // An error code already above zero is kept; kept is returned even when the write fails.
  if (!WriteVectorRecords(targetName, out.data(), out.size(), true) && QuietFileError <= 0) QuietFileError = 101;
  return kept;
}

void OffsetContoursOnce(const std::string& source, const std::string& target, TCompensationSettings& settings,
                        float step) {
  // The target must not be the source file, which would be emptied here before it is read.
  EmptyVectorFile(target);
  CompensateRadiusWithRetry(source, target, -1, settings, step, step);
}
