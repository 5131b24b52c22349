// The window half of the module's entry: showing the routing window the
// export created.
#include <QDialog>
#include <QPointer>

#include "base/U_RotinasBD.h"
#include "modulo/U_Biblioteca.h"
#include "plataforma/rtl/TDateTime.h"
#include "plataforma/ui/Dialogos.h"

void ExibeFormularioRoteirizacao(QDialog* Form, bool Modal) {
    if (!Modal) {
        Form->setAttribute(Qt::WA_DeleteOnClose);
        Form->show();
        return;
    }
    QPointer<QDialog> form(Form);
    struct Libera {
        QPointer<QDialog>& f;
        ~Libera() { delete f.data(); }
    } libera{form};
    const rtl::TDateTime servidor = DataHoraServidor();
    const rtl::TDateTime local = rtl::TDateTime::Now();
    if (relogiosMuitoDiferentes(servidor.dias(), local.dias())) {
        ui::dialogos().aviso(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    Form->exec();
}
