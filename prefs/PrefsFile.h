#pragma once
#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

// Reading and writing the preferences file: one JSON object in UTF-8, written
// compact behind the byte-order mark (EF BB BF).
namespace Mnemosyne {

// A file larger than this is not read: no preferences file of ours comes near it.
constexpr qint64 kMaxPrefsFileBytes = 64 * 1024 * 1024;

// The object held by the file, its values as QJsonValue::toVariant gives them
// (null kept as a std::nullptr_t variant). The byte-order mark is optional.
// std::nullopt when there is nothing usable: no file (or a folder at the path),
// unreadable, too large, not strict UTF-8 JSON, nested deeper than the JSON
// reader allows (1024 levels), or JSON that is not an object.
std::optional<QVariantMap> ReadPrefsFile(const QString &path);

// The same reading on the file's bytes, already in memory (no size limit).
std::optional<QVariantMap> DecodePrefsFile(QByteArray bytes);

// The file's bytes for these preferences. Nested maps and lists are written as
// objects and arrays; a QDateTime as ISO 8601 text with milliseconds and its
// UTC offset; a NaN or infinite number as null (JSON has no form for them).
// Doubles are written in their shortest exact form, so each reads back as the
// same double (736.0 is written 736).
QByteArray EncodePrefsFile(const QVariantMap &prefs);

// Replaces the file atomically: on any failure the previous file stays whole.
bool WritePrefsFile(const QString &path, const QVariantMap &prefs);

} // namespace Mnemosyne
