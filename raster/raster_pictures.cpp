// Picture files into the raster work file. Sections: byte access; the PCX
// reader; the BMP reader; files into the raster; the import command.
#include "raster/raster_pictures.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "model/model_hooks.h"
#include "raster/raster_work_file.h"
#include "ui/file_dialogs.h"
#include "view/graphic_window.h"
#include "view/pcx_rows.h"
#include "view/scan_raster_view.h"
#include "view/tiff_reader.h"

namespace {

// --- byte access --------------------------------------------------------------------------------

constexpr int kPictureDialogKind = 8;
constexpr size_t kRasterPcxHeaderBytes = 128;
constexpr uint64_t kPcxLongestRun = 63;
// The BMP reader takes its fixed fields from below this offset, the last of them the compression
// at bytes 30 to 33, so one size check covers them.
constexpr size_t kBmpHeaderBytes = 38;
constexpr uint32_t kBmpInfoHeaderMin = 40;
// The limit keeps the file size within the 32-bit count that BlockRead takes.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(1) << 31;

// The bytes are joined by hand, low byte first, so the result depends neither on the machine's
// byte order nor on alignment: 0x34, 0x12 gives 0x1234.
uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// The pad bits of the last byte of a row of width pixels cleared.
void ClearPadBits(uint8_t* row, int32_t width) {
  // For a width of 13 there are 2 bytes and 3 pad bits, and the mask 0xF8 keeps the upper five
  // pixels of the last byte. Without this, inverted padding would show as ink at the right edge.
  const int32_t bytes = (width + 7) / 8;
  const int pad = bytes * 8 - width;
  if (pad > 0) row[bytes - 1] &= uint8_t(0xFF << pad);
}

bool ReadPictureFile(const std::string& name, std::vector<uint8_t>& bytes) {
  plat::TPasFile f;
  if (!OpenScanFile(f, name, 0)) return false;
  const int64_t size = plat::FileSize(f);
  // The size is checked before the buffer is allocated. An empty file passes with no bytes read
  // and is left to the decoders, whose size checks refuse it.
  bool ok = plat::IoResult() == 0 && size >= 0 && uint64_t(size) <= kMaxPictureFileBytes;
  if (ok) {
    bytes.resize(size_t(size));
    uint32_t done = 0;
    if (size > 0) plat::BlockRead(f, bytes.data(), uint32_t(size), &done);
    ok = plat::IoResult() == 0 && done == uint32_t(size);
  }
  CloseScanFile(f);
  return ok;
}

// Sets the reason of a refusal and gives the refusal.
int32_t RefusePicture(TPictureFault fault, int32_t bitsPerPixel = 0, int32_t compression = 0) {
  // The side limit goes along for the message text. Returning the refusal code lets callers set
  // the reason and leave in one statement.
  LastPictureRefusal = TPictureRefusal{fault, bitsPerPixel, compression, kMaxScanSide};
  return kPictureRefused;
}

}  // namespace

// --- the PCX reader ---------------------------------------------------------------------------------

