/*
 * Builds the side panel's controls and connects them to the chat control. createSidePanel must run
 * before a RoomTools is made, since the constructor uses the finished widgets. From then on clicks
 * become calls on the chat control, while its signals bring back the topic, real names and the
 * news that a room was entered. Real names are asked for in one step and shown in another, when
 * the answer arrives. Nothing about the whisper setting is stored apart from the button's caption,
 * so that text is state as well as display.
 */
#include "shell/roomtools.h"

#include "room/data/chatcodes.h"
#include "room/widgets/chatcontrol.h"
#include "shell/connectionlook.h"
#include "toolkit/accessibility.h"
#include "toolkit/olecolor.h"
#include "toolkit/placedcontrols.h"
#include "toolkit/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace PlacedControls;

// Each control is created under the window or under one of the frames, and Qt's parent ownership
// deletes it with that parent. A control in a frame is placed relative to the frame, so moving
// Frame1 takes Frame2 and its contents along.
void SidePanel::createSidePanel(QWidget *window)
{
    Frame1 = frame(window, QObject::tr("Participant Real Name"), 6840, 1080, 4935, 2295);
    Frame2 = frame(Frame1, QObject::tr("Get Real Name from"), 120, 360, 3735, 1095);
    optSelection =
        Twips::placed(new QRadioButton(QObject::tr("Selected member"), Frame2), 120, 360, 1815, 255);
    OleColor::setBackColor(optSelection, OleColor::WindowCyan);
    // This choice and the disabled txtAlias below belong together. Setting the check from code
    // emits no clicked signal, so the box would not follow by itself.
    optSelection->setChecked(true);
    // Both radio buttons have Frame2 as parent, which makes Qt treat them as exclusive: checking
    // one unchecks the other.
    optAlias = Twips::placed(new QRadioButton(QObject::tr("This Alias"), Frame2), 120, 720, 1095, 255);
    OleColor::setBackColor(optAlias, OleColor::WindowCyan);
    txtAlias = Twips::placed(new QLineEdit(Frame2), 1320, 720, 2295, 285);
    txtAlias->setEnabled(false);
    cmdGetRealName = button(Frame1, QObject::tr("Get Real Name"), 4080, 480, 735, 975);
    Label1 = panelLabel(Frame1, QObject::tr("Alias:"), 120, 1680, 735, 255);
    Label2 = panelLabel(Frame1, QObject::tr("Real Name:"), 1680, 1680, 1215, 255);
    lblAsyncAlias = plainLabel(Frame1, 120, 1920, 1335, 255);
    lblAsyncRealName = plainLabel(Frame1, 1680, 1920, 3135, 255);

    Frame4 = frame(window, QObject::tr("Ignore Participant"), 6840, 3480, 4935, 975);
    Label5 = panelLabel(Frame4, QObject::tr("Ignore or not the selected member."), 1320, 240, 2535, 255);
    cmdIgnore = button(Frame4, QObject::tr("Ignore"), 240, 600, 2175, 255);
    cmdDoNotIgnore = button(Frame4, QObject::tr("Don't Ignore"), 2520, 600, 2175, 255);

    cmdWhisperNoWhisper = button(window, QObject::tr("No/Whisper"), 6840, 5400, 1455, 255);
    cmdClearHistory = button(window, QObject::tr("Clear History"), 8640, 5400, 1335, 255);
    cmdExit = button(window, QObject::tr("Exit"), 10320, 5400, 1455, 255);
    Label13 = panelLabel(window, QObject::tr("Chat Room Topic"), 7185, 465, 1335, 255);
    Label13->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTopic = Twips::placed(new QLineEdit(window), 8745, 465, 3015, 285);
    cmdSetTopic = button(window, QObject::tr("Set Topic"), 11865, 465, 1455, 255);
    Label7 = panelLabel(window, QObject::tr("Alias "), 9210, 165, 1815, 255);
    lblAlias = plainLabel(window, 9210, 405, 1815, 255);
    Label18 = panelLabel(window, QObject::tr("State"), 10680, 120, 615, 255);
    // Until the first state change, the label shows the look of the disconnected state.
    const ConnectionLook start = *connectionLook(ChatState::Disconnected);
    // The look was dereferenced without a test, so connectionLook has to keep an entry for
    // Disconnected.
    lblState = label(window, start.caption, 10680, 360, 1095, 255);
    lblState->setAlignment(Qt::AlignCenter);
    OleColor::setBackColor(lblState, start.colour);
    Label10 = panelLabel(window, QObject::tr("Name"), 11250, 165, 1815, 255);
    lblUserName = plainLabel(window, 11250, 405, 1695, 255);
    Label8 = panelLabel(window, QObject::tr("Room Path"), 13170, 165, 4575, 255);
    lblRoomPath = plainLabel(window, 13170, 405, 4575, 255);

    // Labels that show a value are read with the caption that stands beside them on screen.
    Accessibility::setValueCaption(lblState, QObject::tr("State"));
    Accessibility::setValueCaption(lblAlias, QObject::tr("Alias"));
    Accessibility::setValueCaption(lblUserName, QObject::tr("Name"));
    Accessibility::setValueCaption(lblRoomPath, QObject::tr("Room Path"));
    // These two captions say more than the "Alias:" and "Real Name:" on screen, so that a listener
    // can tell the looked-up alias from the one in lblAlias, read as "Alias".
    Accessibility::setValueCaption(lblAsyncAlias, QObject::tr("Alias of the real name"));
    Accessibility::setValueCaption(lblAsyncRealName, QObject::tr("Real name"));
    txtTopic->setAccessibleName(QObject::tr("Chat room topic"));
    txtAlias->setAccessibleName(QObject::tr("Alias to look up"));
    const std::pair<QWidget *, QString> descriptions[] = {
        {optSelection, QObject::tr("Look up the participant selected in the chat pane's list.")},
        {optAlias, QObject::tr("Look up the alias typed in the box beside.")},
        {cmdGetRealName, QObject::tr("Asks for the real name of the chosen participant.")},
        {cmdIgnore, QObject::tr("Hides the lines and moves of the participant selected in the list.")},
        {cmdDoNotIgnore, QObject::tr("Shows the selected participant's lines and moves again.")},
        {cmdWhisperNoWhisper, QObject::tr("Refuses or accepts whispers; the caption names the next press.")},
        {cmdClearHistory, QObject::tr("Empties the conversation shown in the chat pane.")},
        {cmdExit, QObject::tr("Ends Tessarin at once.")},
        {txtTopic, QObject::tr("The room's topic; Set Topic gives the room the topic typed here.")},
        {cmdSetTopic, QObject::tr("Gives the room the topic typed in the topic box.")},
    };
    for (const auto &[control, description] : descriptions)
        control->setAccessibleDescription(description);
}

