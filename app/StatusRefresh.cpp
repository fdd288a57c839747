#include "StatusRefresh.h"

#include <QMetaObject>

StatusRefresh::StatusRefresh(QObject *parent) : QObject(parent) {}

StatusRefresh::~StatusRefresh()
{
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
    // What the thread posted on its way out goes with this object.
}

void StatusRefresh::Request()
{
    if (m_running) {
        m_again = true;
        return;
    }
    start();
}

void StatusRefresh::start()
{
    m_running = true;
    m_again = false;
    if (m_thread.joinable())
        m_thread.join(); // the last query's thread has posted its end: it is returning
    m_thread = std::jthread([this, query = m_query](std::stop_token stop) {
        bool loaded = false;
        NetBirdModule::NBState state;
        std::exception_ptr failure;
        try {
            loaded = query(stop);
            if (loaded)
                state = NetBirdModule::State();
        } catch (...) {
            failure = std::current_exception();
        }
        if (stop.stop_requested())
            return; // nobody waits for it any more
        QMetaObject::invokeMethod(
            this, [this, loaded, state = std::move(state), failure] { ended(loaded, state, failure); },
            Qt::QueuedConnection);
    });
}

void StatusRefresh::ended(bool loaded, const NetBirdModule::NBState &state, std::exception_ptr failure)
{
    m_running = false;
    if (failure)
        emit Failed(failure);
    else
        emit Finished(loaded, state);
    if (m_again && !m_running)
        start();
}
