// Breaks each rule of the widget-free folders once.
#include <QLineEdit>
#include <QtWidgets/QWidget>
#include <QString>
#include "ui_Errado.h"

void avisa() { ui::dialogos().aviso(QStringLiteral("não aqui")); }
