/*
 * Packs one text into a ZIP archive while it is still being produced, and reads the single IFC
 * text back out of one. For writing, the calling thread prints into a stdio stream whose output
 * goes into a bounded queue, and a second thread runs libzip, which pulls from that queue through
 * one callback and writes the archive through another. The two threads share the queue and its end
 * flags under one mutex; the failure message is read only after the join. The order at the end
 * matters: close the text stream, mark the queue finished, then join. Reading needs no second
 * thread.
 */
#include "ifc/zip_archive.hpp"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace structifc::ifc {
namespace {

// The text between the writer (which pushes) and libzip (which pulls), a few chunks at
// most: the archive is compressed while the text is produced, and never held whole.
class Channel {
 public:
  // The limit counts chunks, not bytes: at most 4 of up to 1 MiB each, so no more than 4 MiB wait
  // here.
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  static constexpr std::size_t kChunks = 4;

  // Writer side; false once the reader gave up.
  bool push(const char* data, std::size_t n) {
    // Copies the data, so the caller may reuse its buffer at once. A push of 2.5 MiB queues chunks
    // of 1, 1 and 0.5 MiB, and blocks whenever four are waiting.
    std::unique_lock lock(m_);
    while (n > 0) {
      changed_.wait(lock, [&] { return readerGone_ || queue_.size() < kChunks; });
      if (readerGone_) return false;
      const std::size_t take = std::min(n, kChunk);
      queue_.emplace_back(data, data + take);
      data += take;
      n -= take;
      changed_.notify_all();
    }
    return true;
  }
  // Must follow the last push: once done_ is set, an empty queue means the end to the reader. With
  // `complete` false it means a failure instead, so a cut-off text never ends as a whole entry.
  void finish(bool complete) {
    std::lock_guard lock(m_);
    done_ = true;
    aborted_ = !complete;
    changed_.notify_all();
  }
  // Frees a writer blocked on a full queue that nobody will empty any more.
  void readerGone() {
    std::lock_guard lock(m_);
    readerGone_ = true;
    changed_.notify_all();
  }

