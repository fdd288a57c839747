#pragma once
#include <QImage>
#include <QWidget>

// A surface that shows one picture, its backdrop, drawn at its top-left corner;
// where the picture is transparent (or when there is none) the window shows
// through. Never takes the keyboard focus.
class DesktopCanvas : public QWidget {
    Q_OBJECT

public:
    explicit DesktopCanvas(QWidget *parent = nullptr);

    void setBackdrop(const QImage &backdrop); // a null image: no backdrop
    QImage backdrop() const { return m_backdrop; }

signals:
    void Opening();   // once, the first time the canvas is shown
    void MouseExit(); // the mouse pointer has left the canvas

protected:
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QImage m_backdrop;
};
