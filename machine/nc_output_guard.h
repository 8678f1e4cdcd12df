// What every NC program must satisfy, checked where all output passes.
//
// Two parts:
//   the block guard   every block of a G-code dialect passes it inside
//                     WriteNcBlock: a block that moves an axis before any
//                     motion mode is set gets "G0" in front (the header's
//                     positioning moves are rapids), and a spindle the
//                     program started is stopped before the program end
//                     word (M2, M30, M99, M17) or, without one, after the
//                     end blocks, in the dialect's own form (M5 or M05);
//   the job check     before the output file is created: every feed the
//                     job uses (the XY feeds; a Z feed only in a tool block
//                     that goes below the surface) must be writable in the
//                     dialect's feed word (a
//                     feed that would be written faster or slower than set
//                     by more than kNcFeedWordTolerance, or not at all, is
//                     refused, message 5210; a feed of 0, below 0 or no
//                     number, which no feed word says, or one above
//                     kMostNcFeed, message 5011), and
//                     a closed contour that a
//                     radius compensation kept beside its compensated twin
//                     (the same tool, every point at the tool's tip or
//                     shank radius from the twin, the original first as the compensation
//                     appends it) is left out of the cut, said once by
//                     message 5211. Both messages go to the run's
//                     preview (NcPreview.JobCheck), which tells them.
// The guard's record is part of the run's state (its Guard); the block
// writer hands it in and writes the stop block the guard asks for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/vector_records.h"

struct TNcSettings;
struct TNcWordsRow;

constexpr int16_t kMsgNcFeedTooSmall = 5210;
constexpr int16_t kMsgNcFeedZero = 5011;

// The share of the feed set by which a feed word may say more or less: a
// word in whole mm/s rounds every feed from 0.2 m/min (3.3 mm/s) up within
// it; slower feeds only where they lie near a whole mm/s (0.04 m/min would
// go out as F1, 50 % fast).
constexpr double kNcFeedWordTolerance = 0.15;
// The fastest feed a job may hold, m/min: ten times the most the tool
// dialogs take (99.999) and the most the tool table keeps; a small machine
// never comes near it. A faster feed (1e30 from a broken job) is refused.
constexpr float kMostNcFeed = 1000.0f;
constexpr int16_t kMsgNcOriginalLeftOut = 5211;

// The scratch copy of the job without the contours left out.
extern const char* const kNcGuardedJobName;  // "VekAR16.TMP"

struct TNcOutputGuard {
  bool Active = false;         // a G-code dialect (rapid moves in G0 blocks): its blocks are read
  bool MotionModeSet = false;  // a G0/G1/G2/G3 was written
  bool SpindleRuns = false;    // started (M3/M4/M13/M14), not stopped since
  bool TwoDigitM = false;      // the start word was written "M03": stop with "M05"
  bool InEnd = false;          // the program end blocks are being written
  bool EndWordSeen = false;    // an end word passed during the end blocks
};

// The words of one block that the guard reads, comments left out.
struct TNcBlockWords {
  bool Axis = false;          // an X, Y or Z word with a number
  bool Motion = false;        // G0, G1, G2 or G3
  bool NoModalMotion = false; // G4, G10, G28, G29, G30, G31, G52, G60, G65, G92, G98 or a named
                              // instruction: axis words that are no move of the motion mode (G30/G31
                              // and G98 with I, J, K also define the blank)
  bool SpindleOn = false;
  bool SpindleOff = false;    // M5, or M6 (the change stops the spindle)
  bool TwoDigitStart = false; // the start word is written with two digits ("M03")
  bool EndWord = false;       // M2, M30, M99, M17
};
TNcBlockWords ReadNcBlockWords(std::string_view text);

// Sets up the block guard for a dialect whose rapid move has the form rapidForm.
void StartNcOutputGuard(TNcOutputGuard& g, const char* rapidForm);
// The guard's look at a block before it is written: returns the words to put
// in front of it ("G0 " or empty); stopFirst is the spindle stop block to
// write before it ("M5"/"M05") when the block ends the program while the
// spindle runs, else empty.
std::string_view GuardNcBlock(TNcOutputGuard& g, std::string_view head, std::string_view rest,
                              std::string_view& stopFirst);
// Around the end blocks: the stop after them when no end word came (and
// nothing failed to write); the finish returns that stop block or empty.
void BeginNcProgramEndGuard(TNcOutputGuard& g);
std::string_view FinishNcProgramEndGuard(TNcOutputGuard& g, bool writeFailed);

// A closed contour of a job, as the job check reads it.
struct TNcJobContour {
  int32_t First = 0, Last = 0;  // record indices, Last exclusive
  int32_t ToolBlock = 0;        // the tool block the contour is cut with
  float Radii[2] = {0.0f, 0.0f};  // the tool's tip and shank radius (record 150)
  std::vector<float> Xy;        // points x0 y0 x1 y1 ... (arcs sampled)
};
// The contours of the job that a compensation kept beside their twin: their
// record ranges, in order.
std::vector<TNcJobContour> FindKeptOriginals(const std::string& jobFile);
std::vector<TNcJobContour> FindKeptOriginals(const std::vector<TVectorRecord>& records);
// True when feed (m/min) is written as asked by the dialect of the word row
// (machine: block 14 of the run): its feed word says a feed within
// kNcFeedWordTolerance of it. A feed of 0.01 or less (0, negative, not a
// number) is never written as asked, nor one endless or above kMostNcFeed
// (whatever the dialect).
bool IsNcFeedWritable(const TNcWordsRow& row, const TNcSettings& machine, float feed);
// True when a tool goes below the surface, and so uses its Z feed: its
// plunge depth or its deepest point (mm below the surface) is above 0 or no
// number. The job check of the NC output and the machine run both ask it.
bool GoesBelowSurface(float plungeDepth, float deepestPoint);
// The job check (see above) of the job inputFileName. False when the job is
// refused (message shown, nothing written); inputFileName may become the
// guarded scratch copy.
bool CheckNcJobBeforeOutput(const TNcWordsRow& row, const TNcSettings& machine, std::string& inputFileName);
