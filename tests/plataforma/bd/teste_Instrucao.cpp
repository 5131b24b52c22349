#include <sqlite3.h>

#include "Apoio.h"

#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/LinhasMemoria.h"

namespace {

class Instrucao : public BancoAdotado {
protected:
    void SetUp() override {
        BancoAdotado::SetUp();
        executa(QStringLiteral("CREATE TABLE KAVRO.ITENS (ID INTEGER PRIMARY KEY, NOME VARCHAR2(20), VALOR NUMBER)"));
    }
    std::shared_ptr<bd::Conexao> conexao() { return db.conexaoAtual(); }

    // Each row of ITENS as ID=NOME/VALOR, its value's kind told apart.
    QStringList itens() {
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("SELECT ID, NOME, VALOR FROM KAVRO.ITENS ORDER BY ID"));
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next()) {
            const rtl::Variant v = q.Fields(2).AsVariant();
            r << QStringLiteral("%1=%2/%3%4")
                     .arg(q.Fields(0).AsInteger())
                     .arg(q.Fields(1).IsNull() ? QStringLiteral("<nulo>") : q.Fields(1).AsString())
                     .arg(v.isNull() ? QStringLiteral("<nulo>") : v.toString())
                     .arg(v.tipo() == rtl::VarType::Double ? QStringLiteral(" real") : QString());
        }
        return r;
    }
};

KAVRO_NOS_DOIS_MOTORES(Instrucao);

