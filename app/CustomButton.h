#pragma once
#include "Colours.h"

#include <QAbstractButton>
#include <QColor>

// A borderless button with a rounded face in colours of its own: the face
// changes only while the button is held down (no hover colour), and the same
// colours are painted whatever the platform's palette or dark mode. Never
// takes the keyboard focus.
class DesktopCustomButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit DesktopCustomButton(QWidget *parent = nullptr);

    QColor ButtonColor = QColor(0x80, 0x80, 0x80);
    QColor ButtonDownColor = QColor(0x60, 0x60, 0x60);
    QColor TextColor = Colours::CustomButtonText;
    QColor DisabledButtonColor = Colours::DisabledFace;
    QColor DisabledTextColor = Colours::DisabledText;
    // Diameter of the corner arcs, in pixels: 8 gives corners of radius 4.
    qreal ArcSize = 8.0;

    // The colour the face is painted in now.
    QColor currentFaceColor() const;
    QColor currentTextColor() const;

    QSize sizeHint() const override;

signals:
    // Raised once, the first time the button is shown.
    void Opening();

protected:
    void paintEvent(QPaintEvent *event) override;
};
