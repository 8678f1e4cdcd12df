// The text exchange files of the drawing programs, each beside an anchor in
// the same run:
//   - the EPS export of 1,000,000 line points (contours of 100 records)
//     beside a plain buffered write of the same bytes; goal: the export at
//     least 40 % of the plain write's MB/s (speed ratio plain / export
//     time at least 0.40);
//   - the whole command (RunEpsExport: the source read, its arcs converted
//     and the same text written) beside the same plain write, printed with
//     no goal: the wait the user sees;
//   - the ASCII import of 1,000,000 lines beside a std::from_chars pass over
//     the same numbers (three per line); goal: the import at most 3 times
//     the pass's time.
//
// Runs in a fresh temporary folder, headless.
//
// What limits the EPS export (2026-12-15, later): 1.99-2.31 times the plain
// write in CPU time, medians of three runs at load 1.8, most near 2.0
// (2.31-2.60 before, runs taken in turn; the figure moves with the machine's
// load), the whole durable save with its fsync counted. The source (up to 64
// MB) is read once into memory, a block at a time, each block scanned for the
// header's box while it is in the cache, the paths written from the same
// memory; that memory and the output buffer are kept from one export to the
// next (fresh memory on this virtual machine costs about 10 us a page on its
// first touch, more than the second read it saves: the first export of a run
// pays it). Both coordinates of a point are rounded in two SSE2 lanes, the
// points times 1000 by the sum with 2^52 (no float's product lands on a half
// unless its points do, so the sum's tie to even is the fixed conversion's),
// and each number is stored as two words, the blank or " L" and CR LF riding
// in the upper bytes of the second; the loop runs as many points as surely fit
// the buffer and the path without checking either per point, and fetches the
// records 512 bytes ahead (the processor's own fetching ahead stops at every 4
// kB, and the other work has left the source cold: 2-3 % of the export). What
// is left: the kernel's share (the text written, about as much as the plain
// write's; the source read into memory the other work has left cold, about 1.8
// ms against 1.2 ms into a warm buffer; the fsync's writeback) is over half;
// the rest is formatting (the digit table's loads, some 1 ms of about 5) and
// the box's scan (about 0.4 ms). Tried and dropped: holding the text in memory
// until the box is gathered (fresh memory for 18 MB), storing both lines of a
// point before moving the output, eight digits by multiplications in one word,
// by SSE2 lanes, by a table of digit pairs or of three-digit groups, or the
// lower four by multiplications (all slower than the table of four), a
// number's length from its value instead of its digits (slower), two points a
// step in SSE2 lanes (slower), fetching the digit table again after each write
// or the box scan's records ahead (no change), parts of 64-256 kB written at a
// time (more write calls cost more), parts of 1-2 MB (no gain), source blocks
// of 2,500 or 40,000 records instead of 10,000 (no gain), reading the source
// twice into a warm buffer (two warm reads cost more than one cold). The box's
// text has no fixed width, so it cannot be written at its place at the end.
// Measured again 2026-12-16 (three runs each, beside other builds and test
// suites): 3.4-3.8 times the plain write at load 16-18, 3.6-4.0 at load 41,
// by CPU medians (goal 2.5 missed in every run; it was 2.0-2.3 at load 2).
// The export's own formatting is some 6 ms of user time a run; its kernel
// time is about 20 ms against the plain write's 8 ms (the source's read, the
// fsync's writeback, the old file's pages freed), and that share grows with
// the machine's load. Not cut since.
// Profiled 2026-12-17 (perf, cpu-clock, 100 exports in one process at load
// 9-12, the old target removed before each as in the rounds): about two
// thirds of the export's CPU time is user time in the line point loop (some
// 20-24 ms a run, some 40 cycles a point; 6 ms at load 2 before), one third
// kernel time: the text's write about 5.6 ms, the source's one read about 2
// ms, the fsync's writeback about 1.5-1.8 ms; the plain write's 7.3 ms are
// all kernel time. So the excess is the formatting, not the kernel: the
// source is read once, the text goes out in parts of 512 kB, and the save
// does nothing beyond the plain write but its fsync, whose share would move
// the ratio from about 3.5 to about 3.1 were the anchor given the same
// durable save; the anchor is left as it is. The user loop slows with the
// machine's load far more than the kernel's copies do. Tried and dropped
// again: the eight digits by multiplications in one word instead of the
// table of four (37-40 ms a run against 32-41 ms, within the noise). Three
// runs at load 9-12: CPU medians 3.52-4.10; three more at load 13:
// 3.28-3.37 (goal 2.5 missed in each). Again later that day at load 23,
// three runs: 2.52 / 2.76, 2.43 / 3.43, 2.97 / 3.43 (min / median): missed.
// The points' formatting already is a fixed-point integer formatter (no
// printf-family call on the road; the slow way only for values off it),
// and the source is read once; not cut since.
// Measured again 2026-12-17, later (load 17-18, three runs): CPU medians
// 3.04, 3.36, 3.46 (min 2.46, 2.48, 3.12): missed, no change. The two
// fsyncs of the durable save (the file and its folder) were timed by a
// wrapper around fsync: 24.8 ms of CPU over 14 calls, about 3.5 ms an
// export of a median near 22 ms (the plain write 6.7 ms); without them the
// ratio would be about 2.8. The rest is the formatting (user time, 10-18
// ms at this load) and the kernel's copies of the 13 MB source and the 18
// MB text: the goal needs some 5 ms less of it.
// Measured again 2026-12-17, later still (load 15, three runs; the bench
// now binds its library calls at load, -z now): CPU medians 3.64, 3.43,
// 3.42 (min 3.29, 2.66, 1.78): missed. The export's CPU 18.3-19.6 ms
// (medians) against the plain write's 5.7-6.2; user time 8.6-10.7 ms a
// run, system 10.0-20.6 ms (the plain write's 5.4-7.7). A profile of the
// benchmark's exports (perf, call stacks): the line point formatting
// (WriteEpsFile's own time) 40 %, the source's read 24 % (in the first
// export most of it the source buffer's fresh large pages cleared; that
// memory is kept, later rounds do not pay it), the text's write 19 %, the
// fsyncs 9-10 %, the rename 2 %. Not cut: nothing of what the issue names
// is left (one buffer written in parts, no stream or locale work, one pass
// over the source).
// Measured again 2026-12-17, evening (load 15-16, a test suite running on
// the other core of the bench's pair; three runs): CPU medians 3.83, 3.38,
// 3.14 (min 3.06, 2.72, 2.70): missed, no code changed. Not a working
// set: output parts of 128 kB and 64 kB, paired with 512 kB in one process
// (30 rounds each), are 8-12 % and 19 % slower. Nor the pair's other
// core: a loop that only counts in registers spinning there moved the
// export's CPU median by +1 to +33 % in four alternating runs (15.8, 13.9,
// 15.7, 20.3 ms idle), the plain write's by -3 to +11 %; the idle runs
// alone move by as much as the goal asks. The first export of a process
// clears the source memory's large pages (nine tenths of its read in a
// profile).
// Measured again 2026-12-17, night (load 16, a checked build on the
// bench's two cores; three runs): CPU medians 3.38, 3.50, 3.55 (min 2.95,
// 2.98, 2.71): missed, no code changed. User time 10.9-11.1 ms a run,
// system 10.7-19.9 ms (the plain write's system time 4.7-6.7 ms). The
// coordinates already go through a fixed-point integer formatter (both
// rounded in SSE2 lanes, the digits from the table of four, the general
// conversion only off the road), and the tests compare every line with the
// fixed conversion on a sweep of float bit patterns across the range with
// either sign, the ties and the range's edges: no other formatter to put
// in its place. Cache misses (cachegrind, the seven rounds' exports in a
// process alone): about 96 instructions a point; first-cache read misses
// 0.57 a point (the source's 0.2 of 64-byte lines, most of the rest the
// digit table's 40 kB, more than the 32 kB first cache), write misses 0.28
// a point (each line of the text once), last-level misses 0.03 a point:
// alone, the working set is held by the second cache; under load the
// loop's user time doubles (about 6 ms at load 2), which points at the
// caches shared with the neighbours rather than at the export's own sets.
// Three runs beside the checked relief tests on the bench's cores (load
// 17): CPU medians 3.78, 3.86, 3.39 (min 2.57, 1.09, 1.95): missed.
// Tried and not taken (2026-12-17, night): the line points and the header's
// box eight at a time with AVX-512 byte permutes and compression (the same
// text, some 270 lines of lane tables). The formatting fell from some 11 to
// 4.3 ms a run, yet the ratio stayed 2.65-2.73 (load 34-36) and 2.94-3.65
// (load 17), missed in each run: what is left is the kernel's (the source's
// read some 1.8 ms, the durable save's two fsyncs and rename some 2.5 ms,
// which the plain write does not pay), and code that one kind of processor
// runs was not worth its upkeep for an export of some 15 ms.
// Measured 2026-12-18 (three runs on two cores of their own, a test
// program looping on two others, load 14): the writer 3.46, 3.42, 3.31 by
// CPU median: missed. Its user time (7.5-8.4 ms a run) is the line point
// loop; its system time 6.5-7.3 ms against the plain write's 4.5 (the
// source's read, the fsync's writeback and the rename). Tried in a loop of
// its own (the same text, 40 alternating runs, min / median): the table of
// four 5.3 / 5.9 ms, a table of digit pairs 7.2 / 8.1, the digits by
// multiplications in one word 9.4 / 11.7, y's text with " L" CR LF kept as
// one 16-byte image 5.5 / 6.1: nothing portable beats the table of four.
// The command (2026-12-18): it copied the source to a work file, converted
// the copy's arcs by reading it whole and writing it again, and the writer
// read it a third time: 42.8 ms of CPU a run against the writer's 14.8 (2.9
// times, load 14, 20 runs in one process). Now the source is read once, its
// arcs converted in memory (a drawing without arcs or empty records is
// taken as it was read) and the records handed to the writer: 26-27 ms
// against the writer's 21 at load 15-16 (1.25 times).
//
// The ASCII import (same day, load 2-7): 1.1-1.2 times the from_chars pass,
// medians (2.5-3.2 before): common numbers are read in the scan that finds
// their end (the short number reader shared with the DIN/ISO import), the
// lines are taken in place in the read buffer, the records written 40,000
// at a time.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "exchange/ascii_vectors.h"
#include "exchange/eps_export.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/vector_records.h"

