// Shared set-up of the relief operation tests: the store folder (messages,
// transcript, an empty vector store) with an empty property store, and the
// operation list file and relief layer put back when a test ends; the numpy
// reader of list files (check_operation_list.py).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "relief/core/relief_layer.h"
#include "support/contour_checker.h"
#include "support/kept_globals.h"
#include "support/store_test_support.h"

namespace optest {

using drawtest::Rec;
using storetest::TRecs;

class OperationTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    storetest::StoreTest::SetUp();
    keptListFile_ = OperationListFile;
    keptReliefLayer_ = ReliefLayer;
    kept_.Keep(CodePageConversion);
    CodePageConversion = 1;  // as the program runs: message boxes show their umlauts
    CreateEmptyPropertyStore();
  }
  void TearDown() override {
    OperationListFile = keptListFile_;
    ReliefLayer = keptReliefLayer_;
    storetest::StoreTest::TearDown();
  }
  void PutStore(const std::string& text) const { WriteFile(kPropertyStoreName, text); }
  std::string Store() const { return ReadFile(kPropertyStoreName); }
  // The vector store holding one operation's chain: one contour whose start has z.
  void PutChain(float z = 0) const {
    Put(kVectorStoreName, {Rec(kRecContourStart, 0, 0, z), Rec(kRecLinePoint, 5, 0), Rec(kRecLinePoint, 0, 0)});
  }
  // The object number the writer gave the chain in the vector store.
  int32_t ChainNumber() const {
    const TRecs records = Get(kVectorStoreName);
    return records.empty() ? -1 : DecodeObjectNumberFromZ(records[0].z);
  }
  // Output lines of check_operation_list.py MODE FILE (exit code checked).
  std::vector<std::string> Numpy(const std::string& mode, const std::string& name) const {
    const std::string script = (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" /
                                "check_operation_list.py")
                                   .string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, {mode, Host(name)});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return run.Lines();
  }

 private:
  torvtest::TKeptGlobals kept_;
  std::string keptListFile_;
  int16_t keptReliefLayer_ = 0;
};

}  // namespace optest
