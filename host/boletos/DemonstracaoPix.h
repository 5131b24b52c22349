#pragma once
// The demonstration's PIX account at the payment service provider's stand-in
// that kavro-host starts: the settings' environment its slips use, the
// client credentials the stand-in accepts (loopback only, made up) and the
// account it holds.
namespace host {

inline constexpr int AMBIENTE_PIX = 1;
inline constexpr const char* CLIENTE_PIX = "serra-azul-demonstracao";
inline constexpr const char* SEGREDO_PIX = "pix-demonstracao-serra-azul";
inline constexpr const char* CHAVE_PIX = "financeiro@serraazul.com.br";
// The account holder as the PSP registered it.
inline constexpr const char* NOME_RECEBEDOR_PIX = "Distribuidora Serra Azul Ltda";
inline constexpr const char* CIDADE_RECEBEDOR_PIX = "Campinas";

}  // namespace host
