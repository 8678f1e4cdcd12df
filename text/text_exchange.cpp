// The texts of a text job as a plain text file; see text_exchange.h.
#include "text/text_exchange.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/defaults.h"
#include "frame/system_services.h"
#include "frame/text_records.h"
#include "frame/whole_file_save.h"
#include "frame/program_state.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "ui/text_files.h"

namespace {

constexpr uint8_t kEmptyLineMark = 1;  // the text of a line left empty in the exchange

// A text that stands for an empty line: the single code 1 or a single blank.
bool IsEmptyLineMark(const std::string& text) {
  return text.size() == 1 && (text[0] == char(kEmptyLineMark) || text[0] == ' ');
}

std::string TextOf(const TTextParams& params) {
  const int n = std::min<int>(params.text[0], kTextMaxChars);
  return std::string(reinterpret_cast<const char*>(params.text + 1), size_t(n));
}

void SetTextOf(TTextParams& params, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), kTextMaxChars);
  params.text[0] = uint8_t(n);
  memcpy(params.text + 1, text.data(), n);
}

// The length of the line number in front of a line: three digits and ":",
// or, for the lines from 1000 on, four digits (not starting with 0) and ":".
size_t LineNumberPrefix(const std::string& line) {
  auto digits = [&](size_t from, size_t n) {
    for (size_t i = from; i < from + n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    return true;
  };
  if (line.size() >= 4 && digits(0, 3) && line[3] == ':') return 4;
  if (line.size() >= 5 && line[0] != '0' && digits(0, 4) && line[4] == ':') return 5;
  return 0;
}

// The records of which at least the parameters are in a job file of size bytes.
int32_t RecordsInFile(int64_t size) {
  if (size < kTextJobHeadBytes + kTextParamsBytes) return 0;
  return int32_t(std::min<int64_t>((size - kTextJobHeadBytes - kTextParamsBytes) / kTextLineBytes + 1, kMaxTextLines));
}

// The template one line spacing lower.
void MoveDownOneLine(TTextParams& params) {
  const double s = params.lineSpacing, h = params.height;
  const double y = s >= 0 ? params.y - h * s / 10.0 : params.y - h + s;
  if (std::isfinite(y) && std::fabs(y) <= 1e30) params.y = float(y);
}

// Far above any job (4000 lines are under 1 MB): a file beyond it is no job
// to hold in memory.
constexpr int64_t kJobBytesMost = int64_t(1) << 28;

// The whole job file; an absent file is empty. False when it is there but
// cannot be read whole (the checked layer has told why).
bool ReadJobBytes(const std::string& name, std::string& bytes) {
  bytes.clear();
  if (!TestPlainFileExists(name)) return true;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  if (f.state < plat::kFileInput) return false;
  const int64_t size = GetFileSizeChecked(f);
  bool whole = size >= 0 && size <= kJobBytesMost;
  if (whole) {
    bytes.resize(size_t(size));
    whole = size == 0 || ReadBlockLongChecked(f, bytes.data(), int32_t(size)) == int32_t(size);
  }
  CloseFileChecked(f);
  return whole && ErrorCode == 0;
}

// The temporary of a job's rewrite: "HS01.TMP" -> "HS01.$$$" (a work file's,
// which no start offers).
std::string JobTempName(const std::string& job) {
  const size_t dot = job.find_last_of('.');
  const size_t slash = job.find_last_of("\\/");
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? job.substr(0, dot) : job) + ".$$$";
}

}  // namespace

void ConvertDosTextToWin(std::string& text) {
  for (char& c : text) c = char(MapOemCharToAnsi(uint8_t(c)));
}

void ConvertWinTextToDos(std::string& text) {
  for (char& c : text) c = char(MapAnsiCharToOem(uint8_t(c)));
}

bool ExportTextLinesToText(const std::string& jobFile, bool numbered, int32_t& count) {
  count = 0;
  std::string out;
  if (TestPlainFileExists(jobFile)) {
    TFileRec job;
    AssignFileChecked(job, jobFile);
    ResetFileChecked(job, 1, 0);
    if (job.state >= plat::kFileInput) {
      TTextJobHead head;
      if (GetFileSizeChecked(job) > kTextJobHeadBytes &&
          ReadBlockChecked(job, &head, kTextJobHeadBytes) == kTextJobHeadBytes) {
        for (int32_t i = 1; i <= head.lineCount; ++i) {
          TTextLine line;
          if (ReadBlockChecked(job, &line.params, kTextParamsBytes) != kTextParamsBytes) break;
          const bool complete = ReadBlockChecked(job, &line.placement, kTextPlacementBytes) == kTextPlacementBytes;
          // A line end inside a text would split it into two lines of the
          // file; the codes 10 and 13 draw nothing, so they are left out.
          std::string text;
          for (char c : TextOf(line.params))
            if (c != '\r' && c != '\n') text += c;
          if (IsEmptyLineMark(text)) text.clear();
          ConvertDosTextToWin(text);
          if (numbered) {
            char number[16];
            snprintf(number, sizeof number, "%03d:", int(i));
            text = number + text;
          }
          out += text + "\r\n";
          ++count;
          if (!complete) break;
        }
      }
      CloseFileChecked(job);
    }
  }
  // Written aside and put in place whole: a reader of the file never finds
  // it cut. A work file: nothing forced onto the disk, nothing offered at
  // the next start.
  TWholeFileSave save;
  save.durable = false;
  bool saved = BeginWholeFileSave(save, kTextExchangeFileName, kTextExchangeTempName);
  if (saved && !out.empty()) saved = PutWholeFileBytes(save, out.data(), uint32_t(out.size()));
  saved = saved && FinishWholeFileSave(save, true);
  if (!saved) {
    count = 0;
    ShowWholeFileSaveFailure(save);
  }
  return saved;
}

