/*
 * Turns BMP, GIF and JPEG files into cell matrices, draws pictures on the window, takes named
 * pictures out of picture tables and saves an off-screen drawing. Loading runs through Decode and
 * then GreyMatrixOf or IndexMatrixOf. Table pictures are copied to a work file in the program
 * folder, drawn from there and deleted; the work name depends only on the extension, so one such
 * drawing must end before the next begins. For a saved drawing, RedirectDrawingToBitmap comes
 * first and SaveDrawingBitmapFile afterwards, since the latter hands the drawing target back to
 * the window.
 */
#include "ui/pictures.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "platform/window.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "platform/picture_codecs.h"

// The weights add up to 1, so components of 0 to 255 stay in that range and the clamp only catches
// values outside it. For (10, 20, 30) the sum is 3 + 11.8 + 3.3 = 18.1, which gives 18.
uint8_t GreyOfRgb(int red, int green, int blue) {
  return uint8_t(std::clamp(int(std::nearbyint(0.3 * red + 0.59 * green + 0.11 * blue)), 0, 255));
}

// Keeps the two decimals GreyOfRgb rounds away: (10, 20, 30) gives 300 + 1180 + 330 = 1810. The
// weights add up to 100, so the largest value for byte components is 25500 and fits 16 bits.
uint16_t GreyOfRgbX100(int red, int green, int blue) { return uint16_t(30 * red + 59 * green + 11 * blue); }

