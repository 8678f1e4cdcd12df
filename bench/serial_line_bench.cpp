// The serial port's cost per byte and whether it keeps a machine fed.
//
// BM_OneByteSends: SendSerialByte on a pty (handshake none) beside a bare
// one-byte write() loop on the same pty; "ratio" is port time / bare time.
//
// BM_CoordinateMovesToASimulatedLine: 100,000 feed moves of the coordinate
// controller through the serial port to the simulated 115200-baud 8N1 line
// with XON/XOFF of bench/simulated_serial_line.h. "idle_pct" is the share of
// the time the line sent nothing although the machine could take bytes (the
// goal is under 1).
//
// BM_CoordinateJobRunToASimulatedLine: the same moves as 3D points of a job
// file, sent by the machine run (RunMachineJob: record loop, placement,
// progress window) to the same simulated line; "idle_pct" as above.
//
// BM_McgJobRunToASimulatedLine: the same job run on the LANG MCG controller
// (type 2: relative packets of 4 or 7 bytes in steps of 0.01 mm) to the same
// simulated line; "idle_pct" as above, from the first byte of the opening.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_machine.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "bench/simulated_serial_line.h"
#include "frame/param_file.h"
#include "machine/machine_driver.h"
#include "machine/machine_job.h"
#include "machine/machine_run.h"
#include "machine/mcg_driver.h"
#include "machine/serial_port.h"
#include "platform/files.h"
#include "platform/serial_line.h"

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A pty whose master is drained by a thread, linked as COM1 of a scratch
// program folder.
class TDrainedPty {
 public:
  TDrainedPty() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
    path_ = name;
    char pattern[] = "/tmp/torv_bench_com_XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::create_symlink(path_, folder_ + "/COM1");
    setenv("TORV_HOME", folder_.c_str(), 1);
    thread_ = std::thread([this] {
      char buffer[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 5) > 0) (void)!read(master_, buffer, sizeof buffer);
      }
    });
  }
  ~TDrainedPty() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(master_);
    close(slave_);
    std::filesystem::remove_all(folder_);
  }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string folder_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// Each iteration's port and bare times (CPU time of the process beside
// them), printed as paired rounds after the runs.
benchsupport::TPairedTimes OneByteRounds;

void BM_OneByteSends(benchmark::State& state) {
  TDrainedPty pty;
  SerialStatus = 0;
  OpenSerialPort(1, 115200, 'N', 1, 8, 4, 0);
  const int bare = open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  constexpr int kBytes = 100000;
  double portNs = 0;
  double bareNs = 0;
  OneByteRounds = {};
  for (auto _ : state) {
    const benchsupport::TRunTimes port = benchsupport::TimeOnce([] {
      for (int i = 0; i < kBytes; ++i) SendSerialByte(uint8_t('A' + i % 26));
      return 0;
    });
    const benchsupport::TRunTimes plain = benchsupport::TimeOnce([bare] {
      for (int i = 0; i < kBytes; ++i) {
        const uint8_t b = uint8_t('A' + i % 26);
        while (write(bare, &b, 1) != 1) {
          pollfd p{bare, POLLOUT, 0};
          poll(&p, 1, 1);
        }
      }
      return 0;
    });
    portNs += port.wallMs * 1e6;
    bareNs += plain.wallMs * 1e6;
    OneByteRounds.ours.push_back(port);
    OneByteRounds.theirs.push_back(plain);
  }
  close(bare);
  CloseSerialPort();
  const double sends = double(state.iterations()) * kBytes;
  state.counters["port_ns_per_byte"] = portNs / sends;
  state.counters["bare_ns_per_byte"] = bareNs / sends;
  state.counters["ratio"] = portNs / bareNs;
  state.counters["status"] = SerialStatus;
}
BENCHMARK(BM_OneByteSends)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CoordinateMovesToASimulatedLine(benchmark::State& state) {
  constexpr int kMoves = 100000;
  for (auto _ : state) {
    benchsupport::TSimulatedLine line;
    plat::TSerialLine* previous = SerialLine;
    SerialLine = &line;
    TMachineRecord r;
    SetMachineDefaults(r);
    r.machineType = 6;
    SetSerialPresets(r);
    OpenMachine(r, nullptr);
    const double openUs = line.TotalUs();
    const double idleAtOpen = line.idleUs;
    for (int i = 0; i < kMoves && MachineStatus == 0; ++i) {
      const double a = i * 0.01;
      MoveTo(r, false, float(50 + 40 * std::cos(a) + i * 1e-4), float(50 + 40 * std::sin(a * 1.3)),
             float(-1.0 - 0.5 * std::sin(a * 0.1)));
    }
    line.Drain();
    const double runUs = line.TotalUs() - openUs;
    state.counters["idle_pct"] = 100.0 * (line.idleUs - idleAtOpen) / runUs;
    state.counters["xoff_pct"] = 100.0 * line.stoppedUs / runUs;
    state.counters["line_s"] = runUs / 1e6;
    state.counters["bytes"] = double(line.bytes);
    state.counters["overflows"] = double(line.overflows);
    state.counters["machine_status"] = MachineStatus;
    CloseSerialPort();
    SerialLine = previous;
  }
}
BENCHMARK(BM_CoordinateMovesToASimulatedLine)->Unit(benchmark::kMillisecond)->Iterations(1);

