// The room commands and participant tools of the main window: what each one asks of the chat
// control, the whisper toggle, the real-name request and its answer, the topic, the join dialog
// behind Enter Room, and the keyboard's way into the side panel.

#include "fakechatcontrol.h"
#include "help/form1.h"
#include "room/data/chatcodes.h"
#include "room/widgets/enteroptions.h"
#include "shell/mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives a real main window built on a fake chat control: the tests click or type in the window,
// then compare the calls the fake recorded with the expected members and arguments. The other
// direction goes through the fake's raise functions, after which the window's labels and boxes are
// read. init() builds a new window and fake for every data row, so recorded calls and chosen
// failures do not carry over. Only the tests that depend on focus or activation show the window;
// the others work on it unshown.
class TestRoomTools : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Main> m_main;
    FakeChatControl *m_chat = nullptr;
    static constexpr qint32 Own = 4711; // the own participant's identifier

    // SetParticipantMode's arguments for the whisper setting of the own participant.
    static QVariantList whisperMode(qint16 mode)
    {
        return {Own, qint16(ParticipantMode::Whispers), mode};
    }

    // Data functions run before init(), when no window exists yet, so their rows carry a button's
    // name and this looks it up once the window is there. An unlisted name gives null, so a new
    // row needs its entry in the table.
    QPushButton *buttonNamed(const QString &name) const
    {
        const QHash<QString, QPushButton *> buttons = {
            {"cmdCancelEntering", m_main->cmdCancelEntering},
            {"cmdExitRoom", m_main->cmdExitRoom},
            {"cmdClearHistory", m_main->cmdClearHistory},
            {"cmdSetTopic", m_main->cmdSetTopic},
            {"cmdIgnore", m_main->cmdIgnore},
            {"cmdDoNotIgnore", m_main->cmdDoNotIgnore}};
        return buttons.value(name);
    }
    // Keyboard focus and isActiveWindow() mean something only once the window system has made the
    // window active, hence the wait rather than a bare show().
    void showAndActivate()
    {
        m_main->show();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }

private slots:
    void init();
    void cleanup();

    void buttonCallsTheChatControl_data();
    void buttonCallsTheChatControl();
    void whisperToggle_data();
    void whisperToggle();
    void whisperToggleTwiceReturnsToDeny();
    void optionButtonsEnableTheAliasBox();
    void realNameRequest_data();
    void realNameRequest();
    void realNameReceivedFillsTheLabels();
    void outsideTextIsShownAsTyped_data();
    void outsideTextIsShownAsTyped();
    void topicChangedReplacesTypedText();
    void enterRoomShowsTheSameDialog();
    void tabReachesTheSidePanel();
};

// The identifier is set before the window is built, so that even a read during construction would
// get it. Clearing the calls last drops whatever construction asked, so each test counts from
// zero.
void TestRoomTools::init()
{
    m_chat = new FakeChatControl;
    m_chat->ownParticipantID = Own;
    m_main = std::make_unique<Main>(m_chat);
    m_chat->clearCalls();
}

// Only the window is destroyed here. The fake was handed to it in init(), and m_chat is not to be
// used again until the next init() replaces it.
void TestRoomTools::cleanup()
{
    m_main.reset();
}

void TestRoomTools::buttonCallsTheChatControl_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("member");
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("Cancel Entering") << "cmdCancelEntering" << int(ChatMember::CancelEntering)
                                     << QVariantList();
    QTest::newRow("Exit Room") << "cmdExitRoom" << int(ChatMember::ExitRoom) << QVariantList();
    QTest::newRow("Clear History") << "cmdClearHistory" << int(ChatMember::ClearHistory)
                                   << QVariantList();
    // The argument must match the text that buttonCallsTheChatControl() puts in the topic box
    // before it clicks.
    QTest::newRow("Set Topic") << "cmdSetTopic" << int(ChatMember::Topic)
                               << QVariantList{QStringLiteral("typed topic")};
    // The two ignore rows differ only in the last argument, Ignored against Off. The participant
    // is given as the Selected reference, not as an identifier looked up first.
    QTest::newRow("Ignore") << "cmdIgnore" << int(ChatMember::SetParticipantMode)
                            << QVariantList{qint32(ParticipantRef::Selected),
                                            qint16(ParticipantMode::Ignore),
                                            qint16(ParticipantMode::Ignored)};
    QTest::newRow("Don't Ignore") << "cmdDoNotIgnore" << int(ChatMember::SetParticipantMode)
                                  << QVariantList{qint32(ParticipantRef::Selected),
                                                  qint16(ParticipantMode::Ignore),
                                                  qint16(ParticipantMode::Off)};
}

