#include "shell/mainwindow.h"

#include "board/boardcursor.h"
#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/boardpictures.h"
#include "board/piecenames.h"
#include "help/form1.h"
#include "help/helppage.h"
#include "help/webbrowser.h"
#include "room/data/chatcodes.h"
#include "room/widgets/chatcontrol.h"
#include "room/widgets/enteroptions.h"
#include "shell/connectionlook.h"
#include "shell/desktopnotifier.h"
#include "shell/turnalert.h"
#include "sync/gamemessages.h"
#include "toolkit/accessibility.h"
#include "toolkit/autodragimage.h"
#include "toolkit/commandbutton.h"
#include "toolkit/olecolor.h"
#include "toolkit/ratiopicture.h"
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

QLabel *label(QWidget *parent, const QString &text, float left, float top, float width,
              float height)
{
    return Twips::placed(new QLabel(text, parent), left, top, width, height);
}

// A label on the window's colour.
QLabel *panelLabel(QWidget *parent, const QString &text, float left, float top, float width,
                   float height)
{
    QLabel *l = label(parent, text, left, top, width, height);
    OleColor::setBackColor(l, OleColor::WindowCyan);
    return l;
}

// A label with the toolkit's own colours, opaque. Such labels show text from outside (aliases,
// real names, room paths), so they show it as it is: never as markup that could load a file.
QLabel *plainLabel(QWidget *parent, float left, float top, float width, float height)
{
    QLabel *l = label(parent, QString(), left, top, width, height);
    l->setTextFormat(Qt::PlainText);
    OleColor::setBackColor(l, OleColor::fromQColor(QPalette().color(QPalette::Window)));
    return l;
}

QPushButton *button(QWidget *parent, const QString &text, float left, float top, float width,
                    float height)
{
    auto *b = Twips::placed(new CommandButton(text, parent), left, top, width, height);
    b->setAutoDefault(false);
    return b;
}

QGroupBox *frame(QWidget *parent, const QString &title, float left, float top, float width,
                 float height)
{
    auto *f = Twips::placed(new QGroupBox(title, parent), left, top, width, height);
    OleColor::setBackColor(f, OleColor::WindowCyan);
    return f;
}

} // namespace

Main::Main(ChatControl *chatControl)
    : Form(nullptr,
           Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
               | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
               | Qt::MSWindowsFixedSizeDialogHint)
    , ChatControl1(chatControl)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Tessarin"));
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
    createSidePanel();
    describeControls();

    setTabOrder();
    createBoardActions();
    connectHandlers();
    Form_Load();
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
    imgBackGround = Twips::placed(new BoardPicture(this), PictureLeft, PictureTop,
                          PictureWidthPixels * Twips::PerPixel,
                          PictureHeightPixels * Twips::PerPixel);

    auto makePiece = [this](Pieces::Colour colour, int index) {
        auto *piece = Twips::placed(new AutoDragImage(this), 0, 0, PieceTwips, PieceTwips);
        const QRgb disc = colour == Pieces::Black ? BoardPictures::BlackDisc : BoardPictures::WhiteDisc;
        RatioPicture::keep(piece, [disc](qreal ratio) { return BoardPictures::piece(disc, ratio); });
        piece->setProperty("Tag", QString::number(colour));
        piece->setProperty("Index", index);
        return piece;
    };
    // Front to back: white 11..1, black 11..1, white 0, black 0.
    imgBlack[0] = makePiece(Pieces::Black, 0);
    imgWhite[0] = makePiece(Pieces::White, 0);
    for (int i = 1; i < Pieces::PerColour; ++i)
        imgBlack[size_t(i)] = makePiece(Pieces::Black, i);
    for (int i = 1; i < Pieces::PerColour; ++i)
        imgWhite[size_t(i)] = makePiece(Pieces::White, i);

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
    for (int k = 0; k < 32; ++k) {
        const int r = k / 4;
        const int c = 2 * (k % 4) + 1 - (r % 2);
        Label11[size_t(k)] = label(this, QString(), PictureLeft + CellTwips * c + Twips::PerPixel,
                                   PictureTop + CellTwips * r + Twips::PerPixel, interior,
                                   interior);
    }

    // In front of the whole board; the mouse passes through it.
    boardCursor = new BoardCursor(imgBackGround);
    auto *names = new PieceNames(imgBackGround, imgBlack, imgWhite, this);
    connect(names, &PieceNames::renamed, boardCursor, &BoardCursor::updateAccessibleName);
}

