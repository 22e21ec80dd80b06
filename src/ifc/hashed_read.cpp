#include "ifc/hashed_read.hpp"

#include <optional>

#include "ifc/canonical_hash.hpp"
#include "ifc/file_impl.hpp"

namespace structifc::ifc {

namespace {

// Hashes each instance settled that is not of a type kept, and drops its values. A settled
// instance refers only to instances settled before it, so its hash is the one a hasher of
// the whole file gives, whatever order that one hashes in.
class HashAsRead : public ReadHook {
 public:
  explicit HashAsRead(std::span<const std::string_view> keep) {
    const SchemaIndex& schema = SchemaIndex::get();
    kept_.assign(schema.entityCount(), 0);
    for (const std::string_view name : keep) {
      const int type = schema.entity(name);
      if (type < 0) throw SchemaError("readHashed: unknown entity type " + std::string(name));
      for (std::size_t e = 0; e < kept_.size(); ++e)
        if (schema.isSubtype(static_cast<int>(e), type)) kept_[e] = 1;
    }
    // A hash reads through every reference.
    readThrough_.assign(schema.entityCount(), 1);
  }

  std::uint32_t settled(const File& file, std::uint32_t index) override {
    const EntityRec& rec = file.impl().entities[index];
    if (kept_[rec.type]) return rec.attr_count;
    if (!hasher_) hasher_.emplace(file);
    hasher_->entity(file.at(index));
    return 0;
  }
  const std::vector<std::uint8_t>& readThroughReferences() const override { return readThrough_; }

  std::vector<std::uint64_t> hashes() && {
    return hasher_ ? std::move(*hasher_).hashes() : std::vector<std::uint64_t>();
  }

 private:
  std::vector<std::uint8_t> kept_;
  std::vector<std::uint8_t> readThrough_;
  std::optional<CanonicalHasher> hasher_;
};

}  // namespace

HashedRead readHashed(const std::string& path, unsigned jobs,
                      std::span<const std::string_view> keep) {
  HashAsRead hook(keep);
  HashedRead read{readFile(path, jobs, jobs <= 1 ? &hook : nullptr), {}};
  read.hashes = std::move(hook).hashes();
  read.hashes.resize(read.file.size(), 0);
  return read;
}

}  // namespace structifc::ifc
