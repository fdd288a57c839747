#pragma once
#include <QString>
#include <QStringList>

// Fills "%1", "%2"... in order with the values ("%1" first), every occurrence,
// placeholder matched regardless of letter case. No values: the template as is.
// Later passes see text inserted by earlier ones, and with ten values or more
// "%1" also hits the start of "%10": callers pass fewer.
QString BuildString(const QString &templ, const QStringList &values = {});
