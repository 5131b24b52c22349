#pragma once
// The data of a SOAP contract, described by tables instead of code per field:
// a contract names its XML type, namespace, base and fields in order (name,
// type, nillable, the contract of a nested object or of a list's items). An
// object of a contract holds one value per field, its base's first, each
// with its presence: absent (never assigned, not written), nil, or a value.
// The contract classes of a service derive from ObjetoSoap and declare their
// typed accessors with the macros at the end, over the same table.
#include <QDateTime>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

#include "plataforma/rtl/Excecoes.h"

namespace rede::soap {

// `xml`: an element of another vocabulary carried whole as its XML text (a
// message that travels inside the SOAP body with its own namespace and
// attributes). The field's name is the element's; written as it stands,
// read back as the text of the element received.
enum class Tipo { texto, curto, inteiro, longo, octeto, booleano, duplo, dataHora, decimal, contrato, lista, xml };

class ObjetoSoap;
struct DescritorContrato;
using RefContrato = const DescritorContrato& (*)();
using FabricaContrato = std::unique_ptr<ObjetoSoap> (*)();

struct DescritorCampo {
    DescritorCampo(QString n, Tipo t, bool nulo = false, RefContrato c = nullptr, QString item = {})
        : nome(std::move(n)), tipo(t), anulavel(nulo), contrato(c), nomeItem(std::move(item)) {}

    QString nome;
    Tipo tipo;
    bool anulavel = false;           // texts, contracts and lists always are
    RefContrato contrato = nullptr;  // of a nested object, or of a list's items
    QString nomeItem;                // a list item's element; the item contract's name when empty
};

struct DescritorContrato {
    DescritorContrato(QString nome, QString espacoNomes, RefContrato base, std::vector<DescritorCampo> campos,
                      FabricaContrato cria);

    QString nome;  // the XML type name
    QString espacoNomes;
    RefContrato base;
    std::vector<DescritorCampo> campos;  // its own, in order
    FabricaContrato cria;

    struct CampoAbsoluto {
        const DescritorCampo* campo;
        const DescritorContrato* dono;  // the contract that declares it: its namespace qualifies the element
    };
    const std::vector<CampoAbsoluto>& todos() const { return todos_; }  // base fields first
    int indice(const QString& nomeCampo) const;                         // among todos(); -1 when none
    QString nomeItem(const DescritorCampo& lista) const;

private:
    std::vector<CampoAbsoluto> todos_;
};

// An xs:decimal kept as written ("1234.50" stays "1234.50").
class Decimal {
public:
    Decimal() = default;
    explicit Decimal(const QString& texto);  // rtl::EConvertError when not a decimal
    const QString& texto() const { return texto_; }
    bool operator==(const Decimal& o) const { return texto_ == o.texto_; }

private:
    QString texto_ = QStringLiteral("0");
};

enum class Presenca { ausente, nulo, definido };

using Lista = std::vector<std::shared_ptr<ObjetoSoap>>;

struct ValorCampo {
    Presenca presenca = Presenca::ausente;
    // Integers of every width as qint64; decimals as their text.
    std::variant<std::monostate, QString, qint64, bool, double, QDateTime, std::shared_ptr<ObjetoSoap>, Lista> valor;
};

class ObjetoSoap {
public:
    explicit ObjetoSoap(const DescritorContrato& descritor);
    virtual ~ObjetoSoap();
    ObjetoSoap(const ObjetoSoap&) = delete;
    ObjetoSoap& operator=(const ObjetoSoap&) = delete;

    const DescritorContrato& descritor() const { return *descritor_; }
    const ValorCampo& valor(int indice) const { return valores_.at(size_t(indice)); }

    void defineTexto(int indice, const QString& v);
    void defineInteiro(int indice, qint64 v);  // checked against the field's width
    void defineBooleano(int indice, bool v);
    void defineDuplo(int indice, double v);
    void defineDataHora(int indice, const QDateTime& v);
    void defineDecimal(int indice, const Decimal& v);
    void defineObjeto(int indice, std::shared_ptr<ObjetoSoap> v);
    void defineLista(int indice, Lista v);
    void defineXml(int indice, const QString& v);
    void anula(int indice);  // nil; refused for a field that is not nillable
    void limpa(int indice);  // back to absent

