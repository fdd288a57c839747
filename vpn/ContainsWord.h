#pragma once
#include <QStringView>

// True when text holds word as a whole word, letter case ignored: the
// characters on either side (if any) are neither letters, digits nor "_".
// "Connected." and "already CONNECTED" hold "Connected"; "Disconnected" does not.
bool ContainsWord(QStringView text, QStringView word);
