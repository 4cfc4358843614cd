// The conversation pane of the chat control: layout, colours, input line, escaping, and the
// members that need no real server (a scripted one stands in where a room is needed).

#include "room/data/chatcodes.h"
#include "room/irc/ircsession.h"
#include "room/widgets/ircchatcontrol.h"
#include "room/widgets/ircparticipantlist.h"
#include "scriptedircserver.h"
#include "toolkit/namedcolours.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

// Drives the chat control through its public calls, its input line and its context menus, and
// compares what the pane, the participant list and the server's side show afterwards. Qt Test
// calls init() and cleanup() around every test and data row, so each one starts with a fresh
// control and a fresh scripted server. Tests that need a room begin with enterRoom(), which plays
// the server's half of the handshake. From there a test types a line or lets the server send raw
// ones. What a call answers itself is compared at once; what has to cross the connection is
// awaited with the QTRY macros or waitForLine().
Q_DECLARE_METATYPE(RoomPathStatus)

class TestIrcChatControl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsBeforeAnyRoom();
    void paneFitsItsPlace();
    void backColour_data();
    void backColour();
    void refusedEntries_data();
    void refusedEntries();
    void inputAnswers_data();
    void inputAnswers();
    void networkTextIsEscaped();
    void paneLooks_data();
    void paneLooks();
    void longInputIsSplit();
    void slashCommands();
    void selectionStandsForMinusOne();
    void clearHistory();
    void linesReachThePane_data();
    void linesReachThePane();
    void playersAreMarked();
    void memberMenu();
    void paneMenu();

private:
    bool enterRoom();
    void type(const QString &text);
    // Right-clicks the widget's viewport at pos and returns the menu that opens.
    QMenu *contextMenu(QAbstractScrollArea *area, const QPoint &pos);
    QListWidgetItem *itemOf(const QString &text);

    QPointer<IrcChatControl> m_control; // a test may hand it to a window that deletes it
    ScriptedIrcServer *m_server = nullptr;
};

// Runs before every test and data row. The server exists even for tests that never connect, so
// enterRoom() can ask it for a path at any time.
void TestIrcChatControl::init()
{
    m_control = new IrcChatControl;
    m_server = new ScriptedIrcServer;
}

void TestIrcChatControl::cleanup()
{
    // The QPointer is null when a test's window was the parent and has deleted the control
    // already; deleting null does nothing, so both endings are fine here.
    delete m_control;
    delete m_server;
}

// Takes the control into #Room as anna, with bob as operator and carl beside her. The order is
// that of an IRC registration: the welcome goes out after the client's USER line, the join is
// confirmed after its JOIN line. Returns false at the first step that fails or times out, so
// callers wrap it in QVERIFY; a QVERIFY in here would not compile, because it returns without a
// value.
bool TestIrcChatControl::enterRoom()
{
    if (!m_control->EnterRoom(m_server->path("#Room"), "", "anna",
                              EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode)
        || !m_server->waitForClient()
        || m_server->waitForLine("^USER ").isEmpty())
        return false;
    m_server->welcome("anna");
    if (m_server->waitForLine("^JOIN ").isEmpty())
        return false;
    m_server->acceptJoin("anna", "#Room", {"anna", "@bob", "carl"});
    // acceptJoin() has only sent the lines; the control must still read them in the event loop
    // before its state changes, so the last step waits up to five seconds.
    return QTest::qWaitFor([this] { return m_control->ConnectionState() == ChatState::Connected; }, 5000);
}

// Enters a line as a user does: text into the input line, then Return. The key press is handled
// before this returns, so a caller can look at an answer in historyText() straight away.
void TestIrcChatControl::type(const QString &text)
{
    QLineEdit *input = m_control->findChild<QLineEdit *>("input");
    QVERIFY(input);
    input->setText(text);
    QTest::keyClick(input, Qt::Key_Return);
}