void TestRoomTools::buttonCallsTheChatControl()
{
    QFETCH(QString, button);
    QFETCH(int, member);
    QFETCH(QVariantList, arguments);

    // Filled for every row, not just Set Topic: the other rows use it to show that their button
    // leaves the box alone.
    m_main->txtTopic->setText(QStringLiteral("typed topic"));
    // The success pass comes first because the failure, once set, stays for the rest of the row.
    // Both passes expect the same single call, so a failing call must be neither repeated nor
    // followed by another.
    for (bool failing : {false, true}) {
        if (failing)
            m_chat->failing = {member};
        m_chat->clearCalls();
        buttonNamed(button)->click();

        // This counts calls to all members, so a button that also queried something else would
        // fail here.
        QCOMPARE(m_chat->calls.size(), 1);
        QCOMPARE(m_chat->calls[0].member, member);
        QCOMPARE(m_chat->calls[0].arguments, arguments);
        // Neither outcome touches the program's own state.
        QCOMPARE(m_main->txtTopic->text(), QStringLiteral("typed topic"));
        QCOMPARE(m_main->cmdWhisperNoWhisper->text(), QStringLiteral("Deny Whispers"));
    }
}

void TestRoomTools::whisperToggle_data()
{
    QTest::addColumn<int>("failing"); // a member of the chat control that fails, or 0
    QTest::addColumn<bool>("modeCalled");
    QTest::addColumn<QString>("caption");

    QTest::newRow("mode set") << 0 << true << "Accept Whispers";
    // The caption records the setting: it changes only when the mode call succeeded.
    QTest::newRow("mode call fails") << int(ChatMember::SetParticipantMode) << true
                                     << "Deny Whispers";
    // Without the own identifier there is nobody to address the mode call to, so the click must
    // end before it, with the caption as it was.
    QTest::newRow("own identifier unknown") << int(ChatMember::OwnParticipantID) << false
                                            << "Deny Whispers";
}

void TestRoomTools::whisperToggle()
{
    QFETCH(int, failing);
    QFETCH(bool, modeCalled);
    QFETCH(QString, caption);

    if (failing)
        m_chat->failing = {failing};
    m_main->cmdWhisperNoWhisper->click();

    // The toggle also depends on the own identifier, so only the mode calls are counted, not
    // everything recorded.
    const auto calls = m_chat->callsTo(ChatMember::SetParticipantMode);
    QCOMPARE(calls.size(), modeCalled ? 1 : 0);
    if (modeCalled)
        QCOMPARE(calls[0].arguments, whisperMode(ParticipantMode::RefuseWhispers));
    QCOMPARE(m_main->cmdWhisperNoWhisper->text(), caption);
}

// The caption names what the next click will do, not the present setting: clicking Deny Whispers
// sends RefuseWhispers and leaves Accept Whispers, and clicking that sends Off and brings Deny
// Whispers back.
void TestRoomTools::whisperToggleTwiceReturnsToDeny()
{
    QCOMPARE(m_main->cmdWhisperNoWhisper->text(), QStringLiteral("Deny Whispers"));
    m_main->cmdWhisperNoWhisper->click();
    QCOMPARE(m_main->cmdWhisperNoWhisper->text(), QStringLiteral("Accept Whispers"));
    m_main->cmdWhisperNoWhisper->click();
    QCOMPARE(m_main->cmdWhisperNoWhisper->text(), QStringLiteral("Deny Whispers"));

    const auto calls = m_chat->callsTo(ChatMember::SetParticipantMode);
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].arguments, whisperMode(ParticipantMode::RefuseWhispers));
    QCOMPARE(calls[1].arguments, whisperMode(ParticipantMode::Off));

    // Entering or leaving a room does not reset it.
    m_main->cmdWhisperNoWhisper->click();
    // The third click has left the caption at Accept Whispers, the opposite of its starting text,
    // so a reset by either state change would show.
    m_chat->raiseStateChanged(ChatState::Connected);
    m_chat->raiseStateChanged(ChatState::Disconnected);
    QCOMPARE(m_main->cmdWhisperNoWhisper->text(), QStringLiteral("Accept Whispers"));
}

