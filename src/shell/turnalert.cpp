#include "shell/turnalert.h"

#include "shell/desktopnotifier.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

TurnAlert::TurnAlert(QWidget *window, DesktopNotifier *notifier, QObject *parent)
    : QObject(parent)
    , markUrgent([](QWidget *w) { QApplication::alert(w); })
    , m_window(window)
    , m_notifier(notifier)
{
    window->installEventFilter(this);
}

void TurnAlert::moveArrived(const QString &alias, const QString &piece)
{
    if (!m_window || m_window->isActiveWindow())
        return;
    markUrgent(m_window);
    m_notifier->show(alias.isEmpty() ? tr("Your opponent moved %1").arg(piece)
                                     : tr("%1 moved %2").arg(alias, piece));
}

bool TurnAlert::eventFilter(QObject *watched, QEvent *event)
{
    // The player is back: the notification has said what it had to say. (The window's urgency
    // ends by itself when it is activated.)
    if (watched == m_window && event->type() == QEvent::ActivationChange && m_window->isActiveWindow())
        m_notifier->close();
    return QObject::eventFilter(watched, event);
}
