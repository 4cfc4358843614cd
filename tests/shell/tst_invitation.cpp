// The board menu's links out of the room: the invitation on the clipboard, and the private room.

#include "board/boardpicture.h"
#include "fakechatcontrol.h"
#include "room/irc/roompath.h"
#include "shell/invitation.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

// Drives the real main window over a scripted chat control and checks what the board menu offers
// and does. A fresh window and control are built before each test function and each data row, so
// no state or recorded call carries over. A menu test first sets the room path and state on the
// control, then opens the menu, finds an entry by its text and triggers it. The outcome is read
// back from the clipboard or from the calls the control recorded.
class tst_Invitation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void privateRoomNames();
    void menuFollowsTheRoom_data();
    void menuFollowsTheRoom();
    void copiedInvitationNamesTheRoom_data();
    void copiedInvitationNamesTheRoom();
    void privateRoomIsEnteredOnTheSameNetwork_data();
    void privateRoomIsEnteredOnTheSameNetwork();

private:
    // The board's menu as a right click on the board opens it.
    QMenu *openBoardMenu();
    QAction *menuEntry(QMenu *menu, const QString &text);

    Main *m_main = nullptr;
    FakeChatControl *m_chat = nullptr;
};

void tst_Invitation::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_Invitation::init()
{
    m_chat = new FakeChatControl;
    m_main = new Main(m_chat);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_Invitation::cleanup()
{
    // A menu opened by a test, or left open when a check returns early, is closed here; otherwise
    // the next test could find it as the active popup.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    delete m_main;
}

QMenu *tst_Invitation::openBoardMenu()
{
    QWidget *board = m_main->imgBackGround;
    const QPoint at = board->rect().center();
    // The event carries the same point twice, in board coordinates and on the screen, as a real
    // click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, board->mapToGlobal(at));
    QApplication::sendEvent(board, &event);
    // Looked up right after sendEvent returns, so the menu must open without blocking. No popup,
    // or one with another name, gives null.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu && menu->objectName() == QLatin1String("boardMenu") ? menu : nullptr;
}

// Matches the whole text exactly. Null means the entry is absent, which menuFollowsTheRoom treats
// as a result and not as an error.
QAction *tst_Invitation::menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Four words of the list after "##": a channel any server takes, different at each draw.
void tst_Invitation::privateRoomNames()
{
    const QStringList &words = Invitation::wordList();
    QCOMPARE(words.size(), 256);
    // A set drops duplicates, so equal sizes prove the words distinct. Four draws from 256 words
    // give 256^4, about 4.3 billion names.
    QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), words.size());
    // Hyphens separate the words in a name, so no word may contain one. With nine letters at most,
    // the longest name is 2 + 4 * 9 + 3 = 41 characters, within the limit of 50 below.
    const QRegularExpression lettersOnly(QStringLiteral("^[a-z]{2,9}$"));
    for (const QString &word : words)
        QVERIFY2(lettersOnly.match(word).hasMatch(), qPrintable(word));

    // Stands in for the random source. With n = 256 it returns 0, 255, 0, 255, which also pins the
    // range asked for and the order in which the words are joined.
    quint32 next = 0;
    const QString drawn = Invitation::privateRoomName([&](quint32 n) {
        const quint32 value = next;
        next = n - 1 - next; // first, last, first, last
        return value;
    });
    QCOMPARE(drawn, "##" + words.first() + '-' + words.last() + '-' + words.first() + '-' + words.last());

    const QString name = Invitation::privateRoomName();
    QVERIFY2(QRegularExpression(QStringLiteral("^##[a-z]+(-[a-z]+){3}$")).match(name).hasMatch(), qPrintable(name));
    const RoomPathResult path = parseRoomPath("//irc.example.net/" + name);
    QCOMPARE(path.status, RoomPathStatus::Ok);
    QVERIFY(name.size() <= 50); // what the strictest servers allow
    QVERIFY(Invitation::privateRoomName() != name);
}

void tst_Invitation::menuFollowsTheRoom_data()
{
    QTest::addColumn<QString>("roomPath");
    QTest::addColumn<qint16>("state");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("copyEnabled");
    // Whether the entries show follows the room path, not the state: the last row is disconnected
    // yet still shows them. Copying is enabled in the connected row alone.
    QTest::newRow("no room yet") << "" << qint16(ChatState::Disconnected) << false << false;
    QTest::newRow("in a room") << "//irc.example.net/#Checkers" << qint16(ChatState::Connected) << true << true;
    QTest::newRow("entering a room") << "//irc.example.net/#Checkers" << qint16(ChatState::Connecting) << true << false;
    QTest::newRow("after leaving") << "//irc.example.net/#Checkers" << qint16(ChatState::Disconnected) << true << false;
}

// The entries show once there is a network to invite to; an invitation needs the room itself.
void tst_Invitation::menuFollowsTheRoom()
{
    QFETCH(QString, roomPath);
    QFETCH(qint16, state);
    QFETCH(bool, shown);
    QFETCH(bool, copyEnabled);
    m_chat->roomPath = roomPath;
    m_chat->state = state;
    QMenu *menu = openBoardMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().first(), m_main->mnuNewGame);
    QAction *copy = menuEntry(menu, "Copy invitation");
    QAction *privateRoom = menuEntry(menu, "New private room");
    QCOMPARE(copy != nullptr, shown);
    QCOMPARE(privateRoom != nullptr, shown);
    // Both pointers are null here, so the checks below must not run.
    if (!shown)
        return;
    QCOMPARE(copy->isEnabled(), copyEnabled);
    QVERIFY(privateRoom->isEnabled());
}

