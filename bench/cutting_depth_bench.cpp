// "Spantiefen" on a 200,000-record block: the letter-like contours of the
// offset benchmark's set (b) (2,000 contours, 200,000 points) as one path
// block of a 2 mm tool, cut contour by contour in 10 passes (0.2 mm each)
// with ramps at 30 degrees, beside a plain buffered write of the same
// output bytes in the same run. The split with its passes should take at
// most three times the plain write.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "offset_reference.h"
#include "paths/cutting_depth.h"
#include "platform/files.h"

namespace {

std::string gFolder;
std::vector<TVectorRecord> gOutput;  // the result of the first run, for the plain write
size_t gSourceRecords = 0;

TVectorRecord R(uint8_t t, double x, double y, double z = 0) { return TVectorRecord{t, float(x), float(y), float(z)}; }

void WriteSource() {
  const offsetref::TShape shape = offsetref::MakeLetterContours(2000, 200000, 1);
  std::vector<TVectorRecord> block = {R(1, 0, 0),     R(5, 0, 0),     R(6, 1, 0),     R(7, 1, 0),
                                      R(150, 3, 1.5), R(151, 0, 0),   R(152, 0, 0),   R(153, 0, 0),
                                      R(154, 0, 0),   R(155, 0, 0, 5), R(156, 10, 2, 5), R(157, 12000, 0, 1)};
  for (const offsetref::TContour& c : shape) {
    for (size_t k = 0; k < c.size(); ++k) block.push_back(R(k == 0 ? 11 : 10, c[k].x, c[k].y));
    block.push_back(R(10, c.front().x, c.front().y));
  }
  block.push_back(R(9, 0, 0));
  SetRecordZInt(block[0], int32_t(block.size()));
  gSourceRecords = block.size();
  WriteVectorRecords("SRC.TMP", block.data(), block.size(), false);
}

size_t CutOnce() {
  TCuttingDepthSettings s;
  s.depthPerPass = 0.2f;
  s.plungeAngle = 30;
  s.separately = 'J';
  s.passMode = 1;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  tool.plungeDepth = 2;
  uint8_t aborted = 0;
  CutContourGroupsInPasses("SRC.TMP", tool, s, aborted);
  return size_t(plat::FileSizeBytes(kCuttingDepthResult));
}

// The plain work: the same output records written through a plain buffer.
size_t PlainWriteOnce() { return benchsupport::WriteRecordsPlainly(gOutput, "PLAIN.TMP"); }

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartWindowBench();
  WriteSource();
  CutOnce();
  ReadVectorRecords(kCuttingDepthResult, -1, gOutput);
  std::printf("bench file: %zu records in, %zu records out\n", gSourceRecords, gOutput.size());
  benchsupport::RegisterCountedRun("BM_CuttingDepthInPasses", "bytes", CutOnce);
  benchsupport::RegisterCountedRun("BM_PlainWrite", "records", PlainWriteOnce);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportPairedRounds("passes beside a plain write", CutOnce, PlainWriteOnce, 5, 3);
  return benchsupport::LeaveBenchFolder(gFolder, "error code", ErrorCode);
}
