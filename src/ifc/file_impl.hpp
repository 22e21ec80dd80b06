#pragma once
// The storage behind File: flat arenas of entity records, value slots and text.
// Internal to the ifc subsystem.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/large_array.hpp"
#include "core/large_pages.hpp"
#include "ifc/arg.hpp"
#include "ifc/encode_plan.hpp"
#include "ifc/file.hpp"
#include "ifc/schema_index.hpp"
#include "ifc/slot.hpp"

namespace structifc::ifc {

/// The value arena: fixed chunks instead of one growing block, so that growing never copies
/// what is stored (a doubling vector holds two copies at its peak) and references into it
/// stay valid while it grows.
class SlotArena {
 public:
  // 2 MiB chunks: one huge page each where the kernel gives them.
  static constexpr std::size_t kShift = 21 - std::countr_zero(sizeof(Slot));
  static constexpr std::size_t kChunk = std::size_t{1} << kShift;

  SlotArena() = default;
  SlotArena(SlotArena&&) noexcept = default;
  SlotArena& operator=(SlotArena&&) noexcept = default;
  SlotArena(const SlotArena& o) { *this = o; }
  SlotArena& operator=(const SlotArena& o) {
    if (this == &o) return *this;
    chunks_.clear();
    size_ = 0;
    resize(o.size_);
    for (std::size_t c = 0; c * kChunk < o.size_; ++c)
      std::copy_n(o.chunks_[c].get(), std::min(kChunk, o.size_ - c * kChunk), chunks_[c].get());
    return *this;
  }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return chunks_.size() * kChunk; }
  Slot& operator[](std::size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  const Slot& operator[](std::size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }

  /// Grows with unset slots or drops the last ones.
  void resize(std::size_t n) {
    // Most calls grow by a few slots within the last chunk.
    if (n >= size_ && n <= capacity() && ((size_ ^ (n - 1)) >> kShift) == 0) {
      std::fill(&(*this)[size_], &(*this)[size_] + (n - size_), Slot());
      size_ = n;
      return;
    }
    resizeAcross(n);
  }
  /// Grows by n slots left as they are, for a caller that writes every one of them next.
  void grow_for_overwrite(std::size_t n) {
    if (capacity() < size_ + n) [[unlikely]]
      addChunks(size_ + n);
    size_ += n;
  }
  /// Where the next n (> 0) slots go when they lie in one chunk that is there already;
  /// null otherwise. They are not the arena's until commit(n).
  Slot* tailRoom(std::size_t n) {
    if (size_ + n > capacity() || ((size_ ^ (size_ + n - 1)) >> kShift) != 0) return nullptr;
    return &(*this)[size_];
  }
  void commit(std::size_t n) { size_ += n; }
  void emplace_back() { resize(size_ + 1); }
  void push_back(const Slot& s) {
    resize(size_ + 1);
    (*this)[size_ - 1] = s;
  }
  void reserve(std::size_t) {}

 private:
  [[gnu::noinline]] void addChunks(std::size_t n) {
    while (capacity() < n) chunks_.push_back(newChunk());
  }
  void resizeAcross(std::size_t n) {
    while (capacity() < n) chunks_.push_back(newChunk());
    for (std::size_t i = size_; i < n;) {
      const std::size_t inChunk = std::min(n - i, kChunk - (i & (kChunk - 1)));
      std::fill_n(&(*this)[i], inChunk, Slot());
      i += inChunk;
    }
    size_ = n;
    // Keep one spare chunk, so that rolling back and growing again does not allocate.
    while (chunks_.size() > (n >> kShift) + 2) chunks_.pop_back();
  }

  // Raw storage: Slot's constructor would write every slot of a new chunk once before its
  // user writes it again (Slot is copied into place, and copying it is trivial).
  struct ChunkFree {
    void operator()(Slot* p) const { freeLarge(p, kChunk * sizeof(Slot)); }
  };
  using Chunk = std::unique_ptr<Slot[], ChunkFree>;
  static Chunk newChunk() {
    return Chunk(static_cast<Slot*>(allocateLarge(kChunk * sizeof(Slot))));
  }

  std::vector<Chunk> chunks_;
  std::size_t size_ = 0;
};

/// Room for `more` elements at the end of one of the large arenas (entity records, instance
/// lists, text). A mapped block costs address space alone until it is touched, so these grow
/// fourfold once mapped, which moves their pages fewer times.
template <class V>
[[gnu::noinline]] void growRoom(V& v, std::size_t more) {
  const std::size_t bytes = v.capacity() * sizeof(typename V::value_type);
  const std::size_t factor = bytes >= kLargeBlock ? 4 : 2;
  v.reserve(std::max(v.size() + more, v.capacity() * factor));
}
template <class V>
inline void makeRoom(V& v, std::size_t more) {
  if (v.size() + more > v.capacity()) [[unlikely]]
    growRoom(v, more);
}

struct EntityRec {
  std::uint32_t id;
  std::uint32_t first_slot;
  std::uint16_t type;
  std::uint16_t attr_count;
};
static_assert(sizeof(EntityRec) == 12);

struct File::Impl {
  explicit Impl(File* owner)
      : self(owner), schema(SchemaIndex::get()), plans(EncodePlans::get()), names(entityNames()) {}

