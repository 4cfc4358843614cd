#include "shell/mainwindow.h"

#include "board/boardcursor.h"
#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/boardpictures.h"
#include "board/piecenames.h"
#include "help/form1.h"
#include "help/helppage.h"
#include "help/webbrowser.h"
#include "record/gamerecorder.h"
#include "record/widgets/gamerecordwindow.h"
#include "room/data/chatcodes.h"
#include "room/irc/roompath.h"
#include "room/widgets/chatcontrol.h"
#include "room/widgets/enteroptions.h"
#include "shell/boardview.h"
#include "shell/canberrasoundplayer.h"
#include "shell/chatcontrolroom.h"
#include "shell/connectionlook.h"
#include "shell/desktopnotifier.h"
#include "shell/movesound.h"
#include "shell/playermarks.h"
#include "shell/takebackprompt.h"
#include "shell/preferences.h"
#include "shell/turnalert.h"
#include "toolkit/accessibility.h"
#include "toolkit/afterrepaint.h"
#include "toolkit/appidentity.h"
#include "toolkit/olecolor.h"
#include "toolkit/placedcontrols.h"
#include "toolkit/repainthold.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// How long the window may wait with painting while a room is entered: on a near server the whole
// entry, from the connection to the board from the answer, takes a few milliseconds, and a
// paint halfway would hold up the rest; on a far one the window shows each step as it comes, at
// most this much later. Well under what a person notices.
constexpr int EntryPaintHoldMs = 50;

} // namespace

using namespace PlacedControls;

Main::Main(ChatControl *chatControl, std::unique_ptr<Preferences> preferences)
    : Form(nullptr,
           Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
               | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
               | Qt::MSWindowsFixedSizeDialogHint)
    , ChatControl1(chatControl)
    , m_preferences(preferences ? std::move(preferences) : std::make_unique<Preferences>())
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(AppIdentity::name());
    setSizeGripEnabled(false);
    setGeometry(Twips::toPixels(255), Twips::toPixels(315), Twips::toPixels(6555),
                Twips::toPixels(6480));
    setFixedSize(size());
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, OleColor::toQColor(OleColor::WindowCyan));
        setPalette(p);
    }

    // Back to front: what is created later lies in front.
    createBoard();
    createTopBar();
    ChatControl1->setParent(this);
    ChatControl1->setObjectName(QStringLiteral("ChatControl1"));
    Twips::placed(ChatControl1, 45, 4860, 6450, 1560);
    createSidePanel(this);
    describeControls();

    setTabOrder();
    createBoardActions();
    connectHandlers();
    InitializeChkPositions();
    cmdEnterRoom->setFocus(); // the first control in the tab order
}

Main::~Main()
{
    delete m_helpWindow;
}

void Main::createTopBar()
{
    Frame5 = frame(this, QString(), 45, -45, 6420, 465);
    Label12 = panelLabel(Frame5, tr("Your turn to play?"), 90, 135, 1335, 255);
    lblYourTurn = label(Frame5, tr("Up to you!"), 1395, 135, 765, 195);
    lblYourTurn->setAlignment(Qt::AlignCenter);
    OleColor::setBackColor(lblYourTurn, OleColor::PaleYellow);
    cmdEnterRoom = button(Frame5, tr("Enter Room"), 2295, 135, 1455, 255);
    cmdEnterRoom->setDefault(true);
    cmdCancelEntering = button(Frame5, tr("Cancel Entering"), 2295, 135, 1455, 240);
    cmdCancelEntering->hide();
    cmdExitRoom = button(Frame5, tr("Exit Room"), 3825, 135, 1455, 255);
    Command1 = button(Frame5, tr("Help"), 5355, 135, 1005, 255);
}

