/*
 * Common ground of the route imports: it checks the orders and vehicles of a reply file, collects
 * the refusals, and stores the return, its loads and the order assignments. iniciaImportacao comes
 * first and empties the state that the other methods share. Checks read an in-memory copy of each
 * order, and loads and assignments wait in lists until gravaPendentes writes them in bulk. The
 * import then ends through confirmaImportacao, which only commits, or concluiImportacao, which
 * also stores the file and adjusts the order sequence. Refusals take their own path, to the grid
 * and, when configured, to a table.
 */
#include "roteirizacao/U_ImportacaoRotasBase.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <optional>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TextosSistema.h"
#include "roteirizacao/ProgressoExportacao.h"

using roteirizacao::TipoMensagem;

namespace {

std::shared_ptr<bd::Conexao> conexaoDoModulo() { return bd::bancoDoModulo().conexaoAtual(); }

// A loading order as the row's next value: none, a whole number, or a text
// that is none (which the column, a number, refuses).
bd::LinhasMemoria& ligaOrdem(bd::LinhasMemoria& linhas, const rtl::Variant& ordem) {
    if (ordem.isNull()) return linhas.nulo();
    if (ordem.isTexto()) {
        bool numero = false;
        // The text "12" is bound as the number 12. "12A" fails the conversion and is bound as
        // text, so the statement fails at the column instead of storing an invented order.
        const qint64 valor = ordem.toString().toLongLong(&numero);
        return numero ? linhas.inteiro(valor) : linhas.texto(ordem.toString());
    }
    return linhas.inteiro(ordem.toInt64());
}

}  // namespace

QString nomeArquivoSemPasta(const QString& caminho) { return QFileInfo(caminho).fileName(); }

// Gives no value both when the return does not exist and when it exists with a null file, so a
// caller cannot tell the two apart.
std::optional<QByteArray> arquivoDoRetorno(double idRetorno) {
    bd::Instrucao arquivo(conexaoDoModulo(), QStringLiteral("SELECT ARQUIVO FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR "
                                                            "WHERE ID_RETORNO_ROTEIRIZADOR = ?1"));
    arquivo.ligaInteiro(1, static_cast<qint64>(idRetorno));
    if (!arquivo.proxima() || arquivo.nulo(0)) return std::nullopt;
    return arquivo.bytes(0);
}

