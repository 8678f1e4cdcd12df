// The backend-neutral part of the main window: message queue, paint
// bookkeeping, caption, key state, transcript and the text conversions.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/large_pages.h"
#include "platform/script.h"
#include "platform/system.h"

namespace plat {

// The one window state that the functions below share. Its drawing context points at the frame
// buffer held in the same object, so replacing the frame or the whole state has to be followed by
// DcReset.
TWindowState MainWindow;
// While true, BackendKindCache holds the environment's choice. OpenWindow and CloseWindow clear
// it, so a changed TORV_VIDEO is noticed afterwards.
bool BackendKindKnown = false;
TBackendKind BackendKindCache = kBackendSdl;

namespace {

// A rectangle is half-open: right and bottom lie just outside it, so equal edges already mean no
// pixels.
bool RectEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Parses "WIDTHxHEIGHT"; false when malformed.
bool ParseScreenSize(const char* text, int& width, int& height) {
  char* end = nullptr;
  // strtol reports an out-of-range number only through errno, and it does not clear an older error
  // itself.
  errno = 0;
  long w = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X') || errno != 0) return false;
  const char* second = end + 1;
  long h = std::strtol(second, &end, 10);
  if (end == second || *end != '\0' || errno != 0) return false;
  // The bounds are checked before the outputs are written, so a refused text leaves width and
  // height untouched. "1280x720" passes; "8x8" and "1280x720p" do not.
  if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
  width = int(w);
  height = int(h);
  return true;
}

}  // namespace

TBackendKind ChosenBackend() {
  const char* video = std::getenv("TORV_VIDEO");
  if (video && std::strcmp(video, "headless") == 0) return kBackendHeadless;
  return kBackendSdl;
}

bool IsHeadless() {
  // An open window answers for itself; the environment counts only while none is open.
  if (MainWindow.open) return MainWindow.kind == kBackendHeadless;
  if (!BackendKindKnown) {
    BackendKindCache = ChosenBackend();
    BackendKindKnown = true;
  }
  return BackendKindCache == kBackendHeadless;
}

// Headless client size: TORV_SCREEN=WIDTHxHEIGHT or 1024 x 768.
void HeadlessClientSize(int& width, int& height) {
  width = 1024;
  height = 768;
  const char* screen = std::getenv("TORV_SCREEN");
  if (screen && *screen && !ParseScreenSize(screen, width, height)) {
    std::fprintf(stderr, "torv: TORV_SCREEN=%s is not WIDTHxHEIGHT; using 1024x768\n", screen);
    width = 1024;
    height = 768;
  }
}

bool OpenWindow(int x, int y, int width, int height, int showMode) {
  // A second open keeps the existing window and ignores the new position, size and mode.
  if (MainWindow.open) return true;
  TPalette palette = MainWindow.dc.palette;  // the palette outlives the window
  // Starting from a fresh state drops queued messages, key states and the caption of an earlier
  // window; only the palette is carried across.
  MainWindow = TWindowState();
  MainWindow.dc.palette = palette;
  BackendKindKnown = false;
  MainWindow.kind = ChosenBackend();
  MainWindow.ops = MainWindow.kind == kBackendHeadless ? &HeadlessBackend : &SdlBackend;
  int clientWidth = 0, clientHeight = 0;
  // The backend decides the real client size, which may differ from the requested one, so the
  // frame can be allocated only after this call. On failure the window stays closed with no
  // backend attached.
  if (!MainWindow.ops->open(x, y, width, height, showMode, clientWidth, clientHeight)) {
    MainWindow.ops = nullptr;
    return false;
  }
  MainWindow.frame.width = clientWidth;
  MainWindow.frame.height = clientHeight;
  // The frame's megabytes faulted in at once, not page by page as it is filled.
  ReserveEmptyForWriting(MainWindow.frame.pixels, size_t(clientWidth) * size_t(clientHeight));
  MainWindow.frame.pixels.assign(size_t(clientWidth) * size_t(clientHeight), kWindowBackgroundPixel);
  DcReset(MainWindow.dc, &MainWindow.frame);
  MainWindow.open = true;
  EnsureScriptLoaded();
  // Comes after the frame has its size, because the invalid area is clipped to it; with a 0 x 0
  // frame no paint would be pending.
  InvalidateWindow(nullptr);
  return true;
}

// Ends the window and every piece of harness state that belongs to it, so a
// new OpenWindow starts afresh (tests rely on that).
void CloseWindow() {
  // The backend is closed first, while its function table is still attached. The rest also runs
  // when no window is open, so a repeated call merely resets the state again.
  if (MainWindow.open && MainWindow.ops) MainWindow.ops->close();
  MainWindow.open = false;
  MainWindow.ops = nullptr;
  MainWindow.queue.clear();
  MainWindow.update = TRect();
  MainWindow.paintPending = false;
  MainWindow.caption.clear();
  MainWindow.cursor = kCursorArrow;
  MainWindow.cursorVisible = true;
  MainWindow.captured = false;
  std::memset(MainWindow.keyDown, 0, sizeof MainWindow.keyDown);
  MainWindow.frame = TFrameBuffer();
  DcReset(MainWindow.dc, &MainWindow.frame);
  BackendKindKnown = false;
  ResetScript();
}

bool WindowIsOpen() { return MainWindow.open; }

TDc& WindowDc() {
  // Lets callers draw into the context before any window was opened, by attaching it to the frame
  // on first use.
  if (!MainWindow.dc.target) DcReset(MainWindow.dc, &MainWindow.frame);
  return MainWindow.dc;
}

TFrameBuffer& WindowFrameBuffer() { return MainWindow.frame; }

void GetClientSize(int& width, int& height) {
  width = MainWindow.frame.width;
  height = MainWindow.frame.height;
}

void ResizeWindowFrame(int width, int height) {
  // A minimised or collapsed window can report a size of zero; at least one pixel is kept so the
  // frame is never empty after a resize.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  TFrameBuffer& fb = MainWindow.frame;
  if (width == fb.width && height == fb.height) return;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), kWindowBackgroundPixel);
  // Only the overlap of old and new size is kept, anchored at the top left. It is copied row by
  // row because the two buffers have different row lengths; newly exposed pixels keep the
  // background.
  int keepW = std::min(width, fb.width), keepH = std::min(height, fb.height);
  for (int row = 0; row < keepH; ++row)
    std::memcpy(&pixels[size_t(row) * size_t(width)], &fb.pixels[size_t(row) * size_t(fb.width)],
                size_t(keepW) * sizeof(uint32_t));
  int oldW = fb.width, oldH = fb.height;
  fb.pixels.swap(pixels);
  fb.width = width;
  fb.height = height;
  // The clip rectangle follows the client area when it covered all of it,
  // and never reaches outside the new frame buffer.
  TDc& dc = MainWindow.dc;
  dc.target = &fb;
  TRect& clip = dc.clip;
  // Has to compare with the old size, which is why it was saved before the swap. Growing 800x600
  // to 1024x768 turns a clip of {0,0,800,600} into {0,0,1024,768}.
  if (clip.left <= 0 && clip.top <= 0 && clip.right >= oldW && clip.bottom >= oldH) {
    clip = TRect{0, 0, width, height};
  } else {
    clip.left = std::max(0, std::min(clip.left, width));
    clip.top = std::max(0, std::min(clip.top, height));
    // Limiting right by left keeps the clip from turning inside out. With a new width of 640, a
    // clip from 700 to 800 becomes 640 to 640, which is empty.
    clip.right = std::max(clip.left, std::min(clip.right, width));
    clip.bottom = std::max(clip.top, std::min(clip.bottom, height));
  }
  // Cleared first because InvalidateWindow only widens the area; after shrinking, the old one
  // could reach past the new frame.
  MainWindow.update = TRect();
  InvalidateWindow(nullptr);
}

