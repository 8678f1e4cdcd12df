// A writer state for the NC output tests: default settings, the given
// dialect and its block numbering start and limit.
#pragma once

#include <memory>

#include "frame/param_file.h"
#include "machine/nc_blocks.h"
#include "machine/nc_settings.h"
#include "machine/nc_writer_state.h"

namespace nctest {

// A fresh zeroed parameter image in place of the program's, holding the
// NC settings' defaults (program folder C:\); returns those settings.
inline std::unique_ptr<TNcSettings> FreshNcSettingsImage() {
  delete ParamImage;
  ParamImage = new TParameterImage{};
  auto settings = std::make_unique<TNcSettings>();
  MakeNcSettingsDefaults(*settings, "C:\\");
  StoreNcSettings(*settings);
  return settings;
}

inline std::unique_ptr<TNcWriterState> MakeState(int dialect, int16_t numbering = 0) {
  auto st = std::make_unique<TNcWriterState>();
  MakeNcSettingsDefaults(st->Machine, "C:\\");
  st->Machine.BlockNumbering = numbering;
  SetNcRunDialect(*st, dialect);
  st->BlockNumber = GetNcBlockNumberStart(dialect);
  st->BlockNumberLimit = GetNcBlockNumberLimit(dialect);
  return st;
}

// The state the head and set-up blocks are written from: start position
// (5, 6), program "TEIL1", first contour at (12.5, 7.25), first tool 1
// ("STICHEL 30") at 18000 rpm with a clearance of 2 mm, two tools at
// stations 1 and 2.
inline std::unique_ptr<TNcWriterState> FirstToolState(int dialect) {
  auto st = MakeState(dialect, 0);
  st->Machine.CurrentDialect = static_cast<int16_t>(dialect);
  st->Machine.StartX = 5.0f;
  st->Machine.StartY = 6.0f;
  st->ProgramName = "TEIL1";
  st->FirstToolStation = 1;
  st->FirstToolSpeed = 18000.0f;
  st->FirstToolClearance = 2.0f;
  st->FirstToolName = "STICHEL 30  ";
  st->FirstContourStart = {11, 12.5f, 7.25f, 0.0f};
  st->ToolTable.assign(kNcToolTableSize, TToolRecord{});
  st->ToolTable[0].changeStation = 1;
  st->ToolTable[1].changeStation = 2;
  st->ToolCount = 2;
  return st;
}

// The buffered text (nothing flushed).
inline std::string Buffered(const TNcWriterState& st) {
  return std::string(reinterpret_cast<const char*>(st.OutBuffer), st.OutCount);
}

// The buffered blocks, each line end shown as "|".
inline std::string Lines(const TNcWriterState& st) {
  const std::string t = Buffered(st);
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t.compare(i, 2, "\r\n") == 0) {
      out += '|';
      ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

}  // namespace nctest