void Main::createSidePanel()
{
    Frame1 = frame(this, tr("Participant Real Name"), 6840, 1080, 4935, 2295);
    Frame2 = frame(Frame1, tr("Get Real Name from"), 120, 360, 3735, 1095);
    optSelection =
        Twips::placed(new QRadioButton(tr("Selected member"), Frame2), 120, 360, 1815, 255);
    OleColor::setBackColor(optSelection, OleColor::WindowCyan);
    optSelection->setChecked(true);
    optAlias = Twips::placed(new QRadioButton(tr("This Alias"), Frame2), 120, 720, 1095, 255);
    OleColor::setBackColor(optAlias, OleColor::WindowCyan);
    txtAlias = Twips::placed(new QLineEdit(Frame2), 1320, 720, 2295, 285);
    txtAlias->setEnabled(false);
    cmdGetRealName = button(Frame1, tr("Get Real Name"), 4080, 480, 735, 975);
    Label1 = panelLabel(Frame1, tr("Alias:"), 120, 1680, 735, 255);
    Label2 = panelLabel(Frame1, tr("Real Name:"), 1680, 1680, 1215, 255);
    lblAsyncAlias = plainLabel(Frame1, 120, 1920, 1335, 255);
    lblAsyncRealName = plainLabel(Frame1, 1680, 1920, 3135, 255);

    Frame4 = frame(this, tr("Ignore Participant"), 6840, 3480, 4935, 975);
    Label5 = panelLabel(Frame4, tr("Ignore or not the selected member."), 1320, 240, 2535, 255);
    cmdIgnore = button(Frame4, tr("Ignore"), 240, 600, 2175, 255);
    cmdDoNotIgnore = button(Frame4, tr("Don't Ignore"), 2520, 600, 2175, 255);

    cmdWhisperNoWhisper = button(this, tr("No/Whisper"), 6840, 5400, 1455, 255);
    cmdClearHistory = button(this, tr("Clear History"), 8640, 5400, 1335, 255);
    cmdExit = button(this, tr("Exit"), 10320, 5400, 1455, 255);
    Label13 = panelLabel(this, tr("Chat Room Topic"), 7185, 465, 1335, 255);
    Label13->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTopic = Twips::placed(new QLineEdit(this), 8745, 465, 3015, 285);
    cmdSetTopic = button(this, tr("Set Topic"), 11865, 465, 1455, 255);
    Label7 = panelLabel(this, tr("Alias "), 9210, 165, 1815, 255);
    lblAlias = plainLabel(this, 9210, 405, 1815, 255);
    Label18 = panelLabel(this, tr("State"), 10680, 120, 615, 255);
    // Until the first state change, the label shows the look of the disconnected state.
    const ConnectionLook start = *connectionLook(ChatState::Disconnected);
    lblState = label(this, start.caption, 10680, 360, 1095, 255);
    lblState->setAlignment(Qt::AlignCenter);
    OleColor::setBackColor(lblState, start.colour);
    Label10 = panelLabel(this, tr("Name"), 11250, 165, 1815, 255);
    lblUserName = plainLabel(this, 11250, 405, 1695, 255);
    Label8 = panelLabel(this, tr("Room Path"), 13170, 165, 4575, 255);
    lblRoomPath = plainLabel(this, 13170, 405, 4575, 255);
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
    m_keeper = new BoardKeeper(
        ChatControl1,
        {[this] { return board(); }, [this](const GameMessages::Move &move) { placePiece(move); },
         [this](const GameMessages::Move &move) {
             BroadcastMove(move.colour, qint16(move.index), move.place.left, move.place.top);
         }},
        this);
    m_turnAlert = new TurnAlert(
        this,
        new DesktopNotifier({QStringLiteral("Tessarin"), QStringLiteral("tessarin"),
                             QStringLiteral("io.github.tessarin.Tessarin")},
                            this),
        this);
    connect(ChatControl1, &ChatControl::EntryReset, this, [this] { m_catchUp.EntryReset(); });
    connect(ChatControl1, &ChatControl::ParticipantAdded, this, [this](qint32 participant) {
        m_catchUp.ParticipantAdded(participant);
        const auto state = ChatControl1->ConnectionState();
        if (state && *state == ChatState::Connected)
            m_entryPaint->hold(EntryPaintHoldMs);
    });
    connect(ChatControl1, &ChatControl::RoomEntered, this, &Main::ChatControl1_RoomEntered);
    connect(ChatControl1, &ChatControl::DataReceived, this, &Main::ChatControl1_DataReceived);
    connect(ChatControl1, &ChatControl::DataRefused, this, &Main::ChatControl1_DataRefused);
    connect(ChatControl1, &ChatControl::TopicChanged, this, &Main::ChatControl1_TopicChanged);
    connect(ChatControl1, &ChatControl::RealNameReceived, this,
            &Main::ChatControl1_RealNameReceived);

    connect(cmdExit, &QPushButton::clicked, this, &Main::exitRequested);
    connect(cmdEnterRoom, &QPushButton::clicked, this, &Main::cmdEnterRoom_Click);
    connect(cmdCancelEntering, &QPushButton::clicked, this, [this] { ChatControl1->CancelEntering(); });
    connect(cmdExitRoom, &QPushButton::clicked, this, [this] { ChatControl1->ExitRoom(); });
    connect(cmdClearHistory, &QPushButton::clicked, this, [this] { ChatControl1->ClearHistory(); });
    connect(cmdSetTopic, &QPushButton::clicked, this,
            [this] { ChatControl1->SetTopic(txtTopic->text()); });
    connect(optAlias, &QRadioButton::clicked, this, [this] { txtAlias->setEnabled(true); });
    connect(optSelection, &QRadioButton::clicked, this, [this] { txtAlias->setEnabled(false); });
    connect(cmdGetRealName, &QPushButton::clicked, this, &Main::cmdGetRealName_Click);
    connect(cmdIgnore, &QPushButton::clicked, this, [this] {
        ChatControl1->SetParticipantMode(ParticipantRef::Selected, ParticipantMode::Ignore,
                                         ParticipantMode::Ignored);
    });
    connect(cmdDoNotIgnore, &QPushButton::clicked, this, [this] {
        ChatControl1->SetParticipantMode(ParticipantRef::Selected, ParticipantMode::Ignore,
                                         ParticipantMode::Off);
    });
    connect(cmdWhisperNoWhisper, &QPushButton::clicked, this, &Main::cmdWhisperNoWhisper_Click);
    connect(Command1, &QPushButton::clicked, this, &Main::Command1_Click);
}

