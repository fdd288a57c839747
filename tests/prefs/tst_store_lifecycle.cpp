// Where the store puts its root folder, and what InitModule and CloseModule do
// with the folders and the value operations.
#include "DiskCache.h"
#include "Mnemosyne.h"
#include "StoreSandbox.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QtTest>

using namespace Mnemosyne;

namespace {

const QString kApp = QStringLiteral("KYPVPN");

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

} // namespace

class StoreLifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void baseFolderChoice_data();
    void baseFolderChoice();
    void emptyAppNameUsesExecutableName();
    void rootCannotBeMade_data();
    void rootCannotBeMade();
    void appNameCannotLeaveTheBaseFolder_data();
    void appNameCannotLeaveTheBaseFolder();
    void existingRootKeptExceptTempContents();
    void scratchFolderEmptied_data();
    void scratchFolderEmptied();
    void scratchFolderEmptiedAtEveryStart();
    void scratchFolderLinkRemovedAsLink();
    void scratchFolderThatIsAFile();
    void cacheFolderKeptOrCreated();
    void cacheFolderThatIsNoFolder_data();
    void cacheFolderThatIsNoFolder();
    void closeBeforeInitTouchesNothing();
    void twoClosesWriteTheSameContent();
    void closePurgesExpiredCacheEntries();
    void valueOperationsBeforeInit();
    void valueOperationsAfterInit();
    void secondInitReloadsTheFile();
};

void StoreLifecycleTest::baseFolderChoice_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("available"); // letters: s shared, u user, h home
    QTest::addColumn<QString>("expected");  // the base used, or empty for IOException

    QTest::newRow("shared: all-users first") << true << "suh" << "shared";
    QTest::newRow("shared: no all-users, user") << true << "uh" << "user";
    QTest::newRow("shared: only home") << true << "h" << "home";
    QTest::newRow("shared: none") << true << "" << "";
    QTest::newRow("not shared: user, all-users ignored") << false << "suh" << "user";
    QTest::newRow("not shared: home, all-users ignored") << false << "sh" << "home";
    QTest::newRow("not shared: only all-users") << false << "s" << "";
}

// UseBases gets an empty path for each base whose letter is missing.
void StoreLifecycleTest::baseFolderChoice()
{
    QFETCH(bool, shared);
    QFETCH(QString, available);
    QFETCH(QString, expected);

    StoreSandbox box;
    QVERIFY(box.IsValid());
    auto base = [&](QChar letter, const QString &name) {
        return available.contains(letter) ? box.Path(name) : QString();
    };
    box.UseBases(base(u's', "shared"), base(u'u', "user"), base(u'h', "home"));

    // With no usable base, InitModule raises, leaves the store uninitialised and creates nothing
    // under the sandbox.
    if (expected.isEmpty()) {
        try {
            InitModule(kApp, shared);
            QFAIL("no IOException");
        } catch (const IOException &e) {
            // In this case the exception carries an empty message.
            QCOMPARE(QByteArray(e.what()), QByteArray());
        }
        QVERIFY(!IsInitialized());
        QVERIFY(RootFolder().isEmpty());
        QCOMPARE(TreeBelow(box.Path(".")), QStringList());
        return;
    }

    InitModule(kApp, shared);
    // The root is the app name with a leading dot, under the chosen base.
    const QString root = box.Path(expected + "/.KYPVPN");
    QVERIFY(IsInitialized());
    QCOMPARE(RootFolder(), root);
    QCOMPARE(PrefsFilePath(), root + "/KYPVPN.prefs");
    // A first start makes the root with a CACHE and a TEMP folder inside it, and nothing else.
    QCOMPARE(TreeBelow(box.Path(".")),
             (QStringList{expected, expected + "/.KYPVPN", expected + "/.KYPVPN/CACHE",
                          expected + "/.KYPVPN/TEMP"}));
}

