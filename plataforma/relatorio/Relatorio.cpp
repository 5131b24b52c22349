/*
 * Builds a report's design and turns it into pages of drawings. The report owns its bands, the
 * bands own their elements, and an index by name spans all of them. prepara hands the report to a
 * Preparacao, which walks the data rows, mounts each band at its own top, then places it at the
 * current height of the page, opening a new page when it does not fit. The report's current row is
 * shared state: field cells read it, so it must be set before a band is mounted. Texts that need
 * the page count are rewritten after the last page closes.
 */
#include "plataforma/relatorio/Relatorio.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "plataforma/relatorio/FonteDados.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace relatorio {

// ---------------------------------------------------------------- elements

Elemento::Elemento(Faixa& faixa, QString nome) : faixa_(&faixa), nome_(std::move(nome)) {}
Elemento::~Elemento() = default;

void Elemento::setCaixa(const QRectF& caixa) {
    x = caixa.x();
    y = caixa.y();
    largura = caixa.width();
    altura = caixa.height();
}

void Elemento::trazerParaFrente() { faixa_->move(*this, true); }
void Elemento::enviarParaTras() { faixa_->move(*this, false); }

Faixa::Faixa(Relatorio& relatorio, TipoFaixa tipo, double altura, QString nome)
    : altura(altura), relatorio_(&relatorio), tipo_(tipo), nome_(std::move(nome)) {}
Faixa::~Faixa() = default;

void Faixa::registra(std::unique_ptr<Elemento> elemento) {
    // Registering comes first because it throws on a repeated name: the element is then destroyed
    // without having entered the band or the index.
    relatorio_->registraNome(*elemento);
    elementos_.push_back(std::move(elemento));
}

// The order of elementos_ is the order of drawing, so the last one lies on top. With a, b, c, d,
// bringing b to the front gives a, c, d, b and sending it to the back gives b, a, c, d; the others
// keep their order.
void Faixa::move(const Elemento& elemento, bool paraFrente) {
    auto it = std::find_if(elementos_.begin(), elementos_.end(), [&](const auto& e) { return e.get() == &elemento; });
    if (it == elementos_.end()) return;
    if (paraFrente)
        std::rotate(it, it + 1, elementos_.end());
    else
        std::rotate(elementos_.begin(), it, it + 1);
}

namespace {
template <class T>
T& comEstilo(T& celula, const Fonte& fonte, Alinhamento alinhamento) {
    celula.fonte = fonte;
    celula.alinhamento = alinhamento;
    return celula;
}
}  // namespace

Texto& Faixa::adicionaTexto(const QString& nome, const QRectF& caixa, const QString& texto, const Fonte& fonte,
                            Alinhamento alinhamento) {
    auto& t = comEstilo(adiciona<Texto>(nome, caixa), fonte, alinhamento);
    t.texto = texto;
    return t;
}

CampoDados& Faixa::adicionaCampo(const QString& nome, const QRectF& caixa, const QString& campo, const Fonte& fonte,
                                 Alinhamento alinhamento) {
    auto& c = comEstilo(adiciona<CampoDados>(nome, caixa), fonte, alinhamento);
    c.campo = campo;
    return c;
}

Linha& Faixa::adicionaLinha(const QString& nome, const QRectF& caixa) { return adiciona<Linha>(nome, caixa); }

Imagem& Faixa::adicionaImagem(const QString& nome, const QRectF& caixa, const QImage& imagem) {
    auto& i = adiciona<Imagem>(nome, caixa);
    i.imagem = imagem;
    return i;
}

// ------------------------------------------------------------------ report

Relatorio::Relatorio() = default;
Relatorio::~Relatorio() = default;