namespace {

// The extension comes back with its dot, or empty when the name has none. The cast to unsigned
// char is needed because toupper is undefined for negative char values.
std::string UpperExt(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// The kind alone picks the decoder, not the name, and must be in capitals with its dot. Whatever
// is neither ".JPG" nor ".GIF" goes to the BMP reader, so callers must sort out other kinds
// beforehand.
bool Decode(const std::string& name, const std::string& kind, plat::TDecodedPicture& picture) {
  const std::string host = plat::HostPathOf(name);
  if (kind == ".JPG") return plat::ReadJpegPicture(host, picture);
  if (kind == ".GIF") return plat::ReadGifPicture(host, picture);
  return plat::ReadBmpPicture(host, picture);
}

// Reads either palette indices (one byte per pixel) or red, green, blue triples. The cell range
// depends on the source too: hundredfold takes effect only from 24 source bits up, giving 0 to
// 25500, while pictures of fewer bits stay at 0 to 255.
void GreyMatrixOf(const plat::TDecodedPicture& p, bool hundredfold, TCellMatrix& m) {
  // Emptied before the size check, so a picture without a size leaves a 0 x 0 matrix and not the
  // cells of an earlier load.
  m = TCellMatrix{};
  if (p.width <= 0 || p.height <= 0) return;
  m.width = p.width;
  m.height = p.height;
  m.cells.resize(size_t(p.width) * size_t(p.height));
  for (size_t i = 0; i < m.cells.size(); ++i) {
    int r, g, b;
    if (p.indexed) {
      const uint8_t k = p.pixels[i];
      r = p.palette[3 * size_t(k)];
      g = p.palette[3 * size_t(k) + 1];
      b = p.palette[3 * size_t(k) + 2];
    } else {
      r = p.pixels[3 * i];
      g = p.pixels[3 * i + 1];
      b = p.pixels[3 * i + 2];
    }
    // The bit is recovered by comparing the pixel's colour with palette entries 1 and 0. If both
    // entries hold the same colour, every cell becomes 0.
    if (p.sourceBits == 1) {
      // A set bit (palette entry 1) counts 255, a clear one 0.
      m.cells[i] = (r == p.palette[3] && g == p.palette[4] && b == p.palette[5] &&
                    !(r == p.palette[0] && g == p.palette[1] && b == p.palette[2])) ? 255 : 0;
    } else if (hundredfold && p.sourceBits >= 24) {
      m.cells[i] = GreyOfRgbX100(r, g, b);
    } else {
      m.cells[i] = GreyOfRgb(r, g, b);
    }
  }
}

// A picture without a palette falls back to grey cells and leaves the caller's palette untouched.
// Whoever needs to tell indices from greys must look at p.indexed, as DrawPictureRowsInFrame does.
void IndexMatrixOf(const plat::TDecodedPicture& p, TPicturePalette& palette, TCellMatrix& m) {
  if (!p.indexed) {
    GreyMatrixOf(p, false, m);
    return;
  }
  m = TCellMatrix{};
  m.width = p.width;
  m.height = p.height;
  m.cells.assign(p.pixels.begin(), p.pixels.end());
  for (int i = 0; i < 256; ++i)
    palette[i] = TPictureColor{p.palette[size_t(3 * i)], p.palette[size_t(3 * i + 1)], p.palette[size_t(3 * i + 2)], 0};
}

}  // namespace

// The kind is fixed by the function, so the file's own extension plays no part. Decode's answer is
// not passed on; failure shows in the matrix size.
void LoadJpegGreyMatrix(const std::string& name, bool hundredfold, TCellMatrix& matrix) {
  plat::TDecodedPicture p;
  Decode(name, ".JPG", p);
  GreyMatrixOf(p, hundredfold, matrix);
}

void LoadGifGreyMatrix(const std::string& name, bool hundredfold, TCellMatrix& matrix) {
  plat::TDecodedPicture p;
  Decode(name, ".GIF", p);
  GreyMatrixOf(p, hundredfold, matrix);
}

void LoadBmpGreyMatrix(const std::string& name, bool hundredfold, TCellMatrix& matrix) {
  plat::TDecodedPicture p;
  Decode(name, ".BMP", p);
  GreyMatrixOf(p, hundredfold, matrix);
}

void LoadGifIndexMatrix(const std::string& name, TPicturePalette& palette, TCellMatrix& matrix) {
  plat::TDecodedPicture p;
  Decode(name, ".GIF", p);
  IndexMatrixOf(p, palette, matrix);
}

void LoadBmpIndexMatrix(const std::string& name, TPicturePalette& palette, TCellMatrix& matrix) {
  plat::TDecodedPicture p;
  Decode(name, ".BMP", p);
  IndexMatrixOf(p, palette, matrix);
}

// Nothing is written unless the GIF was decoded. The pixel bytes and the palette are passed on as
// they are, so no colour is recomputed.
bool ConvertGifToBmpFile(const std::string& bmpName, const std::string& gifName) {
  plat::TDecodedPicture p;
  if (!Decode(gifName, ".GIF", p)) return false;
  return plat::WriteBmp8Picture(plat::HostPathOf(bmpName), p.width, p.height, p.pixels.data(), p.palette.data());
}

// --- drawing ---------------------------------------------------------------------------------

bool AskExitOnEscape() {
  if (!PollKeyPressed()) return false;
  // 27 is Esc. The key is only looked at here; any other key stays in the buffer for the next
  // reader, and ReadNextKey below removes just the Esc.
  if (KeyBuffer[0] != 27) return false;
  ReadNextKey();
  return RunMessageBox(GetProgramTitle(), "Exit J/N?", 4) == 1;  // Yes / No
}

bool DrawResourcePictureFitted(int x, int y, int width, int height, const std::string& name) {
  plat::TPixelBlock picture;
  if (!plat::LoadResourcePicture(name, picture)) return false;
  // The answer says whether the name was found, not whether something was drawn, so an empty
  // picture or box still gives true.
  if (picture.width < 1 || picture.height < 1 || width < 1 || height < 1) return true;
  assert(picture.pixels.size() >= size_t(picture.width) * size_t(picture.height));
  // The limit of 1.0 prevents enlarging. A 400 x 100 picture in a 200 x 200 box has the ratios 0.5
  // and 2, so 0.5 wins and it becomes 200 x 50.
  const double scale = std::min({double(width) / picture.width, double(height) / picture.height, 1.0});
  plat::TPixelBlock part;
  // At least one pixel each way, so that a very flat picture does not vanish: 1000 x 2 scaled by
  // 0.1 would round to a height of 0.
  part.width = std::max(1, int(std::lround(picture.width * scale)));
  part.height = std::max(1, int(std::lround(picture.height * scale)));
  part.pixels.resize(size_t(part.width) * size_t(part.height));
  // Output column k takes source column k (w - 1) / (outW - 1) rounded, so
  // the first and last columns (and rows) of the picture both show.
  auto source = [](int k, int out, int in) {
    // Integer rounding: numerator and denominator are doubled and half the divisor is added. For 5
    // source columns on 3 output columns, k = 0, 1, 2 gives 0, 10 / 4 = 2 and 18 / 4 = 4. With a
    // single output column the divisor would be 0, so it takes column 0. The 64-bit product avoids
    // overflow.
    return out < 2 ? 0 : int((int64_t(k) * (in - 1) * 2 + (out - 1)) / (2 * (out - 1)));
  };
  for (int r = 0; r < part.height; ++r) {
    const int sy = source(r, part.height, picture.height);
    for (int k = 0; k < part.width; ++k)
      part.pixels[size_t(r) * size_t(part.width) + size_t(k)] =
          picture.pixels[size_t(sy) * size_t(picture.width) + size_t(source(k, part.width, picture.width))];
  }
  if (DcState != kDcActive) return true;
  const bool scaled = scale < 1.0;
  // Only a scaled picture is centred: 200 x 50 in a 200 x 200 box moves down by (200 - 50) / 2 =
  // 75.
  const int dx = scaled ? (width - part.width) / 2 : 0, dy = scaled ? (height - part.height) / 2 : 0;
  plat::DcDrawBlock(plat::WindowDc(), x + dx, y + dy, part);
  return true;
}

namespace {

// escapeStops: Esc between rows asks whether to stop (a large picture
// loaded for viewing); a dialog's small picture is drawn in one go, so that
// the keys typed meanwhile stay for the field beside it.
void DrawPictureRowsInFrame(const std::string& name, const TBox& frame, int margin, bool escapeStops) {
  // The extension selects the decoder, and a file of another kind draws nothing. The work files
  // therefore have to keep the extension of the picture's name.
  const std::string kind = UpperExt(name);
  if (kind != ".BMP" && kind != ".GIF" && kind != ".JPG") return;
  TCellMatrix m;
  TPicturePalette palette{};
  bool paletteCells = false;
  plat::TDecodedPicture p;
  Decode(name, kind, p);
  if (kind == ".JPG") {
    GreyMatrixOf(p, false, m);
  } else {
    IndexMatrixOf(p, palette, m);
    // A BMP without a palette yields grey cells from IndexMatrixOf, so the decoded picture and not
    // the extension decides how cells are read below.
    paletteCells = p.indexed;
  }
  if (m.width < 1 || m.height < 1) return;
  const int availW = frame.x2 - frame.x1 - 2 * margin;
  const int availH = frame.y2 - frame.y1 - 2 * margin;
  if (availW < 1 || availH < 1) return;
  const double scale = std::min({double(availW) / m.width, double(availH) / m.height, 1.0});
  const int outW = std::max(1, int(std::nearbyint(m.width * scale)));
  std::vector<int> sourceColumn(static_cast<size_t>(outW));
  // Worked out once for all rows. For 100 columns scaled by 0.3 to 30, column 29 reads 29 / 0.3 =
  // 96.7, so 97; the minimum keeps rounding from going past the last source column.
  for (int k = 0; k < outW; ++k) sourceColumn[size_t(k)] = std::min(int(std::nearbyint(k / scale)), m.width - 1);
  // Drawing is confined to the frame less its margin until ClipToClientArea at the end. Leaving
  // the row loop early must still reach that call and FreePixelRow.
  SetClipWindow(frame.x1 + margin, frame.y1 + margin, frame.x2 - margin, frame.y2 - margin);
  TDibBlock row;
  AllocPixelRow(row, outW);
  // Output row r (from 1) takes the first source row i with i x scale >= r - 1,
  // so the picture's top row is drawn as well.
  int r = 1;
  for (int i = 0; i < m.height; ++i) {
    // At scale 0.5, row 0 is drawn and r becomes 2; row 1 gives 0.5 < 1 and is skipped; row 2
    // gives 1 and is drawn. Source rows 0, 2, 4 and so on remain.
    if (i * scale < r - 1) continue;
    for (int k = 0; k < outW; ++k) {
      const uint16_t cell = m.At(sourceColumn[size_t(k)], i);
      if (paletteCells) {
        const TPictureColor& c = palette[cell & 0xFF];
        // The pixel value carries blue in the low byte, then green, then red, the reverse of the
        // palette's field order.
        SetPixelRowValue(row, k, uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16);
      } else {
        SetPixelRowGray(row, k, uint8_t(std::min<int>(cell, 255)));
      }
    }
    DrawPixelRow(row, 0, r - 1);
    ++r;
    // Asked after the row is drawn, so at least one row shows. With ErrorCode 1 already set the
    // loop ends without putting the question.
    if (escapeStops && (ErrorCode == 1 || AskExitOnEscape())) break;
  }
  FreePixelRow(row);
  ClipToClientArea();
}

}  // namespace

void DrawPictureFileInFrame(const std::string& name, const TBox& frame, int margin) {
  DrawPictureRowsInFrame(name, frame, margin, true);
}

namespace {

// Reads up to count bytes at position into buffer through the checked file
// layer; the number read.
uint32_t ReadAt(TFileRec& f, int64_t position, void* buffer, uint32_t count) {
  // A failed seek counts as nothing read. Callers compare the returned number with the one they
  // asked for, which covers seek errors and short files alike.
  plat::Seek(f, position);
  if (plat::IoResult() != 0) return 0;
  return uint32_t(ReadBlockLongChecked(f, buffer, int32_t(count)));
}

}  // namespace

// Works straight from the file, one row at a time, without decoding the whole picture. A file that
// is absent, cannot be opened or has an unsuitable head is passed over without drawing.
void DrawBmp8File(const std::string& name, int transparent, int x, int lastRow, int maxWidth, int y, float fade) {
  if (!plat::FileExists(name)) return;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  if (f.fd < 0) return;
  const int64_t fileSize = plat::FileSize(f);
  // The head covers 54 bytes of BMP headers and a full palette of 256 entries of 4 bytes: 54 +
  // 1024 = 1078.
  uint8_t head[kBmp8HeadSize];
  const uint32_t got = ReadAt(f, 0, head, sizeof head);
  auto u32 = [&](int at) { uint32_t v; std::memcpy(&v, head + at, 4); return v; };
  auto u16 = [&](int at) { uint16_t v; std::memcpy(&v, head + at, 2); return v; };
  const int32_t width = int32_t(u32(18));
  const int32_t height = int32_t(u32(22));
  const uint32_t dataOffset = u32(10);
  // Accepted are one plane, 8 bits per pixel, no compression and rows stored from the bottom up. A
  // BMP stored from the top down has a negative height and is refused by height > 0.
  const bool good = got == sizeof head && head[0] == 'B' && head[1] == 'M' && u16(26) == 1 && u16(28) == 8 &&
                    u32(30) == 0 && width > 0 && width < 8192 && height > 0 && dataOffset >= 54;
  // BMP rows are padded to a multiple of 4 bytes: a width of 10 gives 13 / 4 = 3, times 4 = 12.
  const int64_t rowLength = (int64_t(width) + 3) / 4 * 4;
  // A head that claims more rows than the file holds is refused.
  if (!good || int64_t(dataOffset) + rowLength * height > fileSize) {
    CloseFileChecked(f);
    return;
  }
  const int columns = std::clamp(maxWidth, 0, int(rowLength));
  const int rows = std::clamp(lastRow, 0, int(height));
  uint8_t colors[256][3];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = head + 54 + 4 * i;  // blue, green, red, reserved
    for (int c = 0; c < 3; ++c) {
      double v = e[c];
      // Equals 255 - (256 - v) / fade: with fade 2 a value of 100 becomes 50 + 255 - 128 = 177, so
      // values above 1 lighten. Fade 1 would take 1 off every value and fade 0 would divide by
      // zero, so both leave the colours as stored.
      if (transparent == 256 && fade != 1.0f && fade != 0.0f) v = std::nearbyint(v / fade + 255.0 - 256.0 / fade);
      colors[i][c] = uint8_t(std::clamp(int(v), 0, 255));
    }
  }
  std::vector<uint8_t> line(static_cast<size_t>(rowLength));
  // No index equals -1, so unless transparent is 256 each row is drawn as one run.
  int transparentIndex = -1;
  if (transparent == 256) {
    // The rows run from the bottom up, so the picture's top-left pixel is the first byte of the
    // last stored row.
    if (ReadAt(f, int64_t(dataOffset) + rowLength * (height - 1), line.data(), 1) == 1) transparentIndex = line[0];
  }
  TDibBlock block;
  for (int row = 0; row < rows; ++row) {
    const int64_t at = int64_t(dataOffset) + rowLength * (height - 1 - row);
    if (at < dataOffset) break;
    if (ReadAt(f, at, line.data(), uint32_t(columns)) != uint32_t(columns)) break;
    int k = 0;
    while (k < columns) {
      // The row is cut into runs without the transparent index, each drawn as its own block, so
      // the ground shows between them. With 7 transparent, the indices 7 7 3 3 7 5 draw columns 2
      // to 3 and column 5.
      if (int(line[size_t(k)]) == transparentIndex) {
        ++k;
        continue;
      }
      int end = k;
      while (end < columns && int(line[size_t(end)]) != transparentIndex) ++end;
      AllocPixelRow(block, end - k);
      for (int i = k; i < end; ++i) {
        const uint8_t* c = colors[line[size_t(i)]];
        SetPixelRowValue(block, i - k, uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16);
      }
      DrawPixelRow(block, x + k, y + row);
      k = end;
    }
  }
  FreePixelRow(block);
  CloseFileChecked(f);
}

