#include "roteirizacao/ImportadorPathFind.h"

#include <optional>
#include <vector>

#include "base/U_RotinasBD.h"
#include "base/U_RotinasTexto.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/CamposResposta.h"
#include "roteirizacao/RespostaPathFind.h"

using namespace roteirizacao;

namespace {

rtl::Variant valorOuNulo(const bd::TQuery& q, int campoIndice) {
    return q.IsEmpty() ? rtl::Variant::Null() : q.Fields(campoIndice).AsVariant();
}

// Only a place whose coordinates the record changes is written: a planner
// sends the same ones import after import, and a row rewritten unchanged
// would bring the clients' file into every import's commit.
const QString COORDENADAS_MUDAM = QStringLiteral(
    "(COALESCE(?1, LATITUDE) IS DISTINCT FROM LATITUDE OR COALESCE(?2, LONGITUDE) IS DISTINCT FROM LONGITUDE)");

}  // namespace

struct ImportadorPathFind::InstrucoesPathFind {
    explicit InstrucoesPathFind(const std::shared_ptr<bd::Conexao>& c)
        : coordenadasLocal(c, QStringLiteral("UPDATE KAVRO_FIN.LOCAL_ENTREGA SET LATITUDE = COALESCE(?1, LATITUDE), "
                                             "LONGITUDE = COALESCE(?2, LONGITUDE) WHERE SEQUENCIAL_LOCAL_ENTREGA = ?3 "
                                             "AND ") +
                                  COORDENADAS_MUDAM),
          coordenadasCliente(c, QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET LATITUDE = COALESCE(?1, LATITUDE), "
                                               "LONGITUDE = COALESCE(?2, LONGITUDE) WHERE CODIGO_CLIENTE = ?3 AND ") +
                                    COORDENADAS_MUDAM),
          // The tolls of the import, one row per route (kavro_linhas): C0 load
          // record, C1 vehicle, C2 distance, C3 the day, C4 deliveries, C5 date
          // and time, C6 toll. A route's trip record is the one of its load
          // record, when it has one already (the first by key).
          alteraLancamentos(
              c, QStringLiteral("UPDATE KAVRO_FRO.LANCAMENTO_DESPESA SET CODIGO_EQUIPAMENTO = P.C1, KM_INICIAL = 0, "
                                "KM_FINAL = P.C2, DATA_FINAL_VIAGEM = P.C3, QUANTIDADE_ENTREGA = P.C4 "
                                "FROM kavro_linhas(?1) AS P WHERE LANCAMENTO_DESPESA.SEQUENCIAL_ROMANEIO = P.C0")),
          insereLancamentos(
              c,
              QStringLiteral("INSERT INTO KAVRO_FRO.LANCAMENTO_DESPESA (SEQUENCIAL_CONTROLE, CODIGO_EQUIPAMENTO, "
                             "CODIGO_PROPRIETARIO, DATA_VIAGEM, DATA_FINAL_VIAGEM, QUANTIDADE_ENTREGA, KM_INICIAL, "
                             "KM_FINAL, SEQUENCIAL_ROMANEIO, ID_CATEGORIA_VIAGEM) "
                             "SELECT NEXTVAL('KAVRO_FRO.SQ_LANCAMENTO_DESPESA'), P.C1, (SELECT E.CODIGO_PROPRIETARIO "
                             "FROM KAVRO_FRO.EQUIPAMENTO E WHERE E.CODIGO_EQUIPAMENTO = P.C1), P.C3, P.C3, P.C4, 0, "
                             "P.C2, P.C0, ?2 FROM kavro_linhas(?1) AS P WHERE NOT EXISTS (SELECT 1 FROM "
                             "KAVRO_FRO.LANCAMENTO_DESPESA L WHERE L.SEQUENCIAL_ROMANEIO = P.C0)")),
          alteraItens(c,
                      QStringLiteral(
                          "UPDATE KAVRO_FRO.ITEM_LANCAMENTO_DESPESA SET DATA_OCORRENCIA = P.C5, VALOR_DESPESA = P.C6, "
                          "ID_GRUPO_DESPESA = ?3, ORIGEM = 'A', CODIGO_FORNECEDOR = ?4, SITUACAO_APROVACAO = ?5 "
                          "FROM (SELECT C5, C6, (SELECT MIN(L.SEQUENCIAL_CONTROLE) FROM KAVRO_FRO.LANCAMENTO_DESPESA L "
                          "WHERE L.SEQUENCIAL_ROMANEIO = C0) AS CONTROLE FROM kavro_linhas(?1)) AS P "
                          "WHERE ITEM_LANCAMENTO_DESPESA.SEQUENCIAL_CONTROLE = P.CONTROLE "
                          "AND ITEM_LANCAMENTO_DESPESA.SEQUENCIAL_TIPO_DESPESA = ?2")),
          insereItens(c,
                      QStringLiteral(
                          "INSERT INTO KAVRO_FRO.ITEM_LANCAMENTO_DESPESA (SEQUENCIAL_ITEM, SEQUENCIAL_CONTROLE, "
                          "SEQUENCIAL_TIPO_DESPESA, DATA_OCORRENCIA, VALOR_DESPESA, ID_GRUPO_DESPESA, ORIGEM, "
                          "CODIGO_FORNECEDOR, SITUACAO_APROVACAO, DATA_CRIACAO, USUARIO_CRIACAO) "
                          "SELECT NEXTVAL('KAVRO_FRO.SQ_ITEM_LANCAMENTO_DESPESA'), P.CONTROLE, ?2, P.C5, P.C6, ?3, "
                          "'A', ?4, ?5, (SELECT SYSDATE FROM DUAL), (SELECT USER FROM DUAL) "
                          "FROM (SELECT C5, C6, (SELECT MIN(L.SEQUENCIAL_CONTROLE) FROM KAVRO_FRO.LANCAMENTO_DESPESA L "
                          "WHERE L.SEQUENCIAL_ROMANEIO = C0) AS CONTROLE FROM kavro_linhas(?1)) AS P "
                          "WHERE NOT EXISTS (SELECT 1 FROM KAVRO_FRO.ITEM_LANCAMENTO_DESPESA I "
                          "WHERE I.SEQUENCIAL_CONTROLE = P.CONTROLE AND I.SEQUENCIAL_TIPO_DESPESA = ?2)")) {}

    bd::Instrucao coordenadasLocal, coordenadasCliente;
    bd::Instrucao alteraLancamentos, insereLancamentos, alteraItens, insereItens;

    // What this import last wrote into a place's coordinates (a client by its
    // code, a delivery location by its key made negative): the same texts
    // again change nothing.
    QHash<qint64, std::pair<QString, QString>> coordenadasGravadas;

    // The toll's settings, the same for every route of the import.
    bool pedagioLido = false;
    rtl::Variant idCategoria, grupo, fornecedor;
    bool necessitaAprovacao = false, temFornecedor = false;
    // The tolls that passed their checks, written together before the
    // import decides (gravaPedagios); the first route's plate names a failure.
    bd::LinhasMemoria pedagios{7};
    double primeiroRomaneio = 0;
    QString primeiraPlaca;
};

