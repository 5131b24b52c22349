#pragma once
// The deployment's settings file for one test: a private INI file named by
// KAVRO_CONFIG while the object lives (the previous value comes back after).
// With an authority, the file names it as the extra CA to trust, as a
// deployment names its own.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace apoio {

class AutoridadeTeste;

class ConfiguracaoTeste {
public:
    explicit ConfiguracaoTeste(const AutoridadeTeste* autoridade = nullptr);
    ~ConfiguracaoTeste();
    ConfiguracaoTeste(const ConfiguracaoTeste&) = delete;
    ConfiguracaoTeste& operator=(const ConfiguracaoTeste&) = delete;

    void define(const QString& chave, const QVariant& valor);  // "grupo/chave"
    void remove(const QString& chave);
    QString arquivo() const { return arquivo_; }

private:
    QTemporaryDir pasta_;
    QString arquivo_;
    QByteArray anterior_;
    bool tinhaAnterior_;
};

}  // namespace apoio
