/*
 * Sets up the module's database component and prepares the session it opens. The constructor gives
 * Database1 its name, parameters and connect handler before it loads the grid translation. The
 * handler then runs three statements in a fixed order: the role, the NLS parameters and the
 * company. SetEmpresa changes the company afterwards, through a query that reaches the same
 * database by name.
 */
#include "base/U_DataModuleLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Conversoes.h"

// Null until assigned from outside: the constructor does not set it.
TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library()
    : siLangDispatcher_Main({QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}) {
    Database1.SetDatabaseName(bd::nomeBancoModulo());
    Database1.LoginPrompt = false;
    QStringList params = parametrosPadrao();
    // Where the database lives is the deployment's, not the module's.
    const QString pasta = bd::Configuracao::le().pastaBanco;
    // An empty folder leaves SERVER NAME out of the list altogether instead of sending it blank.
    if (!pasta.isEmpty()) params.prepend(QStringLiteral("SERVER NAME=") + pasta);
    Database1.SetParams(params);
    // The handler captures this, so the object has to stay at its address while Database1 can
    // still connect.
    Database1.AfterConnect = [this](bd::TDatabase& db) { Database1AfterConnect(db); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // A zero handle means there is nothing to let go. Otherwise the data sets are closed first,
    // while the handle is still held.
    if (Database1.Handle() != 0) {
        Database1.CloseDataSets();
        Database1.liberaHandle();
    }
}

QStringList TDataModule_Library::parametrosPadrao() {
    return {
        QStringLiteral("NET PROTOCOL=TNS"),     QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SQLQRYMODE=SERVER"),    QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),  QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("SCHEMA CACHE TIME=-1"), QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),    QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),      QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("ENABLE BCD=FALSE"),     QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),   QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),       QStringLiteral("DEFAULT COMPANY=1"),
    };
}

// The grids' translation file sits beside the host program.
void TDataModule_Library::DataModuleCreate() {
    const QString arquivo =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    // The translation is optional: a missing file is passed over silently, a failed load is only
    // reported on stderr, and construction goes on in both cases.
    if (!QFileInfo::exists(arquivo)) return;
    QString erro;
    if (!cxLocalizer.carrega(arquivo, 1, erro))
        std::fprintf(stderr, "kavro: tradução da grade não carregada (%s): %s\n", qPrintable(arquivo),
                     qPrintable(erro));
}

void TDataModule_Library::Database1AfterConnect(bd::TDatabase&) {
    bd::TQuery q;
    q.SetDatabaseName(bd::nomeBancoModulo());
    q.SQL().Add(QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', :SENHA)"));
    // The password is read from the configuration at each connect and bound, so it does not appear
    // in the statement's text.
    q.ParamByName(QStringLiteral("SENHA")).SetAsString(bd::Configuracao::le().senhaPapel);
    q.ExecSQL();

    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT \"KAVRO.SET_NLS_PARAMETERS\"()"));
    q.ExecSQL();

    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT \"KAVRO.PKG_KAVRO.SET_EMPRESA\"(:empresa)"));
    double codigoEmpresa = 1;
    // The default is assigned again after a failed conversion, so the result does not depend on
    // what the attempt left in the variable.
    if (!rtl::TryStrToFloat(Database1.Param(QStringLiteral("DEFAULT COMPANY")), codigoEmpresa)) codigoEmpresa = 1;
    q.ParamByName(QStringLiteral("empresa")).SetAsFloat(codigoEmpresa);
    q.ExecSQL();
}

// Only the session changes. DEFAULT COMPANY keeps its value, and the connect handler starts again
// from that one.
void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    bd::TQuery q;
    q.SetDatabaseName(bd::nomeBancoModulo());
    q.SQL().Add(QStringLiteral("SELECT \"KAVRO.PKG_KAVRO.SET_EMPRESA\"(:empresa)"));
    q.ParamByName(QStringLiteral("empresa")).SetAsFloat(codigo_empresa);
    q.ExecSQL();
}
