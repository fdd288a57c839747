#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

QFont ConsolasFont()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("Consolas"), fixed.family()});
    font.setStyleHint(QFont::TypeWriter);
    return font;
}