void TestRoomTools::optionButtonsEnableTheAliasBox()
{
    QVERIFY(m_main->optSelection->isChecked());
    QVERIFY(!m_main->txtAlias->isEnabled());
    m_main->optAlias->click();
    QVERIFY(m_main->optAlias->isChecked());
    QVERIFY(m_main->txtAlias->isEnabled());
    m_main->optSelection->click();
    QVERIFY(!m_main->txtAlias->isEnabled());
    // Choosing how to name the participant is local to the window; nothing is asked until Get Real
    // Name is pressed.
    QVERIFY(m_chat->calls.isEmpty());
}

void TestRoomTools::realNameRequest_data()
{
    QTest::addColumn<bool>("byAlias");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QVariantList>("arguments");

    const qint32 selected = ParticipantRef::Selected;
    const qint32 byAlias = ParticipantRef::ByAlias;
    // The box holds text here although the selected member is meant, and the expected alias is
    // empty: what was typed must not leak into the request.
    QTest::newRow("selected member") << false << "ignored" << false
                                     << QVariantList{selected, QString(), false};
    QTest::newRow("this alias") << true << "bob" << false
                                << QVariantList{byAlias, QStringLiteral("bob"), false};
    // An empty box does not stop the request; it goes out by alias with an empty string.
    QTest::newRow("this alias, empty box") << true << "" << false
                                           << QVariantList{byAlias, QString(), false};
    QTest::newRow("request fails") << true << "bob" << true
                                   << QVariantList{byAlias, QStringLiteral("bob"), false};
}

void TestRoomTools::realNameRequest()
{
    QFETCH(bool, byAlias);
    QFETCH(QString, typed);
    QFETCH(bool, failing);
    QFETCH(QVariantList, arguments);

    // Both labels start with text from a supposed earlier answer, otherwise finding them empty at
    // the end would prove nothing.
    m_main->lblAsyncAlias->setText(QStringLiteral("earlier alias"));
    m_main->lblAsyncRealName->setText(QStringLiteral("earlier name"));
    if (byAlias)
        m_main->optAlias->click();
    // In the selected-member row the box is disabled, but setText() still works, since disabling
    // blocks only the user's input.
    m_main->txtAlias->setText(typed);
    if (failing)
        m_chat->failing = {ChatMember::RequestRealName};

    m_main->cmdGetRealName->click();

    const auto calls = m_chat->callsTo(ChatMember::RequestRealName);
    QCOMPARE(calls.size(), 1);
    // The size check guards the indexing below. Each argument is then compared after conversion,
    // so its value counts and not the type its variant happens to hold.
    QCOMPARE(calls[0].arguments.size(), 3);
    QCOMPARE(calls[0].arguments[0].toInt(), arguments[0].toInt());
    QCOMPARE(calls[0].arguments[1].toString(), arguments[1].toString());
    QCOMPARE(calls[0].arguments[2].toBool(), arguments[2].toBool());
    QVERIFY(m_main->lblAsyncAlias->text().isEmpty()); // emptied whatever the request gave
    QVERIFY(m_main->lblAsyncRealName->text().isEmpty());
}