void TestIrcChatControl::readsBeforeAnyRoom()
{
    // Before any room the reading members still hold a value: the optionals are filled with zero
    // or an empty string, not left empty. The own identifier is positive from the start, which
    // later calls in this test use. Members that act on a room return false instead.
    QCOMPARE(m_control->ConnectionState(), std::optional<qint16>(ChatState::Disconnected));
    QCOMPARE(m_control->ParticipantCount(), std::optional<qint32>(0));
    QVERIFY(m_control->OwnParticipantID().value_or(0) > 0);
    QCOMPARE(m_control->UserName(), std::optional<QString>(QString()));
    QCOMPARE(m_control->RoomPath(), std::optional<QString>(QString()));
    QCOMPARE(m_control->Topic(), std::optional<QString>(QString()));
    QVERIFY(!m_control->SetTopic("x"));
    QVERIFY(!m_control->ExitRoom());
    QVERIFY(!m_control->CancelEntering());
    QVERIFY(!m_control->SendData(ParticipantRef::WholeRoom, DataScope::Room, DataValue::int16(1)));
    QString unused;
    QVERIFY(!m_control->RequestRealName(ParticipantRef::ByAlias, "bob", false, unused));
    // Sent with the control's own identifier, which exists before any room, so it is the kind that
    // gets the call refused and not the participant.
    const qint16 unknownKind = 3;
    QVERIFY(!m_control->SetParticipantMode(m_control->OwnParticipantID().value(), unknownKind,
                                           ParticipantMode::Off));
    QVERIFY(!m_control->SetParticipantMode(5, ParticipantMode::Ignore, ParticipantMode::Ignored));
}

// 6450 x 1560 twips at the bottom of a fixed window: history, list and input line all usable.
void TestIrcChatControl::paneFitsItsPlace()
{
    QWidget window;
    m_control->setParent(&window);
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so 6450 x 1560 twips become 430 x 104
    // pixels. The sizeHint check at the end expects the same size.
    m_control->setGeometry(0, 0, 430, 104);
    window.resize(430, 104);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *history = m_control->findChild<QTextBrowser *>("history");
    auto *list = m_control->findChild<QListWidget *>("participants");
    auto *input = m_control->findChild<QLineEdit *>("input");
    QVERIFY(history && list && input);
    const QRect pane = m_control->rect();
    // The casts give the braced list one element type; three different widget pointers would leave
    // the loop without a type to deduce.
    for (QWidget *w : {static_cast<QWidget *>(history), static_cast<QWidget *>(list), static_cast<QWidget *>(input)}) {
        QVERIFY(w->isVisible());
        // mapTo() turns the widget's corner into the control's coordinates, however deep it sits
        // in nested layouts, so it can be held against the control's own rectangle. The object
        // name in the message tells which of the three sticks out.
        const QRect r(w->mapTo(m_control, QPoint(0, 0)), w->size());
        QVERIFY2(pane.contains(r), qPrintable(w->objectName()));
    }
    const int line = history->fontMetrics().lineSpacing();
    // Measured on the viewport, which leaves out frame and scroll bars, and in lines of the
    // widget's own font, so the check follows the font of the machine it runs on.
    QVERIFY2(history->viewport()->height() >= 3 * line, qPrintable(QString::number(history->viewport()->height())));
    QVERIFY(history->width() >= 250);
    QVERIFY(input->height() >= input->minimumSizeHint().height());
    QVERIFY(input->width() >= 250);
    QVERIFY(list->width() >= 80);
    QVERIFY(list->viewport()->height() >= 3 * list->fontMetrics().lineSpacing());
    QCOMPARE(m_control->sizeHint(), QSize(430, 104));
}

void TestIrcChatControl::backColour_data()
{
    QTest::addColumn<qint32>("colour");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("state red") << qint32(OleColor::StateRed) << true << QColor(192, 0, 0);
    QTest::newRow("state orange") << qint32(OleColor::StateOrange) << true << QColor(255, 128, 0);
    QTest::newRow("state green") << qint32(OleColor::StateGreen) << true << QColor(0, 192, 0);
    // An OLE colour keeps red in the low byte and blue in the third: 0xFF0000 is blue 255, green
    // 0, red 0, the reverse of the usual web order. Swapped bytes would give red here.
    QTest::newRow("blue high byte") << qint32(0xFF0000) << true << QColor(0, 0, 255);
    // The top bit marks an index into the system palette instead of a colour. As a qint32 the
    // value is negative, like the -1 in the next row, and both are to be refused.
    QTest::newRow("system colour") << qint32(0x80000005) << false << QColor();
    QTest::newRow("negative") << qint32(-1) << false << QColor();
}

