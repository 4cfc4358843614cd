/*
 * Checks the main window by building it whole for each test around a fake chat control, then
 * reading its widgets back or driving them with synthetic keys, clicks and close requests. init()
 * makes the window and cleanup() deletes it, so no window state passes between tests or data rows.
 * Positions in the data tables are in twips, 15 to a pixel, and control() turns the names in the
 * rows into live widgets. Effects are read from the widgets, the calls the fake recorded, and
 * signals caught by a spy. Two tests build a further window of their own.
 */
#include "../board/startinglayout.h"
#include "board/boardcursor.h"
#include "board/boardpicture.h"
#include "board/pieces.h"
#include "fakechatcontrol.h"
#include "room/data/chatcodes.h"
#include "room/widgets/enteroptions.h"
#include "room/widgets/ircchatcontrol.h"
#include "help/form1.h"
#include "shell/mainwindow.h"
#include "shell/preferences.h"
#include "toolkit/olecolor.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTextBrowser>
#include <QtTest>

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies rows
// to the slot of the same name without the ending, and init() and cleanup() run around each row,
// not just around each slot.
class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void colours_data();
    void colours();
    void textFitsItsControl();
    void boardPicture();
    void startingLayout();
    void layoutFollowsThePicture();
    void frontmost_data();
    void frontmost();
    void tabOrder();
    void optionButtonsAreOneTabStop();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterInTheChatLineOnlySendsTheLine();
    void escPressesNothing();
    void exitEndsTheProgram();
    void icon();
    void setState_data();
    void setState();
    void setStateIgnoresOtherValues_data();
    void setStateIgnoresOtherValues();
    void closingWithoutAGameAsksNothing();
    void closingDuringAGameAsksFirst_data();
    void closingDuringAGameAsksFirst();
    void exitDuringAGameAsksFirst();
    void joinDialogOffersAndKeepsTheLastEntry();

private:
    // The question of the window's close or Exit, once it shows.
    QMessageBox *closeQuestion() const;
    // Looks a control up by its member name, so that data rows can name widgets that do not exist
    // yet when the rows are written.
    QWidget *control(const QString &name) const;
    Main *m_main = nullptr;
    // The fake handed to the window in init(). Tests script it and read its recorded calls through
    // this pointer, which must not be used once cleanup() has deleted the window.
    FakeChatControl *m_chat = nullptr;
};

