#pragma once
// What the route imports share: the rows they write for a router's answer
// (the return, its load records, the orders' assignment), the per-order
// checks, the vehicle lookup, the refused orders kept in memory for the
// import form's list, the stored answer and the re-sequencing of the new load
// records. Each import (PathFind, Roadnet, Visilog) adds its own reading of
// the answer; where they differ stands in the members marked virtual and in
// the values they pass.
//
// No window here: an import reports through ResultadoImportacao, which the
// import form shows and turns into the value of its routine (the new return's
// key; 0 when orders were refused and the form lists them; -1 otherwise).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/TDateTime.h"
#include "plataforma/rtl/Variant.h"
#include "roteirizacao/Mensagem.h"

namespace bd {
class TransacaoGuard;
}
namespace roteirizacao {
class ProgressoExportacao;
}

// One refused order (pedido > 0) or route (pedido 0), as the list shows it.
struct InconsistenciaRota {
    qint64 id = 0;
    qint64 romaneio = 0;
    qint64 pedido = 0;
    QString descricao;
    qint64 codigoEmpresa = 0;
    rtl::TDateTime data;
    QString placa;
};

// How an import ended.
enum class DesfechoImportacao {
    Importada,         // written and committed: the new return's key
    PedidosRecusados,  // nothing written; the refused orders are listed
    Recusada,          // nothing written: the answer is refused as a whole
    Falhou,            // an error stopped it; nothing written
};

// One step after the commit, done on its own: when it fails the import
// stays and the user is told which step did not complete.
enum class EtapaImportacao { GravaArquivo, AjustaSequencia };

struct EtapaNaoConcluida {
    EtapaImportacao etapa;
    QString texto;  // what the user is told, with the error
};

// What an import tells its form.
struct ResultadoImportacao {
    DesfechoImportacao desfecho = DesfechoImportacao::Falhou;
    qint64 idRetorno = 0;                          // Importada
    std::vector<InconsistenciaRota> recusados;     // as the list shows them
    roteirizacao::Mensagem mensagem;               // why, unless Importada
    std::vector<EtapaNaoConcluida> naoConcluidas;  // Importada only

    // The value of the Part's routine: the key, 0 for refused orders, -1.
    double valorDaRotina() const;
};

// The load record of one route, as the file imports insert it.
struct DadosRomaneio {
    qint64 romaneio = 0;
    qint64 codigoEmpresa = 0;
    QString tipoTransporte;   // "PR" for the file imports
    QString frete;            // "E" for the file imports, empty when not set
    QString modalidadeFrete;  // FRETE_PADRAO of the settings row as text
    qint64 veiculo = 0;       // 0 leaves CODIGO_VEICULO empty, unless veiculoZero
    double distancia = 0;     // KM_FINAL and KM_TOTAL_VIAGEM_ROTEIRIZACAO
    rtl::Variant pedagio;     // VALOR_PEDAGIO; Null when the import sets none
    // The service import's own: vehicle 0 stored as 0, the route's plate,
    // the carrier of the vehicle's owner (0 leaves it empty).
    bool veiculoZero = false;
    QString placaVeiculo;
    qint64 transportadora = 0;
    // The Ravex retrieval's own: the route's return (0 leaves it empty) and
    // its Ravex id.
    qint64 idRetorno = 0;
    QString idRavex;
};

// What an accepted order gets besides its load record (the route identifiers
// of the monitored variant).
struct RotaMonitoramento {
    bool grava = false;
    QString id, codigo, poi;
};

class ImportacaoRotasBase {
public:
    ImportacaoRotasBase();
    virtual ~ImportacaoRotasBase();
    ImportacaoRotasBase(const ImportacaoRotasBase&) = delete;
    ImportacaoRotasBase& operator=(const ImportacaoRotasBase&) = delete;

    // Set by the caller: FRETE_PADRAO of the routing form's settings row as
    // text ("0" when empty) and ID_TIPO_DESPESA_PEDAGIO (0 when empty).
    QString fretePadrao = QStringLiteral("0");
    rtl::Variant idTipoDespesaPedagio = rtl::Variant(0);
    // Where the import reports how far it got, one step a route, and which
    // it hides when it ends, before its result is shown (the routing
    // window's progress panel); none reports nothing.
    roteirizacao::ProgressoExportacao* progresso = nullptr;

