#pragma once
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

// Saving and restoring a top-level window's outer frame (position and size)
// under four preference keys named after the window's class:
// <Class>_POS_Top, <Class>_POS_Left, <Class>_TAILLE_H, <Class>_TAILLE_L.
// Values are Doubles, in pixels; they reach the file at CloseModule.
//
// - The name is the C++ class name without its namespace, read from the
//   window's meta-object: the class must carry Q_OBJECT, or the keys take the
//   name of its nearest Qt base class (QWidget, QDialog...).
// - The bounds are the outer frame (OuterFrame): the frame's top-left, and the
//   inside's size plus the frame's share (title bar, borders).
// - A missing key, and a stored value that is not a number (text, Boolean,
//   null, list, object), or one that is NaN, infinite or beyond Qt's widget
//   limit (16777215), keeps the window's current value for that field.
// - Width and height are capped to the available virtual desktop, as Windows
//   caps a window's size, then raised to the window's minimumSizeHint() (its
//   layout size) and, when the user may resize it, to its minimumSize().
// - A frame (its size capped) that no screen's available area shows, as when
//   it was saved on a screen since unplugged, is brought onto the nearest
//   screen (OntoAScreen); one partly on a screen is placed as saved.
// - A window the user may not resize (minimumSize() == maximumSize(), as after
//   setFixedSize()) still takes the restored size through setFixedSize(), so
//   it stays fixed.
// - While the frame is not known (before the window is shown; on X11 until the
//   window manager has framed it, and for good without one) the bounds place
//   the frame's top-left (applied before the show, the window system puts the
//   frame there) and the size is left as it is. Once FrameKnown(),
//   WINPOS_ApplySize gives the size.
namespace Mnemosyne {

QString WINPOS_GetName(const QWidget *window); // C++ class name without namespace
// The outer frame of a window whose frame geometry is `frame` and inside is
// `inside`: the frame when it encloses the inside, else the inside. A window
// manager still making the frame can have Qt report one smaller than the
// inside (1 x 1 under openbox): that is no frame yet.
QRect OuterFrame(const QRect &frame, const QRect &inside);
QRect OuterFrame(const QWidget *window);
bool FrameKnown(const QWidget *window); // its outer frame is more than its inside
void WINPOS_Save(QWidget *window);
// The saved bounds, with the window's own for what is not saved; none when
// nothing usable is saved (a first run: the window stays where the platform
// places it).
std::optional<QRect> WINPOS_Stored(const QWidget *window);
// `frame` unchanged when it shares a pixel with one of `areas`; else moved,
// size kept, by the least distance onto the nearest area: on each axis whole
// within it when it fits, else at its left or top edge. What Windows does
// with a placement wholly off the screen.
QRect OntoAScreen(const QRect &frame, const QList<QRect> &areas);
void WINPOS_Apply(QWidget *window, const QRect &bounds); // size (once the frame is known), then place
void WINPOS_ApplySize(QWidget *window, const QRect &bounds); // the size alone, once the frame is known
void WINPOS_Restore(QWidget *window); // WINPOS_Apply with WINPOS_Stored, if any

} // namespace Mnemosyne
