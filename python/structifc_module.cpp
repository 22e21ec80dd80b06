// The Python module `structifc`: export, validate, info, diff and take-off over the library.
// Library errors become structifc.Error subclasses that also derive from the matching
// built-in exception, so `except ValueError` catches a bad field as Python code expects.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "structifc/structifc.hpp"

namespace py = pybind11;
using namespace structifc;

namespace {

// Uses the steady clock, so that a change of the system time cannot skew a reported duration.
double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// UTC without a zone suffix: 0 gives 1970-01-01T00:00:00. gmtime_r fills the local tm, where
// gmtime would share one between threads; exportModel calls this with the GIL released. The 19
// characters and the terminator fit in buf.
std::string isoTime(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

// The caller must hold the GIL. Python keeps loaded modules in sys.modules, so a repeated import
// is only a lookup.
py::object jsonModule() {
  return py::module_::import("json");
}

/// Writes `file` to a temporary beside `path` and renames it into place, so that a failed
/// write leaves no half file under the name. The byte count written.
std::size_t writeAtomically(const ifc::File& file, const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // A bare name such as out.ifc has no parent path, so its temporary goes into the current
  // directory. The temporary must share the target's directory because a rename cannot cross file
  // systems.
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // For /data/a.ifc this is /data/.a.ifc.XXXXXX. mkstemp overwrites the X's in place, so from then
  // on tmpl holds the real name for the rename or the removal.
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "cannot create a file beside " + path);
  std::FILE* out = ::fdopen(fd, "wb");
  try {
    if (!out) throw std::system_error(errno, std::generic_category(), "cannot write " + tmpl);
    file.write(out);
    // The flush brings out errors still hidden in the buffer, such as a full disk, while the old
    // target is untouched; ferror catches a write that failed earlier, inside file.write.
    if (std::fflush(out) != 0 || std::ferror(out))
      throw std::system_error(errno, std::generic_category(), "cannot write " + path);
    const long bytes = std::ftell(out);
    if (std::fclose(out) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot write " + path);
    out = nullptr;
    ::chmod(tmpl.c_str(), 0644);
    // Replaces an existing target in one step: whoever opens the path gets the old file or the
    // complete new one.
    fs::rename(tmpl, target);
    return static_cast<std::size_t>(bytes);
  } catch (...) {
    if (out) std::fclose(out);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so the exception that led
    // here is the one rethrown.
    fs::remove(tmpl, ec);
    throw;
  }
}

/// The model of a path, or of a dict shaped like the JSON model.
Model modelOf(const py::handle& model, std::string& name) {
  // A dict takes the detour through JSON text, so it is read by the same rules as a model given as
  // text. A value json.dumps cannot encode raises Python's own exception here.
  if (py::isinstance<py::dict>(model)) {
    name = "<dict>";
    const std::string text = py::str(jsonModule().attr("dumps")(model)).cast<std::string>();
    // The text is a C++ string by now, so parsing touches no Python object and other Python
    // threads may run.
    py::gil_scoped_release release;
    return readModel(text);
  }
  // Takes a str or an object with __fspath__, such as pathlib.Path. A bytes path has neither and
  // ends in the type_error below.
  if (py::isinstance<py::str>(model) || py::hasattr(model, "__fspath__")) {
    name = py::str(py::module_::import("os").attr("fspath")(model)).cast<std::string>();
    py::gil_scoped_release release;
    return readModelFile(name);
  }
  throw py::type_error("model must be a path or a dict shaped like the JSON model, not " +
                       py::str(py::type::of(model).attr("__name__")).cast<std::string>());
}

// os.fspath returns a str unchanged, asks a path object for its __fspath__ and raises TypeError
// for, say, an int.
std::string pathOf(const py::handle& path) {
  return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// The guard takes the GIL back on return and also when read_file throws, so the exception reaches
// the translator with the lock held.
ifc::File readFile(const std::string& path) {
  py::gil_scoped_release release;
  return ifc::File::read_file(path);
}

// Reads, builds, validates and writes, in that order. A strict stop or a validation problem is no
// exception: the report comes back with exitCode 2 and the output path is left alone. A model that
// cannot be read or a file that cannot be written does raise.
py::dict exportModel(const py::object& model, const py::object& outPath, unsigned jobs, bool strict,
                     bool quantities) {
  const auto start = std::chrono::steady_clock::now();
  ExportSummary summary;
  // Resolved before the model is read, so an out_path that is no path fails at once.
  summary.output = pathOf(outPath);
  auto t = std::chrono::steady_clock::now();
  Model m = modelOf(model, summary.model);
  summary.readSeconds = since(t);
  {
    // Nothing in this block may touch a Python object, since the GIL is released to its end. The
    // summary is plain C++ and becomes Python only after the block.
    py::gil_scoped_release release;
    ExportSettings settings{.stopAtFailure = strict};
    settings.jobs = jobs;
    settings.quantities = quantities;
    t = std::chrono::steady_clock::now();
    ExportResult result = buildExport(m, settings);
    summary.buildSeconds = since(t);
    collect(summary, result);
    if (result.stopped) {
      summary.exitCode = 2;  // strict: a member failed, nothing written
    } else {
      t = std::chrono::steady_clock::now();
      summary.problems = ifc::validate(*result.file);
      summary.validateSeconds = since(t);
      if (!summary.problems.empty()) {
        summary.exitCode = 2;  // not valid IFC4: nothing written
      } else {
        // The header carries the target's file name, a.ifc for /data/a.ifc, and not that of the
        // temporary the bytes first go to.
        ifc::Header& h = result.file->header();
        h.name = std::filesystem::path(summary.output).filename().string();
        h.time_stamp = isoTime(std::time(nullptr));
        t = std::chrono::steady_clock::now();
        summary.bytes = writeAtomically(*result.file, summary.output);
        summary.writeSeconds = since(t);
        summary.written = true;
      }
    }
    // Measured from the entry, so it also covers steps no stage time counts, such as collect.
    summary.seconds = since(start);
  }
  // Parsing the report's own JSON gives the dict the keys summaryJson writes, with no second list
  // of fields to keep in step.
  return jsonModule().attr("loads")(summaryJson(summary));
}

// problems is declared outside the released block because py::cast builds a Python list from it
// and needs the GIL again.
py::list validatePath(const py::object& path) {
  const ifc::File file = readFile(pathOf(path));
  std::vector<std::string> problems;
  {
    py::gil_scoped_release release;
    problems = ifc::validate(file);
  }
  return py::cast(problems);
}

py::dict infoPath(const py::object& path) {
  const std::string name = pathOf(path);
  const ifc::File file = readFile(name);
  // Maps a container's entity id to its element counts by type. Relations naming the same storey
  // add up: 3 elements of a type in one and 2 in another give 5. Only storey ids are looked up
  // below, so elements contained directly in another structure appear under no storey.
  std::map<std::uint32_t, std::map<std::string, std::size_t>> contents;
  for (const ifc::Entity rel : file.by_type("IfcRelContainedInSpatialStructure")) {
    auto& c = contents[rel.get("RelatingStructure").as_entity().id()];
    for (const ifc::Entity e : rel.get("RelatedElements").as_entities()) ++c[std::string(e.type())];
  }
  py::list storeys;
  for (const ifc::Entity s : file.by_type("IfcBuildingStorey")) {
    py::dict d;
    const ifc::Attr nameAttr = s.get("Name");
    // A Name that is not text becomes None. Both branches are wrapped in py::object because the
    // conditional needs one common type.
    d["name"] = nameAttr.kind() == ifc::Attr::Kind::Text ? py::object(py::str(nameAttr.as_text()))
                                                         : py::object(py::none());
    const ifc::Attr elevation = s.get("Elevation");
    d["elevation"] = elevation.is_number() ? py::object(py::float_(elevation.as_real()))
                                           : py::object(py::none());
    const auto it = contents.find(s.id());
    // A storey no relation names gets an empty dict, so the key is present for every storey.
    d["elements"] = it == contents.end() ? py::dict() : py::cast(it->second);
    storeys.append(d);
  }
  std::map<std::string, std::size_t> byType;
  for (std::size_t i = 0; i < file.size(); ++i) ++byType[std::string(file.at(i).type())];
  // With an error_code, a file that has vanished since it was read is reported as 0 bytes instead
  // of raising.
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(name, ec);
  py::dict d;
  d["path"] = name;
  d["bytes"] = ec ? 0 : bytes;
  d["entities"] = file.size();
  d["storeys"] = storeys;
  d["entities_by_type"] = byType;
  return d;
}

py::list elementsOf(const std::vector<DiffElement>& list) {
  py::list out;
  for (const DiffElement& e : list)
    out.append(py::dict(py::arg("global_id") = e.globalId, py::arg("type") = e.type,
                        py::arg("name") = e.name));
  return out;
}

// Both files stay loaded until the return. Only the reads and the comparison run without the GIL;
// the lists are built after it is held again.
py::dict diffPaths(const py::object& older, const py::object& newer) {
  const ifc::File a = readFile(pathOf(older));
  const ifc::File b = readFile(pathOf(newer));
  DiffResult r;
  {
    py::gil_scoped_release release;
    r = diffFiles(a, b);
  }
  py::list changed;
  for (const ChangedElement& c : r.changed)
    changed.append(py::dict(py::arg("global_id") = c.element.globalId,
                            py::arg("type") = c.element.type, py::arg("name") = c.element.name,
                            py::arg("changes") = c.changes));
  return py::dict(py::arg("added") = elementsOf(r.added),
                  py::arg("removed") = elementsOf(r.removed), py::arg("changed") = changed);
}

py::dict totalsOf(const TakeoffTotals& t) {
  return py::dict(py::arg("elements") = t.elements, py::arg("volume") = t.volume,
                  py::arg("area") = t.area, py::arg("weight") = t.weight,
                  py::arg("weighed") = t.weighed);
}

py::dict takeoffPath(const py::object& path, const std::vector<std::string>& by) {
  std::vector<TakeoffKey> keys;
  // The words are parsed before the file is opened, so an exception from parseTakeoffKey costs no
  // read.
  for (const std::string& word : by) keys.push_back(parseTakeoffKey(word));
  const ifc::File file = readFile(pathOf(path));
  Takeoff t;
  {
    py::gil_scoped_release release;
    t = takeOff(file, keys);
  }
  py::list rows;
  for (const TakeoffRow& row : t.rows) {
    py::dict d;
    // Pairs the i-th key with the i-th group value and stops at the shorter list. Grouping by two
    // keys thus gives a row two entries beside its totals.
    for (std::size_t i = 0; i < t.keys.size() && i < row.group.size(); ++i)
      d[takeoffKeyName(t.keys[i])] = row.group[i];
    d["totals"] = totalsOf(row.totals);
    rows.append(d);
  }
  return py::dict(py::arg("by") = by, py::arg("rows") = rows, py::arg("total") = totalsOf(t.total),
                  py::arg("length_unit") = t.lengthUnit);
}

/// structifc.<name>, derived from structifc.Error and the built-in `builtin`.
py::object errorClass(py::module_& m, const char* name, const py::object& base, PyObject* builtin) {
  // PyErr_NewException requires the dotted form and takes the part before the last dot as the
  // class's module.
  const std::string qualified = std::string("structifc.") + name;
  // With both bases, a handler for structifc.Error and one for the built-in each catch the class.
  py::tuple bases = py::make_tuple(base, py::handle(builtin));
  PyObject* cls = PyErr_NewException(qualified.c_str(), bases.ptr(), nullptr);
  if (!cls) throw py::error_already_set();
  // PyErr_NewException returns a new reference; stealing hands it to c, where borrowing would leak
  // it.
  py::object c = py::reinterpret_steal<py::object>(cls);
  m.attr(name) = c;
  return c;
}

}  // namespace

// The exception classes must exist before the translator is registered, because it raises them by
// these objects.
PYBIND11_MODULE(structifc, m) {
  m.doc() =
      "Structural building models (JSON) to IFC4 files, and IFC4 files checked, "
      "described, compared and taken off.";
  m.attr("__version__") = std::string(kVersion);

  PyObject* error = PyErr_NewException("structifc.Error", PyExc_RuntimeError, nullptr);
  if (!error) throw py::error_already_set();
  const py::object Error = py::reinterpret_steal<py::object>(error);
  m.attr("Error") = Error;
  // Held for the translator, which outlives this function.
  static py::object valueError = errorClass(m, "ValueError", Error, PyExc_ValueError);
  static py::object indexError = errorClass(m, "IndexError", Error, PyExc_IndexError);
  static py::object typeError = errorClass(m, "TypeError", Error, PyExc_TypeError);
  static py::object zeroDivisionError =
      errorClass(m, "ZeroDivisionError", Error, PyExc_ZeroDivisionError);
  static py::object geometryError = errorClass(m, "GeometryError", Error, PyExc_ValueError);
  static py::object schemaError = errorClass(m, "SchemaError", Error, PyExc_ValueError);
  // A model that cannot be read: its problems as (path, what) pairs.
  static py::object modelError = errorClass(m, "ModelError", Error, PyExc_ValueError);
  // Static, like the classes above, because pybind11 takes the translator as a plain function
  // pointer: the lambda can capture nothing and reaches only static objects.
  static py::object baseError = Error;
  // The first matching clause wins, so the specific kinds stand before structifc::Error, which
  // would otherwise take them all. An exception no clause matches leaves the lambda, and pybind11
  // passes it to the next translator.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const structifc::ModelError& e) {
      py::list problems;
      for (const ModelProblem& problem : e.problems())
        problems.append(py::make_tuple(problem.path, problem.what));
      // Creates the instance here, where the other kinds pass a class and a message, so that the
      // problems list can be attached before it is raised.
      py::object raised = modelError(e.what());
      raised.attr("problems") = problems;
      PyErr_SetObject(modelError.ptr(), raised.ptr());
    } catch (const structifc::ValueError& e) {
      PyErr_SetString(valueError.ptr(), e.what());
    } catch (const structifc::IndexError& e) {
      PyErr_SetString(indexError.ptr(), e.what());
    } catch (const structifc::TypeError& e) {
      PyErr_SetString(typeError.ptr(), e.what());
    } catch (const structifc::ZeroDivisionError& e) {
      PyErr_SetString(zeroDivisionError.ptr(), e.what());
    } catch (const structifc::GeometryError& e) {
      PyErr_SetString(geometryError.ptr(), e.what());
    } catch (const structifc::SchemaError& e) {
      PyErr_SetString(schemaError.ptr(), e.what());
    } catch (const structifc::Error& e) {
      PyErr_SetString(baseError.ptr(), e.what());
    } catch (const std::system_error& e) {  // the output file (filesystem errors too)
      // Only the message is passed, so errno on the Python exception stays None.
      PyErr_SetString(PyExc_OSError, e.what());
    }
  });

  // jobs is unsigned, so pybind11 refuses a negative number with a TypeError before exportModel
  // runs.
  m.def("export", &exportModel, py::arg("model"), py::arg("out_path"), py::arg("jobs") = 1u,
        py::arg("strict") = false, py::arg("quantities") = true,
        "Exports `model` (a path, or a dict shaped like the JSON model) to the IFC4 file "
        "`out_path` and returns the report, as `structifc export --report` writes it. The file "
        "is written only if it validates (and, with strict, no member failed): "
        "report['written'] says so. jobs=0 builds one storey per core.");
  m.def("validate", &validatePath, py::arg("path"),
        "The problems of the IFC4 file at `path`; empty when it is valid.");
  m.def("info", &infoPath, py::arg("path"),
        "The size, storeys (with their elements by type) and entity counts of an IFC4 file.");
  m.def("diff", &diffPaths, py::arg("older"), py::arg("newer"),
        "The elements two IFC4 files differ in, by GlobalId: added, removed and changed.");
  // by must be a sequence of strings: pybind11's vector conversion refuses a bare str, so
  // by="storey" raises TypeError while by=["storey"] works.
  m.def("takeoff", &takeoffPath, py::arg("path"),
        py::arg("by") = std::vector<std::string>{"storey"},
        "The quantity take-off of an IFC4 file, grouped by the keys in `by` (storey, "
        "material, type, section).");
}
