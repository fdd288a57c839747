#pragma once
#include <QFont>

// Consolas at the default size; where it is not installed, the platform's
// fixed-width font.
QFont ConsolasFont();

// `base`, made smaller when needed (down to 7 points) so that `text` fits in
// `width` pixels: captions laid out for the Windows font stay whole where the
// platform's font is wider.
QFont FittingFont(const QFont &base, const QString &text, int width);
