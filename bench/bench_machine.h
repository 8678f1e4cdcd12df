// The machine record of the machine run benches.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_window.h"
#include "frame/param_file.h"
#include "machine/machine_settings.h"
#include "model/vector_records.h"
#include "platform/files.h"

namespace benchsupport {

// A folder made from pattern (as mkdtemp takes it) entered as the program
// folder of a machine run, with the headless window, a parameter image and
// a script that never runs out: the harness ends a program that runs on long
// after its script (the waits of the run move the virtual clock). Gives the
// folder's host path.
inline std::string EnterMachineRunFolder(const char* pattern) {
  setenv("TORV_VIDEO", "headless", 1);
  std::string made = pattern;
  if (mkdtemp(made.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  setenv("TORV_HOME", made.c_str(), 1);
  std::ofstream(made + "/script.txt") << "wait 86400000\nwait 86400000\n";
  setenv("TORV_SCRIPT", (made + "/script.txt").c_str(), 1);
  plat::SetCurrentFolder(plat::DosPathOf(made));
  OpenBenchWindow();
  if (ParamImage == nullptr) ParamImage = new TParameterImage{};
  return made;
}

// Makes r plain for a timed run: clamping position 1 at the origin without
// centring, the axis letters X, Y, Z, no work area check, no copies or
// repeats, no trace, feeds up to 10 m/min.
inline void MakeBenchRunMachine(TMachineRecord& r) {
  r.currentClampPosition = 1;
  r.clampPositions[0].x = r.clampPositions[0].y = r.clampPositions[0].z = 0.0f;
  r.clampPositions[0].centreX = r.clampPositions[0].centreY = 'N';
  r.axisLetterX = 'X';
  r.axisLetterY = 'Y';
  r.axisLetterZ = 'Z';
  r.workAreaCheck = 'N';
  r.copiesOn = 'N';
  r.repeatCount = 0;
  r.showTrace = 'N';
  r.maxFeed = 10.0f;
}

// The head of a moves job: one tool (clearance 0, depth ratio 1) and the
// start of a contour at (90, 50); the moves follow as 3D points.
inline std::vector<TVectorRecord> BenchMovesJobHead() {
  std::vector<TVectorRecord> r;
  r.push_back({1, 0, 0, 0});
  for (uint8_t t : {5, 6, 7, 150, 151, 152, 153, 154}) r.push_back({t, 0, 0, 0});
  r.push_back({155, 0, 0, 1.0f});
  r.push_back({156, 2.0f, 1.5f, 0.0f});
  r.push_back({157, 10000.0f, 0.0f, 1.0f});
  r.push_back({11, 90.0f, 50.0f, 0});
  return r;
}

// Writes the job of records r and its end to hostPath.
inline void WriteBenchJob(const std::string& hostPath, std::vector<TVectorRecord> r) {
  r.push_back({9, 0, 0, 0});
  std::ofstream out(hostPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(TVectorRecord)));
}

}  // namespace benchsupport
