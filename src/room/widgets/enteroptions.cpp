#include "room/widgets/enteroptions.h"

#include "room/widgets/chatcontrol.h"
#include "toolkit/olecolor.h"
#include "toolkit/twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVariant>

namespace {

// The dialog's height, and the top of its buttons, without the login note; the note adds its own.
constexpr float kHeight = 2160;
constexpr float kButtonsTop = 1665;
constexpr float kLoginNoteTop = 1590;
constexpr float kLoginNoteHeight = 480;

// The room of the two preset servers; the program never takes a room path apart.
QString presetRoomPath(const char *host)
{
    return QStringLiteral("//") + QString::fromUtf8(host) + QStringLiteral("/#Checkers");
}

QLabel *label(QWidget *parent, const QString &text, float left, float top, float width,
              float height)
{
    auto *l = Twips::placed(new QLabel(text, parent), left, top, width, height);
    OleColor::setBackColor(l, OleColor::DialogGreen);
    return l;
}

QComboBox *combo(QWidget *parent, float left, float top, float width, float height)
{
    auto *c = Twips::placed(new QComboBox(parent), left, top, width, height);
    c->setEditable(true);
    // Enter in the box presses OK. It never adds the typed text to the list, and there is no
    // inline completion, which would take an Enter for itself while its text is selected.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    return c;
}

} // namespace

