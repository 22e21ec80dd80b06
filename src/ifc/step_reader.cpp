// Reads ISO 10303-21 text into a File. Two passes: the first finds every instance (so that
// references may point forward), the second parses and checks the attribute values.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/step_format.hpp"
#include "ifc/zip_archive.hpp"

namespace structifc::ifc {

namespace {

constexpr std::size_t kMaxDepth = 64;  // nesting of lists and typed values
// Instance names and slot positions are 32-bit: a text of more would overflow them long
// before it was read (a file of 4 GiB holds some 40 million instances).
constexpr std::uint64_t kMaxInputBytes = (std::uint64_t{4} << 30) - 1;

std::string tooLarge(std::uint64_t size) {
  return std::to_string(size) + " bytes or more, larger than the " +
         std::to_string(kMaxInputBytes) + " an IFC file may have here";
}

// The start of a STEP file, checked on the first bytes: a byte order mark, blanks and
// comments, then "ISO-10303-21".
void refuseIfNotStep(std::string_view head) {
  std::size_t i = head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < head.size()) {
    const char c = head[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (head.substr(i, 2) == "/*") {
      const std::size_t end = head.find("*/", i + 2);
      if (end == std::string_view::npos) return;  // a long comment: the reader decides
      i = end + 2;
    } else {
      break;
    }
  }
  const std::string_view magic = "ISO-10303-21";
  const std::string_view rest = head.substr(std::min(i, head.size()));
  if (rest.substr(0, magic.size()) != magic.substr(0, std::min(magic.size(), rest.size())) ||
      (rest.empty() && i < head.size()))
    throw StepError(1, "not an ISO 10303-21 file (no ISO-10303-21; at the start)");
}

// Longest keyword (entity, section, defined type or enumeration name) taken: a run of
// letters of gigabytes is noise, not a name to quote in a message.
constexpr std::size_t kMaxKeyword = 256;

// Character classes, by table: the lexer asks for each byte of the file.
struct CharClasses {
  bool word[256] = {};     // keyword characters: letters, digits, '_', '-'
  bool blank[256] = {};    // what skipBlanks may skip from: blanks and '/'
  bool special[256] = {};  // what skipping an instance must look at
  // What a string's scan must look at: its end, line breaks, and what makes it not plain
  // ASCII (escapes, bytes of UTF-8).
  bool inString[256] = {};
  constexpr CharClasses() {
    for (int c = 0; c < 256; ++c)
      word[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_' || c == '-';
    for (unsigned char c : {' ', '\t', '\n', '\r', '\f', '\v', '/'}) blank[c] = true;
    for (unsigned char c : {'(', ')', '\'', ';', '\n', '\r', '/'}) special[c] = true;
    for (unsigned char c : {'\'', '\n', '\r', '\\'}) inString[c] = true;
    for (int c = 0x80; c < 256; ++c) inString[c] = true;
  }
};
constexpr CharClasses kClass;

// Instance name -> position: a table indexed by name while names are dense (as every
// writer numbers them), a hash map once they are not.
class IdTable {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  void reserve(std::size_t ids) { dense_.reserve(ids); }
  /// False when `id` is there already.
  bool insert(std::uint32_t id, std::uint32_t index) {
    if (sparse_.empty() && id < std::max<std::size_t>(std::size_t{1} << 20, 4 * (count_ + 1))) {
      // Grown by an eighth: the room is reserved, and only what is filled is touched.
      if (id >= dense_.size())
        dense_.resize(std::max<std::size_t>(id + 1, dense_.size() + dense_.size() / 8 + 4096),
                      kNone);
      if (dense_[id] != kNone) return false;
      dense_[id] = index;
    } else {
      if (sparse_.empty())
        for (std::uint32_t i = 0; i < dense_.size(); ++i)
          if (dense_[i] != kNone) sparse_.emplace(i, dense_[i]);
      dense_.clear();
      dense_.shrink_to_fit();
      if (!sparse_.emplace(id, index).second) return false;
    }
    ++count_;
    return true;
  }
  std::uint32_t find(std::uint32_t id) const {
    if (sparse_.empty()) return id < dense_.size() ? dense_[id] : kNone;
    const auto it = sparse_.find(id);
    return it == sparse_.end() ? kNone : it->second;
  }

 private:
  std::vector<std::uint32_t> dense_;
  std::unordered_map<std::uint32_t, std::uint32_t> sparse_;
  std::size_t count_ = 0;
};

// The schema's answer for each name a file gives, kept: a file names a few dozen entity and
// defined types millions of times. Kept by a hash of the name's length and last bytes; a
// name the schema does not know is asked again each time, as the reader stops at it.
class NameCache {
 public:
  template <class Lookup>
  int find(std::string_view name, Lookup&& lookup) {
    std::uint64_t last = 0;
    const std::size_t k = std::min<std::size_t>(name.size(), 8);
    std::memcpy(&last, name.data() + name.size() - k, k);
    Entry& e = entries_[((last ^ name.size() * 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull) >>
                        (64 - kBits)];
    if (e.name == name) return e.value;
    const int value = lookup(name);
    if (value >= 0) e = {std::string(name), value};
    return value;
  }

 private:
  static constexpr int kBits = 10;
  struct Entry {
    std::string name;
    int value = -1;
  };
  std::array<Entry, std::size_t{1} << kBits> entries_;
};

// Whether a line ends at s[i]: "\n", "\r\n" (counted at its "\n") or a lone "\r", as old Mac
// files end their lines.
bool endsLine(std::string_view s, std::size_t i) {
  return s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'));
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  std::size_t pos() const { return pos_; }
  std::size_t line() const { return line_; }
  void seek(std::size_t pos, std::size_t line) {
    pos_ = pos;
    line_ = line;
  }
  bool atEnd() {
    skipBlanks();
    return pos_ >= s_.size();
  }

  [[noreturn]] void fail(const std::string& why) const { throw StepError(line_, why); }

  // Asked before nearly every token, and nearly always with none to skip: that test inline,
  // the skipping apart.
  [[gnu::always_inline]] void skipBlanks() {
    if (pos_ < s_.size() && !kClass.blank[static_cast<unsigned char>(s_[pos_])]) return;
    skipSomeBlanks();
  }

  [[gnu::noinline]] void skipSomeBlanks() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n' || c == '\r') {
        line_ += endsLine(s_, pos_);
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        const std::size_t end = s_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) fail("unterminated comment");
        for (std::size_t i = pos_; i < end; ++i) line_ += endsLine(s_, i);
        pos_ = end + 2;
      } else {
        break;
      }
    }
  }