namespace {

constexpr int64_t kRecords = 1000000;
constexpr int kContourLength = 100;
std::string Folder;
std::string AsciiText;  // the ASCII file's bytes, for the anchor

void WriteJob(const std::string& hostPath) {
  std::vector<TVectorRecord> records;
  records.reserve(size_t(kRecords));
  for (int64_t i = 0; i < kRecords; ++i) {
    const float x = float(i % 4000) * 0.125f, y = float((i / 4000) % 4000) * 0.125f;
    records.push_back(TVectorRecord{uint8_t(i % kContourLength == 0 ? 11 : 10), x, y, 0});
  }
  std::ofstream(hostPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * kVectorRecordSize));
}

void WriteAsciiText(const std::string& hostPath) {
  AsciiText.clear();
  for (int64_t i = 0; i < kRecords; ++i) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s %.3f %.3f %.3f\r\n", i % kContourLength == 0 ? "PA" : "PE",
                                double(i % 4000) * 0.125, double((i / 4000) % 4000) * 0.125 - 100.0, -1.5);
    AsciiText.append(line, size_t(n));
  }
  std::ofstream(hostPath, std::ios::binary) << AsciiText;
}

int64_t Bytes(const std::string& name) { return int64_t(std::filesystem::file_size(Folder + "/" + name)); }

