// The start and end shared by the benchmark programs: a fresh temporary
// folder as the current folder, the window headless with an empty script,
// and the folder removed again after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>  // mkdtemp, setenv
#include <sys/wait.h>
#include <unistd.h>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "platform/files.h"
#include "bench/rounds_report.h"

namespace benchsupport {

// The anchor of the writer benches: the bytes of `from` copied to `to`
// through a plain 64 kB stdio buffer. False when a file cannot be opened.
inline bool CopyThroughPlainBuffer(const std::string& from, const std::string& to) {
  static std::vector<char> data(1 << 20);
  FILE* in = std::fopen(from.c_str(), "rb");
  FILE* out = std::fopen(to.c_str(), "wb");
  const bool opened = in != nullptr && out != nullptr;
  if (opened) {
    std::setvbuf(out, nullptr, _IOFBF, 65536);
    size_t n = 0;
    while ((n = std::fread(data.data(), 1, data.size(), in)) > 0) std::fwrite(data.data(), 1, n, out);
  }
  if (in) std::fclose(in);
  if (out) std::fclose(out);
  return opened;
}

// The anchor of the path writers: the records written to `name` through a
// plain 64 kB stdio buffer. Gives the number written, 0 when the file
// cannot be opened.
template <typename TRecord>
size_t WriteRecordsPlainly(const std::vector<TRecord>& records, const char* name) {
  FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return 0;
  std::setvbuf(out, nullptr, _IOFBF, 65536);
  std::fwrite(records.data(), sizeof(TRecord), records.size(), out);
  std::fclose(out);
  return records.size();
}

// The parameter image of a first start: the defaults. The bench folder
// holds no parameter file; its failed read is no error of the runs.
inline void UseDefaultParams() {
  OpenParamImage(1);
  FillParamDefaults();
  ErrorCode = 0;
}

// Makes the folder and enters it; returns its host path.
inline std::string EnterBenchFolder() {
  char pattern[] = "/tmp/torv_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::string folder = pattern;
  // Removed when the program ends, also where a bench returns early.
  static struct TRemover {
    std::vector<std::string> folders;
    ~TRemover() {
      for (const std::string& f : folders) {
        std::error_code ec;
        std::filesystem::remove_all(f, ec);
      }
    }
  } remover;
  remover.folders.push_back(folder);
  setenv("TORV_VIDEO", "headless", 1);
  std::ofstream(folder + "/script.txt").close();
  setenv("TORV_SCRIPT", (folder + "/script.txt").c_str(), 1);
  plat::SetCurrentFolder(plat::DosPathOf(folder));
  return folder;
}

// Runs "python3 -c script args..." with its standard output in the file
// output; true when python3 ran and exited with 0 (the anchors' timings are
// then read from output).
inline bool RunPythonToFile(const char* script, const std::vector<std::string>& args, const std::string& output) {
  std::vector<const char*> argv = {"python3", "-c", script};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::fflush(stdout);  // the child's freopen would write our buffer again
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(output.c_str(), "w", stdout)) _exit(126);
    execv("/usr/bin/python3", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same, reading the first number it printed. False when python3 failed
// or printed no number.
inline bool RunPythonForNumber(const char* script, const std::vector<std::string>& args, const std::string& output,
                               double& value) {
  if (!RunPythonToFile(script, args, output)) return false;
  std::ifstream in(output);
  return bool(in >> value);
}

// The figure of an anchor timed by a Python script: the seconds it printed
// first, in milliseconds; -1 (a round without the anchor) with failure said
// on its own line where python3 failed or printed no number.
inline double PythonSecondsAsMs(const char* script, const std::vector<std::string>& args, const std::string& output,
                                const char* failure) {
  double seconds = 0;
  if (RunPythonForNumber(script, args, output, seconds)) return seconds * 1e3;
  std::printf("%s\n", failure);
  return -1.0;
}

// The seconds a Python script file printed first when run with args (its
// errors silenced); -1 where python3 could not run it or printed no number.
inline double ScriptSeconds(const std::string& script, const std::string& args) {
  FILE* p = popen(("/usr/bin/python3 " + script + " " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  pclose(p);
  return seconds;
}

// The best of repeats runs in milliseconds; prepare runs before each, untimed.
template <typename TRun, typename TPrepare>
double BestMilliseconds(TRun run, int repeats, TPrepare prepare) {
  double best = 1e300;
  for (int k = 0; k < repeats; ++k) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run());
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}
template <typename TRun>
double BestMilliseconds(TRun run, int repeats) {
  return BestMilliseconds(run, repeats, [] {});
}

// Registers our run and Clipper's run of one input side by side, with a
// fixed iteration count and times in milliseconds.
inline void RegisterBesideClipper(const std::string& ours, const std::string& label, int iterations,
                                  std::function<void(benchmark::State&)> runOurs,
                                  std::function<void(benchmark::State&)> runTheirs) {
  benchmark::RegisterBenchmark((ours + " " + label).c_str(), runOurs)->Iterations(iterations)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("clipper " + label).c_str(), runTheirs)
      ->Iterations(iterations)
      ->Unit(benchmark::kMillisecond);
}

// The values of v as raw bytes in folder/name, for the numpy children.
template <typename T>
void WriteRawValues(const std::string& folder, const std::string& name, const std::vector<T>& v) {
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(T)));
}

inline void RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

// Reports an error word the runs left behind (named by what) and the load
// the runs ended under, removes the folder and returns the exit code.
inline int LeaveBenchFolder(const std::string& folder, const char* what, int errorWord) {
  std::printf("load at the end of the runs %.1f\n", LoadAverage());
  const bool failed = errorWord != 0;
  if (failed) std::printf("%s %d after the runs\n", what, errorWord);
  std::filesystem::remove_all(folder);
  return failed ? 1 : 0;
}

// The end of a bench that checks its results: wrongSaid printed where they
// were wrong, then as LeaveBenchFolder with the error code left behind; 1
// where either failed (a missed goal is printed, not an error).
inline int LeaveCheckedBenchFolder(const std::string& folder, bool wrong, const char* wrongSaid) {
  if (wrong) std::printf("%s\n", wrongSaid);
  const int exitCode = LeaveBenchFolder(folder, "error code", ErrorCode);
  return wrong ? 1 : exitCode;
}

// Registers run as the benchmark name, timed in milliseconds: each
// iteration calls it and keeps its result from being optimised away.
// Gives the benchmark for further settings (its iterations).
template <typename TRun>
benchmark::internal::Benchmark* RegisterTimedRun(const char* name, TRun run) {
  return benchmark::RegisterBenchmark(name, [run](benchmark::State& state) {
           for (auto _ : state) benchmark::DoNotOptimize(run());
         })->Unit(benchmark::kMillisecond);
}

// Registers run as the benchmark name, timed in milliseconds, with what
// its last call gave as the counter.
template <typename TRun>
benchmark::internal::Benchmark* RegisterCountedRun(const char* name, const char* counter, TRun run) {
  return benchmark::RegisterBenchmark(name, [run, counter](benchmark::State& state) {
           double last = 0;
           for (auto _ : state) last = double(run());
           state.counters[counter] = last;
         })->Unit(benchmark::kMillisecond);
}

// Copies the named files of the folder from into the bench folder; false
// (with what could not be copied said) where one is missing.
inline bool CopyBenchFiles(const std::string& from, const std::string& folder,
                           std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::error_code ec;
    std::filesystem::copy_file(from + "/" + name, folder + "/" + name, ec);
    if (ec) {
      std::printf("the file %s/%s cannot be copied\n", from.c_str(), name);
      return false;
    }
  }
  return true;
}

}  // namespace benchsupport
