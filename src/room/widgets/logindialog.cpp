/*
 * Collects an account name and password and hands them out through signals, with an optional
 * keyring to prefill the name and supply a remembered password. The dialog starts in its state
 * without a keyring; setKeyring then asks about the host, and the answer enables the controls and
 * fills what the user has left empty. Accepting and rejecting both end in done, which emits the
 * login if there is one and then empties the password field. Each change of the keyring text is
 * followed by a new height calculation, because the wrapped text may need more lines.
 */
#include "room/widgets/logindialog.h"

#include "room/accounts/accountkeyring.h"

#include <QCheckBox>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The explanation reads best on lines of about this many characters.
constexpr int kTextColumns = 44;

// Account names are nicknames on most networks; passwords are bounded like any input line.
constexpr int kMaxAccountLength = 64;
constexpr int kMaxPasswordLength = 256;

} // namespace

LoginDialog::LoginDialog(const QString &host, const QString &why, QWidget *parent)
    : QDialog(parent)
    , txtAccount(new QLineEdit)
    , txtPassword(new QLineEdit)
    , chkRemember(new QCheckBox(tr("&Remember this account")))
    , cmdForget(new QPushButton(tr("&Forget")))
    , lblKeyring(new QLabel)
    , m_host(host)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(tr("Log In"));
    // The dialog deletes itself once closed, so its results have to be taken from the signals and
    // not read from its fields afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *intro = new QLabel;
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    // The width follows the font: at an average of 7 pixels a character, 44 columns make 308
    // pixels.
    intro->setMinimumWidth(intro->fontMetrics().averageCharWidth() * kTextColumns);
    const QString about = tr("Log in to your account on %1. The password goes only over a secure link "
                             "or to this computer, and is kept only until the program ends unless you "
                             "ask for it to be remembered in the desktop's keyring.")
                              .arg(host);
    intro->setText(why.isEmpty() ? about : why + QLatin1Char(' ') + about);

    txtAccount->setObjectName(QStringLiteral("txtAccount"));
    txtAccount->setMaxLength(kMaxAccountLength);
    txtAccount->setAccessibleName(tr("Account"));
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(kMaxPasswordLength);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setAccessibleName(tr("Password"));

    auto *form = new QFormLayout;
    form->addRow(tr("&Account:"), txtAccount);
    form->addRow(tr("&Password:"), txtPassword);

    chkRemember->setObjectName(QStringLiteral("chkRemember"));
    cmdForget->setObjectName(QStringLiteral("cmdForget"));
    lblKeyring->setObjectName(QStringLiteral("lblKeyring"));
    lblKeyring->setWordWrap(true);
    auto *keyringRow = new QHBoxLayout;
    keyringRow->addWidget(chkRemember, 1);
    keyringRow->addWidget(cmdForget);
    cmdForget->setEnabled(false);
    // Runs before the layout exists, so the height calculation inside it returns early.
    setKeyring(nullptr);

    auto *buttons = new QDialogButtonBox;
    cmdLogIn = buttons->addButton(tr("Log In"), QDialogButtonBox::AcceptRole);
    cmdCancel = buttons->addButton(QDialogButtonBox::Cancel);
    cmdLogIn->setDefault(true);
    cmdLogIn->setEnabled(false);
    // Spaces alone do not count as an account name, whereas an empty password leaves the button
    // enabled.
    connect(txtAccount, &QLineEdit::textChanged, this,
            [this](const QString &text) { cmdLogIn->setEnabled(!text.trimmed().isEmpty()); });
    connect(cmdForget, &QPushButton::clicked, this, &LoginDialog::forget);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(keyringRow);
    layout->addWidget(lblKeyring);
    layout->addWidget(buttons);
}

void LoginDialog::setKeyring(AccountKeyring *keyring)
{
    m_keyring = keyring;
    // Both controls stay off until the keyring answers, so nothing can be remembered or forgotten
    // on the strength of an earlier keyring's reply.
    chkRemember->setEnabled(false);
    cmdForget->setEnabled(false);
    if (!keyring) {
        lblKeyring->setText(AccountKeyring::problem(AccountKeyring::Status::NoKeyring));
        lblKeyring->show();
        fitTexts();
        return;
    }
    lblKeyring->setText(tr("Asking the desktop's keyring..."));
    fitTexts();
    keyring->look(m_host, this, [this](AccountKeyring::Status status, const std::optional<IrcLogin> &login) {
        const QString problem = AccountKeyring::problem(status);
        // An empty problem text means the keyring can be used, even if it holds no login for this
        // host.
        chkRemember->setEnabled(problem.isEmpty());
        lblKeyring->setText(problem);
        lblKeyring->setVisible(!problem.isEmpty());
        fitTexts();
        m_remembered = login;
        if (login) {
            // The user may have typed a name before the answer came, and that name is kept.
            if (txtAccount->text().isEmpty())
                txtAccount->setText(login->account);
            chkRemember->setChecked(true);
            cmdForget->setEnabled(true);
        }
        emit keyringAnswered();
    });
}

void LoginDialog::forget()
{
    if (!m_keyring)
        return;
    // Disabled while the request runs, so a second click cannot send another; a failure enables it
    // again.
    cmdForget->setEnabled(false);
    m_keyring->forget(m_host, this, [this](AccountKeyring::Status status) {
        // An entry that was not there counts as forgotten too, since the result is the same.
        const bool gone = status == AccountKeyring::Status::Ok || status == AccountKeyring::Status::NotFound;
        // The tick goes with the entry, or logging in would store the account again; after a
        // failure it stays as it was.
        chkRemember->setChecked(chkRemember->isChecked() && !gone);
        if (gone)
            m_remembered.reset();
        lblKeyring->setText(gone ? tr("The account for %1 is no longer remembered.").arg(m_host)
                                 : AccountKeyring::problem(status));
        lblKeyring->show();
        fitTexts();
        cmdForget->setEnabled(!gone);
        emit keyringAnswered();
    });
}

// Both signals go out before the base class closes the dialog, and the password field is cleared
// whether the user accepted or cancelled.
void LoginDialog::done(int result)
{
    // Checked again here because accept can be called without the button, whose enabled state is
    // the other guard.
    if (result == QDialog::Accepted && !txtAccount->text().trimmed().isEmpty()) {
        IrcLogin login{txtAccount->text().trimmed(), txtPassword->text()};
        // The remembered account, its password left unsaid.
        if (login.password.isEmpty() && m_remembered && m_remembered->account == login.account)
            login.password = m_remembered->password;
        // With "opal" remembered, typing " opal " and no password sends the remembered password;
        // "Opal" does not match and goes out with an empty one.
        emit loginChosen(login);
        if (m_keyring && chkRemember->isEnabled() && chkRemember->isChecked())
            emit rememberChosen(login);
    }
    txtPassword->clear();
    QDialog::done(result);
}

void LoginDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitTexts();
}

// A new width wraps the texts differently. The resize in fitTexts can lead back here, but the
// height then suffices and the second pass changes nothing.
void LoginDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitTexts();
}

void LoginDialog::fitTexts()
{
    QLayout *box = layout();
    if (!box || !isVisible())
        return; // the first show fits them
    // Brings the layout up to date with a text that was just changed before its height is asked
    // for.
    box->activate();
    const int needed = box->totalHeightForWidth(width());
    if (needed <= 0)
        return;
    // The minimum also shrinks: if the need falls from 240 to 200, the user may make the dialog
    // smaller, but its present height is kept.
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}
