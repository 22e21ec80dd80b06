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
  const auto big = [](std::uint32_t w) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(w);
    return w;
  };
  // The first 16 bytes of the digest.
  const std::uint32_t words[4] = {big(c.h0), big(c.h1), big(c.h2), big(c.h3)};
  Uuid out;
  std::memcpy(out.data(), words, out.size());
  return out;
}

}  // namespace

Uuid nameUuid(const Uuid& ns, std::string_view name) {
  SHA_CTX context;
  Uuid out{};
  const std::size_t length = ns.size() + name.size();
  // The message, a 1 bit, zeros, and its length in bits in the last 8 bytes.
  const std::size_t blocks = (length + 1 + 8 + kBlock - 1) / kBlock;
  if (blocks <= kMostBlocks) {
    // Cleared whole, at a size known here (a few wide stores), rather than from the end of
    // the name on.
    unsigned char message[kMostBlocks * kBlock] = {};
    std::memcpy(message, ns.data(), ns.size());
    if (!name.empty()) std::memcpy(message + ns.size(), name.data(), name.size());
    message[length] = 0x80;
    const std::size_t end = blocks * kBlock;
    std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;
    if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
    std::memcpy(message + end - 8, &bits, 8);
    // The block function reads only the state's words: set to SHA-1's start here rather than
    // by an initialising call, which clears the buffer and counts an update needs too.
    context.h0 = 0x67452301u;
    context.h1 = 0xEFCDAB89u;
    context.h2 = 0x98BADCFEu;
    context.h3 = 0x10325476u;
    context.h4 = 0xC3D2E1F0u;
    SHA1_Transform(&context, message);
    if (blocks == 2) SHA1_Transform(&context, message + kBlock);
    out = fromDigest(context);
  } else {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1_Init(&context);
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
