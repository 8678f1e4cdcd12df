// STL meshes read into triangle files.
//
// Sections: byte source and lines; form test; ASCII reading; binary
// reading; the triangle file.
#include "model/stl_file.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "platform/files.h"

namespace {

// --- byte source and lines ---------------------------------------------------------

constexpr size_t kStlReadBlock = 1 << 16;
constexpr size_t kStlLineMax = 255;
constexpr int64_t kStlPollEvery = 4096;  // facets or lines between two Esc polls

// The STL file read forward in blocks through the quiet file layer.
class TStlByteSource {
 public:
  explicit TStlByteSource(const std::string& name) : buffer_(kStlReadBlock) {
    plat::Assign(file_, name);
    // A failure left from an earlier file must not read as this file's.
    QuietFileError = 0;
    int64_t bytes = 0;
    if (!OpenExistingToReadQuiet(file_, 1, bytes)) {
      if (QuietFileError == 0) QuietFileError = 1001;
      return;
    }
    open_ = true;
    size_ = bytes;
  }
  ~TStlByteSource() {
    if (open_) CloseFileQuiet(file_);
  }
  TStlByteSource(const TStlByteSource&) = delete;
  TStlByteSource& operator=(const TStlByteSource&) = delete;

  bool Open() const { return open_; }
  int64_t Size() const { return size_; }
  int64_t Consumed() const { return consumed_; }

  // Up to n bytes into out; fewer only at the end of the file or on a
  // failed read.
  size_t Read(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
      if (used_ >= have_ && !Fill()) break;
      const size_t k = std::min(n - done, have_ - used_);
      memcpy(out + done, buffer_.data() + used_, k);
      used_ += k;
      done += k;
    }
    consumed_ += int64_t(done);
    return done;
  }

  // One line: ends at a line feed or after 255 characters; carriage
  // returns are dropped. False at the end of the file.
  bool Line(std::string& line) {
    line.clear();
    bool any = false;
    while (line.size() < kStlLineMax) {
      if (used_ >= have_ && !Fill()) return any;
      const char c = char(buffer_[used_++]);
      ++consumed_;
      any = true;
      if (c == '\n') return true;
      if (c != '\r') line += c;
    }
    return true;
  }

  void Rewind() {
    plat::Seek(file_, 0);
    if (plat::IoResult() != 0) failed_ = true;
    have_ = used_ = 0;
    consumed_ = 0;
  }

 private:
  bool Fill() {
    if (failed_ || !open_) return false;
    uint32_t count = 0;
    BlockReadQuiet(file_, buffer_.data(), uint32_t(kStlReadBlock), count);
    if (QuietFileError != 0) failed_ = true;
    assert(count <= kStlReadBlock);
    have_ = count;
    used_ = 0;
    return count > 0;
  }

  plat::TPasFile file_{};
  std::vector<uint8_t> buffer_;
  size_t have_ = 0, used_ = 0;
  int64_t size_ = 0, consumed_ = 0;
  bool open_ = false, failed_ = false;
};

bool IsStlBlank(char c) { return c == ' ' || c == '\t'; }

// The line from its first non-blank character.
const char* StlTrimmed(const std::string& line, size_t& length) {
  size_t i = 0;
  while (i < line.size() && IsStlBlank(line[i])) ++i;
  length = line.size() - i;
  return line.data() + i;
}

// Whether the text starts with the keyword (upper case), in any case.
bool StlKeyword(const char* text, size_t length, const char* keyword) {
  const size_t n = strlen(keyword);
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (char(std::toupper(static_cast<unsigned char>(text[i]))) != keyword[i]) return false;
  return true;
}

// --- form test ---------------------------------------------------------------------------

bool StlSizeIsBinary(TStlByteSource& source) {
  if (source.Size() < kStlBinaryHeader) return false;
  uint8_t head[kStlBinaryHeader];
  const bool whole = source.Read(head, sizeof head) == sizeof head;
  source.Rewind();
  if (!whole) return false;
  uint32_t count = 0;
  memcpy(&count, head + 80, 4);
  return source.Size() == kStlBinaryHeader + int64_t(kStlBinaryFacet) * count;
}

bool StlLooksAscii(TStlByteSource& source) {
  if (StlSizeIsBinary(source)) return false;
  std::string line;
  size_t n = 0;
  bool ascii = false;
  if (source.Line(line)) {
    const char* t = StlTrimmed(line, n);
    if (StlKeyword(t, n, "SOLID")) {
      // The next line that holds anything decides: a blank line between
      // the solid line and the first facet does not make text binary.
      while (source.Line(line)) {
        t = StlTrimmed(line, n);
        if (n == 0) continue;
        ascii = StlKeyword(t, n, "FACET NORMAL") || StlKeyword(t, n, "ENDSOLID");
        break;
      }
    }
  }
  source.Rewind();
  return ascii;
}

bool StlVertexSound(const float* v) {
  for (int i = 0; i < 9; ++i)
    if (!(std::fabs(double(v[i])) <= kStlCoordinateLimit)) return false;
  return true;
}

// --- ASCII reading -------------------------------------------------------------------------

