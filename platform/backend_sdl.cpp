// The SDL2 backend: a real window, its events translated into the window
// messages of the program (virtual keys, set-1 scan codes, code page 1252
// characters, mouse messages with key flags), and the frame buffer presented
// through a streaming texture when it has changed, at most about 60 times a
// second. While a script drives the input, the user's keys and mouse are
// ignored; window events (size, exposure, closing) still count.
//
// Contents: key table - event translation - presenting - backend operations.
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/script.h"
#include "platform/sdl_library.h"

namespace plat {

// Keeps a native SDL window in step with the main window's message queue and frame buffer. SdlOpen
// has to succeed first: it fills the SDL function table, then creates the window and its renderer.
// SdlPump drains SDL's events through TranslateEvent, which appends messages for the program but
// applies a size change to MainWindow.frame directly. SdlPresent compares that frame with the copy
// of the last one drawn and redraws on a difference, an exposure or a forced call. SdlState
// carries held keys, held buttons, timing and redraw marks between these calls, and SdlClose
// resets it.
TSdlState SdlState;
TLazyLibrary SdlLibrary{"libSDL2-2.0.so.0"};
// SDL is called through this table, so a call made before LoadSdl has succeeded has no function
// behind it. A non-null SdlState.window implies that the table is filled, which is what the window
// checks in the operations below rely on.
TSdlFunctions SdlCalls;

// On false, SdlOpen prints SdlLibrary.reason and returns before it makes any SDL call.
bool LoadSdl() { return LoadLazyTable(SdlLibrary, SdlCalls) != nullptr; }

namespace {

// --- key table ------------------------------------------------------------------

struct TKeyCode {
  // Zero means no key; TranslateKeyEvent drops such a result.
  int virtualKey = 0;
  int scan = 0;
  bool extended = false;
};

struct TSdlKey {
  SDL_Scancode sdl;
  int virtualKey;
  int scan;
  bool extended;
};

// Searched from the top by SDL scan code. The extended flag separates keys that share a scan code:
// Return and keypad Enter are both 0x1C, and only the keypad one is extended.
const TSdlKey kSdlKeys[] = {
    {SDL_SCANCODE_RETURN, kVkReturn, 0x1C, false},  {SDL_SCANCODE_ESCAPE, kVkEscape, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, kVkBack, 0x0E, false}, {SDL_SCANCODE_TAB, kVkTab, 0x0F, false},
    {SDL_SCANCODE_SPACE, kVkSpace, 0x39, false},    {SDL_SCANCODE_MINUS, 0xBD, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0xBB, 0x0D, false},       {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, 0xDC, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0xDC, 0x2B, false},    {SDL_SCANCODE_SEMICOLON, 0xBA, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0x28, false},   {SDL_SCANCODE_GRAVE, 0xC0, 0x29, false},
    {SDL_SCANCODE_COMMA, 0xBC, 0x33, false},        {SDL_SCANCODE_PERIOD, 0xBE, 0x34, false},
    {SDL_SCANCODE_SLASH, 0xBF, 0x35, false},        {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, 0x14, 0x3A, false},     {SDL_SCANCODE_F1, 112, 0x3B, false},
    {SDL_SCANCODE_F2, 113, 0x3C, false},            {SDL_SCANCODE_F3, 114, 0x3D, false},
    {SDL_SCANCODE_F4, 115, 0x3E, false},            {SDL_SCANCODE_F5, 116, 0x3F, false},
    {SDL_SCANCODE_F6, 117, 0x40, false},            {SDL_SCANCODE_F7, 118, 0x41, false},
    {SDL_SCANCODE_F8, 119, 0x42, false},            {SDL_SCANCODE_F9, 120, 0x43, false},
    {SDL_SCANCODE_F10, 121, 0x44, false},           {SDL_SCANCODE_F11, 122, 0x57, false},
    {SDL_SCANCODE_F12, 123, 0x58, false},           {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x46, false},   {SDL_SCANCODE_PAUSE, 0x13, 0x45, false},
    {SDL_SCANCODE_INSERT, kVkInsert, 0x52, true},   {SDL_SCANCODE_HOME, kVkHome, 0x47, true},
    {SDL_SCANCODE_PAGEUP, kVkPrior, 0x49, true},    {SDL_SCANCODE_DELETE, kVkDelete, 0x53, true},
    {SDL_SCANCODE_END, kVkEnd, 0x4F, true},         {SDL_SCANCODE_PAGEDOWN, kVkNext, 0x51, true},
    {SDL_SCANCODE_RIGHT, kVkRight, 0x4D, true},     {SDL_SCANCODE_LEFT, kVkLeft, 0x4B, true},
    {SDL_SCANCODE_DOWN, kVkDown, 0x50, true},       {SDL_SCANCODE_UP, kVkUp, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x45, true},  {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x37, false},  {SDL_SCANCODE_KP_MINUS, 0x6D, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0x4E, false},      {SDL_SCANCODE_KP_ENTER, kVkReturn, 0x1C, true},
    {SDL_SCANCODE_LCTRL, kVkControl, 0x1D, false},  {SDL_SCANCODE_RCTRL, kVkControl, 0x1D, true},
    {SDL_SCANCODE_LSHIFT, kVkShift, 0x2A, false},   {SDL_SCANCODE_RSHIFT, kVkShift, 0x36, false},
    {SDL_SCANCODE_LALT, kVkMenu, 0x38, false},      {SDL_SCANCODE_RALT, kVkMenu, 0x38, true},
    {SDL_SCANCODE_LGUI, 0x5B, 0x5B, true},          {SDL_SCANCODE_RGUI, 0x5C, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D, true},
};

// Set-1 scan codes of the letters A-Z and of the digits 1-9, 0.
const uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The numeric pad: 1-9, 0, decimal point. With Num Lock the number keys,
// without it the navigation keys they carry (not extended).
struct TPadKey {
  SDL_Scancode sdl;
  int numberKey;
  int navigationKey;
  int scan;
};
// There is no extended column because TranslateKey leaves the flag false for these keys. That is
// how keypad 7 without Num Lock (Home, 0x47) differs from the separate Home key (Home, 0x47,
// extended).
const TPadKey kPadKeys[] = {
    {SDL_SCANCODE_KP_1, 0x61, kVkEnd, 0x4F},   {SDL_SCANCODE_KP_2, 0x62, kVkDown, 0x50},
    {SDL_SCANCODE_KP_3, 0x63, kVkNext, 0x51},  {SDL_SCANCODE_KP_4, 0x64, kVkLeft, 0x4B},
    {SDL_SCANCODE_KP_5, 0x65, 0x0C, 0x4C},     {SDL_SCANCODE_KP_6, 0x66, kVkRight, 0x4D},
    {SDL_SCANCODE_KP_7, 0x67, kVkHome, 0x47},  {SDL_SCANCODE_KP_8, 0x68, kVkUp, 0x48},
    {SDL_SCANCODE_KP_9, 0x69, kVkPrior, 0x49}, {SDL_SCANCODE_KP_0, 0x60, kVkInsert, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, kVkDelete, 0x53},
};

// Virtual key and scan code of an SDL key. Letters and digits take their
// virtual key from the keyboard layout (the key labelled Z is VK 'Z'),
// scan codes stay positional as on a PC keyboard.
bool TranslateKey(const SDL_Keysym& key, TKeyCode& out) {
  SDL_Scancode sc = key.scancode;
  // Clears what an earlier call left, so the letter, digit and pad branches need not set extended.
  out = TKeyCode();
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    out.scan = kLetterScans[sc - SDL_SCANCODE_A];
    out.virtualKey = 'A' + (sc - SDL_SCANCODE_A);
  } else if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
    // SDL numbers the digit row 1 to 9 and then 0, as the scan codes do: 1 gives 0x02, 9 gives
    // 0x0A and 0 gives 0x0B.
    out.scan = 0x02 + (sc - SDL_SCANCODE_1);
    out.virtualKey = sc == SDL_SCANCODE_0 ? '0' : '1' + (sc - SDL_SCANCODE_1);
  } else {
    for (const TPadKey& k : kPadKeys) {
      if (k.sdl != sc) continue;
      // Uses the Num Lock state stored in the event, not the state at the time the queue is read.
      bool numLock = (key.mod & KMOD_NUM) != 0;
      out.virtualKey = numLock ? k.numberKey : k.navigationKey;
      out.scan = k.scan;
      return true;
    }
    for (const TSdlKey& k : kSdlKeys) {
      if (k.sdl != sc) continue;
      out.virtualKey = k.virtualKey;
      out.scan = k.scan;
      out.extended = k.extended;
      return true;
    }
    // A key in none of the tables produces no message at all.
    return false;
  }
  // Only letters and digits get here; the table keys have returned above. On a German layout the
  // key in the US Y position reports 'z', so it becomes VK 'Z' but keeps scan code 0x15. A key
  // whose symbol is neither a letter nor a digit keeps the positional virtual key set above.
  SDL_Keycode code = key.sym;
  if (code >= 'a' && code <= 'z') out.virtualKey = int(code - 'a' + 'A');
  else if (code >= '0' && code <= '9') out.virtualKey = int(code);
  return true;
}

