/*
 * Runs the body on the thread and sends its updates and failures to the object's own thread
 * through queued calls. A mutex-guarded list batches updates, so only one delivery is posted at a
 * time.
 */
#include "WorkerThread.h"

#include <QMetaObject>

WorkerThread::WorkerThread(Body body, QObject *parent) : QThread(parent), m_body(std::move(body)) {}

void WorkerThread::run()
{
    try {
        m_body();
    } catch (...) {
        ReportFailure(std::current_exception());
    }
}

void WorkerThread::AddUserInterfaceUpdate(const QVariantMap &update)
{
    QMutexLocker lock(&m_mutex);
    m_pending.append(update);
    // A delivery already posted will pick this update up, so no second call is queued.
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

void WorkerThread::ReportFailure(std::exception_ptr failure)
{
    QMetaObject::invokeMethod(this, [this, failure] { emit Failed(failure); }, Qt::QueuedConnection);
}

void WorkerThread::deliver()
{
    QList<QVariantMap> updates;
    {
        QMutexLocker lock(&m_mutex);
        updates.swap(m_pending);
        m_deliveryPosted = false;
    }
    if (!updates.isEmpty())
        emit UserInterfaceUpdate(updates);
}
