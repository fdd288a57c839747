#include "WindowGeometry.h"

#include "Mnemosyne.h"

#include <QMargins>
#include <QMetaObject>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWindow>
#include <QWidget>
#include <cmath>

namespace Mnemosyne {

namespace {

const QString kTopKey = QStringLiteral("%1_POS_Top");
const QString kLeftKey = QStringLiteral("%1_POS_Left");
const QString kHeightKey = QStringLiteral("%1_TAILLE_H");
const QString kWidthKey = QStringLiteral("%1_TAILLE_L");

const char *const kLayoutMinimumSizeProperty = "kypLayoutMinimumSize";

bool IsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The stored value for one field, or the current one when the stored value is
// missing or no usable number.
int RestoredField(const QString &keyTemplate, const QString &name, int current)
{
    const QVariant stored = PrefsGet(StringMaker(keyTemplate, name), current);
    if (!IsNumber(stored))
        return current;
    const double value = stored.toDouble();
    if (!std::isfinite(value) || std::abs(value) > QWIDGETSIZE_MAX)
        return current;
    return static_cast<int>(std::lround(value));
}

} // namespace

QString WINPOS_GetName(const QWidget *window)
{
    if (!window)
        return {};
    const QString fullName = QString::fromLatin1(window->metaObject()->className());
    return fullName.section(QLatin1String("::"), -1);
}

QRect OuterFrame(const QRect &frame, const QRect &inside)
{
    return frame.contains(inside) ? frame : inside;
}

// Asked of the window system through the window's QWindow: QWidget's own
// frameGeometry() keeps the frame it learnt at its last move or resize event,
// and an X11 window manager may frame the window without causing one (the
// widget then reports no frame for good).
QRect OuterFrame(const QWidget *window)
{
    const QRect inside = window->geometry();
    const QWindow *handle = window->windowHandle();
    return handle ? OuterFrame(inside.marginsAdded(handle->frameMargins()), inside) : inside;
}

void WINPOS_Save(QWidget *window)
{
    if (!window)
        return;
    const QRect frame = OuterFrame(window);
    const QString name = WINPOS_GetName(window);
    PrefsSet(StringMaker(kTopKey, name), double(frame.y()));
    PrefsSet(StringMaker(kLeftKey, name), double(frame.x()));
    PrefsSet(StringMaker(kHeightKey, name), double(frame.height()));
    PrefsSet(StringMaker(kWidthKey, name), double(frame.width()));
}

void WINPOS_Restore(QWidget *window)
{
    if (!window)
        return;
    const QRect frame = OuterFrame(window);
    const QString name = WINPOS_GetName(window);
    const int top = RestoredField(kTopKey, name, frame.y());
    const int left = RestoredField(kLeftKey, name, frame.x());
    const int height = RestoredField(kHeightKey, name, frame.height());
    const int width = RestoredField(kWidthKey, name, frame.width());

    // The stored bounds are the frame's; the window is given its inside.
    const QRect inside = window->geometry();
    const QMargins extras(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                          frame.bottom() - inside.bottom());
    QSize client(width - extras.left() - extras.right(), height - extras.top() - extras.bottom());

    const bool fixedSize = window->minimumSize() == window->maximumSize();
    QSize floor(0, 0);
    if (!fixedSize)
        floor = floor.expandedTo(window->minimumSize());
    const QVariant layoutMinimum = window->property(kLayoutMinimumSizeProperty);
    if (layoutMinimum.typeId() == QMetaType::QSize && layoutMinimum.toSize().isValid())
        floor = floor.expandedTo(layoutMinimum.toSize());
    client = client.expandedTo(floor);

    if (fixedSize)
        window->setFixedSize(client);
    else
        window->resize(client);
    // Once the window exists, move() would place its frame by the widget's
    // stale one (see OuterFrame): the inside is placed instead.
    if (window->windowHandle())
        window->setGeometry(QRect(QPoint(left + extras.left(), top + extras.top()), window->size()));
    else
        window->move(left, top);
}

} // namespace Mnemosyne
