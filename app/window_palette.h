#pragma once

#include <QPalette>

namespace quendry {

// The palette of the main window and its dialogs. The window's backgrounds are light by
// design, so its text must be dark whatever the desktop uses: a desktop palette whose text
// is not readable on white gives way to light, the style's standard palette. The selection
// colour is darkened until white text on it is clearly readable.
QPalette WindowPalette(const QPalette& desktop, const QPalette& light);

}  // namespace quendry
