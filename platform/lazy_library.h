// Shared libraries loaded on first use instead of at the program's start:
// the real window's (SDL2), printing's (CUPS, cairo), scanning's (SANE) and
// the X clipboard's (Xlib). A headless run never loads them, and a machine
// without one of them still runs everything else.
//
// Each user keeps a table of function pointers whose types come from the
// library's own headers, listed once in an X-macro:
//
//   #define TORV_FOO_FUNCTIONS(F) F(foo_open) F(foo_close)
//   struct TFooFunctions {
//     TORV_FOO_FUNCTIONS(TORV_LAZY_SLOT)
//     void Resolve(TLazyLibrary& lib) { TORV_FOO_FUNCTIONS(TORV_LAZY_RESOLVE) }
//   };
//   #undef TORV_FOO_FUNCTIONS
//
// and asks LoadLazyTable(lib, table) before each use: the table, or nullptr
// when the library or one of its functions is missing (lib.reason says which).
#pragma once

#include <dlfcn.h>

#include <string>

namespace plat {

// The messages that name what is not available without a library.
constexpr int kMsgPrintingLibraryMissing = 7920;
constexpr int kMsgScanningLibraryMissing = 7921;
constexpr int kMsgClipboardLibraryMissing = 7922;

struct TLazyLibrary {
  explicit TLazyLibrary(const char* name, int message = 0) : soname(name), missingMessage(message) {}
  const char* soname = nullptr;  // as the program was built against ("libcups.so.2")
  // The message naming what is not available without it (0: the caller says
  // it itself); given once, through LazyLibraryMissingHook.
  int missingMessage = 0;
  bool tried = false;
  bool loaded = false;
  bool said = false;
  void* handle = nullptr;
  std::string reason;  // why it is not available: the loader's own words, naming the library
};

// Set by app/ at start: shows the message numbered missingMessage followed by
// the reason. Called at most once per library.
inline void (*LazyLibraryMissingHook)(int missingMessage, const std::string& reason) = nullptr;

// Opens the library once; false (reason set) when it cannot be loaded.
// FindLazySymbol: the address of one function of an opened library; nullptr,
// with the first missing name kept in the reason, when it has no such
// function. FinishLazyLibrary: after the table's functions were resolved,
// loaded when none was missing, else the library is closed again.
// SayLazyLibraryMissing: says once that the library is missing (the hook).
// (Defined here: the platform sources build in fixed batches.)
inline bool OpenLazyLibrary(TLazyLibrary& lib) {
  lib.reason.clear();
  if (lib.handle != nullptr) return true;
  if (lib.soname == nullptr || *lib.soname == 0) {
    lib.reason = "no library named";
    return false;
  }
  // RTLD_LOCAL: the library's names stay out of the program's own lookups.
  lib.handle = dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) {
    const char* why = dlerror();
    lib.reason = why != nullptr ? why : std::string(lib.soname) + ": cannot be loaded";
    return false;
  }
  return true;
}

inline void* FindLazySymbol(TLazyLibrary& lib, const char* name) {
  if (lib.handle == nullptr) return nullptr;
  dlerror();
  void* address = dlsym(lib.handle, name);
  if (address == nullptr && lib.reason.empty()) lib.reason = std::string(lib.soname) + ": no function " + name;
  return address;
}

inline bool FinishLazyLibrary(TLazyLibrary& lib) {
  lib.loaded = lib.handle != nullptr && lib.reason.empty();
  if (!lib.loaded && lib.handle != nullptr) {
    dlclose(lib.handle);
    lib.handle = nullptr;
  }
  return lib.loaded;
}

inline void SayLazyLibraryMissing(TLazyLibrary& lib) {
  if (lib.loaded || lib.said || lib.missingMessage == 0) return;
  lib.said = true;
  if (LazyLibraryMissingHook != nullptr) LazyLibraryMissingHook(lib.missingMessage, lib.reason);
}

template <class TFunction>
TFunction LazySymbol(TLazyLibrary& lib, const char* name) {
  return reinterpret_cast<TFunction>(FindLazySymbol(lib, name));
}

// The table of a library, loaded on the first call; nullptr when the library
// or one of its functions is missing (said once when the library names a
// message).
template <class TTable>
const TTable* LoadLazyTable(TLazyLibrary& lib, TTable& table) {
  if (!lib.tried) {
    lib.tried = true;
    if (OpenLazyLibrary(lib)) {
      table.Resolve(lib);
      if (!FinishLazyLibrary(lib)) table = TTable();
    }
  }
  if (lib.loaded) return &table;
  SayLazyLibraryMissing(lib);
  return nullptr;
}

}  // namespace plat

// The two pieces of a table's X-macro list (see above).
#define TORV_LAZY_SLOT(name) decltype(&::name) name = nullptr;
#define TORV_LAZY_RESOLVE(name) name = ::plat::LazySymbol<decltype(&::name)>(lib, #name);