  // The byte looked at once for both tests: this runs before nearly every token.
  [[gnu::always_inline]] char peek() {
    if (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (!kClass.blank[static_cast<unsigned char>(c)]) return c;
    }
    skipSomeBlanks();
    return pos_ < s_.size() ? s_[pos_] : '\0';
  }

  [[gnu::always_inline]] void expect(char c) {
    if (peek() != c) notFound(c);
    ++pos_;
  }

  [[noreturn, gnu::noinline]] void notFound(char c) const {
    if (pos_ >= s_.size()) fail(std::string("unexpected end of file, expected '") + c + "'");
    fail(std::string("expected '") + c + "', found '" + s_[pos_] + "'");
  }

  [[gnu::always_inline]] bool accept(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  /// A keyword (entity or section name): letters, digits, '_' and '-'.
  std::string_view keyword(std::size_t longest = kMaxKeyword) {
    skipBlanks();
    const std::size_t start = pos_;
    // Scanned to one past the longest at most, the length checked once.
    // In locals: a store to pos_ through `this` may alias the text, and so is not kept in a
    // register across the loop.
    const std::size_t stop = longest < s_.size() - start ? start + longest + 1 : s_.size();
    const char* const text = s_.data();
    std::size_t at = start;
    while (at < stop && kClass.word[static_cast<unsigned char>(text[at])]) ++at;
    pos_ = at;
    if (pos_ - start > longest)
      fail("a name longer than " + std::to_string(longest) + " characters");
    if (start == pos_) {
      if (pos_ >= s_.size()) fail("unexpected end of file, expected a keyword");
      fail(std::string("expected a keyword, found '") + s_[pos_] + "'");
    }
    return s_.substr(start, pos_ - start);
  }

  std::uint32_t instanceName() {
    expect('#');
    const std::size_t start = pos_;
    const char* const text = s_.data();
    const std::size_t n = s_.size();
    std::size_t at = start;
    std::uint64_t v = 0;
    while (at < n) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[at]) - '0');
      if (digit > 9) break;
      v = v * 10 + digit;
      if (v > 0xFFFFFFFEull) {
        pos_ = at;
        fail("instance name too large");
      }
      ++at;
    }
    pos_ = at;
    if (start == pos_) fail("expected digits after '#'");
    return static_cast<std::uint32_t>(v);
  }

  /// The raw text between apostrophes (escapes still in), pos after the closing one.
  /// `plain`, where given, says whether the text is its value: no escape, apostrophe, line
  /// break or byte outside ASCII in it.
  std::string_view rawString(bool* plain = nullptr) {
    expect('\'');
    bool none = true;
    const std::size_t start = pos_;
    const std::size_t startLine = line_;
    const char* const text = s_.data();
    const std::size_t n = s_.size();
    while (true) {
      // To the next apostrophe or line break, in a local (see keyword).
      std::size_t at = pos_;
      while (at < n && !kClass.inString[static_cast<unsigned char>(text[at])]) ++at;
      pos_ = at;
      if (pos_ >= s_.size()) throw StepError(startLine, "unterminated string");
      const char c = s_[pos_];
      if (c == '\n' || c == '\r') line_ += endsLine(s_, pos_);
      if (c == '\'') {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
          none = false;
          pos_ += 2;
          continue;
        }
        break;
      }
      none = false;
      ++pos_;
    }
    if (plain) *plain = none;
    const std::string_view raw = s_.substr(start, pos_ - start);
    ++pos_;
    return raw;
  }

  std::string string() {
    const std::size_t line = line_;
    bool plain = false;
    const std::string_view raw = rawString(&plain);
    // Most strings are plain ASCII: taken as they are.
    if (plain) return std::string(raw);
    std::string withoutBreaks;
    withoutBreaks.reserve(raw.size());
    // Line breaks inside a string are not part of its value.
    for (char c : raw)
      if (c != '\n' && c != '\r') withoutBreaks += c;
    try {
      return step::decodeString(withoutBreaks);
    } catch (const ValueError& e) {
      throw StepError(line, e.what());
    }
  }

  /// The number of items of the list that starts here (at its '('), the position kept; false
  /// when the list does not end.
  bool countItems(std::size_t& items) {
    const std::size_t pos = pos_, line = line_;
    bool ended = false;
    items = 0;
    try {
      if (peek() != '(') return false;
      ++pos_;
      if (peek() != ')') {
        items = 1;
        int depth = 1;
        const std::size_t n = s_.size();
        while (pos_ < n) {
          const char c = s_[pos_];
          if (c == '\'') {
            rawString();
            continue;
          }
          if (c == '(') ++depth;
          if (c == ')' && --depth == 0) {
            ended = true;
            break;
          }
          if (c == ',' && depth == 1) ++items;
          if (c == ';') break;
          ++pos_;
        }
      } else {
        ended = true;
      }
    } catch (const StepError&) {
      ended = false;
    }
    pos_ = pos;
    line_ = line;
    return ended;
  }

  /// Skips one instance's parameter list (from its '('), tracking strings and nesting.
  void skipParameters() {
    expect('(');
    int depth = 1;
    const std::size_t n = s_.size();
    while (depth > 0) {
      while (pos_ < n && !kClass.special[static_cast<unsigned char>(s_[pos_])]) ++pos_;
      if (pos_ >= n) fail("unexpected end of file inside an instance (unbalanced parentheses)");
      switch (s_[pos_]) {
        case '\'': rawString(); break;
        case ';': fail("';' inside an instance (unbalanced parentheses)");
        case '(': ++depth, ++pos_; break;
        case ')': --depth, ++pos_; break;
        case '/':
          if (pos_ + 1 < n && s_[pos_ + 1] == '*')
            skipBlanks();
          else
            ++pos_;
          break;
        default:  // a line break
          line_ += endsLine(s_, pos_);
          ++pos_;
      }
    }
  }

  Attr number() {
    double d = 0;
    std::int64_t i = 0;
    return scanNumber(d, i) ? Attr(d) : Attr(i);
  }

  /// A number: true for a real (in `d`), false for an integer (in `i`).
  bool scanNumber(double& d, std::int64_t& i) {
    skipBlanks();
    const std::size_t start = pos_;
    if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
    bool real = false;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '.' || c == 'E' || c == 'e') {
        real = true;
        ++pos_;
        if ((c == 'E' || c == 'e') && pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
          ++pos_;
      } else {
        break;
      }
    }
    std::string_view t = s_.substr(start, pos_ - start);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (real) {
      // "1." and "1.E5" are valid STEP reals; from_chars wants digits after the point.
      char buf[80];
      if (t.size() + 1 > sizeof buf)
        fail("bad real number '" + std::string(t.substr(0, 64)) + "...'");
      std::size_t len = t.size();
      std::memcpy(buf, t.data(), len);
      const std::size_t dot = t.find('.');
      if (dot != std::string_view::npos &&
          (dot + 1 == len || !std::isdigit(static_cast<unsigned char>(buf[dot + 1])))) {
        std::memmove(buf + dot + 2, buf + dot + 1, len - dot - 1);
        buf[dot + 1] = '0';
        ++len;
      }
      const auto r = std::from_chars(buf, buf + len, d);
      if (r.ec != std::errc() || r.ptr != buf + len)
        fail("bad real number '" + std::string(t) + "'");
      return true;
    }
    const auto r = std::from_chars(t.data(), t.data() + t.size(), i);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
      fail("bad integer '" + std::string(t) + "'");
    return false;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

