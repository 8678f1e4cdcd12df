#include "view/contour_file_tests.h"

#include <vector>

#include "frame/messages.h"
#include "model/geometry_2d.h"
#include "model/vector_records.h"

namespace {

struct TTurnState {
  int firstClass = 0;  // 0 none yet, 1 right (or straight), 2 left
  bool mixed = false;
};

void TestCorner(TTurnState& s, const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
  const int cls = TestPointRightOfLine(c.x, c.y, a.x, a.y, b.x, b.y) ? 1 : 2;
  if (s.firstClass == 0) s.firstClass = cls;
  else if (cls != s.firstClass) s.mixed = true;
}

// The corners of one contour, the closing one when it returns to its start.
void TestContour(TTurnState& s, const std::vector<TVectorRecord>& p) {
  for (size_t i = 2; i < p.size() && !s.mixed; ++i) TestCorner(s, p[i - 2], p[i - 1], p[i]);
  if (p.size() >= 3 && !s.mixed && CheckPointsCoincide(p.back(), p.front()))
    TestCorner(s, p[p.size() - 2], p.front(), p[1]);
}

}  // namespace

bool IsFileClosedContour(const std::string& fileName, bool report) {
  TVectorArray a;
  LoadVectorFileToBuffer(fileName, a);
  const bool closed = a.count >= 2 && CheckPointsCoincide(a.records[0], a.records[a.count - 1]);
  FreeVectorBuffer(a);
  if (!closed && report) ShowMessageNumber(kMsgNotClosedContour);
  return closed;
}

bool AreContourTurnsUniform(const std::string& fileName) {
  TVectorArray a;
  LoadVectorFileToBuffer(fileName, a);
  TTurnState s;
  std::vector<TVectorRecord> contour;
  for (int32_t i = 0; i < a.count && !s.mixed; ++i) {
    const TVectorRecord& r = a.records[i];
    if (r.type == kRecContourStart) {
      TestContour(s, contour);
      contour.assign(1, r);
    } else if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && !contour.empty()) {
      contour.push_back(r);
    }
  }
  if (!s.mixed) TestContour(s, contour);
  FreeVectorBuffer(a);
  return s.firstClass != 0 && !s.mixed;
}
