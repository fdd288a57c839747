#pragma once
#include <QString>
#include <functional>

// <windows.h> makes MessageBox a macro (MessageBoxW): it must not rename ours.
#ifdef MessageBox
#undef MessageBox
#endif

class QMessageBox;
class QWidget;

// Shows one text to the user in a modal box (no title or buttons of our own),
// and returns when the user has closed it. Tests install a handler that
// captures the text instead of showing a box. Nothing is shown once the
// program is quitting.
void MessageBox(const QString &text);

// The box MessageBox shows. The text is plain text whatever it holds: it
// carries peer names, paths and the client's output, never markup.
QMessageBox *MakeMessageBox(const QString &text, QWidget *parent = nullptr);

using MessageBoxHandler = std::function<void(const QString &)>;
// Replaces the box (tests); an empty handler brings the real box back.
void SetMessageBoxHandler(MessageBoxHandler handler);