// Runs once, before the first window of the run is built, so the toolkit's application-wide setup
// is in place for each of them.
void tst_MainWindow::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_MainWindow::init()
{
    // The window receives the fake in its constructor. The test keeps a plain pointer and does not
    // delete the fake itself.
    m_chat = new FakeChatControl;
    m_main = new Main(m_chat);
    m_main->show();
    // A known starting focus: tabOrder() counts its steps from this button, and
    // escPressesNothing() sends its key to whatever has the focus.
    m_main->cmdEnterRoom->setFocus();
    // Focus and key tests need a window that is really on screen. If it does not appear in time,
    // the check fails here and the test function is not run.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_MainWindow::cleanup()
{
    delete m_main;
    // Cleared so that a stale pointer cannot be taken for a live window between two tests.
    m_main = nullptr;
}

QWidget *tst_MainWindow::control(const QString &name) const
{
    // Built once and kept for the whole run. The entries hold functions that take the window as an
    // argument, not widget pointers, because each test has a new window. The macro makes both the
    // key and the member access from one word, so the two cannot drift apart.
    static const QHash<QString, std::function<QWidget *(Main *)>> byName = {
#define C(n) {QStringLiteral(#n), [](Main *m) -> QWidget * { return m->n; }}
        C(Frame5), C(Label12), C(lblYourTurn), C(cmdEnterRoom), C(cmdCancelEntering),
        C(cmdExitRoom), C(Command1), C(imgBackGround), C(ChatControl1), C(Frame1), C(Frame2),
        C(optSelection), C(optAlias), C(txtAlias), C(cmdGetRealName), C(Label1), C(Label2),
        C(lblAsyncAlias), C(lblAsyncRealName), C(Frame4), C(Label5), C(cmdIgnore),
        C(cmdDoNotIgnore), C(cmdWhisperNoWhisper), C(cmdClearHistory), C(cmdExit), C(Label13),
        C(txtTopic), C(cmdSetTopic), C(Label7), C(lblAlias), C(Label18), C(lblState), C(Label10),
        C(lblUserName), C(Label8), C(lblRoomPath), C(Label3), C(Label4), C(Label6), C(Label9),
#undef C
    };
    // A name missing from the table gives an empty function, and calling that throws. A control
    // named in a data row must therefore be listed above first.
    return byName.value(name)(m_main);
}

void tst_MainWindow::window()
{
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Tessarin"));
    QCOMPARE(m_main->size(), QSize(437, 432)); // 6555 x 6480 twips
    // Equal minimum and maximum sizes are what make the window fixed in size; the missing maximize
    // button below goes with that.
    QCOMPARE(m_main->minimumSize(), m_main->maximumSize());
    QCOMPARE(m_main->geometry().topLeft(), QPoint(17, 21)); // (255, 315) twips
    // The flags are tested one by one, not compared as a whole, since the platform and Qt may add
    // others of their own.
    const Qt::WindowFlags flags = m_main->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(OleColor::backColor(m_main), OleColor::WindowCyan);
    // Neither the join dialog nor the help window exists before it is asked for. Passing false to
    // helpWindow() queries without creating one, which the Enter test relies on too.
    QVERIFY(!m_main->enterOptions());
    QVERIFY(!m_main->helpWindow(false));
}

// One row per control: its container, its rectangle relative to that container, its text, and
// whether it starts shown and enabled. "Main" as container stands for the window itself.
void tst_MainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    // Shown and enabled default to true, so the rows that spell them out are the exceptions: the
    // hidden cancel button and the disabled alias box.
    auto row = [](const char *name, const char *in, int l, int t, int w, int h, const char *text,
                  bool shown = true, bool enabled = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(in)
                            << QRect(l, t, w, h) << QString::fromUtf8(text) << shown << enabled;
    };
    // The negative top is meant: -45 twips puts the frame 3 pixels above the client area.
    row("Frame5", "Main", 45, -45, 6420, 465, "");
    row("Label12", "Frame5", 90, 135, 1335, 255, "Your turn to play?");
    row("lblYourTurn", "Frame5", 1395, 135, 765, 195, "Up to you!");
    row("cmdEnterRoom", "Frame5", 2295, 135, 1455, 255, "Enter Room");
    // Shares its left, top and width with Enter Room. SetState() shows it while connecting, when
    // Enter Room is disabled.
    row("cmdCancelEntering", "Frame5", 2295, 135, 1455, 240, "Cancel Entering", false);
    row("cmdExitRoom", "Frame5", 3825, 135, 1455, 255, "Exit Room");
    row("Command1", "Frame5", 5355, 135, 1005, 255, "Help");
    row("imgBackGround", "Main", 30, 450, 6465, 4335, "");
    row("ChatControl1", "Main", 45, 4860, 6450, 1560, "");
    // From here on many controls start at 6840 twips or more, pixel 456, beyond the right edge of
    // the 437-pixel window. They count as shown, keep their place in the tab order and can be
    // pressed with the keyboard.
    row("Frame1", "Main", 6840, 1080, 4935, 2295, "Participant Real Name");
    row("Frame2", "Frame1", 120, 360, 3735, 1095, "Get Real Name from");
    row("optSelection", "Frame2", 120, 360, 1815, 255, "Selected member");
    row("optAlias", "Frame2", 120, 720, 1095, 255, "This Alias");
    // Disabled at the start because the other option, the selected member, is the chosen one;
    // optionButtonsAreOneTabStop() checks that choosing optAlias enables it.
    row("txtAlias", "Frame2", 1320, 720, 2295, 285, "", true, false);
    row("cmdGetRealName", "Frame1", 4080, 480, 735, 975, "Get Real Name");
    row("Label1", "Frame1", 120, 1680, 735, 255, "Alias:");
    row("Label2", "Frame1", 1680, 1680, 1215, 255, "Real Name:");
    row("lblAsyncAlias", "Frame1", 120, 1920, 1335, 255, "");
    row("lblAsyncRealName", "Frame1", 1680, 1920, 3135, 255, "");
    row("Frame4", "Main", 6840, 3480, 4935, 975, "Ignore Participant");
    row("Label5", "Frame4", 1320, 240, 2535, 255, "Ignore or not the selected member.");
    row("cmdIgnore", "Frame4", 240, 600, 2175, 255, "Ignore");
    row("cmdDoNotIgnore", "Frame4", 2520, 600, 2175, 255, "Don't Ignore");
    row("cmdWhisperNoWhisper", "Main", 6840, 5400, 1455, 255, "Deny Whispers");
    row("cmdClearHistory", "Main", 8640, 5400, 1335, 255, "Clear History");
    row("cmdExit", "Main", 10320, 5400, 1455, 255, "Exit");
    row("Label13", "Main", 7185, 465, 1335, 255, "Chat Room Topic");
    row("txtTopic", "Main", 8745, 465, 3015, 285, "");
    row("cmdSetTopic", "Main", 11865, 465, 1455, 255, "Set Topic");
    row("Label7", "Main", 9210, 165, 1815, 255, "Alias ");
    row("lblAlias", "Main", 9210, 405, 1815, 255, "");
    row("Label18", "Main", 10680, 120, 615, 255, "State");
    row("lblState", "Main", 10680, 360, 1095, 255, "Disconnected");
    row("Label10", "Main", 11250, 165, 1815, 255, "Name");
    row("lblUserName", "Main", 11250, 405, 1695, 255, "");
    row("Label8", "Main", 13170, 165, 4575, 255, "Room Path");
    row("lblRoomPath", "Main", 13170, 405, 4575, 255, "");
    // The two captions lie under the textless covers of the last two rows. Label6 spans 4350 to
    // 6525 twips across and 450 to 1065 down, which contains the whole of Label3. Label9 does the
    // same for Label4.
    row("Label3", "Main", 4470, 690, 1935, 255, "Dead Black Checkers");
    row("Label4", "Main", 4470, 2850, 1935, 255, "Dead White Checkers");
    row("Label6", "Main", 4350, 450, 2175, 615, "");
    row("Label9", "Main", 4350, 2610, 2175, 615, "");
}

