// Replays the seed corpus of the raster fuzz targets (fuzz/corpus/raster_pcx
// and raster_bmp: small pictures written by ppmtopcx -packed and ppmtobmp
// -bpp 1; raster_passes: a size and a raster, some short or of a width no
// pass takes) with cut and bit-flipped variants of every seed.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/raster_inputs.h"
#include "fuzz/raster_tracing_inputs.h"
#include "support/fuzz_replay.h"

namespace raster_fuzz_replay_test {

using torvtest::TFuzzReplayTest;

namespace {

template <class TRun>
void ReplayWithVariants(const char* target, TRun run, size_t seeds) {
  const auto corpus = torvtest::ReadCorpusSeeds(target);
  ASSERT_GE(corpus.size(), seeds);
  for (const auto& [name, seed] : corpus) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(run(seed.data(), seed.size()));
    for (size_t cut = 1; cut < seed.size(); cut += 5) EXPECT_TRUE(run(seed.data(), cut)) << "cut at " << cut;
    for (size_t step : {size_t(3), size_t(7), size_t(13)}) {
      const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, step, 0x5A});
      EXPECT_TRUE(run(flipped.data(), flipped.size())) << "flipped every " << step;
    }
  }
}

}  // namespace

TEST_F(TFuzzReplayTest, RasterPcxSeeds) { ReplayWithVariants("raster_pcx", fuzzinput::ReadRasterPcx, 2); }
TEST_F(TFuzzReplayTest, RasterBmpSeeds) { ReplayWithVariants("raster_bmp", fuzzinput::ReadRasterBmp, 2); }
TEST_F(TFuzzReplayTest, RasterPassSeeds) { ReplayWithVariants("raster_passes", fuzzinput::RunRasterPasses, 4); }
// raster_tracing: a size, the settings byte and a raster (a square, a ring in
// line mode, stairs under method C, short, of an odd width, ink on the border).
TEST_F(TFuzzReplayTest, RasterTracingSeeds) { ReplayWithVariants("raster_tracing", fuzzinput::RunRasterTracing, 6); }

// The seeds themselves are read whole: every picture seed loads, except the
// hostile ones the fuzzer found ("refused_..."), which are refused without a
// row (a 135-byte PCX that states 59925 x 34569 pixels).
TEST_F(TFuzzReplayTest, RasterPictureSeedsLoad) {
  int refused = 0;
  for (const char* target : {"raster_pcx", "raster_bmp"}) {
    for (const auto& [name, seed] : torvtest::ReadCorpusSeeds(target)) {
      TRasterPictureSize size;
      const bool pcx = std::string(target) == "raster_pcx";
      const bool hostile = name.rfind("refused_", 0) == 0;
      int32_t rows = 0;
      EXPECT_EQ((pcx ? DecodePcxPicture : DecodeBmpPicture)(seed.data(), seed.size(), size,
                                                            [&](int32_t, const uint8_t*) { return ++rows > 0; }),
                hostile ? kPictureRefused : kPictureLoaded)
          << name;
      if (hostile) {
        EXPECT_EQ(rows, 0) << name;
        ++refused;
      } else {
        EXPECT_GT(size.width, 0) << name;
      }
    }
  }
  EXPECT_GE(refused, 1);
}

}  // namespace raster_fuzz_replay_test
