#include "plataforma/bd/EDatabaseError.h"

namespace bd {

EDatabaseError::EDatabaseError(QString mensagem, int codigoEstendido, QString detalhe)
    : rtl::Exception(std::move(mensagem)), codigo_(codigoEstendido), detalhe_(std::move(detalhe)) {}

EDatabaseError::~EDatabaseError() = default;

}  // namespace bd
