/*
 * Sits between SQLite and its default file system, passing file calls on and running a step
 * counter ahead of those that change the disk. abre pairs each SQLite file with the real one
 * behind it and hands SQLite the forwarding table, whose writing entries go through passo first.
 * The counter, its limit and the callback are globals shared by all files and connections, with no
 * lock. instala has to run before the connections to be counted are opened.
 */
#include "tests/host/VfsContador.h"

#include <sqlite3.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "host/VfsPrivado.h"

namespace vfs_contador {

namespace {

sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
bool contando = false;
long contagem = 0, limiteMorte = 0;
std::function<void(const std::string&)> avisoEscrita;
std::vector<std::string> esquemas;  // the schema file each counted file belongs to

void passo() {
    if (!contando) return;
    // The count rises before the comparison: with limit 3, two steps reach the disk and the third
    // ends the process undone. Limit 0 never matches, as the first value compared is 1. _exit
    // skips destructors and exit handlers, so SQLite gets no chance to roll back or tidy up.
    if (++contagem == limiteMorte) _exit(CODIGO_MORTE);
}

struct Arquivo {
    // Must stay first: SQLite's sqlite3_file pointer is cast straight to Arquivo.
    sqlite3_file base;
    sqlite3_file* real;  // right after this struct
    bool conta;
    int esquema;  // index into esquemas; -1 for the super-journal
};

void passo(sqlite3_file* f) {
    const Arquivo& a = *reinterpret_cast<Arquivo*>(f);
    if (!a.conta) return;
    passo();
    // Runs after the count, so a step that kills is not reported.
    if (contando && avisoEscrita && a.esquema >= 0) avisoEscrita(esquemas[a.esquema]);
}

// "x.sqlite" for x.sqlite, x.sqlite-journal and x.sqlite-wal.
int esquemaDe(const char* nome) {
    std::string base(nome ? nome : "");
    for (const char* sufixo : {"-journal", "-wal"})
        if (base.size() > std::strlen(sufixo) &&
            base.compare(base.size() - std::strlen(sufixo), std::string::npos, sufixo) == 0)
            base.resize(base.size() - std::strlen(sufixo));
    for (size_t i = 0; i < esquemas.size(); ++i)
        if (esquemas[i] == base) return static_cast<int>(i);
    esquemas.push_back(base);
    // Indexes stay valid because entries are only appended; a reference could dangle when the
    // vector grows.
    return static_cast<int>(esquemas.size() - 1);
}

sqlite3_file* r(sqlite3_file* f) { return reinterpret_cast<Arquivo*>(f)->real; }

int fecha(sqlite3_file* f) { return r(f)->pMethods->xClose(r(f)); }
int le(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return r(f)->pMethods->xRead(r(f), b, n, o); }
int escreve(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    passo(f);
    return r(f)->pMethods->xWrite(r(f), b, n, o);
}
int trunca(sqlite3_file* f, sqlite3_int64 n) {
    passo(f);
    return r(f)->pMethods->xTruncate(r(f), n);
}
int sincroniza(sqlite3_file* f, int flags) {
    passo(f);
    return r(f)->pMethods->xSync(r(f), flags);
}
int tamanho(sqlite3_file* f, sqlite3_int64* n) { return r(f)->pMethods->xFileSize(r(f), n); }
int trava(sqlite3_file* f, int n) { return r(f)->pMethods->xLock(r(f), n); }
int destrava(sqlite3_file* f, int n) { return r(f)->pMethods->xUnlock(r(f), n); }
int reservada(sqlite3_file* f, int* n) { return r(f)->pMethods->xCheckReservedLock(r(f), n); }
int controle(sqlite3_file* f, int op, void* a) { return r(f)->pMethods->xFileControl(r(f), op, a); }
int setor(sqlite3_file* f) { return r(f)->pMethods->xSectorSize(r(f)); }
int caracteristicas(sqlite3_file* f) { return r(f)->pMethods->xDeviceCharacteristics(r(f)); }
int shmMap(sqlite3_file* f, int i, int t, int e, void volatile** p) {
    return r(f)->pMethods->xShmMap(r(f), i, t, e, p);
}
int shmLock(sqlite3_file* f, int o, int n, int fl) { return r(f)->pMethods->xShmLock(r(f), o, n, fl); }
void shmBarrier(sqlite3_file* f) { r(f)->pMethods->xShmBarrier(r(f)); }
int shmUnmap(sqlite3_file* f, int d) { return r(f)->pMethods->xShmUnmap(r(f), d); }
int fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return r(f)->pMethods->xFetch(r(f), o, n, p); }
int unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return r(f)->pMethods->xUnfetch(r(f), o, p); }

const sqlite3_io_methods metodos = {3,       fecha,      le,        escreve,  trunca, sincroniza,      tamanho,
                                    trava,   destrava,   reservada, controle, setor,  caracteristicas, shmMap,
                                    shmLock, shmBarrier, shmUnmap,  fetch,    unfetch};

int abre(sqlite3_vfs*, const char* nome, sqlite3_file* f, int flags, int* saida) {
    auto* a = reinterpret_cast<Arquivo*>(f);
    a->real = reinterpret_cast<sqlite3_file*>(a + 1);
    a->conta =
        (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    // The super-journal is counted, but belongs to no schema file.
    a->esquema = a->conta && !(flags & SQLITE_OPEN_SUPER_JOURNAL) ? esquemaDe(nome) : -1;
    // The real file system gets itself as first argument, not the shim, as its own xOpen expects.
    const int rc = real->xOpen(real, nome, a->real, flags, saida);
    // SQLite calls xClose after a failed open only if pMethods is set, so this mirrors what the
    // real open left.
    f->pMethods = a->real->pMethods ? &metodos : nullptr;
    return rc;
}

// With no open file at hand, a deletion is counted but does not reach avisoEscrita.
int apaga(sqlite3_vfs*, const char* nome, int sincronizaPasta) {
    passo();  // only journals are deleted: the commit point of DELETE mode
    return real->xDelete(real, nome, sincronizaPasta);
}

}  // namespace

void instala() {
    // A second call would find the shim as the default and make it forward to itself without end.
    if (real) return;
    real = sqlite3_vfs_find(nullptr);
    // SQLite allocates szOsFile bytes per file: room for Arquivo and, right behind it, the real
    // file's structure.
    shim = host::vfsSobre(real, "kavro-contador", static_cast<int>(sizeof(Arquivo)) + real->szOsFile, abre);
    shim.xDelete = apaga;
    sqlite3_vfs_register(&shim, 1);
}

void arma(long limite) {
    contagem = 0;
    limiteMorte = limite;
    contando = true;
}

void desarma() { contando = false; }
// The limit is kept too: after arma(5), two steps and a pause, the third step from here kills.
void retoma() { contando = true; }
bool armado() { return contando; }
long passos() { return contagem; }
void aoEscrever(std::function<void(const std::string&)> aviso) { avisoEscrita = std::move(aviso); }

}  // namespace vfs_contador
