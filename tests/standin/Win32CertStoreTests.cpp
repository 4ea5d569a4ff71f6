// The "ROOT" certificate store of the stand-in over a fixture bundle: the
// certificates and revocation lists in the bundle's order, blocks that are
// no certificate left out, and the validity checks on the times read from
// each DER.

#include "QVWin32Testing.h"

#include <gtest/gtest.h>
#include <wincrypt.h>

#include <string>
#include <vector>

namespace {

const std::string kFolder = QV_ROOT_STORE_DIR;

std::vector<PCCERT_CONTEXT> Certificates(HCERTSTORE store)
{
    std::vector<PCCERT_CONTEXT> found;
    for (PCCERT_CONTEXT context = CertEnumCertificatesInStore(store, nullptr); context != nullptr;
         context = CertEnumCertificatesInStore(store, context))
        found.push_back(context);
    return found;
}

FILETIME AtYear(int year)
{
    // 1 January of the year, as 100-nanosecond intervals since 1601.
    long long days = 0;
    for (int y = 1601; y < year; y++) days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
    unsigned long long intervals = static_cast<unsigned long long>(days) * 86400ull * 10000000ull;
    FILETIME time;
    time.dwLowDateTime = DWORD(intervals & 0xFFFFFFFFu);
    time.dwHighDateTime = DWORD(intervals >> 32);
    return time;
}

class Win32CertStore : public testing::TestWithParam<std::string> {
protected:
    void TearDown() override { QVWin32SetRootStore(nullptr); }
};

TEST_P(Win32CertStore, ReadsTheBundlesCertificatesAndListsWithTheirTimes)
{
    QVWin32SetRootStore(GetParam().c_str());
    HCERTSTORE store = CertOpenSystemStoreW(0, u"ROOT");
    ASSERT_NE(store, nullptr);
    std::vector<PCCERT_CONTEXT> certificates = Certificates(store);
    // Valid now, expired in 2020, valid only from 2110: the broken block
    // and the key are left out.
    ASSERT_EQ(certificates.size(), 3u);
    const LONG now[] = { 0, 1, -1 };
    for (size_t index = 0; index < certificates.size(); index++) {
        SCOPED_TRACE(index);
        PCCERT_CONTEXT context = certificates[index];
        EXPECT_EQ(context->pbCertEncoded[0], 0x30);
        EXPECT_GT(context->cbCertEncoded, 100u);
        EXPECT_EQ(CertVerifyTimeValidity(nullptr, context->pCertInfo), now[index]);
    }
    FILETIME in_2115 = AtYear(2115);
    EXPECT_EQ(CertVerifyTimeValidity(&in_2115, certificates[2]->pCertInfo), 0);
    FILETIME in_2019 = AtYear(2019);
    EXPECT_EQ(CertVerifyTimeValidity(&in_2019, certificates[1]->pCertInfo), 0);

    PCCRL_CONTEXT crl = CertEnumCRLsInStore(store, nullptr);
    ASSERT_NE(crl, nullptr);
    EXPECT_EQ(CertEnumCRLsInStore(store, crl), nullptr);
    EXPECT_EQ(CertVerifyCRLTimeValidity(nullptr, crl->pCrlInfo), 0);
    FILETIME in_2020 = AtYear(2020);
    EXPECT_EQ(CertVerifyCRLTimeValidity(&in_2020, crl->pCrlInfo), -1);
    FILETIME in_2120 = AtYear(2120);
    EXPECT_EQ(CertVerifyCRLTimeValidity(&in_2120, crl->pCrlInfo), 1);
    EXPECT_TRUE(CertCloseStore(store, 0));
}

INSTANTIATE_TEST_SUITE_P(FileAndFolder, Win32CertStore,
    testing::Values(kFolder + "/bundle.pem", kFolder));

TEST(Win32CertStoreNames, OnlyTheRootStoreOpens)
{
    EXPECT_EQ(CertOpenSystemStoreW(0, u"MY"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    QVWin32SetRootStore((kFolder + "/missing.pem").c_str());
    HCERTSTORE store = CertOpenSystemStoreW(0, u"ROOT");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(CertEnumCertificatesInStore(store, nullptr), nullptr);
    CertCloseStore(store, 0);
    QVWin32SetRootStore(nullptr);
}

} // namespace
