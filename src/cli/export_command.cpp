#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/atomic_output.hpp"
#include "cli/commands.hpp"
#include "cli/progress.hpp"
#include "core/release_memory.hpp"
#include "export/export_releasing.hpp"
#include "export/exporter.hpp"
#include "export/model_reader.hpp"
#include "export/summary.hpp"
#include "ifc/validate.hpp"
#include "ifc/zip_archive.hpp"

namespace structifc {
namespace {

constexpr const char* kUsage =
    "usage: structifc export MODEL.json -o OUT.ifc [--strict] [--quiet] [--no-validate]\n"
    "                        [--report FILE.json] [--jobs N] [--deterministic SEED]\n"
    "                        [--no-quantities] [--no-analysis] [--fail-on-skip]\n"
    "                        [--ids stable|time]\n";

constexpr const char* kHelp =
    "Exports a building model (JSON) to an IFC4 file.\n"
    "\n"
    "  -o, --output FILE    the IFC file to write; - writes to standard output;\n"
    "                       NAME.ifczip writes a ZIP archive of one NAME.ifc\n"
    "  --strict             stop at the first member that fails and write nothing\n"
    "  --quiet              no progress bar and no summary (errors are still shown)\n"
    "  --no-validate        write the file without validating it first\n"
    "  --report FILE.json   also write the summary as JSON\n"
    "  --jobs N             storeys built at once (default: one per core), and above 1 the\n"
    "                       file validated while it is written; the file is the same\n"
    "                       whatever N\n"
    "  --ids stable|time    GlobalIds derived from what each entity is (stable, the\n"
    "                       default: a re-export keeps every id of what did not change),\n"
    "                       or new time-based ids on every export\n"
    "  --deterministic SEED fixed time stamps (SOURCE_DATE_EPOCH, or 2000-01-01) and, with\n"
    "                       --ids time, ids from SEED: two exports of one model are identical\n"
    "  --no-quantities      leave out the elements' base quantities\n"
    "  --no-analysis        leave out the structural analysis model (members as lines and\n"
    "                       panels between shared nodes)\n"
    "  --fail-on-skip       exit 1 when a member is skipped (an undefined section type,\n"
    "                       material code 10, ...), as for a member that failed\n"
    "  -h, --help           this text\n"
    "\n"
    "A member that cannot be built is left out and reported; the file is written all the\n"
    "same. Exit status: 0 written, 1 written with members left out by failures (or skips,\n"
    "with --fail-on-skip), "
    "2 nothing written (bad options, unreadable model, --strict failure, invalid file,\n"
    "output error).\n";

struct Options {
  std::string model, output, report;
  bool strict = false, quiet = false, validate = true, quantities = true, analysis = true,
       failOnSkip = false;
  GlobalIds ids = GlobalIds::Stable;
  unsigned jobs = 0;
  std::optional<std::uint64_t> seed;
};

// A whole non-negative decimal number no larger than `max`; nullopt otherwise.
std::optional<std::uint64_t> wholeNumber(const std::string& s, std::uint64_t max) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > max) return std::nullopt;
  return v;
}

// Seconds since the epoch for the deterministic time stamps.
long fixedEpoch() {
  if (const char* e = std::getenv("SOURCE_DATE_EPOCH"))
    if (const auto v = wholeNumber(e, 253402300799ull)) return static_cast<long>(*v);
  return 946684800;  // 2000-01-01T00:00:00Z
}

std::string isoTime(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

int usageError(const std::string& what) {
  std::cerr << "structifc export: " << what << "\n" << kUsage;
  return 2;
}

double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether two names are one file: the same device and inode when both exist, else the same
// path once normalised. "-" is standard output.
bool sameFile(const std::string& a, const std::string& b) {
  const auto identity = [](const std::string& p, struct stat& st) {
    return p == "-" ? ::fstat(STDOUT_FILENO, &st) == 0 : ::stat(p.c_str(), &st) == 0;
  };
  struct stat sa {
  }, sb{};
  if (identity(a, sa) && identity(b, sb)) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a == "-" || b == "-") return a == b;
  std::error_code ec;
  const auto normal = [&](const std::string& p) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
  };
  return normal(a) == normal(b);
}