// Compares one control with its row in three steps: parent, geometry, then text and state.
// Geometry is checked in twips and again in pixels, since the twips kept for a widget and its real
// rectangle could disagree.
void tst_MainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QWidget *w = control(name);
    QVERIFY(w);
    // The window is told apart by pointer. For any other parent the object name is kept, so a
    // control in the wrong frame shows that frame's name in the failure message.
    const QString parentName = w->parentWidget() == m_main ? QStringLiteral("Main")
                                                            : w->parentWidget()->objectName();
    if (container != QLatin1String("Main")) {
        // Pointer identity, not a name, proves that the control sits in this very frame of this
        // window.
        QCOMPARE(w->parentWidget(), control(container));
    } else {
        QCOMPARE(parentName, QStringLiteral("Main"));
    }
    // The twips are compared as floats because that is the type the Twips functions are compared
    // in here; the rows hold whole numbers, which a float represents exactly at this size.
    QCOMPARE(Twips::left(w), float(twips.left()));
    QCOMPARE(Twips::top(w), float(twips.top()));
    QCOMPARE(Twips::width(w), float(twips.width()));
    QCOMPARE(Twips::height(w), float(twips.height()));
    // The widget follows its twips.
    QCOMPARE(w->geometry(), QRect(Twips::toPixels(twips.left()), Twips::toPixels(twips.top()),
                                  Twips::toPixels(twips.width()), Twips::toPixels(twips.height())));
    // Each kind of widget keeps its text under a different accessor. A control of none of these
    // kinds leaves the string empty, which fits the rows with an empty text.
    QString actual;
    if (auto *l = qobject_cast<QLabel *>(w))
        actual = l->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        actual = b->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        actual = g->title();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        actual = e->text();
    QCOMPARE(actual, text);
    // isVisible() tells whether the widget and its parents are shown, not whether it lies inside
    // the window, so the controls beyond the right edge pass with true.
    QCOMPARE(w->isVisible(), shown);
    QCOMPARE(w->isEnabled(), enabled);
}

// The expected background per control. Most share the window's own colour and are generated from a
// list of names; the four with a colour of their own follow as single rows.
void tst_MainWindow::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("back");
    for (const char *n : {"Frame5", "Label12", "Frame1", "Frame2", "optSelection", "optAlias",
                          "Label1", "Label2", "Frame4", "Label5", "Label7", "Label8", "Label10",
                          "Label13", "Label18"})
        QTest::newRow(n) << QString::fromLatin1(n) << OleColor::WindowCyan;
    QTest::newRow("lblYourTurn") << QStringLiteral("lblYourTurn") << OleColor::PaleYellow;
    QTest::newRow("lblState") << QStringLiteral("lblState") << OleColor::StateRed;
    QTest::newRow("Label3") << QStringLiteral("Label3") << OleColor::Black;
    QTest::newRow("Label4") << QStringLiteral("Label4") << OleColor::White;
}

void tst_MainWindow::colours()
{
    QFETCH(QString, name);
    QFETCH(quint32, back);
    QWidget *w = control(name);
    // Without this flag a child widget does not paint its palette's background, so the colour
    // compared next could be right and still not be seen.
    QVERIFY(w->autoFillBackground());
    QCOMPARE(OleColor::backColor(w), back);
}

// Measures each label and push button text in the widget's own font, so a change of font, caption
// or size that cuts a text off is caught, also for controls added later.
void tst_MainWindow::textFitsItsControl()
{
    // The search goes down through the frames, so nested controls are measured along with the
    // window's direct children.
    const QList<QWidget *> all = m_main->findChildren<QWidget *>();
    for (QWidget *w : all) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QPushButton *>(w))
            text = b->text();
        if (text.isEmpty())
            continue;
        // Buttons may wrap their caption onto several lines.
        const int flags = qobject_cast<QPushButton *>(w) ? Qt::TextWordWrap : Qt::TextSingleLine;
        // Wrapping is tried in a box 4 pixels narrower than the control, and 1000 is merely tall
        // enough not to limit the height. For Get Real Name, 735 by 975 twips or 49 by 65 pixels,
        // the caption wraps at 45 pixels and must fit into 65. A single word too long to wrap
        // still fails on width.
        const QSize needed = w->fontMetrics().boundingRect(QRect(0, 0, w->width() - 4, 1000), flags, text).size();
        QVERIFY2(needed.width() <= w->width() && needed.height() <= w->height(),
                 qPrintable(QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
                                .arg(text).arg(needed.width()).arg(needed.height())
                                .arg(w->width()).arg(w->height())));
    }
    // Option buttons draw their indicator beside the text.
    for (QRadioButton *b : {m_main->optSelection, m_main->optAlias})
        QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->text()));
}

// Checks the picture twice: its own size, then its pixels as the finished window shows them, with
// the controls lying over it included.
void tst_MainWindow::boardPicture()
{
    // A null pointer stands for an empty pixmap. Otherwise this is a copy that the test owns and
    // deletes at its end.
    const QPixmap *picture = m_main->imgBackGround->pixmap().isNull()
        ? nullptr
        : new QPixmap(m_main->imgBackGround->pixmap());
    QVERIFY(picture);
    // 6465 by 4335 twips divided by 15. Picture and widget have the same size, so the picture is
    // shown without scaling or clipping.
    QCOMPARE(picture->size(), QSize(431, 289));
    QCOMPARE(m_main->imgBackGround->size(), QSize(431, 289));
    // Through the real window: a dark square, a light one and the strip.
    const QImage shot = m_main->grab().toImage();
    // The samples are given relative to the picture and shifted by its place in the window. A
    // square is 540 twips or 36 pixels, so 40 falls in the second row or column and 5 in the
    // first. At 300 the point is past the eight columns, which end at 288.
    const QPoint origin = m_main->imgBackGround->pos();
    QCOMPARE(shot.pixel(origin + QPoint(40, 40)), QRgb(0xff800000)); // row 1, column 1 (empty)
    QCOMPARE(shot.pixel(origin + QPoint(5, 40)), QRgb(0xffffff80));  // row 1, column 0
    QCOMPARE(shot.pixel(origin + QPoint(300, 5)), QRgb(0xffff0000)); // strip, under the transparent cover
    delete picture;
}

