// ctest counts a discovered case whose output says "[  SKIPPED ]" as
// skipped, not failed, whatever its exit code; and gtest marks so every case
// of a suite whose set-up failed (a session that did not finish, a check of
// its screenshots). So that such a run fails, the printer of every test
// program marks a case not run "[ NOT RUN  ]" and names the count in its
// summary the same way; the exit code stays gtest's (1 after a failed
// set-up). A case that skips itself on purpose is printed "[  SKIPPED ]"
// with its reason (ctest's skip for a discovered case) and, where
// TORV_SKIPPED_TESTS names a file, appended there as "Suite.Name<TAB>reason",
// so that the closing counts list every skip of a run (scripts/count-tests.sh).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace not_run_marks {

namespace {

// The reason a case gave for skipping itself: the text of its skip.
std::string SkipReason(const ::testing::TestInfo& t) {
  const ::testing::TestResult* r = t.result();
  for (int i = 0; r != nullptr && i < r->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = r->GetTestPartResult(i);
    if (part.skipped()) {
      std::string reason = part.message() != nullptr ? part.message() : "";
      for (char& c : reason)
        if (c == '\n' || c == '\t') c = ' ';
      return reason;
    }
  }
  return "";
}

// A case skipped by its own choice, not for a suite or an environment whose
// set-up failed.
bool SkippedOnPurpose(const ::testing::TestInfo& t) {
  if (t.result() == nullptr || !t.result()->Skipped()) return false;
  const ::testing::UnitTest& u = *::testing::UnitTest::GetInstance();
  if (u.ad_hoc_test_result().Failed()) return false;
  for (int s = 0; s < u.total_test_suite_count(); ++s) {
    const ::testing::TestSuite* suite = u.GetTestSuite(s);
    if (std::string(suite->name()) == t.test_suite_name()) return !suite->ad_hoc_test_result().Failed();
  }
  return true;
}

void LogSkip(const ::testing::TestInfo& t, const std::string& reason) {
  const char* path = std::getenv("TORV_SKIPPED_TESTS");
  if (path == nullptr || *path == 0) return;
  const std::string line = std::string(t.test_suite_name()) + "." + t.name() + "\t" + reason + "\n";
  // One write of one short line: lines of test processes that run at once do
  // not mix.
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    std::fprintf(stderr, "could not log the skip of %s.%s in %s\n", t.test_suite_name(), t.name(), path);
  close(fd);
}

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
    if (SkippedOnPurpose(t)) {
      const std::string reason = SkipReason(t);
      std::printf("[  SKIPPED ] %s.%s: %s\n", t.test_suite_name(), t.name(), reason.c_str());
      std::fflush(stdout);
      LogSkip(t, reason);
      return;
    }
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
    int onPurpose = 0;
    for (int s = 0; s < u.total_test_suite_count(); ++s) {
      const ::testing::TestSuite* suite = u.GetTestSuite(s);
      for (int k = 0; k < suite->total_test_count(); ++k)
        if (suite->GetTestInfo(k)->should_run() && SkippedOnPurpose(*suite->GetTestInfo(k))) ++onPurpose;
    }
    if (onPurpose > 0) std::printf("[  SKIPPED ] %d tests.\n", onPurpose);
    if (u.skipped_test_count() > onPurpose) std::printf("[ NOT RUN  ] %d tests.\n", u.skipped_test_count() - onPurpose);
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
