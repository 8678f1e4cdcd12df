// Shared set-up of the relief core tests: a work folder with the data-file
// slots, the message file and a transcript of the message boxes; relief
// files written byte by byte; the numpy checker (check_relief.py).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/progress_bar.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "platform/script.h"
#include "platform/window.h"
#include "support/contour_checker.h"
#include "support/host_files.h"
#include "support/work_folder.h"
#include "tests/ui/paced_script.h"

namespace relieftest {

inline TReliefHeader Header16(int rows, int cols, float zUnit = 0.01f, int16_t low = 0, int16_t high = 0,
                              float originX = 10, float originY = 20, float originZ = 0) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), low, high, 0.5f, 0.25f, zUnit, originX, originY, originZ,
                    "TEST");
  return h;
}

inline TReliefHeader HeaderFloat(int rows, int cols, float low = 0, float high = 1) {
  TReliefHeader h;
  BuildFloatReliefHeader(h, uint16_t(rows), cols, 0.5f, 0.25f, 10, 20, "TEST");
  h.lowestHeight = low;
  h.highestHeight = high;
  return h;
}

template <typename T>
std::string Bytes(const TReliefHeader& h, const std::vector<T>& cells) {
  std::string bytes;
  bytes.reserve(sizeof h + cells.size() * sizeof(T));
  bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(cells.data()), cells.size() * sizeof(T));
  return bytes;
}

// The header of a relief file's bytes; zero where they are shorter than one.
inline TReliefHeader HeaderOf(const std::string& bytes) {
  TReliefHeader h{};
  if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
  return h;
}

// The 16-bit cells behind the header; none where the bytes are shorter than one.
inline std::vector<int16_t> CellsOf(const std::string& bytes) {
  if (bytes.size() < sizeof(TReliefHeader)) return {};
  std::vector<int16_t> cells((bytes.size() - sizeof(TReliefHeader)) / 2);
  std::memcpy(cells.data(), bytes.data() + sizeof(TReliefHeader), cells.size() * 2);
  return cells;
}

template <typename T>
std::string Csv(const std::vector<T>& v) {
  std::ostringstream out;
  out.precision(9);
  for (size_t i = 0; i < v.size(); ++i) out << (i ? "," : "") << double(v[i]);
  return out.str();
}

// Flat grid rows in grid order from a grid of rows.
template <typename T>
std::vector<T> Flat(const std::vector<std::vector<T>>& rows) {
  std::vector<T> flat;
  for (const auto& r : rows) flat.insert(flat.end(), r.begin(), r.end());
  return flat;
}

class ReliefFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<torvtest::TWorkFolder>();
    ASSERT_TRUE(work_->Entered());
    dir_ = work_->Path();
    InitDataFileSlots();
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORV.TX0", dir_ / "TORV.TX0", ec);
    setenv("TORV_HOME", dir_.c_str(), 1);
    OpenMessageFile();
    ErrorCode = 0;
    QuietFileError = 0;
  }
  void TearDown() override {
    CloseOpenDataFileSlots();
    CloseMessageFile();
    plat::CloseWindow();
    plat::ResetScript();
    unsetenv("TORV_HOME");
    ErrorCode = 0;
    QuietFileError = 0;
    work_.reset();
  }
  // The answers of the message boxes to come (one script line each).
  void Answer(const std::string& script) {
    plat::CloseWindow();
    torvtest::WriteHostFile(dir_ / "script.txt", script);
    plat::ResetScript();
  }
  void Put(const std::string& name, const std::string& bytes) const { torvtest::WriteHostFile(dir_ / name, bytes); }
  std::string Get(const std::string& name) const { return torvtest::ReadHostFile(dir_ / name); }
  // The header and the 16-bit cells of a relief file in the folder.
  std::vector<int16_t> Cells(const std::string& name, TReliefHeader& h) const {
    const std::string bytes = Get(name);
    h = HeaderOf(bytes);
    return CellsOf(bytes);
  }
  std::vector<int16_t> Cells(const std::string& name) const { return CellsOf(Get(name)); }
  TReliefHeader Header(const std::string& name) const { return HeaderOf(Get(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  std::string Transcript() const { return Get("transcript.txt"); }
  int MessageBoxes() const {
    const std::string t = Transcript();
    int n = 0;
    for (size_t at = t.find("msgbox|"); at != std::string::npos; at = t.find("msgbox|", at + 1)) ++n;
    return n;
  }
  // Runs check_relief.py; its output explains a failure.
  ::testing::AssertionResult Check(std::vector<std::string> args) const { return CheckAll({std::move(args)}); }
  // Several checks in one run of check_relief.py: python and numpy start
  // once. Each check's second word is a file name in the folder.
  ::testing::AssertionResult CheckAll(const std::vector<std::vector<std::string>>& checks) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_core" / "check_relief.py").string();
    std::vector<std::string> args;
    for (const std::vector<std::string>& check : checks) {
      if (!args.empty()) args.push_back("--");
      for (size_t i = 0; i < check.size(); ++i) args.push_back(i == 1 ? (dir_ / check[i]).string() : check[i]);
    }
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_relief.py exit " << run.exitCode << ": " << run.out;
  }

  std::unique_ptr<torvtest::TWorkFolder> work_;
  std::filesystem::path dir_;
};

// The folder with the parameter defaults in memory, run as under a command:
// a used-up script only raises the close request.
class ReliefSettingsTest : public ReliefFolderTest {
 protected:
  void SetUp() override {
    ReliefFolderTest::SetUp();
    OpenParamImage(1);
    FillParamDefaults();
    ErrorCode = 0;
    CommandRunning = true;
  }
  void TearDown() override {
    OpenParamImage(0);
    CommandRunning = false;
    CloseRequested = false;
    ReliefFolderTest::TearDown();
  }
};

// The settings folder with the headless window, its transcript and the
// drawing area of the relief module's screen (put back at the end); scripts
// are paced and the window stays open between them. screenSize_ (set before
// SetUp) picks another client area.
class ReliefWindowTest : public ReliefSettingsTest {
 protected:
  void SetUp() override {
    ReliefSettingsTest::SetUp();
    setenv("TORV_VIDEO", "headless", 1);
    setenv("TORV_TRANSCRIPT", (dir_ / "transcript.txt").c_str(), 1);
    if (screenSize_) setenv("TORV_SCREEN", screenSize_, 1);
    ProgressBoxShown = 0;  // a new window shows no progress box
    CreateMainWindow(kWindowStyleMaximize, 0);
    SetUpWindowDC();
    GetClientMaxXY(MaxX, MaxY);
    savedArea_ = DrawingArea;
    DrawingArea = TLayoutRect{1, 0, 51, int16_t(MaxX - 169), MaxY};
  }
  void TearDown() override {
    DrawingArea = savedArea_;
    ReleaseWindowDc();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    ClearKeyBuffer();
    unsetenv("TORV_SCREEN");
    unsetenv("TORV_TRANSCRIPT");
    ReliefSettingsTest::TearDown();
  }
  // The script the next dialog reads (paced), the window kept open.
  void Script(const std::string& text) {
    for (int i = 0; i < 8; ++i) PumpWindowMessages();  // the close that ended the last script
    CloseRequested = false;
    ClearKeyBuffer();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    Put("script.txt", uitest::Paced("wait 100\n" + text));
    plat::ResetScript();
  }

  const char* screenSize_ = nullptr;
  TLayoutRect savedArea_{};
};

}  // namespace relieftest