// The statements an import runs once per order or route, prepared once.
struct ImportacaoRotasBase::Instrucoes {
    // Bulk statements receive their rows as parameter 1 through kavro_linhas, where C0, C1 and so
    // on are the values in the order they were added. The SQL here and the code that fills the
    // rows must change together: for the assignments C0 is the order, C1 the load, C2 the route
    // flag, C3 to C5 the route and C6 the loading order.
    explicit Instrucoes(const std::shared_ptr<bd::Conexao>& c)
        : pedidos(c,
                  QStringLiteral(
                      "SELECT P.SEQUENCIAL_PEDIDO, P.CODIGO_EMPRESA, P.SITUACAO IN ('C', 'R'), R.SEQUENCIAL_ROMANEIO, "
                      "P.SEQUENCIAL_LOCAL_ENTREGA, COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE), L.rowid "
                      "FROM kavro_linhas(?1) L JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = L.C0 "
                      "LEFT JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO")),
          // The orders held until the import ends, taken in one order by every
          // session: a second import of the same orders waits for this one,
          // and its read that follows finds them taken.
          travaPedidos(c, QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO FROM kavro_linhas(?1) L JOIN KAVRO_VEN.PEDIDO P "
                                         "ON P.SEQUENCIAL_PEDIDO = L.C0 ORDER BY P.SEQUENCIAL_PEDIDO FOR UPDATE OF P")),
          // Driven by the orders through the table's order index: an IN over
          // the list would first copy every order into a temporary index.
          limpaInconsistencias(
              c, QStringLiteral("DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS WHERE "
                                "ID_INCONSISTENCIA IN (SELECT I.ID_INCONSISTENCIA FROM kavro_linhas(?1) L "
                                "JOIN KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS I "
                                "ON I.SEQUENCIAL_PEDIDO = L.C0)")),
          retorno(c, QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, "
                                    "CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO) "
                                    "VALUES (?1, ?2, (SELECT SYSDATE FROM DUAL), ?3, 'F')")),
          romaneios(c, QStringLiteral(
                           "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, "
                           "TIPO_TRANSPORTE, EXPEDIDO, LIBERADO, VALOR_FRETE, LOCAL_EXPEDICAO, "
                           "POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE, FRETE, DATA, DATA_SAIDA, KM_FINAL, "
                           "KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, "
                           "NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA, DESPESA_ADICIONAL_FRETE, "
                           "EXPEDICAO_PALM, USUARIO_VISTO, CODIGO_VEICULO, VALOR_PEDAGIO, "
                           "KM_TOTAL_VIAGEM_ROTEIRIZACAO, POLYLINE_ROTEIRIZADOR, PLACA_VEICULO, "
                           "SEQUENCIAL_TRANSPORTADORA, ID_RETORNO_ROTEIRIZADOR, ID_INTEGRACAO_RAVEX) "
                           "SELECT C0, C1, 0, C2, 0, 1, 0, 'L', 0, C3, C4, (SELECT SYSDATE FROM DUAL), "
                           "(SELECT SYSDATE FROM DUAL), C5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?2, C6, C7, C5, C8, "
                           "C9, C10, C11, C12 FROM kavro_linhas(?1)")),
          polyline(c, QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET POLYLINE_ROTEIRIZADOR = ?1 "
                                     "WHERE SEQUENCIAL_ROMANEIO = ?2")),
          pedidosRetorno(
              c, QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, "
                                "ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, "
                                "SEQUENCIAL_PEDIDO, CODIGO_ROTA_VISILOG) "
                                "SELECT NEXTVAL('KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO'), C0, C1, C2, C3, C4, C5 "
                                "FROM kavro_linhas(?1)")),
          atribuiPedidos(
              c, QStringLiteral(
                     "UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = A.C1, "
                     "USUARIO_INCLUSAO_ROMANEIO = ?2, DATA_INCLUSAO_ROMANEIO = (SELECT SYSDATE FROM DUAL), "
                     "ROTA_MONITORAMENTO_ID = CASE WHEN A.C2 = 1 THEN A.C3 ELSE ROTA_MONITORAMENTO_ID END, "
                     "ROTA_MONITORAMENTO_CODIGO = CASE WHEN A.C2 = 1 THEN A.C4 ELSE ROTA_MONITORAMENTO_CODIGO END, "
                     "ROTA_MONITORAMENTO_POI = CASE WHEN A.C2 = 1 THEN A.C5 ELSE ROTA_MONITORAMENTO_POI END, "
                     "ORDEM_CARREGAMENTO = COALESCE(A.C6, ORDEM_CARREGAMENTO) "
                     "FROM kavro_linhas(?1) AS A WHERE PEDIDO.SEQUENCIAL_PEDIDO = A.C0")),
          // The same when no order of the import carries a monitoring route:
          // three columns fewer to work out for every order.
          atribuiPedidosSemRota(
              c, QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = A.C1, "
                                "USUARIO_INCLUSAO_ROMANEIO = ?2, DATA_INCLUSAO_ROMANEIO = (SELECT SYSDATE FROM DUAL), "
                                "ORDEM_CARREGAMENTO = COALESCE(A.C6, ORDEM_CARREGAMENTO) "
                                "FROM kavro_linhas(?1) AS A WHERE PEDIDO.SEQUENCIAL_PEDIDO = A.C0")) {}

    bd::Instrucao pedidos, travaPedidos, limpaInconsistencias, retorno, romaneios, polyline, pedidosRetorno,
        atribuiPedidos, atribuiPedidosSemRota;
};

ImportacaoRotasBase::ImportacaoRotasBase() {
    // The sort by code is needed by codigoVeiculo, which keeps the first vehicle it meets for a
    // plate. The outer join keeps vehicles that have no model.
    bd::consultaNoModulo(qryVeiculo_,
                         QStringLiteral("SELECT E.CODIGO_EQUIPAMENTO, E.NUMERO_PLACA FROM KAVRO_FRO.EQUIPAMENTO E "
                                        "LEFT JOIN KAVRO_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO "
                                        "WHERE E.ATIVO_INATIVO = 'A' ORDER BY E.CODIGO_EQUIPAMENTO"));
}

ImportacaoRotasBase::~ImportacaoRotasBase() {
    // The grid goes with the form; the list must not refresh it on its way out.
    qryInconsistencias.AfterOpen = nullptr;
    qryInconsistencias.AfterClose = nullptr;
}

// Hiding the panel in the destructor covers each way out of the import, exceptions included. The
// panel is optional: without one, the methods of this class do nothing.
ImportacaoRotasBase::ProgressoRotas::~ProgressoRotas() {
    if (progresso_) progresso_->esconde();
}

void ImportacaoRotasBase::ProgressoRotas::inicia(qsizetype rotas) {
    if (!progresso_) return;
    progresso_->rotulo(QStringLiteral("Importando rotas..."));
    progresso_->maximo(static_cast<int>(rotas));
}

// Shows the count of routes already read and only then counts this one. Starting from 0, three
// routes show 0, 1 and 2, and conclui moves the bar to 3.
void ImportacaoRotasBase::ProgressoRotas::proximaRota() {
    if (progresso_) progresso_->posicao(lidas_++);
}

void ImportacaoRotasBase::ProgressoRotas::conclui() {
    if (progresso_) progresso_->posicao(lidas_);
}

// Prepares the statements at the first use after iniciaImportacao has dropped the old ones, so an
// import that never reaches the database through them pays nothing.
ImportacaoRotasBase::Instrucoes& ImportacaoRotasBase::instrucoes() {
    if (!instrucoes_) instrucoes_ = std::make_unique<Instrucoes>(conexaoDoModulo());
    return *instrucoes_;
}

