// ReadStlFile on a binary STL of 10^6 facets and on admesh's ASCII form of
// the same mesh, each beside `admesh -c` (read, no checks) reading the same
// file as a child process, in one run, round by round. Goal: at most 1x
// (wall and CPU time; the anchor's CPU is the child's).
//
// The mesh: a 500 x 1000 grid of quads over a wavy height field, two facets
// a quad. Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/quiet_files.h"
#include "model/stl_file.h"

namespace {

constexpr int kStlBenchColumns = 1000, kStlBenchRows = 500;
constexpr int64_t kStlBenchFacets = int64_t(2) * kStlBenchColumns * kStlBenchRows;

float StlBenchHeight(int i, int j) { return float(5.0 * std::sin(i * 0.05) * std::cos(j * 0.07)); }

// The binary mesh, written plainly: header, count, 50 bytes a facet.
bool WriteBinaryBenchMesh(const char* name) {
  FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return false;
  char header[80] = "bench grid";
  std::fwrite(header, 1, sizeof header, out);
  const uint32_t count = uint32_t(kStlBenchFacets);
  std::fwrite(&count, 4, 1, out);
  std::vector<uint8_t> facet(50, 0);
  auto put = [&](const float (*p)[3]) {
    memcpy(facet.data() + 12, p, 36);
    std::fwrite(facet.data(), 1, facet.size(), out);
  };
  for (int j = 0; j < kStlBenchRows; ++j) {
    for (int i = 0; i < kStlBenchColumns; ++i) {
      const float x0 = float(i) * 0.5f, x1 = x0 + 0.5f, y0 = float(j) * 0.5f, y1 = y0 + 0.5f;
      const float a[3][3] = {{x0, y0, StlBenchHeight(i, j)}, {x1, y0, StlBenchHeight(i + 1, j)},
                             {x1, y1, StlBenchHeight(i + 1, j + 1)}};
      const float b[3][3] = {{x0, y0, StlBenchHeight(i, j)}, {x1, y1, StlBenchHeight(i + 1, j + 1)},
                             {x0, y1, StlBenchHeight(i, j + 1)}};
      put(a);
      put(b);
    }
  }
  return std::fclose(out) == 0;
}

// Runs admesh with the arguments, its output to /dev/null; true on exit 0.
// cpuMs, when given, gets the child's user and system time.
bool RunAdmesh(const std::vector<std::string>& args, double* cpuMs = nullptr) {
  std::vector<const char*> argv = {"admesh"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp("admesh", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  const bool ended = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
  if (cpuMs != nullptr)
    *cpuMs = 1000.0 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Our read: the triangles written and the count of them, -1 on an error.
int64_t ReadStlForBench(const char* name) {
  TVectorExtentsPair extents{};
  std::string description;
  ReadStlFile(name, "BENCH.TRI", extents, 80, description);
  if (QuietFileError != 0) return -1;
  FILE* tri = std::fopen("BENCH.TRI", "rb");
  if (tri == nullptr) return -1;
  std::fseek(tri, 0, SEEK_END);
  const int64_t bytes = std::ftell(tri);
  std::fclose(tri);
  return bytes / int64_t(sizeof(TStlTriangleRecord));
}

// The anchor's wall times: the median of the rounds, or the best.
double AdmeshWallMs(const benchsupport::TPairedTimes& t, bool best) {
  std::vector<double> v;
  for (const benchsupport::TRunTimes& r : t.theirs) v.push_back(r.wallMs);
  return best ? *std::min_element(v.begin(), v.end()) : benchsupport::TPairedTimes::Median(v);
}

bool CompareOneForm(const char* label, const char* name) {
  // Rounds of one run each; the anchor's CPU time is the child's.
  benchsupport::TPairedTimes t;
  for (int round = 0; round < 5; ++round) {
    t.ours.push_back(benchsupport::TimeOnce([name] { return ReadStlForBench(name); }));
    double childCpu = 0;
    benchsupport::TRunTimes theirs = benchsupport::TimeOnce([&] { return RunAdmesh({"-c", name}, &childCpu); });
    theirs.cpuMs = childCpu;
    t.theirs.push_back(theirs);
  }
  std::printf("%s: ReadStlFile %.1f ms, admesh -c %.1f ms (median; best %.1f / %.1f)\n", label, t.MedianOurs(false),
              AdmeshWallMs(t, false), t.MinOurs(false), AdmeshWallMs(t, true));
  t.Print((std::string(label) + " ReadStlFile / admesh -c (goal <= 1)").c_str());
  const int64_t triangles = ReadStlForBench(name);
  std::printf("%s: triangles read %lld (expected %lld)\n", label, static_cast<long long>(triangles),
              static_cast<long long>(kStlBenchFacets));
  return triangles == kStlBenchFacets;
}

}  // namespace

int main() {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  if (!WriteBinaryBenchMesh("BENCH.STL") || !RunAdmesh({"-c", "-a", "BENCHA.STL", "BENCH.STL"})) {
    std::printf("the bench meshes could not be made (is admesh installed?)\n");
    return benchsupport::LeaveBenchFolder(folder, "setup error", 1);
  }
  const bool binaryRead = CompareOneForm("binary", "BENCH.STL");
  const bool asciiRead = CompareOneForm("ASCII", "BENCHA.STL");
  return benchsupport::LeaveBenchFolder(folder, "wrong triangle count", binaryRead && asciiRead ? 0 : 1);
}
