// Why a picture reader refused its file (see picture_refusal.h).
#include "frame/picture_refusal.h"

#include "frame/messages.h"

// Neither function below reads this variable; both work on the record passed to them, so a caller
// can also describe a refusal it has copied.
TPictureRefusal LastPictureRefusal;

namespace {

constexpr int16_t kMsgPictureDamaged = 7257;
constexpr int16_t kMsgPictureEndsEarly = 7258;
constexpr int16_t kMsgPictureBitsPerPixel = 7259;
constexpr int16_t kMsgPictureCompression = 7260;
constexpr int16_t kMsgPictureTooLarge = 7261;
constexpr int16_t kMsgPictureUnreadable = 7262;
constexpr int16_t kMsgPictureWorkFile = 7263;
constexpr int16_t kMsgPictureKind = 5081;

// The line that says why, with its figure.
std::string PictureFaultLine(const TPictureRefusal& r) {
  switch (r.fault) {
    case kPictureFaultDamaged: return GetMessageLine(kMsgPictureDamaged);
    case kPictureFaultEndsEarly: return GetMessageLine(kMsgPictureEndsEarly);
    // The figure follows the message text after one blank, so a bitsPerPixel of 16 ends the line
    // in " 16".
    case kPictureFaultDepth: return GetMessageLine(kMsgPictureBitsPerPixel) + " " + std::to_string(r.bitsPerPixel);
    case kPictureFaultCompression: return GetMessageLine(kMsgPictureCompression) + " " + std::to_string(r.compression);
    case kPictureFaultTooLarge: return GetMessageLine(kMsgPictureTooLarge) + " " + std::to_string(r.largestSide);
    case kPictureFaultUnreadable: return GetMessageLine(kMsgPictureUnreadable);
    case kPictureFaultWorkFile: return GetMessageLine(kMsgPictureWorkFile);
    case kPictureFaultKind: return GetMessageLine(kMsgPictureKind);
    case kPictureFaultNone:
    case kPictureFaultStopped: break;
  }
  // Also reached by a fault value that matches no case, which then gives an empty reason.
  return std::string();
}

}  // namespace

std::string PictureRefusalHead(const std::string& name, const TPictureRefusal& refusal) {
  // Tested before any text is built, since these two faults have no reason line and would
  // otherwise leave a heading and name with nothing below. An empty result means there is nothing
  // to show.
  if (refusal.fault == kPictureFaultNone || refusal.fault == kPictureFaultStopped) return std::string();
  return GetMessageLine(kMsgPictureRefused) + ":\r\n" + name + "\r\n" + PictureFaultLine(refusal);
}