// The other forms of IFC an output's name may ask for, which this program does not write:
// writing STEP text under such a name would mislead every reader that goes by the name.
const char* otherIfcForm(const std::string& path) {
  const auto endsWith = [&](std::string_view tail) {
    if (path.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - tail.size() + i])) != tail[i])
        return false;
    return true;
  };
  if (endsWith(".ifcxml")) return "IFC-XML";
  if (endsWith(".ifcjson")) return "IFC-JSON";
  return nullptr;
}

// Writes the JSON report; false (said on standard error) when it cannot.
bool writeReport(const Options& o, const ExportSummary& s) {
  if (o.report.empty()) return true;
  try {
    const std::string text = summaryJson(s);
    writeFileAtomically(o.report,
                        [&](std::FILE* f) { std::fwrite(text.data(), 1, text.size(), f); });
    return true;
  } catch (const std::exception& e) {
    std::cerr << "structifc export: report not written: " << e.what() << "\n";
    return false;
  }
}

// Writes through `write` to `out` and counts the bytes (standard output may be a pipe,
// which cannot tell its position).
std::size_t writeCounted(std::FILE* out, const std::function<void(std::FILE*)>& write) {
  struct Counter {
    std::FILE* out;
    std::size_t bytes;
  } counter{out, 0};
  cookie_io_functions_t io{};
  io.write = [](void* c, const char* buf, std::size_t n) -> ssize_t {
    auto* k = static_cast<Counter*>(c);
    const std::size_t w = std::fwrite(buf, 1, n, k->out);
    k->bytes += w;
    return w == n ? static_cast<ssize_t>(n) : -1;
  };
  std::FILE* f = ::fopencookie(&counter, "w", io);
  if (!f) throw OutputError("standard output: cannot write");
  try {
    write(f);
  } catch (...) {
    std::fclose(f);
    throw;
  }
  const bool failed = std::fclose(f) != 0 || std::fflush(out) != 0 || std::ferror(out);
  if (failed) throw OutputError("standard output: cannot write");
  return counter.bytes;
}

void printFailures(const ExportSummary& s) {
  for (const MemberFailure& f : s.failures)
    std::cerr << "structifc export: " << f.storeyName << ": " << f.message << "\n";
}

void printSkips(const ExportSummary& s) {
  for (const SkippedMember& k : s.skipped)
    std::cerr << "structifc export: " << k.storeyName << ": " << memberKindName(k.kind) << " "
              << k.id << " skipped: " << describe(k.reason) << "\n";
}

}  // namespace

