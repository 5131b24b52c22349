#pragma once
// The generic layout's fixed-width files: the order file "PED" (63
// characters a record) and the client file "CLI" (225 characters).
#include <QString>
#include <vector>

#include "plataforma/rtl/TDateTime.h"

class TPedidoRoteirizador;
class TClienteRoteirizador;

namespace roteirizacao {
class ProgressoExportacao;
}

// Right-aligned field: the fill put in front while the text is shorter than
// Tamanho, then the first Tamanho characters.
QString PreencheEsquerda(const QString& Texto, const QString& Preenchimento, int Tamanho);
// Left-aligned field: the fill put after it, then the first Tamanho characters.
QString PreencheDireita(const QString& Texto, const QString& Preenchimento, int Tamanho);

// Both write into CAMINHO_GRAVACAO_ARQUIVO_EXP (Caminho), replacing a file of
// the same name, and return the file's bare name. An empty folder setting is
// refused with its message, the panel hidden and the silent abort; a folder
// that cannot be written raises its error.
QString GravaArquivoRemessa(const std::vector<TPedidoRoteirizador>& pedidos, const QString& Caminho,
                            roteirizacao::ProgressoExportacao& progresso);
QString GravaArquivoRemessa(const std::vector<TClienteRoteirizador>& clientes, const QString& Caminho,
                            roteirizacao::ProgressoExportacao& progresso);

namespace roteirizacao {
// The prefix and the server's date and time as "ddmmyyyy_hhnnss" (the time
// left out at midnight), then the extension (the spreadsheet router's
// workbooks are named so too, with ".xls").
QString nomeArquivoGenerico(const QString& prefixo, rtl::TDateTime servidor,
                            const QString& extensao = QStringLiteral(".txt"));
// The export folder's refusal, shared by every layout that needs the folder.
extern const QString MENSAGEM_SEM_CAMINHO;
// Refuses an empty (after trimming) export folder: the message, the panel
// hidden, the silent abort.
void exigeCaminhoExportacao(const QString& Caminho, ProgressoExportacao& progresso);
}  // namespace roteirizacao
