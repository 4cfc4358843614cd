// The join dialog: what it loads, what OK and Cancel do with the chat control and what OK
// reports, the keyboard, and the contents it keeps between shows.

#include "room/widgets/enteroptions.h"
#include "fakechatcontrol.h"
#include "help/form1.h"
#include "toolkit/twips.h"
#include "help/webbrowser.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

// The macros must expand to string literals, because the compiler joins them with the pieces on
// either side into one path of the form //server/#Checkers.
const QString Preset1 = QStringLiteral("//" TESSARIN_PRESET_SERVER_1 "/#Checkers");
const QString Preset2 = QStringLiteral("//" TESSARIN_PRESET_SERVER_2 "/#Checkers");

// Reads the entries in list order, so one comparison checks the contents, the order and that
// nothing extra or repeated is there.
QStringList items(const QComboBox *box)
{
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result << box->itemText(i);
    return result;
}

} // namespace

// Each test builds a Fixture of its own, so no text, call log or remembered entry passes from one
// data row to the next. The tests act on the dialog's widgets and then read two records: the calls
// logged by the fake chat control and the signals gathered in Fixture::chosen. Comparing the two
// gives the order in which OK does its work.
class TestEnterOptions : public QObject
{
    Q_OBJECT

private:
    // What entryChosen reported, and how many calls the chat control had had by then.
    struct Chosen
    {
        QString alias;
        QString roomPath;
        // Length of the chat control's call log when the signal arrived. With a topic it is 1
        // (Topic logged, EnterRoom still to come), without one it is 0.
        int callsBefore;
    };

    // A stand-in for the main window: the chat control, the help window, and what the dialog
    // reports.
    struct Fixture
    {
        // Must stay declared before chat: members are initialised in declaration order, and chat's
        // initialiser takes the address of this widget.
        QWidget main;
        FakeChatControl *chat = new FakeChatControl(&main);
        // Becomes null by itself if the window is destroyed elsewhere, so neither the callback nor
        // the destructor is left with a dangling pointer.
        QPointer<Form1> help;
        int helpRequests = 0;
        EnterOptions *dialog = nullptr;
        // One entry for each signal, so its size also tells whether OK reported twice or not at
        // all.
        QList<Chosen> chosen;

        Fixture()
        {
            // Created in the constructor body, when help and helpRequests are already initialised,
            // because the dialog calls the lambda while it is being constructed: helpRequests is 1
            // as soon as a Fixture exists.
            dialog = new EnterOptions(chat,
                                      [this]() -> QWidget * {
                                          ++helpRequests;
                                          // Only the first request makes a window; later ones get
                                          // the same window for as long as it lives.
                                          if (!help)
                                              help = new Form1;
                                          return help;
                                      },
                                      &main);
            // Connected after construction, so chosen holds only what is reported from then on.
            // With main as the context object, the connection ends when main is destroyed.
            QObject::connect(dialog, &EnterOptions::entryChosen, &main,
                             [this](const QString &alias, const QString &roomPath) {
                                 // The cast is there because size() can be wider than int, and
                                 // brace initialisation does not accept a narrowing conversion.
                                 chosen.append({alias, roomPath, int(chat->calls.size())});
                             });
        }
        // The help window is made without a parent, so the fixture has to free it. If it is
        // already gone the pointer is null and delete does nothing.
        ~Fixture() { delete help; }

        // Waits until the window is active, since QApplication::focusWidget() is null without an
        // active window and the keyboard tests send their keys there. A failed wait marks the test
        // as failed but returns only from this helper, not from the test that called it.
        void showDialog()
        {
            dialog->show();
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
        }
    };

private slots:
    void loadFillsTheLists();
    void loadPlacesTheWindowAndHidesTheTopicRow();
    void loadCreatesTheHelpWindowHiddenAndCentresIt();
    void tabOrder();

