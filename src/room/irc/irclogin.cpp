/*
 * Splits a login into the pieces sent while registering, and holds the two checks, on the server's
 * name and on the kind of link, that a caller makes before sending them.
 */
#include "room/irc/irclogin.h"

#include "room/irc/roomidentity.h"

#include <QHostAddress>

namespace {

constexpr int kChunkBytes = 400;

} // namespace

QList<QByteArray> IrcLogin::plainChunks() const
{
    const QByteArray user = account.toUtf8();
    const QByteArray message = (user + '\0' + user + '\0' + password.toUtf8()).toBase64();
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < message.size(); at += kChunkBytes)
        chunks.append(message.mid(at, kChunkBytes));
    // 298 to 300 bytes make exactly 400 in base64, so "+" must follow to mark the end; 301 make
    // 404, and the last piece of 4 ends it.
    if (chunks.isEmpty() || chunks.last().size() == kChunkBytes)
        chunks.append(QByteArrayLiteral("+"));
    return chunks;
}

bool IrcLogin::belongsTo(const QString &to) const
{
    // Without the emptiness test, two hosts that both come out empty would match.
    const QString own = RoomIdentity::networkOf(host);
    return !isEmpty() && !own.isEmpty() && own == RoomIdentity::networkOf(to);
}

IrcLogin IrcLogin::givenFor(const QString &to) const
{
    IrcLogin login = *this;
    login.host = to;
    return login;
}

bool IrcLogin::maySendPassword(const QString &host, bool tls)
{
    if (tls)
        return true;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
