/*
 * Converts between TDateTime, a day count from 1899-12-30 with the time as its fraction, and
 * fixed-width SQL text. Writing rounds the value and then decodes it. Reading checks length,
 * digits and separators, turns the civil date into a day count and joins the time to it.
 */
#include "plataforma/bd/DataSql.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace bd {

namespace {

bool digitos(const char* p, int n, int& valor) {
    valor = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        valor = valor * 10 + (p[i] - '0');
    }
    return true;
}

// Days from 1899-12-30 for a valid civil date, by plain arithmetic: this runs
// for every date of every row a query reads.
bool diasDaData(int ano, int mes, int dia, int64_t& dias) {
    static constexpr int diasNoMes[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (ano < 1 || mes < 1 || mes > 12 || dia < 1) return false;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    // 29 February passes in 2000 but not in 1900, which divides by 100 and not by 400.
    if (dia > diasNoMes[mes - 1] + (mes == 2 && bissexto ? 1 : 0)) return false;
    // Years are counted from March, so the leap day comes last and one formula gives the days
    // before each month.
    const int a = mes <= 2 ? ano - 1 : ano;
    const int era = a / 400;
    const int anoDaEra = a - era * 400;
    const int diaDoAno = (153 * (mes > 2 ? mes - 3 : mes + 9) + 2) / 5 + dia - 1;
    const int diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    constexpr int64_t DE_1970_A_1899 = 25569;  // 1899-12-30 to 1970-01-01
    // For 1970-01-01, era is 4, diaDoAno 306 and diaDaEra 135080: 584388 + 135080 - 719468 is 0,
    // so dias is 25569.
    dias = static_cast<int64_t>(era) * 146097 + diaDaEra - 719468 + DE_1970_A_1899;
    return true;
}

}  // namespace

QString textoDataSql(rtl::TDateTime valor) {
    // Rounded to the second first, so 10:00:00 kept as 09:59:59.9999 stays 10:00:00.
    const rtl::TDateTime arredondado(std::round(valor.dias() * 86400.0) / 86400.0);
    int ano, mes, dia, hora, minuto, segundo, ms;
    // Both parts are decoded from the rounded value, so 23:59:59.6 carries into the next day's
    // 00:00:00.
    arredondado.DecodeDate(ano, mes, dia);
    arredondado.DecodeTime(hora, minuto, segundo, ms);
    char texto[32];
    const int n =
        std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d", ano, mes, dia, hora, minuto, segundo);
    return QString::fromLatin1(texto, n);
}

bool leDataSql(const char* p, int n, rtl::TDateTime& resultado) {
    // Checked before the fixed offsets are read, which reach p[9] or p[18]. On failure resultado
    // stays untouched.
    if (n != 10 && n != 19) return false;
    int ano, mes, dia;
    if (!digitos(p, 4, ano) || p[4] != '-' || !digitos(p + 5, 2, mes) || p[7] != '-' || !digitos(p + 8, 2, dia))
        return false;
    int64_t dias;
    if (!diasDaData(ano, mes, dia, dias)) return false;
    if (n == 10) {
        resultado = rtl::TDateTime(static_cast<double>(dias));
        return true;
    }
    int hora, minuto, segundo;
    if (p[10] != ' ' || !digitos(p + 11, 2, hora) || p[13] != ':' || !digitos(p + 14, 2, minuto) || p[16] != ':' ||
        !digitos(p + 17, 2, segundo) || hora > 23 || minuto > 59 || segundo > 59)
        return false;
    // 18:00:00 gives 0.75, so 1899-12-29 18:00:00, day -1, becomes -1.75.
    const double fracao = ((hora * 60 + minuto) * 60 + segundo) / 86400.0;
    // Before 1899-12-30 the time counts away from zero, as TDateTime keeps it.
    resultado = rtl::TDateTime(dias >= 0 ? static_cast<double>(dias) + fracao : static_cast<double>(dias) - fracao);
    return true;
}

bool leDataSql(const QString& texto, rtl::TDateTime& resultado) {
    const QByteArray latin = texto.toLatin1();
    return leDataSql(latin.constData(), static_cast<int>(latin.size()), resultado);
}

}  // namespace bd
