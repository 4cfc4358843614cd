#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DesktopNotifier;
class QWidget;

// Tells a player whose window lies in the background that the other player has moved: the
// window is marked urgent (the taskbar shows it) and one desktop notification says who moved
// which piece. A newer move replaces the notification; activating the window takes it away.
// Nothing happens while the window is the active one.
//
// @code
//   auto *alert = new TurnAlert(window, notifier, window);
//   alert->moveArrived("Opal", "white 7"); // "Opal moved white 7", if the window is not active
// @endcode
class TurnAlert : public QObject
{
    Q_OBJECT
public:
    TurnAlert(QWidget *window, DesktopNotifier *notifier, QObject *parent = nullptr);

    // A move from another member was applied to our board. The alias may be empty when the
    // member is not known by name.
    void moveArrived(const QString &alias, const QString &piece);

    // How the window is marked urgent: QApplication::alert until the window is activated.
    std::function<void(QWidget *window)> markUrgent;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    DesktopNotifier *m_notifier;
};
