// The previews of profile curves in the generators' side panels, and the
// standard profile shapes written to the scratch file for them.
#pragma once

#include <string>

// The standard profile shape of kind into the scratch file (kRectangleRestName).
void WriteStandardProfileToScratch(int kind, float size1, float size2);
// The profile curve file drawn into the box (x1, y1)-(x2, y2) under a title
// strip with its name; nothing for a missing file.
void ShowProfileCurvePreview(const std::string& name, int x1, int x2, int y1, int y2);
// The same for a standard profile name, resolved to its curve file first.
void ShowStandardProfilePreview(const std::string& name, float size, int x1, int x2, int y1, int y2);
