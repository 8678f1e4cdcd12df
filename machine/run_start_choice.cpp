// The start of a machine run: element choice, start window and its steps.
//
// Sections: job records and elements; the tool values of the element list;
// moving the start (steps, distance, picked point) and its highlight; the
// start window (panel, buttons, values, keys) and ChooseRunStart.
#include "machine/run_start_choice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/data_slots.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/math_constants.h"
#include "machine/jog_steps.h"
#include "machine/nc_blocks.h"
#include "machine/nc_numbers.h"
#include "paths/tool_table.h"
#include "ui/buttons_controls.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "model/record_walk.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace {

constexpr int32_t kStepWindow = 5000;     // records searched by one step
constexpr int32_t kHeaderToPath = 8;      // FirstRecord (type 150) to the first path record
constexpr int32_t kPathToNextHeader = 4;  // the next header starts at its FirstRecord - 4
constexpr int16_t kDoneColour = 13, kJobColour = 8, kMarkerColour = 12;
constexpr int kPanelWidth = 168, kPanelTop = 68, kPanelBottom = 576;
constexpr int kButtons = 17;
constexpr int16_t kFaceColour = 260, kTextColour = 274, kGreyColour = 7;
constexpr uint32_t kFirstRepeatMs = 800, kNextRepeatMs = 50;

// The records a start can stand on: the path's points, an alternative
// start (27) among them: the machine goes to it like to a contour start.
bool IsPathRecord(uint8_t type) { return type == 10 || type == 11 || type == 12 || type == kRecAltContourStart; }
bool IsLineRecord(uint8_t type) { return type == 10 || type == 12; }
// The records the steps, the lengths and the contour count walk over: the
// points and the arcs between them (an arc from the current point, 13, and
// a centre, 19, that waits for the point ending its arc). A start never
// stands on an arc record: the arc has no point of its own to begin at.
bool IsPathWalkRecord(uint8_t type) { return IsPathRecord(type) || type == kRecArc || type == kRecArcCentre; }

// The tool's travel along the path record by record, an arc as the machine
// cuts it (its length, not its chord).
struct TPathTravel {
  TVectorRecord previous{0, 0, 0, 0};
  TVectorRecord centre{0, 0, 0, 0};
  bool centrePending = false;

  // The length of the move the record makes (0 for a start or a centre);
  // spatial: a 3D point's depth change counts too. The move's end becomes
  // the previous point.
  double Take(const TVectorRecord& r, bool spatial) {
    double length = 0.0;
    if (r.type == kRecArcCentre) {
      centre = r;
      centrePending = true;
      return 0.0;
    }
    if (r.type == kRecArc) {
      TArcFromPoint arc;
      if (ReadArcFromPoint(previous.x, previous.y, r, arc)) {
        length = std::fabs(arc.radius * arc.sweep);
        previous.x = arc.endX;
        previous.y = arc.endY;
      }
      centrePending = false;
      return length;
    }
    if (IsLineRecord(r.type)) {
      const double plane = centrePending ? double(ComputeArcLength(centre, previous.x, previous.y, r,
                                                                   IsArcCentreCounterClockwise(centre)))
                                         : std::hypot(double(r.x) - previous.x, double(r.y) - previous.y);
      const double dz = spatial && r.type == 12 ? double(r.z) - previous.z : 0.0;
      length = std::sqrt(plane * plane + dz * dz);
    }
    // A contour start (11 or 27): the tool moves there, and an arc centre
    // waiting before it is left uncut.
    if (IsPathRecord(r.type)) {
      previous = r;
      centrePending = false;
    }
    return length;
  }
};

// The distance of (px, py) from the arc about centre from a to b, as the
// machine cuts it: from the circle where the point lies within the sweep,
// else from the nearer end.
double DistanceToArc(const TVectorRecord& centre, const TVectorRecord& a, const TVectorRecord& b, float px, float py) {
  const bool ccw = IsArcCentreCounterClockwise(centre);
  const double radius = std::hypot(double(b.x) - centre.x, double(b.y) - centre.y);
  if (!(radius > 0.0)) return std::hypot(double(px) - b.x, double(py) - b.y);
  const double sweep = ComputeArcLength(centre, a.x, a.y, b, ccw) / radius;  // its size, 0 .. 2 pi
  const double a0 = std::atan2(double(a.y) - centre.y, double(a.x) - centre.x);
  const double ap = std::atan2(double(py) - centre.y, double(px) - centre.x);
  double along = ccw ? ap - a0 : a0 - ap;  // the turn from the arc's start to the point
  along = std::fmod(along, kTwoPi);
  if (along < 0.0) along += kTwoPi;
  if (along <= sweep) return std::fabs(std::hypot(double(px) - centre.x, double(py) - centre.y) - radius);
  return std::min(std::hypot(double(px) - a.x, double(py) - a.y), std::hypot(double(px) - b.x, double(py) - b.y));
}

