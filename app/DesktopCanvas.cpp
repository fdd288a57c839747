/*
 * Keeps one backdrop image and paints it at the top-left corner, painting nothing when it is null.
 * It raises Opening on its first show and MouseExit after the base leave handling.
 */
#include "DesktopCanvas.h"

#include "FirstShow.h"

#include <QPainter>

DesktopCanvas::DesktopCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    OnFirstShow(this, [this] { emit Opening(); });
}

void DesktopCanvas::setBackdrop(const QImage &backdrop)
{
    m_backdrop = backdrop;
    // Asks for a repaint so that the new backdrop appears.
    update();
}

void DesktopCanvas::paintEvent(QPaintEvent *)
{
    if (m_backdrop.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_backdrop);
}

void DesktopCanvas::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit MouseExit();
}