void TestIrcChatControl::backColour()
{
    QFETCH(qint32, colour);
    QFETCH(bool, accepted);
    QFETCH(QColor, expected);
    // Read before the call, since a refused colour must leave the old one in place; the palette
    // and contrast checks below then run against that old colour.
    const QColor before = m_control->backColor();
    QCOMPARE(m_control->SetBackColor(colour), accepted);
    const QColor now = accepted ? expected : before;
    QCOMPARE(m_control->backColor(), now);
    auto *history = m_control->findChild<QTextBrowser *>("history");
    QCOMPARE(history->palette().color(QPalette::Base), now);
    // The text stays readable on it.
    const QColor text = history->palette().color(QPalette::Text);
    // Lightness runs from 0 to 1 and is the mean of the largest and smallest channel. Blue (0, 0,
    // 255) has 0.5, so text on it must lie at or below 0.15 or at or above 0.85. Rows with a
    // refused colour check the default pair the same way.
    QVERIFY(qAbs(text.lightnessF() - now.lightnessF()) >= 0.35);
}

void TestIrcChatControl::refusedEntries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Irc::EndReason>("reason");
    // The Q_DECLARE_METATYPE at the top is for this column: Qt Test keeps row values by metatype,
    // and QFETCH reads them back by it.
    QTest::addColumn<RoomPathStatus>("pathStatus");
    using R = Irc::EndReason;
    using P = RoomPathStatus;

    // Each row has one thing wrong and the rest in order, so the reason can come from that value
    // alone. Rows about the alias or the password therefore carry P::Ok as their path status.
    QTest::newRow("no slashes") << "irc.example.net/#c" << "anna" << "" << R::RoomPathInvalid << P::MissingSlashes;
    QTest::newRow("bad port") << "//h:99999/#c" << "anna" << "" << R::RoomPathInvalid << P::BadPort;
    QTest::newRow("no room") << "//h" << "anna" << "" << R::RoomPathInvalid << P::MissingRoom;
    QTest::newRow("line break in path") << "//h/#c\nQUIT" << "anna" << "" << R::RoomPathInvalid << P::BadCharacter;
    QTest::newRow("empty alias") << "//h/#c" << "" << "" << R::AliasInvalid << P::Ok;
    QTest::newRow("alias with space") << "//h/#c" << "an na" << "" << R::AliasInvalid << P::Ok;
    // These are the place markers of QString::arg, so the name the user gave looks like a part of
    // the sentence it is put into.
    QTest::newRow("alias with %1") << "//h/#c" << "%1%2" << "" << R::AliasInvalid << P::Ok;
    QTest::newRow("alias with LF") << "//h/#c" << "anna\nQUIT" << "" << R::AliasHasLineBreak << P::Ok;
    QTest::newRow("password with space") << "//h/#c" << "anna" << "a b" << R::KeyInvalid << P::Ok;
}

void TestIrcChatControl::refusedEntries()
{
    QFETCH(QString, path);
    QFETCH(QString, alias);
    QFETCH(QString, password);
    QFETCH(Irc::EndReason, reason);
    QFETCH(RoomPathStatus, pathStatus);
    // Both spies must exist before EnterRoom(): a refused entry reports its states and its end
    // during the call, and the counts below are compared without waiting.
    QSignalSpy states(m_control, &ChatControl::StateChanged);
    QSignalSpy ends(m_control->session(), &IrcSession::ended);
    QVERIFY(!m_control->EnterRoom(path, password, alias,
                                  EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    // Even an entry that is refused on the spot goes through Connecting and back to Disconnected,
    // so a listener sees the same pair of changes as for a connection that fails later.
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.at(0).at(0).value<qint16>(), qint16(ChatState::Connecting));
    QCOMPARE(states.at(1).at(0).value<qint16>(), qint16(ChatState::Disconnected));
    QCOMPARE(m_control->ConnectionState(), std::optional<qint16>(ChatState::Disconnected));
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.at(0).at(0).value<Irc::EndReason>(), reason);
    // The pane shows the sentence made from the reason and its details.
    IrcEnd end;
    // The same details are put into an IrcEnd of the test's own, and its sentence is looked for in
    // the pane. The wording can thus change without touching the rows, as long as the control
    // fills in reason, nick and path status.
    end.reason = reason;
    end.nick = alias;
    end.pathStatus = pathStatus;
    QVERIFY2(m_control->historyText().contains(end.sentence()), qPrintable(m_control->historyText()));
    // One plain line, stamped.
    QCOMPARE(m_control->historyText().count(u'\n'), 0);
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d ").match(m_control->historyText()).hasMatch());
}

