/*
 * Builds invitation links and private rooms from the room address the chat control holds. Both
 * actions go through lastRoom(), which parses that address afresh at each use, so nothing about
 * the room is stored here and a change of room needs no signal. Enabling happens in the two action
 * getters, which is why they have to be called each time a menu opens. A private room is entered
 * by working the window's own button and dialog rather than by a direct call to the chat control.
 */
#include "shell/invitation.h"

#include "room/data/chatcodes.h"
#include "room/irc/roompath.h"
#include "room/widgets/chatcontrol.h"
#include "room/widgets/enteroptions.h"
#include "shell/mainwindow.h"
#include "toolkit/appidentity.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QRandomGenerator>

#include <optional>

namespace {

// The room the window entered last, as the chat control has it; nothing before any.
std::optional<RoomPath> lastRoom(const ChatControl *chat)
{
    // No address and an address that does not parse both come out empty, so callers have one case
    // to check before they use the network or the channel.
    const std::optional<QString> text = chat->RoomPath();
    if (!text)
        return std::nullopt;
    const RoomPathResult parsed = parseRoomAddress(*text);
    if (parsed.status != RoomPathStatus::Ok)
        return std::nullopt;
    return parsed.path;
}

} // namespace

// Both actions are children of this object, which is a child of the window; a menu that shows them
// does not own them.
Invitation::Invitation(Main *window)
    : QObject(window)
    , m_window(window)
    , m_copy(new QAction(tr("Copy invitation"), this))
    , m_privateRoom(new QAction(tr("New private room"), this))
{
    m_copy->setObjectName(QStringLiteral("mnuCopyInvitation"));
    m_copy->setToolTip(tr("Puts a link to this room on the clipboard, to paste to a friend."));
    m_privateRoom->setObjectName(QStringLiteral("mnuNewPrivateRoom"));
    m_privateRoom->setToolTip(tr("Leaves this room and enters a new one on the same network, with a name nobody will guess."));
    connect(m_copy, &QAction::triggered, this, &Invitation::copy);
    connect(m_privateRoom, &QAction::triggered, this, &Invitation::enterPrivateRoom);
}

bool Invitation::hasNetwork() const
{
    return lastRoom(m_window->ChatControl1).has_value();
}

QAction *Invitation::copyAction()
{
    const std::optional<qint16> state = m_window->ChatControl1->ConnectionState();
    // A link can be copied only while the room is really entered: an address left over from an
    // earlier stay, or a connection still being made, is not enough.
    m_copy->setEnabled(hasNetwork() && state && *state == ChatState::Connected);
    return m_copy;
}

QAction *Invitation::privateRoomAction()
{
    // The network alone is enough here, connected or not, because enterPrivateRoom() copes with
    // each state.
    m_privateRoom->setEnabled(hasNetwork());
    return m_privateRoom;
}

QString Invitation::text(const RoomPath &room)
{
    // Both values go into one arg() call, which fills the markers in a single pass. With two
    // chained calls, a link holding an escape such as "%23Checkers" could have its "%23" taken for
    // a marker.
    return tr("Join me for a game of checkers in %1: %2").arg(AppIdentity::name(), roomLink(room));
}

void Invitation::copy()
{
    // The room is looked up again at the click, and without one the clipboard keeps what it held.
    if (const std::optional<RoomPath> room = lastRoom(m_window->ChatControl1))
        QApplication::clipboard()->setText(text(*room));
}

