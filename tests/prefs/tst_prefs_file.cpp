// The preferences file: its bytes, what survives a save and a load, what any
// content of the file leads to, and a write that fails.
#include "Mnemosyne.h"
#include "PrefsFile.h"
#include "StoreSandbox.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtTest>
#include <cmath>
#include <limits>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Mnemosyne;

namespace {

// The prefix the tests expect at the start of each saved file; FileObject and the expectation in
// anyFileContent drop exactly its size before parsing.
const QByteArray kBom("\xEF\xBB\xBF");
// App name given to InitModule; the file checks below expect the preferences file to be named
// after it, as KYPVPN.prefs.
const QString kApp = QStringLiteral("KYPVPN");

// Drops the prefix's length of bytes whether or not they are the prefix, so it suits only saved
// files. Anything that is not a JSON object parses to an empty object, and a comparison then fails
// instead of crashing.
QJsonObject FileObject(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes.mid(kBom.size())).object();
}

// Builds an object whose "deep" key holds depth-1 nested arrays, so the document is depth levels
// deep. For example, Nested(3) gives {"deep":[[]]}: one object and two arrays. Callers insert
// "k":1, at index 1, just after the opening brace.
QByteArray Nested(int depth)
{
    return "{\"deep\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

// Sizes on both sides of the file's 16 KiB write buffer: a small content fails
// only when the buffer is flushed, a large one already in write().
void AddFullDiskRows()
{
    QTest::addColumn<int>("textSize"); // of the one text saved
    QTest::addColumn<int>("limit");    // bytes the disk still takes

    // In each row the limit is below the encoded content's size, and
    // fullDiskWriteKeepsPreviousFile checks this, so no row can fit on the disk.
    QTest::newRow("small, little room") << 2 * 1024 << 300;
    QTest::newRow("small, room for most") << 15 * 1024 << 14 * 1024;
    QTest::newRow("large, little room") << 64 * 1024 << 300;
    QTest::newRow("large, room for one buffer") << 256 * 1024 << 16 * 1024;
}

#ifdef Q_OS_UNIX
// A disk that takes only `bytes` more in any one file: writes past it fail with
// EFBIG, as they would with ENOSPC on a full disk. Restored when it goes.
class FileSizeLimit {
public:
    // Fails quietly: if the current limit cannot be read, nothing is changed and IsActive stays
    // false. SIGXFSZ is ignored before the limit is lowered, because its default action ends the
    // process on a write past the limit. With the signal ignored, that write returns EFBIG
    // instead.
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            return;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        // If lowering fails, the old handler is put back, so a failed object leaves the process as
        // it found it and the test can check IsActive.
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!active_)
            std::signal(SIGXFSZ, oldHandler_);
    }
    // Only an object that lowered the limit restores anything. The limit is raised again before
    // the handler comes back, so no later write can raise the signal while its default action is
    // in place.
    ~FileSizeLimit()
    {
        if (!active_)
            return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // Not copyable: two copies would each restore the same saved limit and handler when they go.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool IsActive() const { return active_; }

private:
    // The limit found at construction, put back by the destructor.
    rlimit saved_{};
    // The SIGXFSZ handler that was in place before, put back with the limit.
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};
#endif

} // namespace

class PrefsFileTest : public QObject {
    Q_OBJECT

private slots:
    void savedFileHasBomAndIsCompact();
    void emptyPreferencesSaveAsEmptyObject();
    void doublesRoundTripExactly_data();
    void doublesRoundTripExactly();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void dateTimeWrittenWithItsOffset();
    void unknownKeysSurviveLoadAndSave();
    void anyFileContent_data();
    void anyFileContent();
    void fullDiskWriteKeepsPreviousFile_data();
    void fullDiskWriteKeepsPreviousFile();
    void failedWriteKeepsPreviousFile_data();
    void failedWriteKeepsPreviousFile();
    void prefsPathThatIsAFolder();
    void readOnlyRootFolder();
};

