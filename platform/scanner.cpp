// SANE: devices and a line-art scan. Sections: options; scanning.
#include "platform/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>

namespace plat {

// Lists the scanners SANE finds and takes a single line-art scan, calling libsane through a table
// of function pointers loaded on demand. ListScannerDevices and ScanLineArt both begin with
// SaneStarted, which loads the library, fills SaneCalls and calls sane_init; later calls go
// through that table. ScanLineArt opens the device and hands it to ScanOpened, which sets the
// options, starts the scan, reads to the end and packs the rows. An opened device is cancelled and
// closed whether or not the scan worked, and a failure leaves an empty picture and a reason.
TLazyLibrary SaneLibrary{"libsane.so.1", kMsgScanningLibraryMissing};

namespace {

// SANE, loaded when scanning first asks for it.
#define TORV_SANE_FUNCTIONS(F)                                                                     \
  F(sane_cancel) F(sane_close) F(sane_control_option) F(sane_get_devices) F(sane_get_option_descriptor) \
  F(sane_get_parameters) F(sane_init) F(sane_open) F(sane_read) F(sane_start) F(sane_strstatus)

// The list above is expanded twice, as the members and as the body of Resolve, so a function added
// to the list reaches both.
struct TSaneFunctions {
  TORV_SANE_FUNCTIONS(TORV_LAZY_SLOT)
  void Resolve(TLazyLibrary& lib) { TORV_SANE_FUNCTIONS(TORV_LAZY_RESOLVE) }
};
#undef TORV_SANE_FUNCTIONS

// Filled by SaneStarted, so calls through it must come after that has returned true.
TSaneFunctions SaneCalls;

// The largest picture taken: 65535 pixels a side.
constexpr int32_t kMaxSide = 65535;

// --- options -------------------------------------------------------------------------------------

// Sets the option of that name to a string, or to a whole number (an int or
// a fixed-point value, as the option is); false when the device has no such
// option or refuses the value.
bool SetOption(SANE_Handle h, const char* name, const char* text, int32_t number) {
  // Option 0 holds the number of options in SANE, so the search starts at 1 and ends at the first
  // null descriptor.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = SaneCalls.sane_get_option_descriptor(h, i);
    if (d == nullptr) return false;
    if (d->name == nullptr || std::strcmp(d->name, name) != 0) continue;
    if (!SANE_OPTION_IS_SETTABLE(d->cap)) return false;
    SANE_Int info = 0;
    if (d->type == SANE_TYPE_STRING && text != nullptr) {
      // A SANE string option's size counts the closing zero. The buffer starts zeroed and at most
      // size - 1 characters are copied, so longer text is cut but still terminated.
      std::vector<char> value(size_t(d->size > 0 ? d->size : 1), 0);
      std::strncpy(value.data(), text, value.size() - 1);
      return SaneCalls.sane_control_option(h, i, SANE_ACTION_SET_VALUE, value.data(), &info) == SANE_STATUS_GOOD;
    }
    if (d->type == SANE_TYPE_INT && text == nullptr) {
      SANE_Int value = number;
      return SaneCalls.sane_control_option(h, i, SANE_ACTION_SET_VALUE, &value, &info) == SANE_STATUS_GOOD;
    }
    if (d->type == SANE_TYPE_FIXED && text == nullptr) {
      // SANE fixed-point numbers have 16 fraction bits: 300 becomes 300 * 65536 = 19660800.
      SANE_Fixed value = SANE_FIX(number);
      return SaneCalls.sane_control_option(h, i, SANE_ACTION_SET_VALUE, &value, &info) == SANE_STATUS_GOOD;
    }
    return false;
  }
}

// --- scanning --------------------------------------------------------------------------------------

bool ScanOpened(SANE_Handle h, int32_t dpi, TScannedPicture& out, std::string& reason) {
  // Setting one option can change others in SANE. Each SetOption call walks the descriptors
  // afresh, so the depth and resolution are looked up as they stand after the mode is set.
  if (!SetOption(h, SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY, 0)) {
    reason = "mode Gray";
    return false;
  }
  if (!SetOption(h, SANE_NAME_BIT_DEPTH, nullptr, 1)) {
    reason = "depth 1";
    return false;
  }
  if (!SetOption(h, SANE_NAME_SCAN_RESOLUTION, nullptr, dpi)) {
    reason = "resolution " + std::to_string(dpi);
    return false;
  }
  if (SaneCalls.sane_start(h) != SANE_STATUS_GOOD) {
    reason = "start";
    return false;
  }
  SANE_Parameters p;
  // The parameters are exact only once the scan has started. A line must hold at least the packed
  // pixels, 13 bytes for 100 pixels, or the row copy below would read past it.
  if (SaneCalls.sane_get_parameters(h, &p) != SANE_STATUS_GOOD || p.format != SANE_FRAME_GRAY || p.depth != 1 ||
      p.pixels_per_line <= 0 || p.pixels_per_line > kMaxSide || p.bytes_per_line < (p.pixels_per_line + 7) / 8) {
    reason = "parameters";
    return false;
  }
  const size_t lineBytes = size_t(p.bytes_per_line);
  std::vector<uint8_t> data;
  std::vector<uint8_t> chunk(65536);
  for (;;) {
    SANE_Int got = 0;
    const SANE_Status status = SaneCalls.sane_read(h, chunk.data(), SANE_Int(chunk.size()), &got);
    if (status == SANE_STATUS_EOF) break;
    if (status != SANE_STATUS_GOOD) {
      reason = SaneCalls.sane_strstatus(status);
      return false;
    }
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    // Checked after each chunk, so a device that never reports the end cannot fill memory without
    // limit.
    if (data.size() / lineBytes > size_t(kMaxSide)) {
      reason = "more than 65535 lines";
      return false;
    }
  }
  // The division drops an incomplete last line. SANE gives -1 lines when the height is not known
  // beforehand; then one whole line is enough.
  const size_t lines = data.size() / lineBytes;
  if (lines == 0 || (p.lines > 0 && lines < size_t(p.lines))) {
    reason = "short scan";
    return false;
  }
  out.width = p.pixels_per_line;
  out.height = int32_t(lines);
  const size_t rowBytes = size_t(out.width + 7) / 8;
  // Clears the unused low bits of each row's last byte: 100 pixels take 13 bytes, pad is 4 and the
  // mask is 0xF0.
  const int pad = int(rowBytes * 8) - out.width;
  out.bits.resize(rowBytes * lines);
  for (size_t r = 0; r < lines; ++r) {
    std::memcpy(&out.bits[r * rowBytes], &data[r * lineBytes], rowBytes);
    if (pad > 0) out.bits[r * rowBytes + rowBytes - 1] &= uint8_t(0xFF << pad);
  }
  return true;
}

// SANE is started once and left running for the life of the program: its
// drivers are loaded libraries that keep memory in their own static data, and
// ending SANE unloads them, which strands that memory.
bool SaneStarted() {
  static bool started = false;
  if (!started && LoadLazyTable(SaneLibrary, SaneCalls) != nullptr) {
    SANE_Int version = 0;
    started = SaneCalls.sane_init(&version, nullptr) == SANE_STATUS_GOOD;
  }
  return started;
}

}  // namespace

