// Breaks each rule of the widget-free folders once.
#include <QLineEdit>
#include <QString>
#include <QtWidgets/QWidget>
#include "ui_Errado.h"

void avisa() { ui::dialogos().aviso(QStringLiteral("não aqui")); }
