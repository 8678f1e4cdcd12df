#include "view/contour_file_tests.h"

#include <vector>

#include "frame/messages.h"
#include "model/geometry_2d.h"
#include "model/vector_records.h"
#include "view/curves_to_lines.h"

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

// The file's records with its arcs and curves as the points along them: a
// contour's turns and its end are where it is drawn.
std::vector<TVectorRecord> LoadContourPoints(const std::string& fileName) {
  TVectorArray a;
  LoadVectorFileToBuffer(fileName, a);
  std::vector<TVectorRecord> records(a.records, a.records + a.count);
  FreeVectorBuffer(a);
  if (HoldsCurveRecords(records)) records = ConvertRecordsToLines(records);
  return records;
}

}  // namespace

bool IsFileClosedContour(const std::string& fileName, bool report) {
  const std::vector<TVectorRecord> a = LoadContourPoints(fileName);
  const bool closed = a.size() >= 2 && CheckPointsCoincide(a.front(), a.back());
  if (!closed && report) ShowMessageNumber(kMsgNotClosedContour);
  return closed;
}

bool AreContourTurnsUniform(const std::string& fileName) {
  const std::vector<TVectorRecord> a = LoadContourPoints(fileName);
  TTurnState s;
  std::vector<TVectorRecord> contour;
  for (size_t i = 0; i < a.size() && !s.mixed; ++i) {
    const TVectorRecord& r = a[i];
    if (r.type == kRecContourStart) {
      TestContour(s, contour);
      contour.assign(1, r);
    } else if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && !contour.empty()) {
      contour.push_back(r);
    }
  }
  if (!s.mixed) TestContour(s, contour);
  return s.firstClass != 0 && !s.mixed;
}
