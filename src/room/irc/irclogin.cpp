#include "room/irc/irclogin.h"

#include <QHostAddress>

namespace {

constexpr int kChunkBytes = 400;

// A host name as servers are told apart: case folded, without the root's final dot.
QString hostKey(const QString &host)
{
    QString key = host.trimmed().toCaseFolded();
    if (key.endsWith(u'.'))
        key.chop(1);
    return key;
}

} // namespace

QList<QByteArray> IrcLogin::plainChunks() const
{
    const QByteArray user = account.toUtf8();
    const QByteArray message = (user + '\0' + user + '\0' + password.toUtf8()).toBase64();
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < message.size(); at += kChunkBytes)
        chunks.append(message.mid(at, kChunkBytes));
    if (chunks.isEmpty() || chunks.last().size() == kChunkBytes)
        chunks.append(QByteArrayLiteral("+"));
    return chunks;
}

bool IrcLogin::belongsTo(const QString &to) const
{
    const QString own = hostKey(host);
    return !isEmpty() && !own.isEmpty() && own == hostKey(to);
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
