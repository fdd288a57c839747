/*
 * Picks a fixed-width font, and shrinks a font until a caption fits a pixel width.
 */
#include "Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

QFont ConsolasFont()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("Consolas"), fixed.family()});
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont FittingFont(const QFont &base, const QString &text, int width)
{
    QFont font = base;
    qreal size = font.pointSizeF();
    // Goes down in half-point steps: from 9 pt it tries 8.5, 8, 7.5 and 7, then stops at 7 even if
    // the text is still too wide.
    while (size > 7 && QFontMetrics(font).horizontalAdvance(text) > width) {
        size -= 0.5;
        font.setPointSizeF(size);
    }
    return font;
}
