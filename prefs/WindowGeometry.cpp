#include "WindowGeometry.h"

#include "Mnemosyne.h"

#include <QMetaObject>
#include <QPoint>
#include <QScreen>
#include <QSize>
#include <QVariant>
#include <QWindow>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Mnemosyne {

namespace {

const QString kTopKey = QStringLiteral("%1_POS_Top");
const QString kLeftKey = QStringLiteral("%1_POS_Left");
const QString kHeightKey = QStringLiteral("%1_TAILLE_H");
const QString kWidthKey = QStringLiteral("%1_TAILLE_L");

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

// The stored value for one field, or none when the stored value is missing or
// no usable number.
std::optional<int> StoredField(const QString &keyTemplate, const QString &name)
{
    const QVariant stored = PrefsGet(StringMaker(keyTemplate, name), QVariant());
    if (!IsNumber(stored))
        return std::nullopt;
    const double value = stored.toDouble();
    if (!std::isfinite(value) || std::abs(value) > QWIDGETSIZE_MAX)
        return std::nullopt;
    return static_cast<int>(std::lround(value));
}

// The bounds with their size no larger than the available virtual desktop.
QRect CappedToDesktop(const QWidget *window, const QRect &bounds)
{
    const QScreen *screen = window->screen();
    return screen ? QRect(bounds.topLeft(), bounds.size().boundedTo(screen->availableVirtualSize())) : bounds;
}

// The available area of each screen of the window's desktop.
QList<QRect> AvailableAreas(const QWidget *window)
{
    QList<QRect> areas;
    if (const QScreen *screen = window->screen()) {
        for (const QScreen *sibling : screen->virtualSiblings())
            areas << sibling->availableGeometry();
    }
    return areas;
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

bool FrameKnown(const QWidget *window)
{
    return window && OuterFrame(window) != window->geometry();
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

std::optional<QRect> WINPOS_Stored(const QWidget *window)
{
    if (!window)
        return std::nullopt;
    const QString name = WINPOS_GetName(window);
    const std::optional<int> top = StoredField(kTopKey, name);
    const std::optional<int> left = StoredField(kLeftKey, name);
    const std::optional<int> height = StoredField(kHeightKey, name);
    const std::optional<int> width = StoredField(kWidthKey, name);
    if (!top && !left && !height && !width)
        return std::nullopt;
    const QRect frame = OuterFrame(window);
    return QRect(left.value_or(frame.x()), top.value_or(frame.y()), width.value_or(frame.width()),
                 height.value_or(frame.height()));
}

QRect OntoAScreen(const QRect &frame, const QList<QRect> &areas)
{
    // A hand-edited size of zero or less still has a place.
    const QRect shown(frame.topLeft(), frame.size().expandedTo(QSize(1, 1)));
    std::optional<QRect> nearest;
    qint64 nearestDistance = 0; // squared, in pixels
    for (const QRect &area : areas) {
        if (area.intersects(shown))
            return frame;
        const qint64 dx = std::max({0, area.left() - shown.right(), shown.left() - area.right()});
        const qint64 dy = std::max({0, area.top() - shown.bottom(), shown.top() - area.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (!area.isEmpty() && (!nearest || distance < nearestDistance)) {
            nearest = area;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return frame;
    const auto onto = [](int start, int length, int areaStart, int areaLength) {
        return length <= areaLength ? std::clamp(start, areaStart, areaStart + areaLength - length) : areaStart;
    };
    return QRect(QPoint(onto(frame.x(), frame.width(), nearest->x(), nearest->width()),
                        onto(frame.y(), frame.height(), nearest->y(), nearest->height())),
                 frame.size());
}

void WINPOS_ApplySize(QWidget *window, const QRect &bounds)
{
    if (!window)
        return;
    const QRect inside = window->geometry();
    const QRect frame = OuterFrame(window);
    if (frame == inside) // the frame's share of the size is not known yet
        return;
    const bool fixedSize = window->minimumSize() == window->maximumSize();
    const QSize floor = window->minimumSizeHint().expandedTo(fixedSize ? QSize(0, 0) : window->minimumSize());
    const QSize size = (CappedToDesktop(window, bounds).size() - (frame.size() - inside.size())).expandedTo(floor);
    if (fixedSize)
        window->setFixedSize(size);
    else
        window->resize(size);
}

void WINPOS_Apply(QWidget *window, const QRect &bounds)
{
    if (!window)
        return;
    const QPoint place = OntoAScreen(CappedToDesktop(window, bounds), AvailableAreas(window)).topLeft();
    const QPoint insideOffset = window->geometry().topLeft() - OuterFrame(window).topLeft();

    WINPOS_ApplySize(window, bounds);
    // Before the window system has the window, move() places its frame. After,
    // move() would go by the widget's stale frame (see OuterFrame): the inside
    // is placed.
    if (window->testAttribute(Qt::WA_WState_Created))
        window->setGeometry(QRect(place + insideOffset, window->size()));
    else
        window->move(place);
}

void WINPOS_Restore(QWidget *window)
{
    if (const std::optional<QRect> bounds = WINPOS_Stored(window))
        WINPOS_Apply(window, *bounds);
}

} // namespace Mnemosyne