    void okEntersTheRoom_data();
    void okEntersTheRoom();
    void okGoesOnWhenACallFails_data();
    void okGoesOnWhenACallFails();
    void cancelTouchesNothing();
    void contentsAreKeptBetweenShows();
    void enterKey_data();
    void enterKey();
    void escapeDoesNothing();
    void getAndSetTopic();
    void okWithAnEmptyTopicBoxSetsNoTopic();
    void offersWhatWasChosenBefore_data();
    void offersWhatWasChosenBefore();
};

void TestEnterOptions::loadFillsTheLists()
{
    // The dialog is not shown here: the lists must be filled by construction alone.
    Fixture f;
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Join Game Options"));
    QCOMPARE(items(f.dialog->ComboRoomPath), QStringList({Preset1, Preset2}));
    QCOMPARE(f.dialog->ComboRoomPath->currentText(), Preset1);
    QCOMPARE(items(f.dialog->ComboAlias), QStringList({"Player1", "Player2"}));
    QCOMPARE(f.dialog->ComboAlias->currentText(), QStringLiteral("Player1"));
    QVERIFY(f.dialog->ComboAlias->isEditable());
    QVERIFY(f.dialog->ComboRoomPath->isEditable());
    QVERIFY(f.dialog->txtTopic->text().isEmpty());
    QVERIFY(f.chat->calls.isEmpty()); // loading calls nothing of the chat control
    QVERIFY(!f.dialog->isModal());
}

void TestEnterOptions::loadPlacesTheWindowAndHidesTheTopicRow()
{
    Fixture f;
    f.showDialog();
    // At 15 twips to the pixel: 510 / 15 = 34, 2055 / 15 = 137, 4245 / 15 = 283 and 2160 / 15 =
    // 144.
    QCOMPARE(f.dialog->geometry(), QRect(34, 137, 283, 144)); // 510, 2055; 4245 x 2160 twips
    QCOMPARE(f.dialog->minimumSize(), f.dialog->maximumSize()); // not resizable
    QVERIFY(!(f.dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));

    // rect() starts at 0,0 in the dialog's own coordinates, the system in which the geometry of
    // its child widgets is given, so the two can be compared directly.
    const QRect client = f.dialog->rect();
    for (QWidget *w : {static_cast<QWidget *>(f.dialog->ComboAlias), static_cast<QWidget *>(f.dialog->ComboRoomPath),
                       static_cast<QWidget *>(f.dialog->cmdOK), static_cast<QWidget *>(f.dialog->cmdCancel)})
        QVERIFY2(client.contains(w->geometry()), qPrintable(w->objectName()));
    // The topic row lies below the client area instead of being hidden. Qt still counts such
    // widgets as visible, which keeps them in the Tab order that tabOrder() and enterKey() walk
    // through.
    for (QWidget *w : {static_cast<QWidget *>(f.dialog->Label13), static_cast<QWidget *>(f.dialog->cmdGetTopic),
                       static_cast<QWidget *>(f.dialog->cmdSetTopic), static_cast<QWidget *>(f.dialog->txtTopic)}) {
        QVERIFY(w->isVisible()); // there, only out of sight
        QVERIFY(w->geometry().top() >= client.height());
    }
    // OK left of Cancel, both at the bottom right.
    QVERIFY(f.dialog->cmdOK->x() < f.dialog->cmdCancel->x());
    // QRect::bottom() is the last pixel row inside the rectangle, so a greater y means that the
    // button starts below the box without overlapping it.
    QVERIFY(f.dialog->cmdOK->y() > f.dialog->ComboRoomPath->geometry().bottom());
}