EnterOptions::EnterOptions(ChatControl *chatControl, std::function<QWidget *()> helpWindow,
                           QWidget *parent)
    : Form(parent,
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
               | Qt::MSWindowsFixedSizeDialogHint)
    , m_chatControl(chatControl)
{
    setObjectName(QStringLiteral("EnterOptions"));
    setWindowTitle(tr("Join Game Options"));
    setModal(false);
    setSizeGripEnabled(false);
    setGeometry(Twips::toPixels(510), Twips::toPixels(2055), Twips::toPixels(4245),
                Twips::toPixels(kHeight));
    setFixedSize(size());
    OleColor::setBackColor(this, OleColor::DialogGreen);

    // Labels first: the boxes and buttons lie in front of them where they touch. The topic row
    // lies below the client area: out of sight, but in the tab order.
    Label7 = label(this, tr("Select or type your Alias:"), 120, 120, 3975, 255);
    Label8 = label(this, tr("Select or type the chat room:"), 120, 960, 3975, 255);
    Label13 = label(this, tr("Type the chat room topic:"), -15, 3420, 2175, 255);
    ComboAlias = combo(this, 120, 360, 3975, 315);
    ComboRoomPath = combo(this, 120, 1200, 3975, 315);
    cmdSetTopic = Twips::placed(new QPushButton(tr("Set Topic"), this), 2985, 3420, 975, 255);
    cmdGetTopic = Twips::placed(new QPushButton(tr("Get Topic"), this), 2025, 3420, 975, 255);
    txtTopic = Twips::placed(new QLineEdit(this), -15, 3660, 3975, 285);
    cmdCancel = Twips::placed(new QPushButton(tr("Cancel"), this), 2955, kButtonsTop, 1095, 375);
    cmdOK = Twips::placed(new QPushButton(tr("OK"), this), 1635, kButtonsTop, 1095, 375);
    lblLogin = label(this, {}, 120, kLoginNoteTop, 3975, kLoginNoteHeight);
    lblLogin->setObjectName(QStringLiteral("lblLogin"));
    // Read with its text, the note itself, as its description.
    lblLogin->setAccessibleName(tr("Account"));
    lblLogin->setTextFormat(Qt::PlainText);
    lblLogin->setWordWrap(true);
    lblLogin->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLogin->hide();
    // Enter presses OK, or the button that has the focus.
    cmdOK->setDefault(true);

    // For screen readers: each box by what it holds, its typing line and its list alike.
    const std::pair<QComboBox *, QString> boxes[] = {{ComboAlias, tr("Alias")},
                                                     {ComboRoomPath, tr("Chat room")}};
    for (const auto &[box, name] : boxes) {
        box->setAccessibleName(name);
        box->lineEdit()->setAccessibleName(name);
        box->view()->setAccessibleName(name);
    }
    txtTopic->setAccessibleName(tr("Chat room topic"));

    const QList<QWidget *> order = {ComboAlias, ComboRoomPath, cmdSetTopic, cmdGetTopic,
                                    txtTopic,   cmdCancel,     cmdOK};
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    // Set Topic, Get Topic and OK skip a failing call of the chat control and go on.
    auto setTopic = [this, chatControl] { chatControl->SetTopic(txtTopic->text()); };
    connect(cmdSetTopic, &QPushButton::clicked, this, setTopic);
    connect(cmdGetTopic, &QPushButton::clicked, this, [this, chatControl] {
        if (const auto topic = chatControl->Topic())
            txtTopic->setText(*topic);
    });
    connect(cmdOK, &QPushButton::clicked, this, [this, chatControl, setTopic] {
        // The topic box lies out of sight and is nearly always empty: an empty box sets nothing
        // (outside a room, setting one would only put an error in the pane).
        if (!txtTopic->text().trimmed().isEmpty())
            setTopic();
        emit entryChosen(ComboAlias->currentText(), ComboRoomPath->currentText());
        chatControl->EnterRoom(ComboRoomPath->currentText(), QString(), ComboAlias->currentText(),
                               EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode);
        hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(ComboRoomPath, &QComboBox::currentTextChanged, this, &EnterOptions::showLoginNote);

    // Load.
    ComboRoomPath->addItem(presetRoomPath(TESSARIN_PRESET_SERVER_1));
    ComboRoomPath->addItem(presetRoomPath(TESSARIN_PRESET_SERVER_2));
    ComboRoomPath->setCurrentIndex(0);
    ComboAlias->addItem(QStringLiteral("Player1"));
    ComboAlias->addItem(QStringLiteral("Player2"));
    ComboAlias->setCurrentIndex(0);

    // Centre the help window vertically; reading its height creates it, hidden, if need be.
    const float screenHeight =
        float(QGuiApplication::primaryScreen()->geometry().height() * Twips::PerPixel);
    if (QWidget *help = helpWindow ? helpWindow() : nullptr) {
        const float helpHeight = help->property("Height").toFloat();
        help->setProperty("Top", screenHeight / 2 - helpHeight / 2);
    }

    ComboAlias->setFocus();
}

void EnterOptions::offerRemembered(const QString &alias, const QStringList &recentRooms)
{
    if (!recentRooms.isEmpty()) {
        QStringList rooms = recentRooms;
        for (int i = 0; i < ComboRoomPath->count(); ++i)
            if (!rooms.contains(ComboRoomPath->itemText(i)))
                rooms.append(ComboRoomPath->itemText(i));
        ComboRoomPath->clear();
        ComboRoomPath->addItems(rooms);
        ComboRoomPath->setCurrentIndex(0);
    }
    if (!alias.isEmpty()) {
        if (ComboAlias->findText(alias, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            ComboAlias->insertItem(0, alias);
        ComboAlias->setCurrentIndex(ComboAlias->findText(alias, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
}

void EnterOptions::showEvent(QShowEvent *event)
{
    showLoginNote(); // the account may have changed while the dialog was hidden
    Form::showEvent(event);
}

void EnterOptions::showLoginNote()
{
    const QString note = m_chatControl->LoginNote(ComboRoomPath->currentText());
    lblLogin->setText(note);
    lblLogin->setAccessibleDescription(note);
    lblLogin->setVisible(!note.isEmpty());
    const float extra = note.isEmpty() ? 0 : kLoginNoteHeight;
    Twips::setTop(cmdOK, kButtonsTop + extra);
    Twips::setTop(cmdCancel, kButtonsTop + extra);
    setFixedSize(width(), Twips::toPixels(kHeight + extra));
}
