/*
 * Sends game data to the room or to one participant and follows what becomes of it. send() notes
 * each item in m_delivery before handing it to the commands; PING lines made from the tokens of
 * m_delivery, and the PONGs that answer them, settle which data a later refusal can still concern.
 * Separately, followRoomModes() keeps m_blocked in step with the room's modes, and send() consults
 * it for data meant for the whole room.
 */
#include "room/irc/ircroomgamedata.h"

#include "room/data/chatcodes.h"
#include "room/irc/irccommands.h"
#include "room/irc/irclink.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircroommodes.h"
#include "room/irc/ircroster.h"
#include "room/irc/ircsendrefusal.h"
#include "room/irc/ircserverfeatures.h"

IrcRoomGameData::IrcRoomGameData(IrcLink &link, const IrcRoster &roster, const IrcServerFeatures &features,
                                 const IrcRoomModes &modes, IrcCommands &commands, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_roster(roster)
    , m_features(features)
    , m_modes(modes)
    , m_commands(commands)
{
}

QString IrcRoomGameData::blockedReason() const
{
    if (!m_blocked)
        return {};
    return tr("Moves cannot pass: %1 blocks game data (mode %2). An operator of the room can allow "
              "them with /mode %1 %3; or choose another room.")
        .arg(m_roster.channel(), IrcRoomModes::setting(IrcRoomModes::NoCtcp),
             IrcRoomModes::lifting(IrcRoomModes::NoCtcp));
}

bool IrcRoomGameData::send(qint32 recipient, const DataValue &value)
{
    const bool toRoom = recipient == ParticipantRef::WholeRoom;
    // Only data for the whole room is stopped here; data for one participant is still tried while
    // the room blocks CTCP.
    if (toRoom && m_blocked)
        return false;
    QString target = m_roster.channel();
    if (!toRoom) {
        if (const std::optional<IrcRoster::Participant> p = m_roster.participant(recipient))
            target = p->nick;
    }
    // Known before the line can leave: the PING that checks it follows once the queue has drained.
    m_delivery.sent(m_features.fold(target), recipient, value);
    if (!m_commands.sendData(recipient, value)) {
        // Takes back the entry made just above, so that a later refusal for this target is not
        // matched with data that was never sent.
        m_delivery.withdrawLast();
        return false;
    }
    return true;
}

void IrcRoomGameData::askRoomModes()
{
    // Outside the pace, and after what entering sends (the request for the board): a server that
    // charges each command some time before it reads the next would otherwise hold that request
    // back behind this one.
    m_link.sendOutsidePace(QStringLiteral("MODE"), {m_roster.channel()});
}

// False as well while the roster does not hold our own entry.
bool IrcRoomGameData::isOperator() const
{
    const std::optional<IrcRoster::Participant> own = m_roster.participant(m_roster.ownId());
    if (!own)
        return false;
    // Operators and every rank PREFIX lists before them.
    const QString symbols = m_features.prefixSymbols();
    // Modes and symbols are parallel lists, highest rank first. With modes "qaohv" and symbols
    // "~&@%+", 'o' is at 2: '&' at 1 counts as operator, '%' at 3 does not.
    const qsizetype op = m_features.prefixModes().indexOf(u'o');
    if (op < 0)
        return own->prefixes.contains(u'@');
    for (QChar symbol : own->prefixes) {
        const qsizetype rank = symbols.indexOf(symbol);
        // A prefix the server did not list has rank -1 and must not pass as the highest rank.
        if (rank >= 0 && rank <= op)
            return true;
    }
    return false;
}

void IrcRoomGameData::followRoomModes()
{
    const bool blocks = m_modes.blocksCtcp();
    if (blocks && !m_liftSent && isOperator()) {
        // Once per stay: an operator who sets the block again means it, and two copies would fight.
        m_liftSent = true;
        const QString lift = IrcRoomModes::lifting(IrcRoomModes::NoCtcp);
        m_link.send(QStringLiteral("MODE"), {m_roster.channel(), lift});
        emit paneLine(IrcPaneLine::info(
            tr("%1 blocked game data (mode %2), so no move could pass. As an operator of the room you "
               "lifted the block (mode %3).")
                .arg(m_roster.channel(), IrcRoomModes::setting(IrcRoomModes::NoCtcp), lift)));
        // Leaves m_blocked as it was: the state changes only when a later call finds the modes
        // changed. If the block is still there by then, m_liftSent sends that call on to the
        // report below.
        return;
    }
    if (blocks == m_blocked)
        return;
    // Set before blockedReason() is asked, which returns an empty sentence while m_blocked is
    // false, and before the signals, so that their receivers read the new state from isBlocked().
    m_blocked = blocks;
    if (blocks)
        emit paneLine(IrcPaneLine::error(blockedReason()));
    else
        emit paneLine(IrcPaneLine::info(tr("Moves can pass in %1 again.").arg(m_roster.channel())));
    emit blockedChanged(blocks);
}

QByteArray IrcRoomGameData::deliveryCheckLine()
{
    const std::optional<QString> token = m_delivery.markerToken();
    // An empty array means that no check is due and nothing needs to be written.
    return token ? composeIrcLine(QStringLiteral("PING"), {}, *token).line : QByteArray();
}

QByteArray IrcRoomGameData::lineBeforeWriting(const QByteArray &line)
{
    // "PRIVMSG <target> :<text>" or "NOTICE <target> :<text>", as composeIrcLine wrote it.
    static const QByteArray privmsg = QByteArrayLiteral("PRIVMSG ");
    static const QByteArray notice = QByteArrayLiteral("NOTICE ");
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the D and
    // A of DATA would become part of the character code.
    static const QByteArray gameData = QByteArrayLiteral(" :\x01" "DATA ");
    // The two commands differ in length, so start also tells them apart below: 8 is PRIVMSG, 7 is
    // NOTICE.
    const qsizetype start = line.startsWith(privmsg) ? privmsg.size() : line.startsWith(notice) ? notice.size() : -1;
    if (start < 0)
        return {};
    const qsizetype end = line.indexOf(' ', start);
    if (end < 0)
        return {};
    // For "PRIVMSG #room :hi" start is 8 and end is 13, which gives "#room". It is folded as in
    // send(), so that both name the target alike.
    const QString target = m_features.fold(QString::fromUtf8(line.mid(start, end - start)));
    // The comparison starts at the space after the target, which is the first character of
    // gameData. A NOTICE never counts as data.
    const bool data = start == privmsg.size() && line.mid(end, gameData.size()) == gameData;
    const std::optional<QString> token = m_delivery.writing(target, data);
    return token ? composeIrcLine(QStringLiteral("PING"), {}, *token).line : QByteArray();
}

void IrcRoomGameData::handlePong(const IrcMessage &m)
{
    // The token is the last parameter, since a server may put its own name before it.
    m_delivery.confirmed(m.params.isEmpty() ? QString() : m.params.last());
}

bool IrcRoomGameData::handleRefusal(const IrcMessage &m)
{
    std::optional<IrcSendRefusal> refusal = IrcSendRefusal::fromNumeric(m);
    if (!refusal)
        return false;
    // A refusal that matches no pending data, such as one of ordinary text, is left to the caller
    // by returning false.
    const std::optional<IrcDataDelivery::Pending> refusedData = m_delivery.refused(m_features.fold(refusal->target));
    if (!refusedData)
        return false;
    // The numeric alone says only that the room refuses; the known modes narrow it down to CTCP.
    // This has to precede sentence(), which words the reason.
    if (refusal->reason == Irc::SendRefusal::RoomRefuses && m_roster.isOurChannel(refusal->target)
        && m_modes.blocksCtcp())
        refusal->reason = Irc::SendRefusal::RoomRefusesCtcp;
    const QString reason = refusal->sentence();
    emit paneLine(IrcPaneLine::error(tr("The server did not pass game data on: %1.").arg(reason)));
    emit refused(refusedData->recipient, refusedData->value, reason);
    return true;
}

// Emits nothing itself and resets m_liftSent, so that the block may be lifted once more in the
// next stay.
bool IrcRoomGameData::clear()
{
    m_delivery.clear();
    m_liftSent = false;
    return std::exchange(m_blocked, false);
}
