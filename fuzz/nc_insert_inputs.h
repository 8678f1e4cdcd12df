// One input of the NC insert files ("ErgaenzKopf.PGM", "Zyklus.PGM",
// "ErgaenzStart.DIN", ...), shared by the libFuzzer target and the replay
// test: the bytes are the insert file, copied into an NC program of
// dialect 0 with each kind of block numbering (none, every block, every
// tenth number). What must hold: the program is whole lines, each ended by
// CR LF and holding no CR or LF of its own, at most the block length plus
// its number; there are no more blocks than lines in the file and the
// writer never fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_inputs.h"
#include "machine/nc_blocks.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "machine/nc_writer_state.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TNcInsertRun {
  int blocks = 0;  // blocks of the last numbering
  bool sound = true;
};

// Lines of the insert file as the text reader splits them (CR, LF or CR LF).
inline size_t CountInsertLines(const uint8_t* data, size_t size) {
  size_t lines = size > 0 ? 1 : 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' || (data[i] == '\r' && !(i + 1 < size && data[i + 1] == '\n'))) ++lines;
  }
  return lines;
}

inline TNcInsertRun CopyNcInsert(const uint8_t* data, size_t size) {
  TNcInsertRun run;
  WriteInput("FUZZ.PGM", data, size);
  const size_t lines = CountInsertLines(data, size);
  for (int16_t numbering : {0, 1, 3}) {
    auto st = std::make_unique<TNcWriterState>();
    MakeNcSettingsDefaults(st->Machine, "C:\\");
    st->Machine.BlockNumbering = numbering;
    SetNcRunDialect(*st, 0);
    st->BlockNumber = GetNcBlockNumberStart(0);
    st->BlockNumberLimit = GetNcBlockNumberLimit(0);
    plat::Assign(st->OutFile, "FUZZOUT.NC");
    plat::Rewrite(st->OutFile, 1);
    if (plat::IoResult() != 0) return run;
    CopyInsertFile(*st, "FUZZ.PGM");
    FlushNcBuffer(*st);
    plat::Close(st->OutFile);
    plat::IoResult();
    if (st->WriteFailed != 0) run.sound = false;
    const std::string out = ReadScratchFile("FUZZOUT.NC");
    run.blocks = 0;
    size_t start = 0;
    while (start < out.size()) {
      const size_t end = out.find("\r\n", start);
      if (end == std::string::npos) {
        run.sound = false;  // a block without its line end
        break;
      }
      const std::string block = out.substr(start, end - start);
      if (block.find_first_of("\r\n") != std::string::npos || block.size() > 255 + 12) run.sound = false;
      ++run.blocks;
      start = end + 2;
    }
    if (size_t(run.blocks) > lines) run.sound = false;
    ErrorCode = 0;
  }
  return run;
}

}  // namespace fuzzinput
