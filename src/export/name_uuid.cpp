#include "export/name_uuid.hpp"

// The one-call SHA-1 functions are deprecated in favour of EVP, which costs a fetch, an
// allocation and the clearing of its context for every digest: for the 16 bytes and short
// key of an id that is more than the hash. They still run the library's fast hash (the
// SHA instructions where the processor has them); libuuid's plain C SHA-1 is about five
// times as slow, and a tower's export derives a million ids and more.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace structifc {

Uuid nameUuid(const Uuid& ns, std::string_view name) {
  SHA_CTX context;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1_Init(&context);
  SHA1_Update(&context, ns.data(), ns.size());
  SHA1_Update(&context, name.data(), name.size());
  SHA1_Final(digest, &context);
  Uuid out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = digest[i];
  out[6] = static_cast<unsigned char>((out[6] & 0x0F) | 0x50);  // version 5
  out[8] = static_cast<unsigned char>((out[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  return out;
}

}  // namespace structifc
