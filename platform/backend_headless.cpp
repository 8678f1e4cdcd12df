// The headless backend: no display and no native events. Input comes from
// the script (platform/script.cpp); the frame buffer is only read by
// screenshots.
#include "platform/backend.h"

namespace plat {
namespace {

bool HeadlessOpen(int, int, int, int, int, int& clientWidth, int& clientHeight) {
  HeadlessClientSize(clientWidth, clientHeight);
  return true;
}

void HeadlessClose() {}
void HeadlessPump(std::deque<TMessage>&) {}
void HeadlessWaitEvent(int) {}
void HeadlessPresent(bool) {}
void HeadlessSetCaption(const std::string&) {}
void HeadlessSetCursor(TCursorShape, bool) {}

constexpr uint32_t kButtonBits = 1u | 2u | 16u;  // left, right, middle

// The buttons held as the input stands: those of the newest mouse message
// still waiting in the queue (a release the program has not taken yet
// counts), else those of the last one it took.
uint32_t HeldButtonsOfInput() {
  for (auto it = MainWindow.queue.rbegin(); it != MainWindow.queue.rend(); ++it)
    if (it->message >= kMsgMouseMove && it->message <= kMsgMouseWheel) return it->wParam & kButtonBits;
  return HeldMouseFlags() & kButtonBits;
}

// Moving the pointer produces a mouse move message, as on the real system,
// behind the input already queued and with the buttons held after it.
void HeadlessWarpMouse(int x, int y) {
  const uint32_t keys = HeldMouseFlags() & ~kButtonBits;
  MainWindow.queue.push_back(TMessage{kMsgMouseMove, HeldButtonsOfInput() | keys, PointLParam(x, y)});
}

void HeadlessCaptureMouse(bool) {}

}  // namespace

const TBackendOps HeadlessBackend = {
    HeadlessOpen,      HeadlessClose,     HeadlessPump,      HeadlessWaitEvent,    HeadlessPresent,
    HeadlessSetCaption, HeadlessSetCursor, HeadlessWarpMouse, HeadlessCaptureMouse,
};

}  // namespace plat
