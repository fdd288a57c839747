#pragma once
#include "EdgeLocks.h"
#include "NetBirdModule.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>
#include <stop_token>

class DesktopCanvas;
class DesktopCustomButton;
class QAction;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class StatusRefresh;
class WorkerThread;

// The main window: the logo, the state button whose caption tells whether this
// machine is connected, the peer tree, and the row of buttons at the bottom.
// A fixed 736 x 314 window the user cannot resize (the program may, to give
// it back its saved size).
//
// The view is refreshed when the window opens, every 15 s, when it comes back
// from being minimised, when the pointer leaves the logo, after the
// configuration dialog and after a connect/disconnect. The window never waits
// for the client: the status query runs on a thread of its own, and
// connecting and disconnecting on a worker thread, started from the state
// button's context menu or with Ctrl+D.
class FEN_Principale : public QWidget {
    Q_OBJECT

public:
    static constexpr int LayoutWidth = 736;
    static constexpr int LayoutHeight = 314;

    FEN_Principale();
    ~FEN_Principale() override;

    // The main window that exists, or else a new one, shown.
    static FEN_Principale *Instance();

    QSize minimumSizeHint() const override; // the layout size
    void setVisible(bool visible) override; // the first show opens the window

    // Controls.
    DesktopCanvas *IMG_LogoKYPVPN() const { return m_IMG_LogoKYPVPN; }
    QTreeWidget *TREE_Peers() const { return m_TREE_Peers; }
    QPushButton *BTN_InfoConnect() const { return m_BTN_InfoConnect; }
    QPushButton *BTN_Quitter() const { return m_BTN_Quitter; }
    QTimer *TIMER_UpdateStatut() const { return m_TIMER_UpdateStatut; }
    QPushButton *BTN_About() const { return m_BTN_About; }
    WorkerThread *THR_DecoReco() const { return m_THR_DecoReco; }
    QPushButton *BTN_Configuration() const { return m_BTN_Configuration; }
    DesktopCustomButton *BTN_Updater() const { return m_BTN_Updater; }
    DesktopCustomButton *BTN_RunGUI() const { return m_BTN_RunGUI; }
    // The command that starts the connect/disconnect worker (context menu of
    // the state button, Ctrl+D).
    QAction *ConnectDisconnectAction() const { return m_connectDisconnect; }

    // Assigned but not shown: the window keeps the platform's background.
    QColor BackgroundColor() const { return m_backgroundColor; }
    bool HasBackgroundColor() const { return false; }

    // Handlers, named after the control and the event.
    void IMG_LogoKYPVPN_Opening();
    void IMG_LogoKYPVPN_MouseExit();
    void TREE_Peers_NodeDoubleClick(QTreeWidgetItem *node);
    void BTN_InfoConnect_Pressed();
    void BTN_Quitter_Pressed();
    void TIMER_UpdateStatut_Action();
    void BTN_About_Pressed();
    void THR_DecoReco_Run();
    void THR_DecoReco_UserInterfaceUpdate(const QList<QVariantMap> &updates);
    void BTN_Configuration_Pressed();
    void BTN_Updater_Opening();
    void BTN_Updater_Pressed();
    void BTN_RunGUI_Opening();
    void BTN_RunGUI_Pressed();
    void Event_Opening();
    void Event_Paint();
    void Event_Restored();
    void Event_Moved();
    void Event_Resized();

    void DrawLogoKYP();
    void NBStartOrStop();
    // Asks for a status query; its answer reaches the caption and the tree
    // through ShowStatus. One query runs at a time: a request made meanwhile
    // brings exactly one more after it.
    void PopulateTreePeer();
    // The caption and the tree for one query's outcome.
    void ShowStatus(bool loaded, const NetBirdModule::NBState &state);

    // The status query that PopulateTreePeer runs (NetBirdModule::NBStatus);
    // benchmarks hand it a document already at hand instead of a client run.
    void setStatusQuery(std::function<bool(std::stop_token)> query);
    bool IsRefreshing() const;

    bool IsWorking() const { return m_working; }
    // The pause of the worker after its command (500 ms); tests shorten it.
    void setWorkerPauseMs(int ms) { m_workerPauseMs = ms; }

signals:
    // The worker's end has been handled: the window is unlocked and its
    // refresh asked for.
    void WorkerEnded();
    // A status query's outcome is on show.
    void StatusShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _Layout();
    void CreateControls();
    void BindEvents();
    void Launch(const QString &programName, const QString &missingMessage);
    void ApplyBoundsOnceFrameKnown();

    DesktopCanvas *m_IMG_LogoKYPVPN = nullptr;
    QTreeWidget *m_TREE_Peers = nullptr;
    QPushButton *m_BTN_InfoConnect = nullptr;
    QPushButton *m_BTN_Quitter = nullptr;
    QTimer *m_TIMER_UpdateStatut = nullptr;
    QPushButton *m_BTN_About = nullptr;
    WorkerThread *m_THR_DecoReco = nullptr;
    QPushButton *m_BTN_Configuration = nullptr;
    DesktopCustomButton *m_BTN_Updater = nullptr;
    DesktopCustomButton *m_BTN_RunGUI = nullptr;
    QAction *m_connectDisconnect = nullptr;

    EdgeLocks m_edgeLocks{QSize(LayoutWidth, LayoutHeight)};
    QColor m_backgroundColor;
    bool m_opened = false;      // Event_Opening has run
    bool m_savesBounds = false; // exposed once: every move and resize is saved
    // The bounds restored at the opening, while the frame's share of their
    // size is not known.
    std::optional<QRect> m_boundsAwaitingFrame;
    bool m_statusShown = false;     // a status query's outcome has been shown
    bool m_working = false;
    int m_workerPauseMs = 500;
    StatusRefresh *m_refresh = nullptr;
    // Asked to stop when the window goes: the clients it waits for are let go.
    std::stop_source m_stop;

    static QPointer<FEN_Principale> s_instance;
};
