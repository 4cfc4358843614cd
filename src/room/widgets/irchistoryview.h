#pragma once

#include "room/irc/ircpanetext.h"

#include <QList>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>

// The conversation as the pane shows it. Lines reach the document together, just before the
// window paints them (or, when it does not paint, a moment later): a burst of them (entering a
// room) is laid out once, and never in the middle of the entry, where the server's next reply
// would wait behind the layout. Whoever reads the conversation sees them at once.
//
// @code
//   auto *history = new IrcHistoryView;
//   history->append(IrcPaneText::of(line, "12:00 "));   // shown at the window's next paint
//   history->conversation();                            // includes it already
// @endcode
class IrcHistoryView : public QTextBrowser
{
    Q_OBJECT
public:
    // The longest the conversation grows, in lines; the oldest go first.
    static constexpr int kMaxLines = 2000;
    // How long a line waits at most for the window to paint it.
    static constexpr int kWaitForPaintMs = 50;

    explicit IrcHistoryView(QWidget *parent = nullptr);

    void append(const IrcPaneText &line);
    // The conversation as plain text, one line per entry, the waiting lines included.
    QString conversation() const;
    void clearConversation();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showWaitingLines() const;

    mutable QList<IrcPaneText> m_waiting;
    QTimer m_waitTimer;
    QPointer<QWidget> m_paintedWindow; // the window whose paints take the waiting lines in first
};
