#pragma once
// The demonstration's PIX account at the payment service provider's stand-in
// that kavro-host starts: the settings' environment its slips use and the
// client credentials the stand-in accepts (loopback only, made up).
namespace host {

inline constexpr int AMBIENTE_PIX = 1;
inline constexpr const char* CLIENTE_PIX = "serra-azul-demonstracao";
inline constexpr const char* SEGREDO_PIX = "pix-demonstracao-serra-azul";
inline constexpr const char* CHAVE_PIX = "financeiro@serraazul.com.br";

}  // namespace host
