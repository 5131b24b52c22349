#pragma once
// The child of the kill tests (filho_monitoramento): "Envia" for a load
// record on the test's database, against the test's stand-ins, killed by
// SIGKILL as the Nth statement holding a fragment starts.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QProcess>
#include <QString>

namespace apoio {

// True when the child died by the kill (and not at its end, nor by an error).
inline bool morreNoTrecho(const QString& pasta, int empresa, int romaneio, const QString& trecho, int vez = 1,
                          const QDateTime& relogio = {}) {
    QStringList argumentos{pasta, QString::number(empresa), QString::number(romaneio), trecho, QString::number(vez)};
    if (relogio.isValid()) argumentos << relogio.toString(Qt::ISODate);
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(QStringLiteral(KAVRO_FILHO_MONITORAMENTO), argumentos);
    EXPECT_TRUE(filho.waitForFinished(120000)) << trecho.toStdString();
    EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit) << trecho.toStdString() << ": exit " << filho.exitCode();
    return filho.exitStatus() == QProcess::CrashExit;
}

}  // namespace apoio