// Resolves #id references while parsing values.
using Resolve = std::function<Attr(std::uint32_t id)>;

// The same for the instances of the data section, without a call through std::function per
// reference.
struct DataRefs {
  Lexer& lx;
  File& file;
  const IdTable& ids;
  std::uint32_t selfId = 0;
  Attr operator()(std::uint32_t id) const {
    const std::uint32_t at = ids.find(id);
    if (at == IdTable::kNone)
      lx.fail("#" + std::to_string(selfId) + " refers to #" + std::to_string(id) +
              ", which is not in the file");
    return Attr(Entity(&file, at));
  }
};

template <class Refs>
Attr parseValue(Lexer& lx, const File& file, const Refs& resolve, std::size_t depth);

// Reads the values of the common kinds straight into their slots, as File::Impl::encode
// would store them, with no value object in between: a list of millions of points or
// references costs its slots and nothing more. Whatever it does not take on (a typed value,
// a nested list, a value of the wrong kind, any error) it leaves untouched, lexer and
// arenas as they were, for the general path that reads it and says what is wrong.
class DirectValues {
 public:
  using Chars = decltype(File::Impl::chars);
  /// Lists' elements and typed values go to `extra`, text to `chars`: the model's own
  /// arenas, or a worker's, which are joined to the model's afterwards.
  DirectValues(Lexer& lx, const File::Impl& m, const IdTable& ids, SlotArena& extra, Chars& chars)
      : lx_(lx), m_(m), ids_(ids), extra_(extra), chars_(chars) {}

  /// A reference to an instance not read yet, to be checked once every instance is known.
  struct Forward {
    std::uint32_t slot;  // in the arena lists go to (the model's own when forward refs are taken)
    std::uint32_t id;
    schema::TypeRef type;  // what the reference must be: an entity or a select
  };
  /// Takes references to instances not yet known (their slot left to patch) into `forward`
  /// instead of leaving them to the general path. Only where `extra` is the model's arena.
  void takeForward(std::vector<Forward>* forward) { forward_ = forward; }
  /// Per instance, whether it is settled: `allSettled()` then says whether every instance
  /// referred to since the last call was.
  void watchSettled(const std::vector<std::uint8_t>* settled,
                    const std::vector<std::uint8_t>* readThrough) {
    settled_ = settled;
    readThrough_ = readThrough;
  }
  bool allSettled() {
    const bool all = allSettled_;
    allSettled_ = true;
    return all;
  }

  /// Reads an instance's list of values, the lexer at its '(', into `rec`'s slots of `slots`.
  /// False where a value is not of the kinds read here or the list is not `rec`'s length;
  /// what was read then is the caller's to undo.
  bool readInstance(const EntityRec& rec, std::span<const schema::Attribute> attributes,
                    SlotArena& slots) {
    try {
      lx_.expect('(');
      std::uint32_t given = 0;
      if (!lx_.accept(')')) {
        do {
          const std::uint32_t at = rec.first_slot + given;
          if (given >= rec.attr_count || !readUndone(attributes[given], slots[at], at))
            return false;
          ++given;
        } while (lx_.accept(','));
        if (!lx_.accept(')')) return false;
      }
      return given == rec.attr_count;
    } catch (const StepError&) {
      return false;
    }
  }

  /// Reads the value of `attribute` into `out`, slot `at` of the arena: '*' where it is
  /// derived, any other as read() does.
  bool readAttribute(const schema::Attribute& attribute, Slot& out, std::uint32_t at = 0) {
    if (attribute.derived && lx_.peek() == '*') {
      lx_.accept('*');
      out = Slot::derived();
      return true;
    }
    return read(attribute.type, out, at);
  }

