#include <gmock/gmock.h>

#include "plataforma/rede/Json.h"
#include "plataforma/rtl/Excecoes.h"

namespace {

struct CasoCampo {
    const char* json;
    const char* nome;
    const char* esperado;
};

TEST(CampoJson, primeiraOcorrenciaNaOrdemDoTexto) {
    const CasoCampo casos[] = {
        CasoCampo{R"({"success": true, "data": [{"id": 7}]})", "id", "7"},
        CasoCampo{R"({"success": true, "data": [{"id": 7}]})", "success", "true"},
        // A nested object before a later top-level pair wins.
        CasoCampo{R"({"data": {"id": "interno"}, "id": "externo"})", "id", "interno"},
        CasoCampo{R"({"a": [{"b": {"id": 3}}], "id": 4})", "id", "3"},
        // An empty array, or one of scalars or arrays, does not end the search.
        CasoCampo{R"({"data": [], "id": 5})", "id", "5"},
        CasoCampo{R"({"data": [1, {"id": 9}], "id": 5})", "id", "5"},
        CasoCampo{R"({"data": [[{"id": 9}]], "id": 5})", "id", "5"},
        // Only the first element of an array is searched.
        CasoCampo{R"({"data": [{"x": 1}, {"id": 9}], "id": 5})", "id", "5"},
        // An empty nested match lets the search go on; a top-level one ends it.
        CasoCampo{R"({"data": {"id": null}, "id": 5})", "id", "5"},
        CasoCampo{R"({"id": null, "data": {"id": 5}})", "id", ""},
        CasoCampo{R"({"id": ""})", "id", ""},
        // Names trimmed and compared without regard to case.
        CasoCampo{R"({" Access_Token ": "abc"})", "access_token", "abc"},
        // Numbers exactly as written, booleans and strings.
        CasoCampo{R"({"valor": 12500.50})", "valor", "12500.50"},
        CasoCampo{R"({"valor": 9007199254740993})", "valor", "9007199254740993"},
        CasoCampo{R"({"valor": 18446744073709551615})", "valor", "18446744073709551615"},
        CasoCampo{R"({"valor": 1.5E+3})", "valor", "1.5E+3"},
        CasoCampo{R"({"valor": -0.000})", "valor", "-0.000"},
        CasoCampo{R"({"success": "True"})", "success", "True"},
        CasoCampo{R"({"success": false})", "success", "false"},
        CasoCampo{R"({"nome": "São José \"centro\""})", "nome", "São José \"centro\""},
        // Unreadable texts give the empty text, even after a match.
        CasoCampo{R"({"id": 1, )", "id", ""},
        CasoCampo{"<html>erro</html>", "id", ""},
        CasoCampo{R"([{"id": 1}])", "id", ""},
        CasoCampo{R"("id")", "id", ""},
        CasoCampo{"", "id", ""},
        CasoCampo{R"({"outro": 1})", "id", ""},
    };
    for (const CasoCampo& c : casos)
        EXPECT_EQ(rede::campoJson(QByteArray(c.json), QString::fromUtf8(c.nome)).toStdString(), c.esperado)
            << c.json << " / " << c.nome;
}

TEST(CampoJson, arrayIlegivelAntesDoCampoDaTextoVazioQuandoPedido) {
    const CasoCampo casos[] = {
        CasoCampo{R"({"data": [], "id": 5})", "id", ""},
        CasoCampo{R"({"data": [1, {"id": 9}], "id": 5})", "id", ""},
        CasoCampo{R"({"data": [[{"id": 9}]], "id": 5})", "id", ""},
        CasoCampo{R"({"a": {"b": []}, "id": 5})", "id", ""},
        // An array of objects is read as before; one after the match does not matter.
        CasoCampo{R"({"data": [{"x": 1}, 2], "id": 5})", "id", "5"},
        CasoCampo{R"({"id": 4, "data": []})", "id", "4"},
        CasoCampo{R"({"success": true, "data": [{"id": 7}]})", "id", "7"},
    };
    for (const CasoCampo& c : casos)
        EXPECT_EQ(rede::campoJson(QByteArray(c.json), QString::fromUtf8(c.nome), true).toStdString(), c.esperado)
            << c.json;
}