// Compares the places on a new window with the shared table, whose entries are left and top in
// twips. A piece is 330 twips across, which gives the 22 pixels.
void tst_MainWindow::startingLayout()
{
    const auto &black = StartingLayout::Black;
    const auto &white = StartingLayout::White;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        const Pieces::Piece b{Pieces::Black, i};
        const Pieces::Piece w{Pieces::White, i};
        QCOMPARE(m_main->imgBackGround->place(b), QPointF(black[i][0], black[i][1]));
        QCOMPARE(m_main->imgBackGround->place(w), QPointF(white[i][0], white[i][1]));
        QCOMPARE(m_main->imgBackGround->pieceRect(b).size(), QSize(22, 22));
        QCOMPARE(m_main->imgBackGround->pieceRect(w).size(), QSize(22, 22));
    }
}

void tst_MainWindow::layoutFollowsThePicture()
{
    // The layout is the one every copy shares, measured from the board picture where the window
    // shows it; pieces moved away come back to it.
    const double pictureLeft = Twips::left(m_main->imgBackGround);
    // The expected places are computed from the picture's position instead of written as numbers,
    // so this test holds if the picture is moved, while the shared table in startingLayout() would
    // need new values.
    const double pictureTop = Twips::top(m_main->imgBackGround);
    const double pictureHeight = Twips::height(m_main->imgBackGround);
    // Drop coordinates count from the picture's corner, not the window's: the middle of column 2,
    // row 4. The check that follows makes sure the piece really left its place; without it the
    // return could not be told from never having moved.
    m_main->imgBackGround->DragDrop({Pieces::White, 0}, 540 * 2 + 270, 540 * 4 + 270);
    QVERIFY(m_main->imgBackGround->place({Pieces::White, 0}).y() != pictureTop + pictureHeight - 120 - 330);
    m_main->InitializeChkPositions();
    // With the picture at (30, 450) this gives 150 and 570 for black 0. White 0 is measured from
    // the bottom: 450 + 4335 - 120 - 330 = 4335, where 330 is the piece's own height.
    QCOMPARE(m_main->imgBackGround->place({Pieces::Black, 0}).x(), pictureLeft + 120);
    QCOMPARE(m_main->imgBackGround->place({Pieces::Black, 0}).y(), pictureTop + 120);
    QCOMPARE(m_main->imgBackGround->place({Pieces::White, 0}).x(), pictureLeft + 120 + 540);
    QCOMPARE(m_main->imgBackGround->place({Pieces::White, 0}).y(), pictureTop + pictureHeight - 120 - 330);
}

void tst_MainWindow::frontmost_data()
{
    // Sample points in twips of the window's client area, and the control that takes a press.
    QTest::addColumn<QPoint>("twips");
    // Square r,c begins at 30 + 540c across and 450 + 540r down. The blockers are numbered four to
    // a row over the non-playing squares, where r + c is odd: square 0,1 has number 0, square 7,2
    // has 29 and square 7,6 has 31.
    QTest::addColumn<QString>("expected");
    QTest::newRow("blocker over square 0,1") << QPoint(30 + 540 + 270, 450 + 270) << "Label11[0]";
    QTest::newRow("blocker over square 7,6") << QPoint(30 + 3240 + 270, 450 + 3780 + 270) << "Label11[31]";
    QTest::newRow("grid line left of square 0,1") << QPoint(30 + 540, 450 + 270) << "imgBackGround";
    QTest::newRow("blocker over a white piece standing behind it") << QPoint(30 + 1080 + 270, 450 + 3780 + 270) << "Label11[29]";
    QTest::newRow("black piece 0 over the picture") << QPoint(150 + 165, 570 + 165) << "imgBlack[0]";
    QTest::newRow("white piece 11 over the picture") << QPoint(3930 + 165, 3255 + 165) << "imgWhite[11]";
    QTest::newRow("margin of an occupied cell") << QPoint(30 + 30, 450 + 30) << "imgBackGround";
    QTest::newRow("cover over caption Dead Black") << QPoint(5000, 750) << "Label6";
    QTest::newRow("cover over caption Dead White") << QPoint(5000, 2900) << "Label9";
    // The cover is 615 twips high, one row of 540 and 75 more, so it ends at 1065. The sample at
    // 1050 is still on it, and the next one at 1080 is below it.
    QTest::newRow("cover's top 75 twips of row 1") << QPoint(5000, 450 + 540 + 60) << "Label6";
    QTest::newRow("dead-piece area below the cover") << QPoint(5000, 450 + 540 + 90) << "imgBackGround";
    QTest::newRow("chat pane over the picture's bottom") << QPoint(1000, 4875) << "ChatControl1";
    // 4771 twips is pixel 318, which is 288 pixels below the picture's top and so its last line of
    // 289.
    QTest::newRow("bottom border line") << QPoint(1000, 450 + 4320 + 1) << "imgBackGround";
}