// Must run before any check or insert of a new import, since leftovers of the last one would count
// as its own. With limpaChave2 false the loads stored under key 2 stay there, and ajustaSequencia
// will treat them together with the new ones.
void ImportacaoRotasBase::iniciaImportacao(bool limpaChave2) {
    // Outside the import's transaction, and kept whatever the import does:
    // one statement, so one commit for both keys when none is open.
    if (limpaChave2)
        limpaClausulasIn({1, 2});
    else
        LimpaClausulaIn(1);
    inconsistencias_.clear();
    veiculos_.clear();
    veiculosLidos_ = false;
    instrucoes_.reset();  // prepared again on the connection of this import
    // These go together with ultimo_: both the map and ultimo_ hold positions in pedidos_, which
    // mean nothing once it is emptied.
    pedidos_.clear();
    posicoes_.clear();
    ultimo_ = 0;
    rotaIniciada_ = false;
    pedidosDaRota_.clear();
    romaneiosNovos_.clear();
    romaneios_.clear();
    linhasRetorno_.limpa();
    atribuicoes_.limpa();
    atribuicoesComRota_ = false;
    // Read once here and used for all the loads and assignments of the import.
    usuario_ = UsuarioBanco();
    // The list has just been emptied, so this clears the previous import's refusals from the grid.
    mostraInconsistencias();
}

// A file that cannot be opened raises an exception with the reason, so the caller does not take it
// for an empty reply.
QByteArray ImportacaoRotasBase::leArquivoResposta(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw rtl::Exception(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(caminho, rtl::motivoDoArquivo(arquivo)));
    return arquivo.readAll();
}

// Folds the outcome into one number: the return's key when imported, 0 when orders were refused,
// and -1 for a refused file or a failure. Having no default branch lets a compiler's switch
// warning point here when an outcome is added.
double ResultadoImportacao::valorDaRotina() const {
    switch (desfecho) {
        case DesfechoImportacao::Importada: return static_cast<double>(idRetorno);
        case DesfechoImportacao::PedidosRecusados: return 0;
        case DesfechoImportacao::Recusada:
        case DesfechoImportacao::Falhou: break;
    }
    return -1;
}

// The cast gives null for an exception from outside the rtl family, whose text is then read in the
// local 8-bit encoding. The result carries no refused orders, unlike the one from recusa.
ResultadoImportacao ImportacaoRotasBase::falhaNaImportacao(const std::exception& erro) {
    const auto* doSistema = dynamic_cast<const rtl::Exception*>(&erro);
    ResultadoImportacao r;
    r.desfecho = DesfechoImportacao::Falhou;
    r.mensagem = {TipoMensagem::Erro, QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ") +
                                          (doSistema ? doSistema->Message() : QString::fromLocal8Bit(erro.what()))};
    return r;
}

// Copies the refusals gathered so far into the result, so they outlive the clearing done by the
// next import.
ResultadoImportacao ImportacaoRotasBase::recusa(DesfechoImportacao desfecho, roteirizacao::TipoMensagem tipo,
                                                const QString& texto) {
    ResultadoImportacao r;
    r.desfecho = desfecho;
    r.recusados = inconsistencias_;
    r.mensagem = {tipo, texto};
    return r;
}

ResultadoImportacao ImportacaoRotasBase::pedidosRecusados() {
    return recusa(DesfechoImportacao::PedidosRecusados, TipoMensagem::Erro,
                  QStringLiteral("Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! "
                                 "Favor verique."));
}

