/*
 * Builds throwaway X.509 certificates with OpenSSL and writes them as PEM files. The constructor
 * makes a P-256 key and a self-signed authority and keeps both in memory, so that Server() can
 * issue from them later. Each certificate goes through the same steps: fill in the fields, add
 * extensions, sign, write. Signing comes after the last extension because the signature covers
 * them. A failed step that is checked throws std::runtime_error.
 */
#include "TestCertificates.h"

#include <arpa/inet.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace mlt::test {

namespace {

constexpr long kDay = 24 * 60 * 60;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificates: ") + what);
}

Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "no key");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    // With no configuration database passed, the value must be complete in itself, such as
    // "critical,CA:TRUE".
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, "extension");
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// Valid from notBefore to notAfter seconds from now, issued by the issuer (an authority of its own when there
// is none), and still to be signed.
Certificate MakeCertificate(
    const std::string& commonName, EVP_PKEY* key, X509* issuer, long notBefore, long notAfter, long serial)
{
    Certificate certificate(X509_new());
    X509* x = certificate.get();
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    X509_gmtime_adj(X509_getm_notBefore(x), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(x), notAfter);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    // A server certificate that signs itself comes through here too, so it also carries CA:TRUE.
    if (issuer == nullptr) {
        AddExtension(x, x, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(x, x, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    return certificate;
}

void Sign(X509* certificate, EVP_PKEY* key)
{
    // X509_sign returns the signature's length, or 0 on failure.
    Check(X509_sign(certificate, key, EVP_sha256()) > 0, "signature");
}

void WritePem(const std::string& path, X509* certificate, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "w");
    Check(file != nullptr, "cannot write");
    // A null certificate selects the key, which is written unencrypted because no cipher is given.
    const bool written = certificate ? PEM_write_X509(file, certificate) == 1
                                     : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closed before the check, so that a throw does not leave the file open.
    std::fclose(file);
    Check(written, "cannot write");
}

std::string AlternativeNames(const std::vector<std::string>& hosts)
{
    std::string names;
    for (const std::string& host : hosts) {
        in_addr address{};
        names += names.empty() ? "" : ",";
        names += (::inet_pton(AF_INET, host.c_str(), &address) == 1 ? "IP:" : "DNS:") + host;
    }
    return names;
}

} // namespace

void CTestCertificates::KeyFree::operator()(evp_pkey_st* key) const
{
    EVP_PKEY_free(key);
}

void CTestCertificates::CertificateFree::operator()(x509_st* certificate) const
{
    X509_free(certificate);
}

// m_folder is initialised first, since the file's path is built from it. release() hands ownership
// from this file's pointer types to the class's own, whose deleters differ.
CTestCertificates::CTestCertificates(std::string folder)
    : m_folder(std::move(folder)),
      m_authorityFile(m_folder + "/authority.pem"),
      m_authorityKey(NewKey().release())
{
    m_authority.reset(
        MakeCertificate("Mirelto test authority", m_authorityKey.get(), nullptr, -kDay, 30 * kDay, 1).release());
    Sign(m_authority.get(), m_authorityKey.get());
    WritePem(m_authorityFile, m_authority.get(), nullptr);
}

CTestCertificates::~CTestCertificates() = default;

CTestCertificates::Files CTestCertificates::Server(
    const std::string& name, const std::vector<std::string>& hosts, Validity validity, Signer signer) const
{
    const Key key = NewKey();
    X509* const authority = m_authority.get();
    EVP_PKEY* const authorityKey = m_authorityKey.get();
    const bool bySelf = signer == Signer::Itself;
    // Expired runs from ten days ago to yesterday, Current from yesterday to 30 days ahead.
    const long notBefore = validity == Validity::Expired ? -10 * kDay : -kDay;
    const long notAfter = validity == Validity::Expired ? -kDay : 30 * kDay;
    // Shared by all instances: the first server certificate gets 101, clear of the authority's 1.
    static long serial = 100;
    const Certificate certificate = MakeCertificate(
        hosts.empty() ? name : hosts.front(), key.get(), bySelf ? nullptr : authority, notBefore, notAfter, ++serial);
    if (!hosts.empty())
        AddExtension(
            certificate.get(), bySelf ? certificate.get() : authority, NID_subject_alt_name, AlternativeNames(hosts));
    // The signing key has to match the issuer chosen above, or the signature would not verify.
    Sign(certificate.get(), bySelf ? key.get() : authorityKey);
    // The name becomes part of both paths, so using one again in the same folder overwrites the
    // earlier pair.
    Files files{m_folder + "/" + name + ".pem", m_folder + "/" + name + ".key"};
    WritePem(files.certificate, certificate.get(), nullptr);
    WritePem(files.key, nullptr, key.get());
    return files;
}

} // namespace mlt::test
