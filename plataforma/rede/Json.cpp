#include "plataforma/rede/Json.h"

#include <clocale>
#include <vector>

#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace rede {

const Json& membroJson(const Json& objeto, const std::string& nome) {
    static const Json nada;
    if (!objeto.is_object()) return nada;
    const auto it = objeto.find(nome);
    return it == objeto.end() ? nada : *it;
}

std::optional<QString> textoDe(const Json& valor, Booleano booleano) {
    if (valor.is_string()) return QString::fromStdString(valor.get<std::string>());
    if (valor.is_number() || (valor.is_boolean() && booleano == Booleano::comoTexto))
        return QString::fromStdString(valor.dump());
    return std::nullopt;
}

QString textoDoMembro(const Json& objeto, const std::string& nome, Booleano booleano) {
    return textoDe(membroJson(objeto, nome), booleano).value_or(QString());
}

namespace {

// The first reading of an answer: the text checked (its nesting too) and the
// size of every object and array counted, in the order the text opens them,
// so that the second builds each at its final size at once (growing a large
// one step by step moves its members and its index over and over, and the
// memory it leaves behind is more than the allocator keeps for the next
// answer). A failure keeps the parser's message and the token it stopped in.
class Contagem : public nlohmann::detail::json_sax_acceptor<Json> {
public:
    static constexpr std::size_t PROFUNDIDADE_MAXIMA = 512;

    std::vector<std::size_t> tamanhos;
    std::string mensagem, token;

    bool null() { return elemento(); }
    bool boolean(bool) { return elemento(); }
    bool number_integer(number_integer_t) { return elemento(); }
    bool number_unsigned(number_unsigned_t) { return elemento(); }
    bool number_float(number_float_t, const string_t&) { return elemento(); }
    bool string(string_t&) { return elemento(); }
    bool binary(binary_t&) { return elemento(); }
    bool start_object(std::size_t) { return abre(false); }
    bool key(string_t&) {
        ++tamanhos[abertos_.back().first];
        return true;
    }
    bool end_object() { return fecha(); }
    bool start_array(std::size_t) { return abre(true); }
    bool end_array() { return fecha(); }
    bool parse_error(std::size_t, const std::string& ultimo, const nlohmann::detail::exception& e) {
        mensagem = e.what();
        token = ultimo;
        return false;
    }

private:
    // A value of the array open counts as its element (an object's counts by its name).
    bool elemento() {
        if (!abertos_.empty() && abertos_.back().second) ++tamanhos[abertos_.back().first];
        return true;
    }
    bool abre(bool array) {
        // Deeper than any answer of a service: writing, copying or comparing
        // such a value would recurse once per level.
        if (abertos_.size() >= PROFUNDIDADE_MAXIMA) {
            mensagem = "objetos e listas aninhados em mais de " + std::to_string(PROFUNDIDADE_MAXIMA) + " níveis";
            return false;
        }
        elemento();
        abertos_.emplace_back(tamanhos.size(), array);
        tamanhos.push_back(0);
        return true;
    }
    bool fecha() {
        abertos_.pop_back();
        return true;
    }

    std::vector<std::pair<std::size_t, bool>> abertos_;  // position in tamanhos, whether an array
};

// The value of a text that Contagem read, each container reserved at its size.
class Construcao {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Construcao(Json& raiz, const std::vector<std::size_t>& tamanhos) : raiz_(raiz), tamanhos_(tamanhos) {}