void Main::Form_Load()
{
    cmdWhisperNoWhisper->setText(denyWhispers());
    InitializeChkPositions();
}

void Main::closeEvent(QCloseEvent *event)
{
    delete m_enterOptions;
    delete m_helpWindow;
    event->accept();
}

// ---- Board ----

void Main::InitializeChkPositions()
{
    using namespace BoardGeometry;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        const Placement p = blackStart(i, Twips::left(imgBackGround), Twips::top(imgBackGround));
        Twips::setPlace(imgBlack[size_t(i)], float(p.left), float(p.top));
    }
    for (int i = 0; i < Pieces::PerColour; ++i) {
        const Placement p = whiteStart(i, Twips::left(imgBackGround), Twips::top(imgBackGround),
                                       Twips::height(imgBackGround), Twips::height(imgWhite[0]));
        Twips::setPlace(imgWhite[size_t(i)], float(p.left), float(p.top));
    }
}

void Main::imgBackGround_DragDrop(QWidget *source, float X, float Y)
{
    const auto placement = BoardGeometry::snapDrop(X, Y, Twips::left(imgBackGround),
                                                   Twips::top(imgBackGround), Twips::width(source),
                                                   Twips::height(source));
    if (!placement)
        return;
    // A move into a room that blocks game data would never arrive: the piece stays.
    const auto state = ChatControl1->ConnectionState();
    const QString blocked = ChatControl1->GameDataBlockedReason();
    if (state && *state == ChatState::Connected && !blocked.isEmpty()) {
        ChatControl1->ShowNotice(blocked);
        return;
    }
    const PiecePlace from = GameMessages::toPlace(Twips::left(source), Twips::top(source));
    const QString turnCaption = lblYourTurn->text();
    const quint32 turnColour = OleColor::backColor(lblYourTurn);
    Twips::setPlace(source, float(placement->left), float(placement->top));
    const PiecePlace place = GameMessages::toPlace(Twips::left(source), Twips::top(source));
    const qint16 tag = qint16(source->property("Tag").toString().toInt());
    const qint16 index = qint16(source->property("Index").toInt());
    if (!sendMove(tag, index, place.left, place.top) || index < 0 || index >= Pieces::PerColour)
        return;
    if (m_sentMoves.size() >= kMaxSentMoves)
        m_sentMoves.removeFirst();
    m_sentMoves.append({{tag == Pieces::Black ? Pieces::Black : Pieces::White, index, place}, from, turnCaption, turnColour});
}

