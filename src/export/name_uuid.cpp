#include "export/name_uuid.hpp"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <memory>

namespace structifc {
namespace {

// libuuid hashes with a plain C SHA-1, about five times as slow as the crypto library's on
// processors with SHA instructions; a tower's export derives a million ids and more. One
// context per thread, reused, since making one costs about what a hash does.
struct Sha1 {
  struct FreeContext {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  const EVP_MD* md = nullptr;
  std::unique_ptr<EVP_MD_CTX, FreeContext> context;

  Sha1() {
    // Fetched once for all threads; none where the library's providers refuse SHA-1.
    static const EVP_MD* const kSha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    md = kSha1;
    if (md) context.reset(EVP_MD_CTX_new());
  }

  bool digest(const Uuid& ns, std::string_view name, unsigned char (&out)[EVP_MAX_MD_SIZE]) {
    unsigned int size = 0;
    return context && EVP_DigestInit_ex2(context.get(), md, nullptr) == 1 &&
           EVP_DigestUpdate(context.get(), ns.data(), ns.size()) == 1 &&
           EVP_DigestUpdate(context.get(), name.data(), name.size()) == 1 &&
           EVP_DigestFinal_ex(context.get(), out, &size) == 1 && size == 20;
  }
};

}  // namespace

Uuid nameUuid(const Uuid& ns, std::string_view name) {
  thread_local Sha1 sha1;
  Uuid out{};
  unsigned char digest[EVP_MAX_MD_SIZE];
  if (!sha1.digest(ns, name, digest)) {
    uuid_generate_sha1(out.data(), ns.data(), name.data(), name.size());
    return out;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = digest[i];
  out[6] = static_cast<unsigned char>((out[6] & 0x0F) | 0x50);  // version 5
  out[8] = static_cast<unsigned char>((out[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  return out;
}

}  // namespace structifc
