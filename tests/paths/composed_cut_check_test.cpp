// The composed check of cut programs (tests/support/composed_cut_check) on
// hand-made move lists: a square of side 10 cut in two levels of 1 mm with a
// tab on its first side and a lead to its corner passes; each fault put
// into it is found and named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/composed_cut_check.h"

namespace composed_cut_check_test {

namespace {

using torvtest::CheckComposedCut;
using torvtest::TComposedCutJob;
using torvtest::TCutMove;

constexpr double kFeedXY = 1000, kFeedZ = 300;

TCutMove Move(const char* motion, double x, double y, double z, double feed = kFeedXY, bool spindle = true) {
  TCutMove m;
  m.motion = motion;
  m.x = x;
  m.y = y;
  m.z = z;
  m.feed = feed;
  m.spindleOn = spindle;
  return m;
}

TComposedCutJob Job() {
  TComposedCutJob job;
  job.outline = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  job.finalZ = -2;
  job.passDepth = 1;
  job.feedZ = kFeedZ;
  job.tabs.push_back({{4, 0}, {6, 0}, -1.5});
  job.leads.push_back({0, 0});
  job.leadReach = 3;
  return job;
}

// A lead from (-2, 0) to the corner, then one level round, the tab raised
// to its top where the level lies below it.
void AppendLevel(std::vector<TCutMove>& moves, double z) {
  moves.push_back(Move("G1", -2, 0, z, kFeedZ));
  moves.push_back(Move("G1", 0, 0, z));
  const bool raise = z < -1.5;
  moves.push_back(Move("G1", 4, 0, z));
  if (raise) moves.push_back(Move("G1", 4, 0, -1.5, kFeedZ));
  moves.push_back(Move("G1", 6, 0, raise ? -1.5 : z));
  if (raise) moves.push_back(Move("G1", 6, 0, z, kFeedZ));
  moves.push_back(Move("G1", 10, 0, z));
  moves.push_back(Move("G1", 10, 10, z));
  moves.push_back(Move("G1", 0, 10, z));
  moves.push_back(Move("G1", 0, 0, z));
  moves.push_back(Move("G0", 0, 0, 5));
  moves.push_back(Move("G0", -2, 0, 5));
}

std::vector<TCutMove> GoodProgram() {
  std::vector<TCutMove> moves = {Move("G0", -2, 0, 5, 0, false), Move("G0", -2, 0, 5)};
  AppendLevel(moves, -1);
  AppendLevel(moves, -2);
  return moves;
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  return all;
}

TEST(ComposedCutCheck, AGoodProgramPasses) {
  const std::vector<std::string> faults = CheckComposedCut(GoodProgram(), Job());
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Each case spoils the good program in one way and names the fault it must
// produce.
TEST(ComposedCutCheck, EachFaultIsFound) {
  struct TCase {
    const char* fault;
    std::function<void(std::vector<TCutMove>&, TComposedCutJob&)> spoil;
  } cases[] = {
      {"spindle stopped", [](auto& m, auto&) { m[3].spindleOn = false; }},
      {"faster than the Z feed", [](auto& m, auto&) { m[2].feed = kFeedXY; }},
      {"deeper than one pass", [](auto& m, auto&) {
         for (TCutMove& move : m) if (move.z == -1) move.z = -1.5;
         for (TCutMove& move : m) if (move.z == -2) move.z = -3;
       }},
      {"climbs while cutting", [](auto& m, auto&) { m[5].z = -0.5; }},
      {"cuts the tab below its top", [](auto& m, auto&) {
         for (TCutMove& move : m) if (move.z == -1.5) move.z = -2;
       }},
      {"never stands raised", [](auto&, auto& job) { job.tabs[0].topZ = -1.8; }},
      {"a level above one cut before", [](auto& m, auto&) {
         std::vector<TCutMove> again;
         AppendLevel(again, -1);
         m.insert(m.end(), again.begin(), again.end());
       }},
      {"cut off the outline", [](auto& m, auto&) { m[6].y = 1; }},
      {"not cut at the final depth", [](auto& m, auto&) { m.resize(m.size() - 4); }},
      // The second level plunges at the corner instead of coming in by the lead.
      {"lead 0 reaches its point 1 times, wanted 2", [](auto& m, auto& job) {
         job.leadOnEveryLevel = true;
         m[11].x = 0;
         m[12].x = 0;
       }},
      {"rapid in the work", [](auto& m, auto&) { m[1].z = -1; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.fault);
    std::vector<TCutMove> moves = GoodProgram();
    TComposedCutJob job = Job();
    c.spoil(moves, job);
    const std::string faults = Joined(CheckComposedCut(moves, job));
    EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
  }
}

}  // namespace

}  // namespace composed_cut_check_test