  // Reader side: bytes copied, 0 at the end, -1 when the writer failed.
  std::int64_t pull(char* out, std::size_t len) {
    std::unique_lock lock(m_);
    changed_.wait(lock, [&] { return !queue_.empty() || done_; });
    // Tested only once the queue is empty, so chunks pushed before finish() are still delivered,
    // even when the writer failed.
    if (queue_.empty()) return aborted_ ? -1 : 0;
    std::size_t copied = 0;
    // Hands over what is there rather than waiting to fill `out`: with 5000 bytes queued and a len
    // of 8192 it returns 5000, and libzip asks again.
    while (copied < len && !queue_.empty()) {
      std::vector<char>& front = queue_.front();
      const std::size_t take = std::min(len - copied, front.size() - offset_);
      std::memcpy(out + copied, front.data() + offset_, take);
      copied += take;
      offset_ += take;
      if (offset_ == front.size()) {
        queue_.pop_front();
        offset_ = 0;
      }
    }
    changed_.notify_all();
    return static_cast<std::int64_t>(copied);
  }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  std::deque<std::vector<char>> queue_;
  // Bytes of the front chunk already handed over; back to 0 whenever that chunk is popped.
  std::size_t offset_ = 0;
  bool done_ = false, aborted_ = false, readerGone_ = false;
};

// State of the entry's callback. It must outlive zip_close, which is when libzip reads the text;
// `error` keeps the last failure until libzip asks for it with ZIP_SOURCE_ERROR.
struct EntrySource {
  Channel* channel;
  std::time_t mtime;
  zip_error_t error;
};

zip_int64_t entryCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<EntrySource*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_READ: {
      const std::int64_t n = s->channel->pull(static_cast<char*>(data), len);
      if (n < 0) zip_error_set(&s->error, ZIP_ER_READ, 0);
      return n;
    }
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
      if (!st) return -1;
      zip_stat_init(st);
      // Only the time is marked valid. The size is unknown while the text is still being produced,
      // so it is left unset.
      st->mtime = s->mtime;
      st->valid |= ZIP_STAT_MTIME;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default: zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

// The archive's target: a new, empty stream that libzip writes and seeks in.
struct TargetSink {
  std::FILE* out;
  zip_error_t error;
};

zip_int64_t targetCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<TargetSink*>(state);
  switch (cmd) {
    case ZIP_SOURCE_STAT:
      // Nothing there yet: libzip starts a new archive.
      zip_error_set(&s->error, ZIP_ER_READ, ENOENT);
      return -1;
    // Nothing to prepare or undo: bytes go straight to `out`, and those written before a rollback
    // stay there. Freeing does not close the stream, which belongs to the caller.
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_COMMIT_WRITE:
      // Buffered bytes may fail only when flushed, on a full disk for instance; flushing here
      // makes zip_close report it.
      if (std::fflush(s->out) != 0) {
        zip_error_set(&s->error, ZIP_ER_WRITE, errno);
        return -1;
      }
      return 0;
    case ZIP_SOURCE_WRITE:
      if (std::fwrite(data, 1, len, s->out) != len) {
        zip_error_set(&s->error, ZIP_ER_WRITE, errno);
        return -1;
      }
      return static_cast<zip_int64_t>(len);
    case ZIP_SOURCE_SEEK_WRITE: {
      auto* a = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &s->error);
      if (!a) return -1;
      if (::fseeko(s->out, a->offset, a->whence) != 0) {
        zip_error_set(&s->error, ZIP_ER_SEEK, errno);
        return -1;
      }
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
      const off_t at = ::ftello(s->out);
      if (at < 0) zip_error_set(&s->error, ZIP_ER_TELL, errno);
      return at;
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default: zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

// Copies the text, since the pointer libzip returns belongs to the error and is gone after
// zip_error_fini or once the archive is discarded.
std::string zipMessage(zip_error_t* e) {
  return zip_error_strerror(e);
}

// The time whose local-time fields are `t`'s UTC fields: ZIP keeps a local time without its
// zone, and the same export must give the same bytes in every zone.
std::time_t asLocalFields(std::time_t t) {
  // At UTC+2, a `t` of 12:00 UTC becomes the instant 10:00 UTC, which libzip turns back into local
  // time and stores as 12:00.
  std::tm utc{};
  ::gmtime_r(&t, &utc);
  // Lets mktime decide whether daylight saving applies on that date; a fixed 0 would shift summer
  // times by an hour in zones that have it.
  utc.tm_isdst = -1;
  const std::time_t local = std::mktime(&utc);
  return local == static_cast<std::time_t>(-1) ? t : local;
}

// Builds the archive from the channel; the message of what failed, empty when it did not.
std::string buildArchive(std::FILE* out, const std::string& entryName, std::time_t mtime,
                         Channel& channel) {
  TargetSink target{out, {}};
  EntrySource entry{&channel, asLocalFields(mtime), {}};
  zip_error_init(&target.error);
  zip_error_init(&entry.error);
  zip_error_t error;
  zip_error_init(&error);
  std::string failure;
  zip_t* archive = nullptr;
  zip_source_t* targetSource = zip_source_function_create(targetCallback, &target, &error);
  if (!targetSource) {
    failure = zipMessage(&error);
  } else if (!(archive = zip_open_from_source(targetSource, ZIP_CREATE | ZIP_TRUNCATE, &error))) {
    failure = zipMessage(&error);
    // A source is freed by hand only when the call that should take it over failed; after success
    // the archive owns it, and freeing it again would be a double free. The same holds for the
    // entry's source below.
    zip_source_free(targetSource);
  } else {
    zip_source_t* entrySource = zip_source_function_create(entryCallback, &entry, &error);
    zip_int64_t index = -1;
    if (!entrySource) {
      failure = zipMessage(&error);
    } else if ((index = zip_file_add(archive, entryName.c_str(), entrySource,
                                     ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)) < 0) {
      failure = zipMessage(zip_get_error(archive));
      zip_source_free(entrySource);
    } else if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                        6) != 0 ||
               zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), entry.mtime, 0) != 0) {
      failure = zipMessage(zip_get_error(archive));
    }
    // The compression happens inside zip_close, which runs both callbacks; everything before only
    // registers the entry. A failed close leaves the archive open, so it still has to be
    // discarded, after its message is taken.
    if (failure.empty() && zip_close(archive) == 0) {
      archive = nullptr;
    } else {
      if (failure.empty()) failure = zipMessage(zip_get_error(archive));
      zip_discard(archive);
    }
  }
  zip_error_fini(&error);
  zip_error_fini(&target.error);
  zip_error_fini(&entry.error);
  return failure;
}

// The length test keeps the start of the comparison inside `s`. The casts are needed because
// tolower is undefined for negative char values.
bool endsWithNoCase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

// The first signature opens an entry, the second is the end record that an archive without entries
// starts with. Fewer than 4 bytes match neither.
bool looksLikeZip(std::string_view head) {
  return head.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
         head.substr(0, 4) == std::string_view("PK\x05\x06", 4);
}