  File* self;
  const SchemaIndex& schema;
  const EncodePlans& plans;
  // The entity types' names with their lengths, measured once rather than on every read.
  const std::vector<std::string_view>& names;
  static const std::vector<std::string_view>& entityNames();
  // While a file is read: a list of more or fewer items than its type allows is kept, for
  // the validator to report with the rest (IFC++ writes () for a list left unset).
  bool keepListCounts = false;
  LargeArray<EntityRec> entities;
  SlotArena slots;
  LargeArray<char> chars;
  // Per entity type, instance indices.
  std::vector<LargeArray<std::uint32_t>> byType;
  std::uint32_t next_id = 1;
  bool dense = true;  // every instance's id is its index + 1
  // A file read from elsewhere keeps its subnormal reals and over-long labels, so that the
  // validator can name them; built entities store such reals as zero and refuse such labels.
  bool keepSubnormals = false;
  // Appends the record of an instance whose slots were moved here `slotShift` on, with the
  // next id.
  void pushMoved(EntityRec r, std::int64_t slotShift);
  // The slots that Entity::set overwrote, with their old values, so that rollback can undo
  // changes to instances older than its mark.
  struct Overwrite {
    std::uint32_t slot;
    Slot old;
  };
  std::vector<Overwrite> overwrites;
  // Sets on instances from this position on need no record: every mark taken so far lies
  // at or before it, so rolling back removes those instances anyway. No mark, no records.
  mutable std::uint32_t journalFrom = 0;
  // What append_copy made, in file order: [base, base + to - from) copies [from, to), with
  // the references to `movedFrom` redirected. Validation checks a copy through its original;
  // `touched` lists the offsets set since, on either side, which the copy no longer mirrors.
  struct CopyRecord {
    std::uint32_t from, to, base;
    std::vector<std::uint32_t> movedFrom;  // sorted
    std::vector<std::uint32_t> touched;
  };
  std::vector<CopyRecord> copies;
  std::uint32_t copiesEnd = 0;             // no instance at or after it is part of a copy record
  std::uint32_t copiesBegin = UINT32_MAX;  // nor any before it
  void touch(std::uint32_t index);
  // Runs of instances validateRange found valid, in file order, so that validating the
  // whole file need not check them again; and the instances set since a check that may
  // have read them (any instance before the last run's end; repeats allowed). A GlobalId
  // given by set_global_id is not listed: the whole-file check reads it again anyway.
  struct CheckedRun {
    std::uint32_t from, to;
  };
  mutable std::vector<CheckedRun> checked;
  mutable std::vector<std::uint32_t> setAfterCheck;
  std::uint32_t checkedEnd() const { return checked.empty() ? 0 : checked.back().to; }
  /// Records that [from, to) passed validateRange.
  void markChecked(std::uint32_t from, std::uint32_t to) const;
  mutable std::unordered_map<std::uint32_t, std::uint32_t> idIndex;
  mutable bool idIndexValid = false;

