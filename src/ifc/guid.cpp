#include "ifc/guid.hpp"

#include <uuid/uuid.h>

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

#include "core/errors.hpp"

namespace structifc {

namespace {
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The two characters of every 12 bits: 8 KiB, which stays in the cache while a build writes
// its ids. A GlobalId is written for every rooted instance a build makes: a look-up per pair
// of characters costs less than spreading the 6-bit groups into bytes and moving them onto
// the alphabet arithmetically.
struct CharacterPairs {
  char of[4096][2];
};
constexpr CharacterPairs kPairs = [] {
  CharacterPairs t{};
  for (unsigned v = 0; v < 4096; ++v) {
    t.of[v][0] = kAlphabet[v >> 6];
    t.of[v][1] = kAlphabet[v & 63];
  }
  return t;
}();

// The pair of characters of the low 12 bits of `x`, written at `out`.
void putPair(std::uint64_t x, char* out) {
  std::memcpy(out, kPairs.of[x & 0xFFF], 2);
}

// Eight characters from the low 48 bits of `x`, most significant first.
void eightCharacters(std::uint64_t x, char* out) {
  putPair(x >> 36, out);
  putPair(x >> 24, out + 2);
  putPair(x >> 12, out + 4);
  putPair(x, out + 6);
}

// 22 characters of 6 bits, the first carrying the top 2: 11 pairs of 12 bits, the first
// pair's top 4 bits above the 128 and so zero.
void compressHalves(std::uint64_t hi, std::uint64_t lo, char* out) {
  putPair(hi >> 56, out);
  putPair(hi >> 44, out + 2);
  putPair(hi >> 32, out + 4);
  putPair(hi >> 20, out + 6);
  putPair(hi >> 8, out + 8);
  putPair(hi << 4 | lo >> 60, out + 10);
  eightCharacters(lo >> 12, out + 12);
  putPair(lo, out + 20);
}

void compressBits(unsigned __int128 n, char* out) {
  compressHalves(static_cast<std::uint64_t>(n >> 64), static_cast<std::uint64_t>(n), out);
}

std::string compressBits(unsigned __int128 n) {
  std::string out(22, '0');
  compressBits(n, out.data());
  return out;
}

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// libuuid asks the uuidd daemon, then locks its clock file, for every time-based UUID: about
// ten microseconds a call, the larger part of an export's time. So libuuid is asked once, for
// the node and a clock sequence, and the ids are then stamped here: the 60-bit time in 100 ns
// steps since 1582, never repeating in this process (the atomic keeps threads apart), with
// the clock sequence mixed with random bits so that another process stamping the same tick
// on this node still differs.
struct TimeBase {
  std::uint64_t node;  // 48 bits
  std::uint16_t clockSeq;
};

TimeBase timeBase() {
  uuid_t u;
  uuid_generate_time(u);
  TimeBase b{0, 0};
  for (int i = 10; i < 16; ++i) b.node = (b.node << 8) | u[i];
  std::random_device rd;
  b.clockSeq = static_cast<std::uint16_t>((((u[8] << 8) | u[9]) ^ rd()) & 0x3FFF);
  return b;
}

std::atomic<std::uint64_t> gLastTick{0};

// The first of `n` ticks of the clock that no other id of this process has or will have.
std::uint64_t reserveTicks(std::uint64_t n) {
  constexpr std::uint64_t kGregorianOffset = 0x01B21DD213814000ull;  // 1582-10-15 to 1970
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::uint64_t tick =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() /
                                 100) +
      kGregorianOffset;
  std::uint64_t last = gLastTick.load(std::memory_order_relaxed), t = 0;
  do {
    t = tick > last ? tick : last + 1;
  } while (!gLastTick.compare_exchange_weak(last, t + n - 1, std::memory_order_relaxed));
  return t;
}

unsigned __int128 timeUuid(std::uint64_t t) {
  static const TimeBase base = timeBase();
  t &= 0x0FFFFFFFFFFFFFFFull;
  const std::uint64_t hi =
      ((t & 0xFFFFFFFFull) << 32) | (((t >> 32) & 0xFFFF) << 16) | (0x1000 | ((t >> 48) & 0x0FFF));
  const std::uint64_t lo = (static_cast<std::uint64_t>(0x8000 | base.clockSeq) << 48) | base.node;
  return (static_cast<unsigned __int128>(hi) << 64) | lo;
}

// What create_guid on this thread draws from: the clock, a seeded sequence, or placeholders.
enum Mode { kTime, kSeeded, kPlaceholder };
thread_local int tMode = kTime;
thread_local std::uint64_t tState = 0;

// Placeholders are a count, taken from the process's in blocks so that threads never meet.
std::atomic<std::uint64_t> gPlaceholders{0};
thread_local std::uint64_t tPlaceholderNext = 0, tPlaceholderEnd = 0;

// Version 4 and the RFC 4122 variant, the count in the low bits.
constexpr std::uint64_t kPlaceholderHi = 0x0000000000004000ull;
constexpr std::uint64_t kPlaceholderLo = 0x8000000000000000ull;

std::uint64_t nextPlaceholder() {
  constexpr std::uint64_t kBlock = 1 << 16;
  if (tPlaceholderNext == tPlaceholderEnd) {
    tPlaceholderNext = gPlaceholders.fetch_add(kBlock, std::memory_order_relaxed);
    tPlaceholderEnd = tPlaceholderNext + kBlock;
  }
  return tPlaceholderNext++;
}

unsigned __int128 placeholder() {
  return (static_cast<unsigned __int128>(kPlaceholderHi) << 64) |
         (kPlaceholderLo | nextPlaceholder());
}

// A placeholder's text: a count below 2^48 changes only the last eight characters (every
// build's are), so the fourteen before them are written once.
void placeholderText(char* out) {
  static const auto kFirst = [] {
    std::array<char, 22> t{};
    compressHalves(kPlaceholderHi, kPlaceholderLo, t.data());
    return t;
  }();
  constexpr std::uint64_t kLow = (std::uint64_t{1} << 48) - 1;
  const std::uint64_t count = nextPlaceholder();
  if (count > kLow) {
    compressHalves(kPlaceholderHi, kPlaceholderLo | count, out);
    return;
  }
  std::memcpy(out, kFirst.data(), 14);
  eightCharacters(count, out + 14);
}
}  // namespace

