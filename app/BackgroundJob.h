#pragma once
#include <QMetaObject>
#include <QObject>
#include <exception>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

// Runs job(stop) on `thread`, off the window's thread, and hands its answer
// (or the exception it let out) to done(answer, failure) on context's thread.
// When a stop is asked for meanwhile (the owner is going), nothing is handed
// back. The last run's thread, which has handed back its answer, is joined
// first; `thread`'s destruction asks the run in flight to stop and joins it.
template <class Job, class Done>
void StartBackgroundJob(std::jthread &thread, QObject *context, Job job, Done done)
{
    using Answer = std::invoke_result_t<Job &, std::stop_token>;
    if (thread.joinable())
        thread.join();
    thread = std::jthread([context, job = std::move(job), done = std::move(done)](std::stop_token stop) mutable {
        Answer answer{};
        std::exception_ptr failure;
        try {
            answer = job(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done), answer = std::move(answer), failure]() mutable { done(std::move(answer), failure); },
            Qt::QueuedConnection);
    });
}
