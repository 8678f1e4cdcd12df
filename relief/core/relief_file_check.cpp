// The check of the current relief file.
#include "relief/core/relief_file_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"

namespace {

bool Within(float v, float bound) { return v >= -bound && v <= bound; }  // false for NaN
bool Positive(float v) { return v > 0.0f && std::isfinite(v); }
// Float sums of step x count carry rounding; the limits allow for it.
constexpr float kLimitSlack = 1.0001f;

}  // namespace

bool IsPlausibleReliefHeader(const TReliefHeader& h) {
  if (!Within(h.originX, kReliefOriginXYLimit) || !Within(h.originY, kReliefOriginXYLimit) ||
      !Within(h.originZ, kReliefOriginZLimit))
    return false;
  if (!Positive(h.stepX) || !Positive(h.stepY) || !Positive(h.zUnit)) return false;
  if (!ReliefWithinLimits(h)) return false;
  const double width = double(h.stepX) * std::max(int(h.cellsPerRow) - 1, 0);
  const double depth = double(h.stepY) * std::max(int(h.rows) - 1, 0);
  if (width > kReliefBoxXYLimit * kLimitSlack || depth > kReliefBoxXYLimit * kLimitSlack) return false;
  const double heightLimit = double(kReliefHeightLimit) * kLimitSlack;
  if (IsFloatRelief(h)) {
    // Float cells carry their heights; the stored range may be the repair
    // default, so only values that are not numbers count against the file.
    return std::isfinite(h.lowestHeight) && std::isfinite(h.highestHeight);
  }
  if (double(h.highestCell) * h.zUnit > heightLimit) return false;
  if (h.lowestCell != kNoHeightCell && double(h.lowestCell) * h.zUnit < -heightLimit) return false;
  return true;
}

std::string BrokenReliefFileName() {
  std::string name = "RELAR0.BAD";
  for (int n = 1; n < 100 && FileExistsPlain(name); ++n) name = "RELAR0_" + std::to_string(n) + ".BAD";
  return name;
}

bool CheckCurrentReliefFile() {
  const std::string& current = CurrentReliefName;
  const int64_t size = GetFileByteSizeQuiet(current);
  if (size <= 0) return true;
  TReliefHeader h;
  std::memset(&h, 0, sizeof h);
  bool plausible = false;
  if (size >= kReliefHeaderBytes) {
    plat::TPasFile f;
    plat::Assign(f, current);
    const int16_t keptError = QuietFileError;
    ResetFileQuiet(f, 1, 0);
    uint32_t count = 0;
    BlockReadQuiet(f, &h, sizeof h, count);
    CloseFileQuiet(f);
    QuietFileError = keptError;
    plausible = count == sizeof h && IsPlausibleReliefHeader(h);
  }
  if (plausible) return true;
  WriteJournalLine(kBrokenReliefJournalCode, kBrokenReliefJournalText);
  const std::string aside = BrokenReliefFileName();
  const int16_t keptError = QuietFileError;
  QuietFileError = 0;
  RenameFileQuiet(current, aside);
  const bool moved = QuietFileError == 0;
  QuietFileError = keptError;
  // A file that could not be renamed stays as it is: nothing is lost, and
  // the readers repair or refuse its header.
  if (!moved) return false;
  CreateEmptyFileQuiet(current);
  ShowTitledMessage(GetMessageText(kMsgBrokenReliefMoved, -39) + "\r\n" + aside);
  return false;
}
