// Emptying the scratch folder "TEMP" while another copy of the program empties
// the same one, and the failures that still stop the scratch step.
#include "Mnemosyne.h"
#include "StoreSandbox.h"

#include <QDirIterator>
#include <QtTest>
#include <latch>
#include <thread>

using namespace Mnemosyne;

namespace {

// 40 folders with 3 levels of 12 files give 1440 files and 120 folders; with the 300 loose files
// and 2 links, that is 1862 entries.
constexpr int kFolders = 40;        // each: three nested levels of files
constexpr int kFilesPerLevel = 12;
constexpr int kLooseFiles = 300;

// Sorted relative paths of everything below the folder, hidden and system entries and links
// included. QDirIterator does not enter linked folders without FollowSymlinks, so a link shows as
// one entry.
QStringList TreeBelow(const QString &folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items << QDir(folder).relativeFilePath(it.next());
    items.sort();
    return items;
}

void Touch(const QString &path)
{
    // A file that cannot be opened is skipped without error.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("scratch");
}

// Some 2,000 entries: loose files, nested folders with files, and links (at the
// top and deep down) to a folder outside the store.
void FillScratchFolder(const QString &temp, const QString &outside)
{
    for (int i = 0; i < kLooseFiles; ++i)
        Touch(temp + QStringLiteral("/loose%1.tmp").arg(i));
    for (int f = 0; f < kFolders; ++f) {
        QString level = temp + QStringLiteral("/d%1").arg(f);
        for (int depth = 0; depth < 3; ++depth, level += QStringLiteral("/sub")) {
            QDir().mkpath(level);
            for (int i = 0; i < kFilesPerLevel; ++i)
                Touch(level + QStringLiteral("/f%1").arg(i));
        }
    }
#ifdef Q_OS_UNIX
    QFile::link(outside, temp + QStringLiteral("/link-out"));
    // The deep link sits in d7, which exists because kFolders is above 7.
    QFile::link(outside, temp + QStringLiteral("/d7/sub/link-out"));
#else
    Q_UNUSED(outside);
#endif
}

// Runs the scratch step; answers what it raised (empty: nothing).
QString ScratchStepFailure(const QString &root)
{
    try {
        ResetScratchFolder(root);
    } catch (const IOException &e) {
        return QStringLiteral("IOException: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("another exception");
    }
    return {};
}

} // namespace

class ScratchRaceTest : public QObject {
    Q_OBJECT

private slots:
    void twoCopiesEmptyTheSameFolder_data();
    void twoCopiesEmptyTheSameFolder();
    void realFailureStillRaises_data();
    void realFailureStillRaises();
};

// An empty TEMP has both copies remove and make TEMP itself at the same moment;
// a full one has them meet on the entries inside.
void ScratchRaceTest::twoCopiesEmptyTheSameFolder_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("rounds");
    QTest::newRow("empty TEMP") << false << 300;
    QTest::newRow("TEMP with thousands of entries") << true << 30;
}

// Each round builds TEMP again, then starts both copies of the scratch step at once and checks the
// result.
void ScratchRaceTest::twoCopiesEmptyTheSameFolder()
{
    QFETCH(bool, filled);
    QFETCH(int, rounds);
    StoreSandbox box;
    QVERIFY(box.IsValid());
    const QString root = box.Root();
    const QString temp = root + "/TEMP";
    const QString outside = box.Path("outside");
    StoreSandbox::WriteFile(outside + "/sentinel.txt", "keep");

    for (int round = 0; round < rounds; ++round) {
        QDir().mkpath(temp);
        if (filled)
            FillScratchFolder(temp, outside);
        // Each side waits at the latch until both have arrived, so the two calls begin together.
        std::latch start(2);
        QString failures[2];
        auto copy = [&](int side) {
            start.arrive_and_wait();
            failures[side] = ScratchStepFailure(root);
        };
        std::thread other(copy, 1);
        // The test's own thread is side 0, so only one extra thread is made.
        copy(0);
        other.join();

        const QByteArray where = "round " + QByteArray::number(round) + ": ";
        // Neither copy may raise: an entry the other copy already removed must not count as a
        // failure.
        QVERIFY2(failures[0].isEmpty(), (where + failures[0].toUtf8()).constData());
        QVERIFY2(failures[1].isEmpty(), (where + failures[1].toUtf8()).constData());
        QVERIFY2(QFileInfo(temp).isDir() && !QFileInfo(temp).isSymLink(), where.constData());
        QCOMPARE(TreeBelow(temp), QStringList());
        // The links were removed as links: the folder they point to still holds only its sentinel,
        // with its content unchanged.
        QCOMPARE(TreeBelow(outside), QStringList{"sentinel.txt"});
        QCOMPARE(StoreSandbox::ReadFile(outside + "/sentinel.txt"), QByteArray("keep"));
    }
}

void ScratchRaceTest::realFailureStillRaises_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("TEMP is a file") << "file";
    QTest::newRow("root folder read-only: TEMP stays") << "read-only-root";
}

void ScratchRaceTest::realFailureStillRaises()
{
    QFETCH(QString, setup);
    StoreSandbox box;
    const QString root = box.Root();
    const QString temp = root + "/TEMP";
    if (setup == "file") {
        StoreSandbox::WriteFile(temp, "not a folder");
    } else {
        if (RunningAsRoot())
            QSKIP("permission bits do not stop the superuser");
        // A file inside keeps TEMP from being empty, and the read-only root keeps TEMP itself from
        // being removed.
        StoreSandbox::WriteFile(temp + "/inner/scratch.txt", "x");
        SetReadOnly(root, true);
    }

    const QString failure = ScratchStepFailure(root);
    // Restored before the checks, for the same reason as in the preferences tests.
    if (setup != "file")
        SetReadOnly(root, false);
    // A real failure must still raise, with TEMP named in the message.
    QVERIFY2(failure.startsWith("IOException: ") && failure.contains("TEMP"), qPrintable(failure));
    if (setup == "file")
        QCOMPARE(StoreSandbox::ReadFile(temp), QByteArray("not a folder"));
    else
        QVERIFY(QFileInfo(temp).isDir());
}

QTEST_GUILESS_MAIN(ScratchRaceTest)
#include "tst_scratch_race.moc"
