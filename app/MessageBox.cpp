/*
 * Shows a plain-text modal box titled with the application name, unless an installed handler takes
 * the text instead.
 */
#include "MessageBox.h"

#include "DesktopServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {
// As a function-local static, the handler is built on first use, whatever order static objects
// start in.
MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}
} // namespace

void SetMessageBoxHandler(MessageBoxHandler h)
{
    handler() = std::move(h);
}

QMessageBox *MakeMessageBox(const QString &text, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(QApplication::applicationName());
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

void MessageBox(const QString &text)
{
    if (handler()) {
        handler()(text);
        return;
    }
    if (Desktop::QuitRequested())
        return;
    // Guarded: the parent window may go while the box is open.
    QPointer<QMessageBox> box = MakeMessageBox(text, QApplication::activeWindow());
    box->exec();
    // The pointer is null when the box went with its parent during exec, and deleting null does
    // nothing.
    delete box;
}
