// The X11 CLIPBOARD selection read for a picture.
#include "platform/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/picture_codecs.h"

namespace plat {

// Asks the owner of the CLIPBOARD selection for a picture and, when pixels are wanted, turns it
// into 0xRRGGBB values. The reader opens its own display connection and a one-pixel window that is
// not mapped, which receives the owner's answer; both are gone before it returns. PNG is asked for
// first and BMP only when that failed, and the flag png tells the caller which decoder fits the
// bytes. Xlib calls go through the table XlibCalls, so LoadLazyTable has to succeed before the
// first of them.
TLazyLibrary XlibLibrary{"libX11.so.6", kMsgClipboardLibraryMissing};

namespace {

// Xlib, loaded when the clipboard is first read under X.
#define TORV_XLIB_FUNCTIONS(F)                                                                                 \
  F(XCheckTypedWindowEvent) F(XCloseDisplay) F(XConvertSelection) F(XCreateSimpleWindow) F(XDestroyWindow) \
  F(XFlush) F(XFree) F(XGetSelectionOwner) F(XGetWindowProperty) F(XInternAtom) F(XOpenDisplay)

struct TXlibFunctions {
  TORV_XLIB_FUNCTIONS(TORV_LAZY_SLOT)
  void Resolve(TLazyLibrary& lib) { TORV_XLIB_FUNCTIONS(TORV_LAZY_RESOLVE) }
};
#undef TORV_XLIB_FUNCTIONS

TXlibFunctions XlibCalls;

constexpr int kAnswerPolls = 100;      // the owner has 100 x 10 ms to answer
constexpr useconds_t kPollUs = 10000;

// The selection converted to target into a property of our window; false
// when it was refused or not answered in time, or came in pieces (INCR).
bool ConvertSelection(Display* d, Window w, Atom selection, Atom target, std::vector<uint8_t>& bytes) {
  const Atom property = XlibCalls.XInternAtom(d, "TORV_CLIPBOARD", False);
  XlibCalls.XConvertSelection(d, selection, target, property, w, CurrentTime);
  XlibCalls.XFlush(d);
  XEvent event;
  bool answered = false;
  for (int i = 0; i < kAnswerPolls && !answered; ++i) {
    // The check does not block, so the loop sleeps between looks. Only a SelectionNotify for this
    // window ends it; other events stay queued.
    if (XlibCalls.XCheckTypedWindowEvent(d, w, SelectionNotify, &event)) answered = true;
    else usleep(kPollUs);
  }
  // A property of None is the answer when the selection could not be converted to this target.
  if (!answered || event.xselection.property == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Xlib counts the length in 32-bit units, so LONG_MAX / 4 asks for the whole property; True
  // deletes it once it is read to the end.
  if (XlibCalls.XGetWindowProperty(d, w, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count,
                                   &after, &data) != Success)
    return false;
  // Format 8 makes count a number of bytes. An INCR answer carries no picture bytes, only the
  // start of a piecewise transfer.
  const bool whole = data != nullptr && format == 8 && type != XlibCalls.XInternAtom(d, "INCR", False) && count > 0;
  if (whole) bytes.assign(data, data + count);
  if (data != nullptr) XlibCalls.XFree(data);
  return whole;
}

}  // namespace

bool ReadX11ClipboardPicture(std::vector<uint8_t>& bytes, bool& png) {
  bytes.clear();
  if (LoadLazyTable(XlibLibrary, XlibCalls) == nullptr) return false;
  Display* d = XlibCalls.XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  const Window w = XlibCalls.XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XlibCalls.XInternAtom(d, "CLIPBOARD", False);
  bool found = false;
  // Without an owner neither wait is started. Each target has its own polling time, so a silent
  // owner costs about two seconds.
  if (XlibCalls.XGetSelectionOwner(d, clipboard) != None) {
    png = true;
    found = ConvertSelection(d, w, clipboard, XlibCalls.XInternAtom(d, "image/png", False), bytes);
    if (!found) {
      png = false;
      found = ConvertSelection(d, w, clipboard, XlibCalls.XInternAtom(d, "image/bmp", False), bytes);
    }
  }
  XlibCalls.XDestroyWindow(d, w);
  XlibCalls.XCloseDisplay(d);
  return found;
}

bool GetX11ClipboardPicture(TPixelBlock& out) {
  out = TPixelBlock();
  std::vector<uint8_t> bytes;
  bool png = false;
  if (!ReadX11ClipboardPicture(bytes, png)) return false;
  if (png) return DecodePng(bytes, out);
  TDecodedPicture picture;
  if (!DecodeBmp(bytes, picture) || picture.width <= 0 || picture.height <= 0) return false;
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    // Indexed pixels are one byte each and palette entries three: index 2 reads palette bytes 6 to
    // 8.
    const uint8_t* rgb = picture.indexed ? &picture.palette[size_t(picture.pixels[i]) * 3] : &picture.pixels[i * 3];
    out.pixels[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
  }
  return true;
}

}  // namespace plat
