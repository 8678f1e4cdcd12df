// Scanners through SANE (libsane): the devices there are and one scan of a
// device as a black-and-white picture. Tests set SANE_CONFIG_DIR to a folder
// whose dll.conf names SANE's own "test" backend, a virtual scanner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lazy_library.h"

namespace plat {

// libsane.so.1, loaded when scanning first needs it; without it no device is
// listed and a scan fails naming the library.
extern TLazyLibrary SaneLibrary;

// The names of the devices SANE finds ("test:0", "epson2:libusb:001:004").
std::vector<std::string> ListScannerDevices();

// One scan: rows from the top, (width + 7) / 8 bytes each, most significant
// bit first, a set bit black.
struct TScannedPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bits;
};
// Scans the device in grey at depth 1 (line art) and dpi dots per inch.
// false, with a reason, when the device cannot be opened or set, or the scan
// fails or gives no whole picture.
bool ScanLineArt(const std::string& device, int32_t dpi, TScannedPicture& out, std::string& reason);

}  // namespace plat
