#include "PrefsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <cmath>

namespace Mnemosyne {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF", 3);

QJsonValue ToJsonValue(const QVariant &value);

QJsonArray ToJsonArray(const QVariantList &list)
{
    QJsonArray array;
    for (const QVariant &item : list)
        array.append(ToJsonValue(item));
    return array;
}

template <typename Map>
QJsonObject ToJsonObject(const Map &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), ToJsonValue(it.value()));
    return object;
}

QJsonValue ToJsonValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (!when.isValid())
            return QJsonValue::Null;
        // Local time is written with its offset, so the text names one instant.
        return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs);
    }
    case QMetaType::QVariantMap:
        return ToJsonObject(value.toMap());
    case QMetaType::QVariantHash:
        return ToJsonObject(value.toHash());
    case QMetaType::QVariantList:
        return ToJsonArray(value.toList());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QJsonValue::Null);
    }
    default:
        // Texts, integers, Booleans, null, string lists, JSON values; any other
        // type is written as its text, or null when it has none.
        return QJsonValue::fromVariant(value);
    }
}

} // namespace

std::optional<QVariantMap> ReadPrefsFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPrefsFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(kMaxPrefsFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxPrefsFileBytes)
        return std::nullopt;
    return DecodePrefsFile(std::move(bytes));
}

std::optional<QVariantMap> DecodePrefsFile(QByteArray bytes)
{
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, kByteOrderMark.size());

    // The JSON reader rejects invalid UTF-8 and nesting beyond its limit.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

QByteArray EncodePrefsFile(const QVariantMap &prefs)
{
    return kByteOrderMark + QJsonDocument(ToJsonObject(prefs)).toJson(QJsonDocument::Compact);
}

bool WritePrefsFile(const QString &path, const QVariantMap &prefs)
{
    const QByteArray bytes = EncodePrefsFile(prefs);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A content smaller than the write buffer reaches the disk only at the
    // flush, and commit() renames the temporary file even when that flush failed
    // (a full disk): check the flush here. Cancelled, the old file stays.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Mnemosyne
