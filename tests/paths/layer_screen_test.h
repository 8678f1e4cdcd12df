// The dialog screen of the path tests as the layer machining and layer
// output tests use it: the error code cleared after each test, vector
// files written into the screen's folder and read back whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"
#include "support/record_bytes.h"
#include "tests/paths/dialog_test_support.h"

namespace pathstest {

class LayerScreenTest : public DialogScreenTest {
 protected:
  void TearDown() override {
    DialogScreenTest::TearDown();
    ErrorCode = 0;
  }
  std::filesystem::path Host(const std::string& name) const { return screen_->Dir() / name; }
  void Write(const std::string& name, const std::vector<TVectorRecord>& records) const {
    std::ofstream out(Host(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  std::vector<TVectorRecord> Read(const std::string& name) const {
    const std::string bytes = screen_->ReadFile(name);
    return torvtest::RecordsOfFileBytes(bytes);
  }
};

}  // namespace pathstest
