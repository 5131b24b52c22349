#pragma once
// The statements a run sends to SQLite through the layer, recorded with the
// values bound to them, and run again bare on the same connection: the
// engine's own share of the run, below which no layer over it can go. The
// recording wraps the cursors the connection opens meanwhile; a wrapped
// cursor kept past it (a statement the module keeps prepared) forwards
// without recording.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/LinhasMemoria.h"

namespace apoio_bench {

class ComandosGravados {
public:
    // Records what the cursors opened on `conexao` from now on run.
    explicit ComandosGravados(bd::ConexaoSqlite& conexao) : conexao_(conexao), estado_(std::make_shared<Estado>()) {
        estado_->db = conexao.nativo();
        // Commits counted, so that the statements of two transactions in a
        // row are not replayed as one.
        sqlite3_commit_hook(
            estado_->db,
            [](void* estado) {
                ++static_cast<Estado*>(estado)->comits;
                return 0;
            },
            estado_.get());
        auto estado = estado_;
        conexao_.envolveCursores([estado](std::unique_ptr<bd::detalhe::Cursor> cursor) {
            return std::unique_ptr<bd::detalhe::Cursor>(new CursorGravado(std::move(cursor), estado));
        });
    }
    ~ComandosGravados() { para(); }
    ComandosGravados(const ComandosGravados&) = delete;
    ComandosGravados& operator=(const ComandosGravados&) = delete;

    void para() {
        if (!estado_->gravando) return;
        estado_->gravando = false;
        sqlite3_commit_hook(estado_->db, nullptr, nullptr);
        conexao_.envolveCursores({});
    }

    size_t execucoes() const { return estado_->execucoes.size(); }

