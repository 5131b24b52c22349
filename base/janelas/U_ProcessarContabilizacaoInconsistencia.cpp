#include "base/janelas/U_ProcessarContabilizacaoInconsistencia.h"

#include <QStyle>
#include <QToolButton>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/relatorio/FonteDados.h"
#include "plataforma/relatorio/Relatorio.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Impressao.h"
#include "ui_U_ProcessarContabilizacaoInconsistencia.h"

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_ProcessarContabilizacaoInconsistencia>()) {
    ui_->setupUi(this);
    B_Imprime = ui_->B_Imprime;
    cxGridInconsistencia = ui_->cxGridInconsistencia;
    B_Imprime->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    adicionaBotao(B_Imprime);
    colocaNoConteudo(cxGridInconsistencia);

    Q_Inconsistencia.SetDatabaseName(bd::nomeBancoModulo());
    Q_Inconsistencia.SQL().Add(QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) AS DESCRICAO"));
    Q_Inconsistencia.SQL().Add(QStringLiteral("FROM KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO I"));
    Q_Inconsistencia.SQL().Add(QStringLiteral("ORDER BY I.DATA, I.ESPECIE"));

    const auto centro = Qt::AlignCenter;
    std::vector<ui::ColunaGrade> colunas{
        {.campo = QStringLiteral("CODIGO_EMPRESA"),
         .titulo = QStringLiteral("Empresa"),
         .largura = 70,
         .alinhamentoTitulo = centro,
         .resumo = ui::ResumoRodape::Contagem,
         .formatoResumo = QStringLiteral("Total:,0")},
        {.campo = QStringLiteral("DATA"), .titulo = QStringLiteral("Data"), .largura = 80, .alinhamentoTitulo = centro},
        {.campo = QStringLiteral("CHAVE"),
         .titulo = QStringLiteral("Chave"),
         .largura = 80,
         .alinhamentoTitulo = centro},
        {.campo = QStringLiteral("ESPECIE"),
         .titulo = QStringLiteral("Espécie"),
         .largura = 80,
         .alinhamentoTitulo = centro},
        {.campo = QStringLiteral("DOCUMENTO"),
         .titulo = QStringLiteral("Documento"),
         .largura = 100,
         .alinhamentoTitulo = centro},
        {.campo = QStringLiteral("DESCRICAO"),
         .titulo = QStringLiteral("Descrição"),
         .largura = 420,
         .alinhamentoTitulo = centro},
    };
    cxGridInconsistencia->defineConsulta(Q_Inconsistencia, std::move(colunas));
    cxGridInconsistencia->mostraRodape(true);
    Q_Inconsistencia.AfterOpen = [this](bd::TQuery&) { cxGridInconsistencia->atualiza(); };
    Q_Inconsistencia.AfterClose = [this](bd::TQuery&) { cxGridInconsistencia->atualiza(); };

    montaRelatorio();
    ui::conecta(B_Imprime, &QToolButton::clicked, this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    Q_Inconsistencia.AfterOpen = nullptr;
    Q_Inconsistencia.AfterClose = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    // The base form's FormCreate ran in its constructor.
    sEmpresaContabil = NomeEmpresa(EmpresaCorrente().toDouble());
    sPeriodoContabil = rtl::DateToStr(DataHoraServidor()) + QStringLiteral(" a ") + rtl::DateToStr(DataHoraServidor());
}

// A4 portrait, in millimetres inside 10 mm margins (190 mm of width).
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio() {
    using namespace relatorio;
    Relatorio = std::make_unique<relatorio::Relatorio>();
    auto& r = *Relatorio;
    r.titulo = QStringLiteral("Relação Inconsistências Contabilização");

    Fonte titulo;
    titulo.tamanho = 12;
    titulo.negrito = true;
    Fonte rotulo;
    rotulo.negrito = true;
    const Fonte normal;

    Faixa& cabecalho = r.adicionaFaixa(TipoFaixa::CabecalhoPagina, 29, QStringLiteral("Cabecalho"));
    cabecalho.adicionaTexto(QStringLiteral("pplbTitulo"), QRectF(0, 0, 190, 7),
                            QStringLiteral("Relação Inconsistências Contabilização"), titulo, Alinhamento::Centro);
    cabecalho.adicionaTexto({}, QRectF(0, 9, 18, 5), QStringLiteral("Empresa:"), rotulo);
    cabecalho.adicionaTexto(QStringLiteral("pplbEmpresa"), QRectF(19, 9, 150, 5), {}, normal);
    cabecalho.adicionaTexto({}, QRectF(0, 15, 18, 5), QStringLiteral("Período:"), rotulo);
    cabecalho.adicionaTexto(QStringLiteral("pplbPeriodo"), QRectF(19, 15, 150, 5), {}, normal);
    cabecalho.adicionaLinha({}, QRectF(0, 21.5, 190, 0.3));
    struct Coluna {
        const char* titulo;
        const char* campo;
        double x, largura;
        Alinhamento alinhamento;
    };
    const Coluna colunas[] = {
        {"Empresa", "CODIGO_EMPRESA", 0, 16, Alinhamento::Direita},
        {"Data", "DATA", 18, 20, Alinhamento::Esquerda},
        {"Chave", "CHAVE", 39, 18, Alinhamento::Direita},
        {"Espécie", "ESPECIE", 59, 20, Alinhamento::Esquerda},
        {"Documento", "DOCUMENTO", 80, 26, Alinhamento::Esquerda},
        {"Descrição", "DESCRICAO_ERRO", 107, 83, Alinhamento::Esquerda},
    };
    Faixa& detalhe = r.adicionaFaixa(TipoFaixa::Detalhe, 5, QStringLiteral("Detalhe"));
    for (const Coluna& c : colunas) {
        cabecalho.adicionaTexto({}, QRectF(c.x, 23, c.largura, 5), QString::fromUtf8(c.titulo), rotulo, c.alinhamento);
        auto& campo = detalhe.adicionaCampo({}, QRectF(c.x, 0.5, c.largura, 4), QString::fromLatin1(c.campo), normal,
                                            c.alinhamento);
        if (QLatin1String(c.campo) == QLatin1String("DATA"))
            campo.formato = [](const rtl::Variant& v) {
                return v.isNullOrEmpty() ? QString() : rtl::DateToStr(v.toDateTime());
            };
        if (QLatin1String(c.campo) == QLatin1String("DESCRICAO_ERRO")) {
            campo.quebraLinha = true;  // the whole text, as a growing memo
            campo.cresce = true;
        }
    }
    cabecalho.adicionaLinha({}, QRectF(0, 28.5, 190, 0.3));
    cabecalho.antesDeImprimir = [this](Faixa&) { return RelatorioBeforePrint(); };

    Faixa& sumario = r.adicionaFaixa(TipoFaixa::Sumario, 7, QStringLiteral("Sumario"));
    sumario.adicionaLinha({}, QRectF(0, 0.5, 190, 0.3));
    auto& total = sumario.adiciona<Total>(QStringLiteral("pplbTotal"), QRectF(0, 1.5, 60, 5));
    total.campo = QStringLiteral("CODIGO_EMPRESA");
    total.operacao = Total::Operacao::Contagem;
    total.fonte = rotulo;
    total.formato = [](const rtl::Variant& v) { return rtl::FormatFloat(QStringLiteral("Total:,0"), v.toDouble()); };

    Faixa& rodape = r.adicionaFaixa(TipoFaixa::RodapePagina, 8, QStringLiteral("Rodape"));
    rodape.adicionaLinha({}, QRectF(0, 0.5, 190, 0.3));
    rodape.adicionaTexto(QStringLiteral("pplbProduto"), QRectF(0, 2, 90, 4),
                         QStringLiteral("Kavro ERP - Integração Roteirização"), normal);
    auto& emissao = rodape.adiciona<ValorSistema>(QStringLiteral("pplbEmissao"), QRectF(95, 2, 50, 4));
    emissao.tipo = ValorSistema::Tipo::Data;
    emissao.prefixo = QStringLiteral("Emissão: ");
    auto& pagina = rodape.adiciona<ValorSistema>(QStringLiteral("pplbPagina"), QRectF(150, 2, 40, 4));
    pagina.tipo = ValorSistema::Tipo::NumeroPagina;
    pagina.prefixo = QStringLiteral("Pag.: ");
    pagina.alinhamento = Alinhamento::Direita;
}

bool TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    Relatorio->texto(QStringLiteral("pplbEmpresa")).texto = sEmpresaContabil;
    Relatorio->texto(QStringLiteral("pplbPeriodo")).texto = sPeriodoContabil;
    return true;
}

relatorio::Documento TF_ProcessarContabilizacaoInconsistencia::preparaRelatorio() {
    linhasRelatorio_ =
        std::make_unique<relatorio::FonteDadosLista>(relatorio::FonteDadosLista::daConsulta(Q_Inconsistencia));
    Relatorio->fonteDados = linhasRelatorio_.get();
    return Relatorio->prepara();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    // Straight to the default printer; with none installed, a clear error.
    ui::imprime(preparaRelatorio());
}
