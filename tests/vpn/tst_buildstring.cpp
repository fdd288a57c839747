// Template filling: BuildString as such, and the argument lists built from a
// command template, where a value must stay one unchanged argument.
#include "BuildString.h"
#include "CommandArguments.h"

#include <QTest>

// fills checks BuildString on a whole template; arguments checks CommandArguments, which the rows
// show splitting the template into words before filling, so each value stays one argument.
class TestBuildString : public QObject {
    Q_OBJECT
private slots:
    void fills_data();
    void fills();
    void arguments_data();
    void arguments();
};

void TestBuildString::fills_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("version caption") << "V %1.%2.%3" << QStringList{"1", "67", "4"} << "V 1.67.4";
    QTest::newRow("version caption, zero and two digits") << "V %1.%2.%3" << QStringList{"2", "0", "10"}
                                                          << "V 2.0.10";
    QTest::newRow("enrolment line")
        << "up --management-url %1 --admin-url %2 -k %3" << QStringList{"https://m:443", "https://a:443", "K-1"}
        << "up --management-url https://m:443 --admin-url https://a:443 -k K-1";
    QTest::newRow("no placeholder") << "status --json" << QStringList{"x", "y"} << "status --json";
    QTest::newRow("no values") << "V %1.%2" << QStringList{} << "V %1.%2";
    QTest::newRow("placeholder twice") << "%1-%1" << QStringList{"a"} << "a-a";
    // The rows show values going in one at a time, each replacing its %n in the text as it stands:
    // "%1 and %2" becomes "x%2y and %2", then B replaces both %2, giving "xBy and B".
    QTest::newRow("first value holds %2") << "%1 and %2" << QStringList{"x%2y", "B"} << "xBy and B";
    // BuildString takes %10 as %1 followed by 0, so the first value fills it.
    QTest::newRow("ten values, %10") << "%10" << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}
                                     << "a0";
    QTest::newRow("placeholder with no value stays") << "%1 %4" << QStringList{"a", "b", "c"} << "a %4";
    QTest::newRow("% with no digit stays") << "100% %x %" << QStringList{"a"} << "100% %x %";
    // Only %2 appears, so only "b" is used.
    QTest::newRow("value without placeholder dropped") << "%2" << QStringList{"a", "b", "c"} << "b";
    QTest::newRow("empty template") << "" << QStringList{"a"} << "";
}

void TestBuildString::fills()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(BuildString(templ, values), expected);
}

void TestBuildString::arguments_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected");

    const QString enrol = "up --management-url %1 --admin-url %2 -k %3";
    const QString m = "https://m.example:443", a = "https://a.example:443";
    QTest::newRow("plain key") << enrol << QStringList{m, a, "0F2A-KEY"}
                               << QStringList{"up", "--management-url", m, "--admin-url", a, "-k", "0F2A-KEY"};
    // Blanks, quotes, shell operators and placeholders must all pass through untouched as the
    // single -k argument.
    const QString hostile = R"(a b "c" 'd' ; rm -rf / & x | y $(id) `id` > f %2 %1 %3)";
    QTest::newRow("key with blanks, quotes, operators and placeholders")
        << enrol << QStringList{m, a, hostile}
        << QStringList{"up", "--management-url", m, "--admin-url", a, "-k", hostile};
    // Unlike BuildString, a placeholder carried in by a value is not filled by a later value.
    QTest::newRow("address holding %2 is not filled again")
        << enrol << QStringList{"https://x/%2/%3", a, "K"}
        << QStringList{"up", "--management-url", "https://x/%2/%3", "--admin-url", a, "-k", "K"};
    QTest::newRow("empty key stays one (empty) argument")
        << enrol << QStringList{m, a, ""} << QStringList{"up", "--management-url", m, "--admin-url", a, "-k", ""};
    QTest::newRow("several placeholders in one word") << "--x=%1:%2" << QStringList{"%2", "b"}
                                                      << QStringList{"--x=%2:b"};
    QTest::newRow("extra blanks make no empty words") << "  up   -k  %1 " << QStringList{"v"}
                                                      << QStringList{"up", "-k", "v"};
    // Here %10 is read as placeholder ten because ten values exist, giving "j".
    QTest::newRow("ten values: %10 is the tenth")
        << "%10 %1" << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"} << QStringList{"j", "a"};
    // With fewer than ten values, %10 falls back to %1 plus the digit 0, as in BuildString.
    QTest::newRow("%10 with three values: the first, then 0") << "%10" << QStringList{"a", "b", "c"}
                                                              << QStringList{"a0"};
}

void TestBuildString::arguments()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    // CommandArguments must give the exact list, so a split value or an empty word fails the row.
    QCOMPARE(CommandArguments(templ, values), expected);
}

QTEST_GUILESS_MAIN(TestBuildString)
#include "tst_buildstring.moc"
