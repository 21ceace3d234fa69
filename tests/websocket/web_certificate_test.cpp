/*
 * Makes pairs of key and certificate and checks them in memory, then runs the store that keeps a
 * pair on disk beside a preferences file. The store tests repeat the same load on one temporary
 * folder: the first call makes the files, and what the test does to them in between decides
 * whether the next call keeps the pair, makes a new one or fails.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/websocket/web_certificate.h"
#include "platform/websocket/web_certificate_store.h"
#include "support/process.h"

namespace tiltaim {
namespace {

WebCertificateNames names() {
  return {"Desk of Ann", "desk", {"192.168.1.20"}};
}

TEST(WebCertificate, AMadePairChecksAndTwoMadePairsDoNotMix) {
  Result<WebCertificate> first = make_web_certificate(names());
  Result<WebCertificate> second = make_web_certificate(names());
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(check_web_certificate(*first));
  EXPECT_NE(first->key_pem.find("PRIVATE KEY"), std::string::npos);
  // Each half is sound by itself, so only comparing the key with the certificate can find the
  // mismatch.
  const WebCertificate mixed{second->key_pem, first->certificate_pem};
  EXPECT_EQ(check_web_certificate(mixed).message(),
            "the private key does not belong to the certificate");
  const Result<std::string> print = web_certificate_fingerprint(first->certificate_pem);
  ASSERT_TRUE(print);
  EXPECT_EQ(print->size(), 64u);
  EXPECT_NE(*print, *web_certificate_fingerprint(second->certificate_pem));
  // Valid for 825 days, not for ten years.
  EXPECT_TRUE(check_web_certificate(*first, std::chrono::hours(24 * 820)));
  // The second argument is how much validity must still be left: 820 days fit into 825, 830 do
  // not.
  EXPECT_FALSE(check_web_certificate(*first, std::chrono::hours(24 * 830)));
  EXPECT_FALSE(check_web_certificate({"junk", "junk"}));
}

class WebCertificateStoreTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  WebCertificatePaths paths_ = web_certificate_paths_for(dir_.path() / "desktop.prefs");
};

TEST_F(WebCertificateStoreTest, FirstRunMakesAPrivateKeyThenTheSamePairIsKept) {
  EXPECT_EQ(paths_.key.filename(), "desktop.tls.key");
  Result<LoadedWebCertificate> made = load_or_create_web_certificate(paths_, names());
  ASSERT_TRUE(made) << made.message();
  EXPECT_TRUE(made->created);
  struct stat info {};
  ASSERT_EQ(::stat(paths_.key.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  Result<LoadedWebCertificate> again = load_or_create_web_certificate(paths_, names());
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->fingerprint, made->fingerprint);
}

TEST_F(WebCertificateStoreTest, ADamagedPairIsMadeAnewSayingWhyButAnOpenKeyIsAnError) {
  ASSERT_TRUE(load_or_create_web_certificate(paths_, names()));
  // The temporary stream closes at the end of this statement, so the load below reads the damaged
  // text.
  std::ofstream(paths_.certificate) << "not a certificate\n";
  Result<LoadedWebCertificate> remade = load_or_create_web_certificate(paths_, names());
  ASSERT_TRUE(remade);
  EXPECT_TRUE(remade->created);
  EXPECT_NE(remade->why_created.find("the certificate cannot be read"), std::string::npos);
  ::chmod(paths_.key.c_str(), 0644);
  // The pair is whole again by now, so only the key's mode can stop this load.
  Result<LoadedWebCertificate> open = load_or_create_web_certificate(paths_, names());
  ASSERT_FALSE(open);
  EXPECT_NE(open.message().find("chmod 600"), std::string::npos) << open.message();
}

}  // namespace
}  // namespace tiltaim