Faixa& Relatorio::adicionaFaixa(TipoFaixa tipo, double altura, const QString& nome) {
    if (!nome.isEmpty() &&
        std::any_of(faixas_.begin(), faixas_.end(), [&](const auto& f) { return f->nome() == nome; }))
        throw rtl::Exception(QStringLiteral("Já existe uma faixa chamada \"%1\" no relatório.").arg(nome));
    // Held by pointer, so the reference returned stays good when later bands make the list grow.
    // Bands without a name may repeat, but faixa cannot find them.
    faixas_.push_back(std::make_unique<Faixa>(*this, tipo, altura, nome));
    return *faixas_.back();
}

Faixa& Relatorio::faixa(const QString& nome) const {
    for (const auto& f : faixas_)
        if (!nome.isEmpty() && f->nome() == nome) return *f;
    throw rtl::Exception(QStringLiteral("Faixa \"%1\" não encontrada no relatório.").arg(nome));
}

Elemento& Relatorio::elemento(const QString& nome) const {
    Elemento* e = elementos_.value(nome, nullptr);
    if (!e) throw rtl::Exception(QStringLiteral("Elemento \"%1\" não encontrado no relatório.").arg(nome));
    return *e;
}

void Relatorio::throwTipoErrado(const QString& nome) {
    throw rtl::Exception(QStringLiteral("O elemento \"%1\" do relatório não é do tipo pedido.").arg(nome));
}

// The index holds plain pointers to elements the bands own. An element without a name stays out of
// it, so elemento cannot reach it.
void Relatorio::registraNome(Elemento& elemento) {
    if (elemento.nome().isEmpty()) return;
    if (elementos_.contains(elemento.nome()))
        throw rtl::Exception(QStringLiteral("Já existe um elemento chamado \"%1\" no relatório.").arg(elemento.nome()));
    elementos_.insert(elemento.nome(), &elemento);
}

rtl::Variant Relatorio::valorCampo(const QString& campo) const {
    // Without a source or a current row a field is null, which prints as empty text unless the
    // cell's formatter says otherwise.
    if (!fonteDados || linhaAtual_ < 0) return rtl::Variant::Null();
    return fonteDados->valor(linhaAtual_, campo);
}

// Positions and sizes of the design are multiplied by this: 96 pixels become 25.4 mm. Margins and
// font sizes are not, being in millimetres and points already.
double Relatorio::mmPorUnidade() const { return unidade == Unidade::Pixel96 ? 25.4 / 96.0 : 1.0; }

// ------------------------------------------------------------- preparation

namespace {

// Text is measured once, on a fine reference grid, and drawn as measured.
class Medidor {
public:
    // The one-pixel image is never painted on; it only lends its resolution to the font metrics.
    // 1200 dots per inch are 47244 dots per metre, and a line spacing of 150 dots reads as 3.175
    // mm.
    Medidor() : referencia_(1, 1, QImage::Format_RGB32) {
        referencia_.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
        referencia_.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
    }

    double alturaLinhaMm(const Fonte& fonte) const {
        return QFontMetricsF(fonteQt(fonte), &referencia_).lineSpacing() * 25.4 / Dpi;
    }

    double larguraMm(const QString& texto, const Fonte& fonte) const {
        return QFontMetricsF(fonteQt(fonte), &referencia_).horizontalAdvance(texto) * 25.4 / Dpi;
    }

    // Empty text gives no line at all, so it takes no height, while an empty paragraph inside a
    // text keeps its blank line: "a\n\nb" gives three. Without wrapping, the text is split at its
    // line breaks only and may run wider than the box.
    QStringList linhas(const QString& texto, const Fonte& fonte, double larguraMm, bool quebra) const {
        if (texto.isEmpty()) return {};
        const QStringList paragrafos = texto.split(QLatin1Char('\n'));
        if (!quebra) return paragrafos;
        QStringList resultado;
        const QFont f = fonteQt(fonte);
        const double largura = larguraMm / 25.4 * Dpi;
        for (const QString& paragrafo : paragrafos) {
            if (paragrafo.isEmpty()) {
                resultado << QString();
                continue;
            }
            QTextLayout layout(paragrafo, f, &referencia_);
            QTextOption opcao;
            // A single word wider than the box is broken inside itself instead of running past the
            // edge.
            opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opcao);
            layout.beginLayout();
            for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
                // The width must be set before the line's start and length are read, since it
                // decides how much text the line takes. Trailing spaces are then dropped, so they
                // do not push centred or right-aligned text aside.
                linha.setLineWidth(largura);
                QString parte = paragrafo.mid(linha.textStart(), linha.textLength());
                while (!parte.isEmpty() && parte.back().isSpace()) parte.chop(1);
                resultado << parte;
            }
            layout.endLayout();
        }
        return resultado;
    }