int32_t DecodePcxPicture(const uint8_t* data, size_t size, TRasterPictureSize& picture, const TRasterRowSink& row) {
  picture = TRasterPictureSize();
  LastPictureRefusal = TPictureRefusal();
  // This check comes first because the fixed header offsets below, and the later subtraction of
  // the header length from size, rely on it.
  if (size < kRasterPcxHeaderBytes) return RefusePicture(kPictureFaultEndsEarly);
  if (data[2] != 1) return RefusePicture(kPictureFaultDamaged);
  // Only one bit per pixel in one plane is taken. The refusal reports the product as the depth: 8
  // bits in 3 planes are given as 24.
  if (data[3] != 1 || data[65] != 1) return RefusePicture(kPictureFaultDepth, int32_t(data[3]) * int32_t(data[65]));
  const int32_t xMin = int32_t(U16(data + 4)), yMin = int32_t(U16(data + 6));
  const int32_t xMax = int32_t(U16(data + 8)), yMax = int32_t(U16(data + 10));
  const int32_t lineBytes = int32_t(U16(data + 66));
  if (xMax < xMin || yMax < yMin) return RefusePicture(kPictureFaultDamaged);
  // The window corners are inclusive, so 0 to 639 makes 640 pixels. The stated line length may be
  // larger than the width needs, but not smaller.
  const int32_t width = xMax - xMin + 1, height = yMax - yMin + 1;
  if (width > kMaxScanSide || height > kMaxScanSide) return RefusePicture(kPictureFaultTooLarge);
  if (lineBytes < (width + 7) / 8) return RefusePicture(kPictureFaultDamaged);
  // The file must hold at least the shortest coding of the rows it states
  // (two bytes for each run of 63, the rest at most two more): a header of a
  // few bytes would otherwise stand for a raster of hundreds of megabytes,
  // made of white past the end of the file.
  const uint64_t statedBytes = uint64_t(lineBytes) * uint64_t(height);
  // 80 bytes by 480 rows are 38400 bytes: 609 full runs and 33 bytes over, so at least 2 * 609 + 2
  // = 1220 coded bytes must follow the header.
  const uint64_t leastCoding = 2 * (statedBytes / kPcxLongestRun) + std::min<uint64_t>(statedBytes % kPcxLongestRun, 2);
  if (leastCoding > size - kRasterPcxHeaderBytes) return RefusePicture(kPictureFaultEndsEarly);
  // The size must be set before the first row is handed over, since the receiver takes its row
  // length from picture.
  picture.width = width;
  picture.height = height;
  const int32_t keep = (width + 7) / 8;
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
  size_t at = kRasterPcxHeaderBytes;
  auto next = [&](uint8_t& b) {
    if (at >= size) return false;
    b = data[at++];
    return true;
  };
  for (int32_t r = 0; r < height; ++r) {
    // Past the end of the file the picture is white.
    std::fill(line.begin(), line.end(), uint8_t(0xFF));
    DecodePcxRow(next, line.data(), lineBytes);
    // PCX stores white as 1 and the raster stores ink as 1, so the bits are inverted. The 0xFF
    // fill thereby turns into blank pixels where the data ran out. Padding beyond keep is decoded
    // but not passed on.
    for (int32_t k = 0; k < keep; ++k) line[size_t(k)] = uint8_t(~line[size_t(k)]);
    ClearPadBits(line.data(), width);
    // A false from the receiver ends the decoding without a refusal; the receiver has to notice
    // for itself that rows are lacking.
    if (!row(r, line.data())) return kPictureLoaded;
  }
  return kPictureLoaded;
}

// --- the BMP reader ----------------------------------------------------------------------------------

int32_t DecodeBmpPicture(const uint8_t* data, size_t size, TRasterPictureSize& picture, const TRasterRowSink& row) {
  picture = TRasterPictureSize();
  LastPictureRefusal = TPictureRefusal();
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return RefusePicture(kPictureFaultDamaged);
  if (size < kBmpHeaderBytes) return RefusePicture(kPictureFaultEndsEarly);
  // Held in 64 bits so that the sums and products below cannot wrap around with large header
  // values.
  const uint64_t dataOffset = U32(data + 10), infoBytes = U32(data + 14);
  const int32_t width = int32_t(U32(data + 18)), height = int32_t(U32(data + 22));
  if (infoBytes < kBmpInfoHeaderMin) return RefusePicture(kPictureFaultDamaged);
  if (U16(data + 28) != 1) return RefusePicture(kPictureFaultDepth, int32_t(U16(data + 28)));
  if (U32(data + 30) != 0) return RefusePicture(kPictureFaultCompression, 0, int32_t(U32(data + 30)));
  // A negative height, which BMP uses for pictures stored top row first, is refused here too; the
  // loop below relies on bottom-up order.
  if (width <= 0 || height <= 0) return RefusePicture(kPictureFaultDamaged);
  if (width > kMaxScanSide || height > kMaxScanSide) return RefusePicture(kPictureFaultTooLarge);
  const uint64_t palette = 14 + infoBytes;
  if (palette + 8 > size) return RefusePicture(kPictureFaultEndsEarly);
  // BMP rows are padded to four bytes: 32 pixels take 4 bytes, 33 take 8.
  const uint64_t stored = (uint64_t(width) + 31) / 32 * 4;
  // The offset is compared first, as size - dataOffset would otherwise wrap to a huge number and
  // let the test pass.
  if (dataOffset > size || stored * uint64_t(height) > size - dataOffset) return RefusePicture(kPictureFaultEndsEarly);
  picture.width = width;
  picture.height = height;
  // The first byte of palette entry 0 decides the polarity. If it is 0, bit 0 is taken as the dark
  // colour and the row is inverted, so that ink becomes 1; otherwise the bits are used as stored.
  const uint8_t flip = data[palette] == 0 ? 0xFF : 0x00;
  const int32_t keep = (width + 7) / 8;
  std::vector<uint8_t> line(static_cast<size_t>(keep));
  for (int32_t r = 0; r < height; ++r) {
    // The file holds the bottom row first.
    const uint8_t* from = data + dataOffset + stored * uint64_t(height - 1 - r);
    for (int32_t k = 0; k < keep; ++k) line[size_t(k)] = from[k] ^ flip;
    ClearPadBits(line.data(), width);
    if (!row(r, line.data())) return kPictureLoaded;
  }
  return kPictureLoaded;
}