int exportCommand(const std::vector<std::string>& args) {
  Options o;
  bool haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      std::cout << kUsage << "\n" << kHelp;
      return 0;
    } else if (a == "-o" || a == "--output" || a == "--report") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(a + " needs a file name");
      (a == "--report" ? o.report : o.output) = args[++i];
      haveOutput = haveOutput || a != "--report";
    } else if (a.starts_with("--output=")) {
      o.output = a.substr(9);
      haveOutput = true;
    } else if (a.starts_with("--report=")) {
      o.report = a.substr(9);
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "--fail-on-skip") {
      o.failOnSkip = true;
    } else if (a == "--ids") {
      const std::string v = i + 1 < args.size() ? args[++i] : std::string();
      if (v == "stable")
        o.ids = GlobalIds::Stable;
      else if (v == "time")
        o.ids = GlobalIds::Time;
      else
        return usageError("--ids takes stable or time, got \"" + v + "\"");
    } else if (a == "--quiet" || a == "-q") {
      o.quiet = true;
    } else if (a == "--no-validate") {
      o.validate = false;
    } else if (a == "--no-quantities") {
      o.quantities = false;
    } else if (a == "--no-analysis") {
      o.analysis = false;
    } else if (a == "--jobs" || a == "-j" || a == "--deterministic") {
      if (i + 1 >= args.size()) return usageError(a + " needs a number");
      const std::string& v = args[++i];
      if (a == "--deterministic") {
        o.seed = wholeNumber(v, UINT64_MAX);
        if (!o.seed) return usageError("--deterministic " + v + ": expected a whole number");
      } else {
        const auto j = wholeNumber(v, 1024);
        if (!j || *j == 0) return usageError(a + " " + v + ": expected a number from 1 to 1024");
        o.jobs = static_cast<unsigned>(*j);
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError("unknown option " + a);
    } else if (o.model.empty()) {
      o.model = a;
    } else {
      return usageError("more than one model given (" + o.model + ", " + a + ")");
    }
  }
  if (o.model.empty()) return usageError("no model given");
  if (!haveOutput || o.output.empty())
    return usageError("no output given (-o OUT.ifc, or -o - for standard output)");
  if (o.report == "-") return usageError("--report needs a file name");
  if (const char* form = otherIfcForm(o.output))
    return usageError("-o " + o.output + ": " + form +
                      " is not written here; name the output .ifc (STEP text) or .ifczip (the "
                      "same text in a ZIP archive)");
  if (!o.report.empty() && sameFile(o.output, o.report))
    return usageError("--report " + o.report + " names the output " + o.output +
                      ": the report would overwrite it");

  {
    std::error_code ec;
    const bool overwritesInput =
        o.output != "-" &&
        (std::filesystem::equivalent(o.model, o.output, ec) ||
         (!o.report.empty() && std::filesystem::equivalent(o.model, o.report, ec)));
    if (overwritesInput) return usageError("the output would overwrite the model " + o.model);
  }
  const bool toStdout = o.output == "-";
  // A device, a pipe or /dev/stdout is written through: what is written cannot be taken
  // back, so it is validated first, as standard output is.
  const OutputTarget target = toStdout ? OutputTarget{} : outputTarget(o.output);
  const bool inPlace = toStdout || target.inPlace;
  if (target.inPlace && ifc::isZipName(o.output))
    return usageError("-o " + o.output +
                      ": a ZIP archive is finished by going back in it, which a pipe or a device "
                      "cannot do; write a file and copy it");
  std::ostream& talk = toStdout || target.descriptor == STDOUT_FILENO ? std::cerr : std::cout;
  const auto start = std::chrono::steady_clock::now();
  ExportSummary summary;
  summary.model = o.model;
  summary.output = o.output;

  Model model;
  try {
    auto t = std::chrono::steady_clock::now();
    model = readModelFile(o.model);
    summary.readSeconds = since(t);
  } catch (const std::exception& e) {
    std::cerr << "structifc export: " << o.model << ": " << e.what() << "\n";
    return 2;
  }

  std::optional<ExportResult> result;
  try {
    ProgressBar bar(!o.quiet && ::isatty(STDERR_FILENO), model.storeys.size(),
                    totalMemberSteps(model));
    ExportSettings settings{.stopAtFailure = o.strict};
    settings.jobs = o.jobs;
    settings.deterministicSeed = o.seed;
    settings.ids = o.ids;
    settings.quantities = o.quantities;
    settings.analysis = o.analysis;
    if (o.seed) settings.frame.creationDate = fixedEpoch();
    settings.progress = [&](std::size_t storeys, std::size_t members) {
      bar.update(storeys, members);
    };
    const auto t = std::chrono::steady_clock::now();
    result.emplace(buildExportReleasing(model, settings));
    summary.buildSeconds = since(t);
    bar.finish();
  } catch (const std::exception& e) {
    std::cerr << "structifc export: " << o.model << ": " << e.what() << "\n";
    return 2;
  }
  collect(summary, *result);
  // A name the file holds otherwise than the model gives it is said even when quiet.
  for (const std::string& m : result->messages)
    std::cerr << "structifc export: warning: " << m << "\n";
  // What traced the elements back to the model is in the summary now; validating and
  // writing need only the file, so the rest goes before they run.
  for (StoreyResult& s : result->storeys) std::vector<BuiltElement>().swap(s.elements);
  model = Model();
  releaseFreedMemory();  // hand the freed pages back, so that validating does not add to them

  const auto finish = [&](int code) {
    summary.exitCode = code;
    summary.seconds = since(start);
    if (!o.quiet)
      printSummary(talk, summary);
    else
      printFailures(summary);
    if (!writeReport(o, summary) && code == 0) code = 1;
    return code;
  };

  if (result->stopped) {
    std::cerr << "structifc export: --strict: a member failed, nothing written\n";
    if (o.quiet) printFailures(summary);
    return finish(2);
  }

  // With more than one job the file is validated while it is written to its temporary,
  // which is only renamed into place once validation found nothing: the same outcome as
  // validating first, in about the time of the longer of the two.
  const bool overlap = o.validate && o.jobs != 1 && !inPlace;
  const auto reportInvalid = [&] {
    std::cerr << "structifc export: the built file is not valid IFC4 (" << summary.problems.size()
              << " problems), nothing written\n";
    if (o.quiet)
      for (const std::string& p : summary.problems) std::cerr << "  " << p << "\n";
    return finish(2);
  };
  // On one job a file is validated once its text is written, while the disk takes it, and
  // renamed into place only if validation found nothing. Standard output cannot be taken
  // back: it is validated first.
  const auto validate = [&] {
    const auto t = std::chrono::steady_clock::now();
    summary.problems = ifc::validate(*result->file);
    summary.validateSeconds = since(t);
  };
  if (o.validate && inPlace) {
    validate();
    if (!summary.problems.empty()) return reportInvalid();
  }

  struct Invalid {};                   // thrown from the write when validation alongside it failed
  bool validatedWhileWriting = false;  // its time is then the validation's, not the write's
  try {
    ifc::Header& h = result->file->header();
    const std::time_t writtenAt = o.seed ? fixedEpoch() : std::time(nullptr);
    h.name = toStdout ? std::string() : baseName(o.output);
    h.time_stamp = isoTime(writtenAt);
    // "-o NAME.ifczip": the same text as the one entry NAME.ifc of a ZIP archive, compressed
    // as it is written.
    const bool zipped = !toStdout && ifc::isZipName(o.output);
    if (zipped) h.name = ifc::zipEntryName(o.output);
    const ifc::File& built = *result->file;
    const auto writeIfc = [&](std::FILE* f) {
      if (zipped)
        ifc::writeZipEntry(f, h.name, writtenAt, [&](std::FILE* text) { built.write(text); });
      else
        built.write(f);
    };
    const auto t = std::chrono::steady_clock::now();
    if (toStdout) {
      std::cout.flush();
      summary.bytes = writeCounted(stdout, [&](std::FILE* f) { result->file->write(f); });
    } else if (overlap) {
      // The header is set before the validator starts: both only read the file from here.
      std::exception_ptr validationError;
      std::thread validator([&] {
        try {
          const auto v = std::chrono::steady_clock::now();
          summary.problems = ifc::validate(*result->file);
          summary.validateSeconds = since(v);
        } catch (...) {
          validationError = std::current_exception();
        }
      });
      try {
        summary.bytes = writeFileAtomically(o.output, [&](std::FILE* f) {
          std::exception_ptr writeError;
          try {
            writeIfc(f);
          } catch (...) {
            writeError = std::current_exception();
          }
          validator.join();
          if (writeError) std::rethrow_exception(writeError);
          if (validationError) std::rethrow_exception(validationError);
          if (!summary.problems.empty()) throw Invalid{};
        });
      } catch (...) {
        if (validator.joinable()) validator.join();
        throw;
      }
    } else if (o.validate && !inPlace) {
      validatedWhileWriting = true;
      summary.bytes = writeFileAtomically(o.output, writeIfc, [&] {
        validate();
        if (!summary.problems.empty()) throw Invalid{};
      });
    } else {
      summary.bytes = writeFileAtomically(o.output, writeIfc);
    }
    summary.writeSeconds = since(t) - (validatedWhileWriting ? summary.validateSeconds : 0.0);
    summary.written = true;
  } catch (const Invalid&) {
    return reportInvalid();
  } catch (const OutputError& e) {
    std::cerr << "structifc export: " << e.what() << "\n";
    return finish(2);
  } catch (const std::exception& e) {
    std::cerr << "structifc export: " << o.output << ": " << e.what() << "\n";
    return finish(2);
  }
  if (o.failOnSkip && !summary.skipped.empty()) {
    if (o.quiet) printSkips(summary);
    return finish(1);
  }
  return finish(summary.failures.empty() ? 0 : 1);
}

}  // namespace structifc