bool ExportEps() { return WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8); }
bool RunEpsCommand() {
  RunEpsExport("JOB.TMP", "CMD.EPS");
  return ErrorCode == 0;
}
// The command's settings: the points as they are, Corel8 (the writer's flavour above).
void SetEpsCommandSettings() {
  uint8_t block[kEpsSettingsBlockSize] = {};
  GetParamBlock(kEpsSettingsBlock, block, kEpsSettingsBlockSize);
  block[kEpsFormOffset] = uint8_t(kEpsPointsAsTheyAre);
  block[kEpsFlavourOffset] = uint8_t(kEpsCorel8);
  PutParamBlock(kEpsSettingsBlock, block, kEpsSettingsBlockSize);
}
bool CopyPlainEps() { return benchsupport::CopyThroughPlainBuffer(Folder + "/OUT.EPS", Folder + "/PLAIN.EPS"); }
bool ImportAscii() { return ReadAsciiVectorText("IN.TXT", "OUT.TMP"); }

// The numbers of the same text converted by std::from_chars, line by line:
// the code skipped, three values after it.
double FromCharsPass() {
  double sum = 0;
  const char* p = AsciiText.data();
  const char* end = p + AsciiText.size();
  while (p < end) {
    p += 3;
    for (int k = 0; k < 3; ++k) {
      double v = 0;
      const std::from_chars_result r = std::from_chars(p, end, v);
      sum += v;
      p = r.ptr + 1;
    }
    p += 1;  // the LF after the CR the last value stopped at
  }
  return sum;
}