// ---- Game data ----

void Main::BroadcastMove(qint16 Tag, qint16 Index, qint16 Left, qint16 Top)
{
    sendMove(Tag, Index, Left, Top);
}

bool Main::sendMove(qint16 Tag, qint16 Index, qint16 Left, qint16 Top)
{
    const auto state = ChatControl1->ConnectionState();
    if (state && *state != ChatState::Connected)
        return false;
    const bool sent = ChatControl1->SendData(ParticipantRef::WholeRoom, DataScope::Room,
                                             GameMessages::moveMessage(Tag, Index, Left, Top,
                                                                       m_keeper->stampForOwnMove()));
    if (!sent)
        return false;
    if (Index >= 0 && Index < Pieces::PerColour)
        m_keeper->ownMoveSent({Tag == Pieces::Black ? Pieces::Black : Pieces::White, Index, {Left, Top}});
    Toolkit::setAutoSizeCaption(lblYourTurn, tr("No"));
    OleColor::setBackColor(lblYourTurn, OleColor::StateRed);
    return true;
}

// The server refused game data after it left. A move of ours goes back where it stood, and the
// turn indicator to what it said before, so that the board shows what the room has; a request
// for the positions is the keeper's.
void Main::ChatControl1_DataRefused(qint32 recipient, const DataValue &data, const QString &reason)
{
    const GameMessages::Received refused = GameMessages::classify(data);
    if (refused.kind != GameMessages::Received::Kind::Move || recipient != ParticipantRef::WholeRoom) {
        m_keeper->dataRefused(recipient, refused.kind);
        return;
    }
    const GameMessages::Move &move = refused.move;
    for (qsizetype i = m_sentMoves.size() - 1; i >= 0; --i) {
        const SentMove sent = m_sentMoves.at(i);
        if (sent.move.colour != move.colour || sent.move.index != move.index || sent.move.place != move.place)
            continue;
        m_sentMoves.remove(i, m_sentMoves.size() - i);
        // Only a piece still where the move put it; a later move or board has moved it since.
        if (board().at(move.colour, move.index) == move.place) {
            placePiece({move.colour, move.index, sent.from});
            m_keeper->ownMoveRefused();
        }
        Toolkit::setAutoSizeCaption(lblYourTurn, sent.turnCaption);
        OleColor::setBackColor(lblYourTurn, sent.turnColour);
        ChatControl1->ShowNotice(tr("Your move did not reach the room (%1), so the piece went back.").arg(reason));
        return;
    }
}

