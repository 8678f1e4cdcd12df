// The sand texture on a 2000 x 2000 relief inside one square (density 3,
// every cell of the relief inside it) beside a plain read and write of the
// relief file (through a 64 kB stdio buffer), in three paired rounds (the
// ratios' min and median, the load): the goal is at most 3 x the plain copy. The open
// and close of the work buffer alone are printed beside them. The program
// prints a missed goal and exits 1 only on an error code.
//
// Where it stands (2026-12-17, load 13, cores shared with builds; CPU ratio
// min / median of three runs, each beside the build before in the same
// minutes): 3.70 / 4.04, 3.75 / 3.90, 3.69 / 3.88 (before 5.22 / 5.53,
// 5.57 / 6.09, 5.41 / 5.86): not met. The grains are drawn 64 draws at a
// time: each lane of the generator jumps a block on by itself (the step
// taken n times is again s * a + c), the draws that make a grain come from
// the draws below the limit by bit arithmetic on the block's mask, and a
// grain's 16-bit cell is looked up by the top 12 bits of its real draw (a
// threshold where the slot meets the next cell), written straight into the
// row; the same grains and generator state as cell by cell. What is left:
// the open and close alone are 2.3-2.5 x the copy (the relief read, the
// merge, the new relief written to fresh pages, the safety copy written
// over the old relief's pages, the old safety copy freed, the rows filled
// with no height), the scan about 1.5 x (a profile: the grains' loop, one
// mispredicted exit a block, and the rows' cache misses) and, in the first
// round only, the work rows' fresh pages.
// Later that day (load 10-23, three runs): 3.77 / 4.20, 3.42 / 4.03,
// 3.69 / 4.07, the open and close alone 2.64 / 2.72, 2.16 / 2.30,
// 2.48 / 2.50: not met. Tried and dropped: the grains' cells looked up
// first in the slots joined in pairs down to 256 (2 kB, within the first
// cache) instead of 4096 (32 kB): the grains' loop kept its 41-42 % of a
// profile (its cost lies in the row's writes and the block's exit, not in
// the table); parts of 256 kB instead of 1 MB for the merge and the copy
// (no change the rounds can tell). Measured, not taken: the old safety
// copy, which the copy's exchange now frees (8 MB of pages) while the
// merge fills 8 MB of fresh pages, kept as the next merge's temporary and
// written over in place cut the open and close by about 2 ms of 14 (a
// loop of 40 beside the relief's rewrite); but it leaves an 8 MB file
// between operations, and under the merge's temporary name, which the
// tests and the recompute expect gone; it needs a spare name of its own,
// moved to the temporary's name when a merge begins.
// Where it stands (2026-12-17, later, load 17; three runs): CPU ratio min /
// median 2.72 / 2.77, 2.60 / 2.93, 2.70 / 3.13: met in two runs of three
// (at load 13-14 before: 2.93 / 5.57, 3.16 / 5.69, 2.46 / 4.67). A profile
// of the rounds (perf, with call stacks) showed every sand run taking 1.3
// MB of fresh memory: the store's records were read into a vector sized to
// the loaders' capacity (100,001 records) and cleared, anew in each
// operation; its first touch, a page fault and a cleared page every 4 kB,
// cost the operation about as much as the plain copy at that load. That
// memory is now kept from one operation to the next (a TStorePaths gives
// it back when it goes, the next load clears it as fresh memory would be).
// Tried again and dropped: the old safety copy kept under a spare name of
// its own as the next merge's temporary (written over in place): 21
// paired rounds of the open and close alone with and without the spare,
// CPU ratio medians 1.14 and 1.06 (no gain at load 23; it also leaves an 8
// MB file behind). What is left: the merge's read of the relief (the
// kernel's copy and its page lookups, the largest share), the merged
// relief and the safety copy written, the old copy freed, the work rows
// filled with no height, and the grains' loop.
// Where it stands (2026-12-17, later still; three runs): at load 15, CPU
// ratio min / median 3.18 / 3.52, 3.32 / 3.73, 3.82 / 4.57; at load 4-6
// before them 2.94 / 4.77, 3.00 / 4.45, 3.56 / 3.73, 2.79 / 4.80, 3.18 /
// 3.37, 2.83 / 2.95, 2.89 / 4.28: met in one run of ten, no code changed
// (the goal is judged on three rounds, the first of them a fresh one, so
// the later two decide). Each round's
// CPU time (load 6): the sand 11.8-16.2 ms, the open and close alone
// 6.9-9.0, the copy 3.4-5.1; the first round's sand 91-156 ms (the work
// rows' 8 MB touched for the first time, a page fault and a cleared page
// every 4 kB; the median leaves it out, the two later rounds decide it).
// The grains' loop alone, DrawSandCellRun on 2000 runs of 2000 cells at
// density 3 warm in a loop, best of 30: 3.37-3.44 ms, so the sand is the
// open and close (about 7.5 ms), the loop (3.5) and the scan's rest. Tried
// and dropped: a block's grains put at once with AVX-512 VBMI2 (the 64
// draws' cells gathered from the lookup, joined in cell order by
// compression and stored under the grains' mask): the same cells, but 4.0
// ms against 3.6 (eight gathers a block cost more than the block's some 21
// lookups one by one); the loop without its per-grain checks (the run's
// end, a mixed slot) in every block but the last: 10 % fewer instructions
// (callgrind) but no faster (3.48-3.58 ms against 3.37-3.44): the loop is
// bound by its chain from grain to grain and the block's mispredicted
// exit, not by its instructions. The goal needs about 1.5 ms less of a
// sand run at this load.
// Where it stands (2026-12-17, evening; three runs beside a test suite on
// the other core of the bench's pair, load 15-16): CPU ratio min / median
// 4.45 / 7.06, 2.66 / 4.33, 1.73 / 3.29: not met, no code changed. Where
// the open and close go on this bench: its relief is written through
// stdio's 4 kB buffer, so the page cache holds it in 4 kB pieces; the
// safety copy written over those pages in place costs about 3.1 ms, over a
// relief the merge wrote (1 MB parts, large pieces) 0.8 ms, and the old
// copy's removal one round on (those same pages) 2.2 ms against 0.8 (8 MB
// files in a test program, medians of 25). With the bench's relief written
// in 1 MB parts the open and close fall from 13.8 to 7.7 ms, but the plain
// copy from 6.8 to 4.5 ms, and the ratio rises (2.77 to 3.22); the relief
// stays as it is written. The first round's sand (96-165 ms against 12-21
// later) is two thirds the work rows' allocation (8 MB of fresh 4 kB
// pages): the median of three is then the worse of the two later rounds.
// Tried and dropped: the heap's room for the rows faulted in at once before
// they are cut (a block of their size taken, faulted in, given back): the
// first round 81-116 ms, still the highest, the median unchanged. Tried and
// dropped, paired in one process (40 rounds, three times): each row filled
// with no height when the scan reaches it instead of all at the open (1-3
// % slower: the fill is not what the grains wait for); the safety copy in
// parts of 128 kB (no change). Measured again, not taken: the safety copy
// into a fresh file with the old relief removed (9 % slower than over the
// old relief's pages).
// Where it stands (2026-12-17, night; three runs beside a checked build on
// the bench's two cores, load 16): CPU ratio min / median 2.42 / 3.30,
// 2.18 / 3.20, 1.00 / 3.01, the build before in turn 2.88 / 3.53, 2.45 /
// 3.31, 2.13 / 3.59: not met. Two passes over the 8 MB of rows fewer: the
// merge folds the safety copy's range from each row right after merging it
// (the row is still in the first cache), so the copy writes its header
// once and reads the rows only for its write; and the close sets each part
// of rows without height right after the copy's write of that part (still
// in the cache), so the next open of the size takes the rows as they are
// instead of filling them (the open 0.45 -> 0.07 ms). Paired in one
// process (blocks of two rounds each way, 80 measured each way, three
// times): the open, grains and close beside the plain copy, CPU ratio
// medians 2.60 / 2.64, 2.85 / 2.90, 2.81 / 3.03 (after / before). The
// safety copy already is the relief's old file (its temporary, written
// over in place); it cannot be the old relief itself, it holds the
// buffer's own cells. Measured and dropped: the copy written over the old
// copy's pages (the old copy moved to the copy's temporary after the
// merge, the relief's old file removed by the merge): close 8.7 against
// 8.5 ms, ratio medians 2.72 / 2.66, 2.70 / 2.73, 3.00 / 2.90 (the relief's
// 4 kB pieces are then freed instead of written over, which costs as
// much). Not done: the grains drawn into the merge's parts (one pass for
// the grains, the merge and the range): the scan runs from the top row
// down, the file's rows from the bottom up, so the relief would be read
// and written backwards in parts; the grains' loop on rows in the cache
// is 3.4 ms against 3.6-4.7 ms on the 8 MB of rows, so it could save about
// 1 ms. Where a round goes (one process, 30 rounds, load 10-21, CPU
// medians): open 0.4 (now 0.07), grains 3.6-4.9, merge 4.0-5.8, copy
// 3.6-5.4 (its write over the relief's old 4 kB pieces and the old copy's
// removal), the plain copy 3.4-6.1 ms.
// Three runs beside the checked relief tests on the bench's cores (load
// 17): CPU ratio min / median 2.57 / 3.12, 2.13 / 2.74, 2.88 / 3.96: met in
// one run of three.
// Measured, not taken: every close removing the relief's old file and
// writing the copy over the old copy (moved to the copy's temporary after
// the merge), or into a fresh file where there is none: four runs each in
// turn at load 28, CPU ratio medians 4.39, 2.82, 2.73, 2.97 against 3.55,
// 3.76, 3.06, 3.00 (the first round's fresh copy gives the later rounds'
// copies large pieces of the page cache, the bench's relief has 4 kB
// ones). In the program an operation's copy is kept under its own name
// after each close, so there is mostly no old copy: such a close would
// write the copy into fresh pages and free the old relief, which was 9 %
// slower than the copy over the old relief's pages.
// Where it stands (2026-12-17, night; no code changed; three runs, a test
// program in a loop on two other cores, the bench on two of its own): at
// load 34, CPU ratio min / median 2.41 / 3.05, 1.31 / 2.92, 2.51 / 2.56; at
// load 17, 2.80 / 2.87, 2.28 / 3.53, 1.26 / 2.95: met in four runs of six.
// A profile (perf, call stacks, 15 rounds at load 27) puts most of the
// merge's time in its write of the merged relief into fresh pages of the
// page cache (the copy of the bytes into pages touched for the first time),
// while the safety copy's write over the relief's old pages costs little:
// on this machine 8 MB written into a fresh file cost 1-24 ms of CPU
// (median some 5), over an existing file's pages 0.5-1.5 ms. Tried and
// dropped again: the old safety copy moved to the merge's temporary at the
// merge's start and written over in place (nothing left behind): three
// runs of 15 rounds each way in turn at load 42, CPU ratio medians 2.18,
// 2.57, 2.41 against 2.59, 2.46, 2.51; no difference the load lets tell,
// and the program removes the old copy before each operation, so it would
// help the bench alone.
// Where it stands (2026-12-18; no code changed; three runs on two cores of
// their own, a test program looping on two others, load 14): CPU ratio
// medians 3.97, 2.85, 3.28: met in one run of three. Steady rounds in one
// process (20-40, same load) are 2.6-2.7 times the copy. The fresh first
// round is the work rows' 2,000 fresh 4 kB pages (75-97 ms of page faults
// on this machine; one 8 MB block on large pages takes 2-3 ms), so the
// worse of the two later rounds decides, beside a copy that itself moves
// from 4 to 20 ms between rounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/textures/sand_texture.h"