  /// The same, what was read left for the caller to undo where it fails: readInstance's
  /// caller undoes the whole instance then, so each value need not mark where it began.
  bool readUndone(const schema::Attribute& attribute, Slot& out, std::uint32_t at) {
    if (attribute.derived && lx_.peek() == '*') {
      lx_.accept('*');
      out = Slot::derived();
      return true;
    }
    return value(attribute.type, out, true, at);
  }

  /// Reads one attribute's value into `out`, slot `at` of the arena.
  bool read(const schema::TypeRef& declared, Slot& out, std::uint32_t at = 0) {
    const std::size_t pos = lx_.pos(), line = lx_.line();
    const std::size_t slotMark = extra_.size(), charMark = chars_.size();
    const std::size_t forwardMark = forward_ ? forward_->size() : 0;
    if (value(declared, out, true, at)) return true;
    lx_.seek(pos, line);
    extra_.resize(slotMark);
    chars_.resize(charMark);
    if (forward_) forward_->resize(forwardMark);
    return false;
  }

 private:
  static schema::TypeRef underlying(schema::TypeRef t) {
    while (t.kind == schema::Kind::Defined) t = schema::defined_types()[t.index].underlying;
    return t;
  }

  bool value(const schema::TypeRef& declared, Slot& out, bool listAllowed, std::uint32_t at) {
    using schema::Kind;
    const char c = lx_.peek();
    if (c == '$') {
      lx_.accept('$');
      out = Slot();
      return true;
    }
    const schema::TypeRef t = underlying(declared);
    Slot s;
    switch (t.kind) {
      case Kind::Real:
      case Kind::Number:
      case Kind::Integer: {
        if (c != '-' && c != '+' && !std::isdigit(static_cast<unsigned char>(c))) return false;
        double d = 0;
        std::int64_t i = 0;
        const bool real = lx_.scanNumber(d, i);
        if (t.kind == Kind::Integer) {
          if (real) return false;
          s = Slot::ofInt(i, chars_);
        } else if (!real && t.kind == Kind::Number) {
          s = Slot::ofInt(i, chars_);
        } else {
          if (!real) d = static_cast<double>(i);
          if (!std::isfinite(d)) return false;
          s = Slot::ofReal(d);
        }
        break;
      }
      case Kind::String: {
        if (c != '\'') return false;
        try {
          // Most strings are plain ASCII, their value their text: taken as they stand.
          const std::size_t pos = lx_.pos(), line = lx_.line();
          bool plain = false;
          const std::string_view raw = lx_.rawString(&plain);
          if (plain) {
            s = Slot::appendText(chars_, raw);
            break;
          }
          lx_.seek(pos, line);
          const std::string text = lx_.string();
          if (!step::validUtf8(text)) return false;
          s = Slot::appendText(chars_, text);
        } catch (const StepError&) {
          return false;
        }
        break;
      }
      case Kind::Enum:
      case Kind::Boolean:
      case Kind::Logical: {
        if (c != '.') return false;
        lx_.accept('.');
        const std::string_view word = lx_.keyword();
        if (!lx_.accept('.')) return false;
        if (t.kind == Kind::Enum) {
          if (word == "T" || word == "F" || word == "U") return false;
          const int w = m_.schema.enumWord(t.index, word);
          if (w < 0) return false;
          s = Slot::ofEnum(t.index, w);
        } else if (word == "T" || word == "F") {
          s = Slot::ofBool(word == "T");
        } else if (word == "U" && t.kind == Kind::Logical) {
          s = Slot::unknown();
        } else {
          return false;
        }
        break;
      }
      case Kind::Select:
        if (std::isalpha(static_cast<unsigned char>(c))) {
          if (!typed(t, s)) return false;
          break;
        }
        [[fallthrough]];
      case Kind::Entity: {
        if (c != '#') return false;
        const std::uint32_t id = lx_.instanceName();
        const std::uint32_t index = ids_.find(id);
        if (index == IdTable::kNone) {
          if (!forward_) return false;
          forward_->push_back({at, id, t});
          s = Slot::ofRef(0);
          break;
        }
        const int type = m_.typeOf(index);
        if (settled_ && !(*settled_)[index] && (*readThrough_)[static_cast<std::size_t>(type)])
          allSettled_ = false;
        if (t.kind == Kind::Entity ? !m_.schema.isSubtype(type, t.index)
                                   : !m_.schema.selectAcceptsEntity(t.index, type))
          return false;
        s = Slot::ofRef(index);
        break;
      }
      case Kind::Aggregate:
        if (c != '(' || !listAllowed) return false;
        return list(t, out);
      default: return false;
    }
    out = s;
    return true;
  }

  // A value of a defined type in a select, IFCREAL(1.): its value in a slot of its own.
  bool typed(const schema::TypeRef& t, Slot& s) {
    const int d = definedNames_.find(
        lx_.keyword(), [&](std::string_view name) { return m_.schema.definedType(name); });
    if (d < 0 || !m_.schema.selectAcceptsDefined(t.index, d) || !lx_.accept('(')) return false;
    const auto inner = static_cast<std::uint32_t>(extra_.size());
    extra_.emplace_back();
    if (!value(schema::defined_types()[d].underlying, extra_[inner], false, inner) ||
        !lx_.accept(')'))
      return false;
    s = Slot::ofTyped(d, inner);
    return true;
  }

