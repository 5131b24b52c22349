/*
 * Keeps each message both as QString and as UTF-8, so what() can hand out a pointer without
 * converting anything.
 */
#include "plataforma/rtl/Excecoes.h"

namespace rtl {

Exception::Exception(QString mensagem) : mensagem_(std::move(mensagem)), utf8_(mensagem_.toStdString()) {}
Exception::~Exception() = default;

EAbort::EAbort() : Exception(QStringLiteral("Operação cancelada")) {}
EAbort::~EAbort() = default;

EConvertError::~EConvertError() = default;
EVariantError::~EVariantError() = default;

void Abort() { throw EAbort(); }

}  // namespace rtl