// Loads many orders with one query each for the lock, the clean-up and the read. It can be called
// again during an import: numbers already known are skipped, and their state, with any load
// assigned meanwhile, is left as it is.
void ImportacaoRotasBase::carregaPedidos(const QList<qint64>& numeros) {
    bd::LinhasMemoria lista(1);
    lista.reserva(numeros.size());
    const qsizetype primeiro = static_cast<qsizetype>(pedidos_.size());
    if (numeros.size() > 1) posicoes_.reserve(posicoes_.size() + numeros.size());
    for (qint64 n : numeros) {
        // One look-up: an order this import already sees keeps its state.
        const qsizetype antes = posicoes_.size();
        // The index operator inserts a missing number, so a grown map marks a new order. A number
        // repeated within the list is skipped the same way, which keeps the rows of lista in step
        // with the entries added to pedidos_.
        qsizetype& posicao = posicoes_[n];
        if (posicoes_.size() == antes) continue;
        // Taken before emplace_back, so it is the position the new entry is about to get.
        posicao = static_cast<qsizetype>(pedidos_.size());
        lista.linha().inteiro(n);
        EstadoPedido& p = pedidos_.emplace_back();
        p.numero = n;
        // Marked as clean in advance because the bulk delete below removes the stored refusals of
        // all these orders. When cleaning waits for a refusal, the flag starts false.
        p.inconsistenciasLimpas = !limpaSoNaRecusa;
    }
    if (lista.vazia()) return;
    linhasRetorno_.reserva(numeros.size());
    atribuicoes_.reserva(numeros.size());
    auto& i = instrucoes();
    // Locking comes before reading, so the state the checks rely on cannot be changed by another
    // session meanwhile. The caller needs an open transaction, since a FOR UPDATE lock ends with
    // it.
    i.travaPedidos.ligaLinhas(1, lista).executa();
    if (!limpaSoNaRecusa) i.limpaInconsistencias.ligaLinhas(1, lista).executa();
    i.pedidos.ligaLinhas(1, lista);
    while (i.pedidos.proxima()) {
        // The last column is the row's place in lista, counted from 0. With 5 orders already
        // loaded and the list 100, 101, 101, 102, three rows are sent, and order 102, at place 2,
        // lands at position 7.
        EstadoPedido& p = pedidos_[static_cast<size_t>(primeiro + i.pedidos.inteiro(6))];
        // An order missing from the table returns no row and keeps existe false, which
        // situacaoPedido then reports as not belonging to the company.
        p.existe = true;
        p.empresa = i.pedidos.real(1);
        p.canceladoOuReprovado = i.pedidos.inteiro(2) == 1;
        // Zero stands for "no load" from here on; pedidoTemRomaneio tests for it.
        p.romaneio = i.pedidos.nulo(3) ? 0 : i.pedidos.inteiro(3);
        p.localEntrega = i.pedidos.nulo(4) ? 0 : static_cast<int>(i.pedidos.inteiro(4));
        p.clienteEntrega = i.pedidos.nulo(5) ? 0 : i.pedidos.inteiro(5);
    }
}

// Finds an order's state, loading it when needed. It first tries the order of the last call and
// the one after it, because repeated checks of one order and a walk in loaded order both land
// there without a map look-up.
ImportacaoRotasBase::EstadoPedido& ImportacaoRotasBase::estadoPedido(double pedido) {
    const qint64 chave = static_cast<qint64>(pedido);
    const auto n = static_cast<qsizetype>(pedidos_.size());
    for (qsizetype p = ultimo_; p < n && p <= ultimo_ + 1; ++p)
        if (pedidos_[static_cast<size_t>(p)].numero == chave) {
            ultimo_ = p;
            return pedidos_[static_cast<size_t>(p)];
        }
    auto it = posicoes_.constFind(chave);
    if (it == posicoes_.cend()) {
        carregaPedidos({chave});
        // Found even when the order does not exist in the database, because carregaPedidos adds an
        // entry for each new number before it reads.
        it = posicoes_.constFind(chave);
    }
    ultimo_ = *it;
    return pedidos_[static_cast<size_t>(ultimo_)];
}

qint64 ImportacaoRotasBase::clienteEntrega(double pedido) { return estadoPedido(pedido).clienteEntrega; }

// Starts a fresh list of orders, so at the flush key 3 receives only the orders assigned since the
// last call. An import that never calls it leaves key 3 untouched.
void ImportacaoRotasBase::iniciaRota() {
    rotaIniciada_ = true;
    pedidosDaRota_.clear();
}

// Kept in memory until gravaPendentes puts the number under key 2, where ajustaSequencia looks for
// the loads to work on.
void ImportacaoRotasBase::guardaRomaneioNovo(double romaneio) { romaneiosNovos_.append(static_cast<qint64>(romaneio)); }

// The plain ending, with neither the file's content nor the sequence step. The pending rows must
// go first, as the commit would otherwise close the import without them.
void ImportacaoRotasBase::confirmaImportacao(bd::TransacaoGuard& transacao) {
    gravaPendentes();
    transacao.Commit();
}

