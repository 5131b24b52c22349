/*
 * Prepares both sides of a registry query: the rows it reads from the database and the settings
 * file that names the state endpoint. BancoCadastro writes the company, client and city when
 * constructed, while the NF-e parameters wait for a call to parametros, because host and port come
 * from the test. After a query, cache() reads back the stored answers. ConfiguracaoNFe and
 * blocoCliente are independent of the database, but the block repeats the client's CNPJ and the
 * city's code so that the pieces match.
 */
#pragma once
// The registry query's fixture: the host's session with company 1 (the one
// that asks), its NF-e parameters row, a client with its state registration,
// and a municipality for answers without a city name.
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "base/ConsultaCadastro.h"
#include "host/FuncoesHost.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/CadastroSefazTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "plataforma/bd/TDatabase.h"
#include "tests/apoio/ModuloSobreHost.h"

namespace apoio {

inline const QString CNPJ_EMPRESA = QStringLiteral("11222333000181");
// The same digits as the client row's CGC, which is stored with dots, slash and dash; a comparison
// between the two has to ignore the punctuation.
inline const QString CNPJ_CLIENTE = QStringLiteral("99888777000166");
// The space and the ampersand need escaping in a URL, and the ampersand in XML too.
inline const QString GRUPO = QStringLiteral("GRUPO 1&A");

class BancoCadastro : public ModuloSobreHost {
public:
    BancoCadastro() {
        // The clock offset belongs to the shared host state, so it is zeroed here and again in the
        // destructor to keep one test's shift out of another.
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        // OR REPLACE lets this row take the place of one that already holds the same key instead
        // of failing on it.
        host.executaComoDono(
            QStringLiteral("INSERT OR REPLACE INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) "
                           "VALUES (1, 'Distribuidora Serra Azul Ltda', ?1, 'SP')"),
            {CNPJ_EMPRESA});
        host.executaComoDono(
            QStringLiteral("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, "
                           "INSCRICAO_ESTADUAL) VALUES (10, 'Mercado Bom Preço', '99.888.777/0001-66', "
                           "'222.333.444.555')"));
        host.executaComoDono(
            QStringLiteral("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF, "
                           "CODIGO_MUNICIPIO_IBGE) VALUES (1, 1, 'CAMPINAS', 'SP', 3509502)"));
    }
    ~BancoCadastro() { host::EstadoHost::instancia().defineDeslocamentoRelogio(0); }

    // Calling it again replaces company 1's row as a whole, so a certificate given earlier is not
    // kept when the later call omits it. The port is bound as text.
    void parametros(const QString& hostNfe, quint16 porta, const QString& mensageiro, const QString& certificado = {},
                    const QString& senhaCertificado = {}) {
        host.executaComoDono(QStringLiteral("INSERT OR REPLACE INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, "
                                            "EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, MENSAGEIRO, "
                                            "CAMINHO_CERTIFICADO, SENHA_CERTIFICADO) VALUES (1, ?1, ?2, ?3, 'usuario', "
                                            "'s3nh@:x', ?4, ?5, ?6)"),
                             {hostNfe, QString::number(porta), GRUPO, mensageiro, certificado, senhaCertificado});
    }

    struct LinhaCache {
        QString cnpj, uf, xml;
    };
    std::vector<LinhaCache> cache() {
        std::vector<LinhaCache> linhas;
        const int n = int(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CACHE_CADASTRO")).toInt64());
        for (int i = 0; i < n; ++i) {
            // Each column is fetched by its own query, so the three values belong to one row only
            // because the ordering is the same each time; DATA and CNPJ together must tell the
            // rows apart.
            const QString onde =
                QStringLiteral(" FROM KAVRO.CACHE_CADASTRO ORDER BY DATA, CNPJ LIMIT 1 OFFSET %1").arg(i);
            linhas.push_back({host.Valor(QStringLiteral("SELECT CNPJ") + onde).toString(),
                              host.Valor(QStringLiteral("SELECT UF") + onde).toString(),
                              host.Valor(QStringLiteral("SELECT XML") + onde).toString()});
        }
        return linhas;
    }
};

// "nfeConfig.ini" in a folder of its own: the state endpoint and, when given,
// the extra authority.
class ConfiguracaoNFe {
public:
    ConfiguracaoNFe(const QString& endereco, const QString& autoridade) {
        // QSettings writes the file when it is destroyed at the end of this constructor, so the
        // file is there once the object exists. The folder goes away with the object, which must
        // outlive its use.
        QSettings ini(QDir(pasta.path()).filePath(QStringLiteral("nfeConfig.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("cadastro/SP"), endereco);
        if (!autoridade.isEmpty()) ini.setValue(QStringLiteral("rede/autoridade_extra"), autoridade);
    }
    QString caminho() const { return pasta.path(); }
    QTemporaryDir pasta;
};

// A registration as the registry answers for the client.
inline BlocoCadastro blocoCliente(const QString& ie, const QString& cSit, bool comEndereco = true) {
    BlocoCadastro b;
    b.IE = ie;
    b.CNPJ = CNPJ_CLIENTE;
    b.UF = QStringLiteral("SP");
    b.cSit = cSit;
    // The ampersand, angle brackets and accents in these names show whether text survives XML
    // escaping and encoding.
    b.xNome = QStringLiteral("Mercado Bom Preço A&B Ltda");
    b.xFant = QStringLiteral("Bom <Preço>");
    b.xRegApur = QStringLiteral("NORMAL - REGIME PERIÓDICO DE APURAÇÃO");
    b.CNAE = QStringLiteral("4711302");
    if (comEndereco)
        b.ender =
            EnderecoCadastro{QStringLiteral("Rua das Flores"), QStringLiteral("100"),     QStringLiteral("Sala 2"),
                             QStringLiteral("Centro"),         QStringLiteral("3509502"), QStringLiteral("CAMPINAS"),
                             QStringLiteral("13010100")};
    return b;
}

}  // namespace apoio