// Finds which control takes a press at a point and gives it the name used in the rows. Blockers
// are tried first, then a piece drawn on the board, then the remaining controls by name.
void tst_MainWindow::frontmost()
{
    QFETCH(QPoint, twips);
    QFETCH(QString, expected);
    // A white piece that landed on the non-playing square 7,2 lies behind that square's blocker.
    BoardPicture *board = m_main->imgBackGround;
    board->setPlace({Pieces::White, 5}, 30 + 1080 + 105, 450 + 3780 + 105);
    const QPoint point(Twips::toPixels(twips.x()), Twips::toPixels(twips.y()));
    // childAt() follows the stacking order, so this is the widget a real mouse press at that point
    // would reach.
    QWidget *hit = m_main->childAt(point);
    QString name;
    // The loop stops once a name is set. An empty name afterwards means no blocker was hit, and
    // the later steps depend on that.
    for (int i = 0; i < 32 && name.isEmpty(); ++i)
        if (hit == m_main->Label11[size_t(i)])
            name = QStringLiteral("Label11[%1]").arg(i);
    // The board takes a press on a piece drawn on it as the piece's.
    if (hit == board) {
        if (const std::optional<Pieces::Piece> piece = board->pieceAt(board->mapFrom(m_main, point)))
            name = QStringLiteral("img%1[%2]")
                       .arg(piece->colour == Pieces::Black ? "Black" : "White")
                       .arg(piece->index);
    }
    // The empty-name test keeps a piece found above from being replaced by the name of the board
    // it is drawn on.
    for (const char *n : {"imgBackGround", "Label6", "Label9", "Label3", "Label4", "ChatControl1"})
        if (name.isEmpty() && hit == control(QString::fromLatin1(n)))
            name = QString::fromLatin1(n);
    QCOMPARE(name, expected);
}

// Walks the whole ring of Tab stops from Enter Room back to Enter Room. The first button is
// repeated at the end of the list to prove that the ring closes.
void tst_MainWindow::tabOrder()
{
    const QList<QWidget *> expected = {
        m_main->cmdEnterRoom,    m_main->cmdExitRoom,    m_main->cmdWhisperNoWhisper,
        m_main->cmdClearHistory, m_main->txtTopic,       m_main->cmdSetTopic,
        m_main->optSelection,    m_main->cmdGetRealName, m_main->cmdIgnore,
        m_main->cmdDoNotIgnore,  m_main->cmdExit,        m_main->ChatControl1,
        m_main->Command1,        m_main->boardCursor,    m_main->cmdEnterRoom};
    // optAlias is not the chosen option, txtAlias is disabled, cmdCancelEntering is hidden.
    QCOMPARE(QApplication::focusWidget(), m_main->cmdEnterRoom);
    for (int i = 1; i < expected.size(); ++i) {
        // The key goes to whatever has the focus now, as typing would, and not to a fixed widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // A compound control such as the chat pane passes the focus to a widget inside it, so a
        // descendant of the expected control counts as well.
        const bool same = focus == expected[i] || expected[i]->isAncestorOf(focus);
        QVERIFY2(same, qPrintable(QStringLiteral("step %1: %2").arg(i).arg(focus ? focus->metaObject()->className() : "none")));
    }
    // While connecting, Cancel Entering takes its place after the chat pane.
    m_main->SetState(ChatState::Connecting);
    m_main->ChatControl1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_main->cmdCancelEntering);
}

// Tab enters the pair of option buttons at the chosen one and leaves it on the next press, without
// stopping at the other. Choosing optAlias first makes that differ from the start state tested in
// tabOrder().
void tst_MainWindow::optionButtonsAreOneTabStop()
{
    QTest::mouseClick(m_main->optAlias, Qt::LeftButton);
    QVERIFY(m_main->optAlias->isChecked());
    QVERIFY(m_main->txtAlias->isEnabled());
    m_main->cmdSetTopic->setFocus();
    QTest::keyClick(m_main->cmdSetTopic, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_main->optAlias);
    QTest::keyClick(m_main->optAlias, Qt::Key_Tab);
    // txtAlias is a stop now because choosing its option enabled it.
    QCOMPARE(QApplication::focusWidget(), m_main->txtAlias);
}

