/*
 * Puts a session's link in detached mode, feeds it server bytes and relays what it writes.
 */
#include "room/irc/ircsessionseam.h"

#include "room/irc/ircsession.h"

IrcSessionSeam::IrcSessionSeam(IrcSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_session.m_link.setDetached(true);
    connect(&m_session.m_link, &IrcLink::written, this, &IrcSessionSeam::written);
}

void IrcSessionSeam::receive(const QByteArray &bytes)
{
    // Bytes already ending in a line feed pass unchanged.
    m_session.m_link.receive(bytes.endsWith('\n') ? bytes : bytes + "\r\n");
}
