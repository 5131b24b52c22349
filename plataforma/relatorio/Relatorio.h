#pragma once
#include <QHash>
#include <QMarginsF>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

#include "plataforma/relatorio/Desenho.h"
#include "plataforma/rtl/Variant.h"

namespace relatorio {

class Faixa;
class FonteDados;
class Relatorio;

// Unit of a report's band heights and element boxes. Page margins are always
// millimetres.
enum class Unidade { Milimetro, Pixel96 };

// Something drawn at a fixed place in its band. Geometry, visibility and the
// fields of each kind may change while the report is filled, also from a
// band's before-print hook.
class Elemento {
public:
    Elemento(Faixa& faixa, QString nome);
    virtual ~Elemento();
    Elemento(const Elemento&) = delete;
    Elemento& operator=(const Elemento&) = delete;

    const QString& nome() const { return nome_; }
    Faixa& faixa() const { return *faixa_; }

    // From the band's top left corner, in the report's unit.
    double x = 0, y = 0, largura = 0, altura = 0;
    bool visivel = true;

    void setCaixa(const QRectF& caixa);
    // Drawing order inside the band: later elements cover earlier ones.
    void trazerParaFrente();
    void enviarParaTras();

private:
    Faixa* faixa_;
    QString nome_;
};

// What every text element shares: font, alignment, wrapping, growth.
class Celula : public Elemento {
public:
    using Elemento::Elemento;
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool quebraLinha = false;  // breaks lines at words to the box's width
    bool cresce = false;       // grows down, and its band with it, to show every line
    QColor fundo;              // invalid: transparent
};

// A fixed text (a caption, or a field the filling sets); "\n" separates lines.
class Texto : public Celula {
public:
    using Celula::Celula;
    QString texto;
    void setLinhas(const QStringList& linhas) { texto = linhas.join(QLatin1Char('\n')); }
    QStringList linhas() const { return texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n')); }
};

using Formato = std::function<QString(const rtl::Variant&)>;

// The value of a field of the current row.
class CampoDados : public Celula {
public:
    using Celula::Celula;
    QString campo;
    Formato formato;  // empty: the value's own text
};

// Page number, page count or the moment of printing, after a prefix.
class ValorSistema : public Celula {
public:
    enum class Tipo { NumeroPagina, PaginaDeTotal, TotalPaginas, Data, Hora, DataHora };
    using Celula::Celula;
    Tipo tipo = Tipo::NumeroPagina;
    QString prefixo;
};

// Sum or count of a field over the rows printed so far; in a group footer,
// over the group's rows.
class Total : public Celula {
public:
    enum class Operacao { Soma, Contagem };
    using Celula::Celula;
    QString campo;
    Operacao operacao = Operacao::Soma;
    Formato formato;
    QString prefixo;
};

// A rule: solid, it fills its box; dotted, it runs along the box's long side.
class Linha : public Elemento {
public:
    using Elemento::Elemento;
    bool pontilhada = false;
    QColor cor = Qt::black;
};

class Retangulo : public Elemento {
public:
    using Elemento::Elemento;
    double borda = 1;  // in the report's unit; 0: no frame
    QColor corBorda = Qt::black;
    QColor preenchimento;
};

// A picture stretched to its box, or at its own size (one pixel per 1/96 inch)
// from the box's top left corner.
class Imagem : public Elemento {
public:
    using Elemento::Elemento;
    QImage imagem;
    bool esticar = true;
};

enum class TipoFaixa {
    CabecalhoPagina,   // top of every page
    Titulo,            // once, on the first page, under the page header
    CabecalhoColunas,  // every page, under the page header (and the title)
    CabecalhoGrupo,    // before the first row of each group
    Detalhe,           // once per row; once in all when the report has no rows source
    RodapeGrupo,       // after the last row of each group
    Sumario,           // once, after the last row
    RodapePagina,      // bottom of every page
};

// A horizontal strip of the page, never split across pages.
class Faixa {
public:
    Faixa(Relatorio& relatorio, TipoFaixa tipo, double altura, QString nome);
    ~Faixa();
    Faixa(const Faixa&) = delete;
    Faixa& operator=(const Faixa&) = delete;