void StoreLifecycleTest::emptyAppNameUsesExecutableName()
{
    StoreSandbox box;
    // The file name of the running executable replaces an empty app name, both for the root folder
    // and for the preferences file.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(!exe.isEmpty());

    InitModule(QString(), false);
    PrefsSet("k", 1);
    CloseModule();

    const QString root = box.Path("user/." + exe);
    QCOMPARE(RootFolder(), root);
    QVERIFY(QFileInfo(root + "/" + exe + ".prefs").isFile());
}

void StoreLifecycleTest::rootCannotBeMade_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("base is a file") << "base-file";
    QTest::newRow("base lies under a file") << "base-under-file";
    QTest::newRow("root is a file") << "root-file";
    QTest::newRow("base not writable") << "base-read-only";
}

// Four ways the root cannot be made; each must raise and leave the store uninitialised.
void StoreLifecycleTest::rootCannotBeMade()
{
    QFETCH(QString, setup);
    StoreSandbox box;
    QString base = box.Path("user");
    if (setup == "base-file") {
        StoreSandbox::WriteFile(base, "x");
    } else if (setup == "base-under-file") {
        StoreSandbox::WriteFile(box.Path("plain"), "x");
        base = box.Path("plain/user");
    } else if (setup == "root-file") {
        StoreSandbox::WriteFile(box.Root(), "x");
    } else {
        if (RunningAsRoot())
            QSKIP("permission bits do not stop the superuser");
        QDir().mkpath(base);
        SetReadOnly(base, true);
    }
    // shared is true but no shared base is given, so the user base is picked. The home check below
    // shows the failure is not followed by a try in home.
    box.UseBases(QString(), base, box.Path("home"));

    bool raised = false;
    try {
        InitModule(kApp, true);
    } catch (const IOException &e) {
        raised = true;
        QCOMPARE(QByteArray(e.what()), QByteArray());
    }
    // Restored before the checks, so a failed check does not leave the folder read-only.
    if (setup == "base-read-only")
        SetReadOnly(base, false);
    QVERIFY(raised);
    QVERIFY(!IsInitialized());
    QVERIFY(RootFolder().isEmpty());
    QVERIFY(!QFileInfo::exists(box.Path("home")));
}

void StoreLifecycleTest::appNameCannotLeaveTheBaseFolder_data()
{
    QTest::addColumn<QString>("appName");
    // The root is the base plus "." plus the name, so "." would give user/.. and make the
    // sandbox's own TEMP the one emptied.
    QTest::newRow("dot makes ..") << ".";
    QTest::newRow("separator") << "x/../..";
}

void StoreLifecycleTest::appNameCannotLeaveTheBaseFolder()
{
    QFETCH(QString, appName);
    StoreSandbox box;
    // A TEMP beside the base folder must never be emptied.
    StoreSandbox::WriteFile(box.Path("TEMP/precious.txt"), "keep");
    StoreSandbox::WriteFile(box.Path("user/TEMP/precious.txt"), "keep");

    // The name is refused with an IOException before any scratch step, so both TEMP folders keep
    // their files.
    QVERIFY_THROWS_EXCEPTION(IOException, InitModule(appName, false));
    QVERIFY(!IsInitialized());
    QVERIFY(QFileInfo(box.Path("TEMP/precious.txt")).isFile());
    QVERIFY(QFileInfo(box.Path("user/TEMP/precious.txt")).isFile());
}

void StoreLifecycleTest::existingRootKeptExceptTempContents()
{
    StoreSandbox box;
    StoreSandbox::WriteFile(box.Root() + "/notes.txt", "mine");
    StoreSandbox::WriteFile(box.Root() + "/sub/deep.txt", "mine");
    StoreSandbox::WriteFile(box.Root() + "/CACHE/x/y.bin", "cached");
    StoreSandbox::WriteFile(box.Root() + "/TEMP/scratch.txt", "gone");

    InitModule(kApp, false);

    // Everything the root already held stays, CACHE content included; only TEMP's content goes.
    QCOMPARE(TreeBelow(box.Root()),
             (QStringList{"CACHE", "CACHE/x", "CACHE/x/y.bin", "TEMP", "notes.txt", "sub",
                          "sub/deep.txt"}));
    QCOMPARE(StoreSandbox::ReadFile(box.Root() + "/notes.txt"), QByteArray("mine"));
}

