// Program globals a test fixture changes, put back when the fixture ends, so
// that the tests of one program do not depend on the order they run in.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

namespace torvtest {

class TKeptGlobals {
 public:
  TKeptGlobals() = default;
  TKeptGlobals(const TKeptGlobals&) = delete;
  TKeptGlobals& operator=(const TKeptGlobals&) = delete;
  ~TKeptGlobals() {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) std::memcpy(it->at, it->bytes.data(), it->bytes.size());
  }
  // Remembers the value the variable has now.
  template <typename T>
  void Keep(T& variable) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values can be put back byte by byte");
    const auto* from = reinterpret_cast<const char*>(&variable);
    kept_.push_back(TKept{&variable, std::vector<char>(from, from + sizeof(T))});
  }
  template <typename T, typename... More>
  void Keep(T& first, More&... more) {
    Keep(first);
    Keep(more...);
  }

 private:
  struct TKept {
    void* at;
    std::vector<char> bytes;
  };
  std::vector<TKept> kept_;
};

}  // namespace torvtest
