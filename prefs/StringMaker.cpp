/*
 * Turns each value into text and substitutes it for its numbered placeholder, one placeholder
 * after another. Doubles get their shortest exact form, date-times get ISO 8601 with milliseconds
 * and UTC offset, and other types get the variant's own text.
 */
#include "Mnemosyne.h"

#include <QDateTime>
#include <QLocale>

namespace Mnemosyne {

namespace {

QString ValueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
        // FloatingPointShortest gives the fewest digits that read back as the same double: 736.0
        // becomes "736".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs);
    }
    default:
        return value.toString(); // empty for a null or a type without a text form
    }
}

} // namespace

QString StringMaker(const QString &templ, const QVariantList &values)
{
    QString text = templ;
    for (qsizetype i = 0; i < values.size(); ++i)
        text.replace(u'%' + QString::number(i + 1), ValueText(values.at(i)));
    return text;
}

} // namespace Mnemosyne
