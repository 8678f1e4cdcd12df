// The check of the current relief when the relief module or the relief
// guide is entered: a header that no part of the program writes (origins,
// steps or box beyond what the relief creators allow, values that are not
// numbers) marks a broken file. Such a file is moved aside under a name of
// its own, never emptied, so the user keeps it; the journal gets line 9944.
//
// Also the repair of a relief the user opens: what the header repair
// changes (origins, steps, Z unit, a row count beyond the rows the file
// holds, an inverted cell range) is made in the work copy and named in one
// message, so that no relief opens repaired in silence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"

// The limits of the relief creators: |origin X|, |origin Y| <= 10000 and
// |origin Z| <= 5000 mm (the bounds every header reader keeps), a box of at
// most 10000 mm in X and Y, heights within +-10000 mm (inputs reach
// 9999.999; the no-height cell is not a height).
constexpr float kReliefOriginXYLimit = 10000.0f;
constexpr float kReliefOriginZLimit = 5000.0f;
constexpr float kReliefBoxXYLimit = 10000.0f;
constexpr float kReliefHeightLimit = 10000.0f;

// Journal code and text of a broken current relief.
constexpr uint16_t kBrokenReliefJournalCode = 9944;
constexpr const char* kBrokenReliefJournalText = "Fehler Reliefdatei!";
// Message shown with the name the broken file was moved to.
constexpr int16_t kMsgBrokenReliefMoved = 5000;

// True for a header as the program's own creators write it (the header as
// stored, before any repair).
bool IsPlausibleReliefHeader(const TReliefHeader& h);
// The name a broken relief file is moved to: the first of "RELAR0.BAD",
// "RELAR0_1.BAD" ... "RELAR0_99.BAD" that does not exist (the last when all do).
std::string BrokenReliefFileName();
// Checks the current relief file. A missing or empty file passes. A file
// shorter than its header or with an implausible header is renamed to
// BrokenReliefFileName(), an empty current relief takes its place, the
// journal gets line 9944 and message 5000 names the new file. Returns true
// when the file passed.
bool CheckCurrentReliefFile();

// --- repair of an opened relief -------------------------------------------------------------
// The lines of the repair message, one per change; the first line heads it
// and names the file.
constexpr int16_t kMsgReliefRepaired = 5280;
constexpr int16_t kMsgRepairedOrigin = 5281;
constexpr int16_t kMsgRepairedStepX = 5282;
constexpr int16_t kMsgRepairedStepY = 5283;
constexpr int16_t kMsgRepairedZUnit = 5284;
constexpr int16_t kMsgRepairedRows = 5285;       // followed by the rows kept
constexpr int16_t kMsgRepairedRange = 5286;

struct TReliefRepairs {
  std::vector<int16_t> messages;  // one of the numbers above per change
  int32_t rowsKept = 0;           // for kMsgRepairedRows
};
// What the repair changes in the header as stored (origins out of range or
// not numbers, steps and a 16-bit Z unit of 0 or not numbers; a float
// relief's Z unit is not used and not named). A file given by name is read
// raw (its first 128 bytes): a header cut short lists nothing.
void ListReliefHeaderRepairs(const TReliefHeader& stored, TReliefRepairs& repairs);
void ListReliefFileRepairs(const std::string& name, TReliefRepairs& repairs);
// Repairs the header of a relief file in place (a work copy, never
// the user's file): origins and steps as above, a row count beyond the
// whole rows the file holds cut down to them, an inverted cell range
// rescanned from the cells. Adds what it changed to repairs (each change
// once). False, with the file left alone, when the file holds no whole row
// or lies beyond the size limits: it cannot be opened.
bool RepairReliefFileHeader(const std::string& name, TReliefRepairs& repairs);
// One message: kMsgReliefRepaired, the file's name, one line per change.
// Nothing for an empty list.
void ShowReliefRepairs(const std::string& shownName, const TReliefRepairs& repairs);
