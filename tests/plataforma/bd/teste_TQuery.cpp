#include <gmock/gmock.h>
#include <sqlite3.h>
#include <optional>

#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/Instrucao.h"
#include "tests/plataforma/bd/Apoio.h"

using bd::TFieldType;
using rtl::TDateTime;
using rtl::Variant;
using rtl::VarType;
using ::testing::HasSubstr;

namespace {

class Consulta : public BancoAdotado {
protected:
    void SetUp() override {
        BancoAdotado::SetUp();
        db.conexaoAtual()->executaScript(QStringLiteral(
            "CREATE TABLE KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO INTEGER, VALOR NUMBER, NOME VARCHAR2(60), "
            "  EMISSAO DATE, CODIGO_TEXTO VARCHAR2(10));"
            "INSERT INTO KAVRO_VEN.PEDIDO VALUES (10, 5, 'Ação Comercial', '2024-03-05 14:30:00', '2024-01-02');"
            "INSERT INTO KAVRO_VEN.PEDIDO VALUES (20, 5.5, 'beta', '2024-03-06', NULL);"
            "INSERT INTO KAVRO_VEN.PEDIDO VALUES (30, NULL, 'Beta Dois', NULL, 'x');"));
        q.SetDatabaseName(QStringLiteral("Data_Base"));
    }

    void abre(const QString& sql) {
        q.Close();
        q.SQL().SetText(sql);
        q.Open();
    }

    bd::TQuery q;
};

KAVRO_NOS_DOIS_MOTORES(Consulta);

}  // namespace