// --- event translation --------------------------------------------------------------

uint32_t ModifierFlags() {
  // Reads the modifiers as they are now, because mouse events carry none of their own. The bits
  // are the Shift and Ctrl mouse key flags.
  SDL_Keymod mod = SdlCalls.SDL_GetModState();
  return ((mod & KMOD_SHIFT) ? 4u : 0u) | ((mod & KMOD_CTRL) ? 8u : 0u);
}

// The result indexes the three arrays below; -1 marks further buttons, which TranslateEvent
// ignores.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// These three arrays share the order of ButtonIndex: left, right, middle. A change to one has to
// be made in all of them.
const uint32_t kButtonFlags[3] = {1, 2, 16};
const uint32_t kButtonDown[3] = {kMsgLButtonDown, kMsgRButtonDown, kMsgMButtonDown};
const uint32_t kButtonUp[3] = {kMsgLButtonUp, kMsgRButtonUp, kMsgMButtonUp};

// A press gives a key message and, where the key makes its character itself, a character message
// right behind it with the same lParam. Other characters arrive later through TranslateTextEvent.
// A release gives one key message.
void TranslateKeyEvent(const SDL_KeyboardEvent& e, std::deque<TMessage>& out) {
  TKeyCode key;
  if (!TranslateKey(e.keysym, key) || key.virtualKey == 0) return;
  bool down = e.type == SDL_KEYDOWN;
  SDL_Keymod mod = SDL_Keymod(e.keysym.mod);
  bool ctrl = (mod & KMOD_CTRL) != 0;
  // Left Alt is Alt; right Alt is AltGr on most layouts and types characters.
  bool alt = (mod & KMOD_LALT) != 0 || e.keysym.scancode == SDL_SCANCODE_LALT;
  // The scan code is tested besides the modifier mask so that the Alt key's own events count as
  // Alt whatever the mask says.
  bool isAltKey = e.keysym.scancode == SDL_SCANCODE_LALT;
  uint32_t vk = uint32_t(key.virtualKey);

  if (down) {
    // Text input that follows this press belongs to it (the modifiers of the
    // press count, not those at the time the text event is read).
    SdlState.textByKey = ((mod & KMOD_LALT) || (mod & KMOD_CTRL)) && !(mod & (KMOD_RALT | KMOD_MODE));
    // Only a fresh press starts a new Alt sequence. Auto-repeat of Alt has to leave the mark alone
    // or, as in the branch below, set it.
    if (isAltKey && !e.repeat) SdlState.altUsed = false;
    else if (alt) SdlState.altUsed = true;
    // SDL flags auto-repeat, and a repeated press is one whose key was already down, so this
    // becomes the previous-state bit of lParam.
    bool wasDown = e.repeat != 0;
    int32_t lParam = KeyLParam(key.scan, key.extended, alt, wasDown, false);
    out.push_back({KeyMessageId(true, key.virtualKey, alt, ctrl), vk, lParam});
    SdlState.keyDown[vk & 0xFF] = 1;
    if (alt && !ctrl) {
      // Alt pressed alone is a key message without a character.
      if (isAltKey) return;
      int c = -1;
      SDL_Keycode sym = e.keysym.sym;
      // The symbol is the unshifted one, so Shift is applied to letters by hand: Alt+Shift+x has
      // sym 120 and gives 88, 'X'. Keys outside printable ASCII, such as Enter, get their control
      // character instead.
      if (sym >= 32 && sym < 127) {
        c = int(sym);
        if ((mod & KMOD_SHIFT) && c >= 'a' && c <= 'z') c -= 32;
      } else {
        c = ControlCharForKey(key.virtualKey, false);
      }
      if (c >= 0) out.push_back({kMsgSysChar, uint32_t(c), lParam});
    } else if (ctrl && !(mod & (KMOD_RALT | KMOD_MODE))) {
      // Ctrl+C, for example, gives character 3. With AltGr held this branch is skipped and
      // textByKey is false, so the layout's character comes from the text event.
      int c = ControlCharForKey(key.virtualKey, true);
      if (c >= 0) out.push_back({kMsgChar, uint32_t(c), lParam});
    } else if (!ctrl) {
      // Printable characters come as text input; these keys have none.
      int c = ControlCharForKey(key.virtualKey, false);
      if (c >= 0) out.push_back({kMsgChar, uint32_t(c), lParam});
    }
    return;
  }
  SdlState.keyDown[vk & 0xFF] = 0;
  // Alt's release depends on what happened while it was down: after Alt and another key it is an
  // ordinary key up, and after Alt alone it is the system variant.
  if (isAltKey) {
    uint32_t id = SdlState.altUsed ? kMsgKeyUp : kMsgSysKeyUp;
    out.push_back({id, vk, KeyLParam(key.scan, key.extended, false, true, true)});
    return;
  }
  // The previous state and the transition are both set, as the key was down and is now going up.
  out.push_back({KeyMessageId(false, key.virtualKey, alt, ctrl), vk,
                 KeyLParam(key.scan, key.extended, alt, true, true)});
}