// The expected text has no spaces and sorted keys at each level ("a" before "nested", "list"
// before "x"), so any indentation or other key order fails the byte comparison.
void PrefsFileTest::savedFileHasBomAndIsCompact()
{
    StoreSandbox box;
    InitModule(kApp, false);
    PrefsSet("a", 1.5);
    PrefsSet("nested", QVariantMap{{"list", QVariantList{1, "two"}}, {"x", "y z"}});
    // The close is what writes the file that is read just after it.
    CloseModule();

    const QByteArray bytes = StoreSandbox::ReadFile(box.PrefsFile());
    QVERIFY(bytes.startsWith(kBom));
    // Compact means no line breaks of either kind, anywhere in the file.
    QVERIFY(!bytes.contains('\n') && !bytes.contains('\r'));
    QCOMPARE(bytes.mid(kBom.size()),
             QByteArray("{\"a\":1.5,\"nested\":{\"list\":[1,\"two\"],\"x\":\"y z\"}}"));
}

void PrefsFileTest::emptyPreferencesSaveAsEmptyObject()
{
    StoreSandbox box;
    InitModule(kApp, false);
    CloseModule();
    // Even with nothing set, the close writes a file: the prefix followed by an empty object.
    QCOMPARE(StoreSandbox::ReadFile(box.PrefsFile()), kBom + "{}");
}

void PrefsFileTest::doublesRoundTripExactly_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << 736.0;
    QTest::newRow("negative whole") << -1920.0;
    QTest::newRow("zero") << 0.0;
    QTest::newRow("tenth") << 0.1;
    // 0.1 and 1/3 need about 17 significant digits to come back bit for bit, so a shorter text
    // form would change them.
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("tiny negative") << -2.5e-10;
    QTest::newRow("huge") << 1e300;
    QTest::newRow("smallest denormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("largest") << std::numeric_limits<double>::max();
    // 2^53 is the largest power of two up to which every integer is a double; it checks that whole
    // values near it are not damaged.
    QTest::newRow("2^53") << 9007199254740992.0;
    // 1.8e19 is above the largest qint64 (about 9.22e18), so a whole double written through a
    // 64-bit integer would overflow.
    QTest::newRow("whole beyond 64-bit integers") << 1.8e19;
    // This literal rounds to 2^63 exactly, one past the largest qint64.
    QTest::newRow("whole near 2^63") << 9.2233720368547758e18;
}

void PrefsFileTest::doublesRoundTripExactly()
{
    QFETCH(double, value);
    StoreSandbox box;
    InitModule(kApp, false);
    PrefsSet("d", value);
    CloseModule();
    StoreSandbox::Restart();

    bool ok = false;
    const double back = PrefsGet("d", QVariant()).toDouble(&ok);
    QVERIFY(ok);
    QCOMPARE(back, value); // QCOMPARE on doubles is fuzzy: check exactly as well
    // The exact comparison catches a last-bit difference that QCOMPARE's fuzzy compare would let
    // through.
    QVERIFY(back == value);
}

void PrefsFileTest::valuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << QVariant("Déconnecté « x » \"q\" \\ \n tab\t €");
    QTest::newRow("empty text") << QVariant("");
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("null") << QVariant::fromValue(nullptr);
    // 9007199254740993 is 2^53 + 1, which no double holds; a trip through a double would bring
    // back 9007199254740992.
    QTest::newRow("integer beyond 2^53") << QVariant(qint64(9007199254740993LL));
    QTest::newRow("list") << QVariant(QVariantList{1, 2.5, "x", QVariant::fromValue(nullptr), false});
    QTest::newRow("object")
        << QVariant(QVariantMap{{"a", QVariantMap{{"b", QVariantList{QVariantMap{{"c", 1}}}}}}});
    QTest::newRow("empty list") << QVariant(QVariantList{});
    QTest::newRow("empty object") << QVariant(QVariantMap{});
}