    bool null() { return poe(nullptr); }
    bool boolean(bool v) { return poe(v); }
    bool number_integer(number_integer_t v) { return poe(v); }
    bool number_unsigned(number_unsigned_t v) { return poe(v); }
    bool number_float(number_float_t v, const string_t&) { return poe(v); }
    bool string(string_t& v) { return poe(std::move(v)); }
    bool binary(binary_t& v) { return poe(std::move(v)); }
    bool start_object(std::size_t) {
        poe(Json::value_t::object);
        abertos_.back()->get_ptr<Json::object_t*>()->reserve(proximoTamanho());
        return true;
    }
    bool key(string_t& nome) {
        membro_ = &(*abertos_.back()->get_ptr<Json::object_t*>())[std::move(nome)];
        return true;
    }
    bool end_object() {
        abertos_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        poe(Json::value_t::array);
        abertos_.back()->get_ptr<Json::array_t*>()->reserve(proximoTamanho());
        return true;
    }
    bool end_array() {
        abertos_.pop_back();
        return true;
    }
    template <class Excecao>
    bool parse_error(std::size_t, const std::string&, const Excecao& e) {
        throw e;  // the same text read before: not reached
    }

private:
    // The value in its place: the root, the open array's next element or the
    // member just named. A container stays open for what follows.
    template <class V>
    bool poe(V&& valor) {
        Json* posto;
        if (abertos_.empty()) {
            raiz_ = Json(std::forward<V>(valor));
            posto = &raiz_;
        } else if (Json::array_t* array = abertos_.back()->get_ptr<Json::array_t*>()) {
            array->emplace_back(std::forward<V>(valor));
            posto = &array->back();
        } else {
            *membro_ = Json(std::forward<V>(valor));
            posto = membro_;
        }
        if (posto->is_structured()) abertos_.push_back(posto);
        return true;
    }
    std::size_t proximoTamanho() { return proximo_ < tamanhos_.size() ? tamanhos_[proximo_++] : 0; }

    Json& raiz_;
    const std::vector<std::size_t>& tamanhos_;
    std::size_t proximo_ = 0;
    std::vector<Json*> abertos_;
    Json* membro_ = nullptr;
};

// The parser's message quotes the token it stopped in, which may be a whole
// string of the answer: cut like any quoted service text.
QString mensagemCortada(const Contagem& leitura) {
    std::string mensagem = leitura.mensagem;
    const QString lido = QString::fromStdString(leitura.token);
    const QString citado = rtl::valorCitado(lido);
    if (citado != lido) {
        const std::string entreAspas = '\'' + leitura.token + '\'';
        const std::size_t onde = mensagem.find(entreAspas);
        if (onde != std::string::npos) mensagem.replace(onde, entreAspas.size(), '\'' + citado.toStdString() + '\'');
    }
    return QString::fromStdString(mensagem);
}

}  // namespace

Json leJson(const QByteArray& texto) {
    Contagem contagem;
    if (!Json::sax_parse(texto.constBegin(), texto.constEnd(), &contagem))
        throw rtl::Exception(QStringLiteral("Resposta JSON inválida: %1").arg(mensagemCortada(contagem)));
    Json valor;
    Construcao construcao(valor, contagem.tamanhos);
    Json::sax_parse(texto.constBegin(), texto.constEnd(), &construcao);
    return valor;
}

Json leJson(const QString& texto) { return leJson(texto.toUtf8()); }