// The wanted name is cut and put in capitals to match the directory, which is compared byte for
// byte. The first entry with that name decides, even if its offsets turn out unusable.
bool ExtractTablePicture(const std::string& table, const std::string& name, const std::string& output) {
  std::string wanted = name.substr(0, kPictureTableNameMax);
  for (char& c : wanted) c = char(std::toupper(static_cast<unsigned char>(c)));
  TFileRec in;
  AssignFileChecked(in, table);
  ResetFileChecked(in, 1, 0);
  const bool opened = in.fd >= 0;
  int64_t begin = -1, end = -1;
  if (opened) {
    const int64_t fileSize = plat::FileSize(in);
    uint8_t head[kPictureTableHeadSize];
    // Stays -1 when the head cannot be read whole, which makes the check below skip the search.
    int32_t n = -1;
    if (ReadAt(in, 0, head, sizeof head) == sizeof head) std::memcpy(&n, head + 7, 4);
    // With n = 2 this is 11 + 88 = 99, which is also where the closing entry 2 begins. Offsets
    // count from there, and the check below adds one entry size so that the closing entry lies
    // within the file.
    const int64_t dataStart = kPictureTableHeadSize + int64_t(kPictureTableEntrySize) * n;
    // The directory must lie within the file before any entry is trusted.
    if (n >= 0 && dataStart + kPictureTableEntrySize <= fileSize) {
      uint8_t entry[kPictureTableEntrySize];
      for (int32_t i = 0; i < n; ++i) {
        if (ReadAt(in, kPictureTableHeadSize + int64_t(kPictureTableEntrySize) * i, entry, sizeof entry) != sizeof entry)
          break;
        // The limit keeps the comparison inside the name field, whatever the length byte says.
        const int length = std::min<int>(entry[0], kPictureTableNameMax);
        if (length != int(wanted.size()) || std::memcmp(entry + 1, wanted.data(), size_t(length)) != 0) continue;
        uint8_t next[kPictureTableEntrySize];
        if (ReadAt(in, kPictureTableHeadSize + int64_t(kPictureTableEntrySize) * (i + 1), next, sizeof next) !=
            sizeof next)
          break;
        int32_t from, to;
        std::memcpy(&from, entry + 40, 4);
        std::memcpy(&to, next + 40, 4);
        // Negative, reversed or overlong ranges leave begin at -1, which means not found. Equal
        // offsets pass and give an empty picture that counts as copied.
        if (from >= 0 && to >= from && dataStart + to <= fileSize) {
          begin = dataStart + from;
          end = dataStart + to;
        }
        break;
      }
    }
  }
  TFileRec out;
  AssignFileChecked(out, output);
  RewriteFileChecked(out, 1);
  bool copied = false;
  if (begin >= 0 && out.fd >= 0) {
    copied = true;
    std::vector<uint8_t> chunk(65535);
    // Goes in pieces of at most 65535 bytes: 100000 bytes are copied as 65535 and 34465. A short
    // read or write ends the loop with false and leaves a partial output file for the caller to
    // delete.
    for (int64_t at = begin; at < end && copied;) {
      const uint32_t count = uint32_t(std::min<int64_t>(65535, end - at));
      copied = ReadAt(in, at, chunk.data(), count) == count &&
               WriteBlockLongChecked(out, chunk.data(), int32_t(count)) == int32_t(count);
      at += count;
    }
  }
  if (out.fd >= 0) CloseFileChecked(out);
  if (opened) CloseFileChecked(in);
  return copied;
}