// --- files into the raster -----------------------------------------------------------------------------

namespace {

using TDecoder = int32_t (*)(const uint8_t*, size_t, TRasterPictureSize&, const TRasterRowSink&);

// The rows of a decoder through the second plane into the raster.
int32_t LoadThroughPlane(const std::string& name, bool draw, TDecoder decode) {
  // The file is read whole, then decoded row by row into the plane writer, with the preview drawn
  // on the way. The raster is replaced by Commit at the end, so a refusal before that leaves it
  // alone.
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(name, bytes)) return RefusePicture(kPictureFaultUnreadable);
  TScanPlaneWriter plane;
  if (!plane.Ok()) return RefusePicture(kPictureFaultWorkFile);
  TRasterPictureSize picture;
  bool complete = false;
  const int32_t result = decode(bytes.data(), bytes.size(), picture, [&](int32_t r, const uint8_t* row) {
    const int32_t rowBytes = (picture.width + 7) / 8;
    // The preview is set up on the first row because the decoder fills in the size just before it.
    if (r == 0 && draw) SetUpRasterPreview(rowBytes * 8, picture.height, true);
    if (draw) DrawRasterRowScaled(row, r, rowBytes);
    plane.Put(row, rowBytes);
    complete = r + 1 == picture.height;
    return plane.Ok();
  });
  if (result != kPictureLoaded) return kPictureRefused;  // the decoder left its reason
  // The decoder also reports success when the receiver stopped it, so complete, set with the last
  // row, is what proves that no row is lacking.
  if (!complete || !plane.Commit()) return RefusePicture(kPictureFaultWorkFile);
  // The raster is a whole number of bytes wide: a picture of 13 pixels makes it 16, the added
  // columns blank. The size is set after Commit so that it describes the new file.
  ScanRasterWidth = (picture.width + 7) / 8 * 8;
  ScanRasterHeight = picture.height;
  return kPictureLoaded;
}

}  // namespace

int32_t LoadPcxToScanRaster(const std::string& name, bool draw) { return LoadThroughPlane(name, draw, DecodePcxPicture); }

int32_t LoadBmpToScanRaster(const std::string& name, bool draw) { return LoadThroughPlane(name, draw, DecodeBmpPicture); }

int32_t LoadTiffToScanRaster(const std::string& name, bool draw) {
  LastPictureRefusal = TPictureRefusal();
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(name, bytes)) return RefusePicture(kPictureFaultUnreadable);
  TScanPlaneWriter plane;
  if (!plane.Ok()) return RefusePicture(kPictureFaultWorkFile);
  TTiffPicture picture;
  bool sizeOk = true, stopped = false;
  int32_t rows = 0;
  const int32_t result = DecodeTiff(bytes.data(), bytes.size(), picture, [&](int32_t y, const uint8_t* row) {
    const int32_t rowBytes = (picture.width + 7) / 8;
    if (y == 0) {
      // The size limit is applied on the first row, before anything is drawn or stored; the flag
      // carries the reason out of the callback.
      sizeOk = picture.width <= kMaxScanSide && picture.height <= kMaxScanSide;
      if (!sizeOk) return false;
      if (draw) SetUpRasterPreview(rowBytes * 8, picture.height, true);
    }
    if (draw) DrawRasterRowScaled(row, y, rowBytes);
    plane.Put(row, rowBytes);
    ++rows;
    // Esc is looked for every 8 rows: a poll costs more than a row.
    if ((y & 7) == 7 && ModelUiDoor.checkEscape()) stopped = true;
    return plane.Ok() && !stopped;
  });
  if (result != 0) {
    switch (picture.refusal) {
      case kTiffRefusalEndsEarly: return RefusePicture(kPictureFaultEndsEarly);
      case kTiffRefusalDepth:
        // The reported depth is samples times bits, 3 times 8 giving 24, and is capped at 999 to
        // keep the figure short.
        return RefusePicture(kPictureFaultDepth, int32_t(std::min<uint32_t>(picture.bitsPerSample * picture.samples, 999)));
      case kTiffRefusalCompression: return RefusePicture(kPictureFaultCompression, 0, picture.compression);
      case kTiffRefusalTooLarge: return RefusePicture(kPictureFaultTooLarge);
      default: return RefusePicture(kPictureFaultDamaged);
    }
  }
  // The two flags are tested before the row count. A picture stopped for its size or by Esc also
  // has too few rows and would otherwise be reported as damaged.
  if (!sizeOk) return RefusePicture(kPictureFaultTooLarge);
  if (stopped) return RefusePicture(kPictureFaultStopped);
  if (rows != picture.height || rows == 0) return RefusePicture(kPictureFaultDamaged);
  if (!plane.Commit()) return RefusePicture(kPictureFaultWorkFile);
  ScanRasterWidth = (picture.width + 7) / 8 * 8;
  ScanRasterHeight = picture.height;
  return kPictureLoaded;
}