  // A list (or a list of lists): its elements' slots first, side by side, then what they
  // hold, as the general path lays them out.
  bool list(const schema::TypeRef& t, Slot& out) {
    const auto& agg = schema::aggregates()[t.index];
    const bool nested = underlying(agg.element).kind == schema::Kind::Aggregate;
    if (nested && !listAllowedInside_) return false;
    const auto first = static_cast<std::uint32_t>(extra_.size());
    std::uint32_t n = 0;
    const schema::Kind element = underlying(agg.element).kind;
    if (element != schema::Kind::Select && element != schema::Kind::Aggregate) {
      // Elements that hold nothing beyond their slot: each slot appended as its element is
      // read, with no count of the items first.
      if (!lx_.accept('(')) return false;
      if (!lx_.accept(')')) {
        do {
          if (lx_.peek() == '$' || n == UINT32_MAX) return false;
          extra_.emplace_back();
          if (!value(agg.element, extra_[first + n], false, first + n)) return false;
          ++n;
        } while (lx_.accept(','));
        if (!lx_.accept(')')) return false;
      }
      if (Slot::listExtra(n) > 0) extra_.emplace_back();
    } else {
      std::size_t items = 0;
      if (!lx_.countItems(items) || items > UINT32_MAX) return false;
      lx_.accept('(');
      n = static_cast<std::uint32_t>(items);
      extra_.resize(extra_.size() + n + Slot::listExtra(n));
      for (std::uint32_t k = 0; k < n; ++k) {
        if (k > 0 && !lx_.accept(',')) return false;
        if (lx_.peek() == '$') return false;  // said by the general path, if not allowed
        listAllowedInside_ = false;
        const bool ok = value(agg.element, extra_[first + k], nested, first + k);
        listAllowedInside_ = true;
        if (!ok) return false;
      }
      if (!lx_.accept(')')) return false;
    }
    const std::int64_t lower = agg.kind == schema::AggregateKind::Array ? 0 : agg.lower;
    const std::int64_t upper = agg.kind == schema::AggregateKind::Array && agg.upper >= 0
                                   ? agg.upper - agg.lower + 1
                                   : agg.upper;
    if (agg.kind == schema::AggregateKind::Array && agg.upper >= 0 && n != upper) return false;
    if (n < lower || (upper >= 0 && n > upper)) return false;
    out = Slot::ofList(extra_, first, n);
    return true;
  }

  Lexer& lx_;
  const File::Impl& m_;
  const IdTable& ids_;
  SlotArena& extra_;
  Chars& chars_;
  std::vector<Forward>* forward_ = nullptr;
  const std::vector<std::uint8_t>* settled_ = nullptr;
  const std::vector<std::uint8_t>* readThrough_ = nullptr;
  bool allSettled_ = true;
  NameCache definedNames_;
  bool listAllowedInside_ = true;  // two levels at most: a list of lists of values
};

template <class Refs>
Attr parseValue(Lexer& lx, const File& file, const Refs& resolve, std::size_t depth) {
  if (depth > kMaxDepth) lx.fail("values nested too deeply");
  const char c = lx.peek();
  switch (c) {
    case '$': lx.accept('$'); return {};
    case '*': lx.accept('*'); return Attr::derived();
    case '#': return resolve(lx.instanceName());
    case '\'': return Attr(lx.string());
    case '"': {
      lx.accept('"');
      std::string hex;
      while (lx.peek() != '"') {
        if (lx.atEnd()) lx.fail("unterminated binary");
        hex += lx.keyword(std::numeric_limits<std::size_t>::max());
      }
      lx.accept('"');
      return Attr(hex);
    }
    case '.': {
      lx.accept('.');
      const std::string word(lx.keyword());
      lx.expect('.');
      if (word == "T") return Attr(true);
      if (word == "F") return Attr(false);
      if (word == "U") return Attr::unknown();
      return Attr::enumeration(word);
    }
    case '(': {
      lx.accept('(');
      List items;
      if (!lx.accept(')')) {
        do {
          items.push_back(parseValue(lx, file, resolve, depth + 1));
        } while (lx.accept(','));
        lx.expect(')');
      }
      return Attr(std::move(items));
    }
    default: break;
  }
  if (c == '+' || c == '-' || std::isdigit(static_cast<unsigned char>(c))) return lx.number();
  if (std::isalpha(static_cast<unsigned char>(c))) {
    const std::string name(lx.keyword());
    const int d = SchemaIndex::get().definedType(name);
    if (d < 0) lx.fail("unknown defined type " + name);
    lx.expect('(');
    Attr inner = parseValue(lx, file, resolve, depth + 1);
    lx.expect(')');
    return Attr::typed(schema::defined_types()[d].name, std::move(inner));
  }
  if (c == '\0') lx.fail("unexpected end of file, expected a value");
  lx.fail(std::string("unexpected character '") + c + "'");
}

template <class Refs>
List parseParameters(Lexer& lx, const File& file, const Refs& resolve) {
  lx.expect('(');
  List values;
  if (!lx.accept(')')) {
    do {
      values.push_back(parseValue(lx, file, resolve, 0));
    } while (lx.accept(','));
    lx.expect(')');
  }
  return values;
}

std::vector<std::string> textList(const Attr& a) {
  std::vector<std::string> out;
  if (a.kind() != Attr::Kind::List) return out;
  for (const Attr& x : a.as_list())
    if (x.kind() == Attr::Kind::Text) out.push_back(x.as_text());
  return out;
}

std::string textOf(const List& v, std::size_t i) {
  return i < v.size() && v[i].kind() == Attr::Kind::Text ? v[i].as_text() : std::string();
}