private:
    static constexpr double Dpi = 1200;
    QImage referencia_;
};

// Sum of a field, exact for integers and money; floating point once any
// floating value appears.
class Acumulado {
public:
    // Each call counts a row, even when the value is null, so a count is of rows and not of filled
    // fields. Integers, money and floating values go to separate sums, and text is added as a
    // floating value.
    void conta(const rtl::Variant& v, bool soma) {
        ++linhas_;
        if (!soma || v.isNullOrEmpty()) return;
        switch (v.tipo()) {
            case rtl::VarType::Currency:
                moeda_ += v.toCurrency();
                temMoeda_ = true;
                break;
            case rtl::VarType::Single:
            case rtl::VarType::Double:
            case rtl::VarType::String:
            case rtl::VarType::UString:
            case rtl::VarType::OleStr:
                real_ += v.toDouble();
                temReal_ = true;
                break;
            default: inteiro_ += v.toInt64(); break;
        }
    }

    // The widest kind seen decides the type of the sum. Integer 2 and money 1.50 give money 3.50;
    // a floating 0.25 after them makes it floating 3.75. With nothing summed the result is integer
    // 0.
    rtl::Variant resultado(Total::Operacao operacao) const {
        if (operacao == Total::Operacao::Contagem) return rtl::Variant(linhas_);
        if (temReal_) return rtl::Variant(real_ + moeda_.paraDouble() + double(inteiro_));
        // Money counts in ten-thousandths, so an integer sum of 5 enters as 50000 units.
        if (temMoeda_) return rtl::Variant(moeda_ + rtl::Currency::deUnidades(inteiro_ * 10000));
        return rtl::Variant(inteiro_);
    }

private:
    int64_t linhas_ = 0;
    int64_t inteiro_ = 0;
    rtl::Currency moeda_;
    double real_ = 0;
    bool temMoeda_ = false;
    bool temReal_ = false;
};

QString formata(const Formato& formato, const rtl::Variant& valor) {
    if (formato) return formato(valor);
    return valor.isNullOrEmpty() ? QString() : valor.toString();
}

void desloca(Desenho& d, double dx, double dy) {
    std::visit([&](auto& item) { item.caixa.translate(dx, dy); }, d);
}

}  // namespace

// One run of the layout, good for a single call of executa, which moves the document out. It keeps
// y_, the next free height on the page, between topoCorpo_, where the body starts, and limite_,
// where the footers start.
class Preparacao {
public:
    explicit Preparacao(Relatorio& r) : r_(r), k_(r.mmPorUnidade()) {
        documento_.titulo = r.titulo;
        documento_.tamanho = r.tamanhoPagina;
        documento_.orientacao = r.orientacao;
        // Taken once, so every page shows the same date and time however long the run lasts.
        quando_ = r.dataHoraImpressao.vazio() ? rtl::TDateTime::Now() : r.dataHoraImpressao;
        for (const auto& f : r.faixas())
            for (const auto& e : f->elementos())
                if (auto* t = dynamic_cast<const Total*>(e.get())) totais_.push_back(t);
    }

