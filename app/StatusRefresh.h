#pragma once
#include "NetBirdModule.h"

#include <QObject>
#include <functional>
#include <stop_token>
#include <thread>

// Runs the client's status query off the window's thread, one at a time, and
// hands the outcome back on the thread that owns this object. A request that
// comes while a query runs asks for exactly one more after it: never lost,
// never piled up.
class StatusRefresh : public QObject {
    Q_OBJECT

public:
    // The query: true when the status loaded (and was published).
    using Query = std::function<bool(std::stop_token)>;

    explicit StatusRefresh(QObject *parent = nullptr);

    void setQuery(Query query) { m_query = std::move(query); }

    void Request();
    bool IsRunning() const { return m_running; }

signals:
    // loaded: the query's answer; state: the module's state right after it
    // (what the caption and the tree are made from).
    void Finished(bool loaded, const NetBirdModule::NBState &state);
    // The query let out an exception (the client was never located...).
    void Failed(std::exception_ptr failure);

private:
    void start();

    Query m_query = [](std::stop_token stop) { return NetBirdModule::NBStatus(std::move(stop)); };
    // Its destruction, with this object, asks the query in flight to stop (its
    // client is killed: it only reads) and joins the thread, which returns
    // within milliseconds; an answer already posted is dropped with the
    // object. The run holds its own copy of the query.
    std::jthread m_thread;
    bool m_running = false;
    bool m_again = false;
};