void TranslateTextEvent(const SDL_TextInputEvent& e, std::deque<TMessage>& out) {
  // Alt and Ctrl combinations were turned into characters at the key press.
  if (SdlState.textByKey) return;
  // One event can hold several characters; those with no code page 1252 form vanish here, so the
  // loop may add nothing.
  std::string win = wnd::WinFromUtf8(e.text);
  // Each byte becomes one message. The lParam of 1 is a repeat count of one with no scan code,
  // since the text is not tied to a key here. The bytes are read as unsigned so that those above
  // 127 do not turn negative.
  for (unsigned char c : win) out.push_back({kMsgChar, c, 1});
}

// Keys that stay down when the window loses the keyboard would never come up.
void ReleaseModifiers(std::deque<TMessage>& out) {
  // The loop and the index into scans both need the three key values to be consecutive.
  static_assert(kVkShift == 16 && kVkControl == 17 && kVkMenu == 18);
  const int scans[3] = {0x2A, 0x1D, 0x38};
  for (int vk = kVkShift; vk <= kVkMenu; ++vk) {
    // Only keys whose press was translated are released, and each is cleared so that a second loss
    // of focus does not release it again.
    if (!SdlState.keyDown[vk]) continue;
    SdlState.keyDown[vk] = 0;
    out.push_back({kMsgKeyUp, uint32_t(vk), KeyLParam(scans[vk - kVkShift], false, false, true, true)});
  }
}