namespace {
// The extension is kept as written because the drawing code picks the decoder by it: "logo.GIF"
// gives "_BildDat.GIF" in the program folder.
std::string WorkFileFor(const std::string& name) {
  const size_t dot = name.rfind('.');
  return plat::ProgramFolder() + "_BildDat" + (dot == std::string::npos ? std::string() : name.substr(dot));
}
}  // namespace

// DrawBmp8File reads nothing but 8-bit BMP files, so a GIF is converted first. The 256 passed to
// it switches on both the transparent colour and the fading.
void DrawPictureFromTable(const std::string& table, const std::string& name, int x, float fade, int lastRow,
                          int maxWidth, int y) {
  const std::string work = WorkFileFor(name);
  const std::string bmp = plat::ProgramFolder() + "_BildDat.BMP";
  const bool found = ExtractTablePicture(table, name, work);
  if (found && UpperExt(name) == ".GIF") ConvertGifToBmpFile(bmp, work);
  // For a name ending in ".BMP" both paths are the same file, which must last until it has been
  // drawn.
  if (work != bmp) plat::DeleteFileByName(work);
  if (found) DrawBmp8File(bmp, 256, x, lastRow, maxWidth, y, fade);
  plat::DeleteFileByName(bmp);
}

// A negative margin puts the picture 5 pixels from the right and bottom edges; otherwise it stands
// margin + 15 from the right and 15 from the bottom. With x2 = 400, margin 0 and a width of 100, x
// is 285. A box that is too small gets no picture.
void DrawProgramTablePicture(int x1, int y1, int x2, int margin, int pictureHeight, int pictureWidth, float fade,
                             const std::string& name, int y2) {
  const std::string table = plat::ShippedFile(kProgramPictureTableName);
  if (margin < 0) {
    if (x2 - x1 <= pictureWidth + 10 || y2 - y1 <= pictureHeight + 10) return;
    DrawPictureFromTable(table, name, x2 - 5 - pictureWidth, fade, pictureHeight, pictureWidth,
                         y2 - 5 - pictureHeight);
  } else {
    if (x2 - x1 <= pictureWidth + 2 * (margin + 15) || y2 - y1 <= pictureHeight + 62) return;
    DrawPictureFromTable(table, name, x2 - margin - 15 - pictureWidth, fade, pictureHeight, pictureWidth,
                         y2 - 15 - pictureHeight);
  }
}

