#pragma once
// Name-based UUIDs (SHA-1, RFC 4122 version 5): the same name in the same namespace gives
// the same id on every machine and in every run.

#include <array>
#include <string_view>

namespace structifc {

using Uuid = std::array<unsigned char, 16>;

/// The name-based UUID of `name` in `ns`; the bytes libuuid's uuid_generate_sha1 gives.
Uuid nameUuid(const Uuid& ns, std::string_view name);

}  // namespace structifc
