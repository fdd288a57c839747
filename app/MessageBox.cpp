#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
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

void MessageBox(const QString &text)
{
    if (handler()) {
        handler()(text);
        return;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