// SDL reports the closing of the last window both as a window event and as SDL_QUIT. The caller
// keeps closePosted for one pump, so the pair yields a single close message.
void TranslateEvent(const SDL_Event& e, std::deque<TMessage>& out, bool& closePosted) {
  bool scripted = ScriptIsActive();
  switch (e.type) {
    case SDL_QUIT:
      if (!closePosted) out.push_back({kMsgClose, 0, 0});
      closePosted = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The frame is resized at once rather than by a message, so input messages translated
          // after this one already refer to the new size.
          ResizeWindowFrame(e.window.data1, e.window.data2);
          SdlState.exposed = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          SdlState.exposed = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          if (!closePosted) out.push_back({kMsgClose, 0, 0});
          closePosted = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A script's own held modifiers are not the user's, so losing the focus must not release
          // them.
          if (!scripted) ReleaseModifiers(out);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!scripted) TranslateKeyEvent(e.key, out);
      break;
    case SDL_TEXTINPUT:
      if (!scripted) TranslateTextEvent(e.text, out);
      break;
    case SDL_MOUSEMOTION:
      if (!scripted)
        out.push_back({kMsgMouseMove, SdlState.buttonFlags | ModifierFlags(), PointLParam(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = ButtonIndex(e.button.button);
      if (scripted || b < 0) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // The flags change before the message is built. With the right button held, pressing left
      // sends 3 (1 + 2) and releasing it sends 2.
      if (down) SdlState.buttonFlags |= kButtonFlags[b];
      else SdlState.buttonFlags &= ~kButtonFlags[b];
      out.push_back({down ? kButtonDown[b] : kButtonUp[b], SdlState.buttonFlags | ModifierFlags(),
                     PointLParam(e.button.x, e.button.y)});
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (scripted || e.wheel.y == 0) break;
      // One wheel notch counts 120, the Windows unit; two notches towards the user give -240.
      int delta = e.wheel.y * 120;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      // The delta has to fit the signed 16-bit high word of wParam; a larger value would wrap and
      // could reverse the direction.
      if (delta > 32767) delta = 32767;
      if (delta < -32768) delta = -32768;
      int x = 0, y = 0;
      // The pointer position is asked for separately and is therefore the current one, relative to
      // the window.
      SdlCalls.SDL_GetMouseState(&x, &y);
      // The narrowing casts keep the sign bits inside the high word: -120 becomes 0xFF88, so with
      // the left button held wParam is 0xFF880001.
      uint32_t wParam = (uint32_t(uint16_t(int16_t(delta))) << 16) | SdlState.buttonFlags | ModifierFlags();
      out.push_back({kMsgMouseWheel, wParam, PointLParam(x, y)});
      break;
    }
    default:
      break;
  }
}

// --- presenting ---------------------------------------------------------------------------

constexpr uint32_t kPresentIntervalMs = 16;

// The texture is kept while the frame size stays the same, as a streaming texture can be refilled
// but not resized. After a failed creation the recorded size is zero and the pointer null, so the
// next call tries again.
bool EnsureTexture(int width, int height) {
  if (SdlState.texture && SdlState.textureWidth == width && SdlState.textureHeight == height) return true;
  if (SdlState.texture) SdlCalls.SDL_DestroyTexture(SdlState.texture);
  SdlState.texture =
      SdlCalls.SDL_CreateTexture(SdlState.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  SdlState.textureWidth = SdlState.texture ? width : 0;
  SdlState.textureHeight = SdlState.texture ? height : 0;
  return SdlState.texture != nullptr;
}

void SdlPresent(bool force) {
  if (!SdlState.window) return;
  uint32_t now = SdlCalls.SDL_GetTicks();
  // Limits the comparison below as well as the drawing, since comparing a whole frame is costly
  // for callers that present often. The unsigned difference stays right when the tick counter
  // wraps.
  if (!force && !SdlState.exposed && now - SdlState.lastCheckMs < kPresentIntervalMs) return;
  SdlState.lastCheckMs = now;
  const TFrameBuffer& fb = MainWindow.frame;
  if (fb.width <= 0 || fb.height <= 0) return;
  size_t count = size_t(fb.width) * size_t(fb.height);
  // The sizes are compared first, and memcmp runs only when they match; otherwise it could read
  // past the end of shown. Before the first presentation the shown size is 0 x 0, so any frame
  // counts as changed.
  bool changed = fb.width != SdlState.shownWidth || fb.height != SdlState.shownHeight ||
                 std::memcmp(fb.pixels.data(), SdlState.shown.data(), count * sizeof(uint32_t)) != 0;
  if (!force && !SdlState.exposed && !changed) return;
  SdlState.exposed = false;
  if (!EnsureTexture(fb.width, fb.height)) return;
  // The pitch is in bytes: a frame 1024 pixels wide has rows of 4096.
  SdlCalls.SDL_UpdateTexture(SdlState.texture, nullptr, fb.pixels.data(), fb.width * int(sizeof(uint32_t)));
  // 192 is 0xC0, the grey of kWindowBackgroundPixel, so any part of the window beyond the frame
  // looks like empty client area.
  SdlCalls.SDL_SetRenderDrawColor(SdlState.renderer, 192, 192, 192, 255);
  SdlCalls.SDL_RenderClear(SdlState.renderer);
  // The destination has the frame's own size, so pixels are shown one to one and never stretched
  // to the window.
  SDL_Rect dst{0, 0, fb.width, fb.height};
  SdlCalls.SDL_RenderCopy(SdlState.renderer, SdlState.texture, nullptr, &dst);
  SdlCalls.SDL_RenderPresent(SdlState.renderer);
  // The copy is needed only when the pixels differ; a forced or exposed redraw of the same frame
  // skips it.
  if (changed) {
    SdlState.shown = fb.pixels;
    SdlState.shownWidth = fb.width;
    SdlState.shownHeight = fb.height;
  }
}

// --- backend operations ----------------------------------------------------------------------

void SdlClose();

// Each failure undoes what was set up before it and returns false with a message on stderr. On
// success the client size reported is the one the window really got.
bool SdlOpen(int x, int y, int width, int height, int showMode, int& clientWidth, int& clientHeight) {
  SdlState = TSdlState();
  if (!LoadSdl()) {
    std::fprintf(stderr, "torv: no window without SDL2 (%s); set TORV_VIDEO=headless to run without a window\n",
                 SdlLibrary.reason.c_str());
    return false;
  }
  // Lets the click that activates the window reach the program as a mouse message too; SDL would
  // otherwise swallow it.
  SdlCalls.SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SdlCalls.SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SdlCalls.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "torv: no display for the window (%s); set TORV_VIDEO=headless or run under xvfb-run\n",
                 SdlCalls.SDL_GetError());
    return false;
  }
  // A missing width or height replaces both, so 0 x 300 opens as 768 x 596.
  if (width <= 0 || height <= 0) {
    width = 768;
    height = 596;
  }
  uint32_t flags = SDL_WINDOW_RESIZABLE;
  // Mode 1 opens hidden, 2 at the given size, and every other value maximized.
  if (showMode == 1) flags |= SDL_WINDOW_HIDDEN;
  else if (showMode == 2) flags |= SDL_WINDOW_SHOWN;
  else flags |= SDL_WINDOW_SHOWN | SDL_WINDOW_MAXIMIZED;
  SdlState.window = SdlCalls.SDL_CreateWindow("", x, y, width, height, flags);
  if (!SdlState.window) {
    std::fprintf(stderr, "torv: cannot create the window: %s\n", SdlCalls.SDL_GetError());
    // No window exists yet, so only the video initialisation has to be undone.
    SdlCalls.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SdlState.renderer = SdlCalls.SDL_CreateRenderer(SdlState.window, -1, 0);
  // The first attempt lets SDL choose a driver; software rendering is the fallback where that
  // fails.
  if (!SdlState.renderer) SdlState.renderer = SdlCalls.SDL_CreateRenderer(SdlState.window, -1, SDL_RENDERER_SOFTWARE);
  if (!SdlState.renderer) {
    std::fprintf(stderr, "torv: cannot draw into the window: %s\n", SdlCalls.SDL_GetError());
    SdlClose();
    return false;
  }
  // Either cursor may come back null; that does not fail the opening, and SdlSetCursor checks for
  // it.
  SdlState.arrowCursor = SdlCalls.SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  SdlState.crossCursor = SdlCalls.SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  // A maximized window, or one adjusted by the window manager, can differ from the requested size,
  // and the frame buffer has to match the real one.
  SdlCalls.SDL_GetWindowSize(SdlState.window, &clientWidth, &clientHeight);
  if (clientWidth <= 0 || clientHeight <= 0) {
    clientWidth = width;
    clientHeight = height;
  }
  // Text events are the source of printable characters, so without this plain typing would give
  // key messages only.
  SdlCalls.SDL_StartTextInput();
  SdlState.exposed = true;
  return true;
}

// Children go before their owners: the texture belongs to the renderer and the renderer to the
// window. Null checks let SdlOpen call this with a half-built state. SDL counts initialisations,
// so each call has to match one successful SDL_InitSubSystem.
void SdlClose() {
  if (SdlState.texture) SdlCalls.SDL_DestroyTexture(SdlState.texture);
  if (SdlState.renderer) SdlCalls.SDL_DestroyRenderer(SdlState.renderer);
  if (SdlState.window) SdlCalls.SDL_DestroyWindow(SdlState.window);
  if (SdlState.arrowCursor) SdlCalls.SDL_FreeCursor(SdlState.arrowCursor);
  if (SdlState.crossCursor) SdlCalls.SDL_FreeCursor(SdlState.crossCursor);
  SdlState = TSdlState();
  SdlCalls.SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlPump(std::deque<TMessage>& out) {
  if (!SdlState.window) return;
  // Long computations poll for Esc very often; asking the display server
  // more than once a millisecond gains nothing.
  uint32_t now = SdlCalls.SDL_GetTicks();
  // pumpDue overrides the limit, so an event that ended a wait is read even within the same
  // millisecond.
  if (now == SdlState.lastPumpMs && !SdlState.pumpDue) return;
  SdlState.lastPumpMs = now;
  SdlState.pumpDue = false;
  bool closePosted = false;
  SDL_Event e;
  while (SdlCalls.SDL_PollEvent(&e)) TranslateEvent(e, out, closePosted);
}

void SdlWaitEvent(int timeoutMs) {
  if (!SdlState.window) return;
  // The null event pointer leaves the event in SDL's queue, where the next SdlPump finds it.
  SdlCalls.SDL_WaitEventTimeout(nullptr, timeoutMs);
  SdlState.pumpDue = true;
}

void SdlSetCaption(const std::string& utf8) {
  if (SdlState.window) SdlCalls.SDL_SetWindowTitle(SdlState.window, utf8.c_str());
}

void SdlSetCursor(TCursorShape shape, bool visible) {
  if (!SdlState.window) return;
  // Hiding leaves the current shape set; showing again sets the shape before the pointer appears.
  if (!visible || shape == kCursorNone) {
    SdlCalls.SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_Cursor* cursor = shape == kCursorCross ? SdlState.crossCursor : SdlState.arrowCursor;
  if (cursor) SdlCalls.SDL_SetCursor(cursor);
  SdlCalls.SDL_ShowCursor(SDL_ENABLE);
}

void SdlWarpMouse(int x, int y) {
  if (!SdlState.window) return;
  // SDL reports the warp as a motion event, which becomes a mouse move at the next pump when no
  // script is active.
  SdlCalls.SDL_WarpMouseInWindow(SdlState.window, x, y);
  // The pointer's own motion is ignored while a script plays; the program
  // still learns where the pointer went, as from the system.
  if (ScriptIsActive())
    MainWindow.queue.push_back({kMsgMouseMove, HeldMouseFlags(), PointLParam(x, y)});
}

// While captured, the mouse is reported even outside the window, so a drag can be followed past
// its edge.
void SdlCaptureMouse(bool on) {
  if (SdlState.window) SdlCalls.SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace

// Filled by position, so the order must be that of the members of TBackendOps.
const TBackendOps SdlBackend = {
    SdlOpen, SdlClose, SdlPump, SdlWaitEvent, SdlPresent, SdlSetCaption, SdlSetCursor, SdlWarpMouse, SdlCaptureMouse,
};

}  // namespace plat