void StoreLifecycleTest::scratchFolderEmptied_data()
{
    QTest::addColumn<QStringList>("files");        // made inside TEMP
    QTest::addColumn<QStringList>("readOnlyItems"); // made read-only afterwards

    QTest::newRow("missing") << QStringList() << QStringList();
    QTest::newRow("empty") << QStringList{"."} << QStringList();
    QTest::newRow("files") << QStringList{"a.txt", ".hidden", "b.bin"} << QStringList();
    QTest::newRow("read-only files") << QStringList{"a.txt", "b.txt"} << QStringList{"a.txt", "b.txt"};
    QTest::newRow("nested folders")
        << QStringList{"one/two/three/deep.txt", "one/side.txt", "empty/."} << QStringList();
    QTest::newRow("read-only nested folders and files")
        << QStringList{"one/two/deep.txt", "one/ro.txt"}
        << QStringList{"one/two/deep.txt", "one/two", "one/ro.txt", "one"};
}

void StoreLifecycleTest::scratchFolderEmptied()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, readOnlyItems);
    StoreSandbox box;
    const QString temp = box.Root() + "/TEMP";
    for (const QString &file : files) {
        // An entry ending in '.' names a folder: "." makes an empty TEMP, and "empty/." makes an
        // empty subfolder.
        if (file.endsWith('.'))
            QDir().mkpath(temp + "/" + file);
        else
            StoreSandbox::WriteFile(temp + "/" + file, "scratch");
    }
    // Read-only folders would stop their entries from being unlinked on Unix; the step must still
    // empty them.
    for (const QString &item : readOnlyItems)
        SetReadOnly(temp + "/" + item, true);

    InitModule(kApp, false);

    QVERIFY(QFileInfo(temp).isDir());
    QCOMPARE(TreeBelow(temp), QStringList());
}

void StoreLifecycleTest::scratchFolderEmptiedAtEveryStart()
{
    StoreSandbox box;
    InitModule(kApp, false);
    StoreSandbox::WriteFile(RootFolder() + "/TEMP/left-over.txt", "x");
    // A second InitModule without a close runs the scratch step again.
    InitModule(kApp, false);
    QCOMPARE(TreeBelow(RootFolder() + "/TEMP"), QStringList());
}

void StoreLifecycleTest::scratchFolderLinkRemovedAsLink()
{
#ifndef Q_OS_UNIX
    QSKIP("symbolic links need privileges on this platform");
#else
    StoreSandbox box;
    // Links to outside folders, as TEMP itself and inside it: only the links go.
    StoreSandbox::WriteFile(box.Path("outside/precious.txt"), "keep");
    StoreSandbox::WriteFile(box.Path("outside2/precious.txt"), "keep");
    QDir().mkpath(box.Root());
    // TEMP itself is a link to a folder outside the store.
    QVERIFY(QFile::link(box.Path("outside"), box.Root() + "/TEMP"));

    InitModule(kApp, false);
    const QString temp = RootFolder() + "/TEMP";
    // The link is replaced by a real folder, and the linked folder's content is kept.
    QVERIFY(QFileInfo(temp).isDir() && !QFileInfo(temp).isSymLink());
    QCOMPARE(StoreSandbox::ReadFile(box.Path("outside/precious.txt")), QByteArray("keep"));

    // A link inside TEMP is removed without emptying what it points to.
    QVERIFY(QFile::link(box.Path("outside2"), temp + "/inner-link"));
    InitModule(kApp, false);
    QCOMPARE(TreeBelow(temp), QStringList());
    QCOMPARE(StoreSandbox::ReadFile(box.Path("outside2/precious.txt")), QByteArray("keep"));
#endif
}