// Records first .. first + count - 1 of the job file (fewer at its end).
std::vector<TVectorRecord> ReadJobRecords(const std::string& file, int32_t first, int32_t count) {
  std::vector<TVectorRecord> records;
  if (first < 0) {
    count += first;
    first = 0;
  }
  if (count <= 0) return records;
  int slot = 0;
  OpenDataFileSlot(file, 1, slot, 0);
  if (slot == 0) return records;
  if (first >= DataFileSlotSize(slot)) {
    CloseDataFileSlot(slot);
    return records;
  }
  SeekDataFileSlot(slot, first);
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  while (int32_t(records.size()) < count) {
    int32_t got = 0;
    ReadDataFileSlot(slot, buffer, std::min(count - int32_t(records.size()), kSlotBlockRecords), got);
    got = std::clamp<int32_t>(got, 0, int32_t(buffer.bytes.size() / kVectorRecordSize));
    for (int32_t i = 0; i < got; ++i) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * kVectorRecordSize, sizeof r);
      records.push_back(r);
    }
    if (got < kSlotBlockRecords) break;
  }
  AllocRecordBuffer(1, buffer, 0);
  CloseDataFileSlot(slot);
  return records;
}

int ElementCountOf(const TMachineJob& job) {
  return std::min({int(job.ElementCount), int(job.Elements.size()), int(job.ElementInfos.size())});
}

// The element (0-based) of the start, kept in range.
int StartIndex(const TMachineJob& job) { return std::clamp(int(job.StartElement) - 1, 0, std::max(ElementCountOf(job) - 1, 0)); }

int32_t FirstPathRecord(const TMachineJob& job, int c) { return job.ElementInfos[size_t(c)].FirstRecord + kHeaderToPath; }

// The record behind the last path record of element c.
int32_t ElementEnd(const TMachineJob& job, int c) {
  return c + 1 < ElementCountOf(job) ? job.ElementInfos[size_t(c) + 1].FirstRecord - kPathToNextHeader
                                     : job.RecordedEnd;
}

void CountPasses(TStartWindow& w) {
  const TMachineJob& job = *w.job;
  if (ElementCountOf(job) == 0) return;
  const int c = StartIndex(job);
  w.passes = CountElementPasses(job.Elements[size_t(c)], job.ElementInfos[size_t(c)].MaxDepth);
}

// After a start change: the contour count and the stretch drawn, forwards
// as done, backwards in the job colour.
void StartMoved(TStartWindow& w, int32_t before) {
  if (w.job->StartRecord == before) return;
  RecountStartContour(w);
  HighlightJobStretch(w, before, w.job->StartRecord, w.job->StartRecord > before ? kDoneColour : kJobColour);
}

// The tool values the operator may change in the element list.
bool SameToolValues(const TJobElement& a, const TJobElement& b) {
  if (std::memcmp(a.Name, b.Name, sizeof a.Name) != 0) return false;
  const float va[10] = {a.PlungeDepth, a.Clearance, a.TipRadius, a.Angle, a.BallRadius,
                        a.ShankRadius, a.FeedXY, a.FeedZ, a.SpindleSpeed, a.ToolLife};
  const float vb[10] = {b.PlungeDepth, b.Clearance, b.TipRadius, b.Angle, b.BallRadius,
                        b.ShankRadius, b.FeedXY, b.FeedZ, b.SpindleSpeed, b.ToolLife};
  return std::memcmp(va, vb, sizeof va) == 0 && a.ToolNumber == b.ToolNumber;
}

}  // namespace

bool EditJobTools(TMachineJob& job, const std::string& title, int16_t& index) {
  const int n = ElementCountOf(job);
  if (n <= 0) return false;
  const std::vector<TJobElement> before(job.Elements.begin(), job.Elements.begin() + n);
  std::vector<TToolRecord> tools(static_cast<size_t>(kJobElementMax));
  for (int i = 0; i < n; ++i) JobElementToTool(job.Elements[size_t(i)], tools[size_t(i)]);
  index = std::clamp<int16_t>(index, 0, int16_t(n - 1));
  const bool confirmed = ShowToolListDialog(title, tools.data(), index, int16_t(n - 1), GetToolEditorGroup());
  index = std::clamp<int16_t>(index, 0, int16_t(n - 1));
  bool changed = false;
  for (int i = 0; i < n && job.JobState == kJobReady; ++i) {
    TJobElement& e = job.Elements[size_t(i)];
    // Edits stay in the job; the run's own values of the element stay too.
    ToolToJobElement(tools[size_t(i)], e);
    e.PassFlags = before[size_t(i)].PassFlags;
    e.PathLength = before[size_t(i)].PathLength;
    TJobElementInfo& info = job.ElementInfos[size_t(i)];
    const float plunge = e.PlungeDepth, deepest = info.MaxDepth;
    if (plunge > deepest) info.MaxDepth = plunge;
    changed = changed || !SameToolValues(e, before[size_t(i)]);
  }
  if (changed) {
    PlayDingOrBeep();
    OpenHelpTopic(kHelpJobToolsChanged);
  }
  return confirmed;
}

