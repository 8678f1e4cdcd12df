// The check of the current relief file.
#include "relief/core/relief_file_check.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/codepage.h"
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

// --- repair of an opened relief -------------------------------------------------------------

namespace {

void AddRepair(TReliefRepairs& repairs, int16_t message) {
  if (std::find(repairs.messages.begin(), repairs.messages.end(), message) == repairs.messages.end())
    repairs.messages.push_back(message);
}

// The first n bytes of a file, raw; false when it holds fewer than n. The
// relief error word is left as it was.
bool ReadRawBytes(const std::string& name, void* into, uint32_t n) {
  const int16_t keptError = QuietFileError;
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, 1, 0);
  uint32_t count = 0;
  if (f.state >= plat::kFileInput) {
    BlockReadQuiet(f, into, n, count);
    CloseFileQuiet(f);
  }
  QuietFileError = keptError;
  return count == n;
}

}  // namespace

void ListReliefHeaderRepairs(const TReliefHeader& stored, TReliefRepairs& repairs) {
  TReliefHeader repaired = stored;
  const int16_t keptError = QuietFileError;  // the limits are not the repair's business here
  SanitizeReliefHeader(repaired);
  QuietFileError = keptError;
  const auto changed = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) != 0; };
  if (changed(stored.originX, repaired.originX) || changed(stored.originY, repaired.originY) ||
      changed(stored.originZ, repaired.originZ))
    AddRepair(repairs, kMsgRepairedOrigin);
  if (changed(stored.stepX, repaired.stepX)) AddRepair(repairs, kMsgRepairedStepX);
  if (changed(stored.stepY, repaired.stepY)) AddRepair(repairs, kMsgRepairedStepY);
  if (!IsFloatRelief(stored) && changed(stored.zUnit, repaired.zUnit)) AddRepair(repairs, kMsgRepairedZUnit);
}

void ListReliefFileRepairs(const std::string& name, TReliefRepairs& repairs) {
  TReliefHeader h;
  if (ReadRawBytes(name, &h, sizeof h)) ListReliefHeaderRepairs(h, repairs);
}

bool RepairReliefFileHeader(const std::string& name, TReliefRepairs& repairs) {
  TReliefHeader h;
  if (!ReadRawBytes(name, &h, sizeof h)) return false;
  if (!ReliefWithinLimits(h) || h.cellsPerRow == 0) return false;
  const int64_t rowBytes = int64_t(h.cellsPerRow) * ReliefCellBytes(h);
  assert(rowBytes > 0);
  const int64_t rowsHeld = (GetFileByteSizeQuiet(name) - kReliefHeaderBytes) / rowBytes;
  if (rowsHeld < 1 || h.rows == 0) return false;
  TReliefHeader r = h;
  ListReliefHeaderRepairs(h, repairs);
  TReliefHeader sanitized = h;
  const int16_t keptError = QuietFileError;
  SanitizeReliefHeader(sanitized);
  QuietFileError = keptError;
  r.originX = sanitized.originX;
  r.originY = sanitized.originY;
  r.originZ = sanitized.originZ;
  r.stepX = sanitized.stepX;
  r.stepY = sanitized.stepY;
  r.zUnit = sanitized.zUnit;
  if (rowsHeld < h.rows) {
    r.rows = uint16_t(rowsHeld);
    repairs.rowsKept = int32_t(rowsHeld);
    AddRepair(repairs, kMsgRepairedRows);
  }
  if (!IsFloatRelief(h) && h.highestCell < h.lowestCell) {
    // The range over every cell of the rows kept, no-height cells counting
    // like any value, as the rescan of the height range takes it.
    std::vector<int16_t> row(h.cellsPerRow);
    int16_t lowest = 32767, highest = -32768;
    const int16_t keptError = QuietFileError;
    plat::TPasFile f;
    plat::Assign(f, name);
    ResetFileQuiet(f, 2, 0);
    if (f.state >= plat::kFileInput) {
      plat::Seek(f, kReliefHeaderBytes / 2);
      plat::IoResult();
      for (int i = 0; i < r.rows; ++i) {
        uint32_t count = 0;
        BlockReadQuiet(f, row.data(), h.cellsPerRow, count);
        if (count != h.cellsPerRow) break;
        for (int16_t v : row) {
          lowest = std::min(lowest, v);
          highest = std::max(highest, v);
        }
      }
      CloseFileQuiet(f);
    }
    QuietFileError = keptError;
    SetReliefCellRange(r, lowest, highest);
    AddRepair(repairs, kMsgRepairedRange);
  }
  if (std::memcmp(&r, &h, sizeof r) != 0) {
    const int16_t keptError = QuietFileError;
    QuietFileError = 0;
    WriteReliefFileHeader(name, r);
    QuietFileError = keptError;
  }
  return true;
}

void ShowReliefRepairs(const std::string& shownName, const TReliefRepairs& repairs) {
  if (repairs.messages.empty()) return;
  std::string text = GetMessageText(kMsgReliefRepaired, -39) + "\r\n" + shownName;
  for (int16_t m : repairs.messages) {
    text += "\r\n" + GetMessageText(m, -39);
    if (m == kMsgRepairedRows) text += " " + std::to_string(repairs.rowsKept);
  }
  ConvertOemStringToAnsi(text);  // the box shows the Windows code page
  ShowTitledMessage(text);
}