TEST(MembroJson, textoDeCadaTipoDeValor) {
    // nullptr: the value has no text (absent, null, object, array).
    struct Caso {
        const char* json;
        const char* semBooleano;
        const char* comBooleano;
    };
    const Caso casos[] = {
        {R"({"v": "abc"})", "abc", "abc"},
        {R"({"v": ""})", "", ""},
        {R"({"v": "São José"})", "São José", "São José"},
        {R"({"v": 12})", "12", "12"},
        {R"({"v": -7})", "-7", "-7"},
        {R"({"v": 9007199254740993})", "9007199254740993", "9007199254740993"},
        {R"({"v": 18446744073709551615})", "18446744073709551615", "18446744073709551615"},
        {R"({"v": 12500.50})", "12500.5", "12500.5"},
        {R"({"v": 1.5E+3})", "1500.0", "1500.0"},
        {R"({"v": true})", nullptr, "true"},
        {R"({"v": false})", nullptr, "false"},
        {R"({"v": null})", nullptr, nullptr},
        {R"({"v": {"x": 1}})", nullptr, nullptr},
        {R"({"v": [1]})", nullptr, nullptr},
        {R"({"outro": 1})", nullptr, nullptr},
        {R"({"data": {"v": 1}})", nullptr, nullptr},  // the member itself, never a nested one
        {R"([{"v": 1}])", nullptr, nullptr},
        {R"("v")", nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        const rede::Json j = rede::leJson(QByteArray(c.json));
        const rede::Json& v = rede::membroJson(j, "v");
        const auto sem = rede::textoDe(v), com = rede::textoDe(v, rede::Booleano::comoTexto);
        ASSERT_EQ(sem.has_value(), c.semBooleano != nullptr) << c.json;
        ASSERT_EQ(com.has_value(), c.comBooleano != nullptr) << c.json;
        EXPECT_EQ(sem.value_or(QStringLiteral("-")), QString::fromUtf8(c.semBooleano ? c.semBooleano : "-")) << c.json;
        EXPECT_EQ(com.value_or(QStringLiteral("-")), QString::fromUtf8(c.comBooleano ? c.comBooleano : "-")) << c.json;
        EXPECT_EQ(rede::textoDoMembro(j, "v"), QString::fromUtf8(c.semBooleano ? c.semBooleano : "")) << c.json;
        EXPECT_EQ(rede::textoDoMembro(j, "v", rede::Booleano::comoTexto),
                  QString::fromUtf8(c.comBooleano ? c.comBooleano : ""))
            << c.json;
    }
}

TEST(MembroJson, ausenteOuForaDeObjetoEhNulo) {
    for (const char* texto : {R"({"outro": 1})", R"([{"v": 1}])", R"(3)", R"(null)"})
        EXPECT_TRUE(rede::membroJson(rede::leJson(QByteArray(texto)), "v").is_null()) << texto;
    const rede::Json j = rede::leJson(QByteArray(R"({"v": {"x": [1, 2]}})"));
    EXPECT_EQ(rede::textoJson(rede::membroJson(rede::membroJson(j, "v"), "x")), QByteArray("[1,2]"));
}

TEST(TextoJson, umQStringEntraComoSeuTextoUtf8) {
    const QString nome = QString::fromUtf8("São José \"centro\"");
    rede::Json j = rede::Json::object();
    j["nome"] = nome;
    j["lista"] = rede::Json::array({QString(), nome});
    EXPECT_EQ(rede::textoJson(j), QByteArray(R"({"nome":"São José \"centro\"","lista":["","São José \"centro\""]})"));
    EXPECT_EQ(rede::textoJson(rede::Json{{"a", QStringLiteral("x")}}), QByteArray(R"({"a":"x"})"));
}

TEST(LeJson, mantemOrdemDosMembrosEInteirosExatos) {
    const rede::Json j = rede::leJson(QByteArray(R"({"z": 1, "a": 9007199254740993, "m": [true, null]})"));
    EXPECT_EQ(rede::textoJson(j), QByteArray(R"({"z":1,"a":9007199254740993,"m":[true,null]})"));
    EXPECT_EQ(j["a"].get<qint64>(), 9007199254740993LL);
    EXPECT_EQ(rede::leJson(QByteArray(R"({"v": 0.25})"))["v"].get<double>(), 0.25);  // under pt_BR too
}

// Past a few members the object is searched through its index: order, look-ups,
// a repeated name, erasing and copying must all agree with a plain member list.
TEST(LeJson, objetoGrandeNaOrdemComBuscaPorNome) {
    QByteArray texto = "{";
    for (int i = 0; i < 1000; ++i) texto += "\"c" + QByteArray::number(999 - i) + "\":" + QByteArray::number(i) + ",";
    texto += "\"c500\":-1}";  // repeated: the last value, in the first one's place
    rede::Json j = rede::leJson(texto);
    ASSERT_EQ(j.size(), 1000u);
    int i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        ASSERT_EQ(it.key(), "c" + std::to_string(999 - i));
        ASSERT_EQ(it.value(), i == 499 ? -1 : i);
    }
    EXPECT_EQ(j.at("c0"), 999);
    EXPECT_EQ(j.count("c1000"), 0u);

    j.erase("c999");
    j.erase("c3");
    EXPECT_FALSE(j.contains("c999"));
    EXPECT_EQ(j.begin().key(), "c998");
    for (int k = 0; k < 999; ++k) {
        if (k == 3) continue;
        ASSERT_EQ(j.at("c" + std::to_string(k)), k == 500 ? -1 : 999 - k) << k;
    }

    rede::Json copia = j;
    copia["novo"] = 1;
    EXPECT_TRUE(copia.contains("novo"));
    EXPECT_FALSE(j.contains("novo"));
    EXPECT_EQ(std::prev(copia.end()).key(), "novo");
    EXPECT_EQ(copia.at("c1"), 998);
}

