#pragma once
#include <QString>
#include <QStringList>

// Turns a command template such as "up --management-url %1 -k %2" into the
// argument list of a program: the template is split into words at blanks
// first, then each word is filled with BuildString. A value therefore always
// stays inside its own argument, whatever it holds (blanks, quotes, ; & | $( ).
//
// A value is placed exactly once and never filled again: a value holding "%2"
// reaches the program as "%2". Each word is cut before every "%", so that each
// piece holds at most one placeholder, and each piece is filled by a
// BuildString call in which every other value is the placeholder itself; the
// passes after the one that inserts the value only replace "%k" by "%k".
// The longest matching placeholder wins: with ten values "%10" is the tenth.
QStringList CommandArguments(const QString &templ, const QStringList &values);
