#pragma once
// What the routing benchmarks share: a host-schema database in a temporary
// folder, the host's session adopted as "Data_Base", and a dialog service
// that answers every question with yes without anyone looking.
#include <QDialog>
#include <QTemporaryDir>
#include <memory>

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/ui/Dialogos.h"
#include "roteirizacao/ProgressoExportacao.h"
#include "tests/apoio/DialogosMudos.h"
#include "tests/apoio/ServidorTeste.h"

namespace apoio_bench {

// A writer's progress that nobody watches; an overwrite question is
// answered with yes, since a run names its file by the second.
class ProgressoMudo : public roteirizacao::ProgressoExportacao {
public:
    void maximo(int) override {}
    void rotulo(const QString&) override {}
    void posicao(int) override {}
    void esconde() override {}
    void mensagem(roteirizacao::TipoMensagem, const QString&) override {}
    bool pergunta(roteirizacao::TipoMensagem, const QString&) override { return true; }
};

inline const QString SENHA_PAPEL = QStringLiteral("bench-papel");

struct BancoBench {
    QTemporaryDir dir;
    bd::TDatabase db;
    apoio::DialogosMudos dialogos;

    QString pasta() const { return dir.filePath(QStringLiteral("banco")); }

    BancoBench() {
        const QString& senha = SENHA_PAPEL;
        const QString pasta = dir.filePath(QStringLiteral("banco"));
        host::criaBanco(pasta);
        host::EstadoHost::instancia().defineSenhaPapel(senha);
        ui::defineDialogos(&dialogos);
        db.SetDatabaseName(bd::nomeBancoModulo());
        handle = host::abreSessaoHost(pasta, 1, senha).handle;
        db.adotaHandle(handle);
    }
    // The session's connection closes here, while its folder still exists:
    // left to the session's end, it would clear its private rows in files
    // the temporary folder had already taken away.
    ~BancoBench() {
        db.liberaHandle();
        if (bd::Sessao::Default().handleValido(handle)) bd::Sessao::Default().fechaConexao(handle);
        ui::defineDialogos(nullptr);
    }

    int handle = 0;
};

// A benchmark database's rows (the folder of its files) on a PostgreSQL
// server of the benchmark's own (a throwaway cluster its process starts, on
// the benchmark's processors), with a host session of its own there: the
// module reaches it when the database component adopts `handle`. The
// rows are the owner's to copy; the session is a clerk's, with a clerk's
// rights, as at a company. The session closes before the database is
// dropped and the server stops.
struct ServidorBench {
    apoio::BancoServidorTeste banco{apoio::BancoServidorTeste::Conteudo::EsquemaHost};
    int handle = 0;

    explicit ServidorBench(const QString& pastaOrigem) {
        host::copiaParaServidor(pastaOrigem, banco.Endereco());
        host::definePapelAplicacao(*conexaoDono(), SENHA_PAPEL);
        handle =
            host::abreSessaoHost(banco.Endereco(QString::fromLatin1(apoio::ServidorTeste::USUARIO)), 1, SENHA_PAPEL)
                .handle;
    }
    ~ServidorBench() {
        if (bd::Sessao::Default().handleValido(handle)) bd::Sessao::Default().fechaConexao(handle);
    }
    std::shared_ptr<bd::Conexao> conexao() const { return bd::Sessao::Default().conexaoDoHandle(handle); }
    std::shared_ptr<bd::Conexao> conexaoDono() const { return bd::Conexao::abre(banco.Endereco()); }
};

// One benchmark database at a time (the module knows one by its name),
// seeded for the size a benchmark first asks for. main closes it before it
// returns: left to the process's end, it would close after the session and
// the other statics its closing uses.
template <class Banco>
class BancoPorTamanho {
public:
    Banco& operator()(int tamanho) {
        if (tamanho_ != tamanho) {
            atual_.reset();
            atual_ = std::make_unique<Banco>(tamanho);
            tamanho_ = tamanho;
        }
        return *atual_;
    }
    Banco* operator->() { return atual_.get(); }
    void fecha() {
        atual_.reset();
        tamanho_ = 0;
    }

private:
    std::unique_ptr<Banco> atual_;
    int tamanho_ = 0;
};

}  // namespace apoio_bench