void tst_MainWindow::enterPressesTheFocusedButton_data()
{
    // The control that has the focus, the connection state, and what Enter does.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");
    const int start = -1; // no state reported yet: every room button is usable
    const int off = ChatState::Disconnected, connecting = ChatState::Connecting,
              on = ChatState::Connected;
    QTest::newRow("Enter Room") << "cmdEnterRoom" << off << "join dialog";
    QTest::newRow("Enter Room, at start") << "cmdEnterRoom" << start << "join dialog";
    QTest::newRow("Exit Room, at start") << "cmdExitRoom" << start << "ExitRoom";
    QTest::newRow("Exit Room, connected") << "cmdExitRoom" << on << "ExitRoom";
    QTest::newRow("Help") << "Command1" << off << "help window";
    QTest::newRow("Cancel Entering") << "cmdCancelEntering" << connecting << "CancelEntering";
    QTest::newRow("Exit") << "cmdExit" << off << "exit";
    QTest::newRow("Deny Whispers") << "cmdWhisperNoWhisper" << on << "SetParticipantMode";
    QTest::newRow("Clear History") << "cmdClearHistory" << off << "ClearHistory";
    QTest::newRow("Set Topic") << "cmdSetTopic" << on << "SetTopic";
    QTest::newRow("Get Real Name") << "cmdGetRealName" << on << "RequestRealName";
    // Whispers, Ignore and Don't Ignore all end in the same chat member. These rows tell that the
    // button was pressed, not which mode was sent.
    QTest::newRow("Ignore") << "cmdIgnore" << on << "SetParticipantMode";
    QTest::newRow("Don't Ignore") << "cmdDoNotIgnore" << on << "SetParticipantMode";
    // Not on a button: the default button takes it, when it can be pressed.
    QTest::newRow("topic box") << "txtTopic" << off << "join dialog";
    QTest::newRow("option button") << "optSelection" << off << "join dialog";
    // Enter Room is disabled in both of these states, so the default button cannot be pressed and
    // Enter has no effect.
    QTest::newRow("topic box, connecting") << "txtTopic" << connecting << "nothing";
    QTest::newRow("topic box, connected") << "txtTopic" << on << "nothing";
    QTest::newRow("chat pane") << "ChatControl1" << off << "nothing";
}

// Presses Enter on one control and collects everything that happened as a list of words, so that a
// side effect nobody expected makes the row fail as well.
void tst_MainWindow::enterPressesTheFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(int, state);
    QFETCH(QString, expected);

    QSignalSpy exit(m_main, &Main::exitRequested);
    // The state is set in two places: the fake's own value, which the window can read back, and
    // the window's controls through SetState(). The start rows skip both.
    if (state >= 0) {
        m_chat->state = qint16(state);
        m_main->SetState(qint16(state));
    }
    // SetState() itself makes a recorded call, the chat's background colour, so the record is
    // emptied after it and before the key.
    m_chat->clearCalls();
    QWidget *focused = control(focus);
    focused->setFocus();
    // A hidden or disabled control does not take the focus. This check stops such a row from
    // passing on a key sent to the wrong place.
    QCOMPARE(QApplication::focusWidget(), focused);

    QTest::keyClick(focused, Qt::Key_Return);

    const QHash<int, QString> members = {
        {ChatMember::Topic, QStringLiteral("SetTopic")},
        {ChatMember::RequestRealName, QStringLiteral("RequestRealName")},
        {ChatMember::ClearHistory, QStringLiteral("ClearHistory")},
        {ChatMember::EnterRoom, QStringLiteral("EnterRoom")},
        {ChatMember::CancelEntering, QStringLiteral("CancelEntering")},
        {ChatMember::ExitRoom, QStringLiteral("ExitRoom")},
        {ChatMember::SetParticipantMode, QStringLiteral("SetParticipantMode")},
        {ChatMember::SendData, QStringLiteral("SendData")},
    };
    // All effects are gathered before comparing. A key that both left the room and ended the
    // program would read "exit, ExitRoom" and match no row.
    QStringList done;
    if (m_main->enterOptions() && m_main->enterOptions()->isVisible())
        done << QStringLiteral("join dialog");
    if (m_main->helpWindow(false) && m_main->helpWindow(false)->isVisible())
        done << QStringLiteral("help window");
    if (!exit.isEmpty())
        done << QStringLiteral("exit");
    // A member without a name in the table is listed by its number, so an unlisted call still
    // shows up in the comparison.
    for (const FakeChatControl::Call &call : m_chat->calls)
        done << members.value(call.member, QString::number(call.member));
    QCOMPARE(done.isEmpty() ? QStringLiteral("nothing") : done.join(QStringLiteral(", ")), expected);
    // Keypad Enter is the same key.
    if (expected == QLatin1String("join dialog")) {
        // The dialog from the first press is hidden and the focus brought back to the control,
        // otherwise the second key would not start from the same situation.
        m_main->enterOptions()->hide();
        focused->activateWindow();
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(m_main->enterOptions()->isVisible());
    }
}

void tst_MainWindow::enterInTheChatLineOnlySendsTheLine()
{
    // The real chat control, not in a room: the line is not sent, the pane says why, and the
    // join dialog stays shut.
    Main main(new IrcChatControl);
    // This window stands beside the one from init(), which stays open and unused, so everything
    // below must go through main and not m_main.
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The pane hands its focus on to its input line. Asking for the proxy finds that line without
    // knowing how the pane is built inside.
    QWidget *input = main.ChatControl1->focusProxy();
    QVERIFY(qobject_cast<QLineEdit *>(input));
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("hello"));
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(!main.enterOptions());
    auto *history = main.ChatControl1->findChild<QTextBrowser *>();
    QVERIFY(history);
    // Waits for the text, since the pane may write its answer after the key press has returned.
    QTRY_VERIFY(history->toPlainText().contains(QStringLiteral("not in a room")));
    QCOMPARE(qobject_cast<QLineEdit *>(input)->text(), QStringLiteral("hello")); // kept, unsent
}

void tst_MainWindow::escPressesNothing()
{
    QSignalSpy exit(m_main, &Main::exitRequested);
    // The key goes to Enter Room, which init() gave the focus. The empty record at the end also
    // shows that building and showing the window makes no recorded calls.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(m_main->isVisible());
    QVERIFY(!m_main->enterOptions());
    QCOMPARE(exit.count(), 0);
    QVERIFY(m_chat->calls.isEmpty());
}