void TestIrcChatControl::inputAnswers_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("answer");
    // Whether the typed text stays in the input line. It stays when the line was not carried out,
    // so the user can correct it or send it later; /help succeeds, and the input line is emptied.
    QTest::addColumn<bool>("kept");

    QTest::newRow("message outside a room") << "hello" << "You are not in a room, so the message was not sent." << true;
    QTest::newRow("/me outside a room") << "/me waves" << "You are not in a room." << true;
    QTest::newRow("/me without text") << "/me" << "Type /me followed by what you do." << true;
    QTest::newRow("/msg without text") << "/msg bob" << "Type /msg, a nickname and the text to whisper." << true;
    // The answers are looked for as parts of the history, so a row can name just the start of a
    // sentence. The upper-case /QUIT below also shows that commands are matched without regard to
    // case.
    QTest::newRow("/join") << "/join #other" << "Use the room buttons" << true;
    QTest::newRow("/QUIT") << "/QUIT" << "Use the room buttons" << true;
    QTest::newRow("/nick") << "/nick zed" << "Use the room buttons" << true;
    QTest::newRow("/whois") << "/whois bob" << "/whois is not available here; type /help for what is." << true;
    // The unknown command is repeated in the answer with its angle brackets intact, so what the
    // user types has to be shown as text too, like what comes from the network.
    QTest::newRow("/<b>") << "/<b>x" << "/<b>x is not available here" << true;
    QTest::newRow("/help") << "/help" << "/msg nick text: a whisper" << false;
}

void TestIrcChatControl::inputAnswers()
{
    QFETCH(QString, input);
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    type(input);
    QVERIFY2(m_control->historyText().contains(answer), qPrintable(m_control->historyText()));
    QCOMPARE(m_control->findChild<QLineEdit *>("input")->text(), kept ? input : QString());
}

// Whatever comes from the network is shown as text: markup stays visible, formatting codes are
// rendered, nothing becomes a link or a picture.
void TestIrcChatControl::networkTextIsEscaped()
{
    QVERIFY(enterRoom());
    // Byte 2 switches bold on and off, and byte 3 followed by 4 starts red text. The literal is
    // split after \x03 because a hex escape takes in every hex digit that follows: \x034 would be
    // read as one character.
    m_server->send(":bob!b@h PRIVMSG #Room :<b>fake</b> &amp; <img src=\"x.png\"> \x02real\x02 \x03" "4red\x03 end");
    // The nickname itself starts with an angle bracket, so the name in front of a whisper needs
    // the same treatment as the text behind it.
    m_server->send(":<a!b@h PRIVMSG anna :<a href=\"file:///etc/passwd\">click</a>");
    m_server->send(":bob!b@h TOPIC #Room :<i>topic</i>");
    // The topic line was sent last over the same connection, so once it shows, the two lines
    // before it have been handled as well and can be compared without waiting.
    QTRY_VERIFY(m_control->historyText().contains("<i>topic</i>"));

    const QString text = m_control->historyText();
    // The formatting bytes and the colour digit are gone from the plain text, while the entity and
    // the tags are still there letter by letter.
    QVERIFY2(text.contains("<bob> <b>fake</b> &amp; <img src=\"x.png\"> real red end"), qPrintable(text));
    QVERIFY(text.contains("*<a* <a href=\"file:///etc/passwd\">click</a>"));

    auto *history = m_control->findChild<QTextBrowser *>("history");
    bool sawBold = false;
    // A fragment is a run of characters with one format. The bold and the red word therefore come
    // out as fragments of their own and can be compared whole, while the word fake lies inside a
    // longer run and is searched for with contains().
    for (QTextBlock block = history->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QVERIFY(!f.charFormat().isImageFormat());
            QVERIFY(!f.charFormat().isAnchor());
            if (f.text().contains("fake"))
                QVERIFY(f.charFormat().fontWeight() <= QFont::Normal);
            if (f.text() == "real") {
                QVERIFY(f.charFormat().fontWeight() >= QFont::Bold);
                sawBold = true;
            }
            if (f.text() == "red")
                QCOMPARE(f.charFormat().foreground().color(), QColor(255, 0, 0));
        }
    }
    // Without this the loop would also pass if no bold fragment were met, for instance if the
    // codes were merely dropped.
    QVERIFY(sawBold);
}