void Main::SendPositions(qint32 ParticipantID)
{
    const auto state = ChatControl1->ConnectionState();
    if (state && *state != ChatState::Connected)
        return;
    ChatControl1->SendData(ParticipantID, DataScope::Participant,
                           GameMessages::positionsMessage(board(), m_keeper->stampOfBoard()));
}

Positions Main::board() const
{
    auto placeOf = [](const QWidget *piece) {
        return GameMessages::toPlace(Twips::left(piece), Twips::top(piece));
    };
    Positions positions;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        positions.at(Pieces::Black, i) = placeOf(imgBlack[size_t(i)]);
        positions.at(Pieces::White, i) = placeOf(imgWhite[size_t(i)]);
    }
    return positions;
}

void Main::placePiece(const GameMessages::Move &move)
{
    AutoDragImage *piece = (move.colour == Pieces::Black ? imgBlack : imgWhite)[size_t(move.index)];
    Twips::setPlace(piece, move.place.left, move.place.top);
}

void Main::ChatControl1_DataReceived(qint32 sender, const DataValue &data, const QVariant &scope)
{
    using GameMessages::Received;
    const Received received = GameMessages::classify(data);
    switch (received.kind) {
    case Received::Kind::Move: {
        placePiece(received.move);
        Toolkit::setAutoSizeCaption(lblYourTurn, tr("Yes"));
        OleColor::setBackColor(lblYourTurn, OleColor::StateGreen);
        m_keeper->moveApplied(sender, received.move, received.stamp);
        const auto &pieces = received.move.colour == Pieces::Black ? imgBlack : imgWhite;
        m_turnAlert->moveArrived(ChatControl1->ParticipantAlias(sender).value_or(QString()),
                                 PieceNames::identity(pieces[size_t(received.move.index)]));
        break;
    }
    case Received::Kind::Positions:
        if (m_keeper->shouldApplyPositions(received.stamp)) {
            for (Pieces::Colour colour : {Pieces::Black, Pieces::White}) {
                const auto &pieces = colour == Pieces::Black ? imgBlack : imgWhite;
                for (int i = 0; i < Pieces::PerColour; ++i) {
                    const PiecePlace &place = received.positions.at(colour, i);
                    Twips::setPlace(pieces[size_t(i)], place.left, place.top);
                }
            }
            m_keeper->positionsApplied(received.stamp,
                                       scope.isValid() && scope.toInt() == DataScope::Room);
        }
        m_entryPaint->release(); // the entry is through
        break;
    case Received::Kind::Request:
        // Answered through the keeper, which keeps a flood of requests from delaying our moves.
        m_keeper->requestReceived(sender, scope.isValid() && scope.toInt() == DataScope::Room);
        m_entryPaint->release();
        break;
    case Received::Kind::Announcement:
        m_keeper->announced(sender, *received.stamp);
        break;
    case Received::Kind::Ignored:
        break;
    }
}

