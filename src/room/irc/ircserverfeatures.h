#pragma once

#include "room/irc/roomidentity.h"

#include <QString>
#include <QStringList>

// What a server announced in its ISUPPORT (005) lines, with the RFC defaults until it does.
//
// @code
//   features.parse({"PREFIX=(qaohv)~&@%+", "CHANTYPES=#&", "CASEMAPPING=ascii"});
//   features.splitNameEntry("@+alice!a@host");   // {"@+", "alice"}
//   features.sameNick("Alice", "ALICE");          // true
// @endcode
class IrcServerFeatures
{
public:
    using CaseMapping = ::CaseMapping;

    struct NameEntry
    {
        QString prefixes; // channel-status symbols, e.g. "@+"
        QString nick;
    };

    // Tokens of one 005 line, without the own nick before them and the text after them.
    // token = [ "-" ] name [ "=" value ]; unknown names and malformed values are ignored.
    void parse(const QStringList &tokens);
    void reset() { *this = IrcServerFeatures(); }

    QString prefixModes() const { return m_prefixModes; }
    QString prefixSymbols() const { return m_prefixSymbols; }
    QString channelTypes() const { return m_channelTypes; }
    CaseMapping caseMapping() const { return m_caseMapping; }
    // A CASEMAPPING value this class does not know, as the server gave it; empty when none came.
    // Such a value is taken as ascii: it folds only what every mapping folds (A-Z), so it never
    // takes two members for one. Two spellings of one nickname may then be taken for two members,
    // which shows as a stale name, not as one member's moves credited to another.
    QString unknownCaseMapping() const { return m_unknownCaseMapping; }
    int nickLength() const { return m_nickLength; }

    // Lower case under the server's CASEMAPPING, for comparing nicknames and channel names.
    QString fold(QStringView name) const { return foldName(name, m_caseMapping); }
    bool sameNick(QStringView a, QStringView b) const { return fold(a) == fold(b); }
    // Two names of one channel, as RoomIdentity folds them.
    bool sameChannel(QStringView a, QStringView b) const { return fold(a) == fold(b); }

    // Whether a channel mode letter takes a parameter when set (adding) or unset. Status modes
    // (PREFIX) always do; others follow CHANMODES=A,B,C,D (A, B always, C when set, D never).
    bool modeTakesParameter(QChar mode, bool adding) const;
    // Whether a channel mode letter keeps a list (CHANMODES type A: bans, exceptions, invites).
    bool isListMode(QChar mode) const { return m_chanModes.at(0).contains(mode); }
    // The status symbol of a status mode ('o' -> '@'); null when mode is not a status mode.
    QChar prefixSymbol(QChar mode) const;
    // symbols with symbol added or removed, ordered by rank as PREFIX lists them.
    QString withPrefix(const QString &symbols, QChar symbol, bool add) const;

    // A member of a name list (353): leading status symbols stripped (several with
    // multi-prefix), and a "!user@host" tail (userhost-in-names) dropped.
    NameEntry splitNameEntry(QStringView entry) const;

private:
    QString m_prefixModes = QStringLiteral("ov");
    QString m_prefixSymbols = QStringLiteral("@+");
    QString m_channelTypes = QStringLiteral("#&");
    CaseMapping m_caseMapping = CaseMapping::Rfc1459;
    QString m_unknownCaseMapping;
    int m_nickLength = 9;
    QStringList m_chanModes = {QStringLiteral("beI"), QStringLiteral("k"), QStringLiteral("l"),
                               QStringLiteral("imnpst")};
};