    // The per-order checks: true, with an inconsistency recorded, when the
    // order fails. They answer from the orders' state as the import sees it
    // (read in one go by carregaPedidos, kept current by atribuiPedido).
    bool pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double codigo_empresa, const QString& placa);
    bool pedidoTemRomaneio(double romaneio, double pedido, double codigo_empresa, const QString& placa);
    bool pedidoCancelado(double romaneio, double pedido, double codigo_empresa, const QString& placa);
    // The active registered vehicle of the plate (any company); 0, with
    // "Veículo não cadastrado." recorded, when there is none.
    int codigoVeiculo(double romaneio, double codigo_empresa, const QString& placa);
    void limpaInconsistenciaPedido(double romaneio, double pedido);
    // Re-sequences every load record stored under key 2 of KAVRO.CLAUSULA_IN.
    void AjustaOrdemPedidos();

    const std::vector<InconsistenciaRota>& inconsistencias() const { return inconsistencias_; }

    // The refused rows of the last import, read by the form's grid.
    bd::TQuery qryInconsistencias;

protected:
    // One run's progress on `progresso`, made as the run starts: the panel
    // hidden however the run ends; "Importando rotas..." over the routes
    // once the answer is read, then a step as each route begins.
    class ProgressoRotas {
    public:
        explicit ProgressoRotas(roteirizacao::ProgressoExportacao* progresso) : progresso_(progresso) {}
        ~ProgressoRotas();
        ProgressoRotas(const ProgressoRotas&) = delete;
        ProgressoRotas& operator=(const ProgressoRotas&) = delete;
        void inicia(qsizetype rotas);
        void proximaRota();
        void conclui();  // every route read

    private:
        roteirizacao::ProgressoExportacao* progresso_;
        int lidas_ = 0;
    };

    // The plate as the vehicle lookup compares it; here without any "-" or
    // blank.
    virtual QString normalizaPlaca(const QString& placa) const;

    // An order as the per-order checks see it, with nothing recorded: of
    // the company (it exists and is the company's), its load record (0 for
    // none that exists), cancelled or refused.
    struct SituacaoPedido {
        bool daEmpresa = false;
        qint64 romaneio = 0;
        bool canceladoOuReprovado = false;
    };
    SituacaoPedido situacaoPedido(double pedido, double codigo_empresa);
    // The per-order checks in turn, then the route's vehicle: true when the
    // order is refused, the failed check having recorded why (a route
    // without a vehicle recorded "Veículo não cadastrado." for its orders).
    bool pedidoRecusado(double romaneio, double pedido, double codigo_empresa, const QString& placa, int veiculo);

    // An import that stores its inconsistency rows (Visilog) keeps an
    // order's stored rows while it is accepted: they go only when a check
    // refuses the order again, just before its new row. The file imports
    // clear them at the order's first check.
    bool limpaSoNaRecusa = false;
    // Whether each inconsistency recorded is also stored at once, once it is
    // in the list and under key 1: dated with the server's date and time
    // (Ravex) or its date without time (Visilog). The file imports keep
    // theirs in the list only.
    enum class GravacaoInconsistencia { nenhuma, comHora, semHora };
    GravacaoInconsistencia gravaInconsistencias = GravacaoInconsistencia::nenhuma;
    // A load record of this import left out again (a route that kept no order).
    void descartaRomaneio(qint64 romaneio);

    // Starts an import: keys 1 and 2 of KAVRO.CLAUSULA_IN (only 1 without
    // limpaChave2: the service import keeps no load records there) and the
    // list emptied.
    void iniciaImportacao(bool limpaChave2 = true);
    // The answer's bytes as they are on disk; the system's message when the
    // file cannot be read.
    static QByteArray leArquivoResposta(const QString& caminho);
    // An error that stopped the import: "Não foi possível importar o
    // arquivo. Ocorreu o seguinte erro: " and its text.
    static ResultadoImportacao falhaNaImportacao(const std::exception& erro);
    // Nothing written, for the reason given; the inconsistencies recorded go
    // with it, and the list shows them.
    ResultadoImportacao recusa(DesfechoImportacao desfecho, roteirizacao::TipoMensagem tipo, const QString& texto);
    // Orders refused: "Os pedidos listados não foram importados, ...".
    ResultadoImportacao pedidosRecusados();
    // Inside the import's transaction, before its first order: the state of
    // the orders the answer names, read at once, and their stored
    // inconsistency rows cleared at once. An order left out is read when it
    // is first checked; one read already is kept as the import sees it.
    void carregaPedidos(const QList<qint64>& pedidos);
    // A new route: its orders replace those under key 3.
    void iniciaRota();
    // A load record of this import, for key 2 and the re-sequencing.
    void guardaRomaneioNovo(double romaneio);
    // The load records, the accepted orders' rows and assignments, keys 2
    // and 3 as the import left them, then the commit. What was written no
    // longer waits: an import that commits route by route calls it again.
    void confirmaImportacao(bd::TransacaoGuard& transacao);
    // The client an order delivers to (the remittance client, else the
    // order's own); 0 for an order that does not exist.
    qint64 clienteEntrega(double pedido);
    void registraInconsistencia(double romaneio, double pedido, const QString& descricao, int empresa,
                                const QString& placa);
    // The return row, stamped with the server's clock; its key.
    qint64 insereRetorno(int empresa, const QString& nomeArquivo);
    // The load record of a new route, written with the others of the import
    // by confirmaImportacao.
    void insereRomaneio(const DadosRomaneio& dados);
    // The same for a route of an answer file ("PR", freight "E", the default
    // freight), kept for key 2 and the re-sequencing.
    void insereRomaneioDoArquivo(qint64 romaneio, qint64 codigoEmpresa, qint64 veiculo, double distancia,
                                 double pedagio);
    // The router's polyline of a load record of this import.
    void gravaPolylineRomaneio(double romaneio, const QString& polyline);
    // The return's row of an accepted order. Like the assignment below, it is
    // written with the others of the import by confirmaImportacao, in the
    // order of the calls: one statement for all the rows.
    void inserePedidoRetorno(double idRetorno, int empresa, QStringView placa, const rtl::Variant& ordem, double pedido,
                             QStringView codigoRotaVisilog = {});
    // Puts the order into the load record (and under key 3); its delivery
    // location (0 without one). A loading order given is the order's own
    // from then on; without one the order keeps what it had.
    int atribuiPedido(double pedido, double romaneio, const RotaMonitoramento& rota,
                      const rtl::Variant& ordem = rtl::Variant::Null());
    // The answer's bytes, as they are on disk, into the return row.
    void gravaArquivoRetorno(double idRetorno, const QByteArray& conteudo);
    // Reopens qryInconsistencias over the list held in memory.
    void mostraInconsistencias();

    // The writes of confirmaImportacao, then the two steps of an accepted
    // import, each on its own: the answer stored, the load records
    // re-sequenced. The import stays whichever fails; all is committed once.
    ResultadoImportacao concluiImportacao(bd::TransacaoGuard& transacao, double idRetorno, const QByteArray& conteudo);

