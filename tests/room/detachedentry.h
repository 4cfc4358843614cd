#pragma once

// An entry into #Room as anna over a detached link, with the lines it writes and how it failed:
// the parts the session wires, without the session. Lines are handed on as the session does:
// the entry's own first, ISUPPORT to the features, then the refusals.

#include "room/irc/ircentry.h"
#include "room/irc/irclink.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircnumeric.h"
#include "room/irc/ircroster.h"
#include "room/irc/ircserverfeatures.h"

#include <QObject>
#include <QStringList>

struct DetachedEntry
{
    DetachedEntry()
    {
        link.setDetached(true);
        QObject::connect(&link, &IrcLink::connected, &entry, &IrcEntry::linkUp);
        QObject::connect(&link, &IrcLink::written, [this](const QByteArray &bytes) {
            for (const QByteArray &line : bytes.split('\n')) {
                if (!line.trimmed().isEmpty())
                    written << QString::fromUtf8(line.trimmed());
            }
        });
        QObject::connect(&link, &IrcLink::lineReceived, [this](const QByteArray &line) {
            const IrcMessage m = parseIrcLine(line).message;
            if (entry.handle(m))
                return;
            if (m.numeric() == IrcNumeric::RplIsupport)
                features.parse(m.params.mid(1, m.params.size() - 2));
            else
                entry.handleRefusal(m);
        });
        QObject::connect(&entry, &IrcEntry::failed, [this](const IrcEnd &end, bool) { failures << end.reason; });
    }

    void enter()
    {
        const RoomPathResult path = parseRoomPath("//irc.test/#Room");
        entry.setConnecting();
        entry.setRoom(path.path, "anna", {});
        entry.startAttempt(60000);
        link.open(path.path.host, path.path.port, path.path.tls, {});
    }

    void receive(const QString &line) { link.receive(line.toUtf8() + "\r\n"); }

    // The whole entry, with bob and carl in the room.
    void enterRoom()
    {
        enter();
        for (const char *line : {":irc.test 001 anna :Welcome", ":irc.test 376 anna :End of MOTD",
                                 ":anna!~u@h JOIN #Room", ":irc.test 353 anna = #Room :anna @bob carl",
                                 ":irc.test 366 anna #Room :End of NAMES"})
            receive(QString::fromLatin1(line));
    }

    IrcServerFeatures features;
    IrcLink link;
    IrcRoster roster{features};
    IrcEntry entry{link, roster, features};
    QStringList written;
    QList<Irc::EndReason> failures;
};
