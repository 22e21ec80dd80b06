// Streams the file as ISO 10303-21 text through a fixed buffer.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/step_format.hpp"

namespace structifc::ifc {

namespace {

constexpr std::size_t kChunk = 1 << 20;

template <typename Flush>
class Writer {
 public:
  Writer(const File::Impl& m, Flush flush) : m_(m), flush_(std::move(flush)) {
    buf_.reserve(kChunk + 4096);
  }

  void header(const Header& h) {
    buf_ += "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(";
    stringList(h.description);
    buf_ += ',';
    step::appendString(buf_, h.implementation_level);
    buf_ += ");\nFILE_NAME(";
    step::appendString(buf_, h.name);
    buf_ += ',';
    step::appendString(buf_, h.time_stamp);
    buf_ += ',';
    stringList(h.author);
    buf_ += ',';
    stringList(h.organization);
    buf_ += ',';
    step::appendString(buf_, h.preprocessor_version);
    buf_ += ',';
    step::appendString(buf_, h.originating_system);
    buf_ += ',';
    step::appendString(buf_, h.authorization);
    buf_ += ");\nFILE_SCHEMA(";
    stringList(h.schema);
    buf_ += ");\nENDSEC;\nDATA;\n";
  }

  void data() {
    char num[16];
    for (const EntityRec& rec : m_.entities) {
      buf_ += '#';
      buf_.append(num, static_cast<std::size_t>(std::to_chars(num, num + sizeof num, rec.id).ptr - num));
      buf_ += '=';
      buf_ += m_.schema.upperName(rec.type);
      buf_ += '(';
      const auto attrs = m_.schema.attributes(rec.type);
      for (std::uint32_t i = 0; i < rec.attr_count; ++i) {
        if (i) buf_ += ',';
        if (attrs[i].derived)
          buf_ += '*';
        else
          value(m_.slots[rec.first_slot + i]);
      }
      buf_ += ");\n";
      if (buf_.size() >= kChunk) drain();
    }
  }

  void footer() {
    buf_ += "ENDSEC;\nEND-ISO-10303-21;\n";
    drain();
  }

 private:
  void stringList(const std::vector<std::string>& l) {
    buf_ += '(';
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (i) buf_ += ',';
      step::appendString(buf_, l[i]);
    }
    buf_ += ')';
  }

  void value(const Slot& s) {
    char num[24];
    switch (s.kind) {
      case SlotKind::Unset: buf_ += '$'; break;
      case SlotKind::Derived: buf_ += '*'; break;
      case SlotKind::Bool: buf_ += s.i ? ".T." : ".F."; break;
      case SlotKind::Unknown: buf_ += ".U."; break;
      case SlotKind::Int:
        buf_.append(num, static_cast<std::size_t>(std::to_chars(num, num + sizeof num, s.i).ptr - num));
        break;
      case SlotKind::Real: step::appendReal(buf_, s.d); break;
      case SlotKind::Text:
        step::appendString(buf_, std::string_view(m_.chars).substr(s.u, s.count));
        break;
      case SlotKind::Binary:
        buf_ += '"';
        buf_.append(m_.chars, s.u, s.count);
        buf_ += '"';
        break;
      case SlotKind::Enum:
        buf_ += '.';
        buf_ += m_.schema.word(s.type, static_cast<int>(s.u));
        buf_ += '.';
        break;
      case SlotKind::Ref:
        buf_ += '#';
        buf_.append(num, static_cast<std::size_t>(
                             std::to_chars(num, num + sizeof num, m_.entities[s.u].id).ptr - num));
        break;
      case SlotKind::ListOf:
        buf_ += '(';
        for (std::uint32_t i = 0; i < s.count; ++i) {
          if (i) buf_ += ',';
          value(m_.slots[s.u + i]);
        }
        buf_ += ')';
        break;
      case SlotKind::Typed:
        buf_ += m_.schema.upperDefinedName(s.type);
        buf_ += '(';
        value(m_.slots[s.u]);
        buf_ += ')';
        break;
    }
  }

  void drain() {
    flush_(buf_);
    buf_.clear();
  }

  const File::Impl& m_;
  Flush flush_;
  std::string buf_;
};

template <typename Flush>
void writeAll(const File& f, Flush flush) {
  Writer<Flush> w(f.impl(), std::move(flush));
  w.header(f.header());
  w.data();
  w.footer();
}

}  // namespace

void File::write(std::FILE* out) const {
  writeAll(*this, [out](const std::string& b) {
    if (std::fwrite(b.data(), 1, b.size(), out) != b.size())
      throw Error(std::string("writing the IFC file failed: ") + std::strerror(errno));
  });
}

void File::write(std::ostream& out) const {
  writeAll(*this, [&out](const std::string& b) {
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    if (!out) throw Error("writing the IFC file failed");
  });
}

std::string File::to_string() const {
  std::string all;
  writeAll(*this, [&all](const std::string& b) { all += b; });
  return all;
}

}  // namespace structifc::ifc
