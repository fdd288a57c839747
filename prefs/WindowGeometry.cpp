#include "WindowGeometry.h"

#include "Mnemosyne.h"

#include <QMetaObject>
#include <QRect>
#include <QSize>
#include <QVariant>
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

void WINPOS_Save(QWidget *window)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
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
    const QRect frame = window->frameGeometry();
    const QString name = WINPOS_GetName(window);
    const int top = RestoredField(kTopKey, name, frame.y());
    const int left = RestoredField(kLeftKey, name, frame.x());
    const int height = RestoredField(kHeightKey, name, frame.height());
    const int width = RestoredField(kWidthKey, name, frame.width());

    // resize() sets the client area; the frame adds its extras around it.
    const QSize extras = frame.size() - window->geometry().size();
    QSize client(width - extras.width(), height - extras.height());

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
    window->move(left, top);
}

} // namespace Mnemosyne