void TestEnterOptions::loadCreatesTheHelpWindowHiddenAndCentresIt()
{
    Fixture f;
    // The one request comes from the dialog's construction; nothing has been shown yet.
    QCOMPARE(f.helpRequests, 1);
    QVERIFY(f.help);
    QVERIFY(!f.help->isVisible());
    QVERIFY(!f.help->WebBrowser1->view()); // nothing of the browser engine yet

    // The expected top is worked out in twips and converted to pixels only at the end. For a
    // screen 800 pixels high: 800 * 15 = 12000, half of it is 6000, less half the window height
    // (1162.5) gives 4837.5 twips.
    const float screenHeight =
        float(QGuiApplication::primaryScreen()->geometry().height() * Twips::PerPixel);
    const float expectedTop = screenHeight / 2 - 2325.0f / 2;
    QCOMPARE(f.help->geometry().top(), Twips::toPixels(expectedTop));
    QCOMPARE(f.help->geometry().height(), Twips::toPixels(2325));
    QCOMPARE(f.help->geometry().left(), Twips::toPixels(1575)); // only the top edge moves

    // Showing the dialog again does not load it again.
    f.dialog->hide();
    // A second request here would mean that the loading work is tied to showing the dialog and not
    // to creating it.
    f.dialog->show();
    QCOMPARE(f.helpRequests, 1);
}

void TestEnterOptions::tabOrder()
{
    Fixture f;
    f.showDialog();
    EnterOptions *d = f.dialog;
    // The alias box stands at both ends, so the last step checks that Tab wraps round. The topic
    // widgets are included although they are out of sight.
    const QList<QWidget *> expected = {d->ComboAlias,  d->ComboRoomPath, d->cmdSetTopic,
                                       d->cmdGetTopic, d->txtTopic,      d->cmdCancel,
                                       d->cmdOK,       d->ComboAlias};
    // In an editable combo box the focus may be on the inner line edit, so a focused descendant
    // counts as well as the widget itself.
    auto focused = [d](QWidget *w) {
        QWidget *focus = QApplication::focusWidget();
        return focus == w || (focus && w->isAncestorOf(focus));
    };
    QVERIFY(focused(d->ComboAlias)); // focus starts in the alias box
    for (int i = 1; i < expected.size(); ++i) {
        // The focus widget is looked up anew at each step, because the previous Tab has moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(focused(expected[i]), qPrintable(QStringLiteral("step %1").arg(i)));
    }
}

void TestEnterOptions::okEntersTheRoom_data()
{
    QTest::addColumn<int>("aliasIndex");
    QTest::addColumn<QString>("typedAlias"); // null: keep the chosen entry
    QTest::addColumn<int>("roomIndex");
    QTest::addColumn<QString>("typedRoom");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("room");

    QTest::newRow("presets") << 0 << QString() << 0 << QString() << QString() << "Player1"
                             << Preset1;
    QTest::newRow("second entries") << 1 << QString() << 1 << QString() << "" << "Player2"
                                    << Preset2;
    QTest::newRow("typed") << 0 << "Ann" << 0 << "//127.0.0.1:6667/#Room" << "Our game"
                           << "Ann" << "//127.0.0.1:6667/#Room";
    // Spaces alone count as no topic, so only EnterRoom is expected.
    QTest::newRow("blank topic") << 0 << "Ann" << 0 << "//127.0.0.1:6667/#Room" << "   "
                                 << "Ann" << "//127.0.0.1:6667/#Room";
    // An empty string is not a null one: here both boxes are really cleared, whereas QString() in
    // the first row leaves the chosen entry alone.
    QTest::newRow("empty") << 0 << "" << 0 << "" << "" << "" << "";
    // The text must arrive exactly as typed, with its outer spaces, its non-ASCII letter and a
    // path that is not well formed.
    QTest::newRow("unchecked text") << 1 << "  Zoë; /quit  " << 1 << "not a path at all"
                                    << "t" << "  Zoë; /quit  " << "not a path at all";
}

