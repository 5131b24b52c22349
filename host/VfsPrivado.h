#pragma once
// The database's files are the company's data: every file SQLite creates for
// it (the schema files, their journals, the super-journal of a commit over
// several of them) is made 0600 as it is created, whatever the umask. SQLite
// gives a journal its database file's mode, but creates the rest under the
// umask; the process's umask itself stays the user's, for the files written
// for the route planners.
#include <sqlite3.h>

namespace host {

// Wraps the default file system of SQLite, once; connections opened from
// now on use it.
void instalaVfsPrivado();

// A file system over `real` (kept in pAppData) that hands every call to it
// but the opening, which is `abre`'s; its files take `tamanhoArquivo` bytes.
sqlite3_vfs vfsSobre(sqlite3_vfs* real, const char* nome, int tamanhoArquivo,
                     int (*abre)(sqlite3_vfs*, const char*, sqlite3_file*, int, int*));

}  // namespace host
