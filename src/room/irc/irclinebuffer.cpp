/*
 * Gathers bytes arriving in chunks of any size into lines ending in LF, queued without their line
 * ending for takeLine(). A line over the limit is skipped up to its LF and counted once.
 */
#include "room/irc/irclinebuffer.h"

IrcLineBuffer::IrcLineBuffer(int maxLineBytes)
    : m_maxLineBytes(maxLineBytes)
{
}

void IrcLineBuffer::append(const QByteArray &bytes)
{
    int pos = 0;
    while (pos < bytes.size()) {
        const int lf = bytes.indexOf('\n', pos);
        const int end = lf < 0 ? bytes.size() : lf;
        if (!m_discarding) {
            if (m_partial.size() + (end - pos) > m_maxLineBytes + 1) { // +1: a CR before the LF
                m_partial.clear();
                m_discarding = true;
                ++m_discarded;
            } else {
                m_partial.append(bytes.constData() + pos, end - pos);
            }
        }
        if (lf < 0)
            break;
        if (!m_discarding) {
            if (m_partial.endsWith('\r'))
                m_partial.chop(1);
            // With a limit of 510, 511 bytes pass the check above in case the last is a CR;
            // without one, the line is still too long here.
            if (m_partial.size() > m_maxLineBytes) {
                ++m_discarded;
            } else {
                m_lines.enqueue(m_partial);
            }
        }
        m_partial.clear();
        m_discarding = false;
        pos = lf + 1;
    }
}

std::optional<QByteArray> IrcLineBuffer::takeLine()
{
    if (m_lines.isEmpty())
        return std::nullopt;
    return m_lines.dequeue();
}

void IrcLineBuffer::clear()
{
    m_partial.clear();
    m_lines.clear();
    // The count of discarded lines is kept.
    m_discarding = false;
}
