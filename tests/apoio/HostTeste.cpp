#include "tests/apoio/HostTeste.h"

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/Sessao.h"
#include "tests/apoio/ServidorTeste.h"

namespace apoio {

const QString HostTeste::SENHA_PAPEL = QStringLiteral("K7Q2M9X4T1B8R5N3V6C0Z2L4H7P9D");

HostTeste::HostTeste(int empresa, bd::Motor motor) : motor_(motor) {
    configAnterior_ = qgetenv("KAVRO_CONFIG");
    qputenv("KAVRO_CONFIG", dir_.filePath(QStringLiteral("kavro.ini")).toLocal8Bit());
    bd::Configuracao config;
    config.senhaPapel = SENHA_PAPEL;
    if (motor == bd::Motor::PostgreSQL) {
        // A copy of the schema the run's server built once.
        servidor_ = std::make_unique<BancoServidorTeste>(BancoServidorTeste::Conteudo::EsquemaHost);
        pasta_ = servidor_->Endereco();
        config.motor = QStringLiteral("postgresql");
        config.grava();
        host::definePapelAplicacao(*bd::Conexao::Abre(pasta_), SENHA_PAPEL);
    } else {
        pasta_ = dir_.filePath(QStringLiteral("banco"));
        config.pastaBanco = pasta_;
        config.grava();
        host::criaBanco(pasta_);
        host::EstadoHost::instancia().defineSenhaPapel(SENHA_PAPEL);
    }
    handle_ = host::abreSessaoHost(pasta_, empresa, SENHA_PAPEL).handle;
    host::EstadoHost::instancia().limpaChamadas();
}

HostTeste::~HostTeste() {
    auto& sessao = bd::Sessao::Default();
    if (sessao.HandleValido(handle_)) sessao.FechaConexao(handle_);
    auto& estado = host::EstadoHost::instancia();
    estado.limpaFalhas();
    estado.limpaChamadas();
    estado.defineDeslocamentoRelogio(0);
    servidor_.reset();
    if (configAnterior_.isEmpty()) qunsetenv("KAVRO_CONFIG");
    else qputenv("KAVRO_CONFIG", configAnterior_);
}

std::shared_ptr<bd::Conexao> HostTeste::Conexao() const { return bd::Sessao::Default().ConexaoDoHandle(handle_); }

void HostTeste::Executa(const QString& sql, const std::vector<rtl::Variant>& valores) {
    bd::Executa(*Conexao(), sql, valores);
}

rtl::Variant HostTeste::Valor(const QString& sql, const std::vector<rtl::Variant>& valores) {
    return bd::Valor(*Conexao(), sql, valores);
}

void HostTeste::EscreveParametros(const std::vector<std::pair<QString, QString>>& parametros) {
    host::escreveParametrosSessao(handle_, parametros);
}

}  // namespace apoio
