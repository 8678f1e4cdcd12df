// The silent default of what the NC writer shows and asks.
#include "machine/nc_preview.h"

// Builds a set of hooks that ignore their arguments and show nothing; those that must answer
// return a constant, so a run never waits for a user.
TNcPreview NcSilentPreview() {
  TNcPreview p;
  p.Begin = [] {};
  p.MoveTo = [](float, float) {};
  p.LineTo = [](float, float) {};
  p.ArcEnd = [](float, float) {};
  p.SisterTool = [](float, float, int32_t) {};
  p.Notice = [](const std::string&) {};
  p.StopAsked = [] { return true; };
  p.Question = [](int16_t, int16_t) -> uint8_t { return 0; };
  p.ProgramNotes = [](const std::string&) {};
  p.TurnedJobBegins = [](bool, const TExtentsPair&) {};
  p.TurnedJobPen = [](int16_t) {};
  p.RunStarts = [] {};
  p.JobCheck = [](int16_t) {};
  // The byte passed by reference keeps the caller's value.
  p.ToolChanger = [](uint8_t&) { return false; };
  p.SaveFailed = [](const TWholeFileSave&) {};
  p.RunEnded = [](bool, const std::string&) {};
  return p;
}

// Filled during static initialization, so initializers of globals in other source files cannot
// rely on it.
TNcPreview NcPreview = NcSilentPreview();