void StoreLifecycleTest::scratchFolderThatIsAFile()
{
    StoreSandbox box;
    box.PlacePrefsFile("{\"k\":7}");
    StoreSandbox::WriteFile(box.Root() + "/TEMP", "not a folder");

    try {
        // The start runs in order: initialise, load the file, then the scratch step, which raises
        // here; the cache step after it never runs.
        InitModule(kApp, false);
        QFAIL("no IOException");
    } catch (const IOException &e) {
        QVERIFY(QByteArray(e.what()).contains("TEMP"));
    }
    // Initialised and loaded before the scratch step; the cache step never ran.
    QVERIFY(IsInitialized());
    QCOMPARE(PrefsGet("k", 0).toInt(), 7);
    QVERIFY(!QFileInfo::exists(box.Root() + "/CACHE"));
    QCOMPARE(StoreSandbox::ReadFile(box.Root() + "/TEMP"), QByteArray("not a folder"));

    // The store still works: the next flush writes the file.
    PrefsSet("k", 8);
    // After the failed start the store still saves.
    CloseModule();
    QVERIFY(StoreSandbox::ReadFile(box.PrefsFile()).contains("\"k\":8"));
}

void StoreLifecycleTest::cacheFolderKeptOrCreated()
{
    StoreSandbox box;
    InitModule(kApp, false);
    QVERIFY(QFileInfo(RootFolder() + "/CACHE").isDir());

    StoreSandbox::WriteFile(RootFolder() + "/CACHE/ab/cd/entry", "payload");
    // Starting again keeps what is in CACHE.
    InitModule(kApp, false);
    QCOMPARE(StoreSandbox::ReadFile(RootFolder() + "/CACHE/ab/cd/entry"), QByteArray("payload"));
}

void StoreLifecycleTest::cacheFolderThatIsNoFolder_data()
{
    QTest::addColumn<bool>("link"); // a link to nowhere instead of a file
    QTest::newRow("file") << false;
    QTest::newRow("link to nowhere") << true;
}

void StoreLifecycleTest::cacheFolderThatIsNoFolder()
{
    QFETCH(bool, link);
    StoreSandbox box;
    box.PlacePrefsFile("{\"k\":7}");
    const QString cache = box.Root() + "/CACHE";
    if (link) {
#ifndef Q_OS_UNIX
        QSKIP("symbolic links need privileges on this platform");
#endif
        QVERIFY(QFile::link(box.Path("nowhere"), cache));
    } else {
        StoreSandbox::WriteFile(cache, "not a folder");
    }

    // A CACHE that is not a folder does not stop the start; TEMP is still made.
    InitModule(kApp, false); // the start goes on
    QVERIFY(IsInitialized());
    QCOMPARE(PrefsGet("k", 0).toInt(), 7);
    QVERIFY(QFileInfo(box.Root() + "/TEMP").isDir());
    PrefsSet("k", 8);
    CloseModule(); // the purge has no cache folder and is skipped
    QVERIFY(StoreSandbox::ReadFile(box.PrefsFile()).contains("\"k\":8"));

    // The item is left as it was.
    if (link) {
        QCOMPARE(QFileInfo(cache).symLinkTarget(), box.Path("nowhere"));
        QVERIFY(!QFileInfo::exists(box.Path("nowhere")));
    } else {
        QCOMPARE(StoreSandbox::ReadFile(cache), QByteArray("not a folder"));
    }
}

void StoreLifecycleTest::closeBeforeInitTouchesNothing()
{
    StoreSandbox box;
    PrefsSet("k", 1);
    CloseModule();
    FlushModule();
    // Without an InitModule, PrefsSet, CloseModule and FlushModule write nothing anywhere and
    // raise nothing.
    QCOMPARE(TreeBelow(box.Path(".")), QStringList());
}

void StoreLifecycleTest::twoClosesWriteTheSameContent()
{
    StoreSandbox box;
    InitModule(kApp, false);
    PrefsSet("FEN_Principale_POS_Top", 120.0);
    PrefsSet("text", "été");
    CloseModule();
    const QByteArray first = StoreSandbox::ReadFile(box.PrefsFile());
    QVERIFY(!first.isEmpty());

    QVERIFY(QFile::remove(box.PrefsFile()));
    // After a close the module keeps working: a flush writes the same bytes again after the file
    // is removed.
    FlushModule(); // the module goes on working after a close
    QCOMPARE(StoreSandbox::ReadFile(box.PrefsFile()), first);
}