// --- the import command ---------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgRasterTakesOneBit = 7264;   // two lines: 7264, 7265
constexpr int16_t kMsgGreyPicturesGo = 7266;
constexpr int16_t kMsgRasterUnchanged = 7267;

bool IsBmpName(const std::string& name) {
  std::string extension = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  // The cast to uint8_t is needed because toupper is undefined for negative values, which letters
  // beyond ASCII have where char is signed.
  for (char& c : extension) c = char(std::toupper(uint8_t(c)));
  return extension == ".BMP";
}

}  // namespace

std::string DescribePictureRefusal(const std::string& name, const TPictureRefusal& refusal) {
  // A stop by the user gets an empty text, which ImportRasterPicture takes as a sign to show no
  // box.
  if (refusal.fault == kPictureFaultNone || refusal.fault == kPictureFaultStopped) return std::string();
  std::string text = PictureRefusalHead(name, refusal);
  if (refusal.fault == kPictureFaultDepth || refusal.fault == kPictureFaultCompression) {
    text += "\r\n" + GetMessageLine(kMsgRasterTakesOneBit) + "\r\n" + GetMessageLine(kMsgRasterTakesOneBit + 1);
    // 8-bit pictures become reliefs; the relief reads BMP pictures.
    if (refusal.fault == kPictureFaultDepth && refusal.bitsPerPixel == 8 && IsBmpName(name))
      text += "\r\n" + GetMessageLine(kMsgGreyPicturesGo);
  }
  return text + "\r\n" + GetMessageLine(kMsgRasterUnchanged);
}

std::string AskRasterPictureFile() {
  return ChooseFileInKeptFolder(kPictureFolderBlock, "", kPictureDialogKind, 0);
}

void ImportRasterPicture(const std::string& name) {
  LastPictureRefusal = TPictureRefusal{};
  if (name.empty()) return;
  const size_t dot = name.rfind('.');
  // At most three characters after the last dot are compared, so "plan.tiff" is read as TIF. A
  // name without a dot gives an empty extension and is refused as an unknown kind.
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1, 3);
  for (char& c : extension) c = char(std::toupper(uint8_t(c)));
  int32_t (*load)(const std::string&, bool) = nullptr;
  if (extension == "PCX") load = LoadPcxToScanRaster;
  else if (extension == "TIF") load = LoadTiffToScanRaster;
  else if (extension == "BMP") load = LoadBmpToScanRaster;
  // A name the readers do not take, a missing file or one too short for any
  // picture is said, and the raster stays.
  if (load == nullptr) LastPictureRefusal.fault = kPictureFaultKind;
  else if (!FileExistsPlain(name)) LastPictureRefusal.fault = kPictureFaultUnreadable;
  else if (GetFileByteSizeQuiet(name) <= 9) LastPictureRefusal.fault = kPictureFaultEndsEarly;
  // These refusals are settled before the window is cleared, so the picture on the screen stays
  // and need not be drawn again.
  if (LastPictureRefusal.fault != kPictureFaultNone) {
    ShowTitledMessage(DescribePictureRefusal(name, LastPictureRefusal));
    return;
  }
  ClearGraphicWindow();
  const int32_t result = load(name, true);
  if (result != kPictureLoaded) {
    const std::string text = DescribePictureRefusal(name, LastPictureRefusal);
    if (!text.empty()) ShowTitledMessage(text);
  }
  // A refused picture leaves the raster as it was: it is shown again.
  ShowScanRaster();
  // Runs after a refusal as well; the size globals are then unchanged, as the loaders set them
  // only after a commit.
  SaveScanSettings();
}

void RunRasterImportCommand() { ImportRasterPicture(AskRasterPictureFile()); }
