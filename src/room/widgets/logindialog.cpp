#include "room/widgets/logindialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Account names are nicknames on most networks; passwords are bounded like any input line.
constexpr int kMaxAccountLength = 64;
constexpr int kMaxPasswordLength = 256;

} // namespace

LoginDialog::LoginDialog(const QString &host, const QString &why, QWidget *parent)
    : QDialog(parent)
    , txtAccount(new QLineEdit)
    , txtPassword(new QLineEdit)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(tr("Log In"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *intro = new QLabel;
    intro->setWordWrap(true);
    const QString about = tr("Log in to your account on %1. The password is kept only until the "
                             "program ends and goes only over a secure link or to this computer.")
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

    auto *buttons = new QDialogButtonBox;
    cmdLogIn = buttons->addButton(tr("Log In"), QDialogButtonBox::AcceptRole);
    cmdCancel = buttons->addButton(QDialogButtonBox::Cancel);
    cmdLogIn->setDefault(true);
    cmdLogIn->setEnabled(false);
    connect(txtAccount, &QLineEdit::textChanged, this,
            [this](const QString &text) { cmdLogIn->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void LoginDialog::done(int result)
{
    if (result == QDialog::Accepted && !txtAccount->text().trimmed().isEmpty())
        emit loginChosen({txtAccount->text().trimmed(), txtPassword->text()});
    txtPassword->clear();
    QDialog::done(result);
}