void PrefsFileTest::valuesRoundTrip()
{
    QFETCH(QVariant, value);
    StoreSandbox box;
    InitModule(kApp, false);
    PrefsSet("v", value);
    CloseModule();
    StoreSandbox::Restart();

    QVERIFY(PrefsExist("v"));
    const QVariant back = PrefsGet("v", QVariant("absent"));
    // Both sides are compared in their QJsonValue form rather than by QVariant equality.
    QCOMPARE(QJsonValue::fromVariant(back), QJsonValue::fromVariant(value));
    // A stored null must come back as a null variant, not as the "absent" default; PrefsExist
    // above already rules out a missing key.
    QCOMPARE(back.typeId() == QMetaType::Nullptr, value.typeId() == QMetaType::Nullptr);
    // Written back again, the file is the same.
    const QByteArray first = StoreSandbox::ReadFile(box.PrefsFile());
    CloseModule();
    // Closing again without changes rewrites the same bytes, so what was loaded from the file
    // encodes to the same file.
    QCOMPARE(StoreSandbox::ReadFile(box.PrefsFile()), first);
}

void PrefsFileTest::dateTimeWrittenWithItsOffset()
{
    StoreSandbox box;
    InitModule(kApp, false);
    // January and July, so a zone with daylight saving gives the two dates different offsets. Both
    // are built in local time.
    const QDateTime winter(QDate(2024, 1, 15), QTime(10, 20, 30, 123));
    const QDateTime summer(QDate(2024, 7, 15), QTime(10, 20, 30, 123));
    // PrefsInitialize stores the date because the key is absent.
    PrefsInitialize("KYPVPN_FirstRUN", winter);
    PrefsSet("summer", summer);
    PrefsSet("utc", QDateTime(QDate(2024, 7, 15), QTime(1, 2, 3), Qt::UTC));
    CloseModule();

    const QJsonObject file = FileObject(StoreSandbox::ReadFile(box.PrefsFile()));
    for (const auto &[key, when] : {std::pair{"KYPVPN_FirstRUN", winter}, std::pair{"summer", summer}}) {
        const QString text = file.value(key).toString();
        // The text begins with the local wall-clock time with milliseconds, before any offset.
        QVERIFY2(text.startsWith(when.toString("yyyy-MM-ddTHH:mm:ss.zzz")), qPrintable(text));
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        // A text with no offset would parse as Qt::LocalTime; any other spec shows an offset or Z
        // was written.
        QVERIFY2(parsed.timeSpec() != Qt::LocalTime, qPrintable(text)); // an offset is present
        QCOMPARE(parsed.toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
    }
    // The exact texts are checked only when TZ names this zone, where the offsets are +01:00 in
    // winter and +02:00 in summer. In other zones the loop above is the check.
    if (qEnvironmentVariable("TZ") == QLatin1String("Europe/Paris")) {
        QCOMPARE(file.value("KYPVPN_FirstRUN").toString(), QString("2024-01-15T10:20:30.123+01:00"));
        QCOMPARE(file.value("summer").toString(), QString("2024-07-15T10:20:30.123+02:00"));
    }
    // A UTC time ends in Z and keeps its milliseconds even when they are zero.
    QCOMPARE(file.value("utc").toString(), QString("2024-07-15T01:02:03.000Z"));
}

void PrefsFileTest::unknownKeysSurviveLoadAndSave()
{
    StoreSandbox box;
    const QByteArray original =
        "{\"Other_Window_POS_Top\":12,\"plugin\":{\"list\":[1,2.5,\"x\",null,true,{}],"
        "\"big\":12345678901234567},\"nothing\":null,\"t\":\"é\"}";
    box.PlacePrefsFile(kBom + original);

    InitModule(kApp, false);
    PrefsSet("FEN_Principale_POS_Top", 40.0);
    CloseModule();

    // The expectation is parsed from the same text as the placed file, so both sides read the
    // large integer the same way.
    QJsonObject expected = QJsonDocument::fromJson(original).object();
    expected.insert("FEN_Principale_POS_Top", 40);
    QCOMPARE(FileObject(StoreSandbox::ReadFile(box.PrefsFile())), expected);
}

void PrefsFileTest::anyFileContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loaded"); // holds "k":1 when loaded

    QTest::newRow("object with BOM") << kBom + "{\"k\":1}" << true;
    QTest::newRow("object without BOM") << QByteArray("{\"k\":1}") << true;
    // Whitespace and line breaks around the object are accepted.
    QTest::newRow("object with spaces and line breaks") << QByteArray("\r\n { \"k\" : 1 }\n") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("BOM only") << kBom << false;
    QTest::newRow("not JSON") << QByteArray("k=1\n[section]") << false;
    QTest::newRow("array") << kBom + "[{\"k\":1}]" << false;
    QTest::newRow("number") << kBom + "1" << false;
    QTest::newRow("text") << kBom + "\"k\"" << false;
    QTest::newRow("null") << kBom + "null" << false;
    QTest::newRow("true") << QByteArray("true") << false;
    QTest::newRow("truncated") << kBom + "{\"k\":1,\"x\":[1,2" << false;
    // A second value after the object makes the file unreadable, even though it starts with a
    // valid object.
    QTest::newRow("trailing garbage") << kBom + "{\"k\":1} {}" << false;
    QTest::newRow("invalid UTF-8 in a text") << kBom + "{\"k\":1,\"x\":\"\xC3\x28\"}" << false;
    QTest::newRow("invalid UTF-8 outside texts") << kBom + "{\"k\":1}\xFF" << false;
    // The explicit length of 9 keeps the two NUL bytes after the 7-byte object; the C-string
    // constructor would stop at the first NUL.
    QTest::newRow("NUL bytes") << QByteArray("{\"k\":1}\0\0", 9) << false;
    // The length is given because the literal holds NUL bytes.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE{\0\"\0k\0\"\0:\01\0}\0", 16) << false;
    // A text of 6 MiB: size alone does not make the file rejected.
    QTest::newRow("several MB")
        << kBom + "{\"k\":1,\"big\":\"" + QByteArray(6 * 1024 * 1024, 'a') + "\"}" << true;
    QByteArray nestedOk = Nested(1000);
    nestedOk.insert(1, "\"k\":1,");
    QTest::newRow("nested 1000 levels") << nestedOk << true;
    // 1000 levels load and 20000 do not, so the loader refuses deep nesting somewhere between the
    // two.
    QByteArray nestedTooDeep = Nested(20000);
    nestedTooDeep.insert(1, "\"k\":1,");
    QTest::newRow("nested 20000 levels") << nestedTooDeep << false;
}