void tst_MainWindow::exitEndsTheProgram()
{
    // Reached by Tab although it lies off screen; Space presses it.
    QSignalSpy exit(m_main, &Main::exitRequested);
    m_main->cmdExit->setFocus();
    QTest::keyClick(m_main->cmdExit, Qt::Key_Space);
    // keyClick() sends press and release, and a button fires on the release of Space, so exactly
    // one request is due. The spy merely counts the signal, and the test run goes on.
    QCOMPARE(exit.count(), 1);
    QVERIFY(m_chat->callsTo(ChatMember::ExitRoom).isEmpty());
}

void tst_MainWindow::icon()
{
    const QIcon icon = m_main->windowIcon();
    QVERIFY(!icon.isNull());
    // An icon never gives a pixmap larger than its own images, so the size check below fails if 32
    // by 32 were missing and just the small image existed.
    for (int size : {16, 32}) {
        const QImage image = icon.pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        QSet<QRgb> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                colours.insert(image.pixel(x, y));
        // The upper limit holds the image to a 16-colour drawing, which smooth scaling would
        // exceed with blended shades. The lower limit rules out an empty or single-coloured image.
        QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
        QVERIFY(colours.size() >= 3);
    }
}

// For each state, which of the three room buttons is usable, and the caption and colour that go
// with it. In each row exactly one of the three is true.
void tst_MainWindow::setState_data()
{
    QTest::addColumn<qint16>("state");
    QTest::addColumn<bool>("enterEnabled");
    QTest::addColumn<bool>("cancelVisible");
    QTest::addColumn<bool>("exitEnabled");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<quint32>("colour");
    QTest::newRow("disconnected") << qint16(ChatState::Disconnected) << true << false << false
                                  << "Disconnected" << OleColor::StateRed;
    QTest::newRow("connecting") << qint16(ChatState::Connecting) << false << true << false
                                << "Connecting..." << OleColor::StateOrange;
    QTest::newRow("connected") << qint16(ChatState::Connected) << false << false << true
                               << "Connected" << OleColor::StateGreen;
}

void tst_MainWindow::setState()
{
    QFETCH(qint16, state);
    // The same state is reported twice. The second report must give the same controls and the same
    // single call, so repeated reports do no harm.
    for (int twice = 0; twice < 2; ++twice) {
        m_chat->clearCalls();
        // Goes through the chat control's signal and not SetState(), so the connection between the
        // two is tested as well.
        m_chat->raiseStateChanged(state);
        QTEST(m_main->cmdEnterRoom->isEnabled(), "enterEnabled");
        QTEST(m_main->cmdCancelEntering->isVisible(), "cancelVisible");
        QTEST(m_main->cmdExitRoom->isEnabled(), "exitEnabled");
        QTEST(m_main->lblState->text(), "caption");
        QTEST(OleColor::backColor(m_main->lblState), "colour");
        // One call in all: the chat pane's background takes the colour of the state label. The
        // record was emptied in this pass, so the earlier pass does not count.
        QCOMPARE(m_chat->calls.size(), 1);
        QCOMPARE(m_chat->calls[0].member, int(ChatMember::BackColor));
        // The argument travels as a signed number. It is turned back to quint32 because the
        // comparison needs the exact type of the column.
        QTEST(quint32(m_chat->calls[0].arguments[0].toInt()), "colour");
    }
}

void tst_MainWindow::setStateIgnoresOtherValues_data()
{
    QTest::addColumn<qint16>("state");
    QTest::newRow("0") << qint16(0);
    QTest::newRow("4") << qint16(4);
    QTest::newRow("-1") << qint16(-1);
}

void tst_MainWindow::setStateIgnoresOtherValues()
{
    QFETCH(qint16, state);
    // Starts from Connecting because its look differs from both other states, so a fall-back to
    // either of them would be noticed.
    m_main->SetState(ChatState::Connecting);
    m_chat->clearCalls();
    m_main->SetState(state);
    QVERIFY(!m_main->cmdEnterRoom->isEnabled());
    QVERIFY(m_main->cmdCancelEntering->isVisible());
    QVERIFY(!m_main->cmdExitRoom->isEnabled());
    QCOMPARE(m_main->lblState->text(), QStringLiteral("Connecting..."));
    QCOMPARE(OleColor::backColor(m_main->lblState), OleColor::StateOrange);
    QVERIFY(m_chat->calls.isEmpty());
}

// Waits until the box exists and is visible, and returns null when the wait times out, so callers
// must check the result before use. The box is looked up afresh on each try because it may be
// created or replaced during the wait.
QMessageBox *tst_MainWindow::closeQuestion() const
{
    QMessageBox *ask = nullptr;
    if (!QTest::qWaitFor([&] {
            ask = m_main->findChild<QMessageBox *>(QStringLiteral("closeQuestion"));
            return ask && ask->isVisible();
        }))
        return nullptr;
    return ask;
}

void tst_MainWindow::closingWithoutAGameAsksNothing()
{
    QVERIFY(!m_main->gameUnderWay());
    // close() gives true when the window accepted it. The window is shown again below, so closing
    // may hide it but must not delete it.
    QVERIFY(m_main->close());
    QVERIFY(!m_main->findChild<QMessageBox *>(QStringLiteral("closeQuestion")));
    // A new game after moves is no game under way either.
    m_main->show();
    // A move made directly on the table, without the mouse: column 3, row 3, since 1755 = 30 + 3 x
    // 540 + 105 and 2175 = 450 + 3 x 540 + 105.
    m_main->table().drop({Pieces::Black, 9}, {1755, 2175});
    QVERIFY(m_main->gameUnderWay());
    m_main->NewGame();
    QVERIFY(!m_main->gameUnderWay());
    QVERIFY(m_main->close());
}

