#pragma once

#include <QString>

namespace db {

// Writes a compacted copy of the database file src to dest (VACUUM INTO a
// temporary file beside dest, synced, then renamed over dest). Throws
// vb::RuntimeError; on failure dest is untouched and no temporary file stays.
void compactInto(const QString& src, const QString& dest);

// Copies source over target so that target is either the old or the complete
// new file: a temporary file in target's folder, fsync, rename. Throws
// vb::RuntimeError; on failure target is untouched and no temporary file stays.
void replaceFileAtomically(const QString& target, const QString& source);

} // namespace db
