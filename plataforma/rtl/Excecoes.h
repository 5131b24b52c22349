#pragma once
#include <QString>
#include <exception>
#include <string>

#include "Exporta.h"

namespace rtl {

// Base of every error the module raises: a Portuguese text for the user.
class KAVRO_API Exception : public std::exception {
public:
    explicit Exception(QString mensagem);
    ~Exception() override;
    const QString& Message() const noexcept { return mensagem_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString mensagem_;
    std::string utf8_;
};

// The silent abort: a handler ends with it after showing its own refusal;
// the handler guard swallows it without any dialog.
class KAVRO_API EAbort : public Exception {
public:
    EAbort();
    ~EAbort() override;
};

// Text that should have been a number or a date.
class KAVRO_API EConvertError : public Exception {
public:
    using Exception::Exception;
    ~EConvertError() override;
};

// A variant that cannot be read as the type asked for.
class KAVRO_API EVariantError : public Exception {
public:
    using Exception::Exception;
    ~EVariantError() override;
};

[[noreturn]] KAVRO_API void Abort();

}  // namespace rtl
