#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A validating, single-pass reader of one JSON text (UTF-8), for reading a
// few members out of a large document without building a tree of it.
//
// It accepts what QJsonDocument::fromJson accepts, and rejects what it
// rejects: strict grammar, strings of valid UTF-8 (no overlong forms, no
// encoded surrogates, nothing above U+10FFFF), numbers that a double holds
// (1e999 and 1e-999 are errors), at most 1024 levels of nesting, only blanks
// after the value. Like QJsonDocument it also takes a leading byte-order mark,
// raw control characters inside strings, numbers such as "1." and ".5", and
// an unknown escape as the byte itself ("\x" is "x", "\" then byte 0xE9 is
// U+00E9).
//
// Every reading call answers false once the text is found broken; the
// caller then drops whatever it has read.
class JsonScanner {
public:
    enum class Kind { Object, Array, String, Number, True, False, Null, Invalid };

    explicit JsonScanner(QByteArrayView text);

    Kind peek();                 // the kind of the next value
    bool skip();                 // checks and passes over the next value
    bool string(QString *out);   // the next value, a string (out may be null)
    // The next value, a string, as its raw bytes between the quotes; plain
    // when it holds no escape (the bytes are then its UTF-8 text). A plain
    // string's leading byte-order mark is left out, as QJsonDocument drops it
    // from such a value (not from a member name: object() passes those whole).
    bool rawString(QByteArrayView *raw, bool *plain);
    bool number(double *out);    // the next value, a number
    bool atEnd();                // only blanks are left

    static QString decode(QByteArrayView raw, bool plain);

    // The next value, an object: member(key) is called for each member, with
    // the scanner on its value, and must consume that value (answering false
    // when it cannot). The key is valid during the call only.
    template <class Member>
    bool object(Member &&member);
    // The next value, an array: element() is called for each element.
    template <class Element>
    bool array(Element &&element);

private:
    bool fail() { m_failed = true; return false; }
    void blanks();
    bool literal(const char *word, int size);
    bool enter() { return ++m_depth <= MaxDepth || fail(); }
    bool key(QByteArrayView *out);
    bool scanString(QByteArrayView *raw, bool *plain, bool dropByteOrderMark);
    bool memberName();

    static constexpr int MaxDepth = 1024;
    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    bool m_failed = false;
    QByteArray m_keyScratch; // keys that hold escapes, decoded
};

template <class Member>
bool JsonScanner::object(Member &&member)
{
    if (peek() != Kind::Object || !enter())
        return fail();
    ++m_p; // '{'
    blanks();
    if (m_p < m_end && *m_p == '}') {
        ++m_p;
        --m_depth;
        return true;
    }
    while (true) {
        QByteArrayView name;
        if (!key(&name))
            return fail();
        blanks();
        if (m_p >= m_end || *m_p != ':')
            return fail();
        ++m_p;
        if (!member(name) || m_failed)
            return fail();
        blanks();
        if (m_p >= m_end)
            return fail();
        if (*m_p == ',') {
            ++m_p;
            continue;
        }
        if (*m_p != '}')
            return fail();
        ++m_p;
        --m_depth;
        return true;
    }
}

template <class Element>
bool JsonScanner::array(Element &&element)
{
    if (peek() != Kind::Array || !enter())
        return fail();
    ++m_p; // '['
    blanks();
    if (m_p < m_end && *m_p == ']') {
        ++m_p;
        --m_depth;
        return true;
    }
    while (true) {
        if (!element() || m_failed)
            return fail();
        blanks();
        if (m_p >= m_end)
            return fail();
        if (*m_p == ',') {
            ++m_p;
            continue;
        }
        if (*m_p != ']')
            return fail();
        ++m_p;
        --m_depth;
        return true;
    }
}