// Rows from memory go in through one statement, each value with its kind:
// quotes and accents as they are, an empty text as NULL.
TEST_P(Instrucao, LinhasDaMemoriaNumaInstrucao) {
    bd::LinhasMemoria linhas(3);
    linhas.linha().inteiro(1).texto(QStringLiteral("O'Brien \"ação\"\n")).real(1.5);
    linhas.linha().inteiro(2).texto(QString()).nulo();
    linhas.linha().inteiro(3).texto(QStringLiteral("Três")).inteiro(7);
    bd::Instrucao insere(conexao(), QStringLiteral("INSERT INTO KAVRO.ITENS SELECT C0, C1, C2 FROM kavro_linhas(?1)"));
    EXPECT_EQ(insere.ligaLinhas(1, linhas).executa(), 3);
    EXPECT_EQ(itens(), QStringList({QStringLiteral("1=O'Brien \"ação\"\n/1,5 real"), QStringLiteral("2=<nulo>/<nulo>"),
                                    QStringLiteral("3=Três/7")}));

    // The same statement again, with rows of its own.
    bd::LinhasMemoria mais(3);
    mais.linha().inteiro(4).texto(QStringLiteral("Quatro")).inteiro(4);
    EXPECT_EQ(insere.ligaLinhas(1, mais).executa(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO.ITENS")).toInt(), 4);
}

// Many rows, over many of the memory's blocks, with long and accented texts,
// read back whole; a list emptied takes new rows; a value outside a row, or
// a row left short, is refused instead of shifting the rows after it.
TEST_P(Instrucao, MuitasLinhasDaMemoriaELinhasMalFormadas) {
    constexpr int LINHAS = 5000;
    bd::LinhasMemoria linhas(3);
    const QString longo(20000, u'x');
    for (int pass = 0; pass < 2; ++pass) {
        linhas.limpa();
        for (int i = 0; i < LINHAS; ++i)
            linhas.linha().inteiro(i).texto(i == 7 ? longo : QStringLiteral("ação %1").arg(i)).real(i * 0.5);
        bd::Instrucao soma(conexao(), QStringLiteral("SELECT COUNT(*), SUM(C0), SUM(LENGTH(C1)), SUM(C2), "
                                                     "MAX(CASE WHEN C0 = 4999 THEN C1 END) FROM kavro_linhas(?1)"));
        ASSERT_TRUE(soma.ligaLinhas(1, linhas).proxima());
        EXPECT_EQ(soma.inteiro(0), LINHAS);
        EXPECT_EQ(soma.inteiro(1), qint64{LINHAS} * (LINHAS - 1) / 2);
        qint64 caracteres = 0;
        for (int i = 0; i < LINHAS; ++i) caracteres += i == 7 ? 20000 : QStringLiteral("ação %1").arg(i).size();
        EXPECT_EQ(soma.inteiro(2), caracteres);
        EXPECT_DOUBLE_EQ(soma.real(3), LINHAS * (LINHAS - 1) / 4.0);
        EXPECT_EQ(soma.texto(4), QStringLiteral("ação 4999"));
    }

    bd::LinhasMemoria curta(2);
    EXPECT_THROW(curta.inteiro(1), bd::EDatabaseError);  // no row begun
    curta.linha().inteiro(1);
    EXPECT_THROW(curta.linha(), bd::EDatabaseError);  // the row before is short
    curta.inteiro(2);
    EXPECT_THROW(curta.inteiro(3), bd::EDatabaseError);  // one value too many
    EXPECT_EQ(curta.contagem(), 1);
    // A row left short is never read: its other cell holds the block's old bytes.
    curta.linha().inteiro(4);
    bd::Instrucao conta(conexao(), QStringLiteral("SELECT COUNT(*), SUM(C0) FROM kavro_linhas(?1)"));
    ASSERT_TRUE(conta.ligaLinhas(1, curta).proxima());
    EXPECT_EQ(conta.inteiro(0), 1);
    EXPECT_EQ(conta.inteiro(1), 1);
}

TEST_P(Instrucao, ResultadoLinhaALinhaEErroDoMotor) {
    bd::Instrucao insere(conexao(),
                         QStringLiteral("INSERT INTO KAVRO.ITENS (ID, NOME) VALUES (?1, ?2) RETURNING ID * 10"));
    ASSERT_TRUE(insere.ligaInteiro(1, 5).ligaTexto(2, QStringLiteral("cinco")).proxima());
    EXPECT_EQ(insere.valor(0).toInt64(), 50);
    EXPECT_FALSE(insere.proxima());

    // A repeated key: refused as such, and the statement usable after it.
    try {
        insere.executa();
        ADD_FAILURE() << "sem erro";
    } catch (const bd::EDatabaseError& e) {
        EXPECT_EQ(e.codigoSqlite(), SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(insere.ligaInteiro(1, 6).executa(), 1);

    bd::Instrucao le(conexao(), QStringLiteral("SELECT ID, NOME FROM KAVRO.ITENS ORDER BY ID"));
    ASSERT_TRUE(le.proxima());
    EXPECT_EQ(le.texto(1), QStringLiteral("cinco"));
    le.reinicia();  // read only in part, then from the start again
    int linhas = 0;
    while (le.proxima()) ++linhas;
    EXPECT_EQ(linhas, 2);

    // The rows table without its rows has nothing to walk.
    EXPECT_FALSE(erroDe([&] { bd::Instrucao(conexao(), QStringLiteral("SELECT C0 FROM kavro_linhas")); }).isEmpty());
}

// Bytes come back as stored: a blob with zeros and bytes that are no UTF-8,
// a text's UTF-8, nothing for a null.
TEST_P(Instrucao, BytesComoGravados) {
    executa(QStringLiteral("CREATE TABLE KAVRO.ANEXOS (ID INTEGER PRIMARY KEY, CONTEUDO BLOB)"));
    const QByteArray binario("a\0\xE7\xFF\r\n", 6);
    bd::Instrucao insere(conexao(), QStringLiteral("INSERT INTO KAVRO.ANEXOS VALUES (?1, ?2)"));
    insere.ligaInteiro(1, 1).ligaBlob(2, binario).executa();
    insere.ligaInteiro(1, 2).ligaTexto(2, QStringLiteral("ação")).executa();
    insere.ligaInteiro(1, 3).ligaNulo(2).executa();
    bd::Instrucao le(conexao(), QStringLiteral("SELECT CONTEUDO FROM KAVRO.ANEXOS ORDER BY ID"));
    ASSERT_TRUE(le.proxima());
    EXPECT_EQ(le.bytes(0), binario);
    ASSERT_TRUE(le.proxima());
    EXPECT_EQ(le.bytes(0), QStringLiteral("ação").toUtf8());
    ASSERT_TRUE(le.proxima());
    EXPECT_TRUE(le.nulo(0));
    EXPECT_TRUE(le.bytes(0).isEmpty());
}

// Rows held in memory open as a dataset, read as a statement over
// kavro_linhas reads them: kinds, a date-shaped text as a date, an empty
// text as null, the columns kept in memory added; no database is needed.
TEST_P(Instrucao, ConsultaSobreLinhasDaMemoria) {
    bd::LinhasMemoria linhas(4);
    linhas.linha()
        .inteiro(10)
        .texto(QStringLiteral("Veículo não cadastrado."))
        .real(2.5)
        .texto(QStringLiteral("2026-12-14 22:15:30"));
    linhas.linha().nulo().texto(QString()).inteiro(3).texto(QStringLiteral("2026-12-14"));
    const QStringList nomes = {QStringLiteral("ID"), QStringLiteral("DESCRICAO"), QStringLiteral("VALOR"),
                               QStringLiteral("DATA")};

    // What a statement over kavro_linhas reads of the same rows.
    bd::Instrucao referencia(conexao(), QStringLiteral("SELECT C0, C1, C2, C3 FROM kavro_linhas(?1)"));
    referencia.ligaLinhas(1, linhas);

    bd::TQuery lista;  // no database
    lista.declaraCampoMemoria(QStringLiteral("SELECIONADO"), bd::TFieldType::ftInteger, rtl::Variant(0));
    int aberturas = 0;
    lista.AfterOpen = [&](bd::TQuery&) { ++aberturas; };
    lista.abreLinhas(linhas, nomes);
    ASSERT_TRUE(lista.Active());
    EXPECT_EQ(aberturas, 1);
    ASSERT_EQ(lista.RecordCount(), 2);
    ASSERT_EQ(lista.FieldCount(), 5);
    for (int l = 0; l < 2; ++l) {
        ASSERT_TRUE(referencia.proxima());
        for (int c = 0; c < 4; ++c) {
            const rtl::Variant esperado = referencia.valor(c);
            const rtl::Variant lido = lista.valorEm(l, c);
            if (c == 3) {
                rtl::TDateTime data;
                ASSERT_TRUE(bd::leDataSql(esperado.toString(), data));
                EXPECT_EQ(lido.toDateTime().dias(), data.dias());
            } else {
                EXPECT_EQ(lido.isNull(), esperado.isNull()) << l << ' ' << c;
                EXPECT_EQ(lido.toString(), esperado.toString()) << l << ' ' << c;
            }
        }
    }
    EXPECT_EQ(lista.FieldByName(QStringLiteral("DATA")).DataType(), bd::TFieldType::ftDateTime);
    EXPECT_EQ(lista.FieldByName(QStringLiteral("SELECIONADO")).AsInteger(), 0);

    // Changed rows show after the next opening; a name per column is required.
    linhas.limpa();
    lista.abreLinhas(linhas, nomes);
    EXPECT_TRUE(lista.IsEmpty());
    EXPECT_EQ(aberturas, 2);
    EXPECT_FALSE(erroDe([&] { lista.abreLinhas(linhas, {QStringLiteral("ID")}); }).isEmpty());
    EXPECT_FALSE(lista.Active());
}

}  // namespace
