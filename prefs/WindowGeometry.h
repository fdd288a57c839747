#pragma once
#include <QRect>
#include <QString>

class QWidget;

// Saving and restoring a top-level window's outer frame (position and size)
// under four preference keys named after the window's class:
// <Class>_POS_Top, <Class>_POS_Left, <Class>_TAILLE_H, <Class>_TAILLE_L.
// Values are Doubles, in pixels; they reach the file at CloseModule.
//
// - The name is the C++ class name without its namespace, read from the
//   window's meta-object: the class must carry Q_OBJECT, or the keys take the
//   name of its nearest Qt base class (QWidget, QDialog...).
// - The bounds are the outer frame (OuterFrame). Restore puts the frame's
//   top-left at the stored place and gives the client area the stored size
//   less the frame's extras (title bar, borders). Those extras are known only
//   once the window manager has framed the window: restored before, the stored
//   place and size become the client area's.
// - Restore reads all four keys first, then assigns once. A missing key, and a
//   stored value that is not a number (text, Boolean, null, list, object), or
//   one that is NaN, infinite or beyond Qt's widget limit (16777215), keeps the
//   window's current value for that field.
// - Positions outside every screen are applied as they are.
// - Width and height are raised to the window's minimumSize(), and to its
//   dynamic property "kypLayoutMinimumSize" (a QSize, client area) when set.
// - A window the user may not resize (minimumSize() == maximumSize(), as after
//   setFixedSize()) still takes the restored size: it is given through
//   setFixedSize(), so it stays fixed; then only "kypLayoutMinimumSize" bounds
//   it from below.
namespace Mnemosyne {

QString WINPOS_GetName(const QWidget *window); // C++ class name without namespace
// The outer frame of a window whose frame geometry is `frame` and inside is
// `inside`: the frame when it encloses the inside, else the inside. A window
// manager still making the frame can have Qt report one smaller than the
// inside (1 x 1 under openbox): that is no frame yet.
QRect OuterFrame(const QRect &frame, const QRect &inside);
QRect OuterFrame(const QWidget *window); // from its frameGeometry() and geometry()
void WINPOS_Save(QWidget *window);
void WINPOS_Restore(QWidget *window);

} // namespace Mnemosyne