void TestRoomTools::realNameReceivedFillsTheLabels()
{
    // No request came first: the answer is shown all the same.
    m_chat->raiseRealNameReceived(QStringLiteral("bob"), QStringLiteral("Robert Smith"));
    QCOMPARE(m_main->lblAsyncAlias->text(), QStringLiteral("bob"));
    QCOMPARE(m_main->lblAsyncRealName->text(), QStringLiteral("Robert Smith"));

    // An answer without a real name must clear that label; otherwise the first answer's name would
    // stand beside the second alias.
    m_chat->raiseRealNameReceived(QStringLiteral("ann"), QString());
    QCOMPARE(m_main->lblAsyncAlias->text(), QStringLiteral("ann"));
    QVERIFY(m_main->lblAsyncRealName->text().isEmpty());
}

void TestRoomTools::outsideTextIsShownAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("coloured span") << QStringLiteral("<span style=\"background:#ff0000\">Bob</span>");
    // The place marker is filled in by the test, because the picture's folder does not exist while
    // the rows are built.
    QTest::newRow("image") << QStringLiteral("<img src=\"%1\" width=40 height=12>");
    QTest::newRow("table") << QStringLiteral("<table bgcolor=#ff0000><tr><td>x</td></tr></table>");
}

void TestRoomTools::outsideTextIsShownAsTyped()
{
    // A real name, an alias or a room path comes from other people: markup in it is text, and an
    // image in it is never loaded. The image here is a red square, which must not be drawn.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    QImage red(40, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture must really be on disk: if it were missing, no red would appear even in a label
    // that loads images.
    QVERIFY(red.save(picture));
    QFETCH(QString, text);
    // Only the image row has a place marker. In the other rows arg() returns the text unchanged
    // and logs a warning.
    text = text.arg(picture);
    m_chat->raiseRealNameReceived(text, text);
    // Both values are in place before the event is raised, so that the window finds them when it
    // fills its labels on entry.
    m_chat->roomPath = text;
    m_chat->userName = text;
    m_chat->raiseRoomEntered();
    for (QLabel *label : {m_main->lblAsyncAlias, m_main->lblAsyncRealName, m_main->lblUserName,
                          m_main->lblRoomPath}) {
        // text() gives back the string that was set even when the label renders it as markup, so
        // this check alone is not enough and the pixels are examined too.
        QCOMPARE(label->text(), text);
        // grab() renders the label although the window was never shown.
        const QImage shot = label->grab().toImage();
        int redPixels = 0;
        // The mask drops the alpha byte, so an opaque red pixel, 0xffff0000, becomes 0xff0000 and
        // counts. All three rows use this same red, and one such pixel is enough to fail.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                redPixels += (shot.pixel(x, y) & 0xffffff) == 0xff0000 ? 1 : 0;
        QCOMPARE(redPixels, 0);
    }
}

void TestRoomTools::topicChangedReplacesTypedText()
{
    m_main->txtTopic->setText(QStringLiteral("half-typed top"));
    m_chat->raiseTopicChanged(QStringLiteral("The room's topic"));
    QCOMPARE(m_main->txtTopic->text(), QStringLiteral("The room's topic"));
    m_chat->raiseTopicChanged(QString());
    QVERIFY(m_main->txtTopic->text().isEmpty());
    // Text arriving from the room must not be sent back as a topic change of the user's own.
    QVERIFY(m_chat->calls.isEmpty());
}