void DrawProgramPictureInCorner(int x1, int y1, int x2, int y2, const std::string& name, int width, int height,
                                float scale) {
  // The logos are decoration: without the table nothing is drawn and no file error is reported.
  if (!plat::FileExists(plat::ShippedFile(kProgramPictureTableName))) return;
  // Mind the order of the arguments: here height comes before width and y2 stands last.
  DrawProgramTablePicture(x1, y1, x2, 0, height, width, scale, name, y2);
}

void DrawDialogTablePicture(const std::string& name, const TBox& box) {
  const std::string work = WorkFileFor(name);
  if (ExtractTablePicture(plat::ShippedFile(kPictureTableName), name, work) && plat::FileExists(work))
    DrawPictureRowsInFrame(work, box, 0, false);
  // Deleted whether or not the picture was found, since ExtractTablePicture creates the output in
  // both cases.
  plat::DeleteFileByName(work);
}

void DrawTablePictureInFrame(const std::string& table, const std::string& name, int x1, int y1, int x2, int y2,
                             int margin) {
  const std::string work = WorkFileFor(name);
  if (ExtractTablePicture(table, name, work) && plat::FileExists(work))
    DrawPictureFileInFrame(work, TBox{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)}, margin);
  plat::DeleteFileByName(work);
}

// --- a drawing saved as a picture -----------------------------------------------------------------

