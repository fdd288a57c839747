/*
 * Reads UTF-8 JSON forward in place, one value at a time. Callers ask peek() which kind comes
 * next, then call the matching reader (string, number, literal, key or skip), and each reader
 * moves m_p past what it read. Errors go through fail(). Once m_failed is set, peek() reports
 * Invalid and atEnd() reports false, so any reader that starts with peek() fails as well. Strings
 * are checked while they are scanned but decoded only on request.
 */
#include "JsonScanner.h"

#include <QStringDecoder>

#include <charconv>
#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the valid UTF-8 sequence of a non-ASCII character at p, or 0.
int utf8Length(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = p[0];
    int n;
    char32_t min;
    char32_t cp;
    // Lead bytes C0, C1 and anything above F4 are refused outright; the rest are checked after
    // decoding. E0 80 80 gives 0, which is below the 0x800 minimum, so this overlong form is
    // rejected.
    if (b >= 0xC2 && b <= 0xDF) { n = 2; min = 0x80; cp = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; min = 0x800; cp = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; min = 0x10000; cp = b & 0x07; }
    else return 0;
    // A sequence cut off by the end of the input counts as invalid.
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

const QByteArrayView ByteOrderMark("\xEF\xBB\xBF", 3);

// UTF-8 to text, every character kept: QString::fromUtf8 would drop a
// byte-order mark at the start.
QString utf8ToText(QByteArrayView bytes)
{
    if (!bytes.startsWith(ByteOrderMark))
        return QString::fromUtf8(bytes);
    QStringDecoder toText(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return toText(bytes);
}

} // namespace

JsonScanner::JsonScanner(QByteArrayView text)
    : m_p(text.data()), m_end(text.data() + text.size())
{
    // A byte-order mark before the whole document is passed over and never reaches peek().
    if (text.startsWith(ByteOrderMark))
        m_p += 3;
}

void JsonScanner::blanks()
{
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

JsonScanner::Kind JsonScanner::peek()
{
    if (m_failed)
        return Kind::Invalid;
    blanks();
    if (m_p >= m_end)
        return Kind::Invalid;
    // The kind comes from the first byte alone and the reader called next checks the rest, so "tx"
    // reads as True here and then fails in literal().
    switch (*m_p) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    case 't': return Kind::True;
    case 'f': return Kind::False;
    case 'n': return Kind::Null;
    case '-': case '.': return Kind::Number;
    default: return isDigit(*m_p) ? Kind::Number : Kind::Invalid;
    }
}

bool JsonScanner::literal(const char *word, int size)
{
    // The length is checked before comparing, so a literal cut short at the end of the input fails
    // instead of reading past it.
    if (m_end - m_p < size || std::memcmp(m_p, word, size_t(size)) != 0)
        return fail();
    m_p += size;
    return true;
}

// Iterative, so that a deeply nested value costs no stack: the containers
// still open are kept in a small array.
bool JsonScanner::skip()
{
    char open[MaxDepth]; // '{' or '[' for each container still open
    int depth = 0;
    while (true) {
        // A value.
        switch (peek()) {
        case Kind::String:
            if (!rawString(nullptr, nullptr))
                return false;
            break;
        case Kind::Number:
            if (!number(nullptr))
                return false;
            break;
        case Kind::True:
            if (!literal("true", 4))
                return false;
            break;
        case Kind::False:
            if (!literal("false", 5))
                return false;
            break;
        case Kind::Null:
            if (!literal("null", 4))
                return false;
            break;
        case Kind::Object:
        case Kind::Array: {
            const char opener = *m_p;
            // m_depth counts the containers entered before this call; with those added in, open
            // never needs more than MaxDepth slots.
            if (m_depth + depth + 1 > MaxDepth)
                return fail();
            ++m_p;
            blanks();
            // An empty container closes at once and is never pushed, so the code after a value
            // only ever sees containers that hold something.
            if (m_p < m_end && *m_p == (opener == '{' ? '}' : ']')) {
                ++m_p; // empty
                break;
            }
            open[depth++] = opener;
            if (opener == '{' && !memberName())
                return false;
            continue; // its first value
        }
        case Kind::Invalid:
            return fail();
        }
        // After a value: close what ends here, or go on to the next value.
        while (true) {
            // Trace of "[1,[]]": push '[', read 1, the ',' leads to the next value, "[]" closes at
            // once, then ']' pops back to depth 0 and the skip ends.
            if (depth == 0)
                return true;
            blanks();
            if (m_p >= m_end)
                return fail();
            const char closer = open[depth - 1] == '{' ? '}' : ']';
            if (*m_p == closer) {
                ++m_p;
                --depth;
                continue;
            }
            // Only ',' or the matching closer may follow a value. After a ',' a closer falls to
            // Invalid in peek(), so a trailing comma is refused.
            if (*m_p != ',')
                return fail();
            ++m_p;
            if (open[depth - 1] == '{' && !memberName())
                return false;
            break;
        }
    }
}

// A member's name and the ':' after it, passed over.
bool JsonScanner::memberName()
{
    if (!rawString(nullptr, nullptr))
        return false;
    blanks();
    if (m_p >= m_end || *m_p != ':')
        return fail();
    ++m_p;
    return true;
}

bool JsonScanner::rawString(QByteArrayView *raw, bool *plain)
{
    return scanString(raw, plain, true);
}

bool JsonScanner::scanString(QByteArrayView *raw, bool *plain, bool dropByteOrderMark)
{
    if (peek() != Kind::String)
        return fail();
    // p starts after the opening quote; raw will exclude both quotes and leave escapes undecoded.
    const auto *p = reinterpret_cast<const unsigned char *>(m_p + 1);
    const auto *end = reinterpret_cast<const unsigned char *>(m_end);
    const auto *start = p;
    bool escapes = false;
    while (true) {
        // Plain ASCII runs are the common case.
        while (p < end && *p < 0x80 && *p != '"' && *p != '\\')
            ++p;
        if (p >= end)
            return fail();
        if (*p == '"')
            break;
        if (*p == '\\') {
            escapes = true;
            if (end - p < 2)
                return fail();
            if (p[1] == 'u') {
                if (end - p < 6)
                    return fail();
                for (int i = 2; i < 6; ++i)
                    if (hexValue(char(p[i])) < 0)
                        return fail();
                p += 6;
            } else {
                p += 2; // any other byte stands for itself, as in QJsonDocument
            }
            continue;
        }
        // Each non-ASCII byte must begin a valid UTF-8 sequence, which is then passed over whole.
        const int n = utf8Length(p, end);
        if (n == 0)
            return fail();
        p += n;
    }
    // QJsonDocument reads a value without escapes through QString::fromUtf8,
    // which drops one byte-order mark at its start; with escapes, it keeps
    // all. Member names it matches on their bytes: they keep theirs.
    if (dropByteOrderMark && !escapes && p - start >= 3 && std::memcmp(start, ByteOrderMark.data(), 3) == 0)
        start += 3;
    // The view points into the input buffer, so it lives only as long as that buffer does.
    if (raw)
        *raw = QByteArrayView(reinterpret_cast<const char *>(start), p - start);
    if (plain)
        *plain = !escapes;
    m_p = reinterpret_cast<const char *>(p + 1);
    return true;
}

bool JsonScanner::string(QString *out)
{
    QByteArrayView raw;
    bool plain = true;
    if (!rawString(&raw, &plain))
        return false;
    if (out)
        *out = decode(raw, plain);
    return true;
}

QString JsonScanner::decode(QByteArrayView raw, bool plain)
{
    // Without escapes the bytes are converted in one go. Otherwise the runs between escapes are
    // converted one by one and each escape is appended on its own.
    if (plain)
        return utf8ToText(raw);
    QString text;
    text.reserve(raw.size());
    qsizetype i = 0;
    while (i < raw.size()) {
        qsizetype run = i;
        while (run < raw.size() && raw[run] != '\\')
            ++run;
        if (run > i)
            text += utf8ToText(raw.sliced(i, run - i));
        if (run >= raw.size())
            break;
        const char e = raw[run + 1]; // checked while scanning
        switch (e) {
        case 'b': text += QChar(u'\b'); break;
        case 'f': text += QChar(u'\f'); break;
        case 'n': text += QChar(u'\n'); break;
        case 'r': text += QChar(u'\r'); break;
        case 't': text += QChar(u'\t'); break;
        case 'u': {
            char16_t unit = 0;
            for (int k = 2; k < 6; ++k)
                unit = char16_t(unit * 16 + hexValue(raw[run + k]));
            text += QChar(unit); // surrogates kept as they come, like QJsonDocument
            i = run + 6;
            continue;
        }
        default: text += QLatin1Char(e); break; // '"', '\\', '/', and any other byte as itself
        }
        i = run + 2;
    }
    return text;
}

bool JsonScanner::number(double *out)
{
    if (peek() != Kind::Number)
        return fail();
    const char *start = m_p;
    const char *p = m_p;
    // The extent is found by JSON's grammar, and from_chars must then consume exactly that extent.
    // In "1e" the extent is "1e" but from_chars reads only "1", so the number fails.
    if (p < m_end && *p == '-')
        ++p;
    // After a leading 0 no further integer digits are taken: in "012" only "0" is read and "12" is
    // left for the caller.
    if (p < m_end && *p == '0')
        ++p;
    else
        while (p < m_end && isDigit(*p))
            ++p;
    if (p < m_end && *p == '.') {
        ++p;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '-' || *p == '+'))
            ++p;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    double value = 0;
    const auto [used, error] = std::from_chars(start, p, value);
    // An out-of-range value such as 1e999 also fails, because from_chars reports it as an error.
    if (error != std::errc() || used != p)
        return fail();
    if (out)
        *out = value;
    m_p = p;
    return true;
}

bool JsonScanner::key(QByteArrayView *out)
{
    QByteArrayView raw;
    bool plain = true;
    // The false here means a member name keeps any byte-order mark at its start.
    if (!scanString(&raw, &plain, false))
        return false;
    // A name without escapes is a view into the input. A name with escapes is decoded into
    // m_keyScratch, so its view holds only until the next such key. out must not be null.
    if (plain) {
        *out = raw;
    } else {
        m_keyScratch = decode(raw, false).toUtf8();
        *out = m_keyScratch;
    }
    return true;
}

bool JsonScanner::atEnd()
{
    if (m_failed)
        return false;
    // Trailing blanks are allowed; any other byte left over means the input did not end after the
    // value.
    blanks();
    return m_p == m_end;
}