// --- messages -----------------------------------------------------------------

void NoteKeyState(const TMessage& msg) {
  // Called as a message is taken from the queue, not when it is posted, so GetKeyState matches the
  // message the program is handling rather than input still waiting.
  switch (msg.message) {
    case kMsgKeyDown:
    case kMsgSysKeyDown:
      MainWindow.keyDown[msg.wParam & 0xFF] = 1;
      break;
    case kMsgKeyUp:
    case kMsgSysKeyUp:
      MainWindow.keyDown[msg.wParam & 0xFF] = 0;
      break;
    case kMsgMouseMove:
    case kMsgLButtonDown:
    case kMsgLButtonUp:
    case kMsgRButtonDown:
    case kMsgRButtonUp:
    case kMsgMButtonDown:
    case kMsgMButtonUp:
      // Mouse messages carry the state of the buttons in wParam, so all three are refreshed from
      // the flags. Entries 1, 2 and 4 are the Windows virtual keys of the buttons.
      MainWindow.keyDown[1] = (msg.wParam & 1) ? 1 : 0;   // left button
      MainWindow.keyDown[2] = (msg.wParam & 2) ? 1 : 0;   // right button
      MainWindow.keyDown[4] = (msg.wParam & 16) ? 1 : 0;  // middle button
      break;
    default:
      break;
  }
}