int16_t CountElementPasses(const TJobElement& element, float maxDepth) {
  int16_t passes = 1;
  for (int k = 0; k < 4; ++k) {
    const float depth = element.PassDepths[k];
    if (depth < maxDepth) ++passes;
  }
  return passes;
}

void StartAtElement(TMachineJob& job, int c) {
  if (c < 0 || c >= ElementCountOf(job)) return;
  job.StartElement = int16_t(c + 1);
  job.StartPass = 1;
  job.StartContour = 1;
  job.StartRecord = FirstPathRecord(job, c);
  // The element's last path record is run too: the run stops before the
  // next element's header.
  job.EndRecord = ElementEnd(job, c);
}

void RecountStartContour(TStartWindow& w) {
  TMachineJob& job = *w.job;
  if (ElementCountOf(job) == 0) return;
  const int32_t first = FirstPathRecord(job, StartIndex(job));
  const int32_t n = job.StartRecord - first + 2;
  if (n <= 0) {
    job.StartContour = 1;
    return;
  }
  const std::vector<TVectorRecord> records = ReadJobRecords(job.JobFileName, first, n);
  int32_t contours = 0;
  bool afterStart = false;
  for (const TVectorRecord& r : records) {
    if (!IsPathWalkRecord(r.type)) break;
    // A contour counts with the first move after its start (a line, or an
    // arc: its centre waits for the point that ends it), an alternative
    // start (27) as one of 11.
    if (IsContourStartType(r.type)) {
      afterStart = true;
    } else if (afterStart && r.type != kRecArcCentre) {
      ++contours;
      afterStart = false;
    }
  }
  job.StartContour = std::max<int32_t>(contours, 1);
}

void RestoreRunStartPosition(TStartWindow& w) {
  TMachineJob& job = *w.job;
  job.StartRecord = job.SavedStartRecord;
  job.StartElement = job.SavedStartElement;
  job.StartPass = job.SavedStartPass;
  job.StartContour = job.SavedStartContour;
  job.StartColumn = job.SavedStartColumn;
  job.StartRow = job.SavedStartRow;
  job.EndRecord = job.RecordedEnd;
  if (w.draw) HighlightJobStretch(w, job.SavedStartRecord, job.SavedStartRecord, kJobColour);
}

void HighlightJobStretch(TStartWindow& w, int32_t a, int32_t b, int16_t colour) {
  if (!w.draw) return;
  if (a > b) std::swap(a, b);
  const std::vector<TVectorRecord> records = ReadJobRecords(w.job->JobFileName, a, b - a + 1);
  if (CursorShown) EraseMouseCursor();
  SetPenColor(colour);
  // Arcs are drawn along them, as the machine cuts them.
  TCurveWalker walker;
  const TCurveSink sink{&walker, nullptr, [](void* context, const TVectorRecord* p, int32_t n, bool) {
                          for (int32_t i = 0; i < n; ++i) LineToWorldPoint(p[i].x, p[i].y);
                          if (n > 0) static_cast<TCurveWalker*>(context)->current = p[n - 1];
                        }};
  bool first = true;
  for (const TVectorRecord& r : records) {
    if (!IsPathWalkRecord(r.type)) continue;
    if (!first && WalkRecordAsLines(walker, r, sink, false)) continue;
    if (!IsPathRecord(r.type)) continue;
    if (first || IsContourStartType(r.type)) MoveToWorldPoint(r.x, r.y);
    else LineToWorldPoint(r.x, r.y);
    walker.current = r;
    first = false;
  }
  // The marker is drawn in xor: drawing it again at its old place removes it.
  SetRop2Mode(kXorMode);
  SetPenColor(kMarkerColour);
  const int32_t markAt = colour == kDoneColour ? b : a;
  for (int32_t at : {w.markerRecord, markAt}) {
    if (at < 0) continue;
    const std::vector<TVectorRecord> r = ReadJobRecords(w.job->JobFileName, at, 1);
    if (!r.empty()) DrawPointMarker(1, r[0].x, r[0].y);
  }
  w.markerRecord = markAt;
  SetRopCopy();
}

