/*
 * Splits the template at blanks, skipping empty words, and cuts each word into pieces that each
 * begin with at most one "%". Each piece goes to BuildString with a list in which only its own
 * placeholder maps to a real value and every other maps to itself. Inserted text is therefore
 * never scanned for placeholders again.
 */
#include "CommandArguments.h"
#include "BuildString.h"

namespace {

// Number of the placeholder at the start of piece ("%" then digits), the
// longest one that names a value; 0 when there is none.
qsizetype placeholderAt(const QString &piece, qsizetype valueCount)
{
    if (piece.size() < 2 || piece.at(0) != QLatin1Char('%'))
        return 0;
    qsizetype digits = 0;
    while (1 + digits < piece.size() && piece.at(1 + digits).isDigit()
           && piece.at(1 + digits).unicode() < 128)
        ++digits;
    // Longest first, one digit fewer on each try: with five values, "%12x" tries 12, then 1, so
    // the piece becomes value one followed by "2x".
    for (qsizetype len = digits; len > 0; --len) {
        if (piece.at(1) == QLatin1Char('0'))
            return 0; // no leading zeros
        bool ok = false;
        const qsizetype k = QStringView(piece).mid(1, len).toLongLong(&ok);
        if (ok && k >= 1 && k <= valueCount)
            return k;
    }
    return 0;
}

QString fillPiece(const QString &piece, const QStringList &values)
{
    const qsizetype k = placeholderAt(piece, values.size());
    if (k == 0)
        return piece;
    QStringList oneValue;
    oneValue.reserve(values.size());
    for (qsizetype i = 1; i <= values.size(); ++i)
        oneValue << (i == k ? values.at(i - 1) : QLatin1Char('%') + QString::number(i));
    return BuildString(piece, oneValue);
}

QString fillWord(const QString &word, const QStringList &values)
{
    QString filled;
    qsizetype start = 0;
    while (start < word.size()) {
        // Searching from start + 1 keeps the leading "%" in the current piece and guarantees that
        // start always moves forward.
        qsizetype next = word.indexOf(QLatin1Char('%'), start + 1);
        if (next < 0)
            next = word.size();
        filled += fillPiece(word.mid(start, next - start), values);
        start = next;
    }
    return filled;
}

} // namespace

QStringList CommandArguments(const QString &templ, const QStringList &values)
{
    QStringList args;
    for (const QString &word : templ.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        args << fillWord(word, values);
    return args;
}