bool isZipName(std::string_view path) {
  return endsWithNoCase(path, ".ifczip");
}

std::string zipEntryName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // Cutting three characters keeps the case of the rest: "out/a.ifczip" gives "a.ifczip", then
  // "a.ifc". A name with another ending stays as it is.
  if (isZipName(base)) base.resize(base.size() - 3);  // ".ifczip" -> ".ifc"
  // Nothing is left of a path ending in a slash, and only the extension of a bare ".ifczip"; both
  // get a usable name.
  if (base.empty() || base == ".ifc") base = "model.ifc";
  return base;
}

void writeZipEntry(std::FILE* out, const std::string& entryName, std::time_t mtime,
                   const std::function<void(std::FILE*)>& write) {
  Channel channel;
  std::string failure;
  // Holds references to this function's locals, so every way out below joins first; destroying a
  // joinable thread would also end the program.
  std::thread zipper([&] {
    failure = buildArchive(out, entryName, mtime, channel);
    channel.readerGone();
  });

  cookie_io_functions_t io{};
  io.write = [](void* c, const char* buf, std::size_t n) -> ssize_t {
    return static_cast<Channel*>(c)->push(buf, n) ? static_cast<ssize_t>(n) : -1;
  };
  std::FILE* text = ::fopencookie(&channel, "w", io);
  if (!text) {
    // Without this the zipper would wait in pull() for ever and the join would never return.
    channel.finish(false);
    zipper.join();
    throw Error("cannot start the archive's entry");
  }
  // Must come before the first write to the stream. Small prints are gathered into large pieces,
  // so the lock is not taken for each.
  std::setvbuf(text, nullptr, _IOFBF, Channel::kChunk);
  bool complete = false;
  try {
    write(text);
    // The flush brings out failures of the last buffered bytes, and ferror those of earlier prints
    // that `write` did not check.
    complete = std::fflush(text) == 0 && !std::ferror(text);
  } catch (...) {
    // Closing may still push buffered text, so it comes before finish() here as well. The
    // exception of `write` is passed on, whatever the zipper reported.
    std::fclose(text);
    channel.finish(false);
    zipper.join();
    throw;
  }
  std::fclose(text);
  channel.finish(complete);
  zipper.join();
  // Reported first because a failed archive also makes the text incomplete, and its message names
  // the cause.
  if (!failure.empty()) throw Error("cannot write the ZIP archive: " + failure);
  if (!complete) throw Error("cannot write the ZIP archive's entry");
}

std::string readZipEntry(const std::string& path, std::size_t maxBytes) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const std::string why = zipMessage(&e);
    zip_error_fini(&e);
    throw Error("not a readable ZIP archive: " + why);
  }
  // Closes the archive on each return and throw below; discarding suits an archive that was only
  // read.
  struct Closer {
    zip_t* a;
    ~Closer() { zip_discard(a); }
  } closer{archive};

  const zip_int64_t count = zip_get_num_entries(archive, 0);
  zip_int64_t found = -1;
  int ifcEntries = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name && endsWithNoCase(name, ".ifc")) {
      ++ifcEntries;
      // Holds the last match, but is used only when there is exactly one.
      found = i;
    }
  }
  if (ifcEntries == 0) throw Error("the ZIP archive holds no .ifc file");
  if (ifcEntries > 1)
    throw Error("the ZIP archive holds " + std::to_string(ifcEntries) +
                " .ifc files, expected one");

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(found), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE))
    throw Error("the ZIP archive's entry cannot be read: " + zipMessage(zip_get_error(archive)));
  // Checked before the text is allocated, so an oversized entry costs no memory. A size of exactly
  // maxBytes is accepted.
  if (st.size > maxBytes)
    throw Error(std::string("the ZIP archive's entry ") + st.name + " is " +
                std::to_string(st.size) + " bytes, more than the " + std::to_string(maxBytes) +
                " an input may have");
  zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(found), 0);
  if (!entry)
    throw Error("the ZIP archive's entry cannot be read: " + zipMessage(zip_get_error(archive)));
  std::string text(static_cast<std::size_t>(st.size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const zip_int64_t n = zip_fread(entry, text.data() + got, text.size() - got);
    // Both an early end and a read error stop here; either leaves `got` short, which is reported
    // as damage after the entry is closed.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const bool closed = zip_fclose(entry) == 0;  // checks the CRC once the text is whole
  if (got != text.size() || !closed)
    throw Error("the ZIP archive's entry " + std::string(st.name) + " is damaged");
  return text;
}

}  // namespace structifc::ifc
