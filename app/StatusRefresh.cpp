/*
 * Serializes status queries: Request starts one unless a run is in flight, and then only marks
 * m_again, so any number of requests during a run yield exactly one follow-up run.
 */
#include "StatusRefresh.h"

#include "BackgroundJob.h"

StatusRefresh::StatusRefresh(QObject *parent) : QObject(parent) {}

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
    StartBackgroundJob(
        m_thread, this,
        [query = m_query](std::stop_token stop) {
            // The module state is read on the job's thread only after a loaded query; otherwise
            // the second member stays default-constructed.
            std::pair<bool, NetBirdModule::NBState> outcome{query(stop), {}};
            if (outcome.first)
                outcome.second = NetBirdModule::State();
            return outcome;
        },
        [this](std::pair<bool, NetBirdModule::NBState> outcome, std::exception_ptr failure) {
            m_running = false;
            if (failure)
                emit Failed(failure);
            else
                emit Finished(outcome.first, outcome.second);
            if (m_again && !m_running)
                start();
        });
}
