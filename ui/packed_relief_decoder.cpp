// Decoder of packed relief files.
#include "ui/packed_relief_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "model/relief_header.h"
#include "ui/common_dialogs.h"

namespace {

// Unpacks a byte stream of coded height rows into 16-bit cells and hands finished rows to a sink.
// DecodePackedRelief loads the buffer, reads the header tags, lets the sink accept or refuse the
// header and then runs DecodeStream, with buffer, row and running height shared in one struct. A
// row is passed on only when the next row command comes or decoding ends, so the last one is
// written after the loop. DecodePackedReliefFile supplies a sink that writes a relief file and,
// where needed, puts the height range into its header at the end.
struct TPackedDecoder {
  TFileRec input;
  TPackedRowSink* sink = nullptr;
  uint8_t buffer[kPackedInputBufferSize];
  int32_t position = 0;  // next byte of the buffer
  int32_t fill = 0;      // bytes held
  bool endOfData = false;
  std::vector<uint16_t> row;
  int32_t cell = 0;        // next cell of the row
  int32_t rowLength = 0;   // cells per row
  int32_t rowsLeft = 0;    // rows the header still allows
  int32_t height = 0;      // running height
  bool rowBegun = false;   // a row command or an item has begun a row
  bool stopped = false;    // the sink refused a row
};

// Moves the unread tail to the front and reads more.
void Refill(TPackedDecoder& d) {
  if (d.endOfData) return;
  // A word split between two loads leaves one byte here, which has to stand in front of the new
  // data.
  const int32_t tail = d.fill - d.position;
  if (tail > 0) memmove(d.buffer, d.buffer + d.position, tail);
  d.fill = tail;
  d.position = 0;
  int32_t got = ReadBlockLongChecked(d.input, d.buffer + d.fill, kPackedInputBufferSize - d.fill);
  // From here on further calls return at once, and the take functions report the end when the
  // buffer is used up.
  if (got <= 0) d.endOfData = true;
  d.fill += got > 0 ? got : 0;
}

bool TakeByte(TPackedDecoder& d, uint8_t& b) {
  if (d.position >= d.fill) Refill(d);
  if (d.position >= d.fill) return false;
  b = d.buffer[d.position++];
  return true;
}

bool TakeWord(TPackedDecoder& d, uint16_t& w) {
  if (d.fill - d.position < 2) Refill(d);
  if (d.fill - d.position < 2) {
    // Drops a single last byte, so the next TakeByte reports the end too.
    d.position = d.fill;
    return false;
  }
  // Low byte first: 0x34, 0x12 give 0x1234.
  w = static_cast<uint16_t>(d.buffer[d.position] | (d.buffer[d.position + 1] << 8));
  d.position += 2;
  return true;
}

// Reads the tags from the first buffer load into the header.
void ReadHeaderTags(TPackedDecoder& d, uint8_t (&header)[kReliefHeaderSize]) {
  // Tags are read without a refill, so the header has to lie in the first load; an entry cut off
  // by its end stops the reading.
  auto have = [&](int n) { return d.fill - d.position >= n; };
  while (d.position < d.fill) {
    const uint8_t tag = d.buffer[d.position];
    if (tag > kPackedHeaderEnd) return;
    if (tag == kPackedHeaderEnd) {
      ++d.position;
      return;
    }
    if (tag >= 1 && tag <= 6) {
      if (!have(3)) return;
      uint8_t lo = d.buffer[d.position + 1], hi = d.buffer[d.position + 2];
      // Tags 1 and 2 fill one header byte each, yet take three bytes of the stream like tags 3 to
      // 6.
      if (tag <= 2) {
        header[tag - 1] = lo;
      } else {
        // Tag 3 goes to bytes 2 and 3 (the rows), tag 4 to 4 and 5 (the cells per row), tag 6 to 8
        // and 9.
        header[(tag - 3) * 2 + 2] = lo;
        header[(tag - 3) * 2 + 3] = hi;
      }
      d.position += 3;
    } else if (tag >= 7 && tag <= 12) {
      if (!have(5)) return;
      // Tag 7 fills bytes 10 to 13, tag 12 bytes 30 to 33.
      memcpy(header + 10 + (tag - 7) * 4, d.buffer + d.position + 1, 4);
      d.position += 5;
    } else if (tag == kPackedTagShortName || tag == kPackedTagComment) {
      if (!have(2)) return;
      const int length = d.buffer[d.position + 1];
      if (!have(2 + length)) return;
      const int keep = tag == kPackedTagShortName ? 8 : 63;
      const int offset = tag == kPackedTagShortName ? 55 : 64;
      // A short name of 12 characters is cut to 8, since its length byte at 55 and 8 characters
      // end right before the comment at 64. The stream still moves on by all 14 bytes.
      const int n = length < keep ? length : keep;
      header[offset] = static_cast<uint8_t>(n);
      memcpy(header + offset + 1, d.buffer + d.position + 2, n);
      d.position += 2 + length;
    } else {
      return;  // 0 and 15..59 end the header and stay in the stream
    }
  }
}

// Hands the full row length of the row buffer to the sink.
void WriteRow(TPackedDecoder& d) {
  // Rows beyond the header's count are dropped while the decoding goes on.
  if (d.rowsLeft <= 0) return;
  --d.rowsLeft;
  if (!d.sink->Row(d.row, d.rowLength)) d.stopped = true;
}

void StoreCell(TPackedDecoder& d, int32_t value) {
  // The bound is the size of the row buffer, not the row length; cells beyond it are dropped. The
  // low 16 bits are kept, so -1 is stored as 65535.
  if (d.cell < kPackedRowCells) d.row[d.cell] = static_cast<uint16_t>(value & 0xFFFF);
  if (d.cell < kPackedRowCells) ++d.cell;
}

// Finishes the current row before a row command; false stops decoding.
bool FinishRowBeforeCommand(TPackedDecoder& d) {
  if (!d.rowBegun) return true;
  // Too few cells end the decoding. rowBegun stays set, so DecodePackedRelief still hands over
  // this row if rowsLeft allows, with zeros in the missing cells.
  if (d.cell < d.rowLength) {
    d.sink->ShortRow();
    return false;
  }
  WriteRow(d);
  return !d.stopped;
}

void DecodeStream(TPackedDecoder& d) {
  uint8_t b = 0;
  while (TakeByte(d, b)) {
    if (d.stopped) return;
    if (b < kPackedDeltaRun) {
      // Each of these starts a new row, so the one before it has to be closed first.
      if (b == kPackedRowPacked || b == kPackedRowRaw || b == kPackedRowRepeat) {
        if (!FinishRowBeforeCommand(d)) return;
      }
      uint16_t w = 0;
      if (b == kPackedRowPacked) {
        if (CheckEscapeAbort() != 0) return;
        std::fill(d.row.begin(), d.row.end(), 0);
        if (!TakeWord(d, w)) return;
        // The first cell is given in full and is the base for the deltas that follow.
        d.height = static_cast<int16_t>(w);
        d.row[0] = w;
        d.cell = 1;
        d.rowBegun = true;  // a row of value items alone is as whole as one of runs
      } else if (b == kPackedRowRaw) {
        std::fill(d.row.begin(), d.row.end(), 0);
        for (int32_t i = 0; i < d.rowLength; ++i) {
          if (!TakeWord(d, w)) return;
          d.row[i] = w;
          d.height = static_cast<int16_t>(w);
        }
        d.rowBegun = true;  // a raw row is a whole row, written like any other
        d.cell = d.rowLength;
      } else if (b == kPackedRowRepeat) {
        // The buffer still holds the row just written; marking it full makes the next row command
        // or the end write it once more.
        d.rowBegun = true;
        d.cell = d.rowLength;
      } else {
        // The other codes below kPackedDeltaRun carry one full value, which also becomes the base
        // of later runs.
        if (!TakeWord(d, w)) return;
        d.height = static_cast<int16_t>(w);
        StoreCell(d, d.height);
        d.rowBegun = true;
      }
    } else if (b < kPackedRepeatRun) {
      d.rowBegun = true;
      // The low 6 bits hold the count less one, so a run covers 1 to 64 cells.
      int count = (b & 63) + 1;
      while (count-- > 0 && d.cell < d.rowLength) {
        uint8_t delta = 0;
        if (!TakeByte(d, delta)) return;
        // The byte is signed: 255 lowers the height by 1, 5 raises it by 5.
        d.height += static_cast<int8_t>(delta);
        StoreCell(d, d.height);
      }
    } else if (b < 192) {
      // Repeats the running height without reading more bytes. Codes from 192 up match no branch
      // and are passed over.
      d.rowBegun = true;
      int count = (b & 63) + 1;
      while (count-- > 0 && d.cell < d.rowLength) StoreCell(d, d.height);
    }
  }
}

// The 16-bit relief file: the checked header, the range rebuilt from the
// rows when the check marked it.
struct TReliefFileSink : TPackedRowSink {
  TFileRec output;
  uint8_t header[kReliefHeaderSize] = {};
  bool computeRange = false;
  // Both limits start at the opposite end, so that real heights replace them.
  int16_t lowest = 32767;
  int16_t highest = -32767;
  bool anyRow = false;
  bool Begin(uint8_t (&h)[kReliefHeaderSize]) override {
    CheckReliefHeaderAndWarn(h);
    if (h[1] == 255) {
      computeRange = true;
      // 255 only marks a range still to be found; the file gets 0 here and placeholders in bytes 6
      // to 9 until the rows are known.
      h[1] = 0;
      memcpy(h + 6, &lowest, 2);
      memcpy(h + 8, &highest, 2);
    }
    memcpy(header, h, kReliefHeaderSize);
    // False keeps DecodePackedRelief from decoding any row.
    return WriteBlockLongChecked(output, header, kReliefHeaderSize) == kReliefHeaderSize;
  }
  bool Row(const std::vector<uint16_t>& row, int32_t cells) override {
    anyRow = true;
    if (computeRange) {
      for (int32_t i = 0; i < cells; ++i) {
        const int16_t v = static_cast<int16_t>(row[i]);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
      }
    }
    // A short write returns false, which stops the decoding.
    return WriteBlockLongChecked(output, row.data(), cells * 2) == cells * 2;
  }
  void ShortRow() override { ShowTitledMessage("Fehler!"); }
};

}  // namespace

