// Connecting and disconnecting: the client's command runs on a worker thread
// while the window shows the wait cursor with its state button, quit button
// and peer tree disabled.
#include "FEN_Principale.h"

#include "NetBirdModule.h"
#include "WorkerThread.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <condition_variable>
#include <mutex>

void FEN_Principale::NBStartOrStop()
{
    // The shortcut stays reachable while the controls are disabled: one
    // worker at a time.
    if (m_working)
        return;
    m_working = true;
    setCursor(Qt::WaitCursor);
    m_BTN_InfoConnect->setEnabled(false);
    m_BTN_Quitter->setEnabled(false);
    m_TREE_Peers->setEnabled(false);
    m_connectDisconnect->setEnabled(false);
    // The last run posted its end just before returning: let it return, or
    // start() would do nothing and leave the window locked.
    m_THR_DecoReco->wait();
    m_THR_DecoReco->start();
}

namespace {

// Sleeps ms milliseconds, or less when a stop is asked for meanwhile.
void pause(int ms, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
}

} // namespace

// Runs on the worker thread: touches no widget. When the window goes, its
// stop request lets the client run on by itself and ends this at once.
void FEN_Principale::THR_DecoReco_Run()
{
    const std::stop_token stop = m_stop.get_token();
    try {
        NetBirdModule::NBStatus(stop);
        // -1 (never loaded) counts as connected: disconnecting is the safe guess.
        if (NetBirdModule::Connected() != 0)
            NetBirdModule::NBStop(stop);
        else
            NetBirdModule::NBStart(stop);
        if (m_workerPauseMs > 0)
            pause(m_workerPauseMs, stop);
    } catch (...) {
        // Reported on the user-interface thread; the end is still posted so
        // that the window is unlocked.
        m_THR_DecoReco->ReportFailure(std::current_exception());
    }
    m_THR_DecoReco->AddUserInterfaceUpdate({{QStringLiteral("LeRes"), true}});
    m_THR_DecoReco->AddUserInterfaceUpdate({{QStringLiteral("KYPTermine"), true}});
}

void FEN_Principale::THR_DecoReco_UserInterfaceUpdate(const QList<QVariantMap> &updates)
{
    for (const QVariantMap &update : updates) {
        if (!update.contains(QStringLiteral("KYPTermine")))
            continue;
        setCursor(Qt::ArrowCursor);
        m_BTN_InfoConnect->setEnabled(true);
        m_BTN_Quitter->setEnabled(true);
        m_TREE_Peers->setEnabled(true);
        m_connectDisconnect->setEnabled(true);
        m_working = false;
        PopulateTreePeer();
        repaint();
    }
}
