// The chain (kind "RKETTE"): links of round wire laid along the marked
// contours (open or closed), alternately flat and upright, each centred
// between two points one pitch apart on its contour, the flat ones with an
// optional stud bar, merged into the current relief by the operation's
// combination mode (default maximum).
//
// With R the link end radius, S the straight length, W the wire size:
// nominal pitch P = 2 (R - W) + S (neighbours overlap by 2W). With a length
// compensation c the pitch is fitted to each contour of length T: q = T /
// P / 2 pairs, k = round(q) (c 1), its integer part (c 2), or round(q) when
// its fraction is at most 0.05 and else the integer part + 1 (c 3); k is
// at least 1, one pair, so a contour shorter than two pitches gets two
// links; pitch p' = T / 2k. A pitch below P first shortens the straight
// part, and only when that is gone the end radius.
//
// The three link lists (flat outlines, upright side profiles, stud bars)
// grow as the links need; beyond kChainListLimit records the computation
// stops with message 1097 and nothing is merged. Each list is stamped with
// the standard cross-section of the profile kind: flat links and studs at
// the lower limit, upright links hung from their profile's top at their
// side profile's heights (link shape 0: flat at the lower limit + W).
#pragma once

#include <cstdint>
#include <vector>

#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/texture_operation_params.h"

constexpr int16_t kMsgChainTitle = 3321;
constexpr int16_t kMsgTooManyRecords = 1097;
// The records one link list may hold (message 1097 above it).
constexpr size_t kChainListLimit = 1000000;
// A fitted pitch at or below this places no link (it would place them
// without end).
constexpr double kChainMinimumPitch = 1e-4;

struct TChainLinks {
  std::vector<TVectorRecord> flat;     // list 1
  std::vector<TVectorRecord> upright;  // list 2
  std::vector<TVectorRecord> studs;    // list 3
  int32_t links = 0;
  bool overflow = false;  // a list would pass kChainListLimit
};

// The rows: R 1, S 2, W 3, stud factor 4, link shape 5, profile kind 6,
// compensation 7, lower limit 8, mode rows from 9, active 15, OK 16.
constexpr int kChainRadiusRow = 1, kChainLengthRow = 2, kChainWireRow = 3, kChainStudRow = 4,
              kChainShapeRow = 5, kChainProfileRow = 6, kChainCompensationRow = 7, kChainLowerRow = 8,
              kChainModeRows = 9;
extern const TGeneratorKind ChainKind;
extern const TGeneratorSteps<TChainParams> ChainSteps;

void GenerateChainRelief(uint8_t flag);
void ReplayChain(int32_t n);

// The pairs of links of a contour of length T (at least 1).
int32_t FitChainPairs(double length, double pitch, int compensation);
// The link's straight length a and end radius r for the fitted pitch.
void AdjustChainLinkToPitch(double fitted, double nominal, double straight, double radius, double& a, double& r);
void BuildFlatLinkOutline(double a, double r, std::vector<TVectorRecord>& out);
void BuildStudBar(double r, std::vector<TVectorRecord>& out);
void BuildUprightLinkProfile(int shape, double wire, double r, double length, std::vector<TVectorRecord>& out);
// The links of every contour of the records (type 11 starts a contour);
// draw shows each link in colour 13.
void LayChainLinks(const TVectorRecord* records, int32_t count, const TChainParams& p, bool draw, TChainLinks& links);
// False (ErrorCode 1, nothing computed) for fewer than 2 records, R < 0.1,
// W < 0.05 or W > R / 3.
bool ChainParamsUsable(int32_t count, const TChainParams& p);
// The store's contours laid as a chain into the current relief (the float
// twin in 4-byte mode).
void ComputeChain(const TChainParams& p, bool echo);
void LayChainIntoWorkRows(const TVectorRecord* records, int32_t count, const TChainParams& p, bool echo);
void LayChainIntoFloatRows(const TVectorRecord* records, int32_t count, const TChainParams& p, bool echo);