private:
    void gravaPendentes();
    void gravaInconsistencia(const InconsistenciaRota& inconsistencia);
    void ajustaSequencia();  // AjustaOrdemPedidos within the transaction open
    // An order as the checks and the assignment see it.
    struct EstadoPedido {
        qint64 numero = 0;
        bool existe = false;
        double empresa = 0;
        bool canceladoOuReprovado = false;
        qint64 romaneio = 0;  // its load record, when that record exists
        int localEntrega = 0;
        qint64 clienteEntrega = 0;
        bool inconsistenciasLimpas = false;  // its stored rows cleared by this import
    };
    struct Instrucoes;
    Instrucoes& instrucoes();
    EstadoPedido& estadoPedido(double pedido);

    std::vector<InconsistenciaRota> inconsistencias_;
    std::unique_ptr<Instrucoes> instrucoes_;
    bd::TQuery qryVeiculo_;
    // The orders in the order they were read, and where each is. The lines
    // ask for them in that same order, several times a line: the last one
    // looked up and the one after it are tried before the hash.
    std::deque<EstadoPedido> pedidos_;
    QHash<qint64, qsizetype> posicoes_;
    qsizetype ultimo_ = 0;
    bool rotaIniciada_ = false;
    QList<qint64> pedidosDaRota_, romaneiosNovos_;
    // What waits for confirmaImportacao: the load records (with their
    // polylines) and the accepted orders' rows.
    struct RomaneioPendente {
        DadosRomaneio dados;
        QString polyline;
    };
    std::vector<RomaneioPendente> romaneios_;
    // Declared: a column of nulls only must still have its table's type.
    bd::LinhasMemoria linhasRetorno_{bd::LinhasMemoria::Coluna::Inteiro, bd::LinhasMemoria::Coluna::Inteiro,
                                     bd::LinhasMemoria::Coluna::Texto,   bd::LinhasMemoria::Coluna::Inteiro,
                                     bd::LinhasMemoria::Coluna::Inteiro, bd::LinhasMemoria::Coluna::Texto};
    bd::LinhasMemoria atribuicoes_{bd::LinhasMemoria::Coluna::Inteiro, bd::LinhasMemoria::Coluna::Inteiro,
                                   bd::LinhasMemoria::Coluna::Inteiro, bd::LinhasMemoria::Coluna::Texto,
                                   bd::LinhasMemoria::Coluna::Texto,   bd::LinhasMemoria::Coluna::Texto,
                                   bd::LinhasMemoria::Coluna::Inteiro};
    bool atribuicoesComRota_ = false;  // some order takes a monitoring route
    QString usuario_;
    // Active vehicles by compared plate, read once per import (first wins).
    QHash<QString, int> veiculos_;
    bool veiculosLidos_ = false;
};

// The file name of a path, without its folders.
QString nomeArquivoSemPasta(const QString& caminho);
// The answer stored with a return, byte for byte; none when ARQUIVO is null
// or the return is gone.
std::optional<QByteArray> arquivoDoRetorno(double idRetorno);