// The moves of BM_CoordinateMovesToASimulatedLine as a job file of 3D
// points under one tool header (clearance 0, depth ratio 1).
void WriteMovesJob(const std::string& hostPath, int moves) {
  std::vector<TVectorRecord> r = benchsupport::BenchMovesJobHead();
  for (int i = 0; i < moves; ++i) {
    const double a = i * 0.01;
    r.push_back({12, float(50 + 40 * std::cos(a) + i * 1e-4), float(50 + 40 * std::sin(a * 1.3)),
                 float(1.0 + 0.5 * std::sin(a * 0.1))});
  }
  benchsupport::WriteBenchJob(hostPath, r);
}

// A job of 100,000 moves run by the driver of machineType to a simulated
// line in a folder made from folderPattern. The coordinate controller is
// measured from the opening on (its reference run is left out as in the
// plain moves); the LANG MCG (mcg: no handshake, spindle tool 1) from its
// first byte on.
void RunJobToASimulatedLine(benchmark::State& state, const char* folderPattern, uint8_t machineType, bool mcg) {
  constexpr int kMoves = 100000;
  const std::string folder = benchsupport::EnterMachineRunFolder(folderPattern);
  WriteMovesJob(folder + "/BENCHJOB.TMP", kMoves);
  for (auto _ : state) {
    benchsupport::TSimulatedLine line;
    plat::TSerialLine* previous = SerialLine;
    SerialLine = &line;
    TMachineJob job;
    job.JobFileName = "BENCHJOB.TMP";
    PrepareMachineJob(job, false, 0.0f);
    TMachineRecord r;
    SetMachineDefaults(r);
    r.machineType = machineType;
    SetSerialPresets(r);
    if (mcg) r.handshake = 4;
    benchsupport::MakeBenchRunMachine(r);
    r.keepPortOpen = 'N';
    if (mcg) r.spindleTool = 1;
    MachineStatus = 0;
    const int64_t start = NowNs();
    RunMachineJob(job, true, r);
    const double cpuS = double(NowNs() - start) / 1e9;
    line.Drain();
    const double runUs = line.TotalUs() - (mcg ? line.firstByteUs : 0);
    state.counters["idle_pct"] = 100.0 * (line.idleUs - (mcg ? line.idleAtFirstByteUs : 0)) / runUs;
    state.counters["xoff_pct"] = 100.0 * line.stoppedUs / runUs;
    state.counters["line_s"] = runUs / 1e6;
    state.counters["run_s"] = cpuS;
    state.counters["bytes"] = double(line.bytes);
    state.counters["machine_status"] = MachineStatus;
    FreeMachineJob(job);
    if (mcg) McgFreeDriverState();
    SerialLine = previous;
  }
  std::filesystem::remove_all(folder);
}

void BM_CoordinateJobRunToASimulatedLine(benchmark::State& state) {
  RunJobToASimulatedLine(state, "/tmp/torv_bench_run_XXXXXX", 6, false);
}
BENCHMARK(BM_CoordinateJobRunToASimulatedLine)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_McgJobRunToASimulatedLine(benchmark::State& state) {
  RunJobToASimulatedLine(state, "/tmp/torv_bench_mcg_XXXXXX", 2, true);
}
BENCHMARK(BM_McgJobRunToASimulatedLine)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!OneByteRounds.ours.empty())
    benchsupport::PrintPairedRounds("one-byte sends: port beside bare write() (one round an iteration)", OneByteRounds,
                                    0);
  return 0;
}