// Every object and array is built at the size a first reading counted:
// nested ones in any order, empty ones and repeated names (the last value, in
// the first one's place) come back as the text had them.
TEST(LeJson, aninhadosVoltamComoOTextoOsTinha) {
    QByteArray grande = "{";
    for (int i = 0; i < 12; ++i) grande += "\"m" + QByteArray::number(i) + "\":[" + QByteArray::number(i) + ",{}],";
    const struct {
        QByteArray texto, escrito;
    } casos[] = {
        {"[]", "[]"},
        {"{}", "{}"},
        {R"([[],{},[[1,{"a":[2,3]}]],{"b":{}},"x"])", R"([[],{},[[1,{"a":[2,3]}]],{"b":{}},"x"])"},
        {R"({"a":{"b":[{"c":1},{"d":[true,null,"x"]}]},"e":[],"f":{}})",
         R"({"a":{"b":[{"c":1},{"d":[true,null,"x"]}]},"e":[],"f":{}})"},
        {R"([{"a":1,"b":2,"a":[3]},4])", R"([{"a":[3],"b":2},4])"},
        {grande + R"("m3":{"n":[1]},"fim":[[{}]]})",
         QByteArray(grande).replace("\"m3\":[3,{}]", "\"m3\":{\"n\":[1]}").chopped(1) + R"(,"fim":[[{}]]})"},
    };
    for (const auto& c : casos) EXPECT_EQ(rede::textoJson(rede::leJson(c.texto)), c.escrito) << c.texto.constData();
}

// A value nested deeper than any answer is refused as it is read: written
// back or copied, it would recurse once per level.
TEST(LeJson, aninhamentoAlemDe512NiveisRecusado) {
    for (const auto& par : {std::pair{'[', ']'}, {'{', '}'}}) {
        const char abre = par.first, fecha = par.second;
        auto aninhado = [abre, fecha](int niveis) {
            QByteArray t;
            for (int i = 0; i < niveis; ++i) t += abre == '[' ? QByteArray("[") : QByteArray("{\"a\":");
            t += "1";
            t += QByteArray(niveis, fecha);
            return t;
        };
        EXPECT_EQ(rede::textoJson(rede::leJson(aninhado(512))), aninhado(512));
        for (const int niveis : {513, 100000}) {
            try {
                rede::leJson(aninhado(niveis));
                ADD_FAILURE() << niveis;
            } catch (const rtl::Exception& e) {
                EXPECT_EQ(e.Message().toStdString(),
                          "Resposta JSON inválida: objetos e listas aninhados em mais de 512 níveis");
            }
        }
        // The field search reads the events as they come, at any depth.
        EXPECT_EQ(rede::campoJson(aninhado(100000), QStringLiteral("a")), abre == '{' ? "1" : "");
    }
}

// The parser quotes the token it stopped in: a long one is cut as any quoted
// service text, so a huge bad answer never fills the user's box.
TEST(LeJson, textoInvalidoLevantaComMensagemCitandoOTokenCortado) {
    const QByteArray x59(59, 'x');
    const struct {
        QByteArray texto;
        QByteArray trecho;  // found in the message
    } casos[] = {
        {"{\"a\": ", "syntax error while parsing value - unexpected end of input"},
        {"{\"a\": tru}", "last read: '\"a\": tru}'"},
        // A control character at the end of a long string, and a number too big to hold.
        {"{\"a\": \"" + QByteArray(100000, 'x') + "\x01\"}", "last read: '\"" + x59 + "\u2026'"},
        {"{\"v\": 1" + QByteArray(1000, '0') + "}", "number overflow parsing '1" + QByteArray(59, '0') + "\u2026'"},
    };
    for (const auto& c : casos) {
        try {
            rede::leJson(c.texto);
            ADD_FAILURE() << "devia levantar: " << c.texto.left(40).constData();
        } catch (const rtl::Exception& e) {
            const std::string mensagem = e.Message().toStdString();
            EXPECT_THAT(mensagem, ::testing::StartsWith("Resposta JSON inválida: "));
            EXPECT_THAT(mensagem, ::testing::HasSubstr(c.trecho.toStdString()));
            EXPECT_LT(mensagem.size(), 300u) << mensagem.substr(0, 300);
        }
    }
}

}  // namespace
