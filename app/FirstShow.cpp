/*
 * Installs a one-shot event filter, owned by the widget, that runs a callback on the widget's
 * first Show event.
 */
#include "FirstShow.h"

#include <QEvent>
#include <QWidget>

namespace {

class FirstShowWatch : public QObject {
public:
    FirstShowWatch(QWidget *widget, std::function<void()> opening)
        : QObject(widget), m_opening(std::move(opening))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            // The filter is detached before the callback runs, so a show caused inside the
            // callback cannot call it again; returning false lets every event through.
            watched->removeEventFilter(this);
            deleteLater();
            m_opening();
        }
        return false;
    }

private:
    std::function<void()> m_opening;
};

} // namespace

void OnFirstShow(QWidget *widget, std::function<void()> opening)
{
    new FirstShowWatch(widget, std::move(opening));
}
