/*
 * Decides whether a lost link is tried again, and carries unsent room messages over to the next
 * entry. keepUnsent() collects them, scheduleAfter() starts the retry timer or gives up, and
 * entered() sends them once the room is reached. Giving up goes through stop(), which also drops
 * the kept lines and says so in the pane.
 */
#include "room/irc/ircreconnect.h"

#include "room/irc/irclink.h"

bool IrcReconnect::isWorthResending(const QByteArray &line)
{
    // PRIVMSG <target> :… where the target is a channel: a channel's name starts with one of
    // these whatever the server's CHANTYPES, and a nickname never does.
    static const QByteArray command = QByteArrayLiteral("PRIVMSG ");
    // The size check keeps at() inside the line when nothing follows the command.
    return line.startsWith(command) && line.size() > command.size()
        && QByteArrayLiteral("#&+!").contains(line.at(command.size()));
}

IrcReconnect::IrcReconnect(IrcLink &link, std::function<quint32(quint32)> random, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_policy(std::move(random))
{
    m_retryTimer.setSingleShot(true);
    m_heldTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &IrcReconnect::due);
    connect(&m_heldTimer, &QTimer::timeout, this, [this] { m_policy.reset(); });
}

void IrcReconnect::newEntry()
{
    // Must come before the new entry begins, so that lines kept from the earlier one are reported
    // as given up and not sent into the new room.
    stop();
    m_policy.reset();
    m_mayRetry = false;
}

void IrcReconnect::keepUnsent(const QList<QByteArray> &lines)
{
    for (const QByteArray &line : lines) {
        if (isWorthResending(line))
            m_unsent.append(line);
    }
}

bool IrcReconnect::scheduleAfter(const IrcEnd &end)
{
    if (!m_mayRetry || !end.isLostLink()) {
        stop();
        return false;
    }
    // The count is not reset here, so further losses end here too until newEntry() or a long
    // enough stay resets the policy.
    if (m_policy.isExhausted()) {
        stop();
        emit paneLine(IrcPaneLine::error(tr("The last %n attempt(s) in a row to come back all failed, so no more "
                                            "are made. Enter the room again once the server is back.",
                                            nullptr, m_policy.attempts())));
        return false;
    }
    const int ms = m_policy.nextDelayMs();
    m_retryTimer.start(ms);
    // Rounds to the nearest second: 2499 ms is shown as 2 s, 2500 ms as 3 s.
    emit paneLine(IrcPaneLine::info(tr("Link lost; trying again in %1 s.").arg((ms + 500) / 1000)));
    emit scheduled(ms);
    return true;
}

bool IrcReconnect::stop()
{
    // Read before the timer is stopped, as it is inactive afterwards and the caller would always
    // get false.
    const bool waiting = m_retryTimer.isActive();
    m_retryTimer.stop();
    if (!m_unsent.isEmpty()) {
        emit paneLine(IrcPaneLine::error(tr("%n line(s) that had not left when the link was lost will not be sent.",
                                            nullptr, int(m_unsent.size()))));
        m_unsent.clear();
    }
    return waiting;
}

void IrcReconnect::entered(int heldMs)
{
    m_heldTimer.start(heldMs);
    if (m_unsent.isEmpty())
        return;
    // Emptied before sending, so lines handed to keepUnsent() meanwhile join a fresh list and not
    // the one being walked.
    const QList<QByteArray> lines = std::exchange(m_unsent, {});
    int sent = 0;
    // Counts only the lines the link accepted, so the number shown can be lower than the number
    // kept.
    for (const QByteArray &line : lines)
        sent += m_link.sendComposed(line) ? 1 : 0;
    emit paneLine(IrcPaneLine::info(
        tr("%n line(s) that had not left when the link was lost were sent again.", nullptr, sent)));
}
