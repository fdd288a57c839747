/*
 * Implements the cache's layout and purge. EntryPath hashes a key with SHA-1 and prefixes one
 * folder per level from the hash's digit pairs. PurgeFolder walks from the root, entering only
 * two-hex-digit folders until the level is reached, then reads each 40-hex-digit file's expiry and
 * deletes the past ones. Links are skipped at every depth.
 */
#include "DiskCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace Mnemosyne {

namespace {

constexpr qint64 kLongestExpiryLine = 64;

bool IsHex(const QString &name, qsizetype length)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    // The pattern alone accepts any length, even empty, so the size check pins the name; only
    // lower-case digits pass, as toHex writes them.
    return name.size() == length && hex.match(name).hasMatch();
}

bool IsLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

} // namespace

void DiskCache::SetLevel(int level)
{
    level_ = std::clamp(level, 0, kMaxLevel);
}

QString DiskCache::EntryPath(const QString &key) const
{
    if (root_.isEmpty())
        return {};
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    QString path = root_;
    // With level 2 and hash "3fa2...", the path becomes root/3f/a2/3fa2....
    for (int i = 0; i < level_; ++i)
        path += u'/' + hash.mid(i * 2, 2);
    return path + u'/' + hash;
}

QDateTime DiskCache::ReadExpiry(const QString &entryFile)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reading is capped, so an overlong first line cannot be loaded whole; trimmed drops the line
    // break.
    const QString line = QString::fromLatin1(file.readLine(kLongestExpiryLine + 1)).trimmed();
    const QDateTime expiry = QDateTime::fromString(line, Qt::ISODateWithMs);
    // Without an offset the text would name no single instant.
    if (!expiry.isValid() || expiry.timeSpec() == Qt::LocalTime)
        return {};
    return expiry;
}

int DiskCache::DeleteAllExpired(const QDateTime &now) const
{
    if (root_.isEmpty() || !QFileInfo(root_).isDir())
        return 0;
    return PurgeFolder(root_, 0, now);
}

int DiskCache::PurgeFolder(const QString &folder, int depth, const QDateTime &now) const
{
    int deleted = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (IsLink(entry))
            continue;
        if (depth < level_) {
            if (entry.isDir() && IsHex(entry.fileName(), 2))
                deleted += PurgeFolder(entry.filePath(), depth + 1, now);
            continue;
        }
        if (!entry.isFile() || !IsHex(entry.fileName(), 40))
            continue;
        const QDateTime expiry = ReadExpiry(entry.filePath());
        // An entry whose removal fails is not counted.
        if (expiry.isValid() && expiry < now && QFile::remove(entry.filePath()))
            ++deleted;
    }
    return deleted;
}

} // namespace Mnemosyne