void ImportTextLinesFromText(const std::string& jobFile, bool cut, bool stripNumbers, int32_t first,
                             int32_t last) {
  if (!TestPlainFileExists(kTextExchangeFileName)) return;
  TFileRec in;
  AssignFileChecked(in, kTextExchangeFileName);
  if (ResetTextChecked(in) == 0) return;
  const TErrorCode errorBefore = ErrorCode;
  ErrorCode = 0;

  // The job is changed in memory and put back whole: a read or a write that
  // fails half-way leaves the job as it was, never cut after the lines that
  // came through.
  std::string job;
  if (!ReadJobBytes(jobFile, job)) {
    CloseFileChecked(in);
    return;
  }
  bool writeHead = false;
  if (job.size() < size_t(kTextJobHeadBytes)) {
    InitTextJobHead(TextJobHead);
    TextJobHead.lineCount = 0;
    job.assign(reinterpret_cast<const char*>(&TextJobHead), kTextJobHeadBytes);
  } else {
    std::memcpy(&TextJobHead, job.data(), kTextJobHeadBytes);
    // A count the file does not hold (or above the limit) would address
    // records that are not there: only the records present count.
    const int16_t held = int16_t(std::clamp<int32_t>(TextJobHead.lineCount, 0, RecordsInFile(int64_t(job.size()))));
    writeHead = held != TextJobHead.lineCount;
    TextJobHead.lineCount = held;
  }
  const int32_t oldCount = TextJobHead.lineCount;
  const TTextJobHead headRead = TextJobHead;  // the job's head while it stays as it is

  TTextParams params;
  MakeDefaultTextParams(params);
  TTextPlacement placement;
  ClearTextPlacement(placement);

  // At most 4000 lines: the last index is 3999. A range starting beyond
  // the job starts at its end, so that no gap of missing records arises.
  last = std::min<int32_t>(last, kMaxTextLines - 1);
  int32_t n = std::clamp<int32_t>(first, 0, oldCount);
  bool appended = false;
  while (n <= last) {
    const size_t offset = size_t(kTextJobHeadBytes) + size_t(TextLineFileOffset(int16_t(n)));
    const bool append = n >= TextJobHead.lineCount;
    if (append) RepairTextParams(params);  // the line before, already moved down
    else if (offset + kTextParamsBytes <= job.size()) std::memcpy(&params, job.data() + offset, kTextParamsBytes);

    std::string text = " ";
    if (!plat::EofText(in)) {
      ReadLineChecked(in, text, 255);
      if (ErrorCode != 0) break;
      if (stripNumbers) {
        text.erase(0, LineNumberPrefix(text));
        if (text.empty()) text = std::string(1, char(kEmptyLineMark));
      }
      ConvertWinTextToDos(text);
    }

    if (!text.empty()) {
      SetTextOf(params, text);
      // A file that ends before the record (a last record cut to its
      // parameters) is filled up with zero bytes first.
      if (job.size() < offset) {
        if (offset - job.size() > size_t(kTextLineBytes)) break;
        job.resize(offset, '\0');
      }
      if (job.size() < offset + kTextLineBytes) job.resize(offset + kTextLineBytes, '\0');
      std::memcpy(job.data() + offset, &params, kTextParamsBytes);
      std::memcpy(job.data() + offset + kTextParamsBytes, &placement, kTextPlacementBytes);
      if (append) {
        ++TextJobHead.lineCount;
        appended = true;
      }
      MoveDownOneLine(params);
      ++n;
    }
    if ((cut || n >= TextJobHead.lineCount) && plat::EofText(in)) break;
  }
  CloseFileChecked(in);
  if (ErrorCode != 0) {
    // The exchange file could not be read to its end: nothing is taken.
    TextJobHead = headRead;
    return;
  }

  if (cut) {
    const size_t end = size_t(kTextJobHeadBytes) + size_t(n) * kTextLineBytes;
    if (end < job.size()) job.resize(end);
  }
  if (n > oldCount || (cut && (appended || n != oldCount))) {
    TextJobHead.lineCount = int16_t(n);
    writeHead = true;
  }
  if (writeHead) std::memcpy(job.data(), &TextJobHead, kTextJobHeadBytes);
  TWholeFileSave save;
  save.durable = false;  // a work file
  bool saved = BeginWholeFileSave(save, jobFile, JobTempName(jobFile));
  saved = saved && PutWholeFileBytes(save, job.data(), uint32_t(job.size()));
  saved = saved && FinishWholeFileSave(save, true);
  if (!saved) {
    TextJobHead = headRead;
    ShowWholeFileSaveFailure(save);
    return;
  }
  ErrorCode = errorBefore;
}

bool EditTextLinesAsText(bool numbered) {
  int32_t count = 0;
  if (!ExportTextLinesToText(kTextJobFileName, numbered, count)) return false;
  const bool modified = EditTextFileSized(75, count, ProgramFolderName + kTextExchangeFileName);
  if (modified) ImportTextLinesFromText(kTextJobFileName, true, numbered, 0, kTextExchangeLinesMax - 1);
  return modified;
}
