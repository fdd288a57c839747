/*
 * Turns a captured exception into text for the user and shows it. DescribeException rethrows the
 * exception to recover a std::exception's type and message. ReportException shows that text in a
 * message box and logs a warning if the box itself throws. RunGuarded calls a body and reports
 * whatever it throws.
 */
#include "ExceptionBoundary.h"

#include "MessageBox.h"

#include <QDebug>
#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#endif

namespace {

QString typeName(const std::type_info &type)
{
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle hands back memory to be freed with std::free. A nonzero status or a null
    // result falls back to the raw type name.
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
#endif
    return QString::fromUtf8(type.name());
}

} // namespace

QString DescribeException(std::exception_ptr failure)
{
    const QString prefix = QStringLiteral("Erreur inattendue : ");
    try {
        // A null failure is never rethrown and falls through to the "exception inconnue" text
        // below.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        const QString what = QString::fromUtf8(e.what());
        const QString name = typeName(typeid(e));
        // An exception without a message (the store's IOException) is named by its type.
        return what.isEmpty() ? prefix + name : prefix + name + QStringLiteral(" : ") + what;
    } catch (...) {
        // An exception not derived from std::exception has no message or type name that can be
        // read here.
        return prefix + QStringLiteral("exception inconnue");
    }
    return prefix + QStringLiteral("exception inconnue");
}

void ReportException(std::exception_ptr failure) noexcept
{
    try {
        MessageBox(DescribeException(failure));
    } catch (...) {
        // The box itself failed: nothing is left to show it with.
        qWarning("KYPVPN: an error could not be shown");
    }
}

bool RunGuarded(const std::function<void()> &body) noexcept
{
    try {
        body();
        return true;
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}