    Documento executa() {
        abrePagina(true);
        const FonteDados* fonte = r_.fonteDados;
        // Without a source the detail bands print once, with no current row. A source with no rows
        // prints no detail and no group, but the page bands and the summary still come out.
        const int linhas = fonte ? fonte->quantidade() : 1;
        const bool agrupa = fonte && !r_.campoGrupo.isEmpty();
        rtl::Variant grupo;
        for (int i = 0; i < linhas; ++i) {
            if (agrupa) {
                const rtl::Variant chave = fonte->valor(i, r_.campoGrupo);
                // A key is compared with the previous row's only, so the rows must come already
                // ordered by group: keys A, A, B, A make three groups, the last one a second A.
                if (i == 0 || !(chave == grupo)) {
                    if (i > 0) fechaGrupo();  // still on the group's last row
                    // Set after the old group's footer, which still reads that group's last row,
                    // and before the new header, which reads the first row of its own group.
                    r_.linhaAtual_ = i;
                    imprimeFaixas(TipoFaixa::CabecalhoGrupo);
                    grupo = chave;
                }
            }
            r_.linhaAtual_ = fonte ? i : -1;
            if (fonte)
                for (const Total* t : totais_) {
                    const bool soma = t->operacao == Total::Operacao::Soma;
                    acumulados_[t].conta(soma ? fonte->valor(i, t->campo) : rtl::Variant(), soma);
                }
            imprimeFaixas(TipoFaixa::Detalhe);
        }
        if (agrupa && linhas > 0) fechaGrupo();
        imprimeFaixas(TipoFaixa::Sumario);
        fechaPagina();
        // Waits until the last page is closed, because its footers may add texts that need the
        // count.
        resolveTotalPaginas();
        return std::move(documento_);
    }

private:
    // A band laid out at its own top: its height and drawings.
    struct Montagem {
        const Faixa* faixa = nullptr;
        double altura = 0;
        std::vector<Desenho> desenhos;
        std::vector<std::pair<size_t, const ValorSistema*>> comTotal;  // drawings waiting for the page count
    };

    // Page and drawing are kept as indexes, not pointers, since both lists still grow and may move
    // their contents in memory.
    struct Pendente {
        size_t pagina;
        size_t desenho;
        const ValorSistema* valor;
        int numero;
    };

    double alturaPagina() const { return documento_.tamanhoMm().height(); }

    void abrePagina(bool primeira) {
        // The page must exist before any band is mounted or placed: coloca writes to the last page
        // and the page number is the count of pages.
        documento_.paginas.emplace_back();
        y_ = r_.margensMm.top();
        double rodapes = 0;
        for (const auto& f : r_.faixas())
            if (f->tipo() == TipoFaixa::RodapePagina && f->ativa) rodapes += f->altura * k_;
        // The room for footers is set aside from the designed heights of the active ones: on A4
        // portrait, 297 mm less a bottom margin of 10 and a footer of 15 ends the body at 272.
        limite_ = alturaPagina() - r_.margensMm.bottom() - rodapes;
        // This list sets the order down the page, whatever order the bands were added in; among
        // bands of one type, the order added holds.
        for (TipoFaixa tipo : {TipoFaixa::CabecalhoPagina, TipoFaixa::Titulo, TipoFaixa::CabecalhoColunas}) {
            if (tipo == TipoFaixa::Titulo && !primeira) continue;
            for (const auto& f : r_.faixas())
                if (f->tipo() == tipo)
                    if (auto m = monta(*f)) y_ += coloca(*m, y_);
        }
        topoCorpo_ = y_;
    }

    void fechaPagina() {
        // Footers stack downwards from the end of the body, so they stand at the same height on a
        // page that is half empty.
        double y = limite_;
        for (const auto& f : r_.faixas())
            if (f->tipo() == TipoFaixa::RodapePagina)
                if (auto m = monta(*f)) y += coloca(*m, y);
    }

    void fechaGrupo() {
        imprimeFaixas(TipoFaixa::RodapeGrupo);
        // Only totals placed in group footers start again. It happens after they print, and also
        // when the footer is inactive or refused by its hook; totals in other bands run on through
        // the whole report.
        for (const auto& f : r_.faixas())
            if (f->tipo() == TipoFaixa::RodapeGrupo)
                for (const auto& e : f->elementos())
                    if (auto* t = dynamic_cast<const Total*>(e.get())) acumulados_.erase(t);
    }

