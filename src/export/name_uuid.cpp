#include "export/name_uuid.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

// The one-call SHA-1 functions are deprecated in favour of EVP, which costs a fetch, an
// allocation and the clearing of its context for every digest: for the 16 bytes and short
// key of an id that is more than the hash. They still run the library's fast hash (the
// SHA instructions where the processor has them); libuuid's plain C SHA-1 is about five
// times as slow, and a tower's export derives a million ids and more.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace structifc {
namespace {

// Nearly every name fits one or two blocks with the namespace and the padding: those are
// padded here and given to the library's block function straight, without the buffering of
// an update, the padding of a final call and the clearing of its context.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kMostBlocks = 2;

// The state's words are the digest's, most significant byte first.
Uuid fromDigest(const SHA_CTX& c) {
  Uuid out{};
  const SHA_LONG words[4] = {c.h0, c.h1, c.h2, c.h3};  // the first 16 bytes of the digest
  for (std::size_t w = 0; w < 4; ++w) {
    std::uint32_t word = words[w];
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::memcpy(out.data() + 4 * w, &word, 4);
  }
  return out;
}

}  // namespace

Uuid nameUuid(const Uuid& ns, std::string_view name) {
  SHA_CTX context;
  SHA1_Init(&context);
  Uuid out{};
  const std::size_t length = ns.size() + name.size();
  // The message, a 1 bit, zeros, and its length in bits in the last 8 bytes.
  const std::size_t blocks = (length + 1 + 8 + kBlock - 1) / kBlock;
  if (blocks <= kMostBlocks) {
    unsigned char message[kMostBlocks * kBlock];
    std::memcpy(message, ns.data(), ns.size());
    if (!name.empty()) std::memcpy(message + ns.size(), name.data(), name.size());
    message[length] = 0x80;
    const std::size_t end = blocks * kBlock;
    std::memset(message + length + 1, 0, end - 8 - (length + 1));
    std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;
    if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
    std::memcpy(message + end - 8, &bits, 8);
    for (std::size_t b = 0; b < blocks; ++b) SHA1_Transform(&context, message + b * kBlock);
    out = fromDigest(context);
  } else {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1_Update(&context, ns.data(), ns.size());
    SHA1_Update(&context, name.data(), name.size());
    SHA1_Final(digest, &context);
    std::memcpy(out.data(), digest, out.size());
  }
  out[6] = static_cast<unsigned char>((out[6] & 0x0F) | 0x50);  // version 5
  out[8] = static_cast<unsigned char>((out[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  return out;
}

}  // namespace structifc
