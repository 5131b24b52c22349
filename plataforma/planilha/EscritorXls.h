#pragma once
#include "EscritorPlanilha.h"

namespace planilha {

// Excel 97 workbook (.xls): BIFF8 records in a compound file.
class EscritorXls : public EscritorPlanilha {
public:
    explicit EscritorXls(QString caminho);

protected:
    QByteArray gera(const std::vector<Planilha>& planilhas, const QStringList& formatos) const override;
};

}  // namespace planilha