// Each value kept in a column of its kind and read back: what was bound, and
// as what (a whole number, a real, a text, a date, nothing).
TEST_P(Consulta, ParametrosLigadosComoNoServidor) {
    executa(QStringLiteral("CREATE TABLE KAVRO.VALORES (CASO INTEGER, NUMERO NUMBER, TEXTO VARCHAR2(20), DATA DATE)"));
    struct Caso {
        const char* nome;
        const char* coluna;
        Variant valor;
        Variant lido;  // Null: stored as NULL
    } casos[] = {
        {"texto vazio", "TEXTO", Variant(QStringLiteral("")), Variant::Null()},
        {"texto nulo", "TEXTO", Variant(QString()), Variant::Null()},
        {"texto", "TEXTO", Variant(QStringLiteral("São Paulo")), Variant(QStringLiteral("São Paulo"))},
        {"inteiro", "NUMERO", Variant(42), Variant(42)},
        {"int64", "NUMERO", Variant(int64_t(1) << 40), Variant(int64_t(1) << 40)},
        {"real", "NUMERO", Variant(2.5), Variant(2.5)},
        {"moeda", "NUMERO", Variant(rtl::Currency::deUnidades(12345)), Variant(1.2345)},
        {"booleano", "NUMERO", Variant(true), Variant(1)},
        {"nulo", "NUMERO", Variant::Null(), Variant::Null()},
        {"data", "DATA", Variant(TDateTime::EncodeDateTime(2024, 3, 5, 14, 30, 0)),
         Variant(TDateTime::EncodeDateTime(2024, 3, 5, 14, 30, 0))},
        {"data quase inteira", "DATA",
         Variant(TDateTime(TDateTime::EncodeDateTime(2024, 3, 5, 10, 0, 0).dias() - 1e-9)),
         Variant(TDateTime::EncodeDateTime(2024, 3, 5, 10, 0, 0))},
    };
    int caso = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        bd::TQuery insere;
        insere.SetDatabaseName(QStringLiteral("Data_Base"));
        insere.SQL().SetText(
            QStringLiteral("INSERT INTO KAVRO.VALORES (CASO, %1) VALUES (:CASO, :v)").arg(QLatin1String(c.coluna)));
        insere.ParamByName(QStringLiteral("CASO")).SetAsInteger(++caso);
        insere.ParamByName(QStringLiteral("V")).SetValue(c.valor);  // one name, whatever its case
        insere.ExecSQL();
        q.Close();
        q.SQL().SetText(QStringLiteral("SELECT %1, '10:30' AS HORA FROM KAVRO.VALORES WHERE CASO = :C")
                            .arg(QLatin1String(c.coluna)));
        ASSERT_EQ(q.ParamCount(), 1);  // quoted text is not a parameter
        q.ParamByName(QStringLiteral("C")).SetAsInteger(caso);
        q.Open();
        const Variant lido = q.Fields(0).AsVariant();
        EXPECT_EQ(lido.isNull(), c.lido.isNull());
        if (!c.lido.isNull()) {
            EXPECT_EQ(lido.tipo() == rtl::VarType::Double, c.lido.tipo() == rtl::VarType::Double);
            EXPECT_EQ(lido, c.lido);
        }
        EXPECT_EQ(q.FieldByName(QStringLiteral("HORA")).AsString(), QStringLiteral("10:30"));
    }

    // Empty text compares as NULL, as it does on the server.
    q.Close();
    q.SQL().SetText(
        QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE COALESCE(CODIGO_TEXTO, '-') = COALESCE(:C, '-')"));
    q.ParamByName(QStringLiteral("C")).SetAsString(QString());
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST_P(Consulta, ParametrosRecusados) {
    q.SQL().Add(QStringLiteral("SELECT :A + :B"));
    EXPECT_EQ(erroDe([&] { q.ParamByName(QStringLiteral("C")); }), QStringLiteral("Parâmetro 'C' não encontrado"));
    q.ParamByName(QStringLiteral("A")).SetAsInteger(1);
    EXPECT_EQ(erroDe([&] { q.Open(); }), QStringLiteral("Nenhum valor para o parâmetro 'B'"));

    // Replacing the text keeps the values of the names that stay.
    q.SQL().SetText(QStringLiteral("SELECT :A * 10"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 10);
}

TEST_P(Consulta, TiposDasColunas) {
    abre(
        QStringLiteral("SELECT SEQUENCIAL_PEDIDO, VALOR, NOME, EMISSAO, CODIGO_TEXTO, "
                       "'2024-01-02 03:04:05' AS DH, '2024-01-02' AS D, '2024-01-02x' AS NAO_DATA, "
                       "'2024-02-30' AS DATA_IMPOSSIVEL FROM KAVRO_VEN.PEDIDO ORDER BY SEQUENCIAL_PEDIDO"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).DataType(), TFieldType::ftInteger);
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).DataType(), TFieldType::ftFloat);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME")).DataType(), TFieldType::ftString);
    EXPECT_EQ(q.FieldByName(QStringLiteral("EMISSAO")).DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DH")).DataType(), TFieldType::ftDateTime);

    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).AsVariant().tipo(), VarType::Integer);  // stored 5
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Ação Comercial"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("EMISSAO")).AsDateTime(), TDateTime::EncodeDateTime(2024, 3, 5, 14, 30, 0));
    EXPECT_EQ(q.FieldByName(QStringLiteral("EMISSAO")).AsVariant().tipo(), VarType::Date);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_TEXTO")).AsVariant().tipo(), VarType::UString);  // declared text
    EXPECT_EQ(q.FieldByName(QStringLiteral("DH")).AsDateTime(), TDateTime::EncodeDateTime(2024, 1, 2, 3, 4, 5));
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsVariant(), Variant(TDateTime::EncodeDate(2024, 1, 2)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAO_DATA")).DataType(), TFieldType::ftString);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA_IMPOSSIVEL")).DataType(), TFieldType::ftString);

    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).AsVariant().tipo(), VarType::Double);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("VALOR")).AsFloat(), 5.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("EMISSAO")).AsDateTime(), TDateTime::EncodeDate(2024, 3, 6));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("CODIGO_TEXTO")).IsNull());
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("EMISSAO")).IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).AsString(), QString());
    EXPECT_EQ(q.FieldByName(QStringLiteral("EMISSAO")).AsDateTime(), TDateTime());
    EXPECT_EQ(erroDe([&] { q.FieldByName(QStringLiteral("INEXISTENTE")); }),
              QStringLiteral("Campo 'INEXISTENTE' não encontrado"));
}