uint32_t HeldMouseFlags() {
  // Builds the wParam flags of a mouse message from the recorded key state, the reverse of what
  // NoteKeyState does for the buttons. Left button with Shift held gives 1 + 4 = 5.
  const uint8_t* down = MainWindow.keyDown;
  return (down[1] ? 1u : 0u) | (down[2] ? 2u : 0u) | (down[kVkShift] ? 4u : 0u) | (down[kVkControl] ? 8u : 0u) |
         (down[4] ? 16u : 0u);
}

// Queued messages go first and the paint message is made up only once the queue is empty, so
// drawing waits until input has been handled and several invalidations end in one paint.
bool PeekWindowMessage(TMessage& msg) {
  if (MainWindow.open) {
    MainWindow.ops->pump(MainWindow.queue);
    MainWindow.ops->present(false);
  }
  if (!MainWindow.queue.empty()) {
    msg = MainWindow.queue.front();
    MainWindow.queue.pop_front();
    NoteKeyState(msg);
    Script.emptyPeeks = 0;
    return true;
  }
  if (MainWindow.paintPending) {
    // Taking the paint message clears the flag but not the update area, which GetUpdateRect still
    // needs during painting. A program that never validates therefore gets no endless stream of
    // paints.
    MainWindow.paintPending = false;
    msg = TMessage{kMsgPaint, 0, 0};
    Script.emptyPeeks = 0;
    return true;
  }
  // A headless program that polls in a loop would otherwise see hardly any time pass. The script
  // is told of the empty peek only after the queue and the pending paint are used up.
  if (IsHeadless()) AdvanceVirtualClock(1000);
  if (MainWindow.open) ScriptOnEmptyPeek();
  return false;
}

// Takes nothing: the message stays for PeekWindowMessage. A pending paint also ends the wait.
void WaitWindowMessage() {
  for (;;) {
    if (MainWindow.open) MainWindow.ops->pump(MainWindow.queue);
    if (!MainWindow.queue.empty() || MainWindow.paintPending) return;
    if (!MainWindow.open) {
      // Nothing can arrive without a window; never block.
      if (IsHeadless()) AdvanceVirtualClock(1000);
      return;
    }
    // With a script running, input comes from the script and not from the backend's events, so it
    // is asked to move on; the loop then pumps and checks again.
    if (ScriptIsActive()) {
      ScriptOnWait();
    } else {
      MainWindow.ops->present(false);
      // The wait is limited, so the loop regularly returns to pumping and presenting even when no
      // event comes.
      MainWindow.ops->waitEvent(50);
    }
  }
}

bool IsMessageQueued(uint32_t message) {
  // Looks at the queue alone. A paint that is merely pending through paintPending is not in it and
  // is not reported.
  for (const TMessage& m : MainWindow.queue)
    if (m.message == message) return true;
  return false;
}

void PostWindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
  MainWindow.queue.push_back(TMessage{message, wParam, lParam});
}

// --- paint bookkeeping ------------------------------------------------------------