// Each kind of line keeps its look, whether the pane takes it as plain text or, for text with
// formatting codes, as rich text; lines reach the pane at the next turn of the event loop, and
// whoever reads the conversation sees them at once.
void TestIrcChatControl::paneLooks_data()
{
    // A row fills either typed or received; the empty one tells the test which way the line goes
    // in.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    QTest::newRow("own message: the nick") << "so  it goes" << QByteArray() << "<anna>" << true << false;
    // The doubled space must survive. Rich text folds runs of spaces into one unless told
    // otherwise, so the row would fail if the line went in as plain HTML.
    QTest::newRow("own message: the text") << "so  it goes" << QByteArray() << " so  it goes" << false << false;
    QTest::newRow("another's message") << "" << QByteArray(":bob!b@h PRIVMSG #Room :hi  there") << "<bob> hi  there" << false << false;
    QTest::newRow("markup from the network") << "" << QByteArray(":bob!b@h PRIVMSG #Room :<b>x</b>") << "<bob> <b>x</b>" << false << false;
    QTest::newRow("whisper") << "" << QByteArray(":bob!b@h PRIVMSG anna :psst") << "*bob* psst" << false << true;
    // The second byte 2 ends the bold but not the italics of the whisper, so the rest of the line
    // must be italic and not bold.
    QTest::newRow("whisper with codes") << "" << QByteArray(":bob!b@h PRIVMSG anna :\x02psst\x02 now") << " now" << false << true;
    QTest::newRow("own action") << "/me waves" << QByteArray() << "* anna waves" << false << false;
}

void TestIrcChatControl::paneLooks()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, received);
    QFETCH(QString, fragment);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QVERIFY(enterRoom());
    if (!typed.isEmpty())
        type(typed);
    else
        m_server->send(received);
    // Just for the wait, so it does not depend on what separates the fragment from its neighbours;
    // the loop below uses the untrimmed text.
    const QString shown = QString(fragment).trimmed();
    QTRY_VERIFY2(m_control->historyText().contains(shown), qPrintable(m_control->historyText()));

    auto *history = m_control->findChild<QTextBrowser *>("history");
    // The line under test came after everything the entry wrote, so it is the last block. The wait
    // above read historyText(), which has already taken waiting lines into the document.
    const QTextBlock last = history->document()->lastBlock();
    bool found = false;
    for (auto it = last.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // Compared at the end, because a fragment can start with more than the row names, such as
        // the time stamp when it has the same format.
        if (!f.text().endsWith(fragment))
            continue;
        found = true;
        QCOMPARE(f.charFormat().fontWeight() >= QFont::Bold, bold);
        QCOMPARE(f.charFormat().fontItalic(), italic);
    }
    QVERIFY2(found, qPrintable(last.text()));
}

void TestIrcChatControl::longInputIsSplit()
{
    QVERIFY(enterRoom());
    // Each word with its space is 4 characters but 6 bytes in UTF-8, and each emoji is 2 UTF-16
    // units and 4 bytes. That makes 1600 + 100 = 1700 units and 2400 + 200 = 2600 bytes, so a
    // split that counted characters would produce lines that are too long.
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("\u00e9t\u00e9 ");
    text += QStringLiteral("\U0001F600").repeated(50);
    type(text);
    QString joined;
    int lines = 0;
    // Gathers lines until as many UTF-16 units have come back as were typed. An empty line means
    // the wait ran out, and the message then tells how far the text got.
    while (joined.size() < text.size()) {
        const QByteArray line = m_server->waitForLine("^PRIVMSG #Room :", 10000);
        QVERIFY2(!line.isEmpty(), qPrintable(QString::number(joined.size())));
        // IRC allows 512 bytes including CR LF. The prefix takes 24, the command with its target
        // 15 and the line end 2, which leaves 471 bytes of text in each line.
        ++lines;
        // As others receive it, with the server's prefix in front.
        QVERIFY(QByteArray(":anna!~user@client.test " + line + "\r\n").size() <= 512);
        joined += QString::fromUtf8(line.mid(int(qstrlen("PRIVMSG #Room :"))));
    }
    QCOMPARE(joined, text);
    QVERIFY(lines >= 4);
    // A cut inside a multi-byte character would leave broken UTF-8 at the end of one line and the
    // start of the next, and decoding would put replacement characters there.
    QVERIFY(!joined.contains(QChar(QChar::ReplacementCharacter)));
}