void PrefsFileTest::anyFileContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loaded);
    StoreSandbox box;
    box.PlacePrefsFile(bytes);

    InitModule(kApp, false);
    QCOMPARE(PrefsExist("k"), loaded);
    if (loaded)
        QCOMPARE(PrefsGet("k", QVariant()).toInt(), 1);
    // Loading never changes the file.
    QCOMPARE(StoreSandbox::ReadFile(box.PrefsFile()), bytes);

    // The next save writes one JSON object, with whatever was loaded.
    PrefsSet("after", true);
    CloseModule();
    const QByteArray saved = StoreSandbox::ReadFile(box.PrefsFile());
    // Whatever was placed, including a rejected file, is replaced by the prefix and one object.
    QVERIFY(saved.startsWith(kBom + "{"));
    const QJsonObject object = FileObject(saved);
    QVERIFY(object.value("after").toBool());
    // Keys from a rejected file are not carried over; the save starts from empty preferences.
    QCOMPARE(object.contains("k"), loaded);
    if (loaded) {
        // The 3 is the prefix's length; it is stripped only when present, because some rows have
        // no prefix.
        QJsonObject original = QJsonDocument::fromJson(bytes.mid(bytes.startsWith(kBom) ? 3 : 0)).object();
        original.insert("after", true);
        QCOMPARE(object, original);
    }
}

void PrefsFileTest::fullDiskWriteKeepsPreviousFile_data()
{
    AddFullDiskRows();
}

