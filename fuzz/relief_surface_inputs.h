// One input of the relief surface writers and of the scanner reader, shared
// by the libFuzzer targets and the corpus replay test.
//   RunReliefSurfaceWriters: the bytes become "FUZZ.TMR" (seeds of the
//   relief file target), written as plain, connected and closed STL, DXF
//   faces, VDA patches, the grid DXF and scanner data. What must hold: each
//   STL holds exactly its facet count's facets, each text ends with its end
//   group or line; nothing reads or writes past a buffer.
//   ReadScannerText: the bytes become "FUZZ.DAT", read into "FUZZ.TMR".
//   What must hold: the reader ends with an error code, or the relief holds
//   exactly the rows and cells its header states within the limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "platform/files.h"
#include "relief/machining/relief_grid_dxf.h"
#include "relief/machining/relief_surface_export.h"
#include "relief/machining/relief_vda_export.h"
#include "relief/machining/scanner_height_data.h"

namespace fuzzinput {

struct TSurfaceFuzzRun {
  int written = 0;  // files written (or relief read)
  bool sound = true;
};

// Reliefs that state more cells than this are left alone: the writers take
// time in proportion to the cells.
constexpr int64_t kFuzzSurfaceCellLimit = int64_t(1) << 16;

inline bool EndsWith(const std::vector<uint8_t>& bytes, const std::string& tail) {
  return bytes.size() >= tail.size() && std::memcmp(bytes.data() + bytes.size() - tail.size(), tail.data(), tail.size()) == 0;
}

inline TSurfaceFuzzRun RunReliefSurfaceWriters(const uint8_t* data, size_t size) {
  TSurfaceFuzzRun run;
  WriteInput("FUZZ.TMR", data, size);
  TReliefHeader h{};
  if (size >= sizeof h) std::memcpy(&h, data, sizeof h);
  if (int64_t(h.rows) * h.cellsPerRow > kFuzzSurfaceCellLimit) return run;
  TReliefExportGrid g;
  if (LoadReliefForExport("FUZZ.TMR", g)) {
    const float tolerance = size > 0 && (data[size - 1] & 1) ? 0.5f : 0.01f;
    for (uint8_t format : {kReliefExportStl, kReliefExportStlConnected, kReliefExportStlClosed, kReliefExportDxf}) {
      std::vector<uint8_t> bytes;
      const uint32_t n = BuildReliefFacetBytes(g, kReliefExportBlocks, format, tolerance, bytes, nullptr);
      ++run.written;
      if (format == kReliefExportDxf) {
        if (!EndsWith(bytes, "0\r\nENDSEC\r\n0\r\nEOF\r\n")) run.sound = false;
      } else {
        uint32_t count = 0;
        std::memcpy(&count, bytes.data() + 80, 4);
        if (count != n || bytes.size() != kStlHeadBytes + size_t(n) * kStlFacetBytes) run.sound = false;
      }
    }
    std::string vda;
    BuildVdaPatchBytes(g, TVdaSender{}, "T", "D", tolerance, vda, nullptr);
    ++run.written;
    if (vda.size() % kVdaLineBytes != 0 || vda.find("VDADAT    = END") == std::string::npos) run.sound = false;
  }
  if (WriteReliefGridDxf("FUZZ.TMR", "GRID.DXF")) {
    std::vector<uint8_t> bytes;
    ++run.written;
    if (!plat::ReadWholeFile("GRID.DXF", bytes, uint64_t(1) << 30) || !EndsWith(bytes, "0\r\nENDSEC\r\n0\r\nEOF\r\n"))
      run.sound = false;
    plat::DeleteFileByName("GRID.DXF");
  }
  if (WriteScannerFile("FUZZ.TMR", "FUZZ.DAT")) {
    ++run.written;
    plat::DeleteFileByName("FUZZ.DAT");
  }
  ErrorCode = 0;
  return run;
}

inline TSurfaceFuzzRun ReadScannerText(const uint8_t* data, size_t size) {
  TSurfaceFuzzRun run;
  WriteInput("FUZZ.DAT", data, size);
  plat::DeleteFileByName("FUZZ.TMR");
  ReadScannerFile("FUZZ.DAT", "FUZZ.TMR");
  if (ErrorCode == 0) {
    std::vector<uint8_t> bytes;
    TReliefHeader h{};
    if (!plat::ReadWholeFile("FUZZ.TMR", bytes, uint64_t(1) << 32) || bytes.size() < sizeof h) {
      run.sound = false;
    } else {
      std::memcpy(&h, bytes.data(), sizeof h);
      ++run.written;
      run.sound = ReliefWithinLimits(h) && h.rows > 0 && h.cellsPerRow > 0 &&
                  int64_t(bytes.size()) == ReliefFileBytes(h) && h.lowestCell == 0 && h.highestCell >= 0;
    }
  }
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