void readHeader(Lexer& lx, File& file) {
  const Resolve noRefs = [&lx](std::uint32_t) -> Attr { lx.fail("a reference in the header"); };
  Header& h = file.header();
  bool schema = false;
  while (true) {
    lx.peek();
    const std::size_t line = lx.line();
    const std::string_view kw = lx.keyword();
    if (kw == "ENDSEC") {
      // Readers pick their schema by it; without it some refuse the file, some guess.
      if (!schema) throw StepError(line, "the header has no FILE_SCHEMA");
      lx.expect(';');
      return;
    }
    const List v = parseParameters(lx, file, noRefs);
    lx.expect(';');
    if (kw == "FILE_DESCRIPTION") {
      if (!v.empty()) h.description = textList(v[0]);
      h.implementation_level = textOf(v, 1);
    } else if (kw == "FILE_NAME") {
      h.name = textOf(v, 0);
      h.time_stamp = textOf(v, 1);
      if (v.size() > 2) h.author = textList(v[2]);
      if (v.size() > 3) h.organization = textList(v[3]);
      h.preprocessor_version = textOf(v, 4);
      h.originating_system = textOf(v, 5);
      h.authorization = textOf(v, 6);
    } else if (kw == "FILE_SCHEMA") {
      schema = true;
      if (!v.empty()) h.schema = textList(v[0]);
      bool ifc4 = false;
      for (const auto& s : h.schema) ifc4 = ifc4 || s.rfind("IFC4", 0) == 0;
      if (!ifc4 || (!h.schema.empty() && h.schema[0].rfind("IFC4X", 0) == 0))
        throw StepError(line, "the file's schema is not IFC4");
    }
  }
}

// Where an instance's values start; the k-th is instance k.
// 32 bits each: an input is less than 4 GiB.
struct Pending {
  std::uint32_t pos;
  std::uint32_t line;
};

File readText(std::string_view text, bool mapped, unsigned jobs, ReadHook* hook = nullptr);

// Below this many instances one thread reads them sooner than several start.
constexpr std::uint32_t kParallelFrom = 20000;

