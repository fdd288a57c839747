#pragma once
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

// Keeps controls at their distances from the window edges they are locked to
// when the window's size differs from its layout size. Locked left and right:
// the control stretches; right only: it moves with the right edge; left only:
// it stays. The same holds for top and bottom.
class EdgeLocks {
public:
    explicit EdgeLocks(QSize layoutSize) : m_layoutSize(layoutSize) {}

    // Records the control's current geometry as its place in the layout.
    void lock(QWidget *control, Qt::Edges edges);

    // Places every locked control for a window of the given content size.
    void relayout(QSize windowSize) const;

    // Where a control with this layout geometry and these locks belongs.
    static QRect place(const QRect &layoutRect, Qt::Edges edges, QSize layoutSize, QSize windowSize);

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect layoutRect;
        Qt::Edges edges;
    };
    QSize m_layoutSize;
    QList<Entry> m_entries;
};