TEST_P(Consulta, DataDeFuncaoDoHostVoltaComoData) {
    // A host function answering a date-time as text, on a connection of its own.
    const int gancho = bd::Sessao::Default().adicionaAoConectar([](bd::Conexao& c) {
        if (c.motor() == bd::Motor::PostgreSQL) return;  // the server's own, below
        sqlite3_create_function_v2(
            bd::comoSqlite(c).nativo(), "SYSDATE", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context* ctx, int, sqlite3_value**) {
                const QByteArray t = bd::textoDataSql(TDateTime::EncodeDateTime(2024, 12, 31, 23, 59, 59)).toLatin1();
                sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            },
            nullptr, nullptr, nullptr);
    });
    if (servidor())
        executa(QStringLiteral(
            "CREATE FUNCTION SYSDATE() RETURNS TEXT LANGUAGE SQL AS $$ SELECT '2024-12-31 23:59:59' $$"));
    bd::TDatabase outro;
    outro.SetDatabaseName(QStringLiteral("Com_Relogio"));
    outro.adotaHandle(banco.abreConexao());
    bd::Sessao::Default().removeAoConectar(gancho);
    bd::TQuery relogio;
    relogio.SetDatabaseName(QStringLiteral("Com_Relogio"));
    relogio.SQL().Add(QStringLiteral("SELECT SYSDATE() AS DATA"));
    relogio.Open();
    EXPECT_EQ(relogio.FieldByName(QStringLiteral("DATA")).AsVariant(),
              Variant(TDateTime::EncodeDateTime(2024, 12, 31, 23, 59, 59)));
}

TEST_P(Consulta, LikeDistingueCaixa) {
    abre(QStringLiteral("SELECT NOME FROM KAVRO_VEN.PEDIDO WHERE NOME LIKE 'Beta%'"));
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Beta Dois"));
}

// A pattern's "\" is a character like any other on both engines, whatever
// the pattern is made of; wildcards keep their meaning and an ESCAPE of the
// statement's own still holds.
TEST_P(Consulta, LikeTomaOBarraInvertidaComoEscrito) {
    executa(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET NOME = 'C:\\temp\\novo\\' WHERE SEQUENCIAL_PEDIDO = 20"));
    struct Caso {
        const char* condicao;
        const char* valor;
        int linhas;
    } casos[] = {
        {"NOME LIKE :P", "%:\\temp\\novo%", 1},
        {"NOME LIKE '%' || :P || '%'", ":\\temp\\n", 1},
        {"Upper(NOME) LIKE Upper(:P)", "c:\\temp\\%", 1},
        {"NOME LIKE (:P || '%') AND SEQUENCIAL_PEDIDO > 0", "C:\\t", 1},
        {"NOME NOT LIKE :P", "%\\%", 2},
        {"NOME LIKE :P", "C:_temp_novo_", 1},
        {"NOME LIKE :P ESCAPE '!'", "C:!_temp%", 0},
        {"NOME LIKE '%\\'", "", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.condicao);
        q.Close();
        q.SQL().SetText(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE ") + QString::fromUtf8(c.condicao));
        if (q.ParamCount() > 0) q.ParamByName(QStringLiteral("P")).SetAsString(QString::fromUtf8(c.valor));
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), c.linhas);
    }
}

// SUBSTR reads a negative start from the end of the text on both engines,
// with or without a length, as the module's codes written as "01" need.
TEST_P(Consulta, SubstrComInicioNegativo) {
    struct Caso {
        const char* expressao;
        const char* esperado;
    } casos[] = {
        {"SUBSTR('00' || SEQUENCIAL_PEDIDO, -2)", "10"},
        {"SUBSTR('000000' || SEQUENCIAL_PEDIDO, -5, 5)", "00010"},
        {"SUBSTR(NOME, -9, 3)", "Com"},
        {"SUBSTR(NOME, 6)", "Comercial"},
        {"SUBSTR(NOME, 1, 4)", "Ação"},
        {"SUBSTR('abc', -5, 3)", "a"},
        {"substr(:P, -3)", "xyz"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.expressao);
        q.Close();
        q.SQL().SetText(QStringLiteral("SELECT %1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 10")
                            .arg(QString::fromUtf8(c.expressao)));
        if (q.ParamCount() > 0) q.ParamByName(QStringLiteral("P")).SetAsString(QStringLiteral("uvwxyz"));
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), QString::fromUtf8(c.esperado));
    }
}

