// Filling key templates: "%1", "%2"... in order, each occurrence replaced.
#include "Mnemosyne.h"

#include <QtTest>

using namespace Mnemosyne;

class StringMakerTest : public QObject {
    Q_OBJECT

private slots:
    void fills_data();
    void fills();
    void variadicFormMatchesListForm();
};

void StringMakerTest::fills_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("expected");

    QStringList ten;
    QVariantList tenValues;
    for (int i = 1; i <= 10; ++i) {
        // QString::arg fills the lowest placeholder, so "%%1" with i gives "%" followed by the
        // number: "%1" through "%10", while the values run "A" through "J".
        ten << QStringLiteral("%%1").arg(i);
        tenValues << QString(QChar(u'A' + i - 1));
    }

    QTest::newRow("window key") << "%1_POS_Top" << QVariantList{"FEN_Principale"}
                                << "FEN_Principale_POS_Top";
    QTest::newRow("placeholder twice") << "%1-%1" << QVariantList{"ab"} << "ab-ab";
    QTest::newRow("one value, %2 stays") << "%1 and %2" << QVariantList{"x"} << "x and %2";
    QTest::newRow("no values") << "%1_TAILLE_H %2" << QVariantList{} << "%1_TAILLE_H %2";
    QTest::newRow("two values") << "%2/%1" << QVariantList{"a", "b"} << "b/a";
    // Values are filled one after another into the growing result, so a "%2" brought in by the
    // first value is still there to take the second value; the next row shows that a "%1" brought
    // in the same way stays, since "%1" has already been filled.
    QTest::newRow("%2 inside the first value gets the second")
        << "[%1]" << QVariantList{"x%2y", "Z"} << "[xZy]";
    QTest::newRow("%1 inside the first value stays") << "[%1]" << QVariantList{"x%1y"} << "[x%1y]";
    // The filler reads "%10" as "%1" followed by "0", so it takes "A" and keeps the "0"; the ten
    // values never reach a tenth placeholder.
    QTest::newRow("ten values: %10 takes the first value and 0")
        << ten.join(u' ') << tenValues << "A B C D E F G H I A0";
    QTest::newRow("ten values: %10 alone") << "%10" << tenValues << "A0";
    // Non-text values go in as their text form: 42 as "42", 2.5 as "2.5", true as "true", and an
    // invalid QVariant as nothing.
    QTest::newRow("values of other types")
        << "%1|%2|%3|%4" << QVariantList{42, 2.5, true, QVariant()} << "42|2.5|true|";
    QTest::newRow("percent signs without digits") << "100% %a %" << QVariantList{"x"}
                                                   << "100% %a %";
}

void StringMakerTest::fills()
{
    QFETCH(QString, templ);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);
    QCOMPARE(StringMaker(templ, values), expected);
}

void StringMakerTest::variadicFormMatchesListForm()
{
    const QString name = QStringLiteral("FEN_Principale");
    QCOMPARE(StringMaker("%1_TAILLE_L", name), QStringLiteral("FEN_Principale_TAILLE_L"));
    QCOMPARE(StringMaker("%1_%2", "literal", 7), QStringLiteral("literal_7"));
    // With no values the template comes back untouched, placeholders included.
    QCOMPARE(StringMaker("%1 unchanged"), QStringLiteral("%1 unchanged"));
}

QTEST_GUILESS_MAIN(StringMakerTest)
#include "tst_string_maker.moc"