void InvalidateWindow(const TRect* rect) {
  // Starts from the whole client area and cuts it down to the given rectangle, so the update area
  // never exceeds the frame.
  TRect r{0, 0, MainWindow.frame.width, MainWindow.frame.height};
  if (rect) {
    r.left = std::max(r.left, rect->left);
    r.top = std::max(r.top, rect->top);
    r.right = std::min(r.right, rect->right);
    r.bottom = std::min(r.bottom, rect->bottom);
  }
  // A rectangle outside the client area, or an empty one, causes no paint.
  if (RectEmpty(r)) return;
  TRect& u = MainWindow.update;
  if (RectEmpty(u)) {
    u = r;
  } else {
    // The area is kept as one bounding rectangle: {0,0,10,10} and {20,20,30,30} give {0,0,30,30},
    // including the untouched corners.
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
  }
  MainWindow.paintPending = true;
}

bool GetUpdateRect(TRect& rect) {
  if (RectEmpty(MainWindow.update)) {
    rect = TRect();
    return false;
  }
  rect = MainWindow.update;
  return true;
}

void ValidateWindow() {
  // Both parts go together: a paint message not yet delivered is withdrawn along with its area.
  MainWindow.update = TRect();
  MainWindow.paintPending = false;
}

void PresentNow() {
  if (MainWindow.open) MainWindow.ops->present(true);
}

// --- caption, cursor, mouse, keys ---------------------------------------------------

void SetWindowCaption(const std::string& winText) {
  // Repeating the same caption neither reaches the backend nor adds a line to the transcript.
  if (winText == MainWindow.caption) return;
  MainWindow.caption = winText;
  std::string utf8 = wnd::Utf8FromWin(winText);
  if (MainWindow.open) MainWindow.ops->setCaption(utf8);
  TranscriptLine("caption|" + utf8);
}

std::string GetWindowCaption() { return MainWindow.caption; }

void SetCursorShape(TCursorShape shape) {
  MainWindow.cursor = shape;
  // The backend takes shape and visibility together, so each setter passes on the remembered value
  // of the other.
  if (MainWindow.open) MainWindow.ops->setCursor(shape, MainWindow.cursorVisible);
}

void SetSystemCursorVisible(bool visible) {
  MainWindow.cursorVisible = visible;
  if (MainWindow.open) MainWindow.ops->setCursor(MainWindow.cursor, visible);
}

void SetMousePosition(int x, int y) {
  if (MainWindow.open) MainWindow.ops->warpMouse(x, y);
}

void SetMouseCapture(bool on) {
  MainWindow.captured = on;
  if (MainWindow.open) MainWindow.ops->captureMouse(on);
}

int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // -32768 is the 16-bit value with only bit 15 set, so callers may test the sign or the bit. The
  // toggle bit that Windows keeps in bit 0 is not supplied.
  return MainWindow.keyDown[virtualKey] ? int16_t(-32768) : int16_t(0);
}

void TranscriptWinLine(const std::string& winLine) { TranscriptLine(wnd::Utf8FromWin(winLine)); }

bool WriteScreenshot(const std::string& hostPath) {
  if (MainWindow.frame.width <= 0 || MainWindow.frame.height <= 0) return false;
  return WritePng(MainWindow.frame, hostPath);
}

void TranscriptLine(const std::string& utf8Line) {
  const char* path = std::getenv("TORV_TRANSCRIPT");
  if (!path || !*path) return;
  std::string p = path;
  // A relative path is taken from StartFolder when that is known, so a later change of the working
  // directory does not split the transcript.
  if (p[0] != '/' && !StartFolder.empty()) p = StartFolder + "/" + p;
  // Opened for appending and closed again for each line, so finished lines are on file even if the
  // program ends abruptly.
  FILE* f = std::fopen(p.c_str(), "ab");
  if (!f) {
    std::fprintf(stderr, "torv: cannot write the transcript %s: %s\n", p.c_str(), std::strerror(errno));
    return;
  }
  std::fwrite(utf8Line.data(), 1, utf8Line.size(), f);
  std::fputc('\n', f);
  std::fclose(f);
}

int TakeScriptedAnswer() {
  switch (TakeScriptedAnswerKind()) {
    case kAnswerYes: return 1;
    case kAnswerNo:
    case kAnswerCancel: return 0;
    default: return -1;
  }
}