// Writes in bulk what the import has gathered, loads before the orders that point to them. Each
// list is emptied after its statement, so a second call sends only what was added since.
void ImportacaoRotasBase::gravaPendentes() {
    auto& i = instrucoes();
    if (!romaneios_.empty()) {
        using C = bd::LinhasMemoria::Coluna;
        // Thirteen typed columns, C0 to C12 of the load insert. Each branch below must add exactly
        // one value, a null included, or the later values would slide into the wrong columns.
        bd::LinhasMemoria linhas({C::Inteiro, C::Inteiro, C::Texto, C::Texto, C::Texto, C::Real, C::Inteiro, C::Real,
                                  C::Texto, C::Texto, C::Inteiro, C::Inteiro, C::Texto});
        linhas.reserva(static_cast<qsizetype>(romaneios_.size()));
        for (const RomaneioPendente& r : romaneios_) {
            const DadosRomaneio& d = r.dados;
            linhas.linha()
                .inteiro(d.romaneio)
                .inteiro(d.codigoEmpresa)
                .texto(d.tipoTransporte)
                .texto(d.modalidadeFrete)
                .texto(d.frete)
                .real(d.distancia);
            // A vehicle code of 0 is stored as 0 only when veiculoZero asks for it; otherwise it
            // means no vehicle and becomes null.
            if (d.veiculo > 0 || d.veiculoZero)
                linhas.inteiro(d.veiculo);
            else
                linhas.nulo();
            if (d.pedagio.isNullOrEmpty())
                linhas.nulo();
            else
                linhas.real(d.pedagio.toDouble());
            linhas.texto(r.polyline).texto(d.placaVeiculo);
            if (d.transportadora > 0)
                linhas.inteiro(d.transportadora);
            else
                linhas.nulo();
            if (d.idRetorno > 0)
                linhas.inteiro(d.idRetorno);
            else
                linhas.nulo();
            linhas.texto(d.idRavex);
        }
        i.romaneios.ligaLinhas(1, linhas).ligaTexto(2, usuario_).executa();
        romaneios_.clear();
    }
    // This one test lets both lists out, so an import has to pair atribuiPedido with
    // inserePedidoRetorno: assignments alone, without a return row, would stay in memory.
    if (!linhasRetorno_.vazia()) {
        i.pedidosRetorno.ligaLinhas(1, linhasRetorno_).executa();
        (atribuicoesComRota_ ? i.atribuiPedidos : i.atribuiPedidosSemRota)
            .ligaLinhas(1, atribuicoes_)
            .ligaTexto(2, usuario_)
            .executa();
        linhasRetorno_.limpa();
        atribuicoes_.limpa();
        atribuicoesComRota_ = false;
    }
    // Clears key 3 before filling it, so the orders of an earlier route do not mix with the last
    // route of this import.
    if (rotaIniciada_) {
        LimpaClausulaIn(3);
        insereClausulaInNumeros(3, pedidosDaRota_);
    }
    insereClausulaInNumeros(2, romaneiosNovos_);
    romaneiosNovos_.clear();
}

// Records a refusal in memory and under key 1, and in the table when gravaInconsistencias says so.
// The screen list is not refreshed here; that takes a call to mostraInconsistencias.
void ImportacaoRotasBase::registraInconsistencia(double romaneio, double pedido, const QString& descricao, int empresa,
                                                 const QString& placa) {
    // In this mode an order's old rows go only when it is refused again, before the new row is
    // stored. Vehicle refusals come with order 0 and have nothing to clean.
    if (limpaSoNaRecusa && pedido > 0) limpaInconsistenciaPedido(romaneio, pedido);
    InconsistenciaRota i;
    i.id = proximaChave(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON"));
    i.romaneio = static_cast<qint64>(romaneio);
    i.pedido = static_cast<qint64>(pedido);
    i.descricao = descricao;
    i.codigoEmpresa = empresa;
    i.data = DataHoraServidor();
    i.placa = placa;
    inconsistencias_.push_back(i);
    insereChaveClausulaIn(1, i.id);
    // A row of the order stored from here on must go at its next check.
    if (auto it = posicoes_.constFind(static_cast<qint64>(pedido)); it != posicoes_.cend())
        pedidos_[static_cast<size_t>(*it)].inconsistenciasLimpas = false;
    if (gravaInconsistencias != GravacaoInconsistencia::nenhuma) gravaInconsistencia(i);
}

void ImportacaoRotasBase::gravaInconsistencia(const InconsistenciaRota& i) {
    // Without the time, the day count is rounded down: 45000.75 is stored as 45000. The copy in
    // memory keeps its time.
    const rtl::TDateTime data =
        gravaInconsistencias == GravacaoInconsistencia::semHora ? rtl::TDateTime(std::floor(i.data.dias())) : i.data;
    bd::Instrucao(conexaoDoModulo(),
                  QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, "
                                 "SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, DESCRICAO_INCONSISTENCIA, "
                                 "CODIGO_EMPRESA, DATA_IMPORTACAO, PLACA) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"))
        .ligaInteiro(1, i.id)
        .ligaInteiro(2, i.romaneio)
        .ligaInteiro(3, i.pedido)
        .ligaTexto(4, i.descricao)
        .ligaInteiro(5, i.codigoEmpresa)
        .ligaTexto(6, bd::textoDataSql(data))
        .ligaTexto(7, i.placa)
        .executa();
}

// "ABC-1234" and "ABC 1234" both become "ABC1234". Letter case is kept, so plates that differ in
// case stay different.
QString ImportacaoRotasBase::normalizaPlaca(const QString& placa) const {
    QString r = placa;
    r.remove(u'-').remove(u' ');
    return r;
}

// Stops at the first check that fails, so an order gets at most one recorded refusal per call. The
// vehicle is tested last and adds no row of its own, because codigoVeiculo already recorded the
// unknown plate; the order's own problems are thus still found when the vehicle is missing.
bool ImportacaoRotasBase::pedidoRecusado(double romaneio, double pedido, double codigo_empresa, const QString& placa,
                                         int veiculo) {
    return pedidoNaoEhEmpresaCorrente(romaneio, pedido, codigo_empresa, placa) ||
           pedidoTemRomaneio(romaneio, pedido, codigo_empresa, placa) ||
           pedidoCancelado(romaneio, pedido, codigo_empresa, placa) || veiculo == 0;
}

