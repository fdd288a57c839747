// The disk cache's purge of expired entries, on entries written by hand.
#include "DiskCache.h"
#include "StoreSandbox.h"

#include <QtTest>

using namespace Mnemosyne;

namespace {

// The fixed instant that every purge compares expiry dates against, so the rows do not depend on
// the clock. An entry dated exactly at this instant is kept, as the "expires exactly now" row
// shows.
const QDateTime kNow = QDateTime::fromString("2025-06-01T12:00:00Z", Qt::ISODate);
const QString kHash = QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"); // SHA-1 of "abc"
const QString kOtherHash = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

} // namespace

// Each test writes cache files by hand inside a StoreSandbox folder. It then checks which files
// DeleteAllExpired removes and that the count it returns matches.
class DiskCacheTest : public QObject {
    Q_OBJECT

private slots:
    void entryPathLayout_data();
    void entryPathLayout();
    void purge_data();
    void purge();
    void purgeCountsAndKeepsFreshEntries();
    void purgeNeverFollowsLinks();
    void purgeWithoutRootDoesNothing();
};

void DiskCacheTest::entryPathLayout_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("expected");
    // Each level adds one folder, named by the next two characters of the hash. At level 2,
    // "a9993e…" goes under a9/99/. The row for level 99 expects four folders, so the level is
    // capped there.
    QTest::newRow("level 0") << 0 << kHash;
    QTest::newRow("level 1") << 1 << "a9/" + kHash;
    QTest::newRow("level 2") << 2 << "a9/99/" + kHash;
    QTest::newRow("level kept within bounds") << 99 << "a9/99/3e/36/" + kHash;
}

void DiskCacheTest::entryPathLayout()
{
    QFETCH(int, level);
    QFETCH(QString, expected);
    DiskCache cache;
    // Before AddRoot is called, EntryPath gives empty text.
    QVERIFY(cache.EntryPath("abc").isEmpty());
    cache.AddRoot("/cache");
    cache.SetLevel(level);
    QCOMPARE(cache.EntryPath("abc"), "/cache/" + expected);
}

void DiskCacheTest::purge_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("deleted");

    // The expiry is the first line of the file, ending at \n or \r\n, and it needs a zone offset.
    // Worked example: 13:59:59.999+02:00 is 11:59:59.999 UTC, one millisecond before kNow, so that
    // entry is deleted.
    const QString entry = "a9/99/" + kHash;
    QTest::newRow("expired, UTC") << entry << QByteArray("2020-01-01T00:00:00Z\ndata") << true;
    QTest::newRow("expired, offset, CRLF")
        << entry << QByteArray("2025-06-01T13:59:59.999+02:00\r\ndata") << true;
    QTest::newRow("expired, no data") << entry << QByteArray("2020-01-01T00:00:00Z") << true;
    QTest::newRow("not yet expired") << entry << QByteArray("2025-06-01T12:00:01Z\ndata") << false;
    QTest::newRow("expires exactly now") << entry << QByteArray("2025-06-01T12:00:00Z\n") << false;
    QTest::newRow("no offset") << entry << QByteArray("2020-01-01T00:00:00\ndata") << false;
    QTest::newRow("not a date") << entry << QByteArray("hello\n2020-01-01T00:00:00Z") << false;
    QTest::newRow("empty file") << entry << QByteArray() << false;
    QTest::newRow("binary") << entry << QByteArray("\0\xff\xfe\n", 4) << false;
    // The rows below all hold an expired date but put the file somewhere else. Only a name of 40
    // lower-case hex digits, exactly two folders deep, is purged. The folders need not match the
    // name's own first characters.
    const QByteArray expired("2020-01-01T00:00:00Z\n");
    QTest::newRow("in the root") << kHash << expired << false;
    QTest::newRow("one level only") << "a9/" + kHash << expired << false;
    QTest::newRow("too deep") << "a9/99/3e/" + kHash << expired << false;
    QTest::newRow("folder name not hex") << "zz/99/" + kHash << expired << false;
    QTest::newRow("upper-case folder") << "A9/99/" + kHash << expired << false;
    QTest::newRow("file name not a hash") << "a9/99/notes.txt" << expired << false;
    QTest::newRow("other hash in these folders") << "a9/99/" + kOtherHash << expired << true;
}

