/*
 * Builds a small set of keys and certificates by running openssl in one folder, then hands out
 * paths into it. The first request for the shared instance does all the work and blocks while it
 * runs; later requests reuse its result, whether success or failure. File names tie the parts
 * together: generation writes each pair under a fixed stem, and the path methods derive the same
 * stem from the kind.
 */
#include "testcertificates.h"

#include "serverprocess.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// These stems must match the names that generate() writes, or the path methods would point to
// files that do not exist. The empty result after the switch is for a value outside the
// enumeration.
QString baseName(TestCertificates::Kind kind)
{
    switch (kind) {
    case TestCertificates::Kind::Trusted:
        return QStringLiteral("server");
    case TestCertificates::Kind::SelfSigned:
        return QStringLiteral("selfsigned");
    case TestCertificates::Kind::WrongHost:
        return QStringLiteral("wronghost");
    }
    return {};
}

// Blocks until openssl has ended. The working directory lets callers pass bare file names such as
// ca.pem. Success needs a normal exit with code 0 within 60 s; otherwise the error holds the
// arguments and, as the channels are merged, whatever openssl printed on either.
bool runOpenssl(const QString &dir, const QStringList &arguments, QString *error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForStarted(10000)) {
        *error = QStringLiteral("cannot run openssl: %1").arg(openssl.errorString());
        return false;
    }
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

} // namespace

TestCertificates::TestCertificates(const QString &dir)
    : m_dir(dir)
{
}

const TestCertificates *TestCertificates::instance(QString *error)
{
    // Statics are destroyed in reverse order of construction, and the folder's destructor removes
    // the files.
    static std::unique_ptr<QTemporaryDir> dir;
    static std::unique_ptr<TestCertificates> certificates;
    static QString failure;
    // A non-empty failure marks an attempt already made, so a missing openssl is not tried again
    // by each test. This relies on every failing step leaving a text there.
    if (!certificates && failure.isEmpty()) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessarin-ca-XXXXXX"));
        if (!dir->isValid()) {
            failure = QStringLiteral("cannot create a temporary folder: %1").arg(dir->errorString());
        } else {
            // The constructor is private, so make_unique cannot call it. The object moves to the
            // static only after generate() succeeds, so callers never get a half-made set.
            std::unique_ptr<TestCertificates> made(new TestCertificates(dir->path()));
            if (made->generate(&failure))
                certificates = std::move(made);
        }
    }
    // Done on each call, so later callers also learn why the one attempt failed.
    if (!certificates && error)
        *error = failure;
    return certificates.get();
}

// Each step runs only if the one before succeeded, so *error describes the first failure. Files
// already written stay in the folder.
bool TestCertificates::generate(QString *error)
{
    const QString days = QStringLiteral("3650");
    // Makes a new key and a signing request for it. -nodes leaves the key without a passphrase, so
    // a server can load it unattended.
    auto request = [&](const QString &name, const QString &commonName) {
        return runOpenssl(m_dir,
                          {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                           name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".csr"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName},
                          error);
    };
    // Turns a request into a certificate: for "server" it writes server.ext, reads server.csr and
    // produces server.pem. The extensions go through a file because x509 -req does not take them
    // from the request by default. -CAcreateserial creates the CA's serial number file if there is
    // none yet.
    auto signByCa = [&](const QString &name, const QString &extensions) {
        return ServerProcess::writeFile(m_dir + QLatin1Char('/') + name + QStringLiteral(".ext"), extensions.toLatin1(), error)
            && runOpenssl(m_dir,
                          {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                           name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                           QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                           QStringLiteral("-days"), days, QStringLiteral("-sha256"), QStringLiteral("-extfile"),
                           name + QStringLiteral(".ext"), QStringLiteral("-out"), name + QStringLiteral(".pem")},
                          error);
    };
    // The last line ends with a newline so that the subjectAltName added for each certificate
    // starts a line of its own.
    const QString serverExtensions = QStringLiteral("basicConstraints=critical,CA:FALSE\n"
                                                    "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                                    "extendedKeyUsage=serverAuth\n");

    return runOpenssl(m_dir,
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
                       QStringLiteral("-days"), days, QStringLiteral("-sha256"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=Tessarin Test CA"), QStringLiteral("-addext"),
                       QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                       QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                      error)
        && request(QStringLiteral("server"), QStringLiteral("127.0.0.1"))
        && signByCa(QStringLiteral("server"),
                    serverExtensions + QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost\n"))
        && request(QStringLiteral("wronghost"), QStringLiteral("wrong-host.invalid"))
        && signByCa(QStringLiteral("wronghost"),
                    serverExtensions + QStringLiteral("subjectAltName=DNS:wrong-host.invalid\n"))
        && runOpenssl(m_dir,
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       QStringLiteral("selfsigned.key"), QStringLiteral("-out"), QStringLiteral("selfsigned.pem"),
                       QStringLiteral("-days"), days, QStringLiteral("-sha256"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")},
                      error)
        && runOpenssl(m_dir,
                      {QStringLiteral("genpkey"), QStringLiteral("-genparam"), QStringLiteral("-algorithm"),
                       QStringLiteral("DH"), QStringLiteral("-pkeyopt"), QStringLiteral("group:ffdhe2048"),
                       QStringLiteral("-out"), QStringLiteral("dhparams.pem")},
                      error);
}

QString TestCertificates::caCertificatePath() const
{
    return m_dir + QStringLiteral("/ca.pem");
}

// Only puts the path together: Kind::WrongHost gives wronghost.pem in the folder, next to the
// wronghost.key that keyPath() names.
QString TestCertificates::certificatePath(Kind kind) const
{
    return m_dir + QLatin1Char('/') + baseName(kind) + QStringLiteral(".pem");
}

QString TestCertificates::keyPath(Kind kind) const
{
    return m_dir + QLatin1Char('/') + baseName(kind) + QStringLiteral(".key");
}

QString TestCertificates::dhParamsPath() const
{
    return m_dir + QStringLiteral("/dhparams.pem");
}