// GREATEST and LEAST, as the module writes them, answer alike on both engines.
TEST_P(Consulta, MaiorEMenorDeVarios) {
    abre(
        QStringLiteral("SELECT GREATEST(SEQUENCIAL_PEDIDO, 15, 12), LEAST(VALOR, 5.2), GREATEST(NOME, 'b'), "
                       "GREATEST(LEAST(LENGTH(NOME), 4) - 6, 0) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO < 30 "
                       "ORDER BY SEQUENCIAL_PEDIDO"));
    EXPECT_EQ(q.Fields(0).AsInteger(), 15);
    EXPECT_EQ(q.Fields(1).AsFloat(), 5.0);
    EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("b"));
    EXPECT_EQ(q.Fields(3).AsInteger(), 0);
    q.Next();
    EXPECT_EQ(q.Fields(0).AsInteger(), 20);
    EXPECT_EQ(q.Fields(1).AsFloat(), 5.2);
    EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("beta"));
}

// Dates and decimals written as text, as the router files' queries write
// them, answer alike on both engines: the format's own characters (letters a
// date pattern would take among them) come out as written.
TEST_P(Consulta, DatasEDecimaisComoTexto) {
    abre(QStringLiteral(
        "SELECT STRFTIME('%d/%m/%Y %H:%M:%S', EMISSAO), STRFTIME('%Y', EMISSAO) || STRFTIME('%m', EMISSAO), "
        "STRFTIME('Dia %d \"MM\" \\ %j, 100%%', EMISSAO), STRFTIME('', EMISSAO), PRINTF('%.2f', VALOR), "
        "PRINTF('%.3f', VALOR * 1.0 / 3) FROM KAVRO_VEN.PEDIDO ORDER BY SEQUENCIAL_PEDIDO"));
    const QStringList esperados[] = {
        {QStringLiteral("05/03/2024 14:30:00"), QStringLiteral("202403"), QStringLiteral("Dia 05 \"MM\" \\ 065, 100%"),
         QString(), QStringLiteral("5.00"), QStringLiteral("1.667")},
        {QStringLiteral("06/03/2024 00:00:00"), QStringLiteral("202403"), QStringLiteral("Dia 06 \"MM\" \\ 066, 100%"),
         QString(), QStringLiteral("5.50"), QStringLiteral("1.833")},
    };
    for (const QStringList& esperado : esperados) {
        QStringList lidos;
        for (int c = 0; c < q.FieldCount(); ++c) lidos << q.Fields(c).AsString();
        EXPECT_EQ(lidos, esperado);
        q.Next();
    }
    EXPECT_TRUE(q.Fields(0).IsNull());  // no date, no text
    EXPECT_TRUE(q.Fields(3).IsNull());
    EXPECT_EQ(q.Fields(4).AsString(), QStringLiteral("0.00"));  // a missing number as 0
}