bool IsStlNumeric(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// The three numbers of a VERTEX line (text after the keyword) into xyz: each
// a run of numeric characters after the non-numeric ones before it; the
// character after a run is passed over. A run that is no number leaves it
// and the following ones at 0 and ends the line.
void ParseStlVertex(const char* text, size_t length, float* xyz) {
  xyz[0] = xyz[1] = xyz[2] = 0;
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    while (i + 1 < length && !IsStlNumeric(text[i])) ++i;
    size_t j = i;
    while (j < length && IsStlNumeric(text[j])) ++j;
    const char* first = text + i;
    if (first < text + j && *first == '+') ++first;  // from_chars takes no plus sign
    double value = 0;
    const auto [end, error] = std::from_chars(first, text + j, value);
    if (j == i || error != std::errc() || end != text + j) return;
    xyz[k] = float(value);
    i = std::min(j + 1, length);
  }
}

void ReadAsciiStl(TStlByteSource& source, TStlTriangleSink& sink, TStlScanInfo& info, bool progress,
                  bool (*abortPoll)()) {
  std::string line;
  float v[9] = {};
  int slot = 0;  // 0 outside a loop, 1..3 the next vertex, 4 the triangle complete
  bool ended = false;
  for (int64_t n = 1; source.Line(line); ++n) {
    if (progress && n % kStlPollEvery == 0) UpdateProgressBar(int32_t(source.Consumed() >> 10));
    size_t length = 0;
    const char* t = StlTrimmed(line, length);
    if (StlKeyword(t, length, "VERTEX")) {
      if (slot >= 1 && slot <= 3) {
        ParseStlVertex(t + 6, length - 6, v + 3 * (slot - 1));
        if (slot++ == 3) {
          if (StlVertexSound(v)) {
            sink.Take(v);
            ++info.triangles;
          } else {
            ++info.skipped;
          }
        }
      }
    } else if (StlKeyword(t, length, "OUTER LOOP")) {
      slot = 1;
    } else if (StlKeyword(t, length, "ENDLOOP")) {
      slot = 0;
    } else if (StlKeyword(t, length, "ENDSOLID")) {
      ended = true;
      break;
    } else if (StlKeyword(t, length, "SOLID")) {
      info.title.assign(t, length);
    }
    if (abortPoll != nullptr && n % kStlPollEvery == 0 && abortPoll()) {
      info.aborted = true;
      break;
    }
  }
  // A file that stops inside a loop, or without its "endsolid", is cut.
  info.cut = !info.aborted && (!ended || (slot >= 1 && slot <= 3));
}

// --- binary reading ------------------------------------------------------------------------

void ReadBinaryStl(TStlByteSource& source, TStlTriangleSink& sink, TStlScanInfo& info, bool progress,
                   bool (*abortPoll)()) {
  uint8_t head[kStlBinaryHeader];
  if (source.Read(head, sizeof head) != sizeof head) {
    info.cut = true;  // not even the head
    return;
  }
  const uint8_t* zero = static_cast<const uint8_t*>(memchr(head, 0, 80));
  info.title.assign(reinterpret_cast<const char*>(head), zero == nullptr ? 80 : size_t(zero - head));
  memcpy(&info.declaredFacets, head + 80, 4);
  info.facetsHeld = (source.Size() - kStlBinaryHeader) / kStlBinaryFacet;
  info.cut = (source.Size() - kStlBinaryHeader) % kStlBinaryFacet != 0 && info.facetsHeld < info.declaredFacets;
  constexpr size_t kFacetsPerBlock = 1024;
  std::vector<uint8_t> block(kFacetsPerBlock * kStlBinaryFacet);
  for (int64_t done = 0; done < int64_t(info.declaredFacets);) {
    const size_t want = size_t(std::min<int64_t>(kFacetsPerBlock, int64_t(info.declaredFacets) - done));
    const size_t got = source.Read(block.data(), want * kStlBinaryFacet) / kStlBinaryFacet;
    for (size_t i = 0; i < got; ++i) {
      float v[9];
      memcpy(v, &block[i * kStlBinaryFacet + 12], sizeof v);
      if (StlVertexSound(v)) {
        sink.Take(v);
        ++info.triangles;
      } else {
        ++info.skipped;
      }
    }
    done += int64_t(got);
    if (got < want) break;  // the file holds fewer facets than announced
    if (progress) UpdateProgressBar(int32_t(source.Consumed() >> 10));
    if (abortPoll != nullptr && done % kStlPollEvery < int64_t(kFacetsPerBlock) && abortPoll()) {
      info.aborted = true;
      break;
    }
  }
}

// --- the triangle file ---------------------------------------------------------------------

// Buffers triangles as records, widens the extents, writes full blocks.
class TStlTriangleWriter final : public TStlTriangleSink {
 public:
  TStlTriangleWriter(const std::string& name, TVectorExtentsPair& extents) : extents_(extents) {
    buffer_.reserve(kStlTriangleBuffer);
    plat::Assign(file_, name);
    RewriteFileQuiet(file_, sizeof(TStlTriangleRecord));
    open_ = QuietFileError == 0;
  }
  ~TStlTriangleWriter() { Close(); }
  TStlTriangleWriter(const TStlTriangleWriter&) = delete;
  TStlTriangleWriter& operator=(const TStlTriangleWriter&) = delete;

