#pragma once

#include <QByteArray>
#include <QQueue>

#include <optional>

// Cuts the byte stream from a server into lines. Lines end with LF; a CR before the LF is
// dropped. A line longer than maxLineBytes is thrown away whole, so the buffer never holds more
// than one line's worth of bytes plus the lines of the last chunk appended.
//
// @code
//   buffer.append(socket->read(4096));
//   while (auto line = buffer.takeLine())
//       handle(*line);
// @endcode
class IrcLineBuffer
{
public:
    explicit IrcLineBuffer(int maxLineBytes);

    void append(const QByteArray &bytes);
    std::optional<QByteArray> takeLine();
    bool hasLine() const { return !m_lines.isEmpty(); }
    void clear();

    int discardedLines() const { return m_discarded; }
    int pendingBytes() const { return m_partial.size(); }

private:
    int m_maxLineBytes;
    QByteArray m_partial;
    bool m_discarding = false;
    int m_discarded = 0;
    QQueue<QByteArray> m_lines;
};
