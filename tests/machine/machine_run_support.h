// What the machine run tests share: a recording driver that writes down
// every operation as a line (and, like the real drivers, sends nothing while
// MachineStatus is set), job files built from tool headers and path records,
// and a headless screen whose program folder holds the job and a parameter
// image with the tool table.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/nc/nc_job_fixture.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "machine/machine_driver.h"
#include "machine/machine_job.h"
#include "machine/machine_run.h"
#include "machine/machine_settings.h"
#include "tests/ui/ui_screen.h"

namespace runtest {

namespace fs = std::filesystem;
using ncfixture::NameRecord;
using ncfixture::Rec;

// A number as the recording driver writes it: up to 3 decimals, no
// trailing zeros.
inline std::string Num(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 0.0005 ? 0.0 : v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

class TRecordingDriver : public TMachineDriver {
 public:
  std::vector<std::string> ops;
  bool measures = false;       // offers the tool length measurement
  float measuredZ = -1.0f;     // what MeasureToolLength answers
  int failMoveAt = 0;          // this move (1-based) fails with failStatus
  uint16_t failStatus = 0;
  int moves = 0;

  void OpenMachine(TMachineRecord&, TMachineJob*) override { Note("open"); }
  void PauseBetweenCopies(TMachineRecord&) override { Note("pause"); }
  void SwitchOutput(TMachineRecord&, float n, float a) override { Note("output " + Num(n) + " " + Num(a)); }
  void BeginToolChange(TMachineRecord&) override { Note("begin change"); }
  float MeasureToolLength(TMachineRecord&) override {
    Note("measure");
    return measuredZ;
  }
  void EndToolChange(TMachineRecord&) override { Note("end change"); }
  void MoveTo(TMachineRecord&, bool rapid, float x, float y, float z) override {
    if (MachineStatus != 0) return;
    ++moves;
    if (moves == failMoveAt) {
      MachineStatus = failStatus;
      return;
    }
    ops.push_back(std::string(rapid ? "R " : "C ") + Num(x) + " " + Num(y) + " " + Num(z));
  }
  void SetSpindleSpeed(TMachineRecord&, float rpm) override { Note("speed " + Num(rpm)); }
  void SendToolNumber(uint16_t tool, TMachineRecord&) override { Note("tool " + std::to_string(tool)); }
  void OpenToolClamp(TMachineRecord&) override { Note("release"); }
  void CloseToolClamp(TMachineRecord&) override { Note("grip"); }
  void StartSpindle(TMachineRecord&) override { Note("spindle on"); }
  void StopSpindle(TMachineRecord&) override { Note("spindle off"); }
  void NoteNewContour(TMachineRecord&) override { Note("contour"); }
  void SetFeedXY(TMachineRecord&, float f) override { Note("feed xy " + Num(f)); }
  void SetFeedZ(TMachineRecord&, float f) override { Note("feed z " + Num(f)); }
  void CloseMachine(TMachineRecord&, bool) override { ops.push_back("close"); }
  void AbortMachine(TMachineRecord&) override { Note("abort"); }
  bool HasMachineFeature(TMachineRecord&, uint16_t feature) override { return feature == 2 && measures; }
  void ReadMachinePosition(TVectorRecord&, TMachineRecord&) override { Note("position"); }

  // The lines from the first one equal to from (all when empty).
  std::vector<std::string> From(const std::string& from) const {
    for (size_t i = 0; i < ops.size(); ++i)
      if (ops[i] == from) return std::vector<std::string>(ops.begin() + long(i), ops.end());
    return {};
  }
  size_t Count(const std::string& op) const {
    size_t n = 0;
    for (const std::string& s : ops) n += s == op;
    return n;
  }

 private:
  void Note(const std::string& op) {
    if (MachineStatus == 0) ops.push_back(op);
  }
};

// A tool header block: rapid-free defaults beside the given values (feeds in
// m/min, depth and clearance in mm).
struct TTool {
  std::string name = "Fraeser";
  float feedZ = 1.2f, feedXY = 3.0f, depth = 1.0f, clearance = 1.0f, speed = 10000.0f, life = 0.0f;
  int station = 1;
};

inline void AddHeader(std::vector<TVectorRecord>& r, const TTool& t) {
  r.push_back(Rec(1, 0, 0, 0));
  r.push_back(Rec(5, 0, 0, 0));
  r.push_back(Rec(6, 0, 0, 0));
  r.push_back(Rec(7, 0, 0, 0));
  r.push_back(Rec(150, 3.0f, 0.5f, 30.0f));
  r.push_back(Rec(151, 0.0f, 0.0f, 0.0f));
  r.push_back(NameRecord(152, t.name.substr(0, 10)));
  r.push_back(NameRecord(153, t.name.size() > 10 ? t.name.substr(10, 10) : ""));
  r.push_back(Rec(154, 0.0f, 0.0f, 0.0f));
  r.push_back(Rec(155, 0.0f, 0.0f, t.feedZ));
  r.push_back(Rec(156, t.feedXY, t.depth, t.clearance));
  r.push_back(Rec(157, t.speed, t.life, float(t.station)));
}

inline void AddContour(std::vector<TVectorRecord>& r, const std::vector<std::pair<float, float>>& points,
                       uint8_t start = 11) {
  for (size_t i = 0; i < points.size(); ++i)
    r.push_back(Rec(i == 0 ? start : 10, points[i].first, points[i].second, 0));
}

inline void WriteRecords(const fs::path& path, const std::vector<TVectorRecord>& records) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
}

// A machine of the type with every choice that changes moves made plainly:
// clamping position 1 at the origin, no centring, no tool places, no trace,
// no copies, rapid 3 m/min (50 mm/s), the spindle speed sent.
inline TMachineRecord PlainMachine(uint8_t type) {
  TMachineRecord m;
  SetMachineDefaults(m);
  m.machineType = type;
  m.currentClampPosition = 1;
  m.clampPositions[0].x = m.clampPositions[0].y = m.clampPositions[0].z = 0.0f;
  m.clampPositions[0].centreX = m.clampPositions[0].centreY = 'N';
  m.axisLetterX = 'X';
  m.axisLetterY = 'Y';
  m.axisLetterZ = 'Z';
  m.toolPlaceCount = 0;
  m.toolChangerCheck = 'N';
  m.toolLengthMethod = 3;
  m.toolChangeShiftX = 0.0f;
  m.surfaceOffsetOn = 'N';
  m.workAreaCheck = 'N';
  m.parkAfterRun = 'N';
  m.parkWhenOpening = 'N';
  m.homeX = m.homeY = 0.0f;
  m.lastPositionX = m.lastPositionY = 0.0f;
  m.showTrace = 'N';
  m.traceMachineCoords = 'N';
  m.copiesOn = 'N';
  m.copiesMarkMode = 0;
  m.repeatCount = 0;
  m.rapidFeed = 3.0f;
  m.maxFeed = 10.0f;
  m.sendSpindleSpeed = 'J';
  m.keepPortOpen = 'J';
  m.replacementToolStep = 0;
  m.spindleTool = 1;
  for (TToolPlace& p : m.toolPlaces) p = TToolPlace{0, 0, 0, 0, 0, 30.0f};
  return m;
}

// The tool that marks the copies (tool 7 of the tool table): an engraver's
// defaults, 1 mm clearance, the job's own station so that no change comes
// between; the caller sets its feeds and depths and writes it.
inline TToolRecord MarkingTool() {
  TToolRecord mark{};
  SetToolRecordDefaults(mark, 4);
  mark.clearanceHeight = 1.0f;
  mark.changeStation = 1;
  return mark;
}

// PlainMachine with countX x countY copies, each marked in markMode by tool 7.
inline TMachineRecord MarkingCopiesMachine(uint8_t type, int16_t countX, int16_t countY, uint8_t markMode) {
  TMachineRecord m = PlainMachine(type);
  m.copiesOn = 'J';
  m.copiesCountX = countX, m.copiesCountY = countY;
  m.copiesMarkMode = markMode, m.copiesMarkTool = 7;
  return m;
}

// A machine of the type on COM1 with its serial presets.
inline TMachineRecord PortMachine(uint8_t type) {
  TMachineRecord m = PlainMachine(type);
  SetSerialPresets(m);
  m.comPort = 1;
  m.keepPortOpen = 'N';
  for (TToolPlace& p : m.toolPlaces) p.length = 0.0f;
  return m;
}

// The Roland 3D on COM1 that the golden stream machine_run/roland3d.txt was
// sent to: hardware handshake, 6 m/min at the most, parked at (5, 5) after
// the run.
inline TMachineRecord Roland3DGoldenMachine() {
  TMachineRecord m = PortMachine(9);
  m.handshake = 4;
  m.maxFeed = 6.0f;
  m.spindleSpeedMax = 30000.0f;
  m.parkAfterRun = 'J';
  m.homeX = 5.0f;
  m.homeY = 5.0f;
  return m;
}

// A headless screen whose program folder holds the job file "JOB.TMP", a
// parameter image for the tool table and a recording driver behind a type.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ParamImage;
    ParamImage = new TParameterImage{};
    MachineStatus = 0;
  }
  void TearDown() override {
    for (int type = 0; type < kMachineTypeCount; ++type) SetMachineDriver(uint8_t(type), nullptr);
    MachineStatus = 0;
    ErrorCode = 0;
    FreeMachineJob(job);
    delete ParamImage;
    ParamImage = saved_;
  }
  // Writes the job, prepares it and puts the recorder behind the machine's type.
  void Prepare(const std::vector<TVectorRecord>& records) {
    WriteRecords(screen.Dir() / "JOB.TMP", records);
    job = TMachineJob{};
    job.JobFileName = "JOB.TMP";
    PrepareMachineJob(job, false, 0.0f);
  }
  void Run(TMachineRecord& m, bool real = true) {
    SetMachineDriver(m.machineType, &driver);
    RunMachineJob(job, real, m);
  }
  // The job of records and its end, run on a plain machine of type 3 whose
  // feeds go up to 2 m/min, with the recorder emptied before.
  void RunAtFeedLimit(std::vector<TVectorRecord> records) {
    records.push_back(TVectorRecord{9, 0, 0, 0});
    Prepare(records);
    TMachineRecord m = PlainMachine(3);
    m.maxFeed = 2.0f;
    driver.ops.clear();
    Run(m);
  }
  std::string Transcript() const { return screen.ReadFile("transcript.txt"); }

  uitest::TScreen screen;
  TRecordingDriver driver;
  TMachineJob job;
  TParameterImage* saved_ = nullptr;
};

}  // namespace runtest