void Main::createBoard()
{
    using namespace BoardGeometry;
    // The picture with the pieces on it, behind the captions and covers of the strip and the
    // blockers of the light squares.
    imgBackGround = Twips::placed(new BoardPicture(this), PictureLeft, PictureTop,
                          PictureWidthPixels * Twips::PerPixel,
                          PictureHeightPixels * Twips::PerPixel);

    Label3 = label(this, tr("Dead Black Checkers"), 4470, 690, 1935, 255);
    Label3->setAlignment(Qt::AlignCenter);
    OleColor::setBackColor(Label3, OleColor::Black);
    OleColor::setForeColor(Label3, OleColor::White);
    Label4 = label(this, tr("Dead White Checkers"), 4470, 2850, 1935, 255);
    Label4->setAlignment(Qt::AlignCenter);
    OleColor::setBackColor(Label4, OleColor::White);
    OleColor::setForeColor(Label4, OleColor::fromQColor(QPalette().color(QPalette::WindowText)));
    // Transparent covers: they take drops on the captions and the red bands around them.
    Label6 = label(this, QString(), 4350, 450, 2175, 615);
    Label9 = label(this, QString(), 4350, 2610, 2175, 615);

    // Blockers over the non-playing squares, front to back from 31 to 0.
    const int interior = CellTwips - Twips::PerPixel;
    for (int k = 0; k < LightSquares; ++k) {
        const Cell square = lightSquare(k);
        Label11[size_t(k)] = label(this, QString(), PictureLeft + CellTwips * square.column + Twips::PerPixel,
                                   PictureTop + CellTwips * square.row + Twips::PerPixel, interior,
                                   interior);
    }

    // In front of the whole board; the mouse passes through it.
    boardCursor = new BoardCursor(imgBackGround);
    auto *names = new PieceNames(imgBackGround, this);
    connect(names, &PieceNames::renamed, boardCursor, &BoardCursor::updateAccessibleName);
}

void Main::setTabOrder()
{
    // The chat pane is one stop of the order: its input line first, then whatever else of it
    // takes the focus by Tab.
    QList<QWidget *> pane;
    if (QWidget *proxy = ChatControl1->focusProxy())
        pane.append(proxy);
    else if (ChatControl1->focusPolicy() & Qt::TabFocus)
        pane.append(ChatControl1);
    for (QWidget *w : ChatControl1->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !pane.contains(w))
            pane.append(w);

    QList<QWidget *> order = {cmdEnterRoom,    cmdExitRoom,    cmdWhisperNoWhisper,
                              cmdClearHistory, txtTopic,       cmdSetTopic,
                              optSelection,    optAlias,       txtAlias,
                              cmdGetRealName,  cmdIgnore,      cmdDoNotIgnore,
                              cmdExit};
    for (QWidget *w : order)
        w->setFocusPolicy(Qt::StrongFocus);
    order << pane << cmdCancelEntering << Command1 << boardCursor;
    cmdCancelEntering->setFocusPolicy(Qt::StrongFocus);
    Command1->setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // Close the circle; every widget that takes the focus by Tab is in the order, so whatever
    // lies between the last and the first is passed over.
    QWidget::setTabOrder(order.last(), order.first());
    // Of the two option buttons only the chosen one is a tab stop.
    auto tabStopFollowsChoice = [](QRadioButton *option) {
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton *option : {optSelection, optAlias}) {
        tabStopFollowsChoice(option);
        connect(option, &QRadioButton::toggled, option,
                [option, tabStopFollowsChoice] { tabStopFollowsChoice(option); });
    }
}

void Main::connectHandlers()
{
    connect(imgBackGround, &BoardPicture::dropped, this, &Main::imgBackGround_DragDrop);

    connect(ChatControl1, &ChatControl::StateChanged, this, &Main::SetState);
    // Entering a room is a burst of changes: the state, the pane's lines, the member list, then
    // the board from the positions answer. The window paints it once, when it is through, so
    // that the request for the positions leaves and the answer is applied without waiting on a
    // paint. A member who comes in while we are in the room asks for the positions a moment
    // after the join: our answer goes out before the join is painted.
    m_entryPaint = new RepaintHold(this, this);
    connect(ChatControl1, &ChatControl::StateChanged, this, [this](qint16 state) {
        if (state == ChatState::Connecting)
            m_entryPaint->hold(EntryPaintHoldMs);
        else if (state == ChatState::Disconnected)
            m_entryPaint->release();
    });
    connect(ChatControl1, &ChatControl::ParticipantAdded, this, [this] {
        const auto state = ChatControl1->ConnectionState();
        if (state && *state == ChatState::Connected)
            m_entryPaint->hold(EntryPaintHoldMs);
    });
    m_turnAlert = new TurnAlert(this, new DesktopNotifier({AppIdentity::name(), AppIdentity::iconName(), AppIdentity::desktopEntry()}, this), this);
    // The side panel shows the room's topic and names before the table asks for the board.
    new RoomTools(*this, ChatControl1, this);
    connectTable();

    connect(cmdExit, &QPushButton::clicked, this, [this] {
        if (gameUnderWay())
            askBeforeLeaving([this] { emit exitRequested(); });
        else
            emit exitRequested();
    });
    connect(cmdEnterRoom, &QPushButton::clicked, this, &Main::cmdEnterRoom_Click);
    connect(cmdCancelEntering, &QPushButton::clicked, this, [this] { ChatControl1->CancelEntering(); });
    connect(cmdExitRoom, &QPushButton::clicked, this, [this] { ChatControl1->ExitRoom(); });
    connect(Command1, &QPushButton::clicked, this, &Main::Command1_Click);
}