void StepStartPosition(TStartWindow& w, int step) {
  TMachineJob& job = *w.job;
  const int32_t before = job.StartRecord;
  const int32_t start = job.StartRecord;
  if (step > 0) {
    const std::vector<TVectorRecord> r = ReadJobRecords(job.JobFileName, start, kStepWindow + 1);
    if (r.empty() || !IsPathRecord(r[0].type)) return;
    if (step == 1) {
      // The next point of the path, over an arc's records.
      for (size_t i = 1; i < r.size() && IsPathWalkRecord(r[i].type); ++i) {
        if (!IsPathRecord(r[i].type)) continue;
        job.StartRecord = start + int32_t(i);
        break;
      }
    } else if (step == 2) {
      size_t i = 1;
      while (i < r.size() && IsPathWalkRecord(r[i].type) && !IsContourStartType(r[i].type)) ++i;
      if (i < r.size() && IsContourStartType(r[i].type)) {
        job.StartRecord = start + int32_t(i);
      } else if (i == r.size() && r.size() == size_t(kStepWindow) + 1) {
        // All path without a contour start: past them, on the last point.
        while (i > 1 && !IsPathRecord(r[i - 1].type)) --i;
        job.StartRecord = start + int32_t(i - 1);
      }
    } else {
      const float distance = GetJogStepSize(w.stepIndex);
      double sum = 0.0;
      TPathTravel travel;
      travel.previous = r[0];
      for (size_t i = 1; i < r.size() && IsPathWalkRecord(r[i].type); ++i) {
        sum += travel.Take(r[i], false);
        if (!IsPathRecord(r[i].type)) continue;
        job.StartRecord = start + int32_t(i);
        if (sum >= distance) break;
      }
    }
  } else {
    const int32_t from = std::max(start - kStepWindow, 0);
    const std::vector<TVectorRecord> r = ReadJobRecords(job.JobFileName, from, start - from + 1);
    if (r.empty()) return;
    const int32_t last = int32_t(r.size()) - 1;  // the start record
    if (step == -1) {
      for (int32_t i = IsPathRecord(r[size_t(last)].type) ? last - 1 : -1; i >= 0 && IsPathWalkRecord(r[size_t(i)].type); --i) {
        if (!IsPathRecord(r[size_t(i)].type)) continue;
        job.StartRecord = from + i;
        break;
      }
    } else if (step == -2) {
      for (int32_t i = last - 1; i >= 0 && IsPathWalkRecord(r[size_t(i)].type); --i) {
        if (IsContourStartType(r[size_t(i)].type)) {
          job.StartRecord = from + i;
          break;
        }
      }
    } else {
      // The path that leads to the start, its first point first.
      int32_t first = last;
      while (first > 0 && IsPathWalkRecord(r[size_t(first) - 1].type)) --first;
      while (first < last && !IsPathRecord(r[size_t(first)].type)) ++first;
      // The travel from the first point to every record, the way the tool goes.
      std::vector<double> travelled(r.size(), 0.0);
      TPathTravel travel;
      travel.previous = r[size_t(first)];
      for (int32_t i = first + 1; i <= last; ++i)
        travelled[size_t(i)] = travelled[size_t(i) - 1] + travel.Take(r[size_t(i)], false);
      const float distance = GetJogStepSize(w.stepIndex);
      bool moved = false;
      for (int32_t i = last - 1; i >= first && !moved; --i) {
        if (!IsPathRecord(r[size_t(i)].type)) continue;
        if (travelled[size_t(last)] - travelled[size_t(i)] > distance) {
          job.StartRecord = from + i;
          moved = true;
        }
      }
      // Not that much path before the start: the element's first path record.
      if (!moved && ElementCountOf(job) > 0)
        job.StartRecord = std::max(from + first, FirstPathRecord(job, StartIndex(job)));
    }
  }
  StartMoved(w, before);
}

void StartAtDistance(TStartWindow& w, float distance) {
  TMachineJob& job = *w.job;
  const int32_t before = job.StartRecord;
  const int32_t end = job.RecordedEnd == kJobEndOfFile ? INT32_MAX : job.RecordedEnd;
  int slot = 0;
  OpenDataFileSlot(job.JobFileName, 1, slot, 0);
  if (slot == 0) return;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  float sum = 0.0f, plunge = 0.0f;
  TPathTravel travel;
  bool plungeDue = false, found = false;
  int32_t contours = 0, index = 0, chosen = -1, chosenContours = 1;
  while (!found && index < end) {
    int32_t got = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
    got = std::clamp<int32_t>(got, 0, int32_t(buffer.bytes.size() / kVectorRecordSize));
    for (int32_t i = 0; i < got && index < end; ++i, ++index) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * kVectorRecordSize, sizeof r);
      switch (r.type) {
        case 150: contours = 0; continue;  // a new element counts its own contours
        case 156: plunge = r.y; continue;
        case 11:
        case kRecAltContourStart:
          travel.Take(r, true);
          ++contours;
          plungeDue = true;
          break;
        case 10:
        case kRecArc:
          // The plunge before the first move of a contour.
          if (plungeDue) sum += plunge;
          plungeDue = false;
          sum += float(travel.Take(r, false));
          break;
        case 12:
          sum += float(travel.Take(r, true));
          break;
        case kRecArcCentre:
          travel.Take(r, true);
          continue;
        default: continue;
      }
      // A start stands on a point; the point after an arc that reaches the distance.
      if (!IsPathRecord(r.type)) continue;
      chosen = index;
      chosenContours = contours;
      if (sum >= distance) {
        found = true;
        break;
      }
    }
    if (got < kSlotBlockRecords) break;
  }
  AllocRecordBuffer(1, buffer, 0);
  CloseDataFileSlot(slot);
  if (chosen < 0) return;
  // The element of the record, so that its tool and depths are the run's.
  for (int c = ElementCountOf(job) - 1; c >= 0; --c) {
    if (job.ElementInfos[size_t(c)].FirstRecord < chosen) {
      if (c != StartIndex(job)) {
        job.StartElement = int16_t(c + 1);
        job.StartPass = 1;
        CountPasses(w);
      }
      break;
    }
  }
  job.StartRecord = chosen;
  job.StartContour = std::max<int32_t>(chosenContours, 1);
  w.lastDistance = distance;
  if (job.StartRecord != before)
    HighlightJobStretch(w, before, job.StartRecord, job.StartRecord > before ? kDoneColour : kJobColour);
}

