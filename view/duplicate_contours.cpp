#include "view/duplicate_contours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"

namespace {

constexpr size_t kMaxDuplicateContours = 65536;

struct TDuplicateEntry {
  int64_t first = 0, last = 0;  // record indices, both included
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// std::nearbyint in the default rounding mode without the library call: a
// magnitude below 2^52 plus 2^52 lies where doubles are whole numbers, so
// the sum rounds it to the nearest, ties to even; larger ones are whole.
float RoundedToHundredths(float v) {
  constexpr double kWhole = 4503599627370496.0;  // 2^52
  const double x = static_cast<double>(v) * 100.0;
  const double rounded = std::fabs(x) < kWhole ? std::copysign((std::fabs(x) + kWhole) - kWhole, x) : x;
  return static_cast<float>(rounded / 100.0);
}

// Records of one kind with the same numbers. A point's z (its depth, a
// contour mark) is left out; an arc's or a curve's z is part of its shape.
bool SameRecord(const TVectorRecord& a, const TVectorRecord& b) {
  const float ax = a.x, ay = a.y, bx = b.x, by = b.y;
  if (a.type != b.type || ax != bx || ay != by) return false;
  if (a.type == kRecLinePoint || a.type == kRecContourStart || a.type == kRec3DPoint) return true;
  const float az = a.z, bz = b.z;
  return az == bz;
}

bool SameRecords(const TVectorRecord* records, const TDuplicateEntry& a, const TDuplicateEntry& b) {
  for (int64_t k = 0; k <= a.last - a.first; ++k) {
    const size_t ka = static_cast<size_t>(a.first + k), kb = static_cast<size_t>(b.first + k);
    if (!SameRecord(records[ka], records[kb])) return false;
  }
  return true;
}

// A float as an unsigned number of the same order; -0 counts as 0.
uint32_t OrderedBits(float v) {
  if (v == 0.0f) v = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// The grouping key of a contour: its rounded corners and record count.
struct TContourKey {
  uint32_t corner[4];
  int64_t span;
};

bool SameKey(const TContourKey& a, const TContourKey& b) {
  return a.corner[0] == b.corner[0] && a.corner[1] == b.corner[1] && a.corner[2] == b.corner[2] &&
         a.corner[3] == b.corner[3] && a.span == b.span;
}

uint64_t KeyHash(const TContourKey& k) {
  uint64_t h = uint64_t(k.span) * 0x9E3779B97F4A7C15ull;
  for (const uint32_t c : k.corner) h = (h ^ c) * 0x100000001B3ull + (h >> 29);
  return h ^ (h >> 32);
}

// Marks every contour that repeats an earlier one while the contours are
// listed, in one pass over the records; false on more contours than the
// tables hold. Only contours of the same rounded box and record count can
// repeat each other. The contours are taken in file order; each, a few
// contours after its end (its table entry fetched meanwhile), looks among
// the kept contours of its key (a hash table of chains) for one with the
// same records, and is marked when it finds one: the earlier contours it
// compares with were read moments ago and are still in the cache. Equal records are a relation that holds both ways and passes
// on, so a repeat always finds the first of its kind kept. A box with a
// corner that is no number equals no other box and is left out.
class TDuplicateFinder {
 public:
  // Starts on other records; the tables keep their room from one file to
  // the next.
  void Reset(const TVectorRecord* records, size_t count) {
    records_ = records;
    count_ = count;
    const size_t most = std::min(count, kMaxDuplicateContours);
    size_t buckets = 16;
    while (buckets < 2 * most) buckets *= 2;
    heads_.assign(buckets, -1);
    mask_ = buckets - 1;
    contours_.clear();
    keys_.clear();
    bucket_.clear();
    next_.clear();
    duplicate_.clear();
    removed_ = 0;
  }

  bool Run() {
    size_t i = 0;
    while (i < count_ && records_[i].type != kRecContourStart) ++i;
    firstStart_ = i;
    bool pointsInLast = true;  // the contour listed last holds a point
    while (i < count_) {
      // A start directly after a start (nothing but other records between)
      // replaces it: the earlier one belongs to no contour.
      if (!pointsInLast) {
        contours_.pop_back();
        keys_.pop_back();
        bucket_.pop_back();
        next_.pop_back();
        duplicate_.pop_back();
      } else if (contours_.size() >= kMaxDuplicateContours) {
        return false;
      } else if (!contours_.empty()) {
        Complete(contours_.size() - 1);
      }
      TDuplicateEntry c;
      c.first = int64_t(i);
      float minX = records_[i].x, maxX = minX, minY = records_[i].y, maxY = minY;
      pointsInLast = false;
      for (++i; i < count_; ++i) {
        const TVectorRecord& r = records_[i];
        if (r.type == kRecContourStart) break;
        if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
        pointsInLast = true;
        const float x = r.x, y = r.y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
      c.last = int64_t(i) - 1;
      c.minX = RoundedToHundredths(minX);
      c.minY = RoundedToHundredths(minY);
      c.maxX = RoundedToHundredths(maxX);
      c.maxY = RoundedToHundredths(maxY);
      contours_.push_back(c);
      keys_.emplace_back();
      bucket_.push_back(0);
      next_.push_back(-1);
      duplicate_.push_back(0);
    }
    if (contours_.empty()) return true;
    Complete(contours_.size() - 1);
    for (size_t i = contours_.size() - std::min(contours_.size(), kJudgedBehind); i < contours_.size(); ++i) Judge(i);
    return true;
  }

  const std::vector<TDuplicateEntry>& Contours() const { return contours_; }
  const std::vector<uint8_t>& Duplicate() const { return duplicate_; }
  int32_t Removed() const { return removed_; }
  // The first start's record: the records before it belong to no contour.
  size_t FirstStart() const { return firstStart_; }

 private:
  // Marks contour i when it repeats a kept one, else keeps it.
  // Contour i is listed whole: its key made and its table entry fetched
  // ahead; the contour kJudgedBehind before it judged, whose entry and
  // first kept contour's key arrived while the ones between were listed.
  void Complete(size_t i) {
    const TDuplicateEntry& c = contours_[i];
    const float corners[4] = {c.minX, c.minY, c.maxX, c.maxY};
    TContourKey& key = keys_[i];
    key = TContourKey{{}, c.last - c.first};
    for (int k = 0; k < 4; ++k) key.corner[k] = OrderedBits(corners[k]);
    if (std::any_of(corners, corners + 4, [](float v) { return std::isnan(v); })) key.span = -1;
    bucket_[i] = uint32_t(KeyHash(key) & mask_);
    __builtin_prefetch(&heads_[bucket_[i]]);
    if (i >= kJudgedBehind / 2) {
      const int32_t kept = heads_[bucket_[i - kJudgedBehind / 2]];
      if (kept >= 0) __builtin_prefetch(&keys_[size_t(kept)]);
    }
    if (i >= kJudgedBehind) Judge(i - kJudgedBehind);
  }

  // Marks contour i when it repeats a kept one, else keeps it.
  void Judge(size_t i) {
    const TContourKey& key = keys_[i];
    if (key.span < 0) return;
    int32_t& head = heads_[bucket_[i]];
    for (int32_t kept = head; kept >= 0; kept = next_[size_t(kept)]) {
      if (SameKey(keys_[size_t(kept)], key) && SameRecords(records_, contours_[size_t(kept)], contours_[i])) {
        duplicate_[i] = 1;
        ++removed_;
        return;
      }
    }
    next_[i] = head;
    head = int32_t(i);
  }

  static constexpr size_t kJudgedBehind = 8;
  const TVectorRecord* records_ = nullptr;
  size_t count_ = 0;
  std::vector<TDuplicateEntry> contours_;
  std::vector<TContourKey> keys_;
  std::vector<int32_t> heads_, next_;
  std::vector<uint32_t> bucket_;  // each contour's entry of heads_
  std::vector<uint8_t> duplicate_;
  size_t mask_ = 0, firstStart_ = 0;
  int32_t removed_ = 0;
};

// The whole file read into records (room for capacity records, grown when
// short; not filled first: a vector's zeros would cost a pass of their own);
// false when it cannot be read whole.
bool ReadRecordsInto(const std::string& fileName, std::unique_ptr<TVectorRecord[]>& records, size_t& capacity,
                     size_t& count) {
  count = 0;
  if (fileName.empty() || !plat::FileExists(fileName)) return true;
  TFileRec file;
  AssignFileChecked(file, fileName);
  ResetFileChecked(file, kVectorRecordSize, 0);
  if (file.state < plat::kFileInput) return false;
  // Whole records; a broken tail is ignored.
  const int64_t size = std::clamp<int64_t>(plat::FileSize(file), 0, INT32_MAX / int64_t(kVectorRecordSize));
  if (size_t(size) > capacity) {
    records.reset();
    records.reset(new TVectorRecord[size_t(size)]);
    capacity = size_t(size);
  }
  const int32_t got = size > 0 ? ReadBlockLongChecked(file, records.get(), int32_t(size)) : 0;
  CloseFileChecked(file);
  count = size_t(std::max(got, 0));
  return got == size;
}

// The memory of a removal, kept from one call to the next (fresh memory
// costs more to touch than the removal takes to work) up to a size; beyond
// it given back when the call ends.
struct TDuplicateWork {
  std::unique_ptr<TVectorRecord[]> records;
  size_t capacity = 0;
  TDuplicateFinder finder;
  std::vector<plat::TWritePiece> pieces;
  void GiveBackLarge() {
    constexpr size_t kKeptRecords = size_t(1) << 21;  // 26 MB
    if (capacity <= kKeptRecords) return;
    records.reset();
    capacity = 0;
    finder = TDuplicateFinder{};
    std::vector<plat::TWritePiece>().swap(pieces);
  }
};

}  // namespace

namespace {

// The removal on work's memory; the number removed.
int32_t RemoveDuplicatesWith(const std::string& fileName, TDuplicateWork& work) {
  size_t count = 0;
  if (!ReadRecordsInto(fileName, work.records, work.capacity, count) || count == 0) return 0;
  TDuplicateFinder& finder = work.finder;
  finder.Reset(work.records.get(), count);
  // Overflow: the file stays as it is.
  if (!finder.Run() || finder.Contours().size() < 2 || finder.Removed() == 0) return 0;
  const std::vector<TDuplicateEntry>& contours = finder.Contours();
  const std::vector<uint8_t>& duplicate = finder.Duplicate();
  // The kept records written from where they lie, runs of them joined into
  // one piece. Records before the first start (an extents head, a path
  // block's tool header) belong to no contour and stay in front; so do no
  // others.
  std::vector<plat::TWritePiece>& pieces = work.pieces;
  pieces.clear();
  const TVectorRecord* const base = work.records.get();
  const char* pieceEnd = nullptr;
  const auto put = [&](size_t first, size_t n) {
    const char* const bytes = reinterpret_cast<const char*>(base + first);
    if (n == 0) return;
    if (bytes == pieceEnd) pieces.back().count += n * sizeof(TVectorRecord);
    else pieces.push_back(plat::TWritePiece{bytes, n * sizeof(TVectorRecord)});
    pieceEnd = bytes + n * sizeof(TVectorRecord);
  };
  put(0, finder.FirstStart());
  for (size_t i = 0; i < contours.size(); ++i)
    if (!duplicate[i]) put(size_t(contours[i].first), size_t(contours[i].last + 1 - contours[i].first));
  // The only copy of the drawing is never lost: after a failure or a kill
  // at any step the file is the old one or the new one, whole.
  TWholeFileSave save;
  bool saved = BeginWholeFileSave(save, fileName, WholeFileTempName(fileName));
  saved = saved && PutWholeFilePieces(save, pieces.data(), pieces.size()) && FinishWholeFileSave(save, true);
  if (!saved) {
    if (save.failedStep == kSaveStepNone) AbandonWholeFileSave(save, kSaveStepWrite, 0);
    ShowWholeFileSaveFailure(save);
    return 0;
  }
  return finder.Removed();
}

}  // namespace

int32_t RemoveDuplicateContours(const std::string& fileName) {
  static TDuplicateWork work;
  const int32_t removed = RemoveDuplicatesWith(fileName, work);
  work.GiveBackLarge();
  if (removed == 0) return 0;
  std::string shown = std::to_string(removed);
  if (shown.size() < 8) shown.insert(0, 8 - shown.size(), ' ');
  ShowErrorText(shown + GetMessageText(278, 29));
  return removed;
}
