// The check of the current relief when the relief module or the relief
// guide is entered: a header that no part of the program writes (origins,
// steps or box beyond what the relief creators allow, values that are not
// numbers) marks a broken file. Such a file is moved aside under a name of
// its own, never emptied, so the user keeps it; the journal gets line 9944.
#pragma once

#include <string>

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
