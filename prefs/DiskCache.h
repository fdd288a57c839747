#pragma once
#include <QDateTime>
#include <QString>

namespace Mnemosyne {

// A small disk cache under one root folder. The program stores nothing into it
// yet; it keeps the folder and purges expired entries.
//
// Layout: an entry's key is hashed (SHA-1 of its UTF-8 text, 40 lower-case hex
// digits); the entry is a file named by that hash, inside `Level` fan-out
// folders named by the hash's successive pairs of digits. With level 2 the key
// hashing to "3fa2..." lives at <root>/3f/a2/3fa2.... (level 0: in the root).
//
// Entry file: its first line is the expiry, an ISO 8601 date-time with a UTC
// offset or "Z" (2030-01-31T12:00:00+01:00); the data follows the line break.
// An entry is expired once that instant is past.
//
// The purge deletes expired entries only. Anything that does not follow the
// layout (other names, other depths, links, a first line without a valid
// date-time and offset) is left alone, and links are never followed.
class DiskCache {
public:
    static constexpr int kMaxLevel = 4;

    void AddRoot(const QString &folder) { root_ = folder; }
    QString Root() const { return root_; }

    void SetLevel(int level); // kept within 0..kMaxLevel
    int Level() const { return level_; }

    // Where the entry for `key` lives (empty without a root).
    QString EntryPath(const QString &key) const;

    // Deletes every entry expired at `now`; answers how many were deleted.
    int DeleteAllExpired(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    // The expiry on an entry file's first line; invalid when the file is no entry.
    static QDateTime ReadExpiry(const QString &entryFile);

private:
    int PurgeFolder(const QString &folder, int depth, const QDateTime &now) const;

    QString root_;
    int level_ = 0;
};

} // namespace Mnemosyne