void Main::ChatControl1_RoomEntered()
{
    if (const auto topic = ChatControl1->Topic())
        txtTopic->setText(*topic);
    if (const auto name = ChatControl1->UserName())
        lblUserName->setText(*name);
    if (const auto path = ChatControl1->RoomPath())
        lblRoomPath->setText(*path);
    const auto target = m_catchUp.RoomEntered(ChatControl1->ParticipantCount(),
                                              ChatControl1->OwnParticipantID());
    if (target && ChatControl1->SendData(*target, DataScope::Participant, GameMessages::positionsRequest())) {
        m_keeper->requestSent(*target);
        m_entryPaint->hold(EntryPaintHoldMs); // until the answer comes
    } else {
        m_entryPaint->release();
    }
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

// ---- Room tools ----

void Main::ChatControl1_TopicChanged(const QString &topic)
{
    txtTopic->setText(topic);
}

void Main::ChatControl1_RealNameReceived(const QString &alias, const QString &realName)
{
    lblAsyncAlias->setText(alias);
    lblAsyncRealName->setText(realName);
}

void Main::cmdGetRealName_Click()
{
    lblAsyncAlias->clear();
    lblAsyncRealName->clear();
    QString answer; // the answer comes later, with RealNameReceived
    if (optSelection->isChecked())
        ChatControl1->RequestRealName(ParticipantRef::Selected, QString(), false, answer);
    else
        ChatControl1->RequestRealName(ParticipantRef::ByAlias, txtAlias->text(), false, answer);
}

void Main::cmdWhisperNoWhisper_Click()
{
    // The caption is the only record of the setting: it names what the next click does.
    const bool deny = cmdWhisperNoWhisper->text() == denyWhispers();
    const auto own = ChatControl1->OwnParticipantID();
    if (!own)
        return;
    const qint16 mode = deny ? ParticipantMode::RefuseWhispers : ParticipantMode::Off;
    if (ChatControl1->SetParticipantMode(*own, ParticipantMode::Whispers, mode))
        cmdWhisperNoWhisper->setText(deny ? acceptWhispers() : denyWhispers());
}

void Main::cmdEnterRoom_Click()
{
    // A new entry replaces any wait to enter the last room again.
    ChatControl1->StopReconnecting();
    if (!m_enterOptions) {
        m_enterOptions = new EnterOptions(ChatControl1, [this] { return helpWindow(true); }, this);
        connect(m_enterOptions, &EnterOptions::entryChosen, this,
                [this](const QString &alias, const QString &roomPath) {
                    m_keeper->newEntry();
                    lblAlias->setText(alias);
                    lblRoomPath->setText(roomPath);
                });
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

void Main::createBoardActions()
{
    mnuNewGame = new QAction(tr("New game"), this);
    mnuNewGame->setObjectName(QStringLiteral("mnuNewGame"));
    mnuNewGame->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuNewGame->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuNewGame); // the shortcut works wherever the focus is in the window
    connect(mnuNewGame, &QAction::triggered, this, &Main::mnuNewGame_Click);

    // The board is the last stop of the tab order, a long way round from the chat pane: Ctrl+B
    // goes there at once.
    auto *toBoard = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this);
    toBoard->setObjectName(QStringLiteral("boardShortcut"));
    connect(toBoard, &QShortcut::activated, this,
            [this] { boardCursor->setFocus(Qt::ShortcutFocusReason); });
}

void Main::contextMenuEvent(QContextMenuEvent *event)
{
    // The board's menu: over the board picture and whatever lies on it, or from the keyboard
    // (the menu key) while the board has the focus.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const bool overBoard =
        keyboard ? boardCursor->hasFocus() : imgBackGround->geometry().contains(event->pos());
    if (!overBoard) {
        event->ignore();
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("boardMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(mnuNewGame);
    menu->popup(keyboard ? boardCursor->mapToGlobal(boardCursor->cellCentre()) : event->globalPos());
}

void Main::mnuNewGame_Click()
{
    const auto state = ChatControl1->ConnectionState();
    const bool inRoom = !state || *state == ChatState::Connected;
    auto *ask = new QMessageBox(QMessageBox::Question, tr("New game"), tr("Start a new game?"),
                                QMessageBox::Yes | QMessageBox::No, this);
    ask->setObjectName(QStringLiteral("newGameQuestion"));
    ask->setInformativeText(inRoom ? tr("All 24 pieces go back to their starting squares, on "
                                        "every board in the room.")
                                   : tr("All 24 pieces go back to their starting squares."));
    ask->setDefaultButton(QMessageBox::Yes);
    ask->setEscapeButton(QMessageBox::No);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    connect(ask, &QMessageBox::finished, this, [this](int answer) {
        if (answer == QMessageBox::Yes)
            NewGame();
    });
    ask->open();
}

void Main::NewGame()
{
    const auto state = ChatControl1->ConnectionState();
    // As with a drop: a new game that could not reach the room would leave this board alone.
    const QString blocked = ChatControl1->GameDataBlockedReason();
    if (state && *state == ChatState::Connected && !blocked.isEmpty()) {
        ChatControl1->ShowNotice(blocked);
        return;
    }
    InitializeChkPositions();
    if (state && *state != ChatState::Connected)
        return;
    // To the whole room, as an unasked positions message: every copy lays out its board from it.
    ChatControl1->SendData(ParticipantRef::WholeRoom, DataScope::Room,
                           GameMessages::positionsMessage(board()));
}

// ---- Screen readers ----

void Main::describeControls()
{
    // Labels that show a value are read with the caption that stands beside them on screen.
    Accessibility::setValueCaption(lblYourTurn, tr("Your turn to play?"));
    Accessibility::setValueCaption(lblState, tr("State"));
    Accessibility::setValueCaption(lblAlias, tr("Alias"));
    Accessibility::setValueCaption(lblUserName, tr("Name"));
    Accessibility::setValueCaption(lblRoomPath, tr("Room Path"));
    Accessibility::setValueCaption(lblAsyncAlias, tr("Alias of the real name"));
    Accessibility::setValueCaption(lblAsyncRealName, tr("Real name"));
    lblYourTurn->setAccessibleDescription(
        tr("No after your move, Yes after your opponent's move arrived."));

    Frame5->setAccessibleName(tr("Top bar"));
    imgBackGround->setAccessibleName(tr("Board picture"));
    imgBackGround->setAccessibleDescription(
        tr("The board with the dead-piece areas on its right. Ctrl+B takes the keyboard to the "
           "board; the context menu holds New game."));
    Label6->setAccessibleName(Label3->text());
    Label9->setAccessibleName(Label4->text());
    for (int k = 0; k < int(Label11.size()); ++k) {
        const int r = k / 4;
        const int c = 2 * (k % 4) + 1 - (r % 2);
        Label11[size_t(k)]->setAccessibleName(
            tr("Light square, %1").arg(PieceNames::square(r, c)));
    }
    ChatControl1->setAccessibleName(tr("Chat pane"));
    ChatControl1->setAccessibleDescription(
        tr("The conversation of the room, its participants and a line to type in."));
    txtTopic->setAccessibleName(tr("Chat room topic"));
    txtAlias->setAccessibleName(tr("Alias to look up"));

    const std::pair<QWidget *, QString> descriptions[] = {
        {cmdEnterRoom, tr("Opens the join dialog to choose an alias and a chat room.")},
        {cmdCancelEntering, tr("Gives up entering the room.")},
        {cmdExitRoom, tr("Leaves the room and disconnects.")},
        {Command1, tr("Opens the help page.")},
        {optSelection, tr("Look up the participant selected in the chat pane's list.")},
        {optAlias, tr("Look up the alias typed in the box beside.")},
        {cmdGetRealName, tr("Asks for the real name of the chosen participant.")},
        {cmdIgnore, tr("Hides the lines and moves of the participant selected in the list.")},
        {cmdDoNotIgnore, tr("Shows the selected participant's lines and moves again.")},
        {cmdWhisperNoWhisper, tr("Refuses or accepts whispers; the caption names the next press.")},
        {cmdClearHistory, tr("Empties the conversation shown in the chat pane.")},
        {cmdExit, tr("Ends Tessarin at once.")},
        {txtTopic, tr("The room's topic; Set Topic gives the room the topic typed here.")},
        {cmdSetTopic, tr("Gives the room the topic typed in the topic box.")},
    };
    for (const auto &[control, description] : descriptions)
        control->setAccessibleDescription(description);
}
