// The buttons that lead out of the program: the updater, the client's own
// window program, the about page and quit.
#include "FEN_Principale.h"

#include "App.h"
#include "BuildConfig.h"
#include "BuildString.h"
#include "CustomButton.h"
#include "DesktopServices.h"
#include "MessageBox.h"
#include "ProgramPath.h"

#include <QFileInfo>
#include <QUrl>

void FEN_Principale::BTN_Updater_Opening()
{
    m_BTN_Updater->setText(BuildString(QStringLiteral("V %1.%2.%3"),
                                       {QString::number(App::MajorVersion()), QString::number(App::MinorVersion()),
                                        QString::number(App::BugVersion())}));
}

void FEN_Principale::BTN_RunGUI_Opening()
{
}

void FEN_Principale::BTN_Updater_Pressed()
{
    Launch(QStringLiteral("Updater"), QStringLiteral("Le gestionnaire de mises à jour n'est pas présent"));
}

void FEN_Principale::BTN_RunGUI_Pressed()
{
    Launch(QStringLiteral("netbird-ui"), QStringLiteral("ERREUR - L'application est introuvable"));
}

void FEN_Principale::Launch(const QString &programName, const QString &missingMessage)
{
    const QString path = ProgramBesideExecutable(programName);
    if (!QFileInfo::exists(path)) {
        MessageBox(missingMessage);
        return;
    }
    Desktop::StartProgram(path); // throws when it could not start: no quit then
    Desktop::Quit(0);
}

void FEN_Principale::BTN_About_Pressed()
{
    Desktop::GotoURL(QUrl(QStringLiteral("https://") + QStringLiteral(KYPVPN_ABOUT_HOST)
                          + QStringLiteral("/aboutkypvpn")));
}

void FEN_Principale::BTN_Quitter_Pressed()
{
    Desktop::Quit(0);
}
