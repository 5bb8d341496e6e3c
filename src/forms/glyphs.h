#pragma once

#include <QIcon>

namespace kavro::forms {

// Simple drawn images for the toolbar buttons (normal and greyed states).
QIcon DoorGlyph();      // an open door with a figure walking out, 14 x 20
QIcon PrinterGlyph();   // a printer with a sheet of paper, 16 x 16
QIcon FirstPageGlyph(); // bar, then a left-pointing triangle, 16 x 15
QIcon PriorPageGlyph(); // left-pointing triangle
QIcon NextPageGlyph();  // right-pointing triangle
QIcon LastPageGlyph();  // right-pointing triangle, then bar
QIcon PdfGlyph();       // a sheet with a folded corner and a red band, 16 x 16
QIcon IndexGlyph();     // a list of entries, some indented, 16 x 16
QIcon SheetGlyph();     // a ruled grid with a green heading row, 16 x 16

} // namespace kavro::forms
