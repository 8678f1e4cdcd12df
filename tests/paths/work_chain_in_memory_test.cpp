// The steps of compensated milling on records in memory: point reduction,
// the offset engine with its work files held back, the result writer and
// the depth passes each give exactly the bytes their file versions write.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "paths/contour_chaining.h"
#include "paths/contour_offset.h"
#include "paths/depth_pass_paths.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths_test_support.h"
#include "support/record_bytes.h"

namespace work_chain_in_memory_test {

namespace {

using pathstest::Rec;

constexpr float kDeg20 = 0.3490658f;
constexpr float kPiF = 3.14159265f;

// Closed stars with a round hole in each, every contour repeating its first
// point at the end.
std::vector<TVectorRecord> Stars(int seed, int stars) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<TVectorRecord> out;
  auto contour = [&](double cx, double cy, int n, bool star) {
    const size_t first = out.size();
    for (int i = 0; i < n; ++i) {
      const double a = star ? 2 * M_PI * (i + 0.8 * unit(rng)) / n : -2 * M_PI * i / n;
      const double r = star ? 3 + 9 * unit(rng) : 1.5;
      out.push_back(Rec(i == 0 ? 11 : 10, float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
    }
    out.push_back(Rec(10, out[first].x, out[first].y));
  };
  for (int c = 0; c < stars; ++c) {
    contour(26 * (c % 8), 26 * (c / 8), 12 + int(unit(rng) * 80), true);
    contour(26 * (c % 8), 26 * (c / 8), 3 + int(unit(rng) * 30), false);
  }
  return out;
}

std::string Bytes(const std::vector<TVectorRecord>& r) {
  return torvtest::RecordFileBytes(r);
}

class WorkChainInMemory : public pathstest::PathsTest {
 protected:
  std::string File(const char* name) const { return pathstest::ReadHostFile(Folder() + "/" + name); }
};

TEST_F(WorkChainInMemory, PointReductionInMemoryIsTheReducedFile) {
  const struct {
    int seed;
    float mode, factor, tolerance;
  } cases[] = {{1, -1.0f, 0.33f, 0.0001f}, {2, -1.0f, 1.6f, 0.0001f}, {3, -5.0f, 1.0f, 0.05f},
               {4, -3.0f, 2.0f, 0.002f},   {5, 0.0f, 1.0f, 0.01f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.seed);
    const std::vector<TVectorRecord> in = Stars(k.seed, 3);
    WriteVectors("IN.TMP", in);
    ReduceContourPoints("IN.TMP", "OUT.TMP", 0, k.tolerance, k.mode, k.factor, 0.0002f);
    std::vector<TVectorRecord> out;
    ReduceContourRecords(in, out, 0, k.tolerance, k.mode, k.factor);
    ASSERT_GT(out.size(), 12u);
    EXPECT_LT(out.size(), in.size() + 6);
    EXPECT_TRUE(Bytes(out) == File("OUT.TMP"));
  }
}

// The engine on records leaves the three files as they were and the copy
// current and unwritten; written when asked they are the bytes the file run
// gives, and the result writer and the depth passes in memory give what
// they write from and into files.
TEST_F(WorkChainInMemory, EngineWriterAndDepthPassesInMemoryWriteWhatTheFilesHold) {
  const struct {
    int seed, stars;
    float c, b;
    uint8_t side;
    char kind;
  } cases[] = {{3, 6, 0.84f, 0.8f, 1, 'E'}, {8, 10, 2.1f, 2.0f, 0, 'L'}, {2, 16, 0.33f, 0.3f, 0, 'E'}};
  const char* const engineFiles[] = {"VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP"};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.seed);
    const std::vector<TVectorRecord> in = Stars(k.seed, k.stars);
    // Through the files.
    std::filesystem::remove(Folder() + "/PASSES.TMP");
    ErrorCode = 0;
    WriteVectors("IN.TMP", in);
    OffsetContourFile("IN.TMP", k.side, k.c, kDeg20, kPiF);
    ASSERT_EQ(ErrorCode, 0);
    ASSERT_TRUE(EnsureOffsetWorkFiles());
    std::vector<std::string> onDisk;
    for (const char* f : engineFiles) onDisk.push_back(File(f));
    WriteOffsetResultFiles("SECOND.TMP", "ROUGH.TMP", k.side, k.c, k.b, 0.0f, 1, -1, 1);
    WriteOffsetResultFiles("SECOND.TMP", "FINISH.TMP", k.side, k.c, k.b * 0.9f, 0.0f, 1, -1, 1);
    TDepthPassParams p;
    p.kind = k.kind;
    p.tabCount = 2;
    p.tabHeight = 0.2f;
    p.tabWidth = 3;
    p.rampAngle = 70;
    p.depthPerPass = 1;
    p.totalDepth = 2;
    p.roughFinalDepth = 1.8f;
    p.finishAllowance = 0.1f;
    p.stayDown = 1;
    GenerateDepthPassPaths("ROUGH.TMP", "FINISH.TMP", "PASSES.TMP", p);
    // In memory, over files that hold something else.
    for (const char* f : engineFiles) WriteVectors(f, {Rec(11, 1, 2)});
    const std::string before = File("VekAR7.TMP");
    OffsetContourRecords(in, k.side, k.c, kDeg20, kPiF);
    ASSERT_EQ(ErrorCode, 0);
    ASSERT_TRUE(OffsetWorkCopy.current);
    EXPECT_TRUE(OffsetWorkCopy.unwritten);
    for (const char* f : engineFiles) EXPECT_TRUE(File(f) == before) << f;
    std::vector<TVectorRecord> rough, finish, passes;
    WriteOffsetResultRecords(rough, k.side, k.c, k.b, -1, 1);
    WriteOffsetResultRecords(finish, k.side, k.c, k.b * 0.9f, -1, 1);
    GenerateDepthPassRecords(rough, finish, passes, p);
    ASSERT_GT(rough.size(), 50u);
    EXPECT_TRUE(Bytes(rough) == File("ROUGH.TMP"));
    EXPECT_TRUE(Bytes(finish) == File("FINISH.TMP"));
    EXPECT_GT(passes.size(), rough.size());
    EXPECT_TRUE(Bytes(passes) == File("PASSES.TMP"));
    ASSERT_TRUE(EnsureOffsetWorkFiles());
    EXPECT_TRUE(OffsetWorkCopy.current);
    EXPECT_FALSE(OffsetWorkCopy.unwritten);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(File(engineFiles[i]) == onDisk[i]) << engineFiles[i];
  }
}

}  // namespace

}  // namespace work_chain_in_memory_test