void TestIrcChatControl::slashCommands()
{
    QVERIFY(enterRoom());
    type("/me dances");
    // The action travels between two bytes of value 1. The literal is split behind the first
    // because A is a hex digit and would be read into the escape.
    QCOMPARE(m_server->waitForLine("^PRIVMSG"), QByteArray("PRIVMSG #Room :\x01" "ACTION dances\x01"));
    // A doubled slash is the way to send text that begins with one: the first slash is dropped and
    // the rest goes to the room as an ordinary message.
    type("//etc/passwd is a path");
    QCOMPARE(m_server->waitForLine("^PRIVMSG"), QByteArray("PRIVMSG #Room :/etc/passwd is a path"));
    // One space ends the nickname and the second belongs to the text, so the sent text starts with
    // a space. The echo checked below shows two: its own separator and the one that was typed.
    type("/MSG carl  two spaces");
    QCOMPARE(m_server->waitForLine("^PRIVMSG"), QByteArray("PRIVMSG carl : two spaces"));
    // A channel name is not accepted as the target of a whisper, so the line is answered in the
    // pane and nothing goes to the room.
    type("/msg #Room sneaky");
    QVERIFY(m_control->historyText().contains("\u201C#Room\u201D is not a valid nickname."));
    QVERIFY(m_control->historyText().contains("* anna dances"));
    QVERIFY(m_control->historyText().contains("-> *carl*  two spaces"));
}

void TestIrcChatControl::selectionStandsForMinusOne()
{
    QVERIFY(enterRoom());
    QString unused;
    const qint32 selected = ParticipantRef::Selected;
    // With nothing selected there is no one for the value to stand for. All three calls are
    // refused, and the pane tells the user what to do first.
    QVERIFY(!m_control->SendData(selected, DataScope::Participant, DataValue::int16(1)));
    QVERIFY(!m_control->SetParticipantMode(selected, ParticipantMode::Ignore, ParticipantMode::Ignored));
    QVERIFY(!m_control->RequestRealName(selected, QString(), false, unused));
    QVERIFY(m_control->historyText().contains("Select a participant in the list first."));

    const qint32 bob = m_control->session()->participantIdByNick("bob").value_or(0);
    QVERIFY(m_control->selectParticipant(bob));
    auto *list = m_control->findChild<QListWidget *>("participants");
    QCOMPARE(list->selectedItems().size(), 1);
    // The list shows the operator's prefix, while participantIdByNick() above takes the bare
    // nickname.
    QCOMPARE(list->selectedItems().at(0)->text(), QString("@bob"));

    QVERIFY(m_control->SendData(selected, DataScope::Participant, DataValue::int16(7)));
    // The number after DATA is the type code, 2 for a 16-bit integer, and the value follows. The
    // scope decides the target: bob himself here, #Room in the next call.
    QCOMPARE(m_server->waitForLine("^PRIVMSG"), QByteArray("PRIVMSG bob :\x01" "DATA 2 7\x01"));
    QVERIFY(m_control->SendData(ParticipantRef::WholeRoom, DataScope::Room, DataValue::int16(8)));
    QCOMPARE(m_server->waitForLine("^PRIVMSG"), QByteArray("PRIVMSG #Room :\x01" "DATA 2 8\x01"));
    // bob is still selected and the value is fine, so the scope is what gets this call refused.
    // The unknown mode further down is tried in the same way.
    const qint16 unknownScope = 2;
    QVERIFY(!m_control->SendData(selected, unknownScope, DataValue::int16(9)));
    QVERIFY(m_control->RequestRealName(selected, QString(), false, unused));
    QCOMPARE(m_server->waitForLine("^WHOIS"), QByteArray("WHOIS bob"));
    QVERIFY(m_control->SetParticipantMode(selected, ParticipantMode::Ignore, ParticipantMode::Ignored));
    QVERIFY(m_control->session()->participant(bob)->ignored);
    const qint16 unknownMode = 15;
    QVERIFY(!m_control->SetParticipantMode(selected, ParticipantMode::Ignore, unknownMode));

    // The server answers the WHOIS.
    QSignalSpy realNames(m_control, &ChatControl::RealNameReceived);
    // Reply 311 carries the recipient, the nickname asked about, user, host, a star and then the
    // real name. The name comes back with its angle brackets, in the signal as well as in the
    // pane.
    m_server->send(":irc.test 311 anna bob ~b host.test * :Bob <Builder>");
    QTRY_COMPARE(realNames.size(), 1);
    QCOMPARE(realNames.at(0).at(0).toString(), QString("bob"));
    QCOMPARE(realNames.at(0).at(1).toString(), QString("Bob <Builder>"));
    QVERIFY(m_control->historyText().contains("The real name of bob is \u201CBob <Builder>\u201D."));
}