void ChooseStartByDistance(TStartWindow& w) {
  const TMachineJob& job = *w.job;
  const float length = ElementCountOf(job) > 0 ? float(job.Elements[size_t(StartIndex(job))].PathLength) : 0.0f;
  TInputField fields[kInputFieldEntries];
  fields[0].caption = "Fr\x84sen ab Weg [mm]:";
  fields[0].kind = 'S';
  fields[0].value = w.lastDistance;
  fields[0].lowerLimit = 0.0f;
  fields[0].upperLimit = 100000000.0f;
  fields[0].width = 12;
  fields[0].decimals = 3;
  const std::string title = "Startweg [" + FormatFixedText(w.lastDistance, 1, 3) + " / " + FormatFixedText(length, 1, 3) + "]";
  if (RunInputForm(title, fields, 1) == 3) return;
  StartAtDistance(w, std::clamp(fields[0].value, 0.0f, 100000000.0f));
}

void FindNearestJobPosition(const std::string& file, float px, float py, int32_t from, bool position,
                            int32_t& startRecord, int32_t& startContour, int32_t to) {
  if (to < from) return;
  const std::vector<TVectorRecord> r = ReadJobRecords(file, from, std::min<int32_t>(to - from + 1, 100000000));
  double best = 9999.0;
  int32_t bestRecord = -1, bestContourStart = -1, bestCount = 0;
  int32_t contourStart = from, count = 0;
  TPathTravel travel;  // its previous point is where the move to the record begins
  for (size_t i = 0; i < r.size(); ++i) {
    const TVectorRecord& b = r[i];
    const int32_t index = from + int32_t(i);
    const TVectorRecord a = travel.previous;
    const bool arc = travel.centrePending;
    const TVectorRecord centre = travel.centre;
    travel.Take(b, false);
    if (IsContourStartType(b.type)) {
      contourStart = index;
      ++count;
    } else if (IsLineRecord(b.type)) {
      const double pa = std::hypot(px - a.x, py - a.y), pb = std::hypot(px - b.x, py - b.y);
      const double ab = std::hypot(b.x - a.x, b.y - a.y);
      double d = std::min(pa, pb);
      if (arc) {
        d = std::min(d, DistanceToArc(centre, a, b, px, py));
      } else if (pa <= ab && pb <= ab && ab > 0.0) {
        // Twice the triangle's area over the base: the distance to the line.
        const double cross = std::fabs((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x));
        d = cross / std::max(ab, 0.0001);
      }
      if (d < best) {
        best = d;
        bestRecord = index;
        bestContourStart = contourStart;
        bestCount = count;
      }
    }
  }
  if (bestRecord < 0) return;
  startRecord = position ? bestRecord : bestContourStart;
  startContour = std::max<int32_t>(bestCount, 1);
}

void PickStartNear(TStartWindow& w, const TPointRecord& p, bool position) {
  TMachineJob& job = *w.job;
  if (ElementCountOf(job) == 0) return;
  const int c = StartIndex(job);
  const int32_t before = job.StartRecord;
  FindNearestJobPosition(job.JobFileName, p.x, p.y, FirstPathRecord(job, c), position, job.StartRecord,
                         job.StartContour, ElementEnd(job, c) - 1);
  if (job.StartRecord != before)
    HighlightJobStretch(w, before, job.StartRecord, job.StartRecord > before ? kDoneColour : kJobColour);
}

// --- the start window ----------------------------------------------------------------------

namespace {

struct TStartButton {
  std::string caption, picture;
  TBox box{};
};

struct TStartPanel {
  TStartWindow* w = nullptr;
  TPopupFrame frame{};
  TStartButton buttons[kButtons + 1];  // 1..17
  TBox values[4]{};                    // copies, element, pass, contour
  bool firstPress = true;
};

TBox Box(int x1, int y1, int x2, int y2) { return TBox{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)}; }

