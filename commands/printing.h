// Printing the drawing and saving the view as a picture.
//
// A printed page is drawn by the screen's own painters: BeginPrinterPage
// starts a document on the chosen printer (frame/print_jobs.h) and makes a
// frame buffer of the page's pixel size the drawing surface; the view state
// is set to the page (graphic window, drawing area, transform), the file is
// drawn as lines of a set width, as filled areas or as wide as the tool
// cuts, then the view state is restored and EndPrinterPage puts the frame
// buffer on the printer's page as one image and ends the document. A picture
// export draws the same way into a frame buffer of the chosen size and saves
// it as BMP, GIF or JPEG.
//
// Settings: parameter block 3 (TPrintSettings below); the last picture
// folder in block 11; the drawing's name for the page label in block 26.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "model/vector_records.h"

constexpr int kPrintSettingsBlock = 3;
constexpr int kBitmapExportFolderBlock = 11;
constexpr int kBitmapExportDialogKind = 21;

// The print and picture settings of block 3.
struct TPrintSettings {
  char fitToPage = 'J';     // @64 'J' fit the layout area to the page, 'N' true scale
  char drawingKind = 'N';   // @65 'B' tool width, 'J' filled areas, 'N' lines
  char frame = 'N';         // @66 'J' the layout area's frame
  char label = 'N';         // @67 'N' no page label
  float margin = 0;         // @68 mm on every side (-100..100)
  char inColour = 'J';      // @72 'N' everything black
  int16_t lineWidth = 1;    // @73 device pixels (1..100)
  int16_t pictureWidth = 1024;   // @75 pixels (10..10000)
  int16_t pictureHeight = 768;   // @77
  int16_t jpegQuality = 50;      // @79 (1..100)
};
void ReadPrintSettings(TPrintSettings& settings);
void StorePrintSettings(const TPrintSettings& settings);

// --- messages -------------------------------------------------------------------------
constexpr int16_t kPrintTitleMessage = 756;
constexpr int16_t kFitToPageMessage = 755;
constexpr int16_t kMarginMessage = 1910;
constexpr int16_t kFrameMessage = 1911;
constexpr int16_t kLabelMessage = 1912;
constexpr int16_t kColourMessage = 2115;
constexpr int16_t kDrawingKindMessage = 3348;  // choices 3349 tool width, 3350 filled, 3351 lines
constexpr int16_t kLineWidthMessage = 3352;
constexpr int16_t kPictureTitleMessage = 3476;
constexpr int16_t kPictureWidthMessage = 3477;
constexpr int16_t kPictureHeightMessage = 3478;
constexpr int16_t kJpegQualityMessage = 3479;
constexpr int16_t kOutputMessage = 193;
constexpr int16_t kPictureKindRefusedMessage = 5760;

// --- forms ---------------------------------------------------------------------------
// The print form: fit, drawing kind, frame, label, margin, colour, line
// width. False when cancelled (settings unchanged).
bool EditPrintSettings(TPrintSettings& settings);
// The picture form: drawing kind, line width, width, height and, for a
// ".JPG" file, the quality. False when cancelled.
bool EditBitmapExportSettings(TPrintSettings& settings, const std::string& fileName);

// --- the page ------------------------------------------------------------------------
// Starts a document on the chosen printer and makes a white frame buffer of
// the page the drawing surface; the page's size in device pixels and its
// resolution (a page of more than 16000 pixels a side or 60 million pixels
// is drawn at a lower resolution that fits, and scaled onto the page). False (nothing released, nothing drawn) when the printer
// cannot start a document.
bool BeginPrinterPage(int& width, int& height, int& dpiX, int& dpiY);
// Puts the page on the printer as one image, ends the document and gives
// the drawing surface back to the window; false when the job failed.
bool EndPrinterPage();

// The page version of the view fit: the extent's lower-left corner at the
// graphic window's lower-left corner (no half margin), one scale for x and
// y chosen so that the extent fits; fitMargin pixels of the height kept free.
// Nothing when the extent has no size (m <= 0.001).
void FitExtentToPage(const TExtentsPair& extent, int fitMargin);

// --- drawing kinds -----------------------------------------------------------------------
// Lines of the settings' width; layer (128) and colour (151) records change
// the colour unless colour printing is off (then black).
void DrawFileWithLineWidth(const std::string& name, const TPrintSettings& settings);
// Every contour drawn as lines; the closed ones (more than 2 points, the
// end within 0.001 mm of the start) filled by scan lines one device pixel
// apart, group by group at each colour change. Contours that are not closed
// are drawn as lines only and take no part in the fill.
void DrawFilledFile(const std::string& name, const TPrintSettings& settings);
// As wide as the current layer's tool cuts.
void DrawFileWithToolWidth(const std::string& name, const TPrintSettings& settings);
// The layout area's rectangle (frame switch on).
void DrawPageFrame(const TPrintSettings& settings);
// "[drawing]  {W mm x H mm}" at the page's lower left (label switch not 'N').
std::string PageLabelText(const std::string& drawingName, const TExtentsPair& layout);
void DrawPageLabel(const TPrintSettings& settings);
// Every point at true size from the graphic window's lower-left corner,
// without clipping; always in colour.
void DrawFileAtDeviceScale(const std::string& name);

// --- commands ---------------------------------------------------------------------------
// Prints the vector store "VekAR1.TMP" (at least 2 records): the print
// form, the printer set-up, then PrintDrawingPage.
void PrintVectorDrawing();
// One page of the file on the chosen printer with the settings: the layout
// area fitted to the usable page (1% border) or at true scale centred, the
// drawing kind, frame and label. False when the printer could not start the
// document or the job failed.
bool PrintDrawingPage(const std::string& name, const TPrintSettings& settings);
// Prints the named vector file at true size (the printer set-up first
// unless skipDialog); nothing unless the file holds more than 1 record.
void PrintFileAtRealSize(const std::string& name, bool skipDialog);
// Draws the named vector file into a picture file the user names (the save
// dialog, a refusal of any kind but BMP, GIF and JPG, the picture form, then
// SaveViewPicture).
void ExportViewAsBitmap(const std::string& name);
// Whether the name ends in ".BMP", ".GIF" or ".JPG" (any case).
bool IsPictureFileName(const std::string& name);
// The layout area fitted to a picture of the settings' size, the file drawn
// by the drawing kind, saved as the picture file; false (error code 102)
// when the save failed.
bool SaveViewPicture(const std::string& name, const std::string& picture, const TPrintSettings& settings);