// Calls WritePrefsFile directly, with no module, so only the write itself is tested.
void PrefsFileTest::fullDiskWriteKeepsPreviousFile()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    QFETCH(int, textSize);
    QFETCH(int, limit);
    StoreSandbox box;
    const QByteArray previous = kBom + "{\"k\":1}";
    box.PlacePrefsFile(previous);
    const QVariantMap prefs{{"big", QString(textSize, u'x')}};
    // Guards the row: if the encoding fitted within the limit, the write could succeed and nothing
    // would be tested.
    QVERIFY(EncodePrefsFile(prefs).size() > limit);

    bool written = true;
    {
        // The limit holds only in this block, so ReadFile and the retry below run without it.
        FileSizeLimit full(limit);
        QVERIFY(full.IsActive());
        written = WritePrefsFile(box.PrefsFile(), prefs);
    }
    // WritePrefsFile reports the failed write by returning false.
    QVERIFY(!written);
    QCOMPARE(StoreSandbox::ReadFile(box.PrefsFile()), previous);
    // Only the preferences file is left in the root, hidden names included, so the failed write
    // leaves nothing else behind.
    QCOMPARE(QDir(box.Root()).entryList(QDir::Files | QDir::Hidden), QStringList{"KYPVPN.prefs"});

    // With room again, the same save goes through.
    QVERIFY(WritePrefsFile(box.PrefsFile(), prefs));
    // The file holds exactly EncodePrefsFile's bytes for the same map.
    QCOMPARE(StoreSandbox::ReadFile(box.PrefsFile()), EncodePrefsFile(prefs));
#endif
}

void PrefsFileTest::failedWriteKeepsPreviousFile_data()
{
    AddFullDiskRows();
}

void PrefsFileTest::failedWriteKeepsPreviousFile()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    QFETCH(int, textSize);
    QFETCH(int, limit);
    StoreSandbox box;
    const QByteArray previous = kBom + "{\"k\":1}";
    box.PlacePrefsFile(previous);
    InitModule(kApp, false);
    PrefsSet("big", QString(textSize, u'x'));

    bool threw = false;
    {
        FileSizeLimit full(limit);
        QVERIFY(full.IsActive());
        try {
            // Here the write happens inside CloseModule, which must swallow the failure.
            CloseModule();
        } catch (...) {
            threw = true;
        }
    }

    QVERIFY(!threw);
    QCOMPARE(StoreSandbox::ReadFile(box.PrefsFile()), previous);
    QCOMPARE(QDir(box.Root()).entryList(QDir::Files | QDir::Hidden), QStringList{"KYPVPN.prefs"});
    // A failed save keeps the value in memory, so nothing set is lost.
    QVERIFY(PrefsExist("big")); // memory unchanged

    // The next flush tries again.
    CloseModule();
    QVERIFY(FileObject(StoreSandbox::ReadFile(box.PrefsFile())).contains("big"));
#endif
}

void PrefsFileTest::prefsPathThatIsAFolder()
{
    StoreSandbox box;
    // The folder is not empty, and the check after the close confirms its content is still there.
    QDir().mkpath(box.PrefsFile() + "/inside");
    InitModule(kApp, false); // a folder is no file: empty preferences
    QVERIFY(!PrefsExist("k"));
    PrefsSet("k", 1);
    // Silent means no exception here and no change on disk.
    CloseModule(); // fails silently
    QVERIFY(QFileInfo(box.PrefsFile() + "/inside").isDir());
    // The value set stays in memory after the failed save.
    QVERIFY(PrefsExist("k"));
}

void PrefsFileTest::readOnlyRootFolder()
{
    if (RunningAsRoot())
        QSKIP("permission bits do not stop the superuser");
    StoreSandbox box;
    const QByteArray previous = kBom + "{\"k\":1}";
    box.PlacePrefsFile(previous);
    InitModule(kApp, false);
    PrefsSet("k", 2);
    // With the root read-only, nothing new can be made in it; the close must still leave the
    // previous file byte for byte.
    SetReadOnly(box.Root(), true);
    CloseModule();
    // Permissions are restored before the check, so a failing QCOMPARE, which returns from the
    // test, does not leave the folder read-only.
    SetReadOnly(box.Root(), false);
    QCOMPARE(StoreSandbox::ReadFile(box.PrefsFile()), previous);
}

QTEST_GUILESS_MAIN(PrefsFileTest)
#include "tst_prefs_file.moc"
