/*
 * Runs SOAP data objects off field tables. A descriptor flattens its base's fields and its own
 * into one ordered list, and a position in that list is the index the getters and setters take.
 * Values are written through one type check that also marks the field as defined; getters fall
 * back to an empty value when nothing is stored. Presence is kept beside each value, so an
 * assigned zero stays distinct from an absent field.
 */
#include "plataforma/rede/ContratoSoap.h"

#include <QRegularExpression>
#include <limits>

namespace rede::soap {

DescritorContrato::DescritorContrato(QString n, QString ns, RefContrato b, std::vector<DescritorCampo> c,
                                     FabricaContrato f)
    : nome(std::move(n)), espacoNomes(std::move(ns)), base(b), campos(std::move(c)), cria(f) {
    // Base entries keep their own dono. With two base fields, the first own field gets index 2.
    // The entries point into campos and at this object, so a descriptor must stay where it was
    // built.
    if (base) todos_ = base().todos_;
    for (const DescritorCampo& campo : campos) todos_.push_back({&campo, this});
}

int DescritorContrato::indice(const QString& nomeCampo) const {
    for (size_t i = 0; i < todos_.size(); ++i)
        if (todos_[i].campo->nome == nomeCampo) return int(i);
    return -1;
}

// A list field without an item name must have a contract, since it is called here.
QString DescritorContrato::nomeItem(const DescritorCampo& lista) const {
    return lista.nomeItem.isEmpty() ? lista.contrato().nome : lista.nomeItem;
}

Decimal::Decimal(const QString& texto) : texto_(texto.trimmed()) {
    // Takes "-3", "1." and ".5"; refuses an empty text, "1e5" and "1,5".
    static const QRegularExpression forma(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!forma.match(texto_).hasMatch())
        throw rtl::EConvertError(QStringLiteral("\"%1\" não é um número decimal válido.").arg(texto));
}

// Aliasing an empty owner gives a pointer that never deletes, so the object must outlive every
// copy of it. Constness is dropped: a write through the pointer changes the caller's object.
std::shared_ptr<ObjetoSoap> semPosse(const ObjetoSoap& objeto) {
    return std::shared_ptr<ObjetoSoap>(std::shared_ptr<void>(), const_cast<ObjetoSoap*>(&objeto));
}

ObjetoSoap::ObjetoSoap(const DescritorContrato& descritor)
    : descritor_(&descritor), valores_(descritor.todos().size()) {}

ObjetoSoap::~ObjetoSoap() = default;

namespace {

// The types that can be nil only when their field is declared nillable.
bool escalar(Tipo t) { return t != Tipo::texto && t != Tipo::contrato && t != Tipo::lista && t != Tipo::xml; }

// An octeto takes 255 and refuses 256. Types without a narrower range pass here and are left to
// the type check in escreve.
void faixa(const DescritorCampo& campo, qint64 v) {
    qint64 minimo = std::numeric_limits<qint64>::min(), maximo = std::numeric_limits<qint64>::max();
    switch (campo.tipo) {
        case Tipo::curto:
            minimo = -32768;
            maximo = 32767;
            break;
        case Tipo::inteiro:
            minimo = std::numeric_limits<qint32>::min();
            maximo = std::numeric_limits<qint32>::max();
            break;
        case Tipo::octeto:
            minimo = 0;
            maximo = 255;
            break;
        default: break;
    }
    if (v < minimo || v > maximo)
        throw rtl::EConvertError(QStringLiteral("O valor %1 está fora da faixa do campo %2.").arg(v).arg(campo.nome));
}

bool ehInteiro(Tipo t) { return t == Tipo::curto || t == Tipo::inteiro || t == Tipo::longo || t == Tipo::octeto; }

}  // namespace

ValorCampo& ObjetoSoap::escreve(int indice, Tipo esperado) {
    const DescritorCampo& campo = *descritor_->todos().at(size_t(indice)).campo;
    // The four integer widths share one qint64 slot, so defineInteiro can ask for longo whatever
    // the field's width.
    const bool compativel = campo.tipo == esperado || (ehInteiro(campo.tipo) && ehInteiro(esperado));
    if (!compativel)
        throw rtl::Exception(QStringLiteral("O campo %1 de %2 não é desse tipo.").arg(campo.nome, descritor_->nome));
    ValorCampo& v = valores_[size_t(indice)];
    v.presenca = Presenca::definido;
    return v;
}

void ObjetoSoap::defineTexto(int i, const QString& v) { escreve(i, Tipo::texto).valor = v; }
void ObjetoSoap::defineInteiro(int i, qint64 v) {
    // Checked before escreve, so a refused number leaves the old value and presence untouched.
    faixa(*descritor_->todos().at(size_t(i)).campo, v);
    escreve(i, Tipo::longo).valor = v;
}
void ObjetoSoap::defineBooleano(int i, bool v) { escreve(i, Tipo::booleano).valor = v; }
void ObjetoSoap::defineDuplo(int i, double v) { escreve(i, Tipo::duplo).valor = v; }
void ObjetoSoap::defineDataHora(int i, const QDateTime& v) { escreve(i, Tipo::dataHora).valor = v; }
void ObjetoSoap::defineDecimal(int i, const Decimal& v) { escreve(i, Tipo::decimal).valor = v.texto(); }
void ObjetoSoap::defineObjeto(int i, std::shared_ptr<ObjetoSoap> v) {
    // A null pointer is stored as nil, so a defined object field always has an object for igual to
    // follow.
    if (!v) return anula(i);
    escreve(i, Tipo::contrato).valor = std::move(v);
}
void ObjetoSoap::defineLista(int i, Lista v) { escreve(i, Tipo::lista).valor = std::move(v); }
void ObjetoSoap::defineXml(int i, const QString& v) { escreve(i, Tipo::xml).valor = v; }

void ObjetoSoap::anula(int i) {
    const DescritorCampo& campo = *descritor_->todos().at(size_t(i)).campo;
    if (escalar(campo.tipo) && !campo.anulavel)
        throw rtl::Exception(QStringLiteral("O campo %1 de %2 não admite nulo.").arg(campo.nome, descritor_->nome));
    // The old value goes too, which releases a nested object or list this field held.
    valores_[size_t(i)] = ValorCampo{Presenca::nulo, {}};
}

void ObjetoSoap::limpa(int i) { valores_.at(size_t(i)) = ValorCampo{}; }

namespace {
// Absent, nil and differently typed values all read as the type's default; only the presence tells
// them from a real 0 or empty text.
template <class T>
T lido(const ValorCampo& v) {
    if (const T* p = std::get_if<T>(&v.valor)) return *p;
    return T{};
}
}  // namespace

QString ObjetoSoap::texto(int i) const { return lido<QString>(valor(i)); }
qint64 ObjetoSoap::inteiro(int i) const { return lido<qint64>(valor(i)); }
bool ObjetoSoap::booleano(int i) const { return lido<bool>(valor(i)); }
double ObjetoSoap::duplo(int i) const { return lido<double>(valor(i)); }
QDateTime ObjetoSoap::dataHora(int i) const { return lido<QDateTime>(valor(i)); }
Decimal ObjetoSoap::decimal(int i) const {
    const ValorCampo& v = valor(i);
    return std::holds_alternative<QString>(v.valor) ? Decimal(std::get<QString>(v.valor)) : Decimal();
}
// The field keeps ownership, so the pointer is good only while something still holds that object.
ObjetoSoap* ObjetoSoap::objeto(int i) const { return lido<std::shared_ptr<ObjetoSoap>>(valor(i)).get(); }
const Lista& ObjetoSoap::lista(int i) const {
    static const Lista vazia;
    const ValorCampo& v = valor(i);
    if (const Lista* p = std::get_if<Lista>(&v.valor)) return *p;
    return vazia;
}

// Descriptors are compared by address, so both objects must share the same descriptor instance.
bool ObjetoSoap::igual(const ObjetoSoap& outro) const {
    if (descritor_ != outro.descritor_) return false;
    for (size_t i = 0; i < valores_.size(); ++i) {
        const ValorCampo &a = valores_[i], &b = outro.valores_[i];
        // Equal variant indexes are what let the std::get calls below read the other side without
        // throwing.
        if (a.presenca != b.presenca || a.valor.index() != b.valor.index()) return false;
        if (const auto* p = std::get_if<std::shared_ptr<ObjetoSoap>>(&a.valor)) {
            if (!(*p)->igual(*std::get<std::shared_ptr<ObjetoSoap>>(b.valor))) return false;
        } else if (const auto* l = std::get_if<Lista>(&a.valor)) {
            const Lista& m = std::get<Lista>(b.valor);
            if (l->size() != m.size()) return false;
            for (size_t k = 0; k < l->size(); ++k)
                if (!(*l)[k]->igual(*m[k])) return false;
        } else if (const auto* d = std::get_if<QDateTime>(&a.valor)) {
            const QDateTime& e = std::get<QDateTime>(b.valor);
            // QDateTime equality compares instants: 12:00 at +00:00 equals 09:00 at -03:00. The
            // offset check makes those two differ.
            if (*d != e || d->offsetFromUtc() != e.offsetFromUtc()) return false;
        } else if (a.valor != b.valor) {
            return false;
        }
    }
    return true;
}

}  // namespace rede::soap
