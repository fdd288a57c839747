#pragma once
#include <QFont>

// Consolas at the default size; where it is not installed, the platform's
// fixed-width font.
QFont ConsolasFont();