namespace {
// `tick`: the time to stamp, where the ids are time-based.
unsigned __int128 nextGuid(std::uint64_t tick) {
  unsigned __int128 n = 0;
  if (tMode == kPlaceholder) {
    n = placeholder();
  } else if (tMode == kSeeded) {
    const std::uint64_t hi = splitmix64(tState), lo = splitmix64(tState);
    n = (static_cast<unsigned __int128>(hi) << 64) | lo;
    // Version 4 and the RFC 4122 variant, so the id is still a well-formed UUID.
    const unsigned __int128 one = 1;
    n &= ~(static_cast<unsigned __int128>(0xF) << 76);
    n |= static_cast<unsigned __int128>(0x4) << 76;
    n &= ~(static_cast<unsigned __int128>(0x3) << 62);
    n |= one << 63;
  } else {
    n = timeUuid(tick);
  }
  return n;
}
}  // namespace

GuidText create_guid() {
  GuidText out;
  if (tMode == kPlaceholder)
    placeholderText(out.data());
  else
    compressBits(nextGuid(tMode != kTime ? 0 : reserveTicks(1)), out.data());
  return out;
}

void create_guids(std::size_t n, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + 22 * n);
  // One read of the clock for the lot: consecutive ticks from it, kept from every other id.
  const std::uint64_t first = tMode != kTime || n == 0 ? 0 : reserveTicks(n);
  for (std::size_t k = 0; k < n; ++k) compressBits(nextGuid(first + k), out.data() + at + 22 * k);
}

ScopedDeterministicGuids::ScopedDeterministicGuids(std::uint64_t seed, std::uint64_t stream)
    : savedMode_(tMode), savedState_(tState) {
  std::uint64_t mix = seed;
  const std::uint64_t a = splitmix64(mix);
  mix = stream ^ a;
  tState = splitmix64(mix);
  tMode = kSeeded;
}

ScopedDeterministicGuids::~ScopedDeterministicGuids() {
  tMode = savedMode_;
  tState = savedState_;
}

ScopedPlaceholderGuids::ScopedPlaceholderGuids() : saved_(tMode) {
  tMode = kPlaceholder;
}
ScopedPlaceholderGuids::~ScopedPlaceholderGuids() {
  tMode = saved_;
}

namespace ifc::guid {

void encode(const unsigned char* bytes, char* out) {
  std::uint64_t hi = 0, lo = 0;
  std::memcpy(&hi, bytes, 8);
  std::memcpy(&lo, bytes + 8, 8);
  if constexpr (std::endian::native == std::endian::little) {
    hi = __builtin_bswap64(hi);
    lo = __builtin_bswap64(lo);
  }
  compressHalves(hi, lo, out);
}

std::string compress(std::string_view hex) {
  unsigned __int128 n = 0;
  int count = 0;
  for (char c : hex) {
    if (c == '-') continue;
    const int d = hexDigit(c);
    if (d < 0 || ++count > 32)
      throw ValueError("\"" + std::string(hex) + "\" is not a UUID of 32 hexadecimal digits");
    n = (n << 4) | static_cast<unsigned>(d);
  }
  if (count != 32)
    throw ValueError("\"" + std::string(hex) + "\" is not a UUID of 32 hexadecimal digits");
  return compressBits(n);
}

std::string expand(std::string_view g) {
  if (g.size() != 22)
    throw ValueError("\"" + std::string(g) + "\" is not a GlobalId of 22 characters");
  static const auto digitOf = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 64; ++i)
      t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return t;
  }();
  unsigned __int128 n = 0;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const int d = digitOf[static_cast<unsigned char>(g[i])];
    if (d < 0 || (i == 0 && d > 3))
      throw ValueError("\"" + std::string(g) + "\" is not a GlobalId: bad character at " +
                       std::to_string(i));
    n = (n << 6) | static_cast<unsigned>(d);
  }
  static const char hex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (int i = 31; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = hex[static_cast<unsigned>(n & 15)];
    n >>= 4;
  }
  return out;
}

}  // namespace ifc::guid
}  // namespace structifc