// Rebuilds the whole list on each call; the values must follow the order of the column names given
// to abreLinhas. Descriptions are cut at 250 characters for this list only, while the table insert
// sends the full text.
void ImportacaoRotasBase::mostraInconsistencias() {
    // The list lives only in memory: it is never written to a table.
    bd::LinhasMemoria linhas(7);
    linhas.reserva(static_cast<qsizetype>(inconsistencias_.size()));
    for (const auto& i : inconsistencias_)
        linhas.linha()
            .inteiro(i.id)
            .inteiro(i.romaneio)
            .inteiro(i.pedido)
            .texto(i.descricao.left(250))
            .inteiro(i.codigoEmpresa)
            .texto(bd::textoDataSql(i.data))
            .texto(i.placa);
    qryInconsistencias.abreLinhas(
        linhas, {QStringLiteral("ID_INCONSISTENCIA"), QStringLiteral("SEQUENCIAL_ROMANEIO"),
                 QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("DESCRICAO_INCONSISTENCIA"),
                 QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA_IMPORTACAO"), QStringLiteral("PLACA")});
}

// Deletes the stored refusals by order alone, whichever load they came from. The flag makes it
// cheap to call before each check: once the rows are gone, later calls return without touching the
// database until registraInconsistencia lowers the flag again.
void ImportacaoRotasBase::limpaInconsistenciaPedido(double /*romaneio*/, double pedido) {
    EstadoPedido& estado = estadoPedido(pedido);
    if (estado.inconsistenciasLimpas) return;
    bd::LinhasMemoria lista(1);
    lista.linha().inteiro(static_cast<qint64>(pedido));
    instrucoes().limpaInconsistencias.ligaLinhas(1, lista).executa();
    estado.inconsistenciasLimpas = true;
}

// Sums up the loaded state for one company. An order that does not exist is never daEmpresa, and
// the two checks that follow the company check require daEmpresa, so they stay quiet about it.
ImportacaoRotasBase::SituacaoPedido ImportacaoRotasBase::situacaoPedido(double pedido, double codigo_empresa) {
    const EstadoPedido& p = estadoPedido(pedido);
    SituacaoPedido s;
    s.daEmpresa = p.existe && p.empresa == codigo_empresa;
    s.romaneio = p.romaneio;
    s.canceladoOuReprovado = p.canceladoOuReprovado;
    return s;
}

// The first of the order checks. An order that is not in the table fails here too, with the same
// message as one of another company.
bool ImportacaoRotasBase::pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double codigo_empresa,
                                                     const QString& placa) {
    // Each check cleans for itself, so it also works when called outside pedidoRecusado; the flag
    // prevents repeated deletes.
    if (!limpaSoNaRecusa) limpaInconsistenciaPedido(romaneio, pedido);
    const bool falha = !situacaoPedido(pedido, codigo_empresa).daEmpresa;
    if (falha)
        registraInconsistencia(romaneio, pedido, QStringLiteral("O pedido não é da empresa selecionada."),
                               static_cast<int>(codigo_empresa), placa);
    return falha;
}

// Besides loads stored earlier, this catches an order that comes twice in the same file:
// atribuiPedido notes the new load in the order's state, so the second line is refused with that
// number.
bool ImportacaoRotasBase::pedidoTemRomaneio(double romaneio, double pedido, double codigo_empresa,
                                            const QString& placa) {
    if (!limpaSoNaRecusa) limpaInconsistenciaPedido(romaneio, pedido);
    const SituacaoPedido p = situacaoPedido(pedido, codigo_empresa);
    const bool falha = p.daEmpresa && p.romaneio != 0;
    if (falha)
        registraInconsistencia(
            romaneio, pedido,
            QStringLiteral("O pedido já está vinculado ao romaneio ") + QString::number(p.romaneio) + u'.',
            static_cast<int>(codigo_empresa), placa);
    return falha;
}

// Relies on the status read when the order was loaded, where "C" and "R" count as cancelled or
// refused.
bool ImportacaoRotasBase::pedidoCancelado(double romaneio, double pedido, double codigo_empresa, const QString& placa) {
    if (!limpaSoNaRecusa) limpaInconsistenciaPedido(romaneio, pedido);
    const SituacaoPedido p = situacaoPedido(pedido, codigo_empresa);
    const bool falha = p.daEmpresa && p.canceladoOuReprovado;
    if (falha)
        registraInconsistencia(romaneio, pedido, QStringLiteral("O pedido está cancelado ou reprovado."),
                               static_cast<int>(codigo_empresa), placa);
    return falha;
}

// Returns 0 for an unknown plate and records the refusal under order 0. Each call with such a
// plate records it again, so calling once per route avoids repeated messages.
int ImportacaoRotasBase::codigoVeiculo(double romaneio, double codigo_empresa, const QString& placa) {
    // The comparison is the import's own (see normalizaPlaca), so the active
    // vehicles are read once, in key order, and the first of a plate kept.
    if (!veiculosLidos_) {
        qryVeiculo_.Open();
        for (; !qryVeiculo_.Eof(); qryVeiculo_.Next()) {
            const QString chave = normalizaPlaca(qryVeiculo_.Fields(1).AsString());
            // Vehicles 3 and 8 with the same normalized plate leave 3 in the map, as the query
            // sorts by code. Blank plates are left out, so an empty plate in the file matches no
            // vehicle.
            if (!chave.isEmpty() && !veiculos_.contains(chave))
                veiculos_.insert(chave, qryVeiculo_.Fields(0).AsInteger());
        }
        qryVeiculo_.Close();
        veiculosLidos_ = true;
    }
    const int codigo = veiculos_.value(normalizaPlaca(placa), 0);
    if (codigo == 0)
        registraInconsistencia(romaneio, 0, QStringLiteral("Veículo não cadastrado."), static_cast<int>(codigo_empresa),
                               placa);
    return codigo;
}

// Stored at once, unlike the loads and orders: gravaArquivoRetorno updates this row by its key,
// and the pending rows carry the key as well.
qint64 ImportacaoRotasBase::insereRetorno(int empresa, const QString& nomeArquivo) {
    const qint64 id = proximaChave(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR"));
    instrucoes().retorno.ligaInteiro(1, id).ligaInteiro(2, empresa).ligaTexto(3, nomeArquivo).executa();
    return id;
}

// Only queues the load, with an empty polyline. Until gravaPendentes runs it can still be dropped
// by descartaRomaneio or completed by gravaPolylineRomaneio.
void ImportacaoRotasBase::insereRomaneio(const DadosRomaneio& d) { romaneios_.push_back({d, {}}); }

// Searches from the newest load back and does nothing when the load is no longer pending.
void ImportacaoRotasBase::descartaRomaneio(qint64 romaneio) {
    for (auto r = romaneios_.rbegin(); r != romaneios_.rend(); ++r)
        if (r->dados.romaneio == romaneio) {
            // A reverse iterator's base is one element further on, so it is advanced first: for
            // the last load, r.base() is end() and std::next(r).base() is the load itself.
            romaneios_.erase(std::next(r).base());
            return;
        }
}

// Queues a load with the fixed transport and freight types of a file import, and also notes its
// number for key 2, which insereRomaneio alone does not do.
void ImportacaoRotasBase::insereRomaneioDoArquivo(qint64 romaneio, qint64 codigoEmpresa, qint64 veiculo,
                                                  double distancia, double pedagio) {
    DadosRomaneio r;
    r.romaneio = romaneio;
    r.codigoEmpresa = codigoEmpresa;
    r.tipoTransporte = QStringLiteral("PR");
    r.frete = QStringLiteral("E");
    // Falls back to mode "0" when no default freight is configured.
    r.modalidadeFrete = fretePadrao.isEmpty() ? QStringLiteral("0") : fretePadrao;
    r.veiculo = veiculo;
    r.distancia = distancia;
    r.pedagio = rtl::Variant(pedagio);
    insereRomaneio(r);
    guardaRomaneioNovo(static_cast<double>(romaneio));
}

// A pending load takes the polyline in memory and is inserted with it, which saves an update. The
// statement below serves loads that were already written.
void ImportacaoRotasBase::gravaPolylineRomaneio(double romaneio, const QString& polyline) {
    for (auto r = romaneios_.rbegin(); r != romaneios_.rend(); ++r)
        if (r->dados.romaneio == static_cast<qint64>(romaneio)) {
            r->polyline = polyline;
            return;
        }
    instrucoes().polyline.ligaTexto(1, polyline).ligaInteiro(2, static_cast<qint64>(romaneio)).executa();
}

// The values follow C0 to C5 of the return insert, with the loading order as the fourth, which is
// why ligaOrdem wraps the first half of the chain. The row's own key comes from the sequence in
// the statement.
void ImportacaoRotasBase::inserePedidoRetorno(double idRetorno, int empresa, QStringView placa,
                                              const rtl::Variant& ordem, double pedido, QStringView codigoRotaVisilog) {
    ligaOrdem(linhasRetorno_.linha().inteiro(static_cast<qint64>(idRetorno)).inteiro(empresa).texto(placa), ordem)
        .inteiro(static_cast<qint64>(pedido))
        .texto(codigoRotaVisilog);
}

// Queues the order's move to a load and returns its delivery place, 0 when it has none. The
// database row changes only at gravaPendentes.
int ImportacaoRotasBase::atribuiPedido(double pedido, double romaneio, const RotaMonitoramento& rota,
                                       const rtl::Variant& ordem) {
    EstadoPedido& estado = estadoPedido(pedido);
    // One order with a route switches the whole batch to the longer statement. The flag sent with
    // each order then decides whether its three route columns change or keep their values.
    atribuicoesComRota_ = atribuicoesComRota_ || rota.grava;
    pedidosDaRota_.append(static_cast<qint64>(pedido));
    atribuicoes_.linha()
        .inteiro(static_cast<qint64>(pedido))
        .inteiro(static_cast<qint64>(romaneio))
        .inteiro(rota.grava ? 1 : 0)
        .texto(rota.id)
        .texto(rota.codigo)
        .texto(rota.poi);
    // A null loading order leaves the order's current value in place, through the COALESCE in both
    // assignment statements.
    ligaOrdem(atribuicoes_, ordem);
    // The checks of a later line see the order in its new load record.
    if (estado.existe) estado.romaneio = static_cast<qint64>(romaneio);
    return estado.localEntrega;
}

// Updates the row made by insereRetorno, so it needs the key that method returned.
void ImportacaoRotasBase::gravaArquivoRetorno(double idRetorno, const QByteArray& conteudo) {
    // Binary as it is on disk; the import holds the bytes while it runs.
    bd::Instrucao(conexaoDoModulo(), QStringLiteral("UPDATE KAVRO_VEN.RETORNO_ROTEIRIZADOR SET ARQUIVO = ?1 "
                                                    "WHERE ID_RETORNO_ROTEIRIZADOR = ?2"))
        .ligaBlobEmprestado(1, conteudo)
        .ligaInteiro(2, static_cast<qint64>(idRetorno))
        .executa();
}

// Runs the sequence step by itself, outside an import, on the loads that key 2 holds at that
// moment. concluiImportacao calls ajustaSequencia directly, because there the step belongs to the
// import's own transaction.
void ImportacaoRotasBase::AjustaOrdemPedidos() {
    // One block for every load record: it commits or fails as a whole, not
    // record by record.
    bd::TransacaoGuard transacao(bd::bancoDoModulo());
    ajustaSequencia();
    transacao.Commit();
}

// The work is done by a database function that the SELECT calls once per load under key 2, in
// number order. New loads must have been put there by gravaPendentes, or they are passed over.
void ImportacaoRotasBase::ajustaSequencia() {
    bd::TQuery q;
    bd::consultaNoModulo(q, QStringLiteral("SELECT \"KAVRO_VEN.PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS\"(NUMERO) "
                                           "FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 2 ORDER BY NUMERO"));
    q.ExecSQL();
}

namespace {

// A step of an accepted import that may fail on its own: what it wrote goes
// back, the import stays, and the user is told. When the engine took the
// whole transaction back with it, the import did not happen: that error
// stops the import.
template <class Etapa>
void etapaAParte(ResultadoImportacao& r, EtapaImportacao etapa, const QString& aviso, Etapa&& faz) {
    // Kept for the whole step, so the handler asks the same connection on which the savepoint was
    // set.
    const auto conexao = conexaoDoModulo();
    bd::PontoSalvamentoGuard ponto(conexao, QStringLiteral("ETAPA_IMPORTACAO"));
    try {
        faz();
        // Released only after the step has succeeded; a failure in the release is handled like one
        // in the step.
        ponto.release();
    } catch (const rtl::Exception& e) {
        // Checked before the rollback, because a savepoint does not survive the end of its
        // transaction. Rethrowing keeps the caller from going on to the commit and reporting a
        // finished import.
        if (!conexao->InTransaction()) throw;
        ponto.Rollback();
        r.naoConcluidas.push_back({etapa, aviso + e.Message()});
    }
}

}  // namespace

// Ends an accepted import. Failing to write the pending rows stops it with an exception, while the
// file and sequence steps may fail singly and are listed in naoConcluidas, with the outcome still
// Importada.
ResultadoImportacao ImportacaoRotasBase::concluiImportacao(bd::TransacaoGuard& transacao, double idRetorno,
                                                           const QByteArray& conteudo) {
    // Comes before both steps, since the sequence step reads the loads from key 2, which this call
    // fills.
    gravaPendentes();
    ResultadoImportacao r;
    r.desfecho = DesfechoImportacao::Importada;
    r.idRetorno = static_cast<qint64>(idRetorno);
    etapaAParte(r, EtapaImportacao::GravaArquivo,
                QStringLiteral("O arquivo foi importado, mas não foi possível gravar o seu conteúdo "
                               "no retorno. Ocorreu o seguinte erro: "),
                [&] { gravaArquivoRetorno(idRetorno, conteudo); });
    etapaAParte(r, EtapaImportacao::AjustaSequencia,
                QStringLiteral("O arquivo foi importado, mas não foi possível ajustar a sequência "
                               "dos pedidos nos romaneios. Ocorreu o seguinte erro: "),
                [&] { ajustaSequencia(); });
    // The single commit covers the pending rows and the steps that worked. If it throws, no result
    // is returned, so the caller does not see a success.
    transacao.Commit();
    return r;
}