void TestRoomTools::enterRoomShowsTheSameDialog()
{
    showAndActivate();
    // The dialog is made by the first click, not along with the window.
    QVERIFY(!m_main->enterOptions());
    m_main->cmdEnterRoom->click();
    EnterOptions *dialog = m_main->enterOptions();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QVERIFY(m_chat->calls.isEmpty()); // showing the dialog asks nothing of the chat control

    // This text marks the dialog: if a later click refilled or rebuilt it, the alias would no
    // longer be Anna.
    dialog->ComboAlias->setEditText(QStringLiteral("Anna"));
    // While it is shown, Enter Room brings it forward unchanged.
    m_main->activateWindow();
    m_main->cmdEnterRoom->click();
    QCOMPARE(m_main->enterOptions(), dialog);
    // Activation arrives through the event loop, so it is polled for. The main window was
    // activated just before, so that the dialog has to come forward again.
    QTRY_VERIFY(dialog->isActiveWindow());
    QCOMPARE(dialog->ComboAlias->currentText(), QStringLiteral("Anna"));

    // OK fills the window's labels before the room is entered.
    QStringList labelsAtEntry;
    // The labels are read inside the EnterRoom call itself; looking after the click could not tell
    // whether they were filled before or after it.
    m_chat->onCall = [this, &labelsAtEntry](const FakeChatControl::Call &call) {
        if (call.member == ChatMember::EnterRoom)
            labelsAtEntry << m_main->lblAlias->text() << m_main->lblRoomPath->text();
    };
    dialog->cmdOK->click();
    // The callback refers to a local list, so it is removed before the list goes out of scope;
    // calls made while the window is torn down must not reach it.
    m_chat->onCall = nullptr;
    QVERIFY(!dialog->isVisible());
    const QString room = dialog->ComboRoomPath->itemText(0);
    // The exact list also proves a single entry: no EnterRoom call would leave it empty, and two
    // would give four strings.
    QCOMPARE(labelsAtEntry, QStringList({QStringLiteral("Anna"), room}));
    QCOMPARE(m_main->lblAlias->text(), QStringLiteral("Anna"));
    QCOMPARE(m_main->lblRoomPath->text(), room);

    m_main->cmdEnterRoom->click();
    QCOMPARE(m_main->enterOptions(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->ComboAlias->currentText(), QStringLiteral("Anna"));
    // Exact counts, taken after an entry and a second showing, catch list entries being added over
    // again.
    QCOMPARE(dialog->ComboAlias->count(), 2);
    QCOMPARE(dialog->ComboRoomPath->count(), 2);
    // The help window was made once, by the first show, and stays hidden.
    QVERIFY(m_main->helpWindow(false));
    QVERIFY(!m_main->helpWindow(false)->isVisible());
}

void TestRoomTools::tabReachesTheSidePanel()
{
    showAndActivate();
    m_main->cmdExitRoom->setFocus();
    QTRY_VERIFY(m_main->cmdExitRoom->hasFocus());

    // One Tab from Exit Room: the unseen whisper button, which Space presses.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_main->cmdWhisperNoWhisper);
    QVERIFY(m_main->cmdWhisperNoWhisper->x() >= m_main->width()); // beyond the client area
    QTest::keyClick(m_main->cmdWhisperNoWhisper, Qt::Key_Space);
    QCOMPARE(m_chat->callsTo(ChatMember::SetParticipantMode).size(), 1);
    QCOMPARE(m_main->cmdWhisperNoWhisper->text(), QStringLiteral("Accept Whispers"));

    // The order is the tab order after the whisper button. Tab stops only at the checked button of
    // a radio group, so optAlias is passed over, and so is the alias box, which is disabled while
    // optSelection is checked.
    const QList<QWidget *> onward = {m_main->cmdClearHistory, m_main->txtTopic,
                                     m_main->cmdSetTopic,     m_main->optSelection,
                                     m_main->cmdGetRealName,  m_main->cmdIgnore,
                                     m_main->cmdDoNotIgnore,  m_main->cmdExit};
    for (QWidget *expected : onward) {
        // The key goes to whatever has the focus now, so each step starts where the last one
        // ended, and one wrong stop fails at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }

    // Typing a topic in the unseen box and pressing Set Topic with Space.
    m_main->txtTopic->setFocus();
    QTest::keyClicks(m_main->txtTopic, QStringLiteral("by keyboard"));
    QTest::keyClick(m_main->txtTopic, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_main->cmdSetTopic);
    QTest::keyClick(m_main->cmdSetTopic, Qt::Key_Space);
    // The whisper call made earlier is still on record, so only the Topic calls are counted.
    const auto topics = m_chat->callsTo(ChatMember::Topic);
    QCOMPARE(topics.size(), 1);
    QCOMPARE(topics[0].arguments, QVariantList{QStringLiteral("by keyboard")});
}

// Supplies a main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRoomTools)
#include "tst_roomtools.moc"