TEST_P(Consulta, NavegacaoELocate) {
    int rolagens = 0;
    q.AfterScroll = [&](bd::TQuery&) { ++rolagens; };
    abre(QStringLiteral("SELECT SEQUENCIAL_PEDIDO AS P, NOME, EMISSAO FROM KAVRO_VEN.PEDIDO ORDER BY 1"));
    EXPECT_EQ(rolagens, 1);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.RecNo(), 1);

    QList<int> lidos;
    for (q.First(); !q.Eof(); q.Next()) lidos << q.FieldByName(QStringLiteral("P")).AsInteger();
    EXPECT_EQ(lidos, QList<int>({10, 20, 30}));
    EXPECT_EQ(q.RecNo(), 3);  // Eof stays on the last row

    q.Prior();
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.MoveBy(-5), -1);
    EXPECT_TRUE(q.Bof());
    q.Last();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 3);

    struct Caso {
        const char* nome;
        QString campos;
        std::vector<Variant> valores;
        int opcoes;
        int recNo;  // 0: not found, cursor stays
    } casos[] = {
        {"inteiro", QStringLiteral("P"), {Variant(20)}, 0, 2},
        {"real igual a inteiro", QStringLiteral("p"), {Variant(30.0)}, 0, 3},
        {"texto exato", QStringLiteral("NOME"), {Variant(QStringLiteral("beta"))}, 0, 2},
        {"caixa conta", QStringLiteral("NOME"), {Variant(QStringLiteral("BETA"))}, 0, 0},
        {"sem caixa", QStringLiteral("NOME"), {Variant(QStringLiteral("BETA"))}, bd::loCaseInsensitive, 2},
        {"parcial", QStringLiteral("NOME"), {Variant(QStringLiteral("Beta D"))}, bd::loPartialKey, 3},
        {"parcial sem caixa",
         QStringLiteral("NOME"),
         {Variant(QStringLiteral("ação"))},
         bd::loPartialKey | bd::loCaseInsensitive,
         1},
        {"dois campos", QStringLiteral("P;NOME"), {Variant(30), Variant(QStringLiteral("Beta Dois"))}, 0, 3},
        {"dois campos sem par", QStringLiteral("P;NOME"), {Variant(20), Variant(QStringLiteral("Beta Dois"))}, 0, 0},
        {"data", QStringLiteral("EMISSAO"), {Variant(TDateTime::EncodeDate(2024, 3, 6))}, 0, 2},
        {"nulo", QStringLiteral("EMISSAO"), {Variant::Null()}, 0, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        q.First();
        q.Next();  // start away from the first row: Locate searches from the top
        const int antes = rolagens;
        const bool achou = q.Locate(c.campos, c.valores, c.opcoes);
        EXPECT_EQ(achou, c.recNo != 0);
        EXPECT_EQ(q.RecNo(), achou ? c.recNo : 2);
        EXPECT_EQ(rolagens - antes, achou ? 1 : 0);
    }
    EXPECT_EQ(erroDe([&] { q.Locate(QStringLiteral("NADA"), Variant(1)); }),
              QStringLiteral("Campo 'NADA' não encontrado"));

    abre(QStringLiteral("SELECT * FROM KAVRO_VEN.PEDIDO WHERE 1 = 0"));
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("NOME")).IsNull());
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// A column read as text, and null or empty as Oracle reads an empty text:
// closed and empty queries read as empty, not as an error.
TEST_P(Consulta, CampoComoTextoENuloOuVazio) {
    EXPECT_EQ(q.campoTexto(QStringLiteral("NOME")), QString());
    EXPECT_TRUE(q.campoNuloOuVazio(QStringLiteral("NOME")));
    abre(QStringLiteral(
        "SELECT NOME, CODIGO_TEXTO, '' AS VAZIO, VALOR FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 20"));
    EXPECT_EQ(q.campoTexto(QStringLiteral("nome")), QStringLiteral("beta"));
    EXPECT_FALSE(q.campoNuloOuVazio(QStringLiteral("NOME")));
    EXPECT_TRUE(q.campoNuloOuVazio(QStringLiteral("CODIGO_TEXTO")));
    EXPECT_TRUE(q.campoNuloOuVazio(QStringLiteral("VAZIO")));
    EXPECT_FALSE(q.campoNuloOuVazio(QStringLiteral("VALOR")));
    EXPECT_EQ(erroDe([&] { q.campoTexto(QStringLiteral("NADA")); }), QStringLiteral("Campo 'NADA' não encontrado"));
    abre(QStringLiteral("SELECT NOME FROM KAVRO_VEN.PEDIDO WHERE 1 = 0"));
    EXPECT_EQ(q.campoTexto(QStringLiteral("NOME")), QString());
    EXPECT_TRUE(q.campoNuloOuVazio(QStringLiteral("NOME")));
}