void LayOutPanel(TStartPanel& p) {
  const int x = MaxX + 1 - kPanelWidth + 4, r = MaxX - 4;
  const int mid = (x + r) / 2;
  int y = kPanelTop + 40;
  auto& b = p.buttons;
  b[1] = {std::string(1, char(4)), "", Box(x, y, x + 26, y + 24)};
  b[2] = {" ", "", Box(x + 26, y, r - 26, y + 24)};
  b[3] = {std::string(1, char(6)), "", Box(r - 26, y, r, y + 24)};
  const char* const pairs[3][2] = {{"- mm", "+ mm"}, {"- Pos", "+ Pos"}, {"- Kont", "+ Kont"}};
  for (int row = 0; row < 3; ++row) {
    y += 28;
    b[4 + 2 * row] = {pairs[row][0], "", Box(x, y, mid - 1, y + 24)};
    b[5 + 2 * row] = {pairs[row][1], "", Box(mid + 1, y, r, y + 24)};
  }
  y += 34;
  for (TBox& v : p.values) {
    v = Box(x, y, r, y + 18);
    y += 20;
  }
  y += 6;
  const struct {
    int button;
    std::string caption;
    const char* picture;
  } lines[] = {{12, GetMessageLine(842), "SchErzeug"},  {13, GetMessageLine(843), "Werkzeug"},   {14, GetMessageLine(844), "SpanTiefen"},
               {15, GetMessageLine(845), "PaintObjekt"}, {16, GetMessageLine(846), "AbPosition"}, {17, "Ab Startweg", "AbStartweg"}};
  for (const auto& line : lines) {
    b[line.button] = {line.caption, line.picture, Box(x, y, r, y + 26)};
    y += 28;
  }
  const int bottom = kPanelBottom - 6;
  b[10] = {"Esc", "Abbruch", Box(x, bottom - 30, mid - 1, bottom)};
  b[11] = {"OK", "OK", Box(mid + 1, bottom - 30, r, bottom)};
}

void DrawStartButton(const TStartPanel& p, int n, bool pressed) {
  const TStartButton& b = p.buttons[n];
  if (CursorShown) EraseMouseCursor();
  if (n == 2) {
    DrawJogStepBar(b.box, GetJogStepSize(kStartTopStepIndex), GetJogStepSize(p.w->stepIndex));
    return;
  }
  DrawIconButton(b.caption, b.picture, b.box, pressed ? 1 : 0, kTextColour, kFaceColour);
}

// The four value fields: copies, element, pass and contour of the start.
void DrawValues(const TStartPanel& p) {
  const TMachineJob& job = *p.w->job;
  const TMachineRecord& m = *p.w->machine;
  const int c = StartIndex(job);
  const int32_t contours = ElementCountOf(job) > 0 ? job.ElementInfos[size_t(c)].ContourCount : 0;
  const int16_t countX = m.copiesCountX, countY = m.copiesCountY;
  const struct {
    std::string text;
    bool active;
  } fields[4] = {
      {std::to_string(job.StartColumn) + "/" + std::to_string(countX) + " x " + std::to_string(job.StartRow) + "/" +
           std::to_string(countY),
       countX > 1 || countY > 1},
      {std::to_string(job.StartElement) + "/" + std::to_string(job.ElementCount), job.ElementCount >= 2},
      {std::to_string(job.StartPass) + "/" + std::to_string(p.w->passes), p.w->passes >= 2},
      {std::to_string(job.StartContour) + "/" + std::to_string(contours), contours >= 2},
  };
  if (CursorShown) EraseMouseCursor();
  for (int i = 0; i < 4; ++i) DrawCaptionButton(fields[i].text, p.values[i], 261, 1, fields[i].active ? kTextColour : kGreyColour);
}

void DrawPanel(const TStartPanel& p) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(p.frame.left, p.frame.top, p.frame.right, GetMessageLine(kMsgStartWindowTitle), p.frame.bottom);
  for (int n = 1; n <= kButtons; ++n) DrawStartButton(p, n, false);
  DrawValues(p);
}

// A held step button repeats: after 0.8 s, then every 0.05 s.
void RepeatWait(TStartPanel& p) {
  const uint32_t limit = p.firstPress ? kFirstRepeatMs : kNextRepeatMs;
  const uint32_t start = GetTickMs();
  bool held = (GetMouseButtons() & 2) != 0;
  while (held && GetTickMs() - start < limit && !CloseRequested) held = (GetMouseButtons() & 2) != 0;
  p.firstPress = !held;
}

// The two number fields of a start choice: captions firstCaption and the
// next with their range "(1-limit)", the values given, 1 to the limit.
void SetStartNumberFields(TInputField (&fields)[kInputFieldEntries], int16_t firstCaption, const int16_t (&limits)[2],
                          const int16_t (&values)[2]) {
  for (int i = 0; i < 2; ++i) {
    fields[i].caption = GetMessageLine(int16_t(firstCaption + i)) + " (1-" + std::to_string(limits[i]) + ")";
    fields[i].kind = 'I';
    fields[i].value = float(values[i]);
    fields[i].lowerLimit = 1.0f;
    fields[i].upperLimit = float(std::max<int16_t>(limits[i], 1));
    fields[i].width = 4;
  }
}

