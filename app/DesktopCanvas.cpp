#include "DesktopCanvas.h"

#include <QPainter>

DesktopCanvas::DesktopCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void DesktopCanvas::setBackdrop(const QImage &backdrop)
{
    m_backdrop = backdrop;
    update();
}

void DesktopCanvas::paintEvent(QPaintEvent *)
{
    if (m_backdrop.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_backdrop);
}

void DesktopCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        emit Opening();
    }
}

void DesktopCanvas::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit MouseExit();
}
