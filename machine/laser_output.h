// The Trotec laser output: a job of laser paths for the Trotec Speedy (1)
// and the Trotec Professional (2) as a text command stream to a file or to
// the serial port, through the output channel of the HPGL-family writer.
//
// The job is placed on the laser table (its top-left corner on the laser
// clamping position, Y growing downwards) and refused when a point leaves
// the working area. With arc fitting on, the placed job is written to
// VekAR3.TMP and fitted from there; without it the job is placed as it is
// sent, so that no copy of it is written (read once into memory by the
// placing pass when it holds up to kLaserHeldRecords records, else in
// blocks). Sixteen parameter sets of block 2 drive the laser
// process; a layer change selects set layer + 1, a tool its change station
// (limited to 1..16), and a set is sent only when it changes.
//
// Lines (CR LF): start "IN", "AP", set 1, "PU"; a set: "VL" cut speed and
// "VS" travel speed in steps per second (limited to the model's speed),
// the axis lines, "AV", "AC", "CA", "CM"/"CO", "LC", "LF", "LP", "TA",
// "TB", "TC", the outputs ("ED"/"EO" 3, 4 and on the Professional 13, 14);
// moves "PU"/"PD" then "PA" x "," y; arcs "AA" cx "," cy "," hundredths of
// a degree; end "PU", "VS" limit, "PA0,0", the outputs off, "EC".
//
// A short write stops the run with message 8 (the old file stays). A port
// run broken off by Esc or a failed line still sends "PU", the outputs off
// and "EC" when the line allows, so that the laser is not left on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "machine/hpgl_writer.h"

constexpr int16_t kMsgLaserMenuTitle = 3271;
constexpr int16_t kMsgLaserParameters = 3250;
constexpr int16_t kMsgLaserSetNumber = 3251;
constexpr int16_t kMsgLaserSetTitle = 3252;
constexpr int16_t kMsgLaserSetFirstField = 3253;  // 3253-3268
constexpr int16_t kMsgLaserInterface = 3269;
constexpr int16_t kMsgLaserClamping = 3270;
constexpr int16_t kMsgLaserClampX = 947;
constexpr int16_t kMsgLaserClampY = 948;
// A point outside the working area (two lines in one box).
constexpr int16_t kMsgLaserOutside = 6670;
constexpr int16_t kMsgLaserNothingSent = 6671;

constexpr const char* kLaserPlacedName = "VekAR3.TMP";
// The job with its curves as line points (arcs by their centre kept).
constexpr const char* kLaserCurveLinesName = "LASLINES.TMP";

// The model's name; "unbekannt" for any other number.
std::string GetLaserModelName(int16_t model);

struct TLaserJobState {
  THpglJobState out;        // channel, buffer, unit and separator of the model
  int16_t model = 1;
  int16_t currentSet = -1;  // before the start
  bool failed = false;      // the run's error code 1
};

// Sets up a run of the model on the settings (unit and separator replaced).
void InitLaserJobState(TLaserJobState& st, int16_t model, const TPlotterSettings& settings);

// --- entries ------------------------------------------------------------------------------------
void RunLaserMenu(const std::string& inputName);
void RunLaserLastType(const std::string& inputName);
// One run: place, fit arcs, choose the output, write. Nothing is written or
// sent when placing fails.
void WriteLaserJob(const std::string& inputName, const std::string& outputName, int16_t model);

// Where the job lies on the laser table: x + dx, top - y for the points
// (types 10, 11, 12 and 27) and the spline points (18), which the arc
// fitting sends as line points. A file torn inside a record is placed as no job.
// A job up to kLaserHeldRecords records is read once: the placement holds
// its records (unplaced), and the run places and sends them from there.
constexpr size_t kLaserHeldRecords = size_t(48) << 20 >> 4;  // about 40 MB
struct TLaserHeldFree {
  void operator()(TVectorRecord* records) const;
};
struct TLaserPlacement {
  double dx = 0, top = 0;
  bool whole = true;
  std::unique_ptr<TVectorRecord[], TLaserHeldFree> records;
  size_t count = 0;
  // The held records drive one run (placed as they are sent: a port run
  // places them in place, a file run on the way); a later run with the
  // same placement reads the file.
  mutable bool held = false;
};
// The extents of the points (types 10, 11, 12 and 27) among records, added
// to e; a point with a coordinate that is not finite is told apart and
// takes no part in the extents. With splinePoints the spline points (18)
// count as well: the arc fitting sends them as line points.
struct TLaserExtents {
  bool splinePoints = false;
  float lowX = std::numeric_limits<float>::infinity(), highX = -std::numeric_limits<float>::infinity();
  float lowY = std::numeric_limits<float>::infinity(), highY = -std::numeric_limits<float>::infinity();
  bool points = false, notFinite = false;
};
void AddLaserExtents(TLaserExtents& e, const TVectorRecord* records, size_t n);
// Finds the placement and checks every point against the working area, in
// blocks of the job; false when a point leaves the area (message shown,
// error code 1) or the job cannot be read (its code kept). splinePoints as
// in TLaserExtents (the job goes through the arc fitting).
bool FindLaserPlacement(const TPlotterSettings& settings, const std::string& inputName, TLaserPlacement& placement,
                        bool splinePoints = false);
void PlaceLaserRecords(const TLaserPlacement& placement, TVectorRecord* records, size_t n);
// Places the job on the laser table into VekAR3.TMP, the input of the arc
// fitting; false as FindLaserPlacement, or when the file cannot be written
// (told in a box). Without arc fitting the run places the job on the way.
bool PlaceLaserJob(const TPlotterSettings& settings, const std::string& inputName);
// The run after placing and the name: opens the channel, writes start,
// records and end (or the safe tail on a broken-off port run), closes.
// With a placement the input is the unplaced job, placed as it is sent.
// False when the run failed (placing aside).
bool RunLaserJob(TLaserJobState& st, const std::string& inputName, const TLaserPlacement* placement = nullptr);

// --- command routines ---------------------------------------------------------------------------
void SelectLaserParamSet(TLaserJobState& st, int32_t n);
void WriteLaserParamSet(TLaserJobState& st, int16_t set);
void WriteLaserMove(TLaserJobState& st, uint8_t type, float x, float y);
// The pending arc from the job's last point to (endX, endY), its sweep as
// WriteHpglArc takes it.
void WriteLaserArc(TLaserJobState& st, float endX, float endY);
// Writes the record and traces it; the trace is gathered (FlushWorldTrace
// draws it).
void HandleLaserRecord(TLaserJobState& st, const TVectorRecord& r);

// --- dialogs ------------------------------------------------------------------------------------
void EditLaserParamSets();
void EditLaserInterface();
void EditLaserClamping();
