#include "BuildString.h"

QString BuildString(const QString &templ, const QStringList &values)
{
    QString text = templ;
    if (values.isEmpty())
        return text;
    // One pass per value, each on the text the passes before it produced.
    for (qsizetype k = 0; k < values.size(); ++k)
        text.replace(QLatin1Char('%') + QString::number(k + 1), values.at(k), Qt::CaseInsensitive);
    return text;
}
