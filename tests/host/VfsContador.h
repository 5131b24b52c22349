#pragma once
// A shim over the default SQLite file system for the child of the
// kill-at-commit tests. It counts the steps that change what is on disk (a
// write, sync or truncate of a database or journal file, a journal deleted)
// while armed, and ends the process with _exit at the Nth, before doing it:
// what a kill -9 at that instant leaves behind.
#include <functional>
#include <string>

namespace vfs_contador {

constexpr int CODIGO_MORTE = 77;

// Registered as the default file system; connections opened from now on use it.
void instala();
// Counting from zero; limite 0 never kills.
void arma(long limite);
void desarma();
// Counting again from where it stopped.
void retoma();
bool armado();
long passos();
// Called, while armed, at each counted step on a schema file or its journal
// or log, with that schema file's path.
void aoEscrever(std::function<void(const std::string&)> aviso);

}  // namespace vfs_contador
