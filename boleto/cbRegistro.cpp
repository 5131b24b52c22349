/*
 * Keeps the bank classes in one process-wide table, filled from classesBancosDoModulo on first use
 * and extended by registraClasseBanco. A lookup turns the code into a class name, finds its
 * position by hash and returns a pointer into the list.
 */
#include "boleto/cbRegistro.h"

#include <QHash>
#include <deque>

#include "boleto/cbBancos.h"
#include "boleto/cbTexto.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

namespace {

struct Registro {
    std::deque<TcbClasseBanco> classes;  // addresses stay put as classes are added
    QHash<QString, int> porNome;

    void registra(const TcbClasseBanco& c) {
        // The name is checked before either container changes, so a refused class leaves the table
        // as it was.
        if (porNome.contains(c.NomeClasse))
            throw rtl::Exception(QStringLiteral("A classe %1 já está registrada").arg(c.NomeClasse));
        porNome.insert(c.NomeClasse, int(classes.size()));
        classes.push_back(c);
    }
};

Registro& registro() {
    // Filled once, with the module's banks in their fixed order.
    static Registro r = [] {
        Registro novo;
        for (const TcbClasseBanco& c : classesBancosDoModulo()) novo.registra(c);
        return novo;
    }();
    return r;
}

// The module's banks are in the registry from load on.
const bool registradoNaCarga = (registro(), true);

}  // namespace

// Cut from the left as well as padded: "1" gives "001", "1234" gives "234" and an empty code gives
// "000".
QString codigoBusca(const QString& Codigo) { return AjustaTexto(Codigo, 3, false, u'0'); }

const TcbClasseBanco* localizaClasseBanco(const QString& Codigo) {
    const Registro& r = registro();
    const auto it = r.porNome.constFind(QStringLiteral("TcbBanco") + codigoBusca(Codigo));
    // The pointer stays valid: classes are added at the end and not removed.
    return it == r.porNome.cend() ? nullptr : &r.classes[*it];
}

void registraClasseBanco(const TcbClasseBanco& AClasse) { registro().registra(AClasse); }

std::vector<QString> classesBancoRegistradas() {
    std::vector<QString> nomes;
    for (const auto& c : registro().classes) nomes.push_back(c.NomeClasse);
    return nomes;
}

void ErroRegistro(const char* mensagem, const QString& codigo) {
    throw rtl::Exception(QString::fromUtf8(mensagem).arg(codigo));
}

}  // namespace boleto
