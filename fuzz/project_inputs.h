// One input of the project reader, shared by the libFuzzer target and the
// corpus replay test: the bytes as a ".PRO" whose head is judged, whose
// archive is copied aside, checked whole and extracted into a scratch
// folder, and as a bare archive checked and extracted too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "model/project_file.h"
#include "platform/archive.h"
#include "platform/files.h"

namespace fuzzinput {

// Empties the scratch folder of the extraction (created when missing).
inline void EmptyScratchFolder(const std::string& folder) {
  if (!plat::FolderExists(folder)) plat::CreateFolder(folder);
  plat::TSearchRec rec;
  std::vector<std::string> names;
  for (int found = plat::FindFirst(folder + "\\*.*", plat::kAttrAnyFile, rec); found == 0; found = plat::FindNext(rec))
    if (!(rec.attr & plat::kAttrDirectory)) names.push_back(rec.name);
  plat::FindClose(rec);
  for (const std::string& n : names) plat::DeleteFileByName(folder + "\\" + n);
}

// True when the input is a good project file whose archive passes the check.
inline bool ReadProjectInput(const uint8_t* data, size_t size) {
  plat::BindArchiveLibrary();
  plat::gArchiveEntryLimit = 1 << 20;  // a few bytes can claim gigabytes
  std::ofstream(plat::HostPathOf("FUZZ.PRO"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::ofstream(plat::HostPathOf("FUZZ.LZH"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::string out;
  EmptyScratchFolder("FUZZX");
  plat::RunArchiveCommand(0, "X \"FUZZ.LZH\" \"FUZZX\"", out);
  TProjectHead head;
  bool good = ReadProjectHead("FUZZ.PRO", head) == TProjectHeadState::kGood &&
              CopyProjectArchive("FUZZ.PRO", head, "FUZZA.LZH");
  if (good) {
    good = plat::RunArchiveCommand(0, "T \"FUZZA.LZH\"", out) == plat::kArchiveOk;
    EmptyScratchFolder("FUZZX");
    if (good) {
      const int32_t r = plat::RunArchiveCommand(0, "X \"FUZZA.LZH\" \"FUZZX\"", out);
      good = r == plat::kArchiveOk || r == plat::kArchiveSkippedEntries;
    }
  }
  plat::gArchiveEntryLimit = uint64_t(1) << 32;
  return good;
}

}  // namespace fuzzinput