    const QString& nome() const { return nome_; }
    TipoFaixa tipo() const { return tipo_; }
    Relatorio& relatorio() const { return *relatorio_; }

    double altura;
    bool ativa = true;
    // Runs each time the band is about to print; false leaves it out that time.
    std::function<bool(Faixa&)> antesDeImprimir;

    // A named element is found later through the report by its name, which
    // must be unique in the report; an empty name makes an anonymous element.
    template <class T>
    T& adiciona(const QString& nome, const QRectF& caixa) {
        auto novo = std::make_unique<T>(*this, nome);
        T& ref = *novo;
        ref.setCaixa(caixa);
        registra(std::move(novo));
        return ref;
    }
    Texto& adicionaTexto(const QString& nome, const QRectF& caixa, const QString& texto, const Fonte& fonte = {},
                         Alinhamento alinhamento = Alinhamento::Esquerda);
    CampoDados& adicionaCampo(const QString& nome, const QRectF& caixa, const QString& campo, const Fonte& fonte = {},
                              Alinhamento alinhamento = Alinhamento::Esquerda);
    Linha& adicionaLinha(const QString& nome, const QRectF& caixa);
    Imagem& adicionaImagem(const QString& nome, const QRectF& caixa, const QImage& imagem = {});

    const std::vector<std::unique_ptr<Elemento>>& elementos() const { return elementos_; }

private:
    friend class Elemento;
    void registra(std::unique_ptr<Elemento> elemento);
    void move(const Elemento& elemento, bool paraFrente);

    Relatorio* relatorio_;
    TipoFaixa tipo_;
    QString nome_;
    std::vector<std::unique_ptr<Elemento>> elementos_;
};

// A band report: page setup, bands, and the rows they print. prepara() lays
// the bands out into pages (see Saida.h for where the pages go).
class Relatorio {
public:
    Relatorio();
    ~Relatorio();
    Relatorio(const Relatorio&) = delete;
    Relatorio& operator=(const Relatorio&) = delete;

    QString titulo;
    QPageSize tamanhoPagina{QPageSize::A4};
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    QMarginsF margensMm{10, 10, 10, 10};  // left, top, right, bottom
    Unidade unidade = Unidade::Milimetro;
    const FonteDados* fonteDados = nullptr;  // not owned
    QString campoGrupo;                      // groups break where this field changes
    rtl::TDateTime dataHoraImpressao;        // not set: the clock's, when prepared
    QString impressora;                      // where it prints; empty: the system's default

    Faixa& adicionaFaixa(TipoFaixa tipo, double altura, const QString& nome = {});
    const std::vector<std::unique_ptr<Faixa>>& faixas() const { return faixas_; }

    // Look-ups by name; an unknown name, or an element of another kind, is an error.
    Faixa& faixa(const QString& nome) const;
    Elemento& elemento(const QString& nome) const;
    template <class T>
    T& elemento(const QString& nome) const {
        if (auto* e = dynamic_cast<T*>(&elemento(nome))) return *e;
        throwTipoErrado(nome);
    }
    Celula& celula(const QString& nome) const { return elemento<Celula>(nome); }
    Texto& texto(const QString& nome) const { return elemento<Texto>(nome); }
    Imagem& imagem(const QString& nome) const { return elemento<Imagem>(nome); }

    // The row being printed, for the before-print hooks: -1 before the first
    // row and when there is no rows source; its values then read as Null.
    int linhaAtual() const { return linhaAtual_; }
    rtl::Variant valorCampo(const QString& campo) const;

    Documento prepara();

    // Millimetres in one unit of the report.
    double mmPorUnidade() const;

private:
    friend class Faixa;
    friend class Preparacao;
    void registraNome(Elemento& elemento);
    [[noreturn]] static void throwTipoErrado(const QString& nome);

    std::vector<std::unique_ptr<Faixa>> faixas_;
    QHash<QString, Elemento*> elementos_;
    int linhaAtual_ = -1;
};

// The width, in millimetres, of one line of text in the font, as the pages
// measure it when they are laid out: what a box needs so nothing is clipped.
double larguraTextoMm(const QString& texto, const Fonte& fonte);

}  // namespace relatorio