const QStringList &Invitation::wordList()
{
    // 256 words, eight bits each: four of them make one room among four billion.
    static const QStringList words = {
    "acorn", "amber", "anchor", "apple", "arrow", "aspen", "autumn", "badge", "bamboo", "banjo",
    "barley", "basil", "beacon", "beaver", "berry", "birch", "biscuit", "bison", "blossom",
    "bramble", "breeze", "brook", "bubble", "bucket", "cabin", "cactus", "camel", "canoe", "canyon",
    "carrot", "castle", "cedar", "cello", "chalk", "cherry", "chestnut", "cider", "cinder",
    "clover", "cobalt", "comet", "copper", "coral", "cotton", "cricket", "crystal", "daisy", "dawn",
    "delta", "desert", "dolphin", "dove", "dragon", "drum", "dune", "eagle", "ember", "falcon",
    "fennel", "fern", "fiddle", "finch", "fjord", "flint", "forest", "fossil", "fox", "frost",
    "galaxy", "garden", "garnet", "gecko", "ginger", "glacier", "goose", "granite", "grape",
    "gravel", "harbor", "harp", "hazel", "heather", "heron", "hickory", "hill", "honey", "horizon",
    "hornet", "iris", "island", "ivory", "ivy", "jade", "jasmine", "jelly", "juniper", "kayak",
    "kelp", "kettle", "kite", "koala", "lagoon", "lantern", "larch", "lark", "laurel", "lemon",
    "lilac", "lily", "linen", "lion", "lotus", "lynx", "magnet", "mango", "maple", "marble",
    "meadow", "melon", "mint", "mist", "moon", "moss", "mountain", "nectar", "nettle", "nutmeg",
    "oak", "oasis", "ocean", "olive", "onyx", "orbit", "orchid", "otter", "owl", "oyster", "paddle",
    "palm", "panda", "pansy", "papaya", "parrot", "peach", "pearl", "pebble", "pepper", "pine",
    "planet", "plum", "pond", "poppy", "prairie", "puffin", "pumpkin", "quail", "quartz", "quill",
    "rabbit", "radish", "rain", "raven", "reed", "ridge", "river", "robin", "rocket", "rose",
    "ruby", "saffron", "sage", "salmon", "sand", "sapphire", "satin", "season", "shell", "silver",
    "sky", "slate", "snow", "sparrow", "spruce", "squirrel", "star", "stone", "storm", "stream",
    "sugar", "summit", "sun", "swan", "tangerine", "teal", "thistle", "thunder", "tiger", "timber",
    "topaz", "tulip", "tundra", "turtle", "twig", "umber", "valley", "velvet", "violet", "volcano",
    "walnut", "walrus", "wave", "willow", "wind", "winter", "wolf", "wren", "yarrow", "yew",
    "zebra", "zephyr", "zinc", "badger", "basin", "bay", "bloom", "bolt", "cove", "crane", "creek",
    "crow", "dahlia", "elm", "fable", "feather", "fig", "glade", "glen", "grove", "gull", "hawk",
    "hollow", "kiwi", "meteor", "nova", "pixel", "quest", "rapids", "sierra", "tango", "vapor",
    "whale", "zenith", "aurora", "mesa", "pecan", "raisin",
    };
    return words;
}

QString Invitation::privateRoomName(const std::function<quint32(quint32)> &random)
{
    // An empty function tests false, so the default argument selects the system generator; tests
    // can pass a predictable one.
    const auto draw = random ? random : [](quint32 n) { return QRandomGenerator::system()->bounded(n); };
    const QStringList &words = wordList();
    QStringList drawn;
    // The range is the list's actual size, so an index stays valid if words are added or removed.
    // Each draw is independent and a word may repeat: indexes 0, 1, 0, 3 give
    // "##acorn-amber-acorn-apple".
    for (int i = 0; i < kPrivateRoomWords; ++i)
        drawn << words.at(qsizetype(draw(quint32(words.size()))));
    return QStringLiteral("##") + drawn.join(u'-');
}

// Out of the room, then in through the join dialog with the alias it holds, as the user would.
void Invitation::enterPrivateRoom()
{
    // This is a copy taken before the room is left. Replacing its channel keeps the rest of the
    // address, and so the network, whatever the control reports afterwards.
    std::optional<RoomPath> room = lastRoom(m_window->ChatControl1);
    if (!room)
        return;
    room->channel = privateRoomName();
    ChatControl *chat = m_window->ChatControl1;
    const std::optional<qint16> state = chat->ConnectionState();
    // Leaving or cancelling has to come before the click below: the looks for Connected and
    // Connecting disable the enter button, and click() does nothing on a disabled button. In any
    // other state there is nothing to leave.
    if (state && *state == ChatState::Connected)
        chat->ExitRoom();
    else if (state && *state == ChatState::Connecting)
        chat->CancelEntering();
    m_window->cmdEnterRoom->click();
    // The dialog must be on screen by the time click() returns. If it is not, the attempt ends
    // here, with the former room already left.
    EnterOptions *dialog = m_window->enterOptions();
    if (!dialog || !dialog->isVisible())
        return;
    // Only the address is replaced; the dialog's other fields keep what they held.
    dialog->ComboRoomPath->setEditText(roomLink(*room));
    dialog->cmdOK->click();
}
