#pragma once
#include <functional>

class QWidget;

// Calls opening once, the first time widget is shown: the "Opening" of a
// control (later shows, a restore from the task bar included, do not call it
// again). The main window opens before its first show (FEN_Principale::setVisible).
void OnFirstShow(QWidget *widget, std::function<void()> opening);
