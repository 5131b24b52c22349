/*
 * Exports a small grid with ExportaGridExcel and checks the file on disk and the dialogs shown. A
 * two-row table feeds a query, the query feeds the grid, and the answers to the file and
 * confirmation dialogs are queued in dialogos before each export. Files go to a temporary
 * directory that disappears with the fixture.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/janelas/U_ExportaGrade.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/GradeDados.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/DialogosRoteiro.h"

namespace {

class ExportaGrade : public ::testing::Test {
protected:
    ExportaGrade() {
        banco.executa(
            QStringLiteral("CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2);"));
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        // The connection must be handed over before q.Open, which finds the database by the name
        // both share.
        db.adotaHandle(banco.abreConexao());
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT N FROM T"));
        q.Open();
        grade.defineConsulta(q, {{.campo = QStringLiteral("N"), .titulo = QStringLiteral("Número")}});
    }
    ~ExportaGrade() override {
        // The query closes before the connection it reads from is released.
        q.Close();
        db.liberaHandle();
    }
    QString arquivo(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }

    apoio::BancoTeste banco;
    bd::TDatabase db;
    bd::TQuery q;
    ui::GradeDados grade;
    QTemporaryDir dir;
    apoio::DialogosRoteiro dialogos;
};

TEST_F(ExportaGrade, NomeSemExtensaoGanhaADoFiltroEscolhido) {
    // The typed name has no extension; filter 1 adds .xls, and the closing message is the second
    // dialog.
    dialogos.respondeArquivo(arquivo("conferencia"), 1);
    ExportaGridExcel(grade);
    EXPECT_TRUE(QFile::exists(arquivo("conferencia.xls")));
    ASSERT_EQ(dialogos.mostrados().size(), 2u);
    EXPECT_EQ(dialogos.mostrados()[0].titulo, QStringLiteral("Exportar dados do grid"));
    EXPECT_EQ(dialogos.mostrados()[1].texto, QStringLiteral("Exportação do grid concluída."));
}

TEST_F(ExportaGrade, ArquivoExistenteSoESubstituidoComConfirmacao) {
    const QString nome = arquivo("existente.xlsx");
    for (bool substitui : {false, true}) {
        SCOPED_TRACE(substitui);
        {
            // Written anew in each round, so that "antigo" is what either answer finds.
            QFile f(nome);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("antigo");
        }
        dialogos.limpa();
        dialogos.respondeArquivo(nome).responde(substitui);
        ExportaGridExcel(grade);
        EXPECT_EQ(dialogos.textos().contains(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")), true);
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The old content must survive exactly when the answer was no.
        EXPECT_EQ(f.readAll() == "antigo", !substitui);
    }
}

TEST_F(ExportaGrade, CsvOuCanceladoNaoGravaNada) {
    dialogos.respondeArquivo(arquivo("dados.csv"));
    // An unsupported extension raises an exception to the caller rather than showing a message,
    // and no file is created.
    try {
        ExportaGridExcel(grade);
        ADD_FAILURE() << "exportou para .csv";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Extensão de arquivo não suportada!"));
    }
    EXPECT_FALSE(QFile::exists(arquivo("dados.csv")));

    // Clears the earlier dialogs, so the count below covers this export alone.
    dialogos.limpa();
    dialogos.respondeArquivo(QString());
    ExportaGridExcel(grade);
    EXPECT_EQ(dialogos.mostrados().size(), 1u);  // only the file dialog
}

}  // namespace
