// Property exchange of the drawing files.
#include "model/property_exchange.h"

#include <string>
#include <utility>
#include <vector>

#include "frame/checked_files.h"
#include "frame/line_split.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "model/property_store.h"

TObjectNumberTable* ObjectNumberTable = nullptr;

void AllocObjectNumberTable() {
  delete ObjectNumberTable;
  ObjectNumberTable = new TObjectNumberTable();
}

void FreeObjectNumberTable() {
  delete ObjectNumberTable;
  ObjectNumberTable = nullptr;
}

void CollectObjectNumber(float z) {
  if (ObjectNumberTable == nullptr) return;
  const int32_t n = DecodeObjectNumberFromZ(z);
  TObjectNumberTable& list = *ObjectNumberTable;
  if (n < 1 || list.listed[n] || list.count >= kObjectNumberTableMax) return;
  list.listed[n] = true;
  list.numbers[list.count++] = n;
}

void WritePropertySection(std::string& text) {
  if (ObjectNumberTable == nullptr) return;
  // Every object's line from one read of the store, not one read each.
  const TPropertyStoreHold hold;
  for (int32_t i = 0; i < ObjectNumberTable->count; ++i) {
    std::string line;
    BuildObjectNumberLine(ObjectNumberTable->numbers[i], line, 255);
    text += line + "\r\n";
    TPropertyLines lines;
    ReadObjectPropertyLine(ObjectNumberTable->numbers[i], lines);
    if (!lines.line.empty()) text += lines.line + "\r\n";
  }
}

void ReadPropertySection(plat::TPasFile& file, int32_t start, int32_t end, bool append) {
  const int32_t size = GetFileSizeChecked(file);
  if (start < 0) start = 0;
  if (end > size) end = size;
  std::string bytes;
  if (end > start) {
    bytes.resize(end - start);
    plat::Seek(file, start);
    CheckIoResult();
    const int32_t got = ReadBlockLongChecked(file, bytes.data(), end - start);
    bytes.resize(got > 0 ? got : 0);
  }
  const char* target = append ? kPropertyAppendName : kPropertyStoreName;
  // The store before it is replaced stays as "EIGENSCH.BAK"; the new one is
  // written whole or not at all.
  if (!append && TestPlainFileExists(kPropertyStoreName)) plat::CopyFileByName(kPropertyStoreName, kPropertyBackupName);
  if (!SavePropertyFileWhole(target, bytes)) return;
  if (!append) return;
  // Merge the objects of the section into the store.
  std::vector<std::pair<int32_t, std::string>> objects;
  for (const std::string& line : SplitTextLines(bytes)) {
    int16_t code = 1;
    const bool objectLine = line.size() >= 2 && line[0] == '#';
    const int32_t n = objectLine ? ParseIntegerValue(line.substr(1, 6), code) : -1;
    if (objectLine && code == 0) {
      objects.emplace_back(n, std::string());
    } else if (!line.empty() && line[0] == '#') {
      // A damaged header names no object and is no object's line: passed over.
    } else if (!objects.empty() && objects.back().second.empty()) {
      objects.back().second = line.substr(0, kPropertyLineMax);
    }
  }
  // The store is read once and written once, however many objects come.
  TPropertyMerge merge;
  bool told = false;
  for (const auto& [n, text] : objects) {
    if (n < 1 || n > kHighestObjectNumber) continue;
    // A damaged section naming an object twice: its first entry stands.
    if (ObjectNumberTable != nullptr && (ObjectNumberTable->replacementOf[n] != 0 || ObjectNumberTable->dropped[n]))
      continue;
    if (ObjectNumberTable != nullptr && ObjectNumberTable->count >= kObjectNumberTableMax) break;
    const int32_t newNumber = merge.HasLine(n) ? merge.NextNumber() : n;
    // No number beyond the highest: it could not be read back. The object
    // loses its mark (said once); the ones whose numbers are free still come.
    if (newNumber > kHighestObjectNumber) {
      if (ObjectNumberTable != nullptr) ObjectNumberTable->dropped[n] = true;
      if (!told) ShowErrorText(GetMessageText(kMsgNoObjectNumberLeft, -39));
      told = true;
      continue;
    }
    if (ObjectNumberTable != nullptr && ObjectNumberTable->count < kObjectNumberTableMax) {
      ObjectNumberTable->numbers[ObjectNumberTable->count] = n;
      ObjectNumberTable->replacementOf[n] = newNumber;
      ++ObjectNumberTable->count;
    }
    merge.Put(newNumber, text);
  }
  merge.Write();
}

float MergedObjectZ(float z) {
  if (ObjectNumberTable == nullptr) return z;
  const int32_t n = DecodeObjectNumberFromZ(z);
  if (n >= 1 && ObjectNumberTable->dropped[n]) return 0.0f;
  if (n < 1 || ObjectNumberTable->replacementOf[n] == 0) return z;
  EncodeObjectNumberInZ(ObjectNumberTable->replacementOf[n], z);
  return z;
}