void TestEnterOptions::okEntersTheRoom()
{
    QFETCH(int, aliasIndex);
    QFETCH(QString, typedAlias);
    QFETCH(int, roomIndex);
    QFETCH(QString, typedRoom);
    QFETCH(QString, topic);
    QFETCH(QString, alias);
    QFETCH(QString, room);

    Fixture f;
    f.showDialog();
    // The entry is chosen before any text is typed, because a change of index replaces the text in
    // the edit field.
    f.dialog->ComboAlias->setCurrentIndex(aliasIndex);
    if (!typedAlias.isNull())
        f.dialog->ComboAlias->setEditText(typedAlias);
    f.dialog->ComboRoomPath->setCurrentIndex(roomIndex);
    if (!typedRoom.isNull())
        f.dialog->ComboRoomPath->setEditText(typedRoom);
    f.dialog->txtTopic->setText(topic);

    QTest::mouseClick(f.dialog->cmdOK, Qt::LeftButton);

    // Set Topic first, when the topic box holds a topic; an empty box sets nothing.
    const bool setsTopic = !topic.trimmed().isEmpty();
    // Trimming decides only whether a topic is sent; the argument compared below is the untrimmed
    // text. "Our game" gives two calls, three spaces give one.
    QCOMPARE(f.chat->calls.size(), setsTopic ? 2 : 1);
    if (setsTopic) {
        QCOMPARE(f.chat->calls[0].member, int(ChatMember::Topic));
        QCOMPARE(f.chat->calls[0].arguments, QVariantList({topic}));
    }
    QCOMPARE(f.chat->calls.last().member, int(ChatMember::EnterRoom));
    // The room path comes first and the alias third, with an empty string between them.
    QCOMPARE(f.chat->calls.last().arguments,
             QVariantList({room, QString(), alias, EnterRoomArgs::access(),
                           qint16(EnterRoomArgs::Flags), qint16(EnterRoomArgs::Mode)}));
    // Reported once, between Set Topic and EnterRoom.
    QCOMPARE(f.chosen.size(), 1);
    QCOMPARE(f.chosen[0].alias, alias);
    QCOMPARE(f.chosen[0].roomPath, room);
    QCOMPARE(f.chosen[0].callsBefore, setsTopic ? 1 : 0);
    QVERIFY(!f.dialog->isVisible());
}

void TestEnterOptions::okGoesOnWhenACallFails_data()
{
    QTest::addColumn<int>("failing");
    QTest::newRow("Topic") << int(ChatMember::Topic);
    QTest::newRow("EnterRoom") << int(ChatMember::EnterRoom);
}

void TestEnterOptions::okGoesOnWhenACallFails()
{
    QFETCH(int, failing);
    Fixture f;
    f.showDialog();
    f.dialog->txtTopic->setText(QStringLiteral("a topic"));
    // The fake logs a call even when it is told to fail it, so the counts below show what was
    // attempted, not what succeeded.
    f.chat->failing = {failing};
    f.dialog->cmdOK->click();

    QCOMPARE(f.chat->callsTo(ChatMember::Topic).size(), 1);

    QCOMPARE(f.chat->callsTo(ChatMember::EnterRoom).size(), 1);
    // The choice is reported even when EnterRoom fails, in keeping with the signal being sent
    // before that call.
    QCOMPARE(f.chosen.size(), 1);
    QCOMPARE(f.chosen[0].alias, QStringLiteral("Player1"));
    QCOMPARE(f.chosen[0].roomPath, Preset1);
    QVERIFY(!f.dialog->isVisible());
}

void TestEnterOptions::cancelTouchesNothing()
{
    Fixture f;
    f.showDialog();
    // Both fields are changed first, so the empty call log shows that Cancel passes on neither the
    // edits nor the topic.
    f.dialog->ComboAlias->setEditText(QStringLiteral("Someone"));
    f.dialog->txtTopic->setText(QStringLiteral("a topic"));
    QTest::mouseClick(f.dialog->cmdCancel, Qt::LeftButton);

    QVERIFY(!f.dialog->isVisible());
    QVERIFY(f.chat->calls.isEmpty());
    QVERIFY(f.chosen.isEmpty());
}

