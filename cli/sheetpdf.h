// The configuration sheet as a PDF: the HTML page laid out on A4 by Qt's text layout, the same
// layout the desktop prints with, on Qt's offscreen platform so that no display is needed.
#pragma once

#include <string>

namespace brevant::cli {

// Whether this build can write PDF (it needs Qt's GUI library).
bool CanWriteSheetPdf();

// The PDF of the HTML page; "" with why in error when it could not be made.
std::string SheetPdf(const std::string& html, const std::string& title, std::string& error);

}  // namespace brevant::cli
