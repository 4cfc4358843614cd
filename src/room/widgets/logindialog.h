#pragma once

#include "room/irc/irclogin.h"

#include <QDialog>

#include <optional>

class AccountKeyring;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for an account name and its password, for logging in while entering a room. It only
// reports what was typed: whoever opened it decides what to do with it. The password field
// shows dots and is emptied as soon as the dialog closes. Only with "Remember this account",
// and only in the desktop's keyring (setKeyring), is an account kept beyond the run of the program;
// without a keyring service the box is disabled, and a line says why.
//
// @code
//   auto *dialog = new LoginDialog(host, why, this);
//   connect(dialog, &LoginDialog::loginChosen, this, [this](const IrcLogin &login) { ... });
//   dialog->open();
// @endcode
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    // why: one sentence on why a login is asked for; empty when the user asked.
    LoginDialog(const QString &host, const QString &why, QWidget *parent = nullptr);

    // Offers to remember the account, and to forget the one remembered for the host; keyring
    // belongs to the caller and outlives the dialog.
    void setKeyring(AccountKeyring *keyring);

    QLineEdit *txtAccount;
    QLineEdit *txtPassword;
    QCheckBox *chkRemember;
    QPushButton *cmdForget;
    QLabel *lblKeyring;
    QPushButton *cmdLogIn;
    QPushButton *cmdCancel;

signals:
    void loginChosen(const IrcLogin &login);
    // After loginChosen, when "Remember this account" was ticked.
    void rememberChosen(const IrcLogin &login);
    // The keyring has answered the dialog's question for the host.
    void keyringAnswered();

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void forget();
    // At least the height the wrapped texts need at the dialog's width: a window's layout does
    // not ask its labels how tall they get when narrow, and the dialog would cut them.
    void fitTexts();

    QString m_host;
    AccountKeyring *m_keyring = nullptr;
    std::optional<IrcLogin> m_remembered; // what the keyring holds for the host
};