void StoreLifecycleTest::closePurgesExpiredCacheEntries()
{
    StoreSandbox box;
    InitModule(kApp, false);
    // A DiskCache with the same root and level gives the paths where the store's purge looks.
    DiskCache layout;
    layout.AddRoot(RootFolder() + "/CACHE");
    layout.SetLevel(2);
    const QString expired = layout.EntryPath("old");
    const QString fresh = layout.EntryPath("new");
    // The first line of an entry is a timestamp; this one is long past, the other far ahead.
    StoreSandbox::WriteFile(expired, "2001-01-01T00:00:00Z\ndata");
    StoreSandbox::WriteFile(fresh, "2999-01-01T00:00:00+01:00\ndata");

    CloseModule();
    QVERIFY(!QFileInfo::exists(expired));
    QVERIFY(QFileInfo::exists(fresh));
}

void StoreLifecycleTest::valueOperationsBeforeInit()
{
    StoreSandbox box;
    box.PlacePrefsFile("{\"fromFile\":1}");

    // Before InitModule the file is not read, so its keys are not seen.
    QVERIFY(!PrefsExist("fromFile"));
    QCOMPARE(PrefsGet("fromFile", "dflt"), QVariant("dflt"));
    // Set and Initialize before the start are dropped, and InitModule does not bring them in.
    PrefsSet("early", 5);
    PrefsInitialize("earlyInit", 6);
    QVERIFY(!PrefsExist("early"));
    QCOMPARE(PrefsGet("early", 0), QVariant(0));

    InitModule(kApp, false);
    QVERIFY(PrefsExist("fromFile"));
    QVERIFY(!PrefsExist("early"));
    QVERIFY(!PrefsExist("earlyInit"));
    QCOMPARE(PrefsGet("early", "dflt"), QVariant("dflt"));
}

void StoreLifecycleTest::valueOperationsAfterInit()
{
    StoreSandbox box;
    box.PlacePrefsFile("{\"n\":42,\"s\":\"texte\"}");
    InitModule(kApp, false);

    // A stored value comes back as stored, whatever the default's type.
    const QVariant n = PrefsGet("n", "a default text");
    // The stored number keeps its own type; the default only matters when the key is absent.
    QVERIFY(n.typeId() != QMetaType::QString);
    QCOMPARE(n.toDouble(), 42.0);

    // Initialize leaves a value of another type in place; stores an absent one.
    PrefsInitialize("s", QDateTime::currentDateTime());
    QCOMPARE(PrefsGet("s", QVariant()), QVariant("texte"));
    PrefsInitialize("fresh", 3.5);
    QCOMPARE(PrefsGet("fresh", QVariant()), QVariant(3.5));
    PrefsInitialize("fresh", 9.0);
    QCOMPARE(PrefsGet("fresh", QVariant()), QVariant(3.5));

    // Set replaces, whatever the type.
    PrefsSet("n", "now text");
    QCOMPARE(PrefsGet("n", 0), QVariant("now text"));
    // Keys are case-sensitive: N and n are different keys.
    QVERIFY(!PrefsExist("N")); // keys are case-sensitive
}

void StoreLifecycleTest::secondInitReloadsTheFile()
{
    StoreSandbox box;
    InitModule(kApp, false);
    PrefsSet("saved", 1);
    CloseModule();
    // Set after the close is kept only in memory, and the next InitModule reloads the file without
    // it.
    PrefsSet("unsaved", 2);

    InitModule(kApp, false);
    QVERIFY(PrefsExist("saved"));
    QVERIFY(!PrefsExist("unsaved"));
}

QTEST_GUILESS_MAIN(StoreLifecycleTest)
#include "tst_store_lifecycle.moc"