namespace {

constexpr int kSide = 2000;
constexpr double kGoal = 3;

std::string gRelief;

void WriteFlatRelief() {
  TReliefHeader h{};
  BuildReliefHeader(h, kSide, kSide, 0, 0, 0.05f, 0.05f, 0.001f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen(plat::HostPathOf(gRelief).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&h, sizeof h, 1, f);
  const std::vector<int16_t> row(kSide, 0);
  for (int r = 0; r < kSide; ++r) std::fwrite(row.data(), 2, row.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  gRelief = GetCurrentReliefFileName();
  const float side = kSide * 0.05f;
  const TVectorRecord square[] = {{kRecContourStart, -1, -1, 0}, {kRecLinePoint, side + 1, -1, 0},
                                  {kRecLinePoint, side + 1, side + 1, 0}, {kRecLinePoint, -1, side + 1, 0},
                                  {kRecLinePoint, -1, -1, 0}};
  // Paired rounds: the sand, the work buffer's open and close alone (the
  // merge, the relief and the safety copy written: what every relief
  // operation pays besides its computation), the plain copy.
  auto sandRun = [] {
    ComputeSandTexture(3, 4, false, 0.2f, 0);
    return ErrorCode;
  };
  auto frameRun = [] {
    TReliefGrid g;
    int rowIndex = 0;
    if (OpenReliefWorkBuffer(g, rowIndex)) CloseReliefWorkBuffer(g, 0, 4);
    return ErrorCode;
  };
  auto copyRun = [] { return benchsupport::CopyThroughPlainBuffer(gRelief, "COPY.TMR"); };
  benchsupport::TPairedTimes sand, frame;
  for (int round = 0; round < 3; ++round) {
    WriteFlatRelief();
    WriteVectorRecords(kVectorStoreName, square, std::size(square), false);
    sand.ours.push_back(benchsupport::TimeOnce(sandRun));
    WriteFlatRelief();
    frame.ours.push_back(benchsupport::TimeOnce(frameRun));
    WriteFlatRelief();
    const benchsupport::TRunTimes copy = benchsupport::TimeOnce(copyRun);
    sand.theirs.push_back(copy), frame.theirs.push_back(copy);
  }
  benchsupport::PrintPairedRounds("sand beside a plain read and write", sand, kGoal);
  benchsupport::PrintPairedRounds("the work buffer's open and close alone beside it", frame, 0);
  benchsupport::RunBenchmarks(argc, argv);
  const int left = benchsupport::LeaveBenchFolder(folder, "ErrorCode", ErrorCode);
  return left != 0 ? 1 : 0;  // a missed goal is printed, not an error
}