void TestEnterOptions::contentsAreKeptBetweenShows()
{
    Fixture f;
    EnterOptions *d = f.dialog;
    f.showDialog();
    d->ComboRoomPath->setCurrentIndex(1);
    // Typed and confirmed with Enter in the box: the text stays, the list does not grow.
    d->ComboAlias->setFocus();
    d->ComboAlias->setEditText(QStringLiteral("Typed alias"));
    // By default an editable QComboBox adds the typed text to its list on Return. The item lists
    // compared at the end would show such an addition.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!d->isVisible());

    f.showDialog();
    // The second round closes with Cancel, so the kept contents are checked after both ways of
    // closing.
    d->txtTopic->setText(QStringLiteral("kept topic"));
    d->cmdCancel->click();
    f.showDialog();

    QCOMPARE(d->ComboAlias->currentText(), QStringLiteral("Typed alias"));
    QCOMPARE(d->ComboRoomPath->currentText(), Preset2);
    // The index is checked besides the text, since the edit field could show the right text while
    // another entry is the current one.
    QCOMPARE(d->ComboRoomPath->currentIndex(), 1);
    QCOMPARE(d->txtTopic->text(), QStringLiteral("kept topic"));
    QCOMPARE(items(d->ComboAlias), QStringList({"Player1", "Player2"}));
    QCOMPARE(items(d->ComboRoomPath), QStringList({Preset1, Preset2}));
}

// The number of tabs follows the order fixed by tabOrder(), so a change to that order shifts the
// meaning of these rows. From the combo boxes and the topic box Enter acts as OK; on a button it
// presses that button.
void TestEnterOptions::enterKey_data()
{
    QTest::addColumn<int>("tabs"); // Tab presses from the first focus
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("visibleAfter");
    QTest::addColumn<QString>("topicAfter");

    QTest::newRow("alias box") << 0 << true << false << "";
    QTest::newRow("room box") << 1 << true << false << "";
    // Enter sets the topic here without entering the room, and the dialog stays open.
    QTest::newRow("Set Topic") << 2 << false << true << "";
    QTest::newRow("Get Topic") << 3 << false << true << "from the room";
    QTest::newRow("topic box") << 4 << true << false << "";
    QTest::newRow("Cancel") << 5 << false << false << "";
    QTest::newRow("OK") << 6 << true << false << "";
    // Seven tabs come back round to the first widget, so the result must equal that of the first
    // row.
    QTest::newRow("alias box again") << 7 << true << false << "";
}

void TestEnterOptions::enterKey()
{
    QFETCH(int, tabs);
    QFETCH(bool, entered);
    QFETCH(bool, visibleAfter);
    QFETCH(QString, topicAfter);

    Fixture f;
    // Must differ from the empty topic box, or the Get Topic row could not tell a read from no
    // action.
    f.chat->topic = QStringLiteral("from the room");
    f.showDialog();
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(f.chat->callsTo(ChatMember::EnterRoom).size(), entered ? 1 : 0);
    QCOMPARE(f.chosen.size(), entered ? 1 : 0);
    QCOMPARE(f.dialog->isVisible(), visibleAfter);
    QCOMPARE(f.dialog->txtTopic->text(), topicAfter);
    // Guards against Return adding an entry to either list, whichever widget had the focus.
    QCOMPARE(items(f.dialog->ComboAlias).size(), 2);
    QCOMPARE(items(f.dialog->ComboRoomPath).size(), 2);
}

// A plain QDialog is rejected and hidden on Escape; this dialog has to stay open and leave the
// chat control alone.
void TestEnterOptions::escapeDoesNothing()
{
    Fixture f;
    f.showDialog();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f.dialog->isVisible());
    QVERIFY(f.chat->calls.isEmpty());
}

// Runs without showing the dialog: click() works on an enabled button whether or not it is on
// screen.
void TestEnterOptions::getAndSetTopic()
{
    Fixture f;
    f.chat->topic = QStringLiteral("room topic");
    f.dialog->txtTopic->setText(QStringLiteral("typed"));

    f.chat->failing = {ChatMember::Topic};
    f.dialog->cmdGetTopic->click();
    QCOMPARE(f.dialog->txtTopic->text(), QStringLiteral("typed")); // a failed read changes nothing

    f.chat->failing.clear();
    f.dialog->cmdGetTopic->click();
    QCOMPARE(f.dialog->txtTopic->text(), QStringLiteral("room topic"));

    f.dialog->txtTopic->setText(QStringLiteral("new topic"));
    f.dialog->cmdSetTopic->click();
    // Get Topic was clicked twice before this, yet only one call is expected: reads of the topic
    // are not in the log, only the write is.
    QCOMPARE(f.chat->callsTo(ChatMember::Topic).size(), 1);
    QCOMPARE(f.chat->callsTo(ChatMember::Topic)[0].arguments, QVariantList({"new topic"}));
    QCOMPARE(f.chat->callsTo(ChatMember::EnterRoom).size(), 0);
}