void RedirectDrawingToBitmap(TDrawingBitmap& bitmap, int width, int height) {
  // At least 1 x 1, with white as the fill colour, so places the drawing does not touch come out
  // white in the saved picture.
  plat::ResizeFrameBuffer(bitmap.pixels, std::max(width, 1), std::max(height, 1), 0xFFFFFF);
  plat::TDc& dc = plat::WindowDc();
  // The drawing context points into bitmap until the save, so bitmap must neither move nor be
  // destroyed in between. A second redirect before the save would record the bitmap itself as the
  // target to return to.
  bitmap.savedTarget = dc.target;
  dc.target = &bitmap.pixels;
  plat::DcSetViewportOrigin(dc, 0, 0);
  plat::DcResetClip(dc);
  bitmap.active = true;
}

bool SaveDrawingBitmapFile(const std::string& name, int quality, TDrawingBitmap& bitmap) {
  // The window gets its target back before any encoding, so a failed save cannot leave drawing
  // redirected. Without an active redirect the window is left alone.
  if (bitmap.active) {
    plat::TDc& dc = plat::WindowDc();
    dc.target = bitmap.savedTarget;
    plat::DcSetViewportOrigin(dc, 0, 0);
    plat::DcResetClip(dc);
    bitmap.active = false;
  }
  const plat::TFrameBuffer& fb = bitmap.pixels;
  std::vector<uint8_t> rgb(size_t(fb.width) * size_t(fb.height) * 3);
  for (size_t i = 0; i < fb.pixels.size(); ++i) {
    // Frame buffer pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x112233
    // becomes the bytes 11, 22, 33.
    rgb[3 * i] = uint8_t(fb.pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(fb.pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(fb.pixels[i]);
  }
  const std::string kind = UpperExt(name);
  std::vector<uint8_t> bytes;
  bool encoded = false;
  if (kind == ".BMP") {
    encoded = plat::EncodeBmp24Picture(fb.width, fb.height, rgb.data(), bytes);
  } else if (kind == ".JPG") {
    encoded = plat::EncodeJpegPicture(fb.width, fb.height, rgb.data(), quality, bytes);
  } else if (kind == ".GIF") {
    encoded = plat::EncodeGifPicture(fb.width, fb.height, rgb.data(), bytes);
  }
  // Releases the pixels before the file is written. fb refers to this buffer and must not be read
  // as the old picture from here on.
  bitmap.pixels = plat::TFrameBuffer{};
  // The user's picture is replaced in one step; a failed save has told its
  // cause and leaves error code 102, whatever the format.
  const bool saved = encoded && SaveWholeFileBytes(name, bytes.data(), bytes.size());
  if (!saved) ErrorCode = 102;
  return saved;
}
