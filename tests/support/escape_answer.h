// Tests that press Esc in a long file operation: the operation asks whether
// to abort (the question of the quiet Esc poll), and the headless script of
// the work folder answers yes.
#pragma once

#include <string>

#include "platform/script.h"
#include "platform/window.h"
#include "support/host_files.h"

namespace torvtest {

inline void AnswerEscapeQuestionYes(const std::string& folder) {
  plat::CloseWindow();
  WriteHostFile(std::filesystem::path(folder) / "script.txt", "key Enter\n");
  plat::ResetScript();
}

}  // namespace torvtest
