#pragma once
#include <QString>
#include <functional>

// Shows one text to the user in a modal box (no title or buttons of our own),
// and returns when the user has closed it. Tests install a handler that
// captures the text instead of showing a box.
void MessageBox(const QString &text);

using MessageBoxHandler = std::function<void(const QString &)>;
// Replaces the box (tests); an empty handler brings the real box back.
void SetMessageBoxHandler(MessageBoxHandler handler);