// The keys are whole numbers; the checks and the writes the import shares
// take them as the numbers their routines are declared with.
struct ImportadorPathFind::Estado {
    int linha = 0;  // of the record being read, from 1
    qint64 empresa = 0;
    bool monitorada = false;
    bool atualizaCoordenadas = false;
    qint64 idRetorno = 0;
    qint64 romaneio = 0;
    QString placa;  // the header's: the checks record it
    int veiculo = 0;
    QString idRouteEsperado;
    int recusados = 0;
    bool idRouteDiferente = false;
    // The routes' load-record keys, drawn together in the order of the
    // headers: one statement instead of one a route.
    std::vector<qint64> chavesRomaneio;
    size_t proximoRomaneio = 0;
    // The server's date of the tolls, read at the first one: the import is
    // one transaction, and its load records all take one date too.
    std::optional<rtl::TDateTime> dataPedagios;
};

ImportadorPathFind::ImportadorPathFind() = default;
ImportadorPathFind::~ImportadorPathFind() = default;

QString ImportadorPathFind::normalizaPlaca(const QString& placa) const {
    return TrocaCaractere(placa.trimmed(), u'-', u' ');
}

ResultadoImportacao ImportadorPathFind::importa(const QString& caminho, qint64 codigoEmpresa, bool monitorada) {
    const int empresa = static_cast<int>(codigoEmpresa);
    // Numbers of the answer are read with a point; however the import ends,
    // the module is left with a decimal comma, whatever it had before.
    const rtl::SeparadorDecimalTemporario separador(u'.', u',');
    ProgressoRotas andamento(progresso);
    try {
        iniciaImportacao();

        const QByteArray conteudo = leArquivoResposta(caminho);
        // Each line is decoded when it is read, in both passes: the answer's
        // whole text is never held beside its bytes.
        QList<QByteArrayView> linhas = rtl::divideLinhasBytes(conteudo);
        const auto textoDaLinha = [&linhas](qsizetype n) { return rtl::deWindows1252(linhas[n]); };

        if (const auto recusada = recusaCabecalhoPathFind(linhas.isEmpty() ? QString() : textoDaLinha(0)))
            return recusa(DesfechoImportacao::Recusada, TipoMensagem::Informacao, *recusada);

        bd::TransacaoGuard transacao(bd::bancoDoModulo());
        instrucoesPathFind_ = std::make_unique<InstrucoesPathFind>(bd::bancoDoModulo().conexaoAtual());

        Estado e;
        e.empresa = empresa;
        e.monitorada = monitorada;
        {
            bd::ConsultaModulo qryParametros(QStringLiteral(
                "SELECT ATUALIZAR_COORDENADAS_CLIENTE FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
            qryParametros.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
            qryParametros.Open();
            e.atualizaCoordenadas = valorOuNulo(qryParametros, 0).toInt() == 1;
        }
        e.idRetorno = insereRetorno(empresa, nomeArquivoSemPasta(caminho));

        // The orders the answer names, read in one go; a number that does
        // not convert stops the import at its own line below.
        // Each line's kind is told once, for both passes.
        enum Registro : unsigned char { Branco, Cabecalho, CabecalhoPolyline, Polyline, Pedido };
        std::vector<Registro> registros(static_cast<size_t>(linhas.size()));
        QList<qint64> pedidos;
        pedidos.reserve(linhas.size());
        qsizetype rotas = 0;  // one a header
        for (qsizetype n = 0; n < linhas.size(); ++n) {
            const QString linha = textoDaLinha(n);
            Registro& r = registros[static_cast<size_t>(n)];
            if (linhaEmBranco(linha))
                r = Branco;
            else if (ehCabecalhoPathFind(linha))
                r = ehPolylinePathFind(linha) ? CabecalhoPolyline : Cabecalho;
            else if (ehPolylinePathFind(linha))
                r = Polyline;
            else
                r = Pedido;
            if (r == Cabecalho || r == CabecalhoPolyline) ++rotas;
            if (r != Pedido) continue;
            if (const auto pedido = numeroPedidoPathFind(linha, monitorada)) pedidos.append(*pedido);
        }
        andamento.inicia(rotas);
        e.chavesRomaneio = SequenciaModulo(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO")).proximasChaves(rotas);
        carregaPedidos(pedidos);

        // Blank lines (a last line break, say) carry nothing.
        for (qsizetype n = 0; n < linhas.size(); ++n) {
            const Registro r = registros[static_cast<size_t>(n)];
            if (r == Branco) continue;
            const QString linha = textoDaLinha(n);
            e.linha = static_cast<int>(n + 1);
            try {
                if (r == Cabecalho || r == CabecalhoPolyline) {
                    andamento.proximaRota();
                    leCabecalho(e, linha);
                    if (r == CabecalhoPolyline) gravaPolyline(e.romaneio, linha);
                } else if (r == Polyline) {
                    gravaPolyline(e.romaneio, linha);
                } else {
                    lePedido(e, linha);
                }
            } catch (const ECampoResposta& erro) {
                throw rtl::Exception(erroNaLinha(static_cast<int>(n + 1), erro));
            }
        }
        andamento.conclui();

        linhas = {};
        registros = {};
        pedidos = {};

        gravaPedagios(empresa);
        if (e.recusados > 0 || !inconsistencias().empty()) {
            transacao.Rollback();
            mostraInconsistencias();
            if (e.idRouteDiferente)
                return recusa(DesfechoImportacao::Recusada, TipoMensagem::Erro,
                              QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute."));
            return pedidosRecusados();
        }
        const ResultadoImportacao r = concluiImportacao(transacao, e.idRetorno, conteudo);
        instrucoesPathFind_.reset();
        return r;
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& erro) {
        return falhaNaImportacao(erro);
    }
}

void ImportadorPathFind::leCabecalho(Estado& e, QStringView linha) {
    iniciaRota();
    e.romaneio = e.chavesRomaneio[e.proximoRomaneio++];
    const CabecalhoPathFind cabecalho = leCabecalhoPathFind(linha);
    e.placa = cabecalho.placa;
    placaRota_ = e.placa;
    const double entregas = static_cast<double>(cabecalho.entregas);
    const double distancia = cabecalho.distancia;
    const double pedagio = cabecalho.pedagio;
    const auto rota = [&e] { return rotaCitada(e.placa); };
    exigeNaoNegativo(e.linha, rota, QStringLiteral("entregas"), entregas);
    exigeNaoNegativo(e.linha, rota, QStringLiteral("distância"), distancia);
    exigeNaoNegativo(e.linha, rota, QStringLiteral("pedágio"), pedagio);
    e.veiculo = codigoVeiculo(e.romaneio, e.empresa, e.placa);

    insereRomaneioDoArquivo(e.romaneio, e.empresa, e.veiculo, distancia, pedagio);

    if (Nvl(idTipoDespesaPedagio, rtl::Variant(0)).toDouble() > 0 && pedagio > 0) {
        if (!e.dataPedagios) e.dataPedagios = DataHoraServidor();
        lancaDespesaPedagio(e.romaneio, codigoVeiculo(e.romaneio, e.empresa, e.placa), e.empresa, distancia, entregas,
                            pedagio, *e.dataPedagios);
    }
}

void ImportadorPathFind::gravaPolyline(double romaneio, QStringView linha) {
    gravaPolylineRomaneio(romaneio, polylinePathFind(linha));
}

void ImportadorPathFind::lePedido(Estado& e, QStringView linha) {
    PedidoPathFind lido = lePedidoPathFind(linha, e.monitorada);
    const double pedido = static_cast<double>(lido.pedido);
    const double cliente = static_cast<double>(lido.cliente);
    const QStringView ordem = lido.ordem;
    const QStringView placaPedido = lido.placa;
    const QStringView latitude = lido.latitude;
    const QStringView longitude = lido.longitude;
    const auto citado = [&lido] { return pedidoCitado(lido.pedido); };
    if (!ordem.isEmpty())
        exigeNaoNegativo(e.linha, citado, QStringLiteral("ordem de carregamento"),
                         static_cast<double>(lido.numeroOrdem));
    exigeCoordenada(e.linha, citado, QStringLiteral("latitude"), latitude, 90);
    exigeCoordenada(e.linha, citado, QStringLiteral("longitude"), longitude, 180);
    RotaMonitoramento rota;
    if (e.monitorada) {
        rota.grava = true;
        rota.codigo = std::move(lido.codigoRota);
        rota.id = std::move(lido.idRota);
        rota.poi = std::move(lido.poiRota);
        if (e.idRouteEsperado.isEmpty()) e.idRouteEsperado = rota.id;
    }

    if (pedidoRecusado(e.romaneio, pedido, e.empresa, e.placa, e.veiculo)) {
        ++e.recusados;
        return;
    }
    if (e.monitorada && rota.id != e.idRouteEsperado) {
        ++e.recusados;
        e.idRouteDiferente = true;
        return;
    }

    // The loading order as the number its column keeps of the text.
    const rtl::Variant ordemCarregamento = ordem.isEmpty() ? rtl::Variant::Null() : rtl::Variant(lido.numeroOrdem);
    inserePedidoRetorno(e.idRetorno, e.empresa, placaPedido, ordemCarregamento, pedido);
    rota.id = e.idRouteEsperado;
    const int local = atribuiPedido(pedido, e.romaneio, rota, ordemCarregamento);
    if (e.atualizaCoordenadas) atualizaCoordenadas(local, pedido, cliente, latitude, longitude);
}

// Only the order's own delivery place, and only when the answer names the
// order's delivery client: a code of another client overwrites nothing. An
// empty coordinate keeps the stored one.
void ImportadorPathFind::atualizaCoordenadas(int localEntrega, double pedido, double cliente, QStringView latitude,
                                             QStringView longitude) {
    const qint64 codigoCliente = static_cast<qint64>(cliente);
    if (codigoCliente != clienteEntrega(pedido)) return;
    const bool local = localEntrega > 0;
    const qint64 lugar = local ? -static_cast<qint64>(localEntrega) : codigoCliente;
    auto& gravadas = instrucoesPathFind_->coordenadasGravadas;
    if (const auto it = gravadas.constFind(lugar);
        it != gravadas.cend() && it->first == latitude && it->second == longitude)
        return;
    std::pair<QString, QString> coordenadas{latitude.toString(), longitude.toString()};
    bd::Instrucao& q = local ? instrucoesPathFind_->coordenadasLocal : instrucoesPathFind_->coordenadasCliente;
    q.ligaTexto(1, coordenadas.first)
        .ligaTexto(2, coordenadas.second)
        .ligaInteiro(3, local ? localEntrega : codigoCliente)
        .executa();
    gravadas.insert(lugar, std::move(coordenadas));
}

void ImportadorPathFind::lancaDespesaPedagio(double romaneio, int veiculo, int empresa, double distancia,
                                             double entregas, double pedagio, rtl::TDateTime data) {
    const auto recusa = [&](const QString& motivo) {
        registraInconsistencia(romaneio, 0, motivo, empresa, placaRota_);
    };
    InstrucoesPathFind& i = *instrucoesPathFind_;

    // The company's settings, the expense type and the supplier do not change
    // while the import runs: read at its first toll.
    if (!i.pedagioLido) {
        bd::ConsultaModulo categoria(
            QStringLiteral("SELECT ID_CATEGORIA_VIAGEM FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
        categoria.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
        categoria.Open();
        i.idCategoria = valorOuNulo(categoria, 0);

        bd::ConsultaModulo tipo(
            QStringLiteral("SELECT ID_GRUPO_DESPESA, NECESSITA_APROVACAO FROM KAVRO_FRO.TIPO_DESPESA "
                           "WHERE SEQUENCIAL_TIPO_DESPESA = :TIPO"));
        tipo.ParamByName(QStringLiteral("TIPO")).SetValue(idTipoDespesaPedagio);
        tipo.Open();
        i.grupo = valorOuNulo(tipo, 0);
        i.necessitaAprovacao = valorOuNulo(tipo, 1).toInt() == 1;

        bd::ConsultaModulo fornecedor(
            QStringLiteral("SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F "
                           "JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE "
                           "JOIN KAVRO_FIS.EMPRESA EM ON EM.CNPJ = E.CPF_CNPJ WHERE EM.CODIGO_EMPRESA = :EMPRESA "
                           "ORDER BY F.CODIGO_FORNECEDOR"));
        fornecedor.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
        fornecedor.Open();
        i.temFornecedor = !fornecedor.IsEmpty();
        i.fornecedor = valorOuNulo(fornecedor, 0);
        i.pedagioLido = true;
    }
    if (i.idCategoria.isNullOrEmpty()) {
        recusa(QStringLiteral("Não foi configurado a Categoria de Viagem no Parametros de Vendas."));
        return;
    }
    // Without a supplier the toll has no expense item: the import is refused
    // before anything of it is written.
    if (!i.temFornecedor) {
        recusa(QStringLiteral("Não Existe nenhuma Fornecedor vinculados a Empresa."));
        return;
    }
    if (i.pedagios.vazia()) {
        i.primeiroRomaneio = romaneio;
        i.primeiraPlaca = placaRota_;
    }
    i.pedagios.linha()
        .inteiro(static_cast<qint64>(romaneio))
        .inteiro(veiculo)
        .real(distancia)
        .texto(bd::textoDataSql(data.data()))
        .real(entregas)
        .texto(bd::textoDataSql(data))
        .real(pedagio);
}

// The trip records and their toll items, for every route at once: the
// existing ones updated, the missing ones inserted with their keys drawn in
// the statement. An error is the database's message against the first route
// with a toll, and the import is refused.
void ImportadorPathFind::gravaPedagios(int empresa) {
    InstrucoesPathFind& i = *instrucoesPathFind_;
    if (i.pedagios.vazia()) return;
    try {
        i.alteraLancamentos.ligaLinhas(1, i.pedagios).executa();
        i.insereLancamentos.ligaLinhas(1, i.pedagios).liga(2, i.idCategoria).executa();
        for (bd::Instrucao* q : {&i.alteraItens, &i.insereItens})
            q->ligaLinhas(1, i.pedagios)
                .liga(2, idTipoDespesaPedagio)
                .liga(3, i.grupo)
                .liga(4, i.fornecedor)
                .ligaTexto(5, i.necessitaAprovacao ? QStringLiteral("P") : QStringLiteral("A"));
        i.alteraItens.executa();
        i.insereItens.executa();
    } catch (const bd::EDatabaseError& erro) {
        // A database that cannot store (read-only, full) fails the import
        // with its text; it is no refusal of the route.
        if (erro.falhaDoArmazenamento()) throw;
        registraInconsistencia(i.primeiroRomaneio, 0, erro.Message(), empresa, i.primeiraPlaca);
    } catch (const rtl::Exception& erro) {
        registraInconsistencia(i.primeiroRomaneio, 0, erro.Message(), empresa, i.primeiraPlaca);
    }
}