std::vector<std::string> ListScannerDevices() {
  std::vector<std::string> names;
  if (!SaneStarted()) return names;
  const SANE_Device** devices = nullptr;
  // SANE_TRUE asks for local devices only. The list belongs to SANE and lasts until the next such
  // call, so the names are copied.
  if (SaneCalls.sane_get_devices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices != nullptr)
    for (int i = 0; devices[i] != nullptr; ++i)
      if (devices[i]->name != nullptr) names.emplace_back(devices[i]->name);
  return names;
}

bool ScanLineArt(const std::string& device, int32_t dpi, TScannedPicture& out, std::string& reason) {
  out = TScannedPicture();
  if (!SaneStarted()) {
    reason = SaneLibrary.loaded ? "SANE" : SaneLibrary.reason;
    return false;
  }
  SANE_Handle h = nullptr;
  bool ok = false;
  if (SaneCalls.sane_open(device.c_str(), &h) != SANE_STATUS_GOOD || h == nullptr) {
    reason = "open " + device;
  } else {
    ok = ScanOpened(h, dpi, out, reason);
    // SANE wants sane_cancel after a started scan even when it was read to the end, and before the
    // handle is closed.
    SaneCalls.sane_cancel(h);
    SaneCalls.sane_close(h);
  }
  if (!ok) out = TScannedPicture();
  return ok;
}

}  // namespace plat
