// Fuzzes the preferences file: the program reads whatever file it finds,
// places its main window from the geometry it holds, and writes the
// preferences back at the end.
//
// Whatever the bytes, reading must not crash, hang or leak. Preferences that
// were read must be written in a form that reads back (a file the program
// writes must never be one it then refuses, which would lose them all at the
// next start), and to the same preferences. One loss is QJsonDocument's own
// and left alone: it drops a byte-order mark (U+FEFF) that opens a text
// without escapes, so such a text or name loses it when written and read
// again. The four geometry values, whatever their type and size, are given to
// the main window's restore.
#include "Mnemosyne.h"
#include "PrefsFile.h"
#include "WindowGeometry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace standin {

// The geometry keys are named after the window's class without its namespace:
// this one reads and writes the main window's keys.
class FEN_Principale : public QWidget {
    Q_OBJECT
};

} // namespace standin

namespace {

standin::FEN_Principale *g_window = nullptr;

bool opensWithByteOrderMark(const QString &text)
{
    return text.startsWith(QChar(0xFEFF));
}

// Whether a text or a member name anywhere in the value opens with U+FEFF.
bool holdsOpeningByteOrderMark(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return opensWithByteOrderMark(value.toString());
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList())
            if (holdsOpeningByteOrderMark(item))
                return true;
        return false;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (opensWithByteOrderMark(it.key()) || holdsOpeningByteOrderMark(it.value()))
                return true;
        return false;
    }
    default:
        return false;
    }
}

[[noreturn]] void fault(const char *what, const QByteArray &bytes)
{
    std::fprintf(stderr, "%s\n--- file written:\n%s\n", what, bytes.toPercentEncoding("{}[],:\" ").constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_prefs_file";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);

    // The store needs its root folder once; the file itself is never read here.
    static QTemporaryDir home;
    Mnemosyne::SetBaseFolderLookup([] { return Mnemosyne::BaseFolders{{}, home.path(), {}}; });
    Mnemosyne::InitModule(QStringLiteral("KYPVPN"), true);

    g_window = new standin::FEN_Principale;
    g_window->setFixedSize(736, 314);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QVariantMap> prefs = Mnemosyne::DecodePrefsFile(bytes);
    if (!prefs)
        return 0;

    const QByteArray written = Mnemosyne::EncodePrefsFile(*prefs);
    const std::optional<QVariantMap> again = Mnemosyne::DecodePrefsFile(written);
    if (!again)
        fault("preferences that were read are written in a form that does not read back", written);
    if (Mnemosyne::EncodePrefsFile(*again) != written && !holdsOpeningByteOrderMark(*prefs))
        fault("preferences change when written and read back", written);

    for (const char *suffix : {"_POS_Top", "_POS_Left", "_TAILLE_H", "_TAILLE_L"}) {
        const QString key = QStringLiteral("FEN_Principale") + QLatin1String(suffix);
        Mnemosyne::PrefsSet(key, prefs->value(key));
    }
    Mnemosyne::WINPOS_Restore(g_window);
    Mnemosyne::WINPOS_Save(g_window);
    return 0;
}

#include "fuzz_prefs_file.moc"