// What a writer of bytes reads instead of AsString: the same text as UTF-8,
// a text's bytes and an integer's digits; nothing for a null or for a query
// with no row; the kinds AsString converts are left to it.
TEST_P(Consulta, CampoComoBytesUtf8) {
    abre(
        QStringLiteral("SELECT NOME, SEQUENCIAL_PEDIDO, -9223372036854775807 AS MINIMO, VALOR, EMISSAO, "
                       "CODIGO_TEXTO FROM KAVRO_VEN.PEDIDO ORDER BY SEQUENCIAL_PEDIDO"));
    const auto bytes = [&](const char* nome) -> std::optional<QByteArray> {
        bd::TField::AreaDigitos area;
        const bd::TField& campo = q.FieldByName(QString::fromLatin1(nome));
        const std::optional<QByteArrayView> lidos = campo.textoUtf8(area);
        if (!lidos) return std::nullopt;
        EXPECT_EQ(lidos->toByteArray(), campo.AsString().toUtf8()) << nome;
        return lidos->toByteArray();
    };
    EXPECT_EQ(bytes("NOME"), QByteArray("Ação Comercial"));
    EXPECT_EQ(bytes("SEQUENCIAL_PEDIDO"), QByteArray("10"));
    EXPECT_EQ(bytes("MINIMO"), QByteArray("-9223372036854775807"));
    EXPECT_EQ(bytes("VALOR"), QByteArray("5"));
    EXPECT_EQ(bytes("EMISSAO"), std::nullopt);
    EXPECT_EQ(bytes("CODIGO_TEXTO"), QByteArray("2024-01-02"));
    q.Next();
    EXPECT_EQ(bytes("VALOR"), std::nullopt);  // 5.5
    EXPECT_EQ(bytes("CODIGO_TEXTO"), QByteArray());
    abre(QStringLiteral("SELECT NOME, SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO WHERE 1 = 0"));
    EXPECT_EQ(bytes("NOME"), QByteArray());
    EXPECT_EQ(bytes("SEQUENCIAL_PEDIDO"), QByteArray());
}

TEST_P(Consulta, CampoEmMemoriaEditadoELimpoAoReabrir) {
    q.declaraCampoMemoria(QStringLiteral("SELECIONADO"), TFieldType::ftInteger, Variant(0));
    q.declaraCampoMemoria(QStringLiteral("MARCA"), TFieldType::ftBoolean);
    abre(QStringLiteral("SELECT SEQUENCIAL_PEDIDO, 0 AS MARCA FROM KAVRO_VEN.PEDIDO ORDER BY 1"));
    bd::TField& selecionado = q.FieldByName(QStringLiteral("selecionado"));
    EXPECT_EQ(selecionado.DataType(), TFieldType::ftInteger);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MARCA")).DataType(), TFieldType::ftBoolean);

    q.Next();
    q.Edit();
    selecionado.SetAsInteger(1);
    q.Post();
    q.Next();
    selecionado.SetAsBoolean(true);  // a direct change, kept in the column's kind
    q.FieldByName(QStringLiteral("MARCA")).SetAsBoolean(true);
    q.Edit();
    selecionado.SetAsInteger(7);
    q.Cancel();

    QList<int> marcas;
    for (q.First(); !q.Eof(); q.Next()) marcas << selecionado.AsInteger();
    EXPECT_EQ(marcas, QList<int>({0, 1, 1}));
    EXPECT_EQ(selecionado.AsVariant().tipo(), VarType::Integer);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("MARCA")).AsBoolean());

    // Moving away posts an edit in progress.
    q.First();
    q.Edit();
    selecionado.SetAsInteger(1);
    q.Next();
    EXPECT_EQ(q.State(), bd::TDataSetState::dsBrowse);
    q.First();
    EXPECT_EQ(selecionado.AsInteger(), 1);

    EXPECT_EQ(erroDe([&] { q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsInteger(5); }),
              QStringLiteral("Campo 'SEQUENCIAL_PEDIDO' não pode ser alterado"));

    q.Close();
    q.Open();
    QList<int> reabertos;
    for (q.First(); !q.Eof(); q.Next()) reabertos << q.FieldByName(QStringLiteral("SELECIONADO")).AsInteger();
    EXPECT_EQ(reabertos, QList<int>({0, 0, 0}));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("MARCA")).AsBoolean());
}

