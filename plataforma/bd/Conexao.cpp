#include "plataforma/bd/Conexao.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include "plataforma/bd/ConexaoPostgres.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Cursor.h"

namespace bd {

namespace {

// Random 63-bit, never 0: unique across the connections of this process and
// of every other one, so rows a session left behind are never seen again.
qint64 novoSessaoId() {
    qint64 id = 0;
    while (id == 0) id = static_cast<qint64>(QRandomGenerator::system()->generate64() >> 1);
    return id;
}

}  // namespace

detalhe::Cursor::~Cursor() = default;

Conexao::Conexao() : sessaoId_(novoSessaoId()) {}
Conexao::~Conexao() = default;

QStringList Conexao::esquemas() {
    // Built on each call: it is also needed while the process's statics are
    // being destroyed (the session closing its connections at exit).
    static constexpr const char* esquemas[] = {"KAVRO",     "KAVRO_VEN", "KAVRO_FIN", "KAVRO_FIS", "KAVRO_MAT",
                                               "KAVRO_FRO", "KAVRO_RH",  "KAVRO_PCP", "KAVRO_NFE"};
    QStringList lista;
    for (const char* e : esquemas) lista << QString::fromLatin1(e);
    return lista;
}

bool Conexao::enderecoDeServidor(const QString& endereco) {
    const QString e = endereco.trimmed();
    return e.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           e.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString Conexao::enderecoVisivel(const QString& endereco) {
    if (!enderecoDeServidor(endereco)) return endereco;
    QString e = endereco;
    // postgresql://user:secret@host and ...?password=secret
    static const QRegularExpression credencial(QStringLiteral("(://[^/@:?]*:)[^@/?]*@"));
    static const QRegularExpression parametro(QStringLiteral("([?&]password=)[^&]*"),
                                              QRegularExpression::CaseInsensitiveOption);
    e.replace(credencial, QStringLiteral("\\1***@"));
    e.replace(parametro, QStringLiteral("\\1***"));
    return e;
}

std::shared_ptr<Conexao> Conexao::abre(const QString& endereco, const Login* login) {
    if (enderecoDeServidor(endereco)) return std::make_shared<ConexaoPostgres>(endereco.trimmed(), login);
    return std::make_shared<ConexaoSqlite>(endereco);
}

}  // namespace bd