void tst_MainWindow::closingDuringAGameAsksFirst_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Esc keeps the window") << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter closes it") << int(Qt::Key_Return) << true;
}

void tst_MainWindow::closingDuringAGameAsksFirst()
{
    QFETCH(int, key);
    QFETCH(bool, closed);
    m_main->table().drop({Pieces::White, 8}, {1215, 2715});
    QVERIFY(m_main->gameUnderWay());

    // The call returns at once with a refusal, and the answer comes later through the box. That is
    // why the rest of the test waits for effects and does not use this result.
    QVERIFY(!m_main->close()); // asked, not closed
    QVERIFY(m_main->isVisible());
    QMessageBox *ask = closeQuestion();
    QVERIFY(ask);
    QCOMPARE(ask->text(), QStringLiteral("A game is under way. Close Tessarin?"));
    QCOMPARE(ask->windowModality(), Qt::WindowModal);
    QVERIFY(!m_main->close()); // a second close asks no second question
    // Counting the boxes shows that the second attempt used the open question and did not stack
    // another over it.
    QCOMPARE(m_main->findChildren<QMessageBox *>(QStringLiteral("closeQuestion")).size(), 1);

    QTest::keyClick(ask, Qt::Key(key));
    // The key is handled by the box first and the window closes afterwards, so the visibility is
    // polled.
    QTRY_COMPARE(m_main->isVisible(), !closed);
    if (!closed) {
        // Asked again at the next close.
        QVERIFY(!m_main->close());
        // The question still open here is a child of the window and goes with it in cleanup().
        QVERIFY(closeQuestion());
    }
}

void tst_MainWindow::exitDuringAGameAsksFirst()
{
    QSignalSpy exit(m_main, &Main::exitRequested);
    m_main->table().drop({Pieces::White, 8}, {1215, 2715});
    m_main->cmdExit->click();
    QMessageBox *ask = closeQuestion();
    QVERIFY(ask);
    QTest::keyClick(ask, Qt::Key_Escape);
    // Waits until the first box is gone altogether. Otherwise the next closeQuestion() could pick
    // up the old one and the second key would answer the wrong question.
    QTRY_VERIFY(!m_main->findChild<QMessageBox *>(QStringLiteral("closeQuestion")));
    QCOMPARE(exit.count(), 0);

    m_main->cmdExit->click();
    ask = closeQuestion();
    QVERIFY(ask);
    QTest::keyClick(ask, Qt::Key_Return);
    // The answer leads to one request in total. The earlier Esc added none, and agreeing does not
    // raise the question again.
    QTRY_COMPARE(exit.count(), 1);
}

void tst_MainWindow::joinDialogOffersAndKeepsTheLastEntry()
{
    // The settings go to a temporary folder, so the user's own are neither read nor changed. It is
    // declared before the window and so outlives it, which keeps the file in place while the
    // window still holds its settings.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tessarin.conf"));
    auto remembered = std::make_unique<Preferences>(std::make_unique<QSettings>(file, QSettings::IniFormat));
    remembered->entered(QStringLiteral("Opal"), QStringLiteral("//127.0.0.1:6667/#Ours"));
    auto *chat = new FakeChatControl;
    // Ownership of the preferences moves into the window here. The local pointer is empty from now
    // on, and the test reads them through main.preferences().
    Main main(chat, std::move(remembered));
    main.show();
    main.cmdEnterRoom->click();
    EnterOptions *dialog = main.enterOptions();
    QVERIFY(dialog);
    QCOMPARE(dialog->ComboAlias->currentText(), QStringLiteral("Opal"));
    QCOMPARE(dialog->ComboRoomPath->currentText(), QStringLiteral("//127.0.0.1:6667/#Ours"));

    QSignalSpy chosen(&main, &Main::entryChosen);
    // setEditText() replaces the text as typing would, without adding an entry to the list.
    dialog->ComboAlias->setEditText(QStringLiteral("Jade"));
    dialog->ComboRoomPath->setEditText(QStringLiteral("ircs://irc.example.net/%23Next"));
    dialog->cmdOK->click();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toString(), QStringLiteral("Jade"));
    QCOMPARE(main.preferences().alias(), QStringLiteral("Jade"));
    // The newest room comes first, and the one remembered before stays behind it.
    QCOMPARE(main.preferences().recentRooms(),
             (QStringList{"ircs://irc.example.net/%23Next", "//127.0.0.1:6667/#Ours"}));

    // What names no room is entered (the session says what is wrong) but not remembered.
    main.cmdEnterRoom->click();
    dialog->ComboRoomPath->setEditText(QStringLiteral("not a room"));
    dialog->cmdOK->click();
    // The signal is sent again, yet the list keeps its two rooms: choosing an entry and
    // remembering it are separate steps.
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(main.preferences().recentRooms().size(), 2);
    // Read through a second settings object on the same file, so the alias is checked where the
    // next start would look for it.
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(Preferences::AliasKey).toString(),
             QStringLiteral("Jade"));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