  int typeOf(std::uint32_t index) const { return entities[index].type; }

  /// Appends an instance with every attribute unset but its first `given`, which the
  /// caller writes next.
  std::uint32_t append(int type, std::uint32_t id, std::size_t given = 0);
  // append, inline in the create path (file.cpp) that has the definition at hand: the
  // record's slots where they lie in one chunk, null otherwise.
  inline Slot* appendRecord(const schema::EntityDef& def, const EntityRec& rec, std::size_t given);
  int entityType(std::string_view name) const;  // SchemaError when unknown

  /// Checks `value` against `type` and stores it in slot `at`; throws SchemaError naming
  /// the entity type and the attribute at `position`.
  /// `declared` is the defined type the attribute was declared with, for messages.
  void encode(const schema::TypeRef& type, const Arg& value, std::uint32_t at, int entityType,
              std::size_t position, const schema::TypeRef* declared = nullptr);
  void setAttribute(std::uint32_t index, std::size_t position, const Arg& value);
  /// setAttribute for an instance the caller has checked: `position` is one of its
  /// attributes, and it is no part of a copy record.
  inline void store(const EntityRec& rec, std::size_t position, const Arg& value);
  /// store for the values the plans leave to encode.
  void storeGeneral(const EntityRec& rec, std::size_t position, const Arg& value);
  /// Stores a value its plan covers in `to`, checked as encode would; false, with nothing
  /// stored, for any other value (encode then stores it or words the error).
  /// Inline, in file.cpp alone: the loops over a create's values and a list's elements.
  inline bool encodePlanned(const ValuePlan& plan, const Arg& value, Slot& to);
  bool encodeOther(const ValuePlan& plan, const Arg& value, Slot& to);
  bool encodeTyped(const ValuePlan& plan, const Arg& value, Slot& to);
  inline bool encodeText(std::string_view text, Slot& to);
  inline bool encodePlannedList(const ValuePlan& plan, const Arg& value, Slot& to);
  bool encodeOtherList(const ValuePlan& plan, const Arg& value, Slot& to);
  Attr decode(const Slot& s) const;

  std::int64_t integer(const Slot& s) const { return s.integer(chars); }
  std::string_view text(const Slot& s) const { return s.text(chars); }
  Slot::Run list(const Slot& s) const { return s.list(slots); }

  std::uint32_t indexOfId(std::uint32_t id) const;  // UINT32_MAX when none
  /// The first instance of any of the `concrete` types; UINT32_MAX when none.
  std::uint32_t firstOf(std::span<const int> concrete) const;
};

/// Told by the reader of each instance it has settled: read whole, with no reference to an
/// instance not found yet, and every instance it refers to whose values the hook reads
/// through references settled too. What the hook does not need kept of it, the reader drops.
class ReadHook {
 public:
  virtual ~ReadHook() = default;
  /// How many of instance `index`'s leading attribute slots to keep (with their text; all
  /// of them where one of those holds a list or a typed value). The instance's other values
  /// are gone after this: its record still gives its id and type.
  virtual std::uint32_t settled(const File& file, std::uint32_t index) = 0;
  /// Per entity type, whether the hook reads the values of its instances through references
  /// to them: an instance referring to one of another type is settled whether or not that
  /// one is (its type is known as soon as it is found).
  virtual const std::vector<std::uint8_t>& readThroughReferences() const = 0;
};

/// File::read_file, telling `hook` (where not null) of each instance settled as the file is
/// read on one thread; on more, the hook is not called.
File readFile(const std::string& path, unsigned jobs, ReadHook* hook);

/// Entity::set by position with a value read where it lies, for the builders that set
/// the same attributes of every element.
void setValue(Entity entity, std::size_t position, const Arg& value);

}  // namespace structifc::ifc
