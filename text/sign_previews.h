// The pictures of a sign set: the previews of the column and matrix
// layouts (board, cells with their labels, margin dimensions), the text
// frames of the job with their numbers, and the board redrawn with its texts.
#pragma once

#include <cstdint>
#include <string>

#include "text/sign_sets.h"

// Drawing.
void DrawSignColumnsPreview(const TSignSetParams& p, const TSignColumnEntry* table);
void DrawSignMatrixPreview(const TSignSetParams& p, const TSignMatrixColumn* table, float rowGap, float rowHeight);
void DrawTextLineFrames();
void RedrawBoardAndTexts();
// The marker of a label: 9 above 22 pixels, 14 up to 22, none (0) at 9
// pixels or less or for an alignment other than 'L', 'R' and 'Z'.
int SignLabelMarker(int pixelHeight, uint8_t alignment);
// "<" + the number in three digits + ">".
std::string SignLabelNumber(int number);
void DrawSignCellLabel(int number, const TSignRect& rect, uint8_t alignment);
