// One input of the RLF and BFF relief readers, shared by the libFuzzer
// targets and the corpus replay test: the bytes are imported into the
// current relief "RELAR0.TMR" (RLF also into a float relief). What must
// hold: whatever the input, the current relief afterwards is empty, absent
// or holds exactly the rows and cells its header states, within the relief
// limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_files.h"

namespace fuzzinput {

struct TReliefImportRun {
  bool reached = false;  // the import wrote a relief with rows
  bool sound = true;
};

inline TReliefImportRun CheckImportedRelief() {
  TReliefImportRun run;
  const int64_t size = plat::FileSizeBytes(CurrentReliefName);
  if (size > kReliefHeaderBytes) {
    TReliefHeader h{};
    ReadReliefFileHeader(CurrentReliefName, h);
    run.reached = h.rows > 0;
    run.sound = ReliefWithinLimits(h) && size == ReliefFileBytes(h);
  }
  ErrorCode = 0;
  QuietFileError = 0;
  return run;
}

inline TReliefImportRun ReadRlfRelief(const uint8_t* data, size_t size) {
  plat::DeleteFileByName(CurrentReliefName);
  WriteInput("FUZZ.RLF", data, size);
  ConvertRlfToRelief("FUZZ.RLF", CurrentReliefName);
  ImportRlfReliefToFloat("FUZZ.RLF", "FUZZ.HRS");
  return CheckImportedRelief();
}

inline TReliefImportRun ReadBffRelief(const uint8_t* data, size_t size) {
  plat::DeleteFileByName(CurrentReliefName);
  WriteInput("FUZZ.BFF", data, size);
  ConvertBffToRelief("FUZZ.BFF", "From FUZZ.BFF");
  return CheckImportedRelief();
}

}  // namespace fuzzinput