void BM_EpsExport(benchmark::State& state) {
  for (auto _ : state) ExportEps();
  state.SetBytesProcessed(state.iterations() * Bytes("OUT.EPS"));
  state.counters["file_MB"] = double(Bytes("OUT.EPS")) / 1e6;
}
void BM_PlainWriteOfEps(benchmark::State& state) {
  ExportEps();
  for (auto _ : state) CopyPlainEps();
  state.SetBytesProcessed(state.iterations() * Bytes("OUT.EPS"));
}
void BM_AsciiImport(benchmark::State& state) {
  for (auto _ : state) ImportAscii();
  state.SetBytesProcessed(state.iterations() * int64_t(AsciiText.size()));
}
void BM_FromCharsPass(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FromCharsPass());
  state.SetBytesProcessed(state.iterations() * int64_t(AsciiText.size()));
}
BENCHMARK(BM_EpsExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWriteOfEps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AsciiImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FromCharsPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// User and system CPU time of the process (ms).
struct TEpsCpuSplit {
  double userMs = 0, systemMs = 0;
};
TEpsCpuSplit EpsCpuSplitNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return {ms(usage.ru_utime), ms(usage.ru_stime)};
}
// The user and system time of a run, summed over the rounds: the kernel
// splits a process's time by the ticks that fell in each, too few in one
// run to tell.
struct TEpsSplitRounds {
  TEpsCpuSplit sum;
  int runs = 0;
  void Add(const TEpsCpuSplit& before) {
    const TEpsCpuSplit after = EpsCpuSplitNow();
    sum.userMs += after.userMs - before.userMs;
    sum.systemMs += after.systemMs - before.systemMs;
    ++runs;
  }
  void Print(const char* label) const {
    std::printf("  %s: user %.2f ms, system %.2f ms a run (mean of %d)\n", label, sum.userMs / runs,
                sum.systemMs / runs, runs);
  }
};

// Rounds of one run each, ours and the anchor's alternating; the ratio of
// times (ours / anchor) as min / median. The EPS goal is a time ratio of at
// most 2.5 (40 % of the plain write's speed), the ASCII goal at most 3.
void PrintPairedRatios() {
  constexpr int kRounds = 7;
  benchsupport::TPairedTimes eps, command, ascii;
  TEpsSplitRounds epsSplit, plainSplit;
  for (int k = 0; k < kRounds; ++k) {
    std::filesystem::remove(Folder + "/OUT.EPS");
    TEpsCpuSplit before = EpsCpuSplitNow();
    eps.ours.push_back(benchsupport::TimeOnce(ExportEps));
    epsSplit.Add(before);
    std::filesystem::remove(Folder + "/PLAIN.EPS");
    before = EpsCpuSplitNow();
    eps.theirs.push_back(benchsupport::TimeOnce(CopyPlainEps));
    plainSplit.Add(before);
    std::filesystem::remove(Folder + "/CMD.EPS");
    command.ours.push_back(benchsupport::TimeOnce(RunEpsCommand));
    std::filesystem::remove(Folder + "/PLAIN.EPS");
    command.theirs.push_back(benchsupport::TimeOnce(CopyPlainEps));
    ascii.ours.push_back(benchsupport::TimeOnce(ImportAscii));
    ascii.theirs.push_back(benchsupport::TimeOnce(FromCharsPass));
  }
  std::vector<double> plainCpuMs;
  for (const benchsupport::TRunTimes& t : eps.theirs) plainCpuMs.push_back(t.cpuMs);
  const benchsupport::TMinMedian plainCpu = benchsupport::MinMedian(plainCpuMs);
  std::printf("EPS export CPU %.2f / %.2f ms beside the plain write's %.2f / %.2f ms (min / median)\n",
              eps.MinOurs(true), eps.MedianOurs(true), plainCpu.min, plainCpu.median);
  epsSplit.Print("the export");
  plainSplit.Print("the plain write");
  eps.Print("EPS export / plain write (the whole save)", 2.5);
  command.Print("the EPS command / plain write (source read and converted, the whole save)");
  ascii.Print("ASCII import / from_chars pass", 3);
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::StartWriterBench();
  WriteJob(Folder + "/JOB.TMP");
  WriteAsciiText(Folder + "/IN.TXT");
  SetEpsCommandSettings();
  std::printf("path file: %s/JOB.TMP (%lld records), text %zu bytes\n", Folder.c_str(),
              static_cast<long long>(kRecords), AsciiText.size());
  benchsupport::RunBenchmarks(argc, argv);
  PrintPairedRatios();
  if (ErrorCode == 0 && std::filesystem::file_size(Folder + "/CMD.EPS") != std::filesystem::file_size(Folder + "/OUT.EPS"))
    std::printf("the command's file differs in size from the writer's\n");
  return benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
}