void TestIrcChatControl::clearHistory()
{
    type("/help");
    QVERIFY(!m_control->historyText().isEmpty());
    QVERIFY(m_control->ClearHistory());
    QVERIFY(m_control->historyText().isEmpty());
    type("/help");
    // The help is one line without a break. An empty first paragraph left behind by clearing would
    // add a line break and make the count 1.
    QCOMPARE(m_control->historyText().count(u'\n'), 0);
}


// Eats the window's paints, as the main window does while it enters a room.
class PaintHold : public QObject
{
public:
    // UpdateRequest is the event on which a window repaints what has changed. Returning true ends
    // its delivery, so the window this filter sits on does not paint through it; other events pass
    // on untouched.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }
};

void TestIrcChatControl::linesReachThePane_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("paintsHeld");
    QTest::newRow("window painting") << true << false;
    QTest::newRow("window holding its paints") << true << true;
    QTest::newRow("pane not shown") << false << false;
}

// A line goes into the pane just before the window paints; a window that does not paint still
// shows it a moment later. Read off the pane itself, not through historyText(), which takes the
// waiting lines in.
void TestIrcChatControl::linesReachThePane()
{
    QFETCH(bool, shown);
    QFETCH(bool, paintsHeld);
    QWidget window;
    PaintHold hold;
    if (shown) {
        m_control->setParent(&window);
        window.resize(430, 104);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (paintsHeld)
            window.installEventFilter(&hold);
    }
    auto *history = m_control->findChild<QTextBrowser *>("history");
    QVERIFY(m_control->ShowNotice("first line"));
    QVERIFY(m_control->ShowNotice("second line"));
    // Waiting here runs the event loop, which is what brings the lines in. Once the second is
    // there, the first must be too, since the order is kept.
    QTRY_VERIFY(history->toPlainText().contains("second line"));
    QVERIFY(history->toPlainText().contains("first line"));
    // Takes the control out of the window before the window goes, because a parent deletes its
    // children. If a check returns earlier, the window does delete it, and the QPointer tells
    // cleanup().
    m_control->setParent(nullptr);
}

