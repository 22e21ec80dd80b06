#pragma once
// The compressed form of an IFC file: a ZIP archive holding one STEP text (".ifczip").
// Written as the text is produced and read straight from the archive: the whole text is
// never held twice.

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "core/errors.hpp"

namespace structifc::ifc {

/// Whether `head` (the first bytes of a file) starts a ZIP archive.
bool looksLikeZip(std::string_view head);

/// Writes to `out` a ZIP archive of one entry `entryName` (deflated) whose text `write`
/// produces on the stream it is given; `mtime` is the entry's time. `out` must be
/// seekable: an entry's header is completed once its text is. Error when the archive
/// cannot be written; an exception of `write` propagates.
void writeZipEntry(std::FILE* out, const std::string& entryName, std::time_t mtime,
                   const std::function<void(std::FILE*)>& write);

/// The STEP text of the one ".ifc" entry of the archive at `path`, read whole. Error when
/// the archive is damaged, holds no ".ifc" entry or more than one, or its text is larger
/// than `maxBytes`.
std::string readZipEntry(const std::string& path, std::size_t maxBytes);

/// Whether an output name asks for the ZIP form, and the entry name for it ("a.ifczip" ->
/// "a.ifc").
bool isZipName(std::string_view path);
std::string zipEntryName(std::string_view path);

}  // namespace structifc::ifc