TEST_P(Consulta, ExecucaoEErros) {
    q.SQL().Add(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET NOME = :NOME"));
    q.SQL().Add(QStringLiteral(" WHERE SEQUENCIAL_PEDIDO >= :P;"));
    q.ParamByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("novo"));
    q.ParamByName(QStringLiteral("P")).SetAsInteger(20);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);

    // Open refuses a statement that returns no rows before running it.
    q.SQL().SetText(QStringLiteral("DELETE FROM KAVRO_VEN.PEDIDO"));
    EXPECT_EQ(erroDe([&] { q.Open(); }), QStringLiteral("O comando não retorna registros"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO")).toInt(), 3);

    q.SQL().SetText(QStringLiteral("DELETE FROM KAVRO_VEN.PEDIDO; DELETE FROM KAVRO_FIS.EMPRESA"));
    EXPECT_EQ(erroDe([&] { q.ExecSQL(); }), QStringLiteral("O texto SQL contém mais de um comando"));

    q.SQL().SetText(QStringLiteral("SELECT * FROM KAVRO_VEN.NAO_EXISTE WHERE SEQUENCIAL_PEDIDO = :P"));
    q.ParamByName(QStringLiteral("P")).SetAsInteger(1);
    try {
        q.Open();
        ADD_FAILURE() << "sem erro";
    } catch (const bd::EDatabaseError& e) {
        // The engine's own words; the statement as the program wrote it apart.
        EXPECT_EQ(e.Message(), servidor() ? QStringLiteral("relation \"kavro_ven.nao_existe\" does not exist")
                                          : QStringLiteral("no such table: KAVRO_VEN.NAO_EXISTE"));
        EXPECT_EQ(e.Detalhe(), QStringLiteral("SELECT * FROM KAVRO_VEN.NAO_EXISTE WHERE SEQUENCIAL_PEDIDO = :P\n"));
    }
    EXPECT_FALSE(q.Active());
}

TEST_P(Consulta, EventosDeAberturaEFechamento) {
    QStringList eventos;
    q.SQL().Add(QStringLiteral("SELECT NOME FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"));
    q.BeforeOpen = [&](bd::TQuery& d) {
        eventos << QStringLiteral("antes");
        d.ParamByName(QStringLiteral("P")).SetAsInteger(20);
    };
    q.AfterOpen = [&](bd::TQuery& d) { eventos << QStringLiteral("depois:") + d.Fields(0).AsString(); };
    q.AfterClose = [&](bd::TQuery&) { eventos << QStringLiteral("fechou"); };
    q.Open();
    q.SQL().Add(QStringLiteral("ORDER BY 1"));  // changing the text closes it
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(eventos, QStringList({QStringLiteral("antes"), QStringLiteral("depois:beta"), QStringLiteral("fechou")}));
}

namespace {

int comandosPreparados(sqlite3* db) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
    return n;
}

// CONTA(n) counts down by querying back through "Data_Base" with the very
// statement that is still running it.
void conta(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = sqlite3_value_int(argv[0]);
    if (n == 0) return sqlite3_result_int(ctx, 0);
    try {
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("SELECT CONTA(:N) AS R"));
        q.ParamByName(QStringLiteral("N")).SetAsInteger(n - 1);
        q.Open();
        sqlite3_result_int(ctx, q.Fields(0).AsInteger() + 1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

TEST_P(Consulta, ComandoRepetidoPreparadoUmaVezMesmoReentrante) {
    if (servidor()) {
        // The server keeps what it prepared: one statement, however often the query reopens.
        const auto preparados = [&] {
            return bd::Valor(*db.conexaoAtual(), QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt();
        };
        q.SQL().SetText(QStringLiteral("SELECT NOME FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"));
        q.ParamByName(QStringLiteral("P")).SetAsInteger(10);
        q.Open();
        const int antes = preparados();
        for (int i = 0; i < 3; ++i) {
            q.Close();
            q.Open();
        }
        EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Ação Comercial"));
        EXPECT_EQ(preparados(), antes);
        return;
    }
    sqlite3* nativo = bd::comoSqlite(*db.conexaoAtual()).nativo();
    sqlite3_create_function_v2(nativo, "CONTA", 1, SQLITE_UTF8, nullptr, conta, nullptr, nullptr, nullptr);
    q.SQL().SetText(QStringLiteral("SELECT CONTA(:N) AS R"));
    q.ParamByName(QStringLiteral("N")).SetAsInteger(3);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    const int preparados = comandosPreparados(nativo);
    for (int i = 0; i < 3; ++i) {
        q.Close();
        q.Open();
    }
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    EXPECT_EQ(comandosPreparados(nativo), preparados);
}

// Rows enough for many blocks of cells and of text, with long texts kept apart
// and empty ones; other queries opened and freed meanwhile reuse memory
// without disturbing the rows still open.
TEST_P(Consulta, ResultadoGrandeComTextosLongosSobreviveAOutrasConsultas) {
    constexpr int LINHAS = 20000;
    auto nome = [](int i) {
        if (i % 4000 == 0) return QString(20000 + i % 7, u'x');
        if (i % 9 == 0) return QString();
        return QStringLiteral("Nome %1").arg(i);
    };
    const QString sql = QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "SELECT i AS SEQUENCIAL, CASE WHEN i % 4000 = 0 THEN %2 || "
                            "  substr('xxxxxxx', 1, i % 7) WHEN i % 9 = 0 THEN '' ELSE 'Nome ' || i END AS NOME, "
                            "  i * 0.5 AS METADE FROM n")
                            .arg(LINHAS)
                            .arg(servidor() ? QStringLiteral("repeat('x', 20000)")
                                            : QStringLiteral("replace(hex(zeroblob(10000)), '0', 'x')"));
    q.declaraCampoMemoria(QStringLiteral("SELECIONADO"), TFieldType::ftInteger, Variant(0));
    abre(sql);
    for (int vez = 0; vez < 2; ++vez) {
        bd::TQuery outra;
        outra.SetDatabaseName(QStringLiteral("Data_Base"));
        outra.SQL().SetText(sql);
        outra.Open();
        EXPECT_EQ(outra.valorEm(LINHAS - 1, 1).toString(), nome(LINHAS));
    }

    ASSERT_EQ(q.RecordCount(), LINHAS);
    int divergente = 0;
    for (int i = 1; !q.Eof() && !divergente; q.Next(), ++i)
        if (q.Fields(0).AsInteger() != i || q.Fields(1).AsString() != nome(i) || q.Fields(2).AsFloat() != i * 0.5 ||
            q.Fields(3).AsInteger() != 0)
            divergente = i;
    EXPECT_EQ(divergente, 0);

    q.Last();
    q.Edit();
    q.Fields(3).SetAsInteger(1);
    q.Cancel();
    EXPECT_EQ(q.valorEm(LINHAS - 1, 3).toInt(), 0);
    EXPECT_TRUE(q.Locate(QStringLiteral("NOME"), Variant(nome(12345))));
    EXPECT_EQ(q.RecNo(), 12345);
    q.Edit();
    q.Fields(3).SetAsInteger(1);
    q.Post();
    EXPECT_EQ(q.valorEm(12344, 3).toInt(), 1);
    EXPECT_EQ(q.valorEm(12343, 3).toInt(), 0);

    // Reopened narrower over the memory it kept.
    q.limpaCamposMemoria();
    abre(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) SELECT i FROM n"));
    int64_t soma = 0;
    for (; !q.Eof(); q.Next()) soma += q.Fields(0).AsInteger();
    EXPECT_EQ(soma, int64_t{5000} * 5001 / 2);
}
