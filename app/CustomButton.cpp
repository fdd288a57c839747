/*
 * Paints the whole button itself: a rounded rectangle filled with a face colour chosen from the
 * enabled and held-down states, then the caption centred over it in the text colour. The size hint
 * is worked out from the caption alone. The constructor turns off focus and hover, so the face
 * changes only on a press.
 */
#include "CustomButton.h"

#include "FirstShow.h"

#include <QPainter>
#include <QPainterPath>

DesktopCustomButton::DesktopCustomButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, false);
    OnFirstShow(this, [this] { emit Opening(); });
}

QColor DesktopCustomButton::currentFaceColor() const
{
    if (!isEnabled())
        return DisabledButtonColor;
    return isDown() ? ButtonDownColor : ButtonColor;
}

QColor DesktopCustomButton::currentTextColor() const
{
    return isEnabled() ? TextColor : DisabledTextColor;
}

QSize DesktopCustomButton::sizeHint() const
{
    const QSize caption = fontMetrics().size(Qt::TextSingleLine, text());
    // The caption gets 8 pixels on each side and 4 above and below, with a 24-pixel floor: a 60×15
    // caption gives 76×24, since 15+8=23 is below 24.
    return {caption.width() + 16, qMax(caption.height() + 8, 24)};
}

void DesktopCustomButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // ArcSize is a diameter, so it is halved for addRoundedRect, which takes radii.
    const qreal radius = ArcSize / 2.0;
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(face, currentFaceColor());
    painter.setPen(currentTextColor());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
