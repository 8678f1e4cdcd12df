// ctest counts a discovered case whose output says "[  SKIPPED ]" as
// skipped, not failed, whatever its exit code; and gtest marks so every case
// of a suite whose set-up failed (a session that did not finish, a check of
// its screenshots). So that such a run fails, the printer of every test
// program marks a case not run "[ NOT RUN  ]" and names the count in its
// summary the same way; the exit code stays gtest's (1 after a failed
// set-up). A case that skips itself on purpose exits 0 and still passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace not_run_marks {

namespace {

class TNotRunMarks : public ::testing::EmptyTestEventListener {
 public:
  explicit TNotRunMarks(::testing::TestEventListener* inner) : inner_(inner) {}

  void OnTestProgramStart(const ::testing::UnitTest& u) override { inner_->OnTestProgramStart(u); }
  void OnTestIterationStart(const ::testing::UnitTest& u, int i) override { inner_->OnTestIterationStart(u, i); }
  void OnEnvironmentsSetUpStart(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpStart(u); }
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpEnd(u); }
  void OnTestSuiteStart(const ::testing::TestSuite& s) override { inner_->OnTestSuiteStart(s); }
  void OnTestStart(const ::testing::TestInfo& t) override { inner_->OnTestStart(t); }
  void OnTestPartResult(const ::testing::TestPartResult& r) override { inner_->OnTestPartResult(r); }
  void OnTestEnd(const ::testing::TestInfo& t) override {
    if (t.result() != nullptr && t.result()->Skipped()) {
      std::printf("[ NOT RUN  ] %s.%s\n", t.test_suite_name(), t.name());
      std::fflush(stdout);
      return;
    }
    inner_->OnTestEnd(t);
  }
  void OnTestSuiteEnd(const ::testing::TestSuite& s) override { inner_->OnTestSuiteEnd(s); }
  void OnEnvironmentsTearDownStart(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownStart(u); }
  void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownEnd(u); }
  void OnTestIterationEnd(const ::testing::UnitTest& u, int i) override {
    if (u.skipped_test_count() == 0) {
      inner_->OnTestIterationEnd(u, i);
      return;
    }
    // gtest's own summary would list the cases not run as skipped.
    std::printf("[==========] %d tests from %d test suites ran.\n", u.test_to_run_count(), u.test_suite_to_run_count());
    std::printf("[  PASSED  ] %d tests.\n", u.successful_test_count());
    std::printf("[ NOT RUN  ] %d tests.\n", u.skipped_test_count());
    for (int s = 0; s < u.total_test_suite_count(); ++s) {
      const ::testing::TestSuite* suite = u.GetTestSuite(s);
      if (suite->ad_hoc_test_result().Failed())
        std::printf("[  FAILED  ] %s: SetUpTestSuite or TearDownTestSuite\n", suite->name());
      for (int k = 0; k < suite->total_test_count(); ++k) {
        const ::testing::TestInfo* t = suite->GetTestInfo(k);
        if (t->should_run() && t->result()->Failed()) std::printf("[  FAILED  ] %s.%s\n", suite->name(), t->name());
      }
    }
    std::fflush(stdout);
  }
  void OnTestProgramEnd(const ::testing::UnitTest& u) override { inner_->OnTestProgramEnd(u); }

 private:
  std::unique_ptr<::testing::TestEventListener> inner_;
};

// Put in place before main runs the cases.
const bool kNotRunMarksInstalled = [] {
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
  if (printer != nullptr) listeners.Append(new TNotRunMarks(printer));
  return true;
}();

}  // namespace

}  // namespace not_run_marks
