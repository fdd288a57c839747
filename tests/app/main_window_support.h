#pragma once
// Helpers shared by the main window's tests.
#include "DesktopServices.h"
#include "FEN_Principale.h"
#include "FakeClient.h"
#include "MessageBox.h"
#include "NetBirdModule.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>
#include <memory>

// Captures every message box, quit and opened address instead of showing,
// quitting or opening a browser.
struct DesktopCapture {
    QStringList messages;
    QList<int> quits;
    QList<QUrl> urls;

    DesktopCapture()
    {
        SetMessageBoxHandler([this](const QString &text) { messages << text; });
        Desktop::SetQuitHandler([this](int code) { quits << code; });
        Desktop::SetGotoUrlHandler([this](const QUrl &url) { urls << url; });
    }
    ~DesktopCapture()
    {
        SetMessageBoxHandler({});
        Desktop::SetQuitHandler({});
        Desktop::SetGotoUrlHandler({});
    }
};

// What the main window's tests share: boxes, quits and addresses captured,
// and the fake client installed beside the test and located.
struct WindowTestFixture {
    std::unique_ptr<DesktopCapture> capture;
    std::unique_ptr<FakeClient> client;

    void setUp()
    {
        capture = std::make_unique<DesktopCapture>();
        client = std::make_unique<FakeClient>();
        NetBirdModule::ResetModuleState();
        NetBirdModule::InitModule(&MessageBox);
    }

    void tearDown()
    {
        client.reset();
        capture.reset();
        NetBirdModule::ResetModuleState();
    }
};

// One peer of a status document, in the client's newest shape.
struct PeerEntry {
    QString name;
    QString status;         // "Connected", "Idle", "Connecting"
    QString connectionType; // "P2P", "Relayed", "-"
};

// A "status --json" document: connected when ip is not empty.
inline QByteArray StatusJson(const QString &fqdn, const QString &ip, const QList<PeerEntry> &peers)
{
    QJsonArray details;
    int connected = 0;
    for (const PeerEntry &p : peers) {
        details.append(QJsonObject{{"fqdn", p.name},
                                   {"netbirdIp", "100.92.0.1"},
                                   {"status", p.status},
                                   {"connectionType", p.connectionType},
                                   {"lastStatusUpdate", "2026-10-25T09:12:55+01:00"}});
        connected += p.status == "Connected";
    }
    const QJsonObject root{
        {"peers", QJsonObject{{"total", int(peers.size())}, {"connected", connected}, {"details", details}}},
        {"fqdn", fqdn},
        {"netbirdIp", ip},
        {"cliVersion", "0.77.0"},
        {"daemonVersion", "0.77.0"},
        {"management", QJsonObject{{"url", "https://mgmt.example:443"}}},
        {"signal", QJsonObject{{"url", "https://signal.example:443"}}},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

inline const QStringList StatusArgs{QStringLiteral("status"), QStringLiteral("--json")};

// The number of status queries among the client's calls.
inline int statusQueries(const QList<QStringList> &calls)
{
    return int(std::count(calls.begin(), calls.end(), StatusArgs));
}

// Waits until the window shows the outcome of a status query (the one in
// flight, or the next).
inline bool waitForStatusShown(FEN_Principale &window)
{
    QSignalSpy shown(&window, &FEN_Principale::StatusShown);
    return shown.wait(30000);
}

// Asks the window for a refresh and waits until its outcome is on show.
inline bool refreshAndWait(FEN_Principale &window)
{
    QSignalSpy shown(&window, &FEN_Principale::StatusShown);
    window.PopulateTreePeer();
    return shown.wait(30000);
}