void DiskCacheTest::purge()
{
    QFETCH(QString, relativePath);
    QFETCH(QByteArray, content);
    QFETCH(bool, deleted);
    StoreSandbox box;
    const QString file = box.Path("cache/" + relativePath);
    StoreSandbox::WriteFile(file, content);

    DiskCache cache;
    cache.AddRoot(box.Path("cache"));
    cache.SetLevel(2);
    // Each row has a single file, so the purge counts either 1 or 0.
    QCOMPARE(cache.DeleteAllExpired(kNow), deleted ? 1 : 0);
    QCOMPARE(QFileInfo::exists(file), !deleted);
}

void DiskCacheTest::purgeCountsAndKeepsFreshEntries()
{
    StoreSandbox box;
    DiskCache cache;
    cache.AddRoot(box.Path("cache"));
    cache.SetLevel(2);
    QStringList expired, fresh;
    // Five entries on each side of kNow, laid out by EntryPath itself. 23:59:59+00:00 on 31 May is
    // twelve hours before kNow. 00:00-05:00 on 2 June is 05:00 UTC that day, which is later, so
    // those entries stay.
    for (int i = 0; i < 5; ++i) {
        expired << cache.EntryPath(QStringLiteral("old%1").arg(i));
        fresh << cache.EntryPath(QStringLiteral("new%1").arg(i));
        StoreSandbox::WriteFile(expired.last(), "2025-05-31T23:59:59+00:00\nold");
        StoreSandbox::WriteFile(fresh.last(), "2025-06-02T00:00:00-05:00\nnew");
    }
    QCOMPARE(cache.DeleteAllExpired(kNow), 5);
    for (const QString &path : expired)
        QVERIFY(!QFileInfo::exists(path));
    for (const QString &path : fresh)
        QCOMPARE(StoreSandbox::ReadFile(path), QByteArray("2025-06-02T00:00:00-05:00\nnew"));
    // A second purge finds nothing left to remove.
    QCOMPARE(cache.DeleteAllExpired(kNow), 0);
}

void DiskCacheTest::purgeNeverFollowsLinks()
{
#ifndef Q_OS_UNIX
    QSKIP("symbolic links need privileges on this platform");
#else
    StoreSandbox box;
    const QByteArray expired("2020-01-01T00:00:00Z\n");
    StoreSandbox::WriteFile(box.Path("outside/99/" + kHash), expired);
    StoreSandbox::WriteFile(box.Path("target-file"), expired);
    QDir().mkpath(box.Path("cache/b0/00"));
    // The link a9 points at a folder outside the root that holds an expired entry. Another link,
    // named like an entry, points at an expired file. The purge counts zero, and both the targets
    // and the links remain.
    QVERIFY(QFile::link(box.Path("outside"), box.Path("cache/a9")));
    QVERIFY(QFile::link(box.Path("target-file"), box.Path("cache/b0/00/" + kOtherHash)));

    DiskCache cache;
    cache.AddRoot(box.Path("cache"));
    cache.SetLevel(2);
    QCOMPARE(cache.DeleteAllExpired(kNow), 0);
    QVERIFY(QFileInfo::exists(box.Path("outside/99/" + kHash)));
    QVERIFY(QFileInfo::exists(box.Path("target-file")));
    QVERIFY(QFileInfo(box.Path("cache/b0/00/" + kOtherHash)).isSymLink());
#endif
}

void DiskCacheTest::purgeWithoutRootDoesNothing()
{
    StoreSandbox box;
    DiskCache cache;
    cache.SetLevel(2);
    QCOMPARE(cache.DeleteAllExpired(kNow), 0);
    // A root that does not exist is counted as empty, and the purge does not create it.
    cache.AddRoot(box.Path("missing"));
    QCOMPARE(cache.DeleteAllExpired(kNow), 0);
    QVERIFY(!QFileInfo::exists(box.Path("missing")));
}

QTEST_GUILESS_MAIN(DiskCacheTest)
#include "tst_disk_cache.moc"