    // Runs the recorded statements again in their order with the engine's
    // own calls: each from the connection's prepared ones, its values bound,
    // stepped as far as the run read it, every column of every row taken;
    // inside a transaction of its own where the run had one open, committed
    // where the run's was. False when the engine refused one.
    bool repete() const {
        sqlite3* db = conexao_.nativo();
        const auto executa = [db](const char* sql) {
            return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        };
        int64_t transacao = -1;  // the run's transaction being replayed
        uint64_t lidos = 0;
        for (const Execucao& e : estado_->execucoes) {
            if (e.transacao != transacao) {
                if (transacao >= 0 && !executa("COMMIT")) return false;
                if (e.transacao >= 0 && !executa("BEGIN IMMEDIATE")) return false;
                transacao = e.transacao;
            }
            const bool emTransacao = transacao >= 0;
            bd::Comando comando = conexao_.prepara(e.sql);
            sqlite3_stmt* st = comando.stmt();
            // A locking read inside a transaction: the transaction holds the lock already.
            if (e.soTrava && emTransacao && sqlite3_stmt_readonly(st)) continue;
            for (const auto& [posicao, v] : e.valores) {
                switch (v.tipo) {
                    case Valor::Nulo: sqlite3_bind_null(st, posicao); break;
                    case Valor::Inteiro: sqlite3_bind_int64(st, posicao, v.i); break;
                    case Valor::Real: sqlite3_bind_double(st, posicao, v.d); break;
                    case Valor::Texto:
                        sqlite3_bind_text(st, posicao, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
                        break;
                    case Valor::Blob:
                        sqlite3_bind_blob(st, posicao, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
                        break;
                    case Valor::Linhas:
                        sqlite3_bind_pointer(st, posicao, const_cast<bd::LinhasMemoria*>(v.linhas.get()),
                                             bd::detalhe::TIPO_LINHAS_MEMORIA, nullptr);
                        break;
                }
            }
            int rc = SQLITE_ROW;
            for (int64_t linha = 0; e.linhas < 0 || linha < e.linhas; ++linha) {
                if ((rc = sqlite3_step(st)) != SQLITE_ROW) break;
                for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
                    sqlite3_value* valor = sqlite3_column_value(st, c);
                    switch (sqlite3_value_type(valor)) {
                        case SQLITE_INTEGER: lidos += uint64_t(sqlite3_value_int64(valor)); break;
                        case SQLITE_FLOAT: lidos += uint64_t(sqlite3_value_double(valor) != 0); break;
                        case SQLITE_NULL: break;
                        default:
                            if (const unsigned char* texto = sqlite3_value_text(valor))
                                lidos += texto[0] + sqlite3_value_bytes(valor);
                    }
                }
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
        }
        benchmark::DoNotOptimize(lidos);
        return transacao < 0 || executa("COMMIT");
    }

private:
    struct Valor {
        enum Tipo { Nulo, Inteiro, Real, Texto, Blob, Linhas } tipo = Nulo;
        qint64 i = 0;
        double d = 0;
        QByteArray bytes;
        std::shared_ptr<const bd::LinhasMemoria> linhas;
        const bd::LinhasMemoria* ligadas = nullptr;  // the caller's, copied when the statement runs
    };
    struct Execucao {
        QString sql;
        std::map<int, Valor> valores;
        int64_t linhas = -1;     // rows read; -1, to the end
        int64_t transacao = -1;  // the commits before its transaction's; -1, none open
        bool soTrava = false;
    };
    struct Estado {
        sqlite3* db = nullptr;
        bool gravando = true;
        int64_t comits = 0;
        std::vector<Execucao> execucoes;
    };

    // The caller's rows as they are when the statement runs.
    static std::shared_ptr<const bd::LinhasMemoria> copia(const bd::LinhasMemoria& linhas) {
        auto c = std::make_shared<bd::LinhasMemoria>(linhas.colunas());
        for (int l = 0; l < linhas.contagem(); ++l) {
            c->linha();
            for (int k = 0; k < linhas.colunas(); ++k) {
                const bd::LinhasMemoria::Valor& v = linhas.em(l, k);
                switch (v.tipo) {
                    case bd::detalhe::TipoCelula::Inteiro: c->inteiro(v.i); break;
                    case bd::detalhe::TipoCelula::Real: c->real(v.d); break;
                    case bd::detalhe::TipoCelula::Texto: c->texto(QString::fromUtf8(v.texto, v.tamanho)); break;
                    default: c->nulo();
                }
            }
        }
        return c;
    }

    class CursorGravado final : public bd::detalhe::Cursor {
    public:
        CursorGravado(std::unique_ptr<bd::detalhe::Cursor> cursor, std::shared_ptr<Estado> estado)
            : Cursor(cursor->sql()), cursor_(std::move(cursor)), estado_(std::move(estado)) {}

        void ligaNulo(int pos) override {
            guarda(pos, Valor::Nulo);
            cursor_->ligaNulo(pos);
        }
        void ligaInteiro(int pos, qint64 valor) override {
            guarda(pos, Valor::Inteiro).i = valor;
            cursor_->ligaInteiro(pos, valor);
        }
        void ligaReal(int pos, double valor) override {
            guarda(pos, Valor::Real).d = valor;
            cursor_->ligaReal(pos, valor);
        }
        void ligaTexto(int pos, const char* utf8, qsizetype tamanho) override {
            guarda(pos, Valor::Texto).bytes = QByteArray(utf8, tamanho);
            cursor_->ligaTexto(pos, utf8, tamanho);
        }
        void ligaBlob(int pos, const char* dados, qsizetype tamanho) override {
            guarda(pos, Valor::Blob).bytes = QByteArray(dados, tamanho);
            cursor_->ligaBlob(pos, dados, tamanho);
        }
        void ligaBlobEmprestado(int pos, const QByteArray& valor) override {
            guarda(pos, Valor::Blob).bytes = valor;
            cursor_->ligaBlobEmprestado(pos, valor);
        }
        void ligaLinhas(int pos, const bd::LinhasMemoria& linhas) override {
            guarda(pos, Valor::Linhas).ligadas = &linhas;
            cursor_->ligaLinhas(pos, linhas);
        }

        std::vector<bd::detalhe::ColunaCursor> colunas() override { return cursor_->colunas(); }
        int executa() override {
            comeca(-1);
            lendo_ = -1;
            return cursor_->executa();
        }
        bool proxima() override {
            if (lendo_ < 0) lendo_ = comeca(0);
            const bool linha = cursor_->proxima();
            if (linha) {
                if (lendo_ >= 0) ++estado_->execucoes[size_t(lendo_)].linhas;
            } else {
                if (lendo_ >= 0) estado_->execucoes[size_t(lendo_)].linhas = -1;
                lendo_ = -1;
            }
            return linha;
        }
        void reinicia() override {
            lendo_ = -1;
            cursor_->reinicia();
        }
        bool nulo(int c) const override { return cursor_->nulo(c); }
        qint64 inteiro(int c) const override { return cursor_->inteiro(c); }
        double real(int c) const override { return cursor_->real(c); }
        QString texto(int c) const override { return cursor_->texto(c); }
        QByteArray bytes(int c) const override { return cursor_->bytes(c); }
        rtl::Variant valor(int c) const override { return cursor_->valor(c); }
        void leTodas(bd::detalhe::Linhas& linhas, const std::vector<bd::detalhe::LeituraColuna>& leitura,
                     const std::vector<bd::detalhe::Celula>& extras) override {
            comeca(-1);
            lendo_ = -1;
            cursor_->leTodas(linhas, leitura, extras);
        }

    private:
        // The value bound at `pos` from now on, to be filled in (a scratch
        // one when not recording).
        Valor& guarda(int pos, Valor::Tipo tipo) {
            Valor& valor = estado_->gravando ? valores_[pos] : descartado_;
            valor = Valor{};
            valor.tipo = tipo;
            return valor;
        }

        // A run starting: its statement and values as they are now, and the
        // rows it reads (-1, to the end; a row by row read counts them). Its
        // index, -2 when not recording.
        long comeca(int64_t linhas) {
            if (!estado_->gravando) return -2;
            Execucao e;
            e.sql = sql();
            e.valores = valores_;
            e.linhas = linhas;
            for (auto& [posicao, v] : e.valores)
                if (v.ligadas) {
                    v.linhas = copia(*v.ligadas);
                    v.ligadas = nullptr;
                }
            e.transacao = sqlite3_get_autocommit(estado_->db) ? -1 : estado_->comits;
            e.soTrava = sql().contains(QLatin1String("FOR UPDATE"), Qt::CaseInsensitive);
            estado_->execucoes.push_back(std::move(e));
            return long(estado_->execucoes.size() - 1);
        }

        std::unique_ptr<bd::detalhe::Cursor> cursor_;
        std::shared_ptr<Estado> estado_;
        std::map<int, Valor> valores_;
        Valor descartado_;
        long lendo_ = -1;  // the recorded run being read row by row; -2 when not recording
    };

    bd::ConexaoSqlite& conexao_;
    std::shared_ptr<Estado> estado_;
};

}  // namespace apoio_bench
