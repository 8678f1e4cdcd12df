// Libraries loaded on first use: a library or a function that is missing
// gives nullptr and its reason, is said once with its numbered message, and
// the callers carry on without it (no crash, no queue, no scan, no window).
#include "platform/lazy_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/printing.h"
#include "platform/scanner.h"
#include "platform/sdl_library.h"

namespace lazy_library_test {

// One function of the C library's maths part, enough to load a table.
#define LAZY_TEST_FUNCTIONS(F) F(cosf)
struct TMathFunctions {
  LAZY_TEST_FUNCTIONS(TORV_LAZY_SLOT)
  void Resolve(plat::TLazyLibrary& lib) { LAZY_TEST_FUNCTIONS(TORV_LAZY_RESOLVE) }
};
#undef LAZY_TEST_FUNCTIONS

// Records what the missing-library hook is asked to say; puts back the
// hook it replaced.
class LazyLibraryTest : public ::testing::Test {
 protected:
  static std::vector<std::pair<int, std::string>>& Said() {
    static std::vector<std::pair<int, std::string>> said;
    return said;
  }
  void SetUp() override {
    Said().clear();
    saved_ = plat::LazyLibraryMissingHook;
    plat::LazyLibraryMissingHook = [](int number, const std::string& reason) { Said().emplace_back(number, reason); };
  }
  void TearDown() override { plat::LazyLibraryMissingHook = saved_; }
  void (*saved_)(int, const std::string&) = nullptr;
};

TEST_F(LazyLibraryTest, PresentLibraryGivesItsFunctions) {
  plat::TLazyLibrary lib("libm.so.6", 7999);
  TMathFunctions table;
  const TMathFunctions* got = plat::LoadLazyTable(lib, table);
  ASSERT_NE(got, nullptr) << lib.reason;
  EXPECT_TRUE(lib.loaded);
  EXPECT_FLOAT_EQ(got->cosf(0.0f), 1.0f);
  EXPECT_EQ(plat::LoadLazyTable(lib, table), got);
  EXPECT_TRUE(Said().empty());
}

// A soname that does not exist, and a library without the function asked
// for: nullptr, a reason naming the library, one message however often asked.
TEST_F(LazyLibraryTest, MissingLibraryOrFunctionIsSaidOnce) {
  struct TCase {
    const char* soname;
    const char* reasonHas;
  };
  const TCase cases[] = {{"libtorv-missing.so.9", "libtorv-missing.so.9"}, {"libz.so.1", "libz.so.1: no function cosf"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.soname);
    Said().clear();
    plat::TLazyLibrary lib(c.soname, 7999);
    TMathFunctions table;
    EXPECT_EQ(plat::LoadLazyTable(lib, table), nullptr);
    EXPECT_EQ(plat::LoadLazyTable(lib, table), nullptr);
    EXPECT_FALSE(lib.loaded);
    EXPECT_EQ(lib.handle, nullptr);
    EXPECT_EQ(table.cosf, nullptr);
    EXPECT_NE(lib.reason.find(c.reasonHas), std::string::npos) << lib.reason;
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_EQ(Said()[0].first, 7999);
    EXPECT_EQ(Said()[0].second, lib.reason);
  }
}

// Points one of the program's libraries at a soname that does not exist for
// the test's length.
class MissingLibrary {
 public:
  MissingLibrary(plat::TLazyLibrary& lib, int message) : lib_(lib), saved_(lib) {
    lib_ = plat::TLazyLibrary("libtorv-missing.so.9", message);
  }
  ~MissingLibrary() { lib_ = saved_; }

 private:
  plat::TLazyLibrary& lib_;
  plat::TLazyLibrary saved_;
};

TEST_F(LazyLibraryTest, PrintingWithoutCupsListsTheFileOnlyAndRefusesJobs) {
  MissingLibrary missing(plat::CupsLibrary, plat::kMsgPrintingLibraryMissing);
  const std::vector<plat::TPrinterDestination> list = plat::ListPrinterDestinations();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].toFile);
  plat::TPrinterDestination d;
  EXPECT_FALSE(plat::FindPrinterDestination("Laser", d));
  EXPECT_EQ(plat::SubmitRawPrintJob("Laser", "job", "bytes"), 0);
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_EQ(Said()[0].first, 7920);
  EXPECT_NE(Said()[0].second.find("libtorv-missing.so.9"), std::string::npos);
}

TEST_F(LazyLibraryTest, PrintingWithoutCairoStartsNoDocument) {
  MissingLibrary missing(plat::CairoLibrary, plat::kMsgPrintingLibraryMissing);
  plat::TPrinterPaper paper;
  paper.widthHmm = 21000;
  paper.heightHmm = 29700;
  const plat::TPrintDevice dev = plat::CreatePrintDevice(plat::kPdfFileDestination, paper, false);
  ASSERT_NE(dev, 0);
  EXPECT_EQ(plat::StartPrintDocument(dev, "t"), 0);
  EXPECT_EQ(plat::StartPrintPage(dev), 0);
  EXPECT_EQ(plat::EndPrintDocument(dev), 0);
  EXPECT_EQ(plat::DeletePrintDevice(dev), 1);
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_EQ(Said()[0].first, 7920);
}

TEST_F(LazyLibraryTest, ScanningWithoutSaneFailsNamingTheLibrary) {
  MissingLibrary missing(plat::SaneLibrary, plat::kMsgScanningLibraryMissing);
  EXPECT_TRUE(plat::ListScannerDevices().empty());
  plat::TScannedPicture picture;
  std::string reason;
  EXPECT_FALSE(plat::ScanLineArt("test:0", 100, picture, reason));
  EXPECT_NE(reason.find("libtorv-missing.so.9"), std::string::npos) << reason;
  EXPECT_TRUE(picture.bits.empty());
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_EQ(Said()[0].first, 7921);
}

// The real window without SDL2: no window, a line on stderr that names the
// library and the way to run without a window.
TEST_F(LazyLibraryTest, WindowWithoutSdlFailsWithALine) {
  MissingLibrary missing(plat::SdlLibrary, 0);
  int width = 0, height = 0;
  ::testing::internal::CaptureStderr();
  const bool opened = plat::SdlBackend.open(0, 0, 200, 100, 1, width, height);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(opened);
  EXPECT_NE(err.find("libtorv-missing.so.9"), std::string::npos) << err;
  EXPECT_NE(err.find("TORV_VIDEO=headless"), std::string::npos) << err;
  EXPECT_TRUE(Said().empty());
}

}  // namespace lazy_library_test