void tst_Invitation::copiedInvitationNamesTheRoom_data()
{
    QTest::addColumn<QString>("roomPath");
    QTest::addColumn<QString>("link");
    // The link writes # as %23, since a bare # would start a URL fragment. Ports 6667 for irc and
    // 6697 for ircs are left out, while 7000 is kept. A path with no port, or with + before it,
    // gives ircs.
    QTest::newRow("TLS") << "//irc.example.net/#Checkers" << "ircs://irc.example.net/%23Checkers";
    QTest::newRow("plain") << "//irc.example.net:6667/##oak" << "irc://irc.example.net/%23%23oak";
    QTest::newRow("TLS on another port") << "//10.0.0.7:+7000/#c" << "ircs://10.0.0.7:7000/%23c";
    QTest::newRow("entered by a link") << "irc://irc.example.net/checkers" << "irc://irc.example.net/%23checkers";
    QTest::newRow("plain 6697, entered as TLS") << "//irc.example.net:6697/#x" << "ircs://irc.example.net/%23x";
}

void tst_Invitation::copiedInvitationNamesTheRoom()
{
    QFETCH(QString, roomPath);
    QFETCH(QString, link);
    m_chat->roomPath = roomPath;
    m_chat->state = ChatState::Connected;
    // A known text, so that a link left by an earlier row cannot pass for a fresh copy.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QMenu *menu = openBoardMenu();
    QVERIFY(menu);
    QAction *copy = menuEntry(menu, "Copy invitation");
    QVERIFY(copy);
    copy->trigger();
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(text, "Join me for a game of checkers in Tessarin: " + link);
    QVERIFY(!text.contains(u'\n'));
    // The link holds no space, so the last space-separated section is the whole link. Parsing it
    // must lead back to the channel of the original path, even where that path lacked the #.
    const RoomPathResult back = parseRoomAddress(text.section(u' ', -1));
    QCOMPARE(back.status, RoomPathStatus::Ok);
    QCOMPARE(back.path.channel, parseRoomAddress(roomPath).path.channel);
}

void tst_Invitation::privateRoomIsEnteredOnTheSameNetwork_data()
{
    QTest::addColumn<qint16>("state");
    QTest::addColumn<int>("leaves"); // the chat control member that ends the stay first; 0: none
    QTest::newRow("in a room") << qint16(ChatState::Connected) << int(ChatMember::ExitRoom);
    QTest::newRow("entering") << qint16(ChatState::Connecting) << int(ChatMember::CancelEntering);
    QTest::newRow("after leaving") << qint16(ChatState::Disconnected) << 0;
}

// Out of the room, then in through the join dialog, with the alias it holds.
void tst_Invitation::privateRoomIsEnteredOnTheSameNetwork()
{
    QFETCH(qint16, state);
    QFETCH(int, leaves);
    m_chat->roomPath = QStringLiteral("//irc.example.net:6667/#Checkers");
    m_chat->state = state;
    // Plays the server's part: a request to leave is answered at once with the disconnected state,
    // within the call itself.
    m_chat->onCall = [this](const FakeChatControl::Call &call) {
        if (call.member == ChatMember::ExitRoom || call.member == ChatMember::CancelEntering) {
            m_chat->state = ChatState::Disconnected;
            m_chat->raiseStateChanged(ChatState::Disconnected);
        }
    };
    QMenu *menu = openBoardMenu();
    QVERIFY(menu);
    QAction *privateRoom = menuEntry(menu, "New private room");
    QVERIFY(privateRoom);
    // Drops the calls made while the window and menu were set up, so the first one recorded below
    // comes from the trigger.
    m_chat->clearCalls();
    privateRoom->trigger();

    const QList<FakeChatControl::Call> entries = m_chat->callsTo(ChatMember::EnterRoom);
    QCOMPARE(entries.size(), 1);
    if (leaves) {
        QCOMPARE(m_chat->callsTo(leaves).size(), 1);
        // Leaving must come before entering, not just happen at some point.
        QCOMPARE(m_chat->calls.first().member, leaves);
    }
    const RoomPathResult entered = parseRoomAddress(entries.first().arguments.at(0).toString());
    QCOMPARE(entered.status, RoomPathStatus::Ok);
    // Host, port and lack of TLS must match the room set above; only the channel is new.
    QCOMPARE(entered.path.host, QStringLiteral("irc.example.net"));
    QCOMPARE(entered.path.port, quint16(6667));
    QVERIFY(!entered.path.tls);
    QVERIFY2(entered.path.channel.startsWith("##"), qPrintable(entered.path.channel));
    QVERIFY(!entries.first().arguments.at(2).toString().isEmpty()); // the alias the dialog holds
}

QTEST_MAIN(tst_Invitation)
#include "tst_invitation.moc"