void Main::connectTable()
{
    m_room = std::make_unique<ChatControlRoom>(ChatControl1);
    m_table = new Table(*m_room, Clock::system(), this);
    m_boardView = new BoardView(*this, *m_table); // shows the pieces where the table puts them
    connect(m_table, &Table::turnChanged, this, &Main::showTurn);
    connect(m_table, &Table::moveArrived, this, [this](qint32 sender, Pieces::Piece piece) {
        // After the frame that shows the move: the alert (a notification over the session bus)
        // need not hold it up.
        Toolkit::afterRepaint(this, [this, alias = ChatControl1->ParticipantAlias(sender).value_or(QString()), piece] {
            m_turnAlert->moveArrived(alias, PieceNames::identity(piece));
        });
    });
    m_moveSound = new MoveSound(std::make_unique<CanberraSoundPlayer>(CanberraSoundPlayer::Identity{
                                    AppIdentity::name(), AppIdentity::desktopEntry(), AppIdentity::iconName()}),
                                this);
    connect(m_table, &Table::moveArrived, this, [this](qint32 sender, Pieces::Piece piece) {
        const QString alias = ChatControl1->ParticipantAlias(sender).value_or(QString());
        const QString identity = PieceNames::identity(piece);
        m_moveSound->moveArrived(alias.isEmpty() ? tr("Your opponent moved %1").arg(identity)
                                                 : tr("%1 moved %2").arg(alias, identity));
    });
    m_takeback = new TakebackPrompt(this, m_table, ChatControl1, this);
    new PlayerMarks(m_table, ChatControl1, this);
    connect(m_table, &Table::waitingForBoard, this, [this](bool waiting) {
        if (waiting)
            m_entryPaint->hold(EntryPaintHoldMs); // until the answer comes
        else
            m_entryPaint->release(); // the entry is through
    });
    m_room->feed(m_table);

    // The record of the game: who moved, by alias; the room while this copy is in one.
    m_recorder = new GameRecorder(
        *m_table,
        {[this](std::optional<qint32> member) {
             return member ? ChatControl1->ParticipantAlias(*member).value_or(QString())
                           : lblAlias->text();
         },
         [this] {
             const auto state = ChatControl1->ConnectionState();
             return state && *state == ChatState::Connected ? lblRoomPath->text() : QString();
         },
         {}},
        this);
    connect(m_table, &Table::crowned, m_recorder, &GameRecorder::crowned);
}

void Main::closeEvent(QCloseEvent *event)
{
    const bool agreed = std::exchange(m_leaveAgreed, false);
    if (!agreed && gameUnderWay()) {
        event->ignore();
        askBeforeLeaving([this] {
            m_leaveAgreed = true;
            close();
        });
        return;
    }
    delete m_enterOptions;
    delete m_helpWindow;
    delete m_recordWindow;
    event->accept();
}

bool Main::gameUnderWay() const
{
    return m_table->board() != BoardGeometry::startingLayout();
}

void Main::askBeforeLeaving(std::function<void()> leave)
{
    if (m_leaveQuestion && m_leaveQuestion->isVisible()) { // asked already
        m_leaveQuestion->activateWindow();
        return;
    }
    auto *ask = new QMessageBox(QMessageBox::Question, tr("Close Tessarin"),
                                tr("A game is under way. Close Tessarin?"),
                                QMessageBox::Yes | QMessageBox::No, this);
    ask->setObjectName(QStringLiteral("closeQuestion"));
    ask->setInformativeText(tr("The board is saved: enter the same room again to continue the game."));
    ask->setDefaultButton(QMessageBox::Yes);
    ask->setEscapeButton(QMessageBox::No); // Esc keeps the window
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    connect(ask, &QMessageBox::finished, this, [leave = std::move(leave)](int answer) {
        if (answer == QMessageBox::Yes)
            leave();
    });
    m_leaveQuestion = ask;
    ask->open();
}