QByteArray textoJson(const Json& valor) {
    const std::string s = valor.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

namespace {

// The search runs on the parser's events, which come in the order of the
// text and carry each number's own text; the whole text is still read, so a
// fault after the field makes the answer unreadable as a whole.
class BuscaCampo : public nlohmann::json_sax<Json> {
public:
    BuscaCampo(QString nome, bool arrayIlegivelFalha) : nome_(std::move(nome)), estrito_(arrayIlegivelFalha) {}

    QString resultado() const { return achado_ ? valor_ : QString(); }

    bool null() override { return escalar(QString()); }
    bool boolean(bool v) override { return escalar(v ? QStringLiteral("true") : QStringLiteral("false")); }
    bool number_integer(number_integer_t v) override { return escalar(QString::number(v)); }
    bool number_unsigned(number_unsigned_t v) override { return escalar(QString::number(v)); }
    bool number_float(number_float_t, const string_t& s) override {
        // The lexer hands its buffer over with the C locale's decimal point
        // put in for strtod; a JSON number has no other character it could be.
        QString texto = QString::fromStdString(s);
        const char ponto = *std::localeconv()->decimal_point;
        if (ponto != '.') texto.replace(QLatin1Char(ponto), QLatin1Char('.'));
        return escalar(texto);
    }
    bool string(string_t& v) override { return escalar(QString::fromStdString(v)); }
    bool binary(binary_t&) override { return escalar(QString()); }

    bool start_object(std::size_t) override {
        if (!pilha_.empty() && !pilha_.back().objeto && pilha_.back().buscando && pilha_.back().elementos == 0)
            pilha_.back().primeiroObjeto = true;
        pilha_.push_back({true, abreBusca(), 0});
        return true;
    }
    bool key(string_t& k) override {
        chave_ = QString::fromStdString(k);
        return true;
    }
    bool end_object() override {
        fecha();
        return true;
    }
    bool start_array(std::size_t) override {
        // An array is searched only as a pair's value, never inside an array.
        const bool dentroDeArray = !pilha_.empty() && !pilha_.back().objeto;
        const bool busca = abreBusca() && !dentroDeArray;
        pilha_.push_back({false, busca, 0, busca});
        return true;
    }
    bool end_array() override {
        const Nivel& nivel = pilha_.back();
        if (estrito_ && nivel.pesquisado && !nivel.primeiroObjeto && !terminou_) {
            invalido_ = true;  // an array searched that cannot be read as one of objects
            return false;
        }
        fecha();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        invalido_ = true;
        return false;
    }

    bool invalido() const { return invalido_; }

private:
    struct Nivel {
        bool objeto;
        bool buscando;  // an object searched, or an array whose first element is
        int elementos;
        bool pesquisado = false;      // an array that belonged to the search when it began
        bool primeiroObjeto = false;  // whose first element is an object
    };

    // Whether the value starting now belongs to the search.
    bool abreBusca() {
        if (terminou_) return false;
        if (pilha_.empty()) return true;  // the top level (an array is refused at its end)
        Nivel& pai = pilha_.back();
        if (!pai.buscando) return false;
        if (pai.objeto) return true;
        return pai.elementos++ == 0;  // the first element of a searched array
    }

    bool escalar(const QString& texto) {
        if (terminou_ || pilha_.empty()) return true;
        Nivel& nivel = pilha_.back();
        if (!nivel.objeto) {
            // A scalar as an array's first element: that array gives nothing.
            if (nivel.elementos++ == 0) nivel.buscando = false;
            return true;
        }
        if (nivel.buscando && chave_.trimmed().compare(nome_, Qt::CaseInsensitive) == 0) {
            achado_ = true;
            valor_ = texto;
            nivel.buscando = false;  // the first match of this object ends its search
            if (pilha_.size() == 1 || !texto.isEmpty()) terminou_ = true;
        }
        return true;
    }

    void fecha() {
        const Nivel nivel = pilha_.back();
        pilha_.pop_back();
        if (pilha_.empty()) {
            if (!nivel.objeto) topoNaoObjeto_ = true;
            return;
        }
        // An array's first element that was an array, or an object: either way
        // the array's own search ends with its first element.
        if (!pilha_.back().objeto) pilha_.back().buscando = false;
        // An empty nested match lets the outer object go on with its next pair.
        if (achado_ && valor_.isEmpty() && !terminou_) achado_ = false;
    }

    QString nome_;
    bool estrito_;
    QString chave_;
    std::vector<Nivel> pilha_;
    QString valor_;
    bool achado_ = false;
    bool terminou_ = false;
    bool invalido_ = false;

public:
    bool topoNaoObjeto_ = false;
};

}  // namespace

QString campoJson(const QByteArray& texto, const QString& nome, bool arrayIlegivelFalha) {
    BuscaCampo busca(nome.trimmed(), arrayIlegivelFalha);
    const bool ok = Json::sax_parse(texto.constBegin(), texto.constEnd(), &busca);
    if (!ok || busca.invalido() || busca.topoNaoObjeto_) return QString();
    return busca.resultado();
}

QString campoJson(const QString& texto, const QString& nome, bool arrayIlegivelFalha) {
    return campoJson(texto.toUtf8(), nome, arrayIlegivelFalha);
}

}  // namespace rede
