/*
 * Each control's geometry at lock time is kept as its layout rectangle. Relayout places every
 * control from that rectangle, never from its current geometry, so resizes do not add up. Each
 * axis is handled on its own, with growth equal to the window's size minus the layout's. Entries
 * whose control has been deleted are skipped through QPointer.
 */
#include "EdgeLocks.h"

void EdgeLocks::lock(QWidget *control, Qt::Edges edges)
{
    m_entries.append({control, control->geometry(), edges});
}

void EdgeLocks::relayout(QSize windowSize) const
{
    for (const Entry &entry : m_entries) {
        if (entry.control)
            entry.control->setGeometry(place(entry.layoutRect, entry.edges, m_layoutSize, windowSize));
    }
}

namespace {
// One axis: answers the new start and length.
std::pair<int, int> placeAxis(int start, int length, bool lockStart, bool lockEnd, int growth)
{
    // Locked at both ends, the control stretches: a width of 425 in a window 30 wider becomes 455.
    // A shrink larger than the width clamps it at 0.
    if (lockStart && lockEnd)
        return {start, qMax(0, length + growth)};
    // Locked at the far end only, the control keeps its length and shifts by the growth.
    if (lockEnd)
        return {start + growth, length};
    // Locked at the start only, or at neither end, the control stays exactly where it was laid
    // out.
    return {start, length};
}
} // namespace

QRect EdgeLocks::place(const QRect &layoutRect, Qt::Edges edges, QSize layoutSize, QSize windowSize)
{
    const auto [x, w] = placeAxis(layoutRect.x(), layoutRect.width(), edges & Qt::LeftEdge,
                                  edges & Qt::RightEdge, windowSize.width() - layoutSize.width());
    const auto [y, h] = placeAxis(layoutRect.y(), layoutRect.height(), edges & Qt::TopEdge,
                                  edges & Qt::BottomEdge, windowSize.height() - layoutSize.height());
    return {x, y, w, h};
}