// ---- Board ----

void Main::InitializeChkPositions()
{
    m_table->setUpBoard();
}

void Main::imgBackGround_DragDrop(Pieces::Piece piece, float X, float Y)
{
    m_boardView->drop(piece, X, Y); // the view knows which way the board is turned
}

void Main::showTurn(Turn turn)
{
    QString caption;
    quint32 colour = 0;
    switch (turn) {
    case Turn::Open:
        caption = tr("Up to you!");
        colour = OleColor::PaleYellow;
        break;
    case Turn::Yours:
        caption = tr("Yes");
        colour = OleColor::StateGreen;
        break;
    case Turn::Theirs:
        caption = tr("No");
        colour = OleColor::StateRed;
        break;
    }
    // Every move received says "Yes" again: a label that shows it already is left alone, so
    // that the move is not followed by a new layout and palette for the same look.
    if (lblYourTurn->text() == caption && lblYourTurn->autoFillBackground()
        && lblYourTurn->palette().color(QPalette::Window) == OleColor::toQColor(colour))
        return;
    Toolkit::setAutoSizeCaption(lblYourTurn, caption);
    OleColor::setBackColor(lblYourTurn, colour);
}

// ---- Game data ----

void Main::BroadcastMove(qint16 Tag, qint16 Index, qint16 Left, qint16 Top)
{
    m_table->sendMove(Tag, Index, {Left, Top});
}

// ---- Connection state ----

void Main::SetState(qint16 NewState)
{
    const std::optional<ConnectionLook> look = connectionLook(NewState);
    if (!look)
        return;
    cmdEnterRoom->setEnabled(look->enterRoomEnabled);
    cmdCancelEntering->setVisible(look->cancelEnteringVisible);
    cmdExitRoom->setEnabled(look->exitRoomEnabled);
    lblState->setText(look->caption);
    OleColor::setBackColor(lblState, look->colour);
    ChatControl1->SetBackColor(qint32(look->colour));
}

// ---- Entering a room ----

void Main::cmdEnterRoom_Click()
{
    // A new entry replaces any wait to enter the last room again.
    ChatControl1->StopReconnecting();
    if (!m_enterOptions) {
        m_enterOptions = new EnterOptions(ChatControl1, [this] { return helpWindow(true); }, this);
        connect(m_enterOptions, &EnterOptions::entryChosen, this,
                [this](const QString &alias, const QString &roomPath) {
                    m_table->userEntry();
                    lblAlias->setText(alias);
                    lblRoomPath->setText(roomPath);
                    // Offered the next time; a room path that names no room is not kept.
                    if (parseRoomAddress(roomPath).status == RoomPathStatus::Ok)
                        m_preferences->entered(alias, roomPath);
                    emit entryChosen(alias, roomPath);
                });
        m_enterOptions->offerRemembered(m_preferences->alias(), m_preferences->recentRooms());
    }
    m_enterOptions->show();
    m_enterOptions->raise();
    m_enterOptions->activateWindow();
}

// ---- Help ----

Form1 *Main::helpWindow(bool create)
{
    if (!m_helpWindow && create)
        m_helpWindow = new Form1;
    return m_helpWindow;
}

void Main::Command1_Click()
{
    Form1 *help = helpWindow(true);
    if (!help->isVisible())
        help->showMaximized();
    // A build without a help host has no online page: the shipped copy is the help page.
    const QUrl address = HelpPage::address();
    if (address.isEmpty())
        help->WebBrowser1->ShowShippedCopy();
    else
        help->WebBrowser1->Navigate(address);
}

// ---- Keyboard ----

void Main::keyPressEvent(QKeyEvent *event)
{
    // The chat pane is a control of its own with its own use for Enter: its input line sends
    // the line, or says why it cannot. Enter there presses no button of the window.
    QWidget *focus = focusWidget();
    if (isEnterKey(event) && (focus == ChatControl1 || ChatControl1->isAncestorOf(focus))) {
        event->accept();
        return;
    }
    Form::keyPressEvent(event);
}

// ---- A new game ----
