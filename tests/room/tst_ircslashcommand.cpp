// What a line typed into the input line asks for: a pure function, no window, no session.

#include "room/irc/ircslashcommand.h"

#include <QtTest>

// The test table stores each cell by its meta-type, so the enum has to be known to Qt's meta-type
// system before addColumn and QFETCH can use it as a column type.
Q_DECLARE_METATYPE(IrcSlashCommand::Action)

class TestIrcSlashCommand : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with parse() by the _data suffix and runs it first, so the two must
    // be renamed together.
    void parse_data();
    void parse();
};

void TestIrcSlashCommand::parse_data()
{
    using A = IrcSlashCommand::Action;
    // Each row must stream its values in this column order and with these types, and QFETCH looks
    // the columns up by these same names.
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("inRoom");
    QTest::addColumn<IrcSlashCommand::Action>("action");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QString>("noteHas"); // empty: no note

    // The double space must survive: message text is passed on as typed, not simplified.
    QTest::newRow("message") << "hello  there" << true << A::SendMessage << "" << "hello  there" << QStringList{} << "";
    QTest::newRow("message outside a room") << "hello" << false << A::Refuse << "" << "" << QStringList{}
                                            << "You are not in a room, so the message was not sent.";
    // A doubled slash escapes the command syntax: one slash is dropped and the rest is sent as a
    // message, so "//etc/passwd" becomes "/etc/passwd".
    QTest::newRow("//text") << "//etc/passwd" << true << A::SendMessage << "" << "/etc/passwd" << QStringList{} << "";
    QTest::newRow("// outside a room") << "//x" << false << A::Refuse << "" << "" << QStringList{} << "not sent";
    QTest::newRow("/me") << "/me dances  now" << true << A::SendAction << "" << "dances  now" << QStringList{} << "";
    QTest::newRow("/ME") << "/ME dances" << true << A::SendAction << "" << "dances" << QStringList{} << "";
    // Blanks alone do not count as text, so this is refused rather than sent as an empty action.
    QTest::newRow("/me without text") << "/me  " << true << A::Refuse << "" << "" << QStringList{}
                                      << "Type /me followed by what you do.";
    QTest::newRow("/me outside a room") << "/me waves" << false << A::Refuse << "" << "" << QStringList{}
                                        << "You are not in a room.";
    // Only one space separates the nickname from the text. Of the two after "carl", the second
    // belongs to the whisper, which gives " two spaces".
    QTest::newRow("/msg") << "/msg carl  two spaces" << true << A::SendWhisper << "carl" << " two spaces" << QStringList{} << "";
    QTest::newRow("/msg without text") << "/msg bob" << true << A::Refuse << "" << "" << QStringList{}
                                       << "Type /msg, a nickname and the text to whisper.";
    QTest::newRow("/msg blank text") << "/msg bob  " << true << A::Refuse << "" << "" << QStringList{} << "Type /msg";
    QTest::newRow("/msg outside a room") << "/msg bob hi" << false << A::Refuse << "" << "" << QStringList{}
                                         << "You are not in a room.";
    // Arguments are split on runs of blanks, so the double space adds no empty entry, and the room
    // name stays first with its case unchanged.
    QTest::newRow("/mode") << "/mode #Room  -C +m" << true << A::SetRoomModes << "" << "" << QStringList{"#Room", "-C", "+m"} << "";
    // Without arguments the command is still accepted, with an empty list.
    QTest::newRow("/mode alone") << "/mode" << true << A::SetRoomModes << "" << "" << QStringList{} << "";
    QTest::newRow("/mode outside a room") << "/mode -C" << false << A::Refuse << "" << "" << QStringList{}
                                          << "You are not in a room.";
    QTest::newRow("/login") << "/login" << false << A::AskForLogin << "" << "" << QStringList{} << "";
    // A note does not imply a refusal: here it accompanies an action that goes ahead.
    QTest::newRow("/logout") << "/logout" << true << A::Logout << "" << "" << QStringList{}
                             << "No account will be logged in to";
    // The example in the help text uses the current room's name, which parse() passes as
    // "#Checkers"; without a room it falls back to "#room".
    QTest::newRow("/help in a room") << "/help" << true << A::Tell << "" << "" << QStringList{} << "/mode #Checkers -C";
    QTest::newRow("/help before any room") << "/help" << false << A::Tell << "" << "" << QStringList{} << "/mode #room -C";
    QTest::newRow("/help: whispers") << "/help" << false << A::Tell << "" << "" << QStringList{} << "/msg nick text: a whisper";
    QTest::newRow("/join") << "/join #other" << true << A::Refuse << "" << "" << QStringList{} << "Use the room buttons";
    QTest::newRow("/QUIT") << "/QUIT" << true << A::Refuse << "" << "" << QStringList{} << "Use the room buttons";
    QTest::newRow("/nick") << "/nick zed" << true << A::Refuse << "" << "" << QStringList{} << "Use the room buttons";
    QTest::newRow("/whois") << "/whois bob" << true << A::Refuse << "" << "" << QStringList{}
                            << "/whois is not available here; type /help for what is.";
    // The note repeats the typed word literally, angle brackets included, with no HTML escaping.
    QTest::newRow("/<b>") << "/<b>x" << true << A::Refuse << "" << "" << QStringList{} << "/<b>x is not available here";
    QTest::newRow("lone slash") << "/" << true << A::Refuse << "" << "" << QStringList{} << "is not available here";
}

void TestIrcSlashCommand::parse()
{
    QFETCH(QString, input);
    QFETCH(bool, inRoom);
    QFETCH(IrcSlashCommand::Action, action);
    QFETCH(QString, nick);
    QFETCH(QString, text);
    QFETCH(QStringList, modes);
    QFETCH(QString, noteHas);

    // In a room its name is known; before any, none is.
    const IrcSlashCommand command = IrcSlashCommand::parse(input, inRoom, inRoom ? "#Checkers" : QString());
    QCOMPARE(command.action, action);
    QCOMPARE(command.nick, nick);
    QCOMPARE(command.text, text);
    QCOMPARE(command.modes, modes);
    // Every string contains the empty string, so a plain contains() would pass whatever the note
    // said; rows without an expected note need this stricter check.
    if (noteHas.isEmpty())
        QVERIFY2(command.note.isEmpty(), qPrintable(command.note));
    else
        QVERIFY2(command.note.contains(noteHas), qPrintable(command.note));
}

// No application object is created, which suffices because parse() needs no event loop.
QTEST_APPLESS_MAIN(TestIrcSlashCommand)
#include "tst_ircslashcommand.moc"