// --- message parameter layouts ---------------------------------------------------------

int32_t KeyLParam(int scan, bool extended, bool altContext, bool previousDown, bool keyUp) {
  // The repeat count is fixed at 1. Scan code 30 pressed gives 0x001E0001; its release, with
  // previousDown and keyUp set, gives 0xC01E0001.
  uint32_t v = 1u | (uint32_t(scan & 0xFF) << 16);
  if (extended) v |= 1u << 24;
  if (altContext) v |= 1u << 29;
  if (previousDown) v |= 1u << 30;
  if (keyUp) v |= 1u << 31;
  return int32_t(v);
}

int32_t PointLParam(int x, int y) {
  // The cast to 16 bits stops the sign of a negative x from spilling into y: (-1, 5) becomes
  // 0x0005FFFF. Readers must sign-extend both halves.
  return int32_t(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}

uint32_t KeyMessageId(bool down, int virtualKey, bool altHeld, bool ctrlHeld) {
  // Alt together with Ctrl is not a system key, since Windows reports AltGr that way and it is
  // used to type ordinary characters.
  bool system = (altHeld && !ctrlHeld) || virtualKey == 121;  // F10 is a system key
  if (system) return down ? kMsgSysKeyDown : kMsgSysKeyUp;
  return down ? kMsgKeyDown : kMsgKeyUp;
}

int ControlCharForKey(int virtualKey, bool ctrl) {
  switch (virtualKey) {
    case kVkReturn: return ctrl ? 10 : 13;
    case kVkEscape: return 27;
    case kVkBack: return ctrl ? 127 : 8;
    case kVkTab: return ctrl ? -1 : 9;
    default: break;
  }
  // Ctrl+A to Ctrl+Z give 1 to 26, so Ctrl+C is 3. The result -1 means the key has no control
  // character.
  if (ctrl && virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 1;
  return -1;
}

// --- code page 1252 ----------------------------------------------------------------------

namespace wnd {
namespace {
// Code points of 0x80-0x9F; the five unused bytes keep their C1 control.
const uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Smallest code point for each sequence length (longer forms are invalid).
const uint32_t kShortestForm[4] = {0, 0x80, 0x800, 0x10000};

// Three bytes are the longest form needed, because code page 1252 has no character above 0xFFFF.
// The euro sign 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string Utf8FromWin(const std::string& winText) {
  std::string out;
  out.reserve(winText.size());
  for (unsigned char c : winText) {
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = kHighControls[c - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

bool WinCharOf(uint32_t codePoint, uint8_t& winChar) {
  // These ranges have the same numbers in Unicode and in code page 1252; only 0x80 to 0x9F needs
  // the table search.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    winChar = uint8_t(codePoint);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == codePoint) {
      winChar = uint8_t(0x80 + i);
      return true;
    }
  }
  return false;
}

bool NextCodePoint(const std::string& utf8, size_t& pos, uint32_t& codePoint) {
  // The caller must make sure that pos lies inside the text. A failure moves pos by one byte and
  // leaves codePoint alone, so a loop always advances and picks up again at the next valid lead
  // byte.
  unsigned char c = utf8[pos];
  int extra = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    codePoint = c;
    ++pos;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++pos;
    return false;
  }
  // Checked before the following bytes are read, so a sequence cut off by the end of the text is
  // refused instead of read past it.
  if (pos + size_t(extra) >= utf8.size()) {
    ++pos;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char d = utf8[pos + size_t(i)];
    if ((d & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte sequence must
  // reach.
  if (cp < kShortestForm[extra] || cp > 0x10FFFF) {
    ++pos;
    return false;
  }
  pos += size_t(extra) + 1;
  codePoint = cp;
  return true;
}

std::string WinFromUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    uint32_t cp = 0;
    uint8_t c = 0;
    // Invalid bytes and characters without a place in code page 1252 are dropped without a
    // substitute, so the result can be shorter than the text.
    if (NextCodePoint(utf8, pos, cp) && WinCharOf(cp, c)) out += char(c);
  }
  return out;
}

}  // namespace wnd
}  // namespace plat