// The event goes to the viewport, as real mouse events do, with pos in the viewport's coordinates.
// sendEvent() returns after the handler has run, so the menu has to be opened without blocking; it
// is then the active popup. Returns null if nothing opened or the popup is no menu. The caller
// closes it before asking for the next.
QMenu *TestIrcChatControl::contextMenu(QAbstractScrollArea *area, const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, area->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(area->viewport(), &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The text must match the whole row, operator prefix included, so bob is found as @bob. Returns
// null when there is no such row.
QListWidgetItem *TestIrcChatControl::itemOf(const QString &text)
{
    auto *list = m_control->findChild<QListWidget *>("participants");
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void TestIrcChatControl::playersAreMarked()
{
    QVERIFY(enterRoom());
    auto *list = m_control->findChild<QListWidget *>("participants");
    QTRY_COMPARE(list->count(), 3);
    const qint32 bob = m_control->session()->participantIdByNick("bob").value_or(0);
    const qint32 anna = *m_control->OwnParticipantID();
    // Before anyone plays, nobody is marked.
    QVERIFY(!itemOf("carl")->data(Qt::AccessibleTextRole).isValid());

    // White comes first, then black: bob gets white and anna black, and carl, who is neither,
    // becomes a watcher.
    QVERIFY(m_control->ShowPlayers(bob, anna));

    const std::pair<const char *, const char *> expected[] = {
        {"@bob", "@bob, plays white"}, {"anna", "anna, plays black"}, {"carl", "carl, watches"}};
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
    QVERIFY(accessible);
    for (const auto &[shown, name] : expected) {
        QListWidgetItem *item = itemOf(shown);
        QVERIFY(item);
        QCOMPARE(item->data(Qt::AccessibleTextRole).toString(), QString(name));
        QVERIFY(!item->icon().isNull());
        // What a screen reader reads for the row.
        QAccessibleInterface *row = accessible->child(list->row(item));
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Name), QString(name));
    }
    // Each mark has its own picture.
    const QImage white = IrcParticipantList::markIcon(IrcParticipantList::Mark::White).pixmap(10, 10).toImage();
    const QImage black = IrcParticipantList::markIcon(IrcParticipantList::Mark::Black).pixmap(10, 10).toImage();
    const QImage eye = IrcParticipantList::markIcon(IrcParticipantList::Mark::Watching).pixmap(10, 10).toImage();
    QVERIFY(white != black && black != eye && white != eye);
    // The middle of a 10 x 10 picture lies inside the piece, so its colour is the pure one there
    // and not a blend with the outline.
    QCOMPARE(white.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(black.pixelColor(5, 5), QColor(Qt::black));

    // A new game: nobody plays, nobody is marked.
    QVERIFY(m_control->ShowPlayers(0, 0));
    QVERIFY(!itemOf("carl")->data(Qt::AccessibleTextRole).isValid());
}

void TestIrcChatControl::memberMenu()
{
    QVERIFY(enterRoom());
    m_control->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_control));
    auto *list = m_control->findChild<QListWidget *>("participants");
    QTRY_COMPARE(list->count(), 3);
    const qint32 carl = m_control->session()->participantIdByNick("carl").value_or(0);
    // The row's rectangle is in viewport coordinates, as contextMenu() expects. It needs the
    // window to be exposed and the list filled, so both are waited for first.
    const QPoint atCarl = list->visualItemRect(itemOf("carl")).center();

    // Real name: the member under the pointer is selected and asked about.
    QMenu *menu = contextMenu(list, atCarl);
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QString("memberMenu"));
    QCOMPARE(m_control->selectedParticipant(), std::optional<qint32>(carl));
    menu->findChild<QAction *>("realNameAction")->trigger();
    menu->close();
    QCOMPARE(m_server->waitForLine("^WHOIS"), QByteArray("WHOIS carl"));

    // Ignore, then the menu offers to stop.
    menu = contextMenu(list, atCarl);
    QAction *ignore = menu->findChild<QAction *>("ignoreAction");
    QCOMPARE(ignore->text(), QString("Ignore"));
    ignore->trigger();
    menu->close();
    QVERIFY(m_control->session()->participant(carl)->ignored);
    // The menu is opened anew to read the other text, since the action's wording follows the
    // member's state at the moment of opening.
    menu = contextMenu(list, atCarl);
    ignore = menu->findChild<QAction *>("ignoreAction");
    QCOMPARE(ignore->text(), QString("Stop Ignoring"));
    ignore->trigger();
    menu->close();
    QVERIFY(!m_control->session()->participant(carl)->ignored);

    // Whisper: the input line holds the command, and sends it as typed.
    menu = contextMenu(list, atCarl);
    menu->findChild<QAction *>("whisperAction")->trigger();
    menu->close();
    auto *input = m_control->findChild<QLineEdit *>("input");
    QCOMPARE(input->text(), QString("/msg carl "));
    // insert() writes at the cursor, so the message sent below also shows that the action left the
    // cursor behind the command and its trailing space.
    input->insert("hello");
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(m_server->waitForLine("^PRIVMSG"), QByteArray("PRIVMSG carl :hello"));

    // Our own entry: only the real name.
    menu = contextMenu(list, list->visualItemRect(itemOf("anna")).center());
    QVERIFY(menu->findChild<QAction *>("realNameAction"));
    QVERIFY(!menu->findChild<QAction *>("ignoreAction"));
    QVERIFY(!menu->findChild<QAction *>("whisperAction"));
    menu->close();
}

void TestIrcChatControl::paneMenu()
{
    QVERIFY(enterRoom());
    m_control->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_control));
    auto *history = m_control->findChild<QTextBrowser *>();
    QVERIFY(history);
    // Makes sure there is something to clear at the end of the test; an empty pane would pass the
    // last check without the action doing anything.
    QTRY_VERIFY(!m_control->historyText().isEmpty());

    QMenu *menu = contextMenu(history, QPoint(10, 10));
    QVERIFY(menu);
    QAction *topic = menu->findChild<QAction *>("topicAction");
    QVERIFY(topic && topic->isEnabled());
    topic->trigger();
    menu->close();
    // Found right after the trigger, so the dialog has to open without a nested event loop.
    // Accepting it then sends the topic, and the server's line proves that the text came from the
    // dialog.
    auto *dialog = m_control->findChild<QInputDialog *>("topicDialog");
    QVERIFY(dialog);
    dialog->setTextValue("Checkers at eight");
    dialog->accept();
    QCOMPARE(m_server->waitForLine("^TOPIC"), QByteArray("TOPIC #Room :Checkers at eight"));

    menu = contextMenu(history, QPoint(10, 10));
    menu->findChild<QAction *>("clearHistoryAction")->trigger();
    menu->close();
    QVERIFY(m_control->historyText().isEmpty());
}

QTEST_MAIN(TestIrcChatControl)
#include "tst_ircchatcontrol.moc"
