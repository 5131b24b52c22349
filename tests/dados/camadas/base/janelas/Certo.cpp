// A window may do all of it.
#include <QLineEdit>
#include "ui_Certo.h"

void avisa() { ui::dialogos().aviso(QStringLiteral("aqui sim")); }