// The panel is held by reference and also captured by the lambdas, so it must outlive this object.
// The lambdas use this object as context, so their connections end when it is destroyed.
RoomTools::RoomTools(SidePanel &panel, ChatControl *chat, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_chat(chat)
{
    // Replaces the "No/Whisper" text from createSidePanel before any click. toggleWhispers would
    // take that text for the accept caption, and the first click would then send Off instead of
    // refusing.
    panel.cmdWhisperNoWhisper->setText(denyWhispersCaption());

    connect(chat, &ChatControl::RoomEntered, this, &RoomTools::roomEntered);
    // The chat's topic goes straight into the edit box, replacing whatever is being typed there.
    connect(chat, &ChatControl::TopicChanged, panel.txtTopic, &QLineEdit::setText);
    // The alias comes with the answer, so the two labels are filled as a pair and stay matched
    // even if the selection has changed since the request.
    connect(chat, &ChatControl::RealNameReceived, this,
            [&panel](const QString &alias, const QString &realName) {
                panel.lblAsyncAlias->setText(alias);
                panel.lblAsyncRealName->setText(realName);
            });

    connect(panel.cmdClearHistory, &QPushButton::clicked, this, [chat] { chat->ClearHistory(); });
    connect(panel.cmdSetTopic, &QPushButton::clicked, this,
            [chat, &panel] { chat->SetTopic(panel.txtTopic->text()); });
    // clicked reports a press, not a setChecked call; code that changes the choice has to enable
    // or disable txtAlias itself.
    connect(panel.optAlias, &QRadioButton::clicked, this, [&panel] { panel.txtAlias->setEnabled(true); });
    connect(panel.optSelection, &QRadioButton::clicked, this,
            [&panel] { panel.txtAlias->setEnabled(false); });
    connect(panel.cmdGetRealName, &QPushButton::clicked, this, &RoomTools::getRealName);
    // The two ignore buttons send fixed values instead of toggling, so no record of who is ignored
    // is needed here. Selected leaves it to the chat control to find the member.
    connect(panel.cmdIgnore, &QPushButton::clicked, this, [chat] {
        chat->SetParticipantMode(ParticipantRef::Selected, ParticipantMode::Ignore,
                                 ParticipantMode::Ignored);
    });
    connect(panel.cmdDoNotIgnore, &QPushButton::clicked, this, [chat] {
        chat->SetParticipantMode(ParticipantRef::Selected, ParticipantMode::Ignore,
                                 ParticipantMode::Off);
    });
    connect(panel.cmdWhisperNoWhisper, &QPushButton::clicked, this, &RoomTools::toggleWhispers);
}

QString RoomTools::denyWhispersCaption()
{
    // toggleWhispers compares the button's text with this caption, so the text should be set only
    // through the two caption functions, never as a separate literal.
    return tr("Deny Whispers");
}

QString RoomTools::acceptWhispersCaption()
{
    return tr("Accept Whispers");
}

void RoomTools::roomEntered()
{
    // Each of the three values may be absent; its control then keeps the text it had, for instance
    // from a room entered earlier.
    if (const auto topic = m_chat->Topic())
        m_panel.txtTopic->setText(*topic);
    if (const auto name = m_chat->UserName())
        m_panel.lblUserName->setText(*name);
    if (const auto path = m_chat->RoomPath())
        m_panel.lblRoomPath->setText(*path);
}

void RoomTools::getRealName()
{
    // Cleared before asking, so that an earlier person's name does not stand there while the new
    // answer is awaited, or if none comes.
    m_panel.lblAsyncAlias->clear();
    m_panel.lblAsyncRealName->clear();
    QString answer; // the answer comes later, with RealNameReceived
    // Which participant is meant is decided at the press. In the alias case the typed text is
    // passed on as it stands, neither trimmed nor tested for being empty.
    if (m_panel.optSelection->isChecked())
        m_chat->RequestRealName(ParticipantRef::Selected, QString(), false, answer);
    else
        m_chat->RequestRealName(ParticipantRef::ByAlias, m_panel.txtAlias->text(), false, answer);
}

void RoomTools::toggleWhispers()
{
    // The caption is the only record of the setting: it names what the next click does.
    const bool deny = m_panel.cmdWhisperNoWhisper->text() == denyWhispersCaption();
    // Without an own participant ID there is no one to set the mode for; returning here leaves the
    // caption, and so the recorded setting, unchanged.
    const auto own = m_chat->OwnParticipantID();
    if (!own)
        return;
    // With "Deny Whispers" showing, deny is true, RefuseWhispers is sent and the caption becomes
    // "Accept Whispers"; the next click finds deny false, sends Off and restores the first
    // caption.
    const qint16 mode = deny ? ParticipantMode::RefuseWhispers : ParticipantMode::Off;
    // The caption changes only when the call reports success. Changed regardless, it would record
    // a setting that was not made, and the next click would send the wrong value.
    if (m_chat->SetParticipantMode(*own, ParticipantMode::Whispers, mode))
        m_panel.cmdWhisperNoWhisper->setText(deny ? acceptWhispersCaption() : denyWhispersCaption());
}
