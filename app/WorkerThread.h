#pragma once
#include <QList>
#include <QMutex>
#include <QThread>
#include <QVariantMap>
#include <exception>
#include <functional>

// A thread that runs one body and hands its results to the user-interface
// thread as queued updates. The object itself lives on the user-interface
// thread; its signals are raised there.
class WorkerThread : public QThread {
    Q_OBJECT

public:
    using Body = std::function<void()>;
    explicit WorkerThread(Body body, QObject *parent = nullptr);

    // Callable from the worker: queues one update. Updates posted close
    // together may arrive in one delivery, always in the order posted.
    void AddUserInterfaceUpdate(const QVariantMap &update);
    // Callable from the worker: the failure is raised on the user-interface
    // thread, before any update posted after it.
    void ReportFailure(std::exception_ptr failure);

signals:
    void UserInterfaceUpdate(const QList<QVariantMap> &updates);
    void Failed(std::exception_ptr failure);

protected:
    void run() override;

private:
    void deliver();

    Body m_body;
    QMutex m_mutex;
    QList<QVariantMap> m_pending;
    bool m_deliveryPosted = false;
};