// The second pass on `jobs` threads, each over a run of instances of about equal text, with
// arenas of its own for lists and text, joined to the model's in file order afterwards. An
// instance the direct path does not take whole (or that has a problem) is left unset and
// returned, in file order, for the one-thread path to read as before, so that the messages
// and the first problem said stay the same.
std::vector<std::uint32_t> readInParallel(std::string_view text, File::Impl& m, const IdTable& ids,
                                          const std::vector<Pending>& pending, unsigned jobs) {
  using Chars = decltype(File::Impl::chars);
  struct Part {
    std::uint32_t from = 0, to = 0;
    SlotArena extra;
    Chars chars;
    std::vector<std::uint32_t> left;
  };
  const auto count = static_cast<std::uint32_t>(pending.size());
  std::vector<Part> parts(jobs);
  for (unsigned w = 0; w < jobs; ++w) {
    // Split by text, not by count: instances differ in length by orders of magnitude.
    const std::uint64_t at = text.size() * w / jobs;
    parts[w].from = static_cast<std::uint32_t>(
        std::lower_bound(pending.begin(), pending.end(), at,
                         [](const Pending& p, std::uint64_t v) { return p.pos < v; }) -
        pending.begin());
  }
  for (unsigned w = 0; w < jobs; ++w) parts[w].to = w + 1 < jobs ? parts[w + 1].from : count;

  const auto work = [&](Part& part) {
    Lexer lx(text);
    DirectValues direct(lx, m, ids, part.extra, part.chars);
    for (std::uint32_t index = part.from; index < part.to; ++index) {
      const Pending& p = pending[index];
      const EntityRec rec = m.entities[index];
      const auto attributes = m.schema.attributes(rec.type);
      const std::size_t slotMark = part.extra.size(), charMark = part.chars.size();
      lx.seek(p.pos, p.line);
      const bool whole = direct.readInstance(rec, attributes, m.slots);
      if (!whole) {
        for (std::uint32_t k = 0; k < rec.attr_count; ++k) m.slots[rec.first_slot + k] = Slot();
        part.extra.resize(slotMark);
        part.chars.resize(charMark);
        part.left.push_back(index);
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < jobs; ++w) threads.emplace_back(work, std::ref(parts[w]));
  work(parts[0]);
  for (std::thread& t : threads) t.join();

  std::vector<std::uint32_t> left;
  for (Part& part : parts) {
    const auto base = static_cast<std::uint32_t>(m.slots.size());
    const std::uint64_t charBase = m.chars.size();
    const auto shift = [&](Slot& s) { s = s.shifted(base, static_cast<std::int64_t>(charBase)); };
    m.chars.append(part.chars);
    Chars().swap(part.chars);
    const std::size_t n = part.extra.size();
    m.slots.grow_for_overwrite(n);
    for (std::size_t k = 0; k < n; ++k) {
      Slot s = part.extra[k];
      shift(s);
      m.slots[base + k] = s;
    }
    part.extra = SlotArena();
    for (std::uint32_t index = part.from; index < part.to; ++index) {
      const EntityRec rec = m.entities[index];
      for (std::uint32_t k = 0; k < rec.attr_count; ++k) shift(m.slots[rec.first_slot + k]);
    }
    left.insert(left.end(), part.left.begin(), part.left.end());
  }
  return left;
}

}  // namespace

File File::read(std::string_view text, unsigned jobs) {
  return readText(text, false, jobs);
}

// `mapped`: the text is a private read-only mapping of a file (see releaseBehind).
namespace {
File readText(std::string_view text, bool mapped, unsigned jobs, ReadHook* hook) {
  if (text.size() > kMaxInputBytes) throw Error(tooLarge(text.size()));
  File file;
  File::Impl& m = file.impl();
  m.keepSubnormals = true;
  // Some programs start their files with a UTF-8 byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Lexer lx(text);
  if (lx.keyword() != "ISO-10303-21")
    lx.fail("not an ISO 10303-21 file (no ISO-10303-21; at the start)");
  lx.expect(';');
  if (lx.keyword() != "HEADER") lx.fail("expected HEADER;");
  lx.expect(';');
  readHeader(lx, file);
  if (lx.keyword() != "DATA") lx.fail("expected DATA;");
  lx.expect(';');

  // A mapped text's pages are handed back behind each pass (they stay in the page cache), so
  // that the file and the model it becomes are not both held whole at the peak.
  constexpr std::size_t kReleaseStep = std::size_t{16} << 20;
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(text.data());
  std::size_t released = 0;  // bytes of the text from its start handed back in this pass
  const auto releaseBehind = [&](std::size_t pos) {
    if (pos < released + kReleaseStep) return;
    const std::uintptr_t from = (base + released) & ~(pageSize - 1);
    const std::uintptr_t to = (base + pos) & ~(pageSize - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    released = pos;
  };
  // Room for as many instances as the text could hold (the shortest take some 16 bytes),
  // reserved and so only touched as used: growing by doubling would copy each table and hold
  // both copies at its peak, the largest part of the memory a big file takes.
  const std::size_t most = text.size() / 16 + 16;
  m.entities.reserve(most);
  m.chars.reserve(text.size());
  IdTable ids;
  ids.reserve(most);
  NameCache entityNames;
  // One instance's name and type, checked, its record appended; the lexer then stands after
  // the type's name.
  const auto beginInstance = [&]() {
    const std::size_t line = lx.line();
    const std::uint32_t id = lx.instanceName();
    lx.expect('=');
    if (lx.peek() == '(') lx.fail("complex instances are not supported");
    const std::string_view name = lx.keyword();
    const int type = entityNames.find(name, [&](std::string_view n) { return m.schema.entity(n); });
    if (type < 0) throw StepError(line, "unknown IFC4 entity " + std::string(name));
    if (m.schema.def(type).abstract)
      throw StepError(line, "entity " + std::string(name) + " is abstract");
    const std::uint32_t index = static_cast<std::uint32_t>(m.entities.size());
    if (!ids.insert(id, index))
      throw StepError(line, "instance #" + std::to_string(id) + " defined twice");
    m.append(type, id);
    return index;
  };
  const auto endOfData = [&]() {
    if (lx.peek() == '#') return false;
    const std::string_view kw = lx.keyword();
    if (kw != "ENDSEC") lx.fail("expected an instance or ENDSEC, found " + std::string(kw));
    lx.expect(';');
    return true;
  };
  const auto endOfFile = [&]() {
    if (lx.keyword() != "END-ISO-10303-21") lx.fail("expected END-ISO-10303-21;");
    lx.expect(';');
    if (!lx.atEnd()) lx.fail("text after END-ISO-10303-21;");
  };

  // Values the direct path leaves are read as values and set once the count is known, as
  // every value was before: the first problem found is the one said.
  DirectValues direct(lx, m, ids, m.slots, m.chars);
  std::vector<std::pair<std::size_t, Attr>> general;
  const auto readInstance = [&](std::uint32_t index, const Pending& p) {
    lx.seek(p.pos, p.line);
    const std::uint32_t selfId = m.entities[index].id;
    const DataRefs resolve{lx, file, ids, selfId};
    const EntityRec rec = m.entities[index];
    const std::size_t count = rec.attr_count;
    const auto attributes = m.schema.attributes(rec.type);
    general.clear();
    std::size_t given = 0;
    lx.expect('(');
    if (!lx.accept(')')) {
      do {
        if (given >= count ||
            !direct.readAttribute(attributes[given],
                                  m.slots[rec.first_slot + static_cast<std::uint32_t>(given)]))
          general.emplace_back(given, parseValue(lx, file, resolve, 0));
        ++given;
      } while (lx.accept(','));
      lx.expect(')');
    }
    if (given != count)
      throw StepError(p.line, "#" + std::to_string(selfId) + "=" + m.schema.upperName(rec.type) +
                                  " has " + std::to_string(count) + " attributes, the file gives " +
                                  std::to_string(given));
    for (const auto& [i, value] : general) {
      try {
        m.setAttribute(index, i, value);
      } catch (const SchemaError& e) {
        throw StepError(p.line, "#" + std::to_string(selfId) + ": " + e.what());
      }
    }
  };

  if (jobs > 1) {
    // Two passes: the instances first, so that their values can be split among threads.
    std::vector<Pending> pending;
    pending.reserve(most);
    while (!endOfData()) {
      beginInstance();
      pending.push_back(
          {static_cast<std::uint32_t>(lx.pos()), static_cast<std::uint32_t>(lx.line())});
      lx.skipParameters();
      if (mapped) releaseBehind(lx.pos());
      lx.expect(';');
    }
    endOfFile();
    m.keepListCounts = true;
    const auto count = static_cast<std::uint32_t>(pending.size());
    if (count >= kParallelFrom) {
      for (const std::uint32_t index : readInParallel(text, m, ids, pending, jobs))
        readInstance(index, pending[index]);
    } else {
      released = 0;
      for (std::uint32_t index = 0; index < count; ++index) {
        if (mapped) releaseBehind(pending[index].pos);
        readInstance(index, pending[index]);
      }
    }
    m.keepListCounts = false;
    return file;
  }

  // One pass: each instance's values are read as it is found, straight into its slots; a
  // reference to one further on is patched once every instance is known. An instance the
  // direct path does not take whole (or that has a problem) is left unset, its text skipped
  // as the finding of instances always did, and read afterwards by the general path in file
  // order, so that the problems found and the first one said stay the same.
  struct Left {
    std::uint32_t index;
    Pending at;
  };
  struct Patched {
    std::uint32_t index;
    Pending at;
    std::uint32_t firstForward;
  };
  std::vector<Left> left;
  std::vector<Patched> patched;  // the instances with references to instances after them
  std::vector<DirectValues::Forward> forward;
  direct.takeForward(&forward);
  // Per instance, whether it is settled (see ReadHook): kept only for a hook.
  std::vector<std::uint8_t> settled;
  if (hook) {
    settled.reserve(most);
    direct.watchSettled(&settled, &hook->readThroughReferences());
  }
  const auto unset = [&](std::uint32_t index) {
    const EntityRec rec = m.entities[index];
    for (std::uint32_t k = 0; k < rec.attr_count; ++k) m.slots[rec.first_slot + k] = Slot();
  };
  while (!endOfData()) {
    const std::uint32_t index = beginInstance();
    const Pending at{static_cast<std::uint32_t>(lx.pos()), static_cast<std::uint32_t>(lx.line())};
    const EntityRec rec = m.entities[index];
    const auto attributes = m.schema.attributes(rec.type);
    const std::size_t slotMark = m.slots.size(), charMark = m.chars.size();
    const auto forwardMark = static_cast<std::uint32_t>(forward.size());
    if (hook) {
      settled.push_back(0);
      direct.allSettled();
    }
    const bool whole = direct.readInstance(rec, attributes, m.slots);
    if (whole) {
      if (forward.size() > forwardMark) {
        patched.push_back({index, at, forwardMark});
      } else if (hook && direct.allSettled()) {
        settled[index] = 1;
        const std::uint32_t keep = hook->settled(file, index);
        if (keep < rec.attr_count) {
          // The slots kept hold their values in place or in the text, whose end is theirs;
          // a list or typed value among them would hold more, so then all stay.
          std::size_t charEnd = charMark;
          bool inPlace = true;
          for (std::uint32_t k = 0; k < keep; ++k) {
            const Slot& kept = m.slots[rec.first_slot + k];
            if (kept.holdsSlots()) inPlace = false;
            if (kept.ownsChars()) charEnd = std::max<std::size_t>(charEnd, kept.charsEnd(m.chars));
          }
          if (inPlace) {
            m.chars.resize(charEnd);
            m.slots.resize(rec.first_slot + keep);
          }
        }
      }
    } else {
      unset(index);
      m.slots.resize(slotMark);
      m.chars.resize(charMark);
      forward.resize(forwardMark);
      lx.seek(at.pos, at.line);
      lx.skipParameters();
      left.push_back({index, at});
    }
    if (mapped) releaseBehind(lx.pos());
    lx.expect(';');
  }
  endOfFile();
  direct.takeForward(nullptr);

  // The references forward, checked as the direct path checks any other.
  bool leftGrew = false;
  for (std::size_t k = 0; k < patched.size(); ++k) {
    const std::uint32_t from = patched[k].firstForward;
    const std::uint32_t to = k + 1 < patched.size() ? patched[k + 1].firstForward
                                                    : static_cast<std::uint32_t>(forward.size());
    bool ok = true;
    for (std::uint32_t f = from; f < to && ok; ++f) {
      const DirectValues::Forward& r = forward[f];
      const std::uint32_t target = ids.find(r.id);
      ok = target != IdTable::kNone &&
           (r.type.kind == schema::Kind::Entity
                ? m.schema.isSubtype(m.typeOf(target), r.type.index)
                : m.schema.selectAcceptsEntity(r.type.index, m.typeOf(target)));
      if (ok) m.slots[r.slot] = Slot::ofRef(target);
    }
    if (!ok) {
      unset(patched[k].index);
      left.push_back({patched[k].index, patched[k].at});
      leftGrew = true;
    }
  }
  std::vector<DirectValues::Forward>().swap(forward);
  std::vector<Patched>().swap(patched);
  if (leftGrew)
    std::sort(left.begin(), left.end(),
              [](const Left& a, const Left& b) { return a.index < b.index; });
  m.keepListCounts = true;
  released = 0;
  for (const Left& l : left) {
    if (mapped) releaseBehind(l.at.pos);
    readInstance(l.index, l.at);
  }
  m.keepListCounts = false;
  return file;
}
}  // namespace

File File::read_file(const std::string& path, unsigned jobs) {
  return readFile(path, jobs, nullptr);
}

File readFile(const std::string& path, unsigned jobs, ReadHook* hook) {
  // A folder opens as an empty stream, which would read as a file cut short.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw Error("cannot read " + path + ": it is a folder");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("cannot open " + path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw Error("cannot read " + path + ": " + std::strerror(errno));

  if (S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > kMaxInputBytes) throw Error(path + ": " + tooLarge(size));
    if (size == 0) return File::read(std::string_view());
    // Mapped, not copied: the text is read in place, once for the instances and once for
    // their values, and the pages go back to the cache afterwards.
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) throw Error("cannot read " + path + ": " + std::strerror(errno));
    struct Unmapper {
      void* at;
      std::size_t size;
      ~Unmapper() { ::munmap(at, size); }
    } unmapper{at, size};
    const std::string_view text(static_cast<const char*>(at), size);
    if (looksLikeZip(text)) return readText(readZipEntry(path, kMaxInputBytes), false, jobs, hook);
    return readText(text, true, jobs, hook);
  }

  // A pipe or a device: its start must be a STEP file's (or an archive's) before the rest is
  // taken in, so that /dev/zero or a stream of noise is refused at once, not after gigabytes.
  std::string text;
  std::size_t got = 0;
  const auto fill = [&](std::size_t upTo) {
    text.resize(upTo);
    while (got < upTo) {
      const ssize_t n = ::read(fd, text.data() + got, upTo - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Error("cannot read " + path + ": " + std::strerror(errno));
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return got == upTo;
  };
  bool more = fill(std::size_t{1} << 16);
  if (looksLikeZip(text))
    throw Error(path + ": a ZIP archive is read from a file, not from a stream");
  refuseIfNotStep(text);
  while (more) {
    if (text.size() >= kMaxInputBytes) throw Error(path + ": " + tooLarge(text.size()));
    more = fill(std::min<std::size_t>(kMaxInputBytes + 1, text.size() * 2));
  }
  if (text.size() > kMaxInputBytes) throw Error(path + ": " + tooLarge(text.size()));
  return readText(text, false, jobs, hook);
}

}  // namespace structifc::ifc