void ChooseCopy(TStartPanel& p) {
  TMachineRecord& m = *p.w->machine;
  TMachineJob& job = *p.w->job;
  const int16_t countX = m.copiesCountX, countY = m.copiesCountY;
  if (m.copiesOn != 'J' || (countX <= 1 && countY <= 1)) return;
  TInputField fields[kInputFieldEntries];
  SetStartNumberFields(fields, 847, {countX, countY}, {job.StartColumn, job.StartRow});
  if (RunInputForm(GetMessageLine(849), fields, 2) == 3) return;
  job.StartColumn = int16_t(std::clamp(std::lround(fields[0].value), 1L, long(std::max<int16_t>(countX, 1))));
  job.StartRow = int16_t(std::clamp(std::lround(fields[1].value), 1L, long(std::max<int16_t>(countY, 1))));
}

void ChooseElementAndPass(TStartPanel& p) {
  TStartWindow& w = *p.w;
  TMachineJob& job = *w.job;
  if (job.ElementCount <= 1 && w.passes <= 1) return;
  TInputField fields[kInputFieldEntries];
  SetStartNumberFields(fields, 850, {job.ElementCount, w.passes}, {job.StartElement, job.StartPass});
  fields[2].caption = GetMessageLine(852);
  fields[2].kind = 'C';
  if (RunInputForm(GetMessageLine(853), fields, 2) == 3) return;
  const int element = int(std::clamp(std::lround(fields[0].value), 1L, long(std::max(ElementCountOf(job), 1))));
  const int16_t pass = int16_t(std::clamp(std::lround(fields[1].value), 1L, long(std::max<int16_t>(w.passes, 1))));
  if (element != job.StartElement) {
    const int32_t before = job.StartRecord;
    job.StartElement = int16_t(element);
    job.StartRecord = FirstPathRecord(job, element - 1);
    job.StartContour = 1;
    HighlightJobStretch(w, before, job.StartRecord, job.StartRecord > before ? kDoneColour : kJobColour);
  }
  job.StartPass = pass;
  CountPasses(w);
  job.StartPass = std::min(job.StartPass, w.passes);
}

// Waits for a click in the graphic window; false on the right button.
bool PickPoint(int16_t prompt, TPointRecord& point) {
  ShowPromptLine(1, GetMessageLine(prompt), 260, 274);
  WaitForMouseRelease();
  for (;;) {
    ButtonResult = 0;
    const TErrorCode errorBefore = ErrorCode;
    PollGraphicCursor();
    ErrorCode = errorBefore;
    if (CloseRequested || ButtonResult == 4) break;
    if (ButtonResult == 2 && MouseX >= DrawingArea.x1 && MouseX <= DrawingArea.x2 && MouseY >= DrawingArea.y1 &&
        MouseY <= DrawingArea.y2) {
      point = CursorPoint;
      WaitForMouseRelease();
      DrawPanelBackground();
      return true;
    }
    if (MouseButtonState == 0 && (CursorKeyCode == 0 || CursorKeyCode == 255)) WaitForWindowMessage();
  }
  WaitForMouseRelease();
  DrawPanelBackground();
  return false;
}

void HandleButton(TStartPanel& p, int n) {
  TStartWindow& w = *p.w;
  if (n >= 1 && n <= 9) w.row = uint8_t(n <= 3 ? 1 : n <= 5 ? 2 : n <= 7 ? 3 : 4);
  const bool stepButton = n == 1 || (n >= 3 && n <= 9);
  if (stepButton) DrawStartButton(p, n, true);
  switch (n) {
    case 1: if (w.stepIndex > 0) --w.stepIndex; DrawStartButton(p, 2, false); break;
    case 3: if (w.stepIndex < kStartTopStepIndex) ++w.stepIndex; DrawStartButton(p, 2, false); break;
    case 4: StepStartPosition(w, -3); break;
    case 5: StepStartPosition(w, 3); break;
    case 6: StepStartPosition(w, -1); break;
    case 7: StepStartPosition(w, 1); break;
    case 8: StepStartPosition(w, -2); break;
    case 9: StepStartPosition(w, 2); break;
    case 10:
      DrawStartButton(p, n, true);
      if (AskYesNoMessage(29) == 1) w.done = 3;
      DrawStartButton(p, n, false);
      break;
    case 11: w.done = 2; break;
    case 12: ChooseCopy(p); break;
    case 13: case 14: ChooseElementAndPass(p); break;
    case 15: {
      const TMachineJob& job = *w.job;
      TPointRecord point{};
      if (ElementCountOf(job) > 0 && job.ElementInfos[size_t(StartIndex(job))].ContourCount > 1 && PickPoint(45, point))
        PickStartNear(w, point, false);
      break;
    }
    case 16: {
      TPointRecord point{};
      if (PickPoint(32, point)) PickStartNear(w, point, true);
      break;
    }
    case 17: ChooseStartByDistance(w); break;
    default: break;
  }
  if (stepButton) {
    DrawValues(p);
    RepeatWait(p);
    DrawStartButton(p, n, false);
  } else {
    WaitForMouseRelease();
    DrawValues(p);
  }
}

