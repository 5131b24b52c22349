#include "tests/apoio/HostTeste.h"

#include "host/BancoHost.h"
#include "host/ContasBanco.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/Sessao.h"
#include "tests/apoio/ServidorTeste.h"

namespace apoio {

const QString HostTeste::SENHA_PAPEL = QStringLiteral("K7Q2M9X4T1B8R5N3V6C0Z2L4H7P9D");

HostTeste::HostTeste(int empresa, bd::Motor motor, const QString& usuario) : motor_(motor) {
    configAnterior_ = qgetenv("KAVRO_CONFIG");
    qputenv("KAVRO_CONFIG", dir_.filePath(QStringLiteral("kavro.ini")).toLocal8Bit());
    bd::Configuracao config;
    config.senhaPapel = SENHA_PAPEL;
    if (motor == bd::Motor::PostgreSQL) {
        // A copy of the schema the run's server built once.
        servidor_ = std::make_unique<BancoServidorTeste>(BancoServidorTeste::Conteudo::EsquemaHost);
        config.motor = QStringLiteral("postgresql");
        if (!usuario.isEmpty()) {
            // A login with a password of its own, which the settings hold.
            usuarioProprio_ = usuario.toUpper();
            config.usuario = usuarioProprio_;
            config.senhaBanco = QStringLiteral("sessao-%1").arg(qHash(usuarioProprio_));
            host::defineConta(*conexaoAdministrador(), usuarioProprio_, config.senhaBanco);
        }
        pasta_ = servidor_->Endereco(usuarioProprio_.isEmpty() ? QString::fromLatin1(ServidorTeste::USUARIO)
                                                               : usuarioProprio_);
        config.grava();
        host::definePapelAplicacao(*conexaoDono(), SENHA_PAPEL);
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
    if (sessao.handleValido(handle_)) sessao.fechaConexao(handle_);
    auto& estado = host::EstadoHost::instancia();
    estado.limpaFalhas();
    estado.limpaChamadas();
    estado.defineDeslocamentoRelogio(0);
    if (dono_) dono_->fecha();
    servidor_.reset();
    if (!usuarioProprio_.isEmpty()) ServidorTeste::removePapel(usuarioProprio_);
    if (configAnterior_.isEmpty())
        qunsetenv("KAVRO_CONFIG");
    else
        qputenv("KAVRO_CONFIG", configAnterior_);
}

std::shared_ptr<bd::Conexao> HostTeste::Conexao() const { return bd::Sessao::Default().conexaoDoHandle(handle_); }

QString HostTeste::Usuario() { return Valor(QStringLiteral("SELECT USER FROM DUAL")).toString(); }

std::shared_ptr<bd::Conexao> HostTeste::conexaoAdministrador() const {
    if (motor_ == bd::Motor::SQLite) return Conexao();
    return bd::Conexao::abre(servidor_->enderecoAdministrador());
}

std::shared_ptr<bd::Conexao> HostTeste::conexaoDono() const {
    if (motor_ == bd::Motor::SQLite) return Conexao();
    if (!dono_ || !dono_->aberta()) dono_ = bd::Conexao::abre(enderecoDono());
    return dono_;
}

QString HostTeste::enderecoDono() const { return motor_ == bd::Motor::SQLite ? pasta_ : servidor_->Endereco(); }

QString HostTeste::enderecoDe(const QString& usuario) const { return servidor_->Endereco(usuario); }

void HostTeste::executaComoDono(const QString& sql, const std::vector<rtl::Variant>& valores) {
    bd::executa(*conexaoDono(), sql, valores);
}

qint64 HostTeste::ultimoDaSequencia(const QString& nome) {
    if (motor_ == bd::Motor::PostgreSQL)
        return bd::Valor(*conexaoDono(),
                         QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM %1").arg(nome))
            .toInt64();
    return Valor(QStringLiteral("SELECT ULTIMO FROM %1 WHERE NOME = ?1").arg(host::tabelaSequencia(nome)),
                 {rtl::Variant(nome)})
        .toInt64();
}

void HostTeste::defineSequencia(const QString& nome, qint64 ultimo) {
    if (motor_ == bd::Motor::PostgreSQL)
        executaComoDono(QStringLiteral("SELECT setval(?1, ?2)"), {rtl::Variant(nome), rtl::Variant(ultimo)});
    else
        executa(QStringLiteral("UPDATE %1 SET ULTIMO = ?2 WHERE NOME = ?1").arg(host::tabelaSequencia(nome)),
                {rtl::Variant(nome), rtl::Variant(ultimo)});
}

void HostTeste::executa(const QString& sql, const std::vector<rtl::Variant>& valores) {
    bd::executa(*Conexao(), sql, valores);
}

rtl::Variant HostTeste::Valor(const QString& sql, const std::vector<rtl::Variant>& valores) {
    return bd::Valor(*Conexao(), sql, valores);
}

void HostTeste::escreveParametros(const std::vector<std::pair<QString, QString>>& parametros) {
    host::escreveParametrosSessao(handle_, parametros);
}

}  // namespace apoio
