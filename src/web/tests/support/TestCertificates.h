#pragma once
// Certificates a test makes for itself: an authority of its own and server certificates for the service
// double's TLS ports, written as PEM files into a folder. SSL_CERT_FILE naming the authority's file makes it
// the one the client trusts.

#include <memory>
#include <string>
#include <vector>

struct evp_pkey_st;
struct x509_st;

namespace mlt::test {

class CTestCertificates {
public:
    enum class Validity { Current, Expired };
    enum class Signer { Authority, Itself };

    struct Files {
        std::string certificate;
        std::string key;
    };

    // Makes the authority; its certificate is AuthorityFile().
    explicit CTestCertificates(std::string folder);
    CTestCertificates(const CTestCertificates&) = delete;
    CTestCertificates& operator=(const CTestCertificates&) = delete;
    ~CTestCertificates();

    const std::string& AuthorityFile() const { return m_authorityFile; }
    // A server's certificate and key, named after `name`, for the host names and addresses given.
    Files Server(const std::string& name, const std::vector<std::string>& hosts, Validity validity = Validity::Current,
        Signer signer = Signer::Authority) const;

private:
    struct KeyFree {
        void operator()(evp_pkey_st* key) const;
    };
    struct CertificateFree {
        void operator()(x509_st* certificate) const;
    };

    std::string m_folder;
    std::string m_authorityFile;
    std::unique_ptr<evp_pkey_st, KeyFree> m_authorityKey;
    std::unique_ptr<x509_st, CertificateFree> m_authority;
};

} // namespace mlt::test
