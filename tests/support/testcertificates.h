#pragma once

#include <QString>

// A test certificate authority and the server certificates the test servers present, made once
// per process with the openssl command line in a temporary folder that lives until the process ends.
//
// @code
//   const TestCertificates *certs = TestCertificates::instance(&error);
//   QSslConfiguration config;
//   config.setCaCertificates(QSslCertificate::fromPath(certs->caCertificatePath()));
// @endcode
class TestCertificates
{
public:
    // Which certificate a TLS port presents.
    enum class Kind {
        Trusted,    // for 127.0.0.1 and localhost, signed by the test CA
        SelfSigned, // for 127.0.0.1 and localhost, signed by nobody the tests trust
        WrongHost,  // signed by the test CA, but for another host name only
    };

    // Null when openssl failed; *error then says why.
    static const TestCertificates *instance(QString *error = nullptr);

    QString caCertificatePath() const;
    QString certificatePath(Kind kind) const;
    QString keyPath(Kind kind) const;
    // RFC 7919 ffdhe2048 parameters for servers that want a DH file.
    QString dhParamsPath() const;

private:
    explicit TestCertificates(const QString &dir);
    bool generate(QString *error);

    QString m_dir;
};