    bool definido(int indice) const { return valor(indice).presenca != Presenca::ausente; }
    bool nulo(int indice) const { return valor(indice).presenca == Presenca::nulo; }
    QString texto(int indice) const;
    qint64 inteiro(int indice) const;
    bool booleano(int indice) const;
    double duplo(int indice) const;
    QDateTime dataHora(int indice) const;
    Decimal decimal(int indice) const;
    ObjetoSoap* objeto(int indice) const;
    const Lista& lista(int indice) const;

    // Field by field, presence included, nested objects and lists deeply.
    bool igual(const ObjetoSoap& outro) const;

private:
    ValorCampo& escreve(int indice, Tipo esperado);

    const DescritorContrato* descritor_;
    std::vector<ValorCampo> valores_;
};

// A pointer to an object someone else owns, for the length of one call.
std::shared_ptr<ObjetoSoap> semPosse(const ObjetoSoap& objeto);

// Typed accessors of a contract class over its table: Nome(), setNome(v),
// Nome_Specified(), Nome_Nil(), setNome_Nil(). The class defines
// `static const rede::soap::DescritorContrato& descritorClasse()`.
#define KAVRO_SOAP_INDICE_(Nome)                                              \
    static int indice_##Nome() {                                              \
        static const int i = descritorClasse().indice(QStringLiteral(#Nome)); \
        return i;                                                             \
    }

#define KAVRO_SOAP_PRESENCA_(Nome)                                      \
    bool Nome##_Specified() const { return definido(indice_##Nome()); } \
    bool Nome##_Nil() const { return nulo(indice_##Nome()); }           \
    void set##Nome##_Nil() { anula(indice_##Nome()); }

#define KAVRO_SOAP_TEXTO(Nome)                                            \
    KAVRO_SOAP_INDICE_(Nome)                                              \
    QString Nome() const { return texto(indice_##Nome()); }               \
    void set##Nome(const QString& v) { defineTexto(indice_##Nome(), v); } \
    KAVRO_SOAP_PRESENCA_(Nome)

#define KAVRO_SOAP_INTEIRO(TipoC, Nome)                            \
    KAVRO_SOAP_INDICE_(Nome)                                       \
    TipoC Nome() const { return TipoC(inteiro(indice_##Nome())); } \
    void set##Nome(TipoC v) { defineInteiro(indice_##Nome(), v); } \
    KAVRO_SOAP_PRESENCA_(Nome)

#define KAVRO_SOAP_VALOR(TipoC, Leitura, Escrita, Nome)             \
    KAVRO_SOAP_INDICE_(Nome)                                        \
    TipoC Nome() const { return Leitura(indice_##Nome()); }         \
    void set##Nome(const TipoC& v) { Escrita(indice_##Nome(), v); } \
    KAVRO_SOAP_PRESENCA_(Nome)

#define KAVRO_SOAP_BOOLEANO(Nome) KAVRO_SOAP_VALOR(bool, booleano, defineBooleano, Nome)
#define KAVRO_SOAP_DUPLO(Nome) KAVRO_SOAP_VALOR(double, duplo, defineDuplo, Nome)
#define KAVRO_SOAP_DATAHORA(Nome) KAVRO_SOAP_VALOR(QDateTime, dataHora, defineDataHora, Nome)
#define KAVRO_SOAP_DECIMAL(Nome) KAVRO_SOAP_VALOR(rede::soap::Decimal, decimal, defineDecimal, Nome)

#define KAVRO_SOAP_CONTRATO(Classe, Nome)                                                      \
    KAVRO_SOAP_INDICE_(Nome)                                                                   \
    Classe* Nome() const { return static_cast<Classe*>(objeto(indice_##Nome())); }             \
    void set##Nome(std::unique_ptr<Classe> v) { defineObjeto(indice_##Nome(), std::move(v)); } \
    KAVRO_SOAP_PRESENCA_(Nome)

#define KAVRO_SOAP_LISTA(Classe, Nome)                                                                     \
    KAVRO_SOAP_INDICE_(Nome)                                                                               \
    std::vector<Classe*> Nome() const {                                                                    \
        std::vector<Classe*> itens;                                                                        \
        for (const auto& item : lista(indice_##Nome())) itens.push_back(static_cast<Classe*>(item.get())); \
        return itens;                                                                                      \
    }                                                                                                      \
    void set##Nome(std::vector<std::unique_ptr<Classe>> v) {                                               \
        rede::soap::Lista itens;                                                                           \
        for (auto& item : v) itens.push_back(std::move(item));                                             \
        defineLista(indice_##Nome(), std::move(itens));                                                    \
    }                                                                                                      \
    KAVRO_SOAP_PRESENCA_(Nome)

}  // namespace rede::soap
