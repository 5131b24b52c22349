#include "roteirizacao/janelas/U_ImportacaoPathFindRotas.h"

#include <QStyle>
#include <QToolButton>

#include "base/U_ExportaGrade.h"
#include "base/U_RotinasBD.h"
#include "base/U_RotinasTexto.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "ui_U_ImportacaoPathFindRotas.h"

TF_ImportacaoPathFindRotas* F_ImportacaoPathFindRotas = nullptr;

namespace {

constexpr int TAMANHO_CABECALHO = 90;

// A field of a record by its 1-based positions, trimmed; a line shorter than
// the field gives what it has.
QString campo(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1).trimmed(); }
// The same field seen in place, for the order lines' many fields.
QStringView vistaCampo(const QString& linha, int de, int ate) {
    return QStringView(linha).mid(de - 1, ate - de + 1).trimmed();
}

// A number field: whole numbers read directly, anything else (or an error)
// as the run-time conversion gives it.
double numero(const QString& linha, int de, int ate) {
    const QStringView texto = vistaCampo(linha, de, ate);
    // Plain digits, what the router writes, added up on the spot.
    if (!texto.isEmpty() && texto.size() <= 15) {
        qint64 n = 0;
        qsizetype i = 0;
        for (; i < texto.size() && texto[i] >= u'0' && texto[i] <= u'9'; ++i) n = n * 10 + (texto[i].unicode() - u'0');
        if (i == texto.size()) return static_cast<double>(n);
    }
    bool inteiro = false;
    const qint64 n = texto.toLongLong(&inteiro);
    return inteiro ? static_cast<double>(n) : rtl::StrToFloat(texto.toString());
}

bool ehCabecalho(const QString& linha) { return vistaCampo(linha, 1, 7) == QLatin1String("HEADER"); }
bool ehPolyline(const QString& linha) { return QStringView(linha).left(16).contains(QLatin1String("POLY")); }

// The order record's fields in each layout (1-based, inclusive).
struct LayoutPedido {
    int ordemDe, ordemAte, clienteDe, clienteAte, pedidoDe, pedidoAte, latDe, latAte, lonDe, lonAte, placaDe, placaAte;
};
constexpr LayoutPedido CLASSICO{17, 19, 20, 34, 44, 58, 62, 71, 73, 82, 8, 15};
constexpr LayoutPedido MONITORADO{44, 46, 47, 61, 71, 85, 105, 114, 116, 125, 35, 42};

rtl::Variant valorOuNulo(const bd::TQuery& q, int campoIndice) {
    return q.IsEmpty() ? rtl::Variant::Null() : q.Fields(campoIndice).AsVariant();
}

}  // namespace