    // Bands in the body of the page: a band that does not fit what is left
    // of the page goes whole to the next one.
    void imprimeFaixas(TipoFaixa tipo) {
        for (const auto& f : r_.faixas()) {
            if (f->tipo() != tipo) continue;
            // Mounted before the fit is tested, because growing text makes the height known only
            // then. The same mounting is placed on the next page if need be, so the band's hook
            // runs once.
            auto m = monta(*f);
            if (!m) continue;
            constexpr double folga = 1e-6;
            // With the body ending at 272, a band of 15 at height 260 would reach 275 and moves
            // on. The second test keeps a band taller than the whole body from leaving an empty
            // page behind: at the top of the body it is placed anyway. The slack lets a band that
            // fits exactly stay despite rounding.
            if (y_ + m->altura > limite_ + folga && y_ > topoCorpo_ + folga) {
                fechaPagina();
                abrePagina(false);
            }
            y_ += coloca(*m, y_);
        }
    }

    // Heights here count from the band's own top, while the left margin is already in. The result
    // is empty when the band does not print.
    std::optional<Montagem> monta(Faixa& f) {
        if (!f.ativa) return std::nullopt;
        // The hook runs before the elements and the height are read, so what it changes in the
        // band counts for this printing.
        if (f.antesDeImprimir && !f.antesDeImprimir(f)) return std::nullopt;
        Montagem m;
        m.faixa = &f;
        double crescimento = 0;
        const double esquerda = r_.margensMm.left();
        for (const auto& e : f.elementos()) {
            if (!e->visivel) continue;
            const QRectF caixa(esquerda + e->x * k_, e->y * k_, e->largura * k_, e->altura * k_);
            if (auto* c = dynamic_cast<const Celula*>(e.get())) {
                DesenhoTexto t;
                t.caixa = caixa;
                t.fonte = c->fonte;
                t.alinhamento = c->alinhamento;
                t.fundo = c->fundo;
                t.alturaLinha = medidor_.alturaLinhaMm(c->fonte);
                t.linhas = medidor_.linhas(textoDe(*c), c->fonte, caixa.width(), c->quebraLinha);
                if (c->cresce) {
                    const double necessaria = double(t.linhas.size()) * t.alturaLinha;
                    // The band grows by the largest excess among its cells, not by their sum, and
                    // the elements below do not move. Three lines of 3.5 mm in a 4 mm cell need
                    // 10.5, so a band of 5 mm becomes 11.5.
                    if (necessaria > caixa.height()) {
                        crescimento = std::max(crescimento, necessaria - caixa.height());
                        t.caixa.setHeight(necessaria);
                    }
                }
                // Noted before the drawing is added, so the list's present size is the index it
                // will get.
                if (auto* v = dynamic_cast<const ValorSistema*>(c); v && precisaTotal(v->tipo))
                    m.comTotal.emplace_back(m.desenhos.size(), v);
                m.desenhos.emplace_back(std::move(t));
            } else if (auto* l = dynamic_cast<const Linha*>(e.get())) {
                m.desenhos.emplace_back(DesenhoLinha{caixa, l->pontilhada, l->cor});
            } else if (auto* q = dynamic_cast<const Retangulo*>(e.get())) {
                m.desenhos.emplace_back(DesenhoRetangulo{caixa, q->borda * k_, q->corBorda, q->preenchimento});
            } else if (auto* i = dynamic_cast<const Imagem*>(e.get())) {
                if (i->imagem.isNull()) continue;
                QRectF destino = caixa;
                // Unstretched, an image takes its own size at 96 dpi from the box's top left
                // corner, whatever the box's size: 192 pixels give 50.8 mm.
                if (!i->esticar) destino.setSize(QSizeF(i->imagem.width(), i->imagem.height()) * (25.4 / 96.0));
                m.desenhos.emplace_back(DesenhoImagem{destino, i->imagem});
            }
        }
        m.altura = f.altura * k_ + crescimento;
        return m;
    }

