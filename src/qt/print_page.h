#pragma once
// One printed page of the field view: the page mapping on the printable
// area, then the paint sequence with the parameter block. The desktop
// program's Print and the command line's `render --print` both use it.
class CCurveWnd;
class QPainter;

// The painter is active on the page; printableWidth and printableHeight are
// the printable area in device pixels, its top left corner at the painter's
// origin.
void PrintViewPage(CCurveWnd& view, QPainter& painter, int printableWidth, int printableHeight);