struct TF_ImportacaoPathFindRotas::Instrucoes {
    explicit Instrucoes(const std::shared_ptr<bd::Conexao>& c)
        : coordenadasLocal(c, QStringLiteral("UPDATE KAVRO_FIN.LOCAL_ENTREGA SET LATITUDE = COALESCE(?1, LATITUDE), "
                                             "LONGITUDE = COALESCE(?2, LONGITUDE) WHERE SEQUENCIAL_LOCAL_ENTREGA = ?3")),
          coordenadasCliente(c, QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET LATITUDE = COALESCE(?1, LATITUDE), "
                                               "LONGITUDE = COALESCE(?2, LONGITUDE) WHERE CODIGO_CLIENTE = ?3")),
          // The tolls of the import, one row per route (kavro_linhas): C0 load
          // record, C1 vehicle, C2 distance, C3 the day, C4 deliveries, C5 date
          // and time, C6 toll. A route's trip record is the one of its load
          // record, when it has one already (the first by key).
          alteraLancamentos(c, QStringLiteral(
                                   "UPDATE KAVRO_FRO.LANCAMENTO_DESPESA SET CODIGO_EQUIPAMENTO = P.C1, KM_INICIAL = 0, "
                                   "KM_FINAL = P.C2, DATA_FINAL_VIAGEM = P.C3, QUANTIDADE_ENTREGA = P.C4 "
                                   "FROM kavro_linhas(?1) AS P WHERE LANCAMENTO_DESPESA.SEQUENCIAL_ROMANEIO = P.C0")),
          insereLancamentos(c, QStringLiteral(
                                   "INSERT INTO KAVRO_FRO.LANCAMENTO_DESPESA (SEQUENCIAL_CONTROLE, CODIGO_EQUIPAMENTO, "
                                   "CODIGO_PROPRIETARIO, DATA_VIAGEM, DATA_FINAL_VIAGEM, QUANTIDADE_ENTREGA, KM_INICIAL, "
                                   "KM_FINAL, SEQUENCIAL_ROMANEIO, ID_CATEGORIA_VIAGEM) "
                                   "SELECT NEXTVAL('KAVRO_FRO.SQ_LANCAMENTO_DESPESA'), P.C1, (SELECT E.CODIGO_PROPRIETARIO "
                                   "FROM KAVRO_FRO.EQUIPAMENTO E WHERE E.CODIGO_EQUIPAMENTO = P.C1), P.C3, P.C3, P.C4, 0, "
                                   "P.C2, P.C0, ?2 FROM kavro_linhas(?1) AS P WHERE NOT EXISTS (SELECT 1 FROM "
                                   "KAVRO_FRO.LANCAMENTO_DESPESA L WHERE L.SEQUENCIAL_ROMANEIO = P.C0)")),
          alteraItens(c, QStringLiteral(
                             "UPDATE KAVRO_FRO.ITEM_LANCAMENTO_DESPESA SET DATA_OCORRENCIA = P.C5, VALOR_DESPESA = P.C6, "
                             "ID_GRUPO_DESPESA = ?3, ORIGEM = 'A', CODIGO_FORNECEDOR = ?4, SITUACAO_APROVACAO = ?5 "
                             "FROM (SELECT C5, C6, (SELECT MIN(L.SEQUENCIAL_CONTROLE) FROM KAVRO_FRO.LANCAMENTO_DESPESA L "
                             "WHERE L.SEQUENCIAL_ROMANEIO = C0) AS CONTROLE FROM kavro_linhas(?1)) AS P "
                             "WHERE ITEM_LANCAMENTO_DESPESA.SEQUENCIAL_CONTROLE = P.CONTROLE "
                             "AND ITEM_LANCAMENTO_DESPESA.SEQUENCIAL_TIPO_DESPESA = ?2")),
          insereItens(c, QStringLiteral(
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

struct TF_ImportacaoPathFindRotas::Estado {
    int empresa = 0;
    bool monitorada = false;
    bool atualizaCoordenadas = false;
    double idRetorno = 0;
    double romaneio = 0;
    QString placa;  // the header's: the checks record it
    int veiculo = 0;
    QString idRouteEsperado;
    int recusados = 0;
    bool idRouteDiferente = false;
};

TF_ImportacaoPathFindRotas::TF_ImportacaoPathFindRotas(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_ImportacaoPathFindRotas>()) {
    ui_->setupUi(this);
    cxGridPendentes = ui_->cxGridPendentes;
    btnExportarExcel = ui_->btnExportarExcel;
    colocaNoConteudo(ui_->pnlConteudo);

    montaGradeInconsistencias(*cxGridPendentes, *btnExportarExcel);
    ui::conecta(btnExportarExcel, &QToolButton::clicked, this, &TF_ImportacaoPathFindRotas::btnExportarExcelClick);
}

TF_ImportacaoPathFindRotas::~TF_ImportacaoPathFindRotas() = default;

void TF_ImportacaoPathFindRotas::btnExportarExcelClick() { ExportaGridExcel(*cxGridPendentes); }

// Trimmed, every "-" a blank.
QString TF_ImportacaoPathFindRotas::normalizaPlaca(const QString& placa) const {
    return TrocaCaractere(placa.trimmed(), u'-', u' ');
}

double TF_ImportacaoPathFindRotas::processaRetorno(const QString& caminho, int codigo_empresa) {
    return importa(caminho, codigo_empresa, false);
}

double TF_ImportacaoPathFindRotas::processaRetorno14_6(const QString& caminho, int codigo_empresa) {
    return importa(caminho, codigo_empresa, true);
}

double TF_ImportacaoPathFindRotas::importa(const QString& caminho, int empresa, bool monitorada) {
    // Numbers of the answer are read with a point, whatever the module uses.
    const rtl::SeparadorDecimalTemporario separador(u'.');
    try {
        iniciaImportacao();

        const QByteArray conteudo = leArquivoResposta(caminho);
        const QStringList linhas = rtl::divideLinhas(rtl::deWindows1252(conteudo));

        // An empty file has no header either.
        const QString primeira = linhas.isEmpty() ? QString() : linhas.first();
        const QString recusa = QStringLiteral("Não foi possível importar o arquivo!\n");
        if (primeira.size() != TAMANHO_CABECALHO) {
            ui::dialogos().informacao(recusa + QStringLiteral("O arquivo selecionado não é válido. "
                                                              "Cabeçalho com tamanho diferente de 90"));
            return -1;
        }
        if (!ehCabecalho(primeira)) {
            ui::dialogos().informacao(recusa + QStringLiteral("O arquivo selecionado não é um arquivo de retorno. "
                                                              "Cabeçalho não inicia como HEADER"));
            return -1;
        }

        bd::TransacaoGuard transacao(bd::BancoDoModulo());
        instrucoes_ = std::make_unique<Instrucoes>(bd::BancoDoModulo().ConexaoAtual());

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
        e.idRetorno = insereRetorno(empresa, NomeArquivoSemPasta(caminho));

        // The orders the answer names, read in one go; a number that does
        // not convert stops the import at its own line below.
        const LayoutPedido& layout = monitorada ? MONITORADO : CLASSICO;
        QList<qint64> pedidos;
        for (const QString& linha : linhas) {
            if (ehCabecalho(linha) || ehPolyline(linha)) continue;
            bool ok = false;
            const qint64 pedido = vistaCampo(linha, layout.pedidoDe, layout.pedidoAte).toLongLong(&ok);
            if (ok) pedidos.append(pedido);
        }
        carregaPedidos(pedidos);

        for (const QString& linha : linhas) {
            if (ehCabecalho(linha)) {
                leCabecalho(e, linha);
                if (ehPolyline(linha)) gravaPolyline(e.romaneio, linha);
            } else if (ehPolyline(linha)) {
                gravaPolyline(e.romaneio, linha);
            } else {
                lePedido(e, linha);
            }
        }

        gravaPedagios(empresa);
        if (e.recusados > 0 || !inconsistencias().empty()) {
            transacao.Rollback();
            mostraInconsistencias();
            if (e.idRouteDiferente) {
                ui::dialogos().erro(QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute."));
                return -1;
            }
            ui::dialogos().erro(QStringLiteral("Os pedidos listados não foram importados, existe(m) "
                                               "inconsistência(s) nos dados! Favor verique."));
            return 0;
        }
        confirmaImportacao(transacao);
        instrucoes_.reset();
        concluiImportacao(e.idRetorno, conteudo);
        return e.idRetorno;
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& erro) {
        return falhaNaImportacao(erro);
    }
}

void TF_ImportacaoPathFindRotas::leCabecalho(Estado& e, const QString& linha) {
    iniciaRota();
    e.romaneio = ProximoSequencial(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"));
    e.placa = campo(linha, 8, 15);
    placaRota_ = e.placa;
    const double entregas = rtl::StrToFloat(campo(linha, 25, 26));
    const double distancia = rtl::StrToFloat(campo(linha, 76, 83));
    const QString textoPedagio = campo(linha, 84, 90);
    const double pedagio = textoPedagio.isEmpty() ? 0 : rtl::StrToFloat(textoPedagio);
    e.veiculo = codigoVeiculo(e.romaneio, e.empresa, e.placa);

    DadosRomaneio r;
    r.romaneio = e.romaneio;
    r.empresa = e.empresa;
    r.tipoTransporte = QStringLiteral("PR");
    r.frete = QStringLiteral("E");
    r.modalidadeFrete = fretePadrao.isEmpty() ? QStringLiteral("0") : fretePadrao;
    r.veiculo = e.veiculo;
    r.distancia = distancia;
    r.pedagio = rtl::Variant(pedagio);
    insereRomaneio(r);
    guardaRomaneioNovo(e.romaneio);

    if (Nvl(idTipoDespesaPedagio, rtl::Variant(0)).toDouble() > 0 && pedagio > 0)
        lancaDespesaPedagio(e.romaneio, codigoVeiculo(e.romaneio, e.empresa, e.placa), e.empresa, distancia, entregas,
                            pedagio, DataHoraServidor());
}

void TF_ImportacaoPathFindRotas::gravaPolyline(double romaneio, const QString& linha) {
    gravaPolylineRomaneio(romaneio, linha.mid(16));
}

void TF_ImportacaoPathFindRotas::lePedido(Estado& e, const QString& linha) {
    const LayoutPedido& l = e.monitorada ? MONITORADO : CLASSICO;
    const double pedido = numero(linha, l.pedidoDe, l.pedidoAte);
    const double cliente = numero(linha, l.clienteDe, l.clienteAte);
    const QStringView ordem = vistaCampo(linha, l.ordemDe, l.ordemAte);
    const QStringView placaPedido = vistaCampo(linha, l.placaDe, l.placaAte);
    const QStringView latitude = vistaCampo(linha, l.latDe, l.latAte);
    const QStringView longitude = vistaCampo(linha, l.lonDe, l.lonAte);
    RotaMonitoramento rota;
    if (e.monitorada) {
        rota.grava = true;
        rota.codigo = campo(linha, 1, 9);
        rota.id = campo(linha, 10, 34);
        rota.poi = campo(linha, 87, 101);
        if (e.idRouteEsperado.isEmpty()) e.idRouteEsperado = rota.id;
    }

    if (pedidoNaoEhEmpresaCorrente(e.romaneio, pedido, e.empresa, e.placa) ||
        pedidoTemRomaneio(e.romaneio, pedido, e.empresa, e.placa) ||
        pedidoCancelado(e.romaneio, pedido, e.empresa, e.placa)) {
        ++e.recusados;
        return;
    }
    // The route's "Veículo não cadastrado." stands for its orders.
    if (e.veiculo == 0) {
        ++e.recusados;
        return;
    }
    if (e.monitorada && rota.id != e.idRouteEsperado) {
        ++e.recusados;
        e.idRouteDiferente = true;
        return;
    }

    inserePedidoRetorno(e.idRetorno, e.empresa, placaPedido,
                        ordem.isEmpty() ? rtl::Variant::Null() : rtl::Variant(ordem.toString()), pedido);
    rota.id = e.idRouteEsperado;
    const int local = atribuiPedido(pedido, e.romaneio, rota);
    if (e.atualizaCoordenadas) atualizaCoordenadas(local, pedido, cliente, latitude, longitude);
}

// Only the order's own delivery place, and only when the answer names the
// order's delivery client: a code of another client overwrites nothing. An
// empty coordinate keeps the stored one.
void TF_ImportacaoPathFindRotas::atualizaCoordenadas(int localEntrega, double pedido, double cliente,
                                                    QStringView latitude, QStringView longitude) {
    const qint64 codigoCliente = static_cast<qint64>(cliente);
    if (codigoCliente != clienteEntrega(pedido)) return;
    const bool local = localEntrega > 0;
    const qint64 lugar = local ? -static_cast<qint64>(localEntrega) : codigoCliente;
    auto& gravadas = instrucoes_->coordenadasGravadas;
    if (const auto it = gravadas.constFind(lugar);
        it != gravadas.cend() && it->first == latitude && it->second == longitude)
        return;
    std::pair<QString, QString> coordenadas{latitude.toString(), longitude.toString()};
    bd::Instrucao& q = local ? instrucoes_->coordenadasLocal : instrucoes_->coordenadasCliente;
    q.ligaTexto(1, coordenadas.first)
        .ligaTexto(2, coordenadas.second)
        .ligaInteiro(3, local ? localEntrega : codigoCliente)
        .executa();
    gravadas.insert(lugar, std::move(coordenadas));
}

void TF_ImportacaoPathFindRotas::lancaDespesaPedagio(double romaneio, int veiculo, int empresa, double distancia,
                                                     double entregas, double pedagio, rtl::TDateTime data) {
    const auto recusa = [&](const QString& motivo) { registraInconsistencia(romaneio, 0, motivo, empresa, placaRota_); };
    Instrucoes& i = *instrucoes_;

    // The company's settings, the expense type and the supplier do not change
    // while the import runs: read at its first toll.
    if (!i.pedagioLido) {
        bd::ConsultaModulo categoria(
            QStringLiteral("SELECT ID_CATEGORIA_VIAGEM FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
        categoria.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
        categoria.Open();
        i.idCategoria = valorOuNulo(categoria, 0);

        bd::ConsultaModulo tipo(QStringLiteral("SELECT ID_GRUPO_DESPESA, NECESSITA_APROVACAO FROM KAVRO_FRO.TIPO_DESPESA "
                                     "WHERE SEQUENCIAL_TIPO_DESPESA = :TIPO"));
        tipo.ParamByName(QStringLiteral("TIPO")).SetValue(idTipoDespesaPedagio);
        tipo.Open();
        i.grupo = valorOuNulo(tipo, 0);
        i.necessitaAprovacao = valorOuNulo(tipo, 1).toInt() == 1;

        bd::ConsultaModulo fornecedor(QStringLiteral(
            "SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F "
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
        .texto(bd::TextoDataSql(data.data()))
        .real(entregas)
        .texto(bd::TextoDataSql(data))
        .real(pedagio);
}

// The trip records and their toll items, for every route at once: the
// existing ones updated, the missing ones inserted with their keys drawn in
// the statement. An error is the database's message against the first route
// with a toll, and the import is refused.
void TF_ImportacaoPathFindRotas::gravaPedagios(int empresa) {
    Instrucoes& i = *instrucoes_;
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
    } catch (const rtl::Exception& erro) {
        registraInconsistencia(i.primeiroRomaneio, 0, erro.Message(), empresa, i.primeiraPlaca);
    }
}