  bool Open() const { return open_; }

  void Take(const float* v) override {
    TStlTriangleRecord r;
    for (int p = 0; p < 3; ++p) {
      r.corner[p] = TVectorRecord{kRec3DPoint, v[3 * p], v[3 * p + 1], v[3 * p + 2]};
      // Packed record fields are read and written by value, never bound to references.
      extents_.minCorner.x = Lower(extents_.minCorner.x, v[3 * p]);
      extents_.minCorner.y = Lower(extents_.minCorner.y, v[3 * p + 1]);
      extents_.minCorner.z = Lower(extents_.minCorner.z, v[3 * p + 2]);
      extents_.maxCorner.x = Higher(extents_.maxCorner.x, v[3 * p]);
      extents_.maxCorner.y = Higher(extents_.maxCorner.y, v[3 * p + 1]);
      extents_.maxCorner.z = Higher(extents_.maxCorner.z, v[3 * p + 2]);
    }
    if (buffer_.size() >= size_t(kStlTriangleBuffer)) Flush();
    buffer_.push_back(r);
  }

  void Close() {
    if (!open_) return;
    Flush();
    const int16_t kept = QuietFileError;
    CloseFileQuiet(file_);
    if (kept != 0) QuietFileError = kept;
    open_ = false;
  }

 private:
  // A value not at or above the minimum becomes it.
  static float Lower(float low, float value) { return value >= low ? low : value; }
  static float Higher(float high, float value) { return value > high ? value : high; }
  void Flush() {
    if (buffer_.empty()) return;
    uint32_t count = 0;
    if (QuietFileError == 0 || QuietFileError == 1) {
      const int16_t kept = QuietFileError;
      QuietFileError = 0;
      BlockWriteQuiet(file_, buffer_.data(), uint32_t(buffer_.size()), count);
      if (QuietFileError == 0 && count != buffer_.size()) QuietFileError = 1011;
      if (QuietFileError == 0) QuietFileError = kept;
    }
    buffer_.clear();
  }

  TVectorExtentsPair& extents_;
  std::vector<TStlTriangleRecord> buffer_;
  plat::TPasFile file_{};
  bool open_ = false;
};

}  // namespace

bool IsAsciiStlFile(const std::string& name) {
  const int16_t kept = QuietFileError;
  TStlByteSource source(name);
  const bool ascii = source.Open() && StlLooksAscii(source);
  QuietFileError = kept;
  return ascii;
}

bool ScanStlFile(const std::string& name, TStlTriangleSink& sink, TStlScanInfo& info, bool progress,
                 bool (*abortPoll)()) {
  info = TStlScanInfo{};
  TStlByteSource source(name);
  if (!source.Open()) return false;
  info.ascii = StlLooksAscii(source);
  progress = progress && source.Size() >= kStlProgressFileSize;
  if (progress) StartProgressBar(int32_t(std::min<int64_t>(source.Size() >> 10, INT32_MAX)));
  if (info.ascii) {
    ReadAsciiStl(source, sink, info, progress, abortPoll);
  } else {
    ReadBinaryStl(source, sink, info, progress, abortPoll);
  }
  return true;
}

std::string DescribeStlScan(const TStlScanInfo& info) {
  std::string text = info.ascii ? "STL - ASCII " + info.title
                                : "STL - Bin\x84r " + std::to_string(info.declaredFacets) + " Faces " + info.title;
  if (info.skipped > 0) text = std::to_string(info.skipped) + " " + GetMessageText(9511, -39) + ": " + text;
  return text;
}

void FillStlImportReport(const TStlScanInfo& info, TImportReport& report) {
  report.kept = info.triangles;
  report.outOfRange = info.skipped;
  if (info.aborted) return;
  if (info.cut) report.endedAfter = info.triangles + info.skipped;
  if (!info.ascii && !info.cut && info.facetsHeld != int64_t(info.declaredFacets)) {
    report.stated = info.declaredFacets;
    report.held = info.facetsHeld;
  }
}

void ReadStlFile(const std::string& stlName, const std::string& triangleName, TVectorExtentsPair& extents,
                 int maxLength, std::string& description, TStlScanInfo* scanned) {
  QuietFileError = 0;
  description.clear();
  extents.minCorner = TVectorRecord{kRecMinCorner, kStlStartXY, kStlStartXY, kStlStartZ};
  extents.maxCorner = TVectorRecord{kRecMaxCorner, -kStlStartXY, -kStlStartXY, -kStlStartZ};
  TStlTriangleWriter writer(triangleName, extents);
  if (!writer.Open()) return;
  TStlScanInfo info;
  if (ScanStlFile(stlName, writer, info, true, PollEscapeAbort)) {
    if (info.aborted) QuietFileError = 1;
    description = DescribeStlScan(info);
    if (maxLength >= 0 && description.size() > size_t(maxLength)) description.resize(size_t(maxLength));
  }
  if (scanned != nullptr) *scanned = info;
  writer.Close();
}
