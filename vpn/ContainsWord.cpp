/*
 * Searches case-insensitively for each occurrence of word in turn and accepts the first one whose
 * neighbours are not word characters.
 */
#include "ContainsWord.h"

namespace {
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
}

bool ContainsWord(QStringView text, QStringView word)
{
    if (word.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        const qsizetype end = at + word.size();
        const bool startsWord = at == 0 || !isWordChar(text.at(at - 1));
        const bool endsWord = end == text.size() || !isWordChar(text.at(end));
        if (startsWord && endsWord)
            return true;
        // Restarting one past the hit, not past its end, still finds matches that overlap a
        // rejected one.
        from = at + 1;
    }
}
