/*
 * Inline constants, so every source file of a program can include them and share one definition; a
 * text changed here changes what each test using it expects.
 */
#pragma once
// What the routing windows say, as their tests expect it word for word.
#include <QString>

namespace apoio {

inline const QString CONFIRMA_GERACAO =
    QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?");
inline const QString SUCESSO_GERACAO = QStringLiteral("Arquivo gerado com sucesso!");
inline const QString CONFIRMA_RETORNO = QStringLiteral("Deseja Confirmar o Processo de Retorno?");
inline const QString SUCESSO_IMPORTACAO = QStringLiteral("Arquivo importado com sucesso!");
inline const QString PEDIDOS_RECUSADOS =
    QStringLiteral("Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique.");
// Ends in a colon and a space: it is the opening of a message, not a whole one, so an exact
// comparison needs the error's own text appended.
inline const QString FALHA_IMPORTACAO =
    QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");

}  // namespace apoio
