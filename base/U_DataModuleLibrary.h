#pragma once
// The module's data module: the database component every query reaches by
// the name "Data_Base", the translation dispatcher and the grids' localizer.
#include <QString>

#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Traducao.h"

class TDataModule_Library {
public:
    TDataModule_Library();   // runs DataModuleCreate
    ~TDataModule_Library();  // an adopted connection is let go, never closed

    bd::TDatabase Database1;
    rtl::DespachanteIdiomas siLangDispatcher_Main;
    rtl::LocalizadorGrade cxLocalizer;

    void SetEmpresa(double codigo_empresa);

    // The parameter list the component holds until DBSync replaces it.
    static QStringList parametrosPadrao();

private:
    void DataModuleCreate();
    void Database1AfterConnect(bd::TDatabase& database);
};

extern TDataModule_Library* DataModule_Library;