// True means that the file could be opened and held more than one byte, not that rows came out: it
// is also returned when the sink refuses the header or the decoding breaks off.
bool DecodePackedRelief(const std::string& packedName, TPackedRowSink& sink) {
  if (!TestPlainFileExists(packedName)) return false;
  TPackedDecoder d;
  d.sink = &sink;
  AssignFileChecked(d.input, packedName);
  ResetFileChecked(d.input, 1, 0);
  if (d.input.state != plat::kFileInput && d.input.state != plat::kFileInOut) return false;
  if (GetFileSizeChecked(d.input) <= 1) {
    CloseFileChecked(d.input);
    return false;
  }
  uint8_t header[kReliefHeaderSize] = {};
  Refill(d);
  ReadHeaderTags(d, header);
  if (sink.Begin(header)) {
    // Read after Begin, which may change the header it is given.
    uint16_t rows = 0, cells = 0;
    memcpy(&rows, header + 2, 2);
    memcpy(&cells, header + 4, 2);
    if (rows > 0 && cells > 0 && cells <= kMaxReliefCellsPerRow) {
      d.rowLength = cells;
      d.rowsLeft = rows;
      d.row.assign(kPackedRowCells, 0);
      DecodeStream(d);
      // No row command follows the last row, so it is written here.
      if (!d.stopped && (d.rowBegun || d.cell > 0)) WriteRow(d);
    }
  }
  CloseFileChecked(d.input);
  return true;
}

void DecodePackedReliefFile(const std::string& packedName, const std::string& reliefName) {
  // Tested before the output is opened for rewriting, so a missing or nearly empty input leaves an
  // existing relief file as it is.
  if (!TestPlainFileExists(packedName) || plat::FileSizeBytes(packedName) <= 1) return;
  TReliefFileSink sink;
  AssignFileChecked(sink.output, reliefName);
  RewriteFileChecked(sink.output, 1);
  if (sink.output.state != plat::kFileOutput && sink.output.state != plat::kFileInOut) return;
  DecodePackedRelief(packedName, sink);
  if (sink.computeRange) {
    if (!sink.anyRow || sink.highest < sink.lowest) sink.lowest = sink.highest = 0;  // nothing decoded
    memcpy(sink.header + 6, &sink.lowest, 2);
    memcpy(sink.header + 8, &sink.highest, 2);
    // The header went out before the rows were known, so it is written again over the start of the
    // file; heights 120, -5 and 300 give the range -5 to 300.
    plat::Seek(sink.output, 0);
    CheckIoResult();
    WriteBlockLongChecked(sink.output, sink.header, kReliefHeaderSize);
  }
  CloseFileChecked(sink.output);
}
