#include "core/net/tls_peer_verifier.h"

#include "core/errors/tls_verification_exception.h"

#include <array>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <mutex>

namespace ostrel {

struct TlsPeerVerifier::TrustList {
    gnutls_x509_trust_list_t list = nullptr;

    TrustList()
    {
        if (gnutls_x509_trust_list_init(&list, 0) < 0) {
            throw TlsVerificationException(QStringLiteral("Could not create a certificate trust list."));
        }
    }
    ~TrustList() { gnutls_x509_trust_list_deinit(list, 1); }
    TrustList(const TrustList&) = delete;
    TrustList& operator=(const TrustList&) = delete;
};

namespace {

class ImportedChain {
public:
    explicit ImportedChain(const std::vector<QByteArray>& derChain)
    {
        for (const auto& der : derChain) {
            gnutls_x509_crt_t certificate = nullptr;
            gnutls_x509_crt_init(&certificate);
            m_certificates.push_back(certificate);
            const gnutls_datum_t data{reinterpret_cast<unsigned char*>(const_cast<char*>(der.constData())),
                                      static_cast<unsigned int>(der.size())};
            if (gnutls_x509_crt_import(certificate, &data, GNUTLS_X509_FMT_DER) < 0) {
                throw TlsVerificationException(QStringLiteral("The server sent a certificate that cannot be read."));
            }
        }
    }
    ~ImportedChain()
    {
        for (auto* certificate : m_certificates) {
            gnutls_x509_crt_deinit(certificate);
        }
    }
    ImportedChain(const ImportedChain&) = delete;
    ImportedChain& operator=(const ImportedChain&) = delete;

    gnutls_x509_crt_t* data() { return m_certificates.data(); }
    unsigned int size() const { return static_cast<unsigned int>(m_certificates.size()); }

private:
    std::vector<gnutls_x509_crt_t> m_certificates;
};

QString describeStatus(unsigned int status)
{
    gnutls_datum_t text{};
    if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) < 0) {
        return QStringLiteral("status %1").arg(status);
    }
    auto description = QString::fromUtf8(reinterpret_cast<const char*>(text.data), int(text.size)).trimmed();
    gnutls_free(text.data);
    return description;
}

} // namespace

// The system trust store is read once per process.
std::shared_ptr<const TlsPeerVerifier::TrustList> TlsPeerVerifier::systemTrust()
{
    static std::once_flag once;
    static std::shared_ptr<const TlsPeerVerifier::TrustList> trust;
    std::call_once(once, [] { trust = loadTrust(std::nullopt); });
    return trust;
}

std::shared_ptr<const TlsPeerVerifier::TrustList> TlsPeerVerifier::loadTrust(const std::optional<QString>& extraCaFile)
{
    auto trust = std::make_shared<TlsPeerVerifier::TrustList>();
    if (gnutls_x509_trust_list_add_system_trust(trust->list, 0, 0) < 0) {
        throw TlsVerificationException(QStringLiteral("Could not load the system's trusted certificates."));
    }
    if (extraCaFile) {
        const auto path = extraCaFile->toLocal8Bit();
        if (gnutls_x509_trust_list_add_trust_file(trust->list, path.constData(), nullptr, GNUTLS_X509_FMT_PEM, 0, 0)
            <= 0) {
            throw TlsVerificationException(QStringLiteral("No CA certificate could be read from %1.").arg(*extraCaFile));
        }
    }
    return trust;
}

TlsPeerVerifier::TlsPeerVerifier(std::optional<QString> extraCaFile)
    : m_trust(extraCaFile ? loadTrust(extraCaFile) : systemTrust())
{
}

TlsPeerVerifier::~TlsPeerVerifier() = default;

void TlsPeerVerifier::verify(const std::vector<QByteArray>& derChain, const QString& host) const
{
    if (derChain.empty()) {
        throw TlsVerificationException(QStringLiteral("The server at %1 presented no certificate.").arg(host));
    }
    ImportedChain chain(derChain);
    const auto hostName = host.toUtf8();
    // The name, and the server purpose where the certificate names purposes.
    std::array<gnutls_typed_vdata_st, 2> checks{{
        {GNUTLS_DT_DNS_HOSTNAME, reinterpret_cast<unsigned char*>(const_cast<char*>(hostName.constData())), 0},
        {GNUTLS_DT_KEY_PURPOSE_OID,
         reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER)), 0},
    }};
    unsigned int status = 0;
    const int result = gnutls_x509_trust_list_verify_crt2(m_trust->list, chain.data(), chain.size(), checks.data(),
                                                          static_cast<unsigned int>(checks.size()), 0, &status, nullptr);
    if (result < 0) {
        throw TlsVerificationException(QStringLiteral("The certificate of %1 could not be checked: %2")
                                           .arg(host, QString::fromUtf8(gnutls_strerror(result))));
    }
    if (status != 0) {
        throw TlsVerificationException(
            QStringLiteral("The certificate of %1 is not trusted: %2").arg(host, describeStatus(status)));
    }
}

} // namespace ostrel