// A newcomer's first entry: the topic box (out of sight below the dialog) is empty, and OK sets
// no topic, so the pane does not open with the error of a topic set outside a room.
void TestEnterOptions::okWithAnEmptyTopicBoxSetsNoTopic()
{
    Fixture f;
    f.showDialog();
    QVERIFY(f.dialog->txtTopic->text().isEmpty());
    // The topic box is left as loaded, so this covers the untouched dialog, where
    // okEntersTheRoom() writes to the box in every row.
    f.dialog->cmdOK->click();
    QCOMPARE(f.chat->callsTo(ChatMember::Topic).size(), 0);
    QCOMPARE(f.chat->callsTo(ChatMember::EnterRoom).size(), 1);
}

void TestEnterOptions::offersWhatWasChosenBefore_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QStringList>("aliasItems");
    QTest::addColumn<QStringList>("roomItems");
    const QString mine = QStringLiteral("//127.0.0.1:6667/#Ours");
    const QString other = QStringLiteral("//10.0.0.1:6667/#Theirs");
    QTest::newRow("nothing remembered") << QString() << QStringList()
                                        << QStringList{"Player1", "Player2"} << QStringList{Preset1, Preset2};
    // Remembered entries go in front of the presets and keep their own order.
    QTest::newRow("an alias and rooms") << "Opal" << QStringList{mine, other}
                                        << QStringList{"Opal", "Player1", "Player2"}
                                        << QStringList{mine, other, Preset1, Preset2};
    // An alias that is already a preset is selected where it stands, so the list keeps its order.
    // A remembered room that is a preset moves to the front and is not repeated: Preset2 and mine
    // come first, then only Preset1 is left to add.
    QTest::newRow("a preset alias and room") << "Player2" << QStringList{Preset2, mine}
                                             << QStringList{"Player1", "Player2"}
                                             << QStringList{Preset2, mine, Preset1};
}

void TestEnterOptions::offersWhatWasChosenBefore()
{
    QFETCH(QString, alias);
    QFETCH(QStringList, rooms);
    QFETCH(QStringList, aliasItems);
    QFETCH(QStringList, roomItems);
    Fixture f;
    f.dialog->offerRemembered(alias, rooms);
    QCOMPARE(items(f.dialog->ComboAlias), aliasItems);
    QCOMPARE(items(f.dialog->ComboRoomPath), roomItems);
    // With nothing remembered the first preset stays current. Otherwise the remembered alias is
    // current, which may be the second entry, as with Player2, and so is the first remembered
    // room.
    QCOMPARE(f.dialog->ComboAlias->currentText(), alias.isEmpty() ? QStringLiteral("Player1") : alias);
    QCOMPARE(f.dialog->ComboRoomPath->currentText(), rooms.isEmpty() ? Preset1 : rooms.first());
    // OK enters what is offered.
    f.showDialog();
    f.dialog->cmdOK->click();
    QCOMPARE(f.chosen.size(), 1);
    // The boxes can be read after OK because closing the dialog keeps their contents.
    QCOMPARE(f.chosen[0].alias, f.dialog->ComboAlias->currentText());
    QCOMPARE(f.chosen[0].roomPath, f.dialog->ComboRoomPath->currentText());
}

// The class is declared in this source file, so the moc output included below has to come after
// the class definition.
QTEST_MAIN(TestEnterOptions)
#include "tst_enteroptions.moc"