// Keys, upper-cased: Tab the next row; + and - its plus and minus buttons.
void HandleKey(TStartPanel& p, uint8_t key) {
  static const int kPlus[5] = {0, 3, 5, 7, 9}, kMinus[5] = {0, 1, 4, 6, 8};
  const uint8_t k = uint8_t(std::toupper(key));
  TStartWindow& w = *p.w;
  switch (k) {
    case 9: w.row = uint8_t(w.row % 4 + 1); return;
    case '+': HandleButton(p, kPlus[w.row]); return;
    case '-': HandleButton(p, kMinus[w.row]); return;
    case 'S': w.row = 1; return;
    case 'M': w.row = 2; return;
    case 'P': w.row = 3; return;
    case 'B': w.row = 4; return;
    case 'E': HandleButton(p, 11); return;
    case 'F': HandleButton(p, 12); return;
    case 'W': HandleButton(p, 13); return;
    case 'K': HandleButton(p, 15); return;
    case 'V': HandleButton(p, 16); return;
    case 'X': HandleButton(p, 17); return;
    default: return;
  }
}

int ButtonUnderMouse(const TStartPanel& p) {
  for (int n = 1; n <= kButtons; ++n)
    if (IsPointInButton(p.buttons[n].box, MouseX, MouseY)) return n;
  return 0;
}

}  // namespace

bool RunStartChoiceWindow(TMachineRecord& machine, TMachineJob& job) {
  TStartWindow w;
  w.job = &job;
  w.machine = &machine;
  TStartPanel p;
  p.w = &w;
  p.frame.left = int16_t(MaxX + 1 - kPanelWidth);
  p.frame.right = MaxX;
  p.frame.top = kPanelTop;
  p.frame.bottom = kPanelBottom;
  p.frame.lines = int16_t((kPanelBottom - kPanelTop) / 16);
  LayOutPanel(p);
  if (CursorShown) EraseMouseCursor();
  // The job, the part already done highlighted.
  TExtentsPair extent{{1, job.ExtentMin.x, job.ExtentMin.y}, {5, job.ExtentMax.x, job.ExtentMax.y}};
  FitViewToExtent(extent);
  ClearGraphicWindow();
  DrawVectorFile(job.JobFileName, 13, kJobColour, 0);
  HighlightJobStretch(w, 0, job.SavedStartRecord, kDoneColour);
  RestoreRunStartPosition(w);
  CountPasses(w);
  OpenPopupFrame(p.frame);
  DrawPanel(p);
  const uint8_t savedCursorMode = CursorMode;
  CursorMode = 4;
  WaitForMouseRelease();
  while (w.done == 0) {
    const TErrorCode errorBefore = ErrorCode;
    ButtonResult = 0;
    PollMouseCursor();
    ErrorCode = errorBefore;
    if (CloseRequested) {
      w.done = 3;
      break;
    }
    const uint8_t buttons = MouseButtonState;
    if (buttons & 2) {
      if (const int n = ButtonUnderMouse(p)) HandleButton(p, n);
    } else if (buttons & 4) {
      HandleButton(p, 10);
    } else if (CursorKeyCode != 0 && CursorKeyCode != 255 && ExtendedKeyFlag == 0) {
      HandleKey(p, CursorKeyCode);
    }
    if (RedrawRequested()) DrawPanel(p);
    if (w.done == 0 && MouseButtonState == 0 && (CursorKeyCode == 0 || CursorKeyCode == 255)) WaitForWindowMessage();
  }
  if (w.done == 2) RecountStartContour(w);
  else RestoreRunStartPosition(w);
  if (CursorShown) EraseMouseCursor();
  CursorMode = savedCursorMode;
  ClosePopupFrame(p.frame);
  return w.done == 2;
}

bool ChooseRunStart(TMachineRecord& machine, TMachineJob& job) {
  if (machine.machineType == 10) {
    const bool chosen = RunStartChoiceWindow(machine, job);
    job.EndRecord = job.RecordedEnd;
    return chosen;
  }
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageLine(kMsgStartMenuTitle);
  std::string note[kPopupHelpLines];
  for (int i = 0; i < 3; ++i) note[i] = GetMessageLine(int16_t(kMsgStartNoteFirst + i));
  list.helpLines = note;
  list.captions[0] = GetMessageLine(kMsgStartWindowTitle);
  list.names[0] = "AbMarke";
  list.captions[1] = GetMessageLine(kMsgOneElementAlone);
  list.names[1] = "WERKZEUGOBJ";
  ShowPopupMenu(list);
  if (list.result == 1) {
    const bool chosen = RunStartChoiceWindow(machine, job);
    job.EndRecord = job.RecordedEnd;
    return chosen;
  }
  if (list.result != 2) return false;
  if (job.JobState != kJobReady) {
    ShowMessageNumber(job.JobState == kJobNotPrepared ? kMsgJobNotPrepared : kMsgNothingToDo);
    return false;
  }
  int16_t chosen = 0;
  const bool confirmed = EditJobTools(job, GetMessageLine(kMsgElementListTitle), chosen);
  if (confirmed) StartAtElement(job, chosen);
  return confirmed;
}
