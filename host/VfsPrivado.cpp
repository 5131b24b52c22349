/*
 * Registers a SQLite file system that passes its calls to the default one and gives the files it
 * creates the mode 0600. vfsSobre fills the function table, and each forwarder gets the wrapped
 * system back from pAppData through real. Only abrePrivado adds work of its own.
 */
#include "host/VfsPrivado.h"

#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// The forwarders must pass this pointer on, not v, since the wrapped functions expect their own
// structure.
sqlite3_vfs* real(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

int apaga(sqlite3_vfs* v, const char* n, int s) { return real(v)->xDelete(real(v), n, s); }
int acessa(sqlite3_vfs* v, const char* n, int f, int* s) { return real(v)->xAccess(real(v), n, f, s); }
int caminho(sqlite3_vfs* v, const char* n, int t, char* s) { return real(v)->xFullPathname(real(v), n, t, s); }
void* abreDl(sqlite3_vfs* v, const char* n) { return real(v)->xDlOpen(real(v), n); }
void erroDl(sqlite3_vfs* v, int n, char* s) { real(v)->xDlError(real(v), n, s); }
void (*simboloDl(sqlite3_vfs* v, void* p, const char* s))(void) { return real(v)->xDlSym(real(v), p, s); }
void fechaDl(sqlite3_vfs* v, void* p) { real(v)->xDlClose(real(v), p); }
int aleatorio(sqlite3_vfs* v, int n, char* s) { return real(v)->xRandomness(real(v), n, s); }
int dorme(sqlite3_vfs* v, int n) { return real(v)->xSleep(real(v), n); }
int agora(sqlite3_vfs* v, double* t) { return real(v)->xCurrentTime(real(v), t); }
int ultimoErro(sqlite3_vfs* v, int n, char* s) { return real(v)->xGetLastError(real(v), n, s); }
int agora64(sqlite3_vfs* v, sqlite3_int64* t) { return real(v)->xCurrentTimeInt64(real(v), t); }

// The file is the one the wrapped system fills in: only the opening differs.
int abrePrivado(sqlite3_vfs* v, const char* nome, sqlite3_file* f, int flags, int* saida) {
    // Asked before the opening, as afterwards the file exists either way. A file already there
    // keeps its mode, and a temporary file, which SQLite opens with a null name, is left out.
    const bool cria = nome && (flags & SQLITE_OPEN_CREATE) && ::access(nome, F_OK) != 0;
    const int rc = real(v)->xOpen(real(v), nome, f, flags, saida);
    if (rc == SQLITE_OK && cria) ::chmod(nome, S_IRUSR | S_IWUSR);
    return rc;
}

}  // namespace

sqlite3_vfs vfsSobre(sqlite3_vfs* base, const char* nome, int tamanhoArquivo,
                     int (*abre)(sqlite3_vfs*, const char*, sqlite3_file*, int, int*)) {
    sqlite3_vfs v{};
    // Version 2 is the one that adds xCurrentTimeInt64; the system-call members of version 3 stay
    // null.
    v.iVersion = 2;
    v.szOsFile = tamanhoArquivo;
    v.mxPathname = base->mxPathname;
    v.zName = nome;
    v.pAppData = base;
    v.xOpen = abre;
    v.xDelete = apaga;
    v.xAccess = acessa;
    v.xFullPathname = caminho;
    v.xDlOpen = abreDl;
    v.xDlError = erroDl;
    v.xDlSym = simboloDl;
    v.xDlClose = fechaDl;
    v.xRandomness = aleatorio;
    v.xSleep = dorme;
    v.xCurrentTime = agora;
    v.xGetLastError = ultimoErro;
    v.xCurrentTimeInt64 = agora64;
    return v;
}

void instalaVfsPrivado() {
    static sqlite3_vfs privado;
    // Runs once, even with concurrent calls. The default is looked up before the registration,
    // whose 1 makes this one the default; privado is static because SQLite keeps the pointer.
    static const bool instalado = [] {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        privado = vfsSobre(base, "kavro-privado", base->szOsFile, abrePrivado);
        return sqlite3_vfs_register(&privado, 1) == SQLITE_OK;
    }();
    (void)instalado;
}

}  // namespace host
