#pragma once
#include <QString>

class QWidget;

// Saving and restoring a top-level window's outer frame (position and size)
// under four preference keys named after the window's class:
// <Class>_POS_Top, <Class>_POS_Left, <Class>_TAILLE_H, <Class>_TAILLE_L.
namespace Mnemosyne {

QString WINPOS_GetName(const QWidget *window); // C++ class name without namespace
void WINPOS_Save(QWidget *window);
void WINPOS_Restore(QWidget *window);

} // namespace Mnemosyne
