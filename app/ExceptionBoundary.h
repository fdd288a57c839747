#pragma once
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Exceptions never cross Qt's event loop. Every handler the program connects
// runs inside RunGuarded; what a handler lets out is shown to the user in one
// message box and the program goes on (the failed handler has simply ended).

// "Erreur inattendue : " + the exception's type and message.
QString DescribeException(std::exception_ptr failure);

// Shows DescribeException(failure) in a message box. Never throws.
void ReportException(std::exception_ptr failure) noexcept;

// Runs body; an exception leaving it is reported. Answers true when none did.
bool RunGuarded(const std::function<void()> &body) noexcept;

// Wraps a handler for connect(): the call runs inside RunGuarded. The handler
// takes either all of the signal's arguments or none of them.
template <typename F>
auto Guarded(F handler)
{
    return [handler = std::move(handler)](auto &&...args) {
        RunGuarded([&] {
            if constexpr (std::is_invocable_v<const F &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else // kept dependent, so that it is compiled only when chosen (clang checks it otherwise)
                [](const auto &h) { h(); }(handler);
        });
    };
}
