/*
 * Loads the peer icons and the logo's SVG text from a folder (the Qt resource root by default) and
 * keeps them in one static store. An icon is kept only once its load succeeds, so a failed load is
 * tried again at the next call. The logo is read at most once. Every file open is counted, and the
 * folder and held pictures can be reset for tests.
 */
#include "Pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>

namespace {

const QString defaultFolder = QStringLiteral(":/");

struct HeldIcon {
    bool loaded = false; // a load succeeded: never load again
    QIcon icon;
};

struct HeldLogo {
    bool readBegun = false;
    QString text;
};

struct Store {
    QString folder = defaultFolder;
    int fileOpens = 0;
    HeldIcon direct, relayed, offline;
    HeldLogo logo;
};

Store &store()
{
    static Store s;
    return s;
}

bool openFile(QFile &file)
{
    ++store().fileOpens;
    return file.open(QIODevice::ReadOnly);
}

// One icon from <base>.png, <base>@2x.png, <base>@3x.png. Answers a null icon
// when any of the three is missing or does not decode.
QIcon loadIcon(const QString &base)
{
    static const char *const suffixes[] = {"", "@2x", "@3x"};
    QIcon icon;
    QDir folder(store().folder);
    for (int scale = 1; scale <= 3; ++scale) {
        QFile file(folder.filePath(base + QLatin1String(suffixes[scale - 1]) + QStringLiteral(".png")));
        // Any missing scale drops the pixmaps already added, so the icon holds all three or is
        // null.
        if (!openFile(file))
            return {};
        QImage image;
        if (!image.loadFromData(file.readAll(), "PNG"))
            return {};
        // The device pixel ratio tells QIcon which screen density each pixmap serves.
        image.setDevicePixelRatio(scale);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon heldIcon(HeldIcon &held, const QString &base)
{
    if (held.loaded)
        return held.icon;
    held.icon = loadIcon(base);
    // A null icon leaves loaded false, so the next call reads the files again.
    held.loaded = !held.icon.isNull();
    return held.icon;
}

} // namespace

QIcon IMGPEER_Direct() { return heldIcon(store().direct, QStringLiteral("IMGPEER_Direct")); }
QIcon IMGPEER_Relayed() { return heldIcon(store().relayed, QStringLiteral("IMGPEER_Relayed")); }
QIcon IMGPEER_Offline() { return heldIcon(store().offline, QStringLiteral("IMGPEER_Offline")); }

QString KYPVPN_LogoSVG()
{
    HeldLogo &logo = store().logo;
    if (logo.readBegun)
        return logo.text;
    logo.readBegun = true; // before the read: a failed read is not tried again
    const QString name = QStringLiteral("KYPVPN_Logo.svg");
    QFile file(QDir(store().folder).filePath(name));
    if (!openFile(file))
        throw PictureException(QStringLiteral("%1 est illisible").arg(name));
    logo.text = QString::fromUtf8(file.readAll());
    return logo.text;
}

namespace Pictures {

// An empty folder falls back to the resource root.
void SetFolder(const QString &folder) { store().folder = folder.isEmpty() ? defaultFolder : folder; }
QString Folder() { return store().folder; }
int FileOpenCount() { return store().fileOpens; }

void ResetForTests()
{
    // The folder survives the reset, while the counters and held pictures go back to their
    // defaults.
    const QString folder = store().folder;
    store() = Store{};
    store().folder = folder;
}

} // namespace Pictures
