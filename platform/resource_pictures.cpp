// Resource pictures looked up by name in the resource table.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/files.h"
#include "platform/files_lookup.h"
#include "platform/picture_codecs.h"

namespace plat {

namespace {

constexpr size_t kTableHead = 11, kTableEntry = 44, kTableNameMax = 39;

// The picture's bytes as FindTablePicture gives them, from the head and
// directory (at least their first bytes) of a table of tableSize bytes.
bool FindDirectoryPicture(const std::vector<uint8_t>& directory, uint64_t tableSize, const std::string& name,
                          size_t& begin, size_t& end) {
  if (directory.size() < kTableHead || name.empty() || name.size() > kTableNameMax) return false;
  int32_t n;
  std::memcpy(&n, directory.data() + 7, 4);
  if (n < 0) return false;
  const uint64_t dataStart = kTableHead + uint64_t(kTableEntry) * uint64_t(n);
  if (dataStart + kTableEntry > tableSize || dataStart + kTableEntry > directory.size()) return false;
  std::string wanted = name;
  for (char& c : wanted) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* entry = directory.data() + kTableHead + kTableEntry * size_t(i);
    const size_t length = entry[0];
    if (length != wanted.size() || std::memcmp(entry + 1, wanted.data(), length) != 0) continue;
    int32_t from, to;
    std::memcpy(&from, entry + 40, 4);
    std::memcpy(&to, entry + kTableEntry + 40, 4);
    if (from < 0 || to < from || dataStart + uint64_t(to) > tableSize) return false;
    begin = size_t(dataStart) + size_t(from);
    end = size_t(dataStart) + size_t(to);
    return true;
  }
  return false;
}

}  // namespace

bool FindTablePicture(const std::vector<uint8_t>& table, const std::string& name, size_t& begin, size_t& end) {
  return FindDirectoryPicture(table, table.size(), name, begin, end);
}

namespace {

// The table's head and directory are read once and kept while its file
// stays the same: menus and icon bars draw dozens of pictures per redraw.
// Each picture's bytes are read when it is first drawn: a start draws a few
// dozen of the table's pictures, not its megabytes. One look at the file per
// picture: the look that found its name gives its size and time. The
// pictures drawn are kept decoded, by their names in capitals, as long as
// the table they came from.
struct TResourceCache {
  std::string hostPath;
  off_t size = 0;
  timespec written{};
  std::vector<uint8_t> directory;  // the head and the n + 1 entries, as far as the file holds them
  bool valid = false;
  std::unordered_map<std::string, TPixelBlock> decoded;
};
TResourceCache gResourceCache;
int gRunDepth = 0;         // open TResourcePictureRun scopes
bool gRunLooked = false;   // the run has looked at the table

// Bytes [from, from + count) of the file; false when it holds fewer.
bool ReadFileRange(const std::string& hostPath, uint64_t from, size_t count, std::vector<uint8_t>& bytes) {
  bytes.assign(count, 0);
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < count) {
    const ssize_t n = pread(fd, bytes.data() + got, count - got, off_t(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  return got == count;
}

// The head and directory of a table of size bytes: none for a table too
// short for its head, false for one of more than a gigabyte.
bool ReadTableDirectory(const std::string& hostPath, off_t size, std::vector<uint8_t>& directory) {
  directory.clear();
  if (size > (off_t(1) << 30)) return false;
  if (size < off_t(kTableHead)) return true;
  if (!ReadFileRange(hostPath, 0, kTableHead, directory)) return false;
  int32_t n;
  std::memcpy(&n, directory.data() + 7, 4);
  if (n < 0) return true;  // no picture is found in it
  const uint64_t wanted = std::min<uint64_t>(uint64_t(size), kTableHead + uint64_t(kTableEntry) * (uint64_t(n) + 1));
  return ReadFileRange(hostPath, 0, size_t(wanted), directory);
}

// The table's host path and what a look at it found: the file in the
// program folder, else the one beside the executable (as ShippedFile finds
// it), with one look at each place tried, not one to choose and one to read.
// The place beside the executable is asked for only when the program folder
// does not hold the table.
bool LookAtTable(std::string& hostPath, struct stat& st) {
  for (int place = 0; place < 2; ++place) {
    THostLook look;
    hostPath = HostPathOf((place == 0 ? ProgramFolder() : ExecutableFolder()) + kResourceFileName, look);
    if (look.known && !look.exists) continue;
    if (look.known && S_ISREG(look.entry.st_mode)) {
      st = look.entry;
      return true;
    }
    if (stat(hostPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return true;
  }
  return false;
}

const std::vector<uint8_t>* ResourceTable() {
  TResourceCache& cache = gResourceCache;
  if (gRunDepth > 0 && gRunLooked) return cache.valid ? &cache.directory : nullptr;
  gRunLooked = gRunDepth > 0;
  std::string hostPath;
  struct stat st{};
  if (!LookAtTable(hostPath, st)) {
    cache.valid = false;
    cache.decoded.clear();
    return nullptr;
  }
  if (!cache.valid || cache.hostPath != hostPath || cache.size != st.st_size ||
      cache.written.tv_sec != st.st_mtim.tv_sec || cache.written.tv_nsec != st.st_mtim.tv_nsec) {
    cache.decoded.clear();
    cache.valid = ReadTableDirectory(hostPath, st.st_size, cache.directory);
    cache.hostPath = hostPath;
    cache.size = st.st_size;
    cache.written = st.st_mtim;
  }
  return cache.valid ? &cache.directory : nullptr;
}

}  // namespace

TResourcePictureRun::TResourcePictureRun() { ++gRunDepth; }

TResourcePictureRun::~TResourcePictureRun() {
  if (--gRunDepth == 0) gRunLooked = false;
}

bool LoadResourcePicture(const std::string& name, TPixelBlock& out) {
  out = TPixelBlock{};
  const std::vector<uint8_t>* found = ResourceTable();
  if (found == nullptr) return false;
  const std::vector<uint8_t>& table = *found;
  std::string key = name;
  for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
  const auto kept = gResourceCache.decoded.find(key);
  if (kept != gResourceCache.decoded.end()) {
    out = kept->second;
    return true;
  }
  size_t begin = 0, end = 0;
  if (!FindDirectoryPicture(table, uint64_t(gResourceCache.size), name, begin, end)) return false;
  std::vector<uint8_t> bytes;
  if (!ReadFileRange(gResourceCache.hostPath, begin, end - begin, bytes)) return false;
  TDecodedPicture picture;
  if (!DecodeBmp(bytes, picture)) return false;
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.resize(size_t(picture.width) * size_t(picture.height));
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* rgb = picture.indexed ? picture.palette.data() + 3 * size_t(picture.pixels[i]) : picture.pixels.data() + 3 * i;
    out.pixels[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
  }
  gResourceCache.decoded.emplace(std::move(key), out);
  return true;
}

}  // namespace plat