    // Moves the drawings out, so a mounting can be placed only once. The height goes back to the
    // caller, which advances its own position: y_ in the body, a local one in the footers.
    double coloca(Montagem& m, double topo) {
        Pagina& pagina = documento_.paginas.back();
        const size_t inicio = pagina.desenhos.size();
        if (m.faixa && !m.faixa->nome().isEmpty())
            documento_.faixas.push_back({m.faixa->nome(), numeroPagina() - 1, topo, m.altura});
        for (Desenho& d : m.desenhos) {
            desloca(d, 0, topo);
            pagina.desenhos.push_back(std::move(d));
        }
        for (const auto& [indice, valor] : m.comTotal)
            pendentes_.push_back({documento_.paginas.size() - 1, inicio + indice, valor, numeroPagina()});
        return m.altura;
    }

    int numeroPagina() const { return int(documento_.paginas.size()); }

    static bool precisaTotal(ValorSistema::Tipo tipo) {
        return tipo == ValorSistema::Tipo::PaginaDeTotal || tipo == ValorSistema::Tipo::TotalPaginas;
    }

    QString textoSistema(const ValorSistema& v, int pagina, int total) const {
        switch (v.tipo) {
            case ValorSistema::Tipo::NumeroPagina: return v.prefixo + QString::number(pagina);
            case ValorSistema::Tipo::PaginaDeTotal:
                return v.prefixo + QStringLiteral("Página %1 de %2").arg(pagina).arg(total);
            case ValorSistema::Tipo::TotalPaginas: return v.prefixo + QString::number(total);
            case ValorSistema::Tipo::Data: return v.prefixo + rtl::DateToStr(quando_);
            case ValorSistema::Tipo::Hora: return v.prefixo + rtl::TimeToStr(quando_);
            case ValorSistema::Tipo::DataHora: return v.prefixo + rtl::DateTimeToStr(quando_);
        }
        return v.prefixo;
    }

    QString textoDe(const Celula& c) {
        if (auto* t = dynamic_cast<const Texto*>(&c)) return t->texto;
        if (auto* d = dynamic_cast<const CampoDados*>(&c)) return formata(d->formato, r_.valorCampo(d->campo));
        if (auto* t = dynamic_cast<const Total*>(&c))
            return t->prefixo + formata(t->formato, acumulados_[t].resultado(t->operacao));
        if (auto* v = dynamic_cast<const ValorSistema*>(&c))
            return textoSistema(*v, numeroPagina(), numeroPagina());  // the count is filled in at the end
        return {};
    }

    // Second pass: only now is the number of pages known.
    void resolveTotalPaginas() {
        const int total = int(documento_.paginas.size());
        for (const Pendente& p : pendentes_) {
            auto& t = std::get<DesenhoTexto>(documento_.paginas[p.pagina].desenhos[p.desenho]);
            // Only the text changes; the box and line height of the first pass stay, and the new
            // text is not wrapped again.
            t.linhas = QStringList{textoSistema(*p.valor, p.numero, total)};
        }
    }

    Relatorio& r_;
    const double k_;
    Documento documento_;
    rtl::TDateTime quando_;
    Medidor medidor_;
    std::vector<const Total*> totais_;
    std::unordered_map<const Total*, Acumulado> acumulados_;
    std::vector<Pendente> pendentes_;
    double y_ = 0;
    double limite_ = 0;
    double topoCorpo_ = 0;
};

double larguraTextoMm(const QString& texto, const Fonte& fonte) {
    // Kept between calls, so the reference image is built once.
    static const Medidor medidor;
    return medidor.larguraMm(texto, fonte);
}

Documento Relatorio::prepara() {
    // Clears the current row even when a data source or a hook throws, so valorCampo gives null
    // again once the run is over.
    struct Restaura {
        int& linha;
        ~Restaura() { linha = -1; }
    } restaura{linhaAtual_};
    return Preparacao(*this).executa();
}

}  // namespace relatorio
